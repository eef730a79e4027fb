/*
 * Combines three optional operations, de-mean or de-median, rectify and smooth, in one dialog
 * whose choices all live in m_Settings. DoDataExchange moves them between controls and settings,
 * in a direction set by m_bSaveAndValidate. EnableControls greys from the settings, not from the
 * widgets, so an exchange has to come before it. UpdatePreview and accept both have the settings
 * work out the datum window first when de-mean is on, and give up if that fails.
 */
#include "filters/MultiProcess.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/EventIdEdit.h"
#include "kit/LinkedLimits.h"
#include "kit/MessageBox.h"
#include "kit/NumericEditWithSpin.h"

// The base constructor runs before m_Settings is constructed, so it may keep the reference it is
// given but must not read the settings through it.
CMultiProcess::CMultiProcess(QWidget* parent) : CTransformTraceWindowDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Multi-Process Transform"));
    auto* layout = new QVBoxLayout(this);

    m_pDeMean = new QCheckBox(QStringLiteral("De-mean/median data"), this);
    layout->addWidget(m_pDeMean);
    auto* kinds = new QHBoxLayout;
    m_pKind[0] = new QRadioButton(QStringLiteral("mean"), this);
    m_pKind[1] = new QRadioButton(QStringLiteral("median"), this);
    kinds->addWidget(m_pKind[0]);
    kinds->addWidget(m_pKind[1]);
    layout->addLayout(kinds);
    auto* sources = new QGroupBox(QStringLiteral("Mean/median source"), this);
    auto* grid = new QGridLayout(sources);
    // The index of a name is the value stored in m_DatumSource, so this order has to agree with
    // the kUserTime and kEvent constants that EnableControls compares against.
    const char* const sourceNames[4] = {"whole file", "visible screen", "user time", "event"};
    for (int i = 0; i < 4; ++i) {
        m_pSource[i] = new QRadioButton(QString::fromLatin1(sourceNames[i]), sources);
        grid->addWidget(m_pSource[i], i, 0);
    }
    auto* startLabel = new QLabel(QStringLiteral("Start"), sources);
    auto* endLabel = new QLabel(QStringLiteral("End"), sources);
    m_pStart = new CEditEnter(sources);
    m_pEnd = new CEditEnter(sources);
    // Grid rows 2 and 3 put the time boxes beside the "user time" button and the event boxes
    // beside the "event" button.
    grid->addWidget(startLabel, 2, 1);
    grid->addWidget(m_pStart, 2, 2);
    grid->addWidget(endLabel, 2, 3);
    grid->addWidget(m_pEnd, 2, 4);
    auto* chanLabel = new QLabel(QStringLiteral("Event chan"), sources);
    auto* idLabel = new QLabel(QStringLiteral("ID"), sources);
    m_pChannel = new CEventChanEdit(sources);
    m_pEventId = new CEventIdEdit(sources);
    grid->addWidget(chanLabel, 3, 1);
    grid->addWidget(m_pChannel, 3, 2);
    grid->addWidget(idLabel, 3, 3);
    grid->addWidget(m_pEventId, 3, 4);
    layout->addWidget(sources);
    // This list holds the group box itself, not a label. Disabling it disables every widget
    // inside, as Qt passes the disabled state down to children.
    m_SourceLabels = {sources};
    m_TimeLabels = {startLabel, endLabel};
    m_EventLabels = {chanLabel, idLabel};

    m_pRectify = new QCheckBox(QStringLiteral("Rectify about 0 mV"), this);
    layout->addWidget(m_pRectify);
    auto* waves = new QHBoxLayout;
    m_pWave[0] = new QRadioButton(QStringLiteral("full wave"), this);
    m_pWave[1] = new QRadioButton(QStringLiteral("half wave"), this);
    // Each choice in a group of its own (they share the dialog as parent).
    auto* kindGroup = new QButtonGroup(this);
    for (QRadioButton* r : m_pKind) kindGroup->addButton(r);
    auto* waveGroup = new QButtonGroup(this);
    for (QRadioButton* r : m_pWave) waveGroup->addButton(r);
    auto* sourceGroup = new QButtonGroup(this);
    for (QRadioButton* r : m_pSource) sourceGroup->addButton(r);
    waves->addWidget(m_pWave[0]);
    waves->addWidget(m_pWave[1]);
    layout->addLayout(waves);

    m_pSmooth = new QCheckBox(QStringLiteral("Smooth (moving average)"), this);
    layout->addWidget(m_pSmooth);
    auto* smoothLabel = new QLabel(QStringLiteral("Half-window:"), this);
    layout->addWidget(smoothLabel);
    m_SmoothLabels = {smoothLabel};
    CreateWindowControls(layout, true);
    CreateTraceControls(layout, true);
    CreateTransformControls(layout, true);

    // The clicked signal comes from the user and not from setChecked, so filling the controls from
    // the settings does not run these handlers.
    for (QCheckBox* c : {m_pDeMean, m_pRectify, m_pSmooth}) connect(c, &QCheckBox::clicked, this, &CMultiProcess::OnCheckClicked);
    // Mean or median and full or half wave change nothing about which controls are usable, so
    // these buttons exchange and preview without calling EnableControls.
    for (QRadioButton* r : {m_pKind[0], m_pKind[1], m_pWave[0], m_pWave[1]})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (UpdateData(true)) UpdatePreview();
        });
    for (QRadioButton* r : m_pSource) connect(r, &QRadioButton::clicked, this, &CMultiProcess::OnOptionClicked);
    // Needs both edits to exist already. It pairs them so that a start at or after the end can be
    // marked and, on OK, refused.
    m_pTimes = new CLinkedLimits(m_pStart, QStringLiteral("Start"), m_pEnd, QStringLiteral("End"),
                                 QStringLiteral("The start time must be before the end time."), this);
    connect(m_pStart, &CEditEnter::KillFocus, this, [this] { OnTimeKillFocus(true); });
    connect(m_pEnd, &CEditEnter::KillFocus, this, [this] { OnTimeKillFocus(false); });
    connect(m_pChannel, &CEventChanEdit::EventChanChanged, this, [this] { UpdatePreview(); });
    connect(m_pEventId, &CEventIdEdit::EventIdChanged, this, [this] { UpdatePreview(); });
}

bool CMultiProcess::OnInitDialog()
{
    CTransformTraceWindowDlg::OnInitDialog();
    m_pDeMean->setToolTip(QStringLiteral("Make mean or median value zero."));
    m_pKind[0]->setToolTip(QStringLiteral("Make mean zero."));
    m_pKind[1]->setToolTip(QStringLiteral("Make median zero."));
    m_pRectify->setToolTip(QStringLiteral("Rectify selected traces."));
    m_pWave[0]->setToolTip(QStringLiteral("Full-wave rectification."));
    m_pWave[1]->setToolTip(QStringLiteral("Half-wave rectification."));
    m_pSmooth->setToolTip(QStringLiteral("Apply moving-average smoothing filter to selected traces."));
    m_pSource[0]->setToolTip(QStringLiteral("Measure mean/median from whole file"));
    m_pSource[1]->setToolTip(QStringLiteral("Measure mean/median from the data visible in the view"));
    m_pSource[2]->setToolTip(QStringLiteral("Measure mean/median between the user-specified start and end times"));
    m_pSource[3]->setToolTip(QStringLiteral("Measure mean/median from data within the time window of the specified event"));
    m_pStart->setToolTip(QStringLiteral("Start time for measuring mean/median"));
    m_pEnd->setToolTip(QStringLiteral("End time for measuring mean/median"));
    m_pChannel->setToolTip(QStringLiteral("Event channel containing event which specifies time window for measuring mean/median"));
    m_pEventId->setToolTip(QStringLiteral("ID of event which specifies time window for measuring mean/median"));
    // The first channel holding events, if any.
    const int first = GetDoc() ? GetDoc()->EventChans().GetFirstUsedEventChan() : -1;
    // With no document, or no channel in use, first is -1 and the event button stays disabled
    // whatever else is chosen.
    m_EventRadioAllowed = first >= 0;
    // Only a negative channel is replaced; one already held in the settings is kept.
    if (m_Settings.m_EventChan < 0) m_Settings.m_EventChan = first;
    m_pChannel->LinkEventIdEdit(m_pEventId);
    m_pChannel->Init(m_Settings.m_EventChan, true);
    // The channel edit must be set up first, because the ID edit is sized from the number of
    // events in the chosen channel.
    m_pEventId->Init(m_pChannel->GetNumEvents());
    // The controls first show the current settings, then a pending configuration may replace them.
    // Enabling comes last so that it reflects whichever settings won.
    UpdateData(false);
    LoadPendingConfig();
    EnableControls();
    return true;
}

void CMultiProcess::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceWindowDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pDeMean, m_Settings.m_DeMean);
    DDX_Check(pDX, m_pSmooth, m_Settings.m_Smooth);
    DDX_Check(pDX, m_pRectify, m_Settings.m_Rectify);
    // Copies of the times from before the exchange, taken here because the two DDX_Text calls
    // overwrite the members when saving. The linked pair is given both the old and the new values.
    const double start = m_Settings.m_UserStart, end = m_Settings.m_UserEnd;
    DDX_Text(pDX, m_pStart, m_Settings.m_UserStart);
    DDX_Text(pDX, m_pEnd, m_Settings.m_UserEnd);
    // Crossed times stay as typed and marked; OK refuses them, naming the box to change.
    m_pTimes->Exchange(pDX, m_Settings.m_UserStart, m_Settings.m_UserEnd, start, end,
                       m_Settings.m_UserStart < m_Settings.m_UserEnd);
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_DatumKind = m_pKind[1]->isChecked() ? 1 : 0;
        m_Settings.m_RectifyType = m_pWave[1]->isChecked() ? 1 : 0;
        // The loop stores the index of the checked button. If none is checked, the earlier source
        // stays.
        for (int i = 0; i < 4; ++i)
            if (m_pSource[i]->isChecked()) m_Settings.m_DatumSource = i;
        m_Settings.m_EventChan = m_pChannel->GetChan();
        m_Settings.m_EventId = m_pEventId->GetId();
        return;
    }
    // Only the loading direction gets this far. Each two-way setting treats zero as the first
    // button and anything else as the second.
    m_pKind[m_Settings.m_DatumKind ? 1 : 0]->setChecked(true);
    m_pWave[m_Settings.m_RectifyType ? 1 : 0]->setChecked(true);
    // A source outside 0 to 3 would index past the array, so it is passed over and the buttons
    // stay as they are.
    if (m_Settings.m_DatumSource >= 0 && m_Settings.m_DatumSource < 4) m_pSource[m_Settings.m_DatumSource]->setChecked(true);
    // The channel goes in before the ID, so the ID is tested against the limit the edit has after
    // the channel change. With a maximum ID of 4, a loaded ID of 7 is not put in the edit.
    if (m_pChannel->GetChan() != m_Settings.m_EventChan) m_pChannel->SetChan(m_Settings.m_EventChan, false);
    if (m_Settings.m_EventId >= 0 && m_Settings.m_EventId <= m_pEventId->GetMaxId()) m_pEventId->SetId(m_Settings.m_EventId, false);
    EnableControls();   // settings loaded into the open dialog may bring other choices
}

void CMultiProcess::EnableControls()
{
    const bool deMean = m_Settings.m_DeMean != 0;
    const int source = m_Settings.m_DatumSource;
    for (QRadioButton* r : m_pKind) r->setEnabled(deMean);
    for (QWidget* w : m_SourceLabels) w->setEnabled(deMean);
    // De-mean governs all four buttons, and the event button also needs a channel with events.
    // With de-mean on and no such channel, buttons 0 to 2 are enabled and 3 is not.
    for (int i = 0; i < 4; ++i) m_pSource[i]->setEnabled(deMean && (i != 3 || m_EventRadioAllowed));
    const bool times = deMean && source == CMultiProcessSettings::kUserTime;
    for (QWidget* w : m_TimeLabels) w->setEnabled(times);
    m_pStart->setEnabled(times);
    m_pEnd->setEnabled(times);
    const bool event = deMean && source == CMultiProcessSettings::kEvent;
    for (QWidget* w : m_EventLabels) w->setEnabled(event);
    m_pChannel->EnableWindow(event);
    // Rectify and smooth each govern their own controls, independently of de-mean.
    for (QRadioButton* r : m_pWave) r->setEnabled(m_Settings.m_Rectify != 0);
    const bool smooth = m_Settings.m_Smooth != 0;
    for (QWidget* w : m_SmoothLabels) w->setEnabled(smooth);
    for (CNumericEditWithSpin* e : {m_pHalfTime, m_pHalfSamples, m_pIterations}) e->setEnabled(smooth);
}

void CMultiProcess::OnCheckClicked()
{
    UpdateData(true);
    EnableControls();
    UpdatePreview();
}

// A new source changes which of the time and event boxes are in use, so it needs the same
// exchange, enabling and preview as a check box.
void CMultiProcess::OnOptionClicked() { OnCheckClicked(); }

// Both boxes take the same path, so the flag is unused. Crossed times are tested apart from
// UpdateData, and while they last the preview is not refreshed.
void CMultiProcess::OnTimeKillFocus(bool)
{
    if (UpdateData(true) && !m_pTimes->IsCrossed()) UpdatePreview();
}

void CMultiProcess::UpdatePreview()
{
    // With de-mean off or no document, the test stops early and the base previews straight away.
    if (m_Settings.m_DeMean && GetDoc() && !m_Settings.ComputeDatumWindow(*GetDoc())) return;
    CTransformTraceWindowDlg::UpdatePreview();
}

void CMultiProcess::accept()
{
    if (!UpdateData(true)) return;
    // At least one operation must be on. Otherwise the dialog explains and stays open.
    if (!m_Settings.m_DeMean && !m_Settings.m_Rectify && !m_Settings.m_Smooth) {
        AfxMessageBox(QStringLiteral("You have not selected any operation. Check the De-mean/median, Rectify and/or Smooth "
                                     "boxes, or Cancel to quit."),
                      MB_ICONEXCLAMATION);
        return;
    }
    // Crossed times block OK only when they are used. A start of 200 and an end of 100 do not
    // reach this check while the source is "whole file".
    if (m_Settings.m_DeMean && m_Settings.m_DatumSource == CMultiProcessSettings::kUserTime && !m_pTimes->CheckInUse())
        return;
    // Computes the window again from the values just exchanged, so that the accepted settings do
    // not depend on an earlier preview.
    if (m_Settings.m_DeMean && GetDoc() && !m_Settings.ComputeDatumWindow(*GetDoc())) return;
    CTransformTraceWindowDlg::accept();
}
