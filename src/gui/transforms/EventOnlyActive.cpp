/*
 * Gathers an event channel, the choice of active or inactive, and the traces to apply it to.
 * DoDataExchange moves the check box and list text by the usual helpers, and the channel and radio
 * buttons by hand. The list stays text until accept, which turns it into trace indices in
 * m_Settings before the base class goes on.
 */
#include "transforms/EventOnlyActive.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"

CEventOnlyActive::CEventOnlyActive(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Make Event Data Active/Inactive"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Transform parameters"), this);
    auto* grid = new QGridLayout(group);
    m_pChannel = new CEventChanEdit(group);
    m_pChannel->SetDlgCtrlID(1303);
    m_pCount = new QLabel(group);
    grid->addWidget(new QLabel(QStringLiteral("Event channel ID:"), group), 0, 0);
    grid->addWidget(m_pChannel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("n"), group), 0, 2);
    grid->addWidget(m_pCount, 0, 3);
    m_pActive = new QRadioButton(QStringLiteral("make Active"), group);
    m_pInactive = new QRadioButton(QStringLiteral("make Inactive"), group);
    grid->addWidget(m_pActive, 1, 0);
    grid->addWidget(m_pInactive, 1, 1);
    m_pAll = new QCheckBox(QStringLiteral("All"), group);
    m_pTraceList = new CEditEnter(group);
    m_pTraceList->SetDlgCtrlID(1706);
    grid->addWidget(m_pAll, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Trace list"), group), 2, 1);
    grid->addWidget(m_pTraceList, 2, 2, 1, 2);
    layout->addWidget(group);
    CreateTransformControls(layout, false);
    // Keeps the list edit usable only while All is off, for clicks and for changes made in code.
    connect(m_pAll, &QCheckBox::toggled, this, [this](bool on) { m_pTraceList->setEnabled(!on); });
}

bool CEventOnlyActive::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    m_pChannel->AttachCountEdit(m_pCount);
    // Gives the channel edit its starting channel before UpdateData(false) compares it with the
    // settings.
    m_pChannel->Init(m_Settings.m_Channel, false);
    AddToolTip(m_pActive, QStringLiteral("Make only data within events active (in selected traces)"));
    AddToolTip(m_pInactive, QStringLiteral("Make data within events inactive (in selected traces)"));
    AddToolTip(m_pAll, QStringLiteral("Apply to all traces"));
    AddToolTip(m_pTraceList, QStringLiteral("Apply to traces within list"));
    AddToolTip(m_pChannel, QStringLiteral("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    AddToolTip(m_pCount, QStringLiteral("Number of events in selected channel"));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CEventOnlyActive::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pAll, m_Settings.m_AllTraces);
    DDX_Text(pDX, m_pTraceList, m_Settings.m_TraceListText);
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_Channel = m_pChannel->GetChan();
        // Tests the Inactive button alone, so with neither button checked the result is active.
        m_Settings.m_MakeActive = m_pInactive->isChecked() ? 0 : 1;
    } else {
        // The channel is set only when it differs, so an edit that already shows it is left alone.
        if (m_pChannel->GetChan() != m_Settings.m_Channel) m_pChannel->SetChan(m_Settings.m_Channel, false);
        (m_Settings.m_MakeActive ? m_pActive : m_pInactive)->setChecked(true);
        // Needed beside the toggled connection, because Qt does not emit that signal when the box
        // already has the state being set.
        m_pTraceList->setEnabled(!m_Settings.m_AllTraces);
    }
}

void CEventOnlyActive::accept()
{
    if (!UpdateData(true)) return;
    // Starts afresh on each OK, so a repeated attempt does not add to earlier indices. With All
    // checked the list stays empty.
    m_Settings.m_TraceList.clear();
    if (!m_Settings.m_AllTraces) {
        // The highest number accepted is the document's trace count, or 128 when there is no
        // document.
        const int count = GetDoc() ? GetDoc()->GetNumTraces() : 128;
        std::vector<int> numbers;
        // The reader reports what it cannot read; an empty list keeps the dialog open.
        if (!ParseSortedUniqueNumberList(numbers, m_Settings.m_TraceListText, 1, count, true) || numbers.empty()) {
            // The focus moves to the list edit only when no numbers were read; either way the
            // dialog stays open.
            if (numbers.empty()) m_pTraceList->setFocus();
            return;
        }
        // The user counts traces from 1 but m_TraceList from 0: a list of "1 3" is stored as 0 and
        // 2.
        for (int v : numbers) m_Settings.m_TraceList.push_back(v - 1);
    }
    CTransformDlg::accept();
}
