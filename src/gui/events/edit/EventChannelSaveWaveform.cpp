/*
 * Lets the user choose which event waveforms to export and where to, and leaves the choice in
 * m_Settings, which also supplies the starting values. OnInitDialog hands the channel to the
 * channel edit, attaches the read-only count and parent fields to it and calls UpdateData(false)
 * to fill the rest. The same DoDataExchange copies the controls back when called for saving. The
 * export itself is not done here.
 */
#include "events/edit/EventChannelSaveWaveform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/SpinButton.h"

CEventChannelSaveWaveform::CEventChannelSaveWaveform(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Save Event Waveform"));
    auto* form = new QFormLayout(this);
    m_pChanEdit = new CEventChanEdit(this);
    m_pChanEdit->SetDlgCtrlID(1849);
    m_pCountEdit = new CEditEnter(this);
    m_pParentEdit = new CEditEnter(this);
    m_pCountEdit->setReadOnly(true);
    m_pParentEdit->setReadOnly(true);
    auto* chanRow = new QHBoxLayout;
    chanRow->addWidget(m_pChanEdit, 1);
    chanRow->addWidget(new QLabel(tr("Events"), this));
    chanRow->addWidget(m_pCountEdit, 1);
    chanRow->addWidget(new QLabel(tr("Parent trace"), this));
    chanRow->addWidget(m_pParentEdit, 1);
    form->addRow(tr("Event channel"), chanRow);
    m_pPreEdit = new CEditEnter(this);
    m_pPostEdit = new CEditEnter(this);
    form->addRow(tr("Pre-event time (ms):"), m_pPreEdit);
    form->addRow(tr("Post-event time (ms):"), m_pPostEdit);
    m_pSpreadsheet = new QCheckBox(tr("Spreadsheet format (parent trace only, 1 event per row)"), this);
    form->addRow(m_pSpreadsheet);
    auto* selRow = new QHBoxLayout;
    // Qt makes radio buttons with the same parent exclude each other, and both sets here have the
    // dialog as parent. A button group for each set keeps the choice of events apart from the
    // choice of destination.
    auto* selGroup = new QButtonGroup(this);
    // The order fixes the value stored in m_Settings.selection: 0 all, 1 tagged, 2 not tagged. The
    // tooltips in OnInitDialog follow the same order.
    const char* sel[] = {"All", "Tagged", "Not tagged"};
    for (int i = 0; i < 3; ++i) {
        m_pSelection[std::size_t(i)] = new QRadioButton(tr(sel[i]), this);
        selGroup->addButton(m_pSelection[std::size_t(i)], i);
        selRow->addWidget(m_pSelection[std::size_t(i)]);
    }
    form->addRow(selRow);
    auto* destRow = new QHBoxLayout;
    auto* destGroup = new QButtonGroup(this);
    const char* dest[] = {"to Clipboard", "to File"};
    for (int i = 0; i < 2; ++i) {
        m_pDestination[std::size_t(i)] = new QRadioButton(tr(dest[i]), this);
        destGroup->addButton(m_pDestination[std::size_t(i)], i);
        destRow->addWidget(m_pDestination[std::size_t(i)]);
    }
    form->addRow(destRow);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOkButton = box->button(QDialogButtonBox::Ok);
    m_pCancelButton = box->button(QDialogButtonBox::Cancel);
    connect(box, &QDialogButtonBox::accepted, this, &CEventChannelSaveWaveform::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CEventChannelSaveWaveform::reject);
    form->addRow(box);
}

bool CEventChannelSaveWaveform::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pOkButton, tr("Accept dialog entries and activate process."));
    AddToolTip(m_pCancelButton, tr("Abandon dialog entries and return."));
    AddToolTip(m_pPreEdit, tr("Include time before start of event."));
    AddToolTip(m_pPostEdit, tr("Include time after end of event."));
    AddToolTip(m_pSpreadsheet,
               tr("Write in spreadsheet format: each event in a row, successive data from parent trace in columns."));
    const char* selTips[] = {"Operate on all events.", "Operate only on tagged events.",
                             "Operate only on events that are not tagged."};
    for (int i = 0; i < 3; ++i) AddToolTip(m_pSelection[std::size_t(i)], tr(selTips[i]));
    AddToolTip(m_pDestination[0], tr("Write values to the clipboard as text"));
    AddToolTip(m_pDestination[1], tr("Write values to a file as text"));
    AddToolTip(m_pChanEdit, tr("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    AddToolTip(m_pCountEdit, tr("Number of events in the channel"));
    AddToolTip(m_pParentEdit, tr("Channel parent trace"));
    m_pChanEdit->Init(m_Settings.chan, false);
    // The channel edit can be without a spin button, so the tooltip is added only if there is one.
    if (m_pChanEdit->GetSpin())
        AddToolTip(m_pChanEdit->GetSpin(), tr("Adjust ID of event channel with which to operate."));
    m_pChanEdit->AttachCountEdit(m_pCountEdit);
    m_pChanEdit->AttachParentTraceItem(m_pParentEdit);
    UpdateData(false);
    return true;
}

// Runs in both directions, except that the channel is only read here, on saving. Loading it is
// left to Init in OnInitDialog, so UpdateData(false) alone does not move the channel edit to a new
// m_Settings.chan.
void CEventChannelSaveWaveform::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pPreEdit, m_Settings.preTime);
    DDV_MinMaxFloat(pDX, m_pPreEdit, m_Settings.preTime, 0.0f, 10000.0f);
    DDX_Text(pDX, m_pPostEdit, m_Settings.postTime);
    DDV_MinMaxFloat(pDX, m_pPostEdit, m_Settings.postTime, 0.0f, 10000.0f);
    DDX_Check(pDX, m_pSpreadsheet, m_Settings.spreadsheet);
    if (pDX->m_bSaveAndValidate) {
        // Stores the index of the checked button: with "Tagged" checked, selection becomes 1. If
        // none is checked, the earlier value stays.
        for (int i = 0; i < 3; ++i)
            if (m_pSelection[std::size_t(i)]->isChecked()) m_Settings.selection = i;
        m_Settings.toFile = m_pDestination[1]->isChecked() ? 1 : 0;
        m_Settings.chan = m_pChanEdit->GetChan();
    } else {
        // selection indexes the array directly, so it must be 0, 1 or 2 on entry. toFile may be
        // any value: nonzero checks "to File".
        m_pSelection[std::size_t(m_Settings.selection)]->setChecked(true);
        m_pDestination[std::size_t(m_Settings.toFile ? 1 : 0)]->setChecked(true);
    }
}
