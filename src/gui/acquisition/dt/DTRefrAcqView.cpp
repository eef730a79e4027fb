// CDTRefrAcqView: the window, its pages and bar, the protocol's commands and notices, saving and
// loading the sweeps. Drawing, the mouse, navigation and the review are in DTRefrAcqDraw.cpp.
#include "acquisition/dt/DTRefrAcqView.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <initializer_list>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqPropPage16Chan.h"
#include "acquisition/AcqState.h"
#include "acquisition/dt/AcqPropPageRefrAutoMon.h"
#include "acquisition/refr/RefrProtocol.h"
#include "acquisition/stimulus/AcqPropPageRefrStim.h"
#include "kit/DoubleEdit.h"
#include "kit/DragLine.h"
#include "kit/PropSheetBar.h"
#include "platform/Host.h"

namespace {

QString RefrViewTwoDecimals(float v)
{
    return QString::asprintf("%.2f", double(v));
}

}   // namespace

// Ties the protocol to this window: the timer drives it, its notices come back through
// ApplyNotice, and it calls back to set up the board. The timer is not started here but in
// OnAcqTryStart, once a run has begun.
CDTRefrAcqView::CDTRefrAcqView(CAcqDoc& doc, QWidget* parent)
    : CDTAcqView(doc, parent), m_pProtocol(std::make_unique<CRefrProtocol>(doc, m_DTThread))
{
    GetHost().Trace("In CDTRefrAcqView ctor\n");
    m_pTrialTimer = new QTimer(this);
    connect(m_pTrialTimer, &QTimer::timeout, this, &CDTRefrAcqView::OnTrialTimer);
    // Every notice reaches this window's thread in order; the snapshot it carries is a copy.
    m_pProtocol->SetNotice([this](const cRefrNotice& n) {
        // The queued call runs from the event loop, so ApplyNotice does not run inside the
        // protocol call that raised the notice, even on the same thread. With the view as its
        // context, Qt drops calls still waiting when the view is destroyed.
        QMetaObject::invokeMethod(
            this, [this, n] { ApplyNotice(n); }, Qt::QueuedConnection);
    });
    // The board's steps before each stimulus: channels, clock and triggers.
    m_pProtocol->SetBoardConfigure([this] {
        // The first step that fails skips the ones after it and makes the whole result false.
        return SetChannelList() && SetSampleClock() && ConfigureTriggers(GetAcqDocument().m_bDigOutTrigger != 0);
    });
    // Closing the window asks about the sweeps no save holds, and saves them on Yes.
    doc.m_pRefrProtocol = m_pProtocol.get();
}

// Takes apart in a fixed order what the constructor tied together: the timer, the run, the board
// thread, the notices, then the document's pointer. The protocol itself is freed after this body,
// when the members are destroyed.
CDTRefrAcqView::~CDTRefrAcqView()
{
    GetHost().Trace("In CDTRefrAcqView dtor\n");
    m_pTrialTimer->stop();
    // The board thread ends first: no sweep can arrive while the protocol goes.
    m_pProtocol->StopAuto();
    m_DTThread.Quit();
    // The callback captures this view, so it is removed before the view goes.
    m_pProtocol->SetNotice({});
    // Cleared just when it still points at this view's protocol, so a pointer set by another view
    // survives.
    if (GetAcqDocument().m_pRefrProtocol == m_pProtocol.get()) GetAcqDocument().m_pRefrProtocol = nullptr;
    ReleaseAcqState();
}

// Builds the view, its docked sheet bar and the frame around both, and returns the frame, not the
// view. A document of another type, a board that does not open or a board without stimulus output
// gives null.
QWidget* CDTRefrAcqView::CreateWindow(CDocument& doc, QWidget* parent)
{
    auto* acq = dynamic_cast<CAcqDoc*>(&doc);
    if (!acq) return nullptr;
    // The view has no parent yet, so each failure below must delete it.
    auto* view = new CDTRefrAcqView(*acq);
    if (!view->OpenBoard()) {
        delete view;
        return nullptr;
    }
    if (!view->GetHost().HasDAC()) {
        Host().MessageBox("You need a DT board with stimulus capabilities to run the Refractory protocol.",
                          MB_ICONSTOP);
        delete view;
        return nullptr;
    }
    // The protocol's defaults, written on each creation.
    acq->SetRefractoryDefaults();
    // The display's end comes from the sweep duration, so the defaults have to be written first.
    // The monitored times copied below depend on them too.
    acq->SetDisplayEndTime(double(acq->m_fSweepDur));
    view->SyncTracesToChannels();
    view->ShowEveryTrace();
    view->m_pProtocol->Attach();
    view->m_fMonStart = acq->m_fMonitorStart;
    view->m_fMonEnd = acq->m_fMonitorEnd;
    // The cursor lines of the monitored window: red at its start, blue at its end.
    view->m_pStartLine = std::make_unique<CDragLine>(acq->m_fMonitorStart, true, 0x0000FF, 0, 0, true, true);
    view->m_pEndLine = std::make_unique<CDragLine>(acq->m_fMonitorEnd, true, 0xFF0000, 0, 0, true, true);

    auto* outer = new QMainWindow(parent);
    // A QMainWindow is a top-level window by default; this flag makes it an ordinary child widget,
    // while it can still dock the sheet bar.
    outer->setWindowFlags(Qt::Widget);
    outer->setObjectName(QStringLiteral("CDTRefrAcqFrame"));
    QWidget* window = MakeWindow(view, outer);
    outer->setCentralWidget(window);
    auto* bar = new CPropSheetBar(outer);
    bar->Create(QStringLiteral("Control"), outer);
    bar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::TopDockWidgetArea | Qt::RightDockWidgetArea);
    outer->addDockWidget(Qt::LeftDockWidgetArea, bar);
    view->m_pSheetBar = bar;
    view->m_p16ChanPage = new CAcqPropPage16Chan(*view);
    view->m_pStimPage = new CAcqPropPageRefrStim(*view);
    for (CAcqPropPageBase* page : std::initializer_list<CAcqPropPageBase*>{view->m_p16ChanPage, view->m_pStimPage}) {
        bar->AddPage(page);
        // Initialised now instead of when first shown, because the view reaches into the pages'
        // controls, for example when a run makes the sweep duration read-only.
        page->EnsureInitialised();
    }
    view->ConnectBar();
    view->ApplyChannelLayout();
    view->SetWindow(0.0, double(acq->m_fSweepDur));
    if (view->GetStartEdit()) view->GetStartEdit()->setReadOnly(false);
    if (view->GetEndEdit()) view->GetEndEdit()->setReadOnly(false);
    view->SetBarText(CAcqGenDlgBar::IDC_MSG, QString());
    // Adds the monitoring page if the document is already in the automatic mode. SetupControlBar
    // then clears any data and sets the captions for the mode.
    view->UpdateAutoMonPage();
    view->SetupControlBar();
    // Once the child frame holds the window.
    QTimer::singleShot(0, view, [view] { view->ApplyInitialFrameGeometry(); });
    return outer;
}

void CDTRefrAcqView::ApplyInitialFrameGeometry()
{
    QMdiSubWindow* frame = nullptr;
    // Climbs the parents to the MDI child that holds this view; without one there is nothing to
    // size.
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget()) frame = qobject_cast<QMdiSubWindow*>(w);
    CAcqGenDlgBar* bar = GetDlgBar();
    if (!frame || !m_pSheetBar || !bar) return;
    // S: the height the sheet bar's pages need; B: the dialog bar's.
    const int s = m_pSheetBar->sizeHint().height(), b = bar->sizeHint().height();
    // The main window grows by four bar heights, but not past the bottom of its screen.
    QWidget* main = frame->window();
    // A maximised or full-screen main window keeps its size, and so does a frame that is itself
    // the top-level window.
    if (main != frame && !(main->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        int h = main->height() + 4 * b;
        // QRect::bottom is the last row inside, hence the + 1. With a bar of 40, a height of 700
        // would become 860; if the window's top is at 50 and the last free row is 799, it stops at
        // 750. The inner maximum keeps a window already past the screen's edge from shrinking.
        if (const QScreen* screen = main->screen())
            h = std::min(h,
                         std::max(main->height(), screen->availableGeometry().bottom() + 1 - main->geometry().top()));
        main->resize(main->width(), h);
    }
    if (frame->isMaximized() || frame->isMinimized()) return;
    // The frame at the area's top-left corner (its title bar in view), tall enough to show the
    // whole sheet bar, and within the area when the area is smaller.
    const QMargins m = frame->layout() ? frame->layout()->contentsMargins() : frame->contentsMargins();
    // The margins around the content are added to the sheet's height: 600 with margins of 30 and 5
    // needs 635, which a viewport of 500 then cuts to 500.
    int h = s + m.top() + m.bottom();
    if (QMdiArea* area = frame->mdiArea(); area && area->isVisible() && area->viewport()->height() > 0)
        h = std::min(h, area->viewport()->height());
    frame->setGeometry(0, 0, frame->width(), h);
}

// The mode is read from the document on each call, so a loaded configuration takes effect at once.
// The page and the buttons do not follow by themselves; OnConfigLoaded brings them up to date.
bool CDTRefrAcqView::IsAuto() const
{
    return GetAcqDocument().m_eInterface == eIfDTRefrAuto;
}

int CDTRefrAcqView::GetNumSweeps() const
{
    return m_pProtocol->GetNumSweeps();
}

int CDTRefrAcqView::GetNumAcceptedSweeps() const
{
    return m_pProtocol->GetNumAcceptedSweeps();
}

// Null without a sheet bar, and also when the active page is not an acquisition page.
CAcqPropPageBase* CDTRefrAcqView::GetActiveSetupPage() const
{
    return m_pSheetBar ? qobject_cast<CAcqPropPageBase*>(m_pSheetBar->GetActivePage()) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The bar

void CDTRefrAcqView::ConnectBar()
{
    CAcqGenDlgBar* bar = GetDlgBar();
    if (!bar) return;
    const auto rewire = [this, bar](int id, void (CDTRefrAcqView::*slot)()) {
        if (auto* b = qobject_cast<QPushButton*>(bar->Control(id))) {
            // Drops the button's connections to the bar first, otherwise one click would run the
            // bar's own handler as well as this view's.
            b->disconnect(bar);
            connect(b, &QPushButton::clicked, this, slot);
        }
    };
    rewire(CAcqGenDlgBar::IDC_START, &CDTRefrAcqView::OnAcqTryStart);
    rewire(CAcqGenDlgBar::IDC_STOP, &CDTRefrAcqView::OnAcqAcceptStop);
    // In this view the monitor button clears the current sweeps and the done button deletes
    // everything, matching the captions given in SetupControlBar.
    rewire(CAcqGenDlgBar::IDC_MONITOR, &CDTRefrAcqView::OnClearSweeps);
    rewire(CAcqGenDlgBar::IDC_DONE, &CDTRefrAcqView::OnDeleteAll);
    rewire(CAcqGenDlgBar::IDC_SAVE, &CDTRefrAcqView::OnSaveSweeps);
    bar->UpdateControls();
}

// Works for labels and push buttons. Without a bar or a control both casts give null and nothing
// happens.
void CDTRefrAcqView::SetBarText(int id, const QString& text)
{
    CAcqGenDlgBar* bar = GetDlgBar();
    QWidget* w = bar ? bar->Control(id) : nullptr;
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(w))
        button->setText(text);
}

// Sets captions, tips and visibility for the document's mode. It first drops all sweeps without
// asking, so call it when the mode or the configuration changes, not merely to refresh the
// buttons; RefreshBar does that.
void CDTRefrAcqView::SetupControlBar()
{
    ClearAcquiredData();
    CAcqGenDlgBar* bar = GetDlgBar();
    if (!bar) return;
    bar->UpdateControls();
    const bool autoSearch = IsAuto();
    const auto tip = [bar](int id, const char* text) {
        if (QWidget* w = bar->Control(id)) w->setToolTip(QString::fromLatin1(text));
    };
    if (autoSearch) {
        SetBarText(CAcqGenDlgBar::IDC_START, QStringLiteral("Start"));
        tip(CAcqGenDlgBar::IDC_START,
            "Start timed stimulus with automatic spike detection and step trial pulse amplitude");
        SetBarText(CAcqGenDlgBar::IDC_STOP, QStringLiteral("Stop"));
        tip(CAcqGenDlgBar::IDC_STOP, "Stop timed stimulus");
    } else {
        SetBarText(CAcqGenDlgBar::IDC_START, QStringLiteral("Try"));
        tip(CAcqGenDlgBar::IDC_START, "Stimulate and optionally step trial pulse amplitude");
        SetBarText(CAcqGenDlgBar::IDC_STOP, QStringLiteral("Accept"));
        tip(CAcqGenDlgBar::IDC_STOP, "Accept sweep, reset trial pulse amplitude, optionally step trial pulse delay");
        SetBarText(CAcqGenDlgBar::IDC_MONITOR, QStringLiteral("Clear"));
        tip(CAcqGenDlgBar::IDC_MONITOR, "Clear un-accepted sweeps from screen");
    }
    // The clear button belongs to the manual mode and the message field to the automatic one, so
    // one is hidden when the other shows.
    if (QWidget* w = bar->Control(CAcqGenDlgBar::IDC_MONITOR)) w->setVisible(!autoSearch);
    if (QWidget* w = bar->Control(CAcqGenDlgBar::IDC_MSG)) w->setVisible(autoSearch);
    SetBarText(CAcqGenDlgBar::IDC_DONE, QStringLiteral("Del all"));
    tip(CAcqGenDlgBar::IDC_DONE, "Delete ALL acquired data without saving");
    SetBarText(CAcqGenDlgBar::IDC_SAVE, QStringLiteral("Save"));
    tip(CAcqGenDlgBar::IDC_SAVE, "Save accepted sweeps to file");
    // The manual mode starts its trials afresh here, and both calls also show the reset value on
    // the stimulus page.
    if (!autoSearch) {
        ResetTrialAmp();
        ResetTrialDelay();
    }
    RefreshBar();
}

// Derives what is enabled from the acquisition state and the sweep counts as they are now. Call it
// after any change to either, and after SetAcqState, since it reads g_eAcqState.
void CDTRefrAcqView::RefreshBar()
{
    CAcqGenDlgBar* bar = GetDlgBar();
    if (!bar) return;
    const bool idle = g_eAcqState == eAcqIdle;
    const bool autoSearch = IsAuto();
    const int sweeps = GetNumSweeps(), accepted = GetNumAcceptedSweeps();
    const auto enable = [bar](int id, bool on) {
        if (QWidget* w = bar->Control(id)) w->setEnabled(on);
    };
    enable(CAcqGenDlgBar::IDC_START, idle);
    // The same button is Stop in the automatic mode, usable during a run, and Accept in the manual
    // mode, which needs a current sweep.
    enable(CAcqGenDlgBar::IDC_STOP, autoSearch ? !idle : sweeps > 0);
    enable(CAcqGenDlgBar::IDC_MONITOR, sweeps > 0);
    enable(CAcqGenDlgBar::IDC_DONE, sweeps + accepted > 0 && idle);
    // The automatic mode saves its current sweeps once idle; the manual mode saves the accepted
    // ones, so sweeps merely tried do not enable it.
    enable(CAcqGenDlgBar::IDC_SAVE, autoSearch ? idle && sweeps > 0 : accepted > 0);
    // The window is marked modified while it holds sweeps that no file holds (and only then: the
    // comment and events written with a save are the file's).
    GetAcqDocument().SetModifiedFlag(m_pProtocol->HasUnsavedSweeps());
}

// ---------------------------------------------------------------------------------------------------
// Pages and settings

void CDTRefrAcqView::UpdateAutoMonPage()
{
    // Keeps the monitoring page in step with the mode: present in the automatic mode, removed and
    // deleted otherwise. Other methods therefore test m_pAutoMonPage before they use it. A
    // repeated call in the same mode changes nothing.
    if (!m_pSheetBar) return;
    if (!IsAuto()) {
        if (m_pAutoMonPage) {
            CAcqPropPageRefrAutoMon* page = m_pAutoMonPage;
            m_pSheetBar->RemovePage(page);
            // The member is cleared before the delete, so nothing called while the page goes can
            // reach it through the view.
            m_pAutoMonPage = nullptr;
            delete page;
        }
        return;
    }
    if (m_pAutoMonPage) return;
    m_pAutoMonPage = new CAcqPropPageRefrAutoMon(*this);
    m_pSheetBar->AddPage(m_pAutoMonPage);
    m_pAutoMonPage->EnsureInitialised();
}

// The protocol is reset first and its value read back, so the page shows what the protocol holds.
void CDTRefrAcqView::ResetTrialAmp()
{
    m_pProtocol->ResetTrialAmp();
    if (m_pStimPage) m_pStimPage->ShowCurrentAmp(m_pProtocol->GetCurAmp());
}

void CDTRefrAcqView::ResetTrialDelay()
{
    m_pProtocol->ResetTrialDelay();
    if (m_pStimPage) m_pStimPage->ShowCurrentDelay(m_pProtocol->GetCurDelay());
}

// Returns false when the user keeps the data, and then the old duration stands everywhere.
// Otherwise the sweeps go first, as their length belongs to the old duration, and the window is
// set to show one whole new sweep.
bool CDTRefrAcqView::SetSweepDuration(float d)
{
    if (GetNumSweeps() > 0 || GetNumAcceptedSweeps() > 0) {
        if (Host().MessageBox("You have data currently displayed that will be erased if you change the sweep "
                              "acquisition duration. Continue?",
                              MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
        ClearAcquiredData();
    }
    CAcqDoc& doc = GetAcqDocument();
    doc.m_fSweepDur = d;
    doc.SetDisplayEndTime(double(d));
    SetWindow(0.0, double(d));
    UpdateTimeAxis();
    return true;
}

// Drops current and accepted sweeps without a question, so callers that should ask must do so
// first, as SetSweepDuration does. The review index goes too, since it would point at a sweep that
// is gone.
void CDTRefrAcqView::ClearAcquiredData()
{
    m_pProtocol->ClearAll();
    GetAcqDocument().m_bHasAcqData = false;
    m_nReviewIndex = -1;
    InvalidateView();
    RefreshBar();
}

void CDTRefrAcqView::OnConfigLoaded()
{
    // The window shows one sweep of the loaded duration.
    SetWindow(0.0, double(GetAcqDocument().m_fSweepDur));
    UpdateTimeAxis();
    // The page is added or removed before the buttons are set up for the loaded mode, and the
    // stimulus page reads the loaded settings last.
    UpdateAutoMonPage();
    // The loaded mode's buttons (the sweeps were cleared by the load).
    SetupControlBar();
    if (m_pStimPage) m_pStimPage->InitFromDoc();
}

// ---------------------------------------------------------------------------------------------------
// The protocol's commands

void CDTRefrAcqView::OnAcqTryStart()
{
    GetHost().Trace("In CDTRefrAcqView::OnAcqTryStart()\n");
    // A press is ignored while an acquisition is under way or the converter runs, and when the
    // checks before a start fail.
    if (g_eAcqState != eAcqIdle || GetHost().IsADCRunning() || !CheckBeforeStart()) return;
    SyncTracesToChannels();
    ComputeChannelScales();
    ComputePixelsPerFrame();
    // The manual mode makes a single try, without the timer or the locked edits of a run.
    if (!IsAuto()) {
        m_pProtocol->Try();
        RefreshBar();
        return;
    }
    m_nReviewIndex = -1;
    // A start that fails leaves the timer stopped and the edits open, so there is nothing to undo
    // but the buttons.
    if (!m_pProtocol->StartAuto(GetEndTime())) {
        RefreshBar();
        return;
    }
    SetRunEditsReadOnly(true);
    m_pTrialTimer->start(m_pProtocol->TimerPeriodMs());
    if (m_pAutoMonPage) m_pAutoMonPage->OnProtocolRun(true);
    // The state is taken over before RefreshBar, which enables Stop and disables Start by it.
    SetAcqState(m_pProtocol->GetState());
    RefreshBar();
}

void CDTRefrAcqView::OnAcqAcceptStop()
{
    if (!IsAuto()) {
        // The count is rewritten when a sweep was really accepted; the amplitude and delay are
        // shown again either way.
        if (m_pProtocol->Accept())
            SetBarText(CAcqGenDlgBar::IDC_MSG,
                       QString::fromStdString(CRefrProtocol::CountText(GetNumAcceptedSweeps())));
        if (m_pStimPage) {
            m_pStimPage->ShowCurrentAmp(m_pProtocol->GetCurAmp());
            m_pStimPage->ShowCurrentDelay(m_pProtocol->GetCurDelay());
        }
        InvalidateView();
        RefreshBar();
        return;
    }
    // The protocol stops first, then the display follows. A notice of the run's end that arrives
    // later finds the timer stopped and the state idle, so ApplyNotice does not end the run a
    // second time.
    m_pProtocol->StopAuto();
    EndRunDisplay();
}

void CDTRefrAcqView::OnTrialTimer()
{
    m_pProtocol->OnTimerTick();
}

// Undoes what OnAcqTryStart set up for a run. It is reached from the Stop button and from a notice
// that the run ended by itself.
void CDTRefrAcqView::EndRunDisplay()
{
    GetHost().Trace("CDTRefrAcqView: the automatic search ended\n");
    m_pTrialTimer->stop();
    SetRunEditsReadOnly(false);
    // During a run the notices move the shown window; the document's own times are restored here.
    m_fMonStart = GetAcqDocument().m_fMonitorStart;
    m_fMonEnd = GetAcqDocument().m_fMonitorEnd;
    if (m_pAutoMonPage) m_pAutoMonPage->SetItemText(CAcqPropPageRefrAutoMon::IDC_DELTA, QString());
    SetAcqState(eAcqIdle);
    if (m_pAutoMonPage) m_pAutoMonPage->OnProtocolRun(false);
    InvalidateView();
    RefreshBar();
}

// These fields would change the window's end or the sweep duration, which a run in progress was
// started with.
void CDTRefrAcqView::SetRunEditsReadOnly(bool readOnly)
{
    if (GetEndEdit()) GetEndEdit()->setReadOnly(readOnly);
    if (GetTimePerDivEdit()) GetTimePerDivEdit()->setReadOnly(readOnly);
    if (m_pStimPage) m_pStimPage->m_pSweepDur->setReadOnly(readOnly);
}

// Shows both values on whichever of the two pages exist; the monitoring page is missing in the
// manual mode.
void CDTRefrAcqView::ShowCurrentAmpDelay(float amp, float delay)
{
    if (m_pStimPage) {
        m_pStimPage->ShowCurrentAmp(amp);
        m_pStimPage->ShowCurrentDelay(delay);
    }
    if (m_pAutoMonPage) {
        m_pAutoMonPage->SetItemText(CAcqPropPageRefrAutoMon::IDC_CUR_AMP, RefrViewTwoDecimals(amp));
        m_pAutoMonPage->SetItemText(CAcqPropPageRefrAutoMon::IDC_CUR_DELAY, RefrViewTwoDecimals(delay));
    }
}

void CDTRefrAcqView::ShowSpikeCounts(int atDelay, int total)
{
    if (!m_pAutoMonPage) return;
    m_pAutoMonPage->SetItemText(CAcqPropPageRefrAutoMon::IDC_SPIKES_AT_DELAY, QString::number(atDelay));
    m_pAutoMonPage->SetItemText(CAcqPropPageRefrAutoMon::IDC_TOTAL_SPIKES, QString::number(total));
}

// Brings the window up to date after something happened in the protocol. Sequence numbers must
// rise: after number 7, a notice numbered 5 or 7 is dropped.
void CDTRefrAcqView::ApplyNotice(const cRefrNotice& n)
{
    // The state and counts as they are now (a later command may have changed them since the notice
    // was posted); the notice tells what happened.
    if (m_bAnyNotice && n.m_nSeq <= m_nLastSeq) return;   // older than one already shown
    m_bAnyNotice = true;
    m_nLastSeq = n.m_nSeq;
    // Two sources are used from here on: n for what the event was, now for the present state and
    // counts.
    const cRefrNotice now = m_pProtocol->Snapshot();
    // Read before SetAcqState replaces the state, because the test for the run's end below needs
    // the old one.
    const bool wasRunning = IsAcqRunning(g_eAcqState);
    SetAcqState(now.m_nState);
    if (!n.m_strCount.empty()) SetBarText(CAcqGenDlgBar::IDC_MSG, QString::fromStdString(n.m_strCount));
    // A run's sweep shows its own amplitude and delay (not the next stimulus's); a stop leaves them.
    if (n.m_bRunSweep)
        ShowCurrentAmpDelay(n.m_fCurAmp, n.m_fCurDelay);
    else if (!n.m_bRunEnded)
        ShowCurrentAmpDelay(now.m_fCurAmp, now.m_fCurDelay);
    if (IsAuto()) {
        if (n.m_bTested && m_pAutoMonPage)
            m_pAutoMonPage->SetItemText(CAcqPropPageRefrAutoMon::IDC_DELTA,
                                        QString::asprintf("%.1f", double(n.m_fDelta)));
        ShowSpikeCounts(now.m_nSpikesAtDelay, now.m_nTotalSpikes);
    }
    GetAcqDocument().m_bHasAcqData = now.m_bHasAcqData;
    // The monitored window follows the protocol, so the cursor lines and the shading move with it
    // during a run.
    m_fMonStart = now.m_fMonStart;
    m_fMonEnd = now.m_fMonEnd;
    // The display is closed when the timer or the earlier state shows that it was still in a run.
    // EndRunDisplay redraws and refreshes the bar itself, hence the return.
    if (n.m_bRunEnded && (m_pTrialTimer->isActive() || wasRunning)) {
        EndRunDisplay();
        return;
    }
    if (n.m_bRedraw || n.m_bSweepFailed) InvalidateView();
    if (m_pAutoMonPage) m_pAutoMonPage->EnableControls(true);
    RefreshBar();
}

// Clears the current sweeps and keeps the accepted ones, so the document still has data if any
// were accepted.
void CDTRefrAcqView::OnClearSweeps()
{
    m_pProtocol->ClearSweeps();
    GetAcqDocument().m_bHasAcqData = GetNumAcceptedSweeps() > 0;
    InvalidateView();
    RefreshBar();
}

// Deletes without asking and puts the trial values back. The spike counts are reset in the
// automatic mode, and the fields are then filled from the protocol, so they match it in both
// modes.
void CDTRefrAcqView::OnDeleteAll()
{
    ClearAcquiredData();
    ResetTrialAmp();
    ResetTrialDelay();
    SetBarText(CAcqGenDlgBar::IDC_MSG, QString());
    if (IsAuto()) m_pProtocol->ResetSpikeCounts();
    ShowSpikeCounts(m_pProtocol->GetSpikesAtDelay(), m_pProtocol->GetTotalSpikes());
    RefreshBar();
}

// ---------------------------------------------------------------------------------------------------
// Saving and loading

void CDTRefrAcqView::OnSaveSweeps()
{
    // The file and its comment are asked for; the saved sweeps open as a recording of their own, one
    // episode a sweep, and stay here too.
    if (g_eAcqState != eAcqIdle) return;
    m_pProtocol->SaveSweepsCommand();
    RefreshBar();
}

bool CDTRefrAcqView::LoadRecording()
{
    // Asks before dropping the shown sweeps; another kind of file is refused with its message and
    // the shown sweeps stay.
    const bool loaded = m_pProtocol->LoadRecordingCommand();
    // A load that was declined or refused leaves the old sweeps, and a review of them stays valid.
    if (loaded) m_nReviewIndex = -1;
    // Counted again in both cases, since after a failed load the earlier sweeps may still be
    // there.
    GetAcqDocument().m_bHasAcqData = GetNumSweeps() + GetNumAcceptedSweeps() > 0;
    InvalidateView();
    RefreshBar();
    return loaded;
}
