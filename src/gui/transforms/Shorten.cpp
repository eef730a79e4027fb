/*
 * Lets the user choose which stretch of the data goes into sub-files: typed times, the visible
 * screen, a pair of cursors, or the events of a channel. The choices are kept in m_Settings, and
 * UpdateData copies them to or from the controls. Opening the dialog loads a pending
 * configuration, then takes the screen and cursor windows from the active view, and falls back to
 * typed times when the configured source is not available. Later radio clicks copy the chosen
 * window into the start and length boxes.
 */
#include "transforms/Shorten.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <utility>

#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

// The base class is constructed before m_Settings, so its constructor may bind the reference it
// gets here but must not read through it.
CShorten::CShorten(QWidget* parent) : CTransformDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Extract Sub-File(s)"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pStart = new CEditEnter(this);
    m_pLength = new CEditEnter(this);
    grid->addWidget(new QLabel(QStringLiteral("start time (ms)"), this), 0, 0);
    grid->addWidget(m_pStart, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("length (ms)"), this), 1, 0);
    grid->addWidget(m_pLength, 1, 1);
    layout->addLayout(grid);
    auto* timing = new QGroupBox(QStringLiteral("Timing"), this);
    auto* radios = new QVBoxLayout(timing);
    const char* const names[] = {"User determined", "Visible screen", "Between first 2 vertical cursors",
                                 "Separate files (autoincrement  names)", "Single file (erase gaps)"};
    // The loop index doubles as the m_TimingSource value, so the order of the names must match the
    // constants in CShortenSettings. The clicked signal comes from the user and not from
    // setChecked, so loading the radios from the settings does not run OnTimingChanged.
    for (int i = 0; i < 5; ++i) {
        m_pTiming[i] = new QRadioButton(QString::fromLatin1(names[i]), timing);
        radios->addWidget(m_pTiming[i]);
        connect(m_pTiming[i], &QRadioButton::clicked, this, [this, i] { OnTimingChanged(i); });
    }
    layout->addWidget(timing);
    auto* events = new QGroupBox(QStringLiteral("Extract relative to events"), this);
    auto* eventGrid = new QGridLayout(events);
    m_pChannel = new CEventChanEdit(events);
    m_pCount = new QLabel(events);
    eventGrid->addWidget(new QLabel(QStringLiteral("event channel"), events), 0, 0);
    eventGrid->addWidget(m_pChannel, 0, 1);
    eventGrid->addWidget(new QLabel(QStringLiteral("count"), events), 0, 2);
    eventGrid->addWidget(m_pCount, 0, 3);
    m_pAppendLabel = new QCheckBox(QStringLiteral("Append label"), events);
    m_pContiguous = new QCheckBox(QStringLiteral("Contiguous data"), events);
    eventGrid->addWidget(m_pAppendLabel, 1, 0, 1, 2);
    eventGrid->addWidget(m_pContiguous, 1, 2, 1, 2);
    layout->addWidget(events);
    CreateTransformControls(layout, false);
}

bool CShorten::OnInitDialog()
{
    CTransformDlg::OnInitDialog();
    m_pChannel->AttachCountEdit(m_pCount);
    m_pChannel->Init(m_Settings.m_Channel, false);
    AddToolTip(m_pStart, QStringLiteral("Enter start time of sub file."));
    AddToolTip(m_pLength, QStringLiteral("Enter duration of sub file."));
    AddToolTip(m_pTiming[0], QStringLiteral("User-determined start time and duration of subfile."));
    AddToolTip(m_pTiming[1], QStringLiteral("Start time and duration of subfile set to current visible screen."));
    AddToolTip(m_pTiming[2], QStringLiteral("Start time and duration of subfile determined by 1st 2 vertical cursors."));
    AddToolTip(m_pTiming[3], QStringLiteral("Write data within in events into separate files"));
    AddToolTip(m_pTiming[4], QStringLiteral("Wrtie data within events into a single file, removing the gaps between events"));
    AddToolTip(m_pAppendLabel, QStringLiteral("Append event label (if any) to filenames"));
    AddToolTip(m_pContiguous, QStringLiteral("Extract contiguous data between event start times: else only extract within events"));
    // This has to come before the checks below, because they test the timing source that the
    // configuration may have set.
    LoadPendingConfig();

    // The windows of the active trace view.
    if (CSkelmora* view = GetActiveSkelmora()) {
        m_Settings.m_ScreenStart = float(view->GetStartTime());
        m_Settings.m_ScreenLength = float(view->GetEndTime() - view->GetStartTime());
        if (view->GetNumVertCursors() >= 2) {
            double a = view->GetVertCursorTime(0), b = view->GetVertCursorTime(1);
            // Cursors can stand in either order, so they are sorted to keep the length from going
            // negative: cursors at 750 and 250 give start 250 and length 500.
            if (a > b) std::swap(a, b);
            m_Settings.m_CursorStart = float(a);
            m_Settings.m_CursorLength = float(b - a);
        }
    }
    // A negative cursor start stands for "no cursor pair". The view fills this field only when it
    // has at least two vertical cursors.
    if (m_Settings.m_CursorStart < 0.0f) {
        if (m_Settings.m_TimingSource == CShortenSettings::kCursors) {
            Host().MessageBox("Configuration file specifies cursors, but no cursors are available", MB_ICONEXCLAMATION);
            m_Settings.m_TimingSource = CShortenSettings::kUser;
        }
        m_pTiming[2]->setEnabled(false);
    }
    // Without a document or events neither event mode can work. The comparison with kSeparateFiles
    // covers both of them, as they are the last two sources, and a configured one is turned into
    // typed times before its radio is disabled.
    if (!GetDoc() || !GetDoc()->HasEvents()) {
        if (m_Settings.m_TimingSource >= CShortenSettings::kSeparateFiles) {
            Host().MessageBox("Configuration file specifies timing from events, but no events are available",
                              MB_ICONEXCLAMATION);
            m_Settings.m_TimingSource = CShortenSettings::kUser;
        }
        m_pTiming[3]->setEnabled(false);
        m_pTiming[4]->setEnabled(false);
    }
    // A screen or cursor source takes its start and length from the current view, replacing the
    // loaded ones. The other sources keep the values they have.
    if (m_Settings.m_TimingSource == CShortenSettings::kScreen) {
        m_Settings.m_StartTime = m_Settings.m_ScreenStart;
        m_Settings.m_Length = m_Settings.m_ScreenLength;
    } else if (m_Settings.m_TimingSource == CShortenSettings::kCursors) {
        m_Settings.m_StartTime = m_Settings.m_CursorStart;
        m_Settings.m_Length = m_Settings.m_CursorLength;
    }
    UpdateData(false);
    // Checking a radio from code does not emit clicked, so the enabled states must be set
    // explicitly here.
    UpdateEnabling();
    return true;
}

void CShorten::DoDataExchange(CDataExchange* pDX)
{
    CTransformDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pStart, m_Settings.m_StartTime);
    DDV_MinMaxFloat(pDX, m_pStart, m_Settings.m_StartTime, 0.0f, 1e9f);
    DDX_Text(pDX, m_pLength, m_Settings.m_Length);
    // The lower bound keeps the length above zero: 0.1 is accepted, 0.05 is out of range.
    DDV_MinMaxFloat(pDX, m_pLength, m_Settings.m_Length, 0.1f, 1e12f);
    DDX_Check(pDX, m_pAppendLabel, m_Settings.m_AppendLabel);
    DDX_Check(pDX, m_pContiguous, m_Settings.m_Contiguous);
    // On save, the checked radio's index becomes the source, and if none is checked the old source
    // stays. On load, a source outside 0 to 4 is ignored, which also keeps the array index in
    // range.
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 5; ++i)
            if (m_pTiming[i]->isChecked()) m_Settings.m_TimingSource = i;
        m_Settings.m_Channel = m_pChannel->GetChan();
    } else if (m_Settings.m_TimingSource >= 0 && m_Settings.m_TimingSource < 5) {
        m_pTiming[m_Settings.m_TimingSource]->setChecked(true);
    }
}

// Reads the controls first so that edits not yet stored, such as the check boxes, survive the
// UpdateData(false) that follows. The source is then set explicitly, so it does not depend on how
// far that exchange got. Going back to typed times keeps the last window as a starting point:
// after a screen window of 1000 with length 250, those numbers stay in the boxes for editing.
void CShorten::OnTimingChanged(int source)
{
    UpdateData(true);
    m_Settings.m_TimingSource = source;
    if (source == CShortenSettings::kScreen) {
        m_Settings.m_StartTime = m_Settings.m_ScreenStart;
        m_Settings.m_Length = m_Settings.m_ScreenLength;
        UpdateData(false);
    } else if (source == CShortenSettings::kCursors) {
        m_Settings.m_StartTime = m_Settings.m_CursorStart;
        m_Settings.m_Length = m_Settings.m_CursorLength;
        UpdateData(false);
    }
    UpdateEnabling();
}

// Decides from m_Settings and not from the radios, so the source must be stored before this is
// called. Both event modes need the channel, but the label and contiguous options apply to
// separate files only.
void CShorten::UpdateEnabling()
{
    const int source = m_Settings.m_TimingSource;
    m_pStart->setEnabled(source == CShortenSettings::kUser);
    m_pLength->setEnabled(source == CShortenSettings::kUser);
    m_pChannel->EnableWindow(source >= CShortenSettings::kSeparateFiles);
    m_pAppendLabel->setEnabled(source == CShortenSettings::kSeparateFiles);
    m_pContiguous->setEnabled(source == CShortenSettings::kSeparateFiles);
}

void CShorten::accept()
{
    if (!UpdateData(true)) return;
    // The question is asked only for separate files, and only above ten events: 10 pass silently,
    // 11 ask. Any answer but Yes leaves the dialog open with the settings already updated.
    if (m_Settings.m_TimingSource == CShortenSettings::kSeparateFiles && GetDoc() &&
        GetDoc()->GetNumEvents(m_Settings.m_Channel) > 10 &&
        Host().MessageBox("You will be writing more than 10 files (there are >10 events). Continue?", MB_YESNO) != IDYES)
        return;
    CTransformDlg::accept();
}
