/*
 * Builds the Arduino recording window around an open serial line and ties page, document and
 * reader together. CreateWindow opens the line, describes the board in the document, then creates
 * the bar and page. At a start PrepareStart applies the page and sets up the reader from the
 * document; while data arrive, GetSampleValue turns stored counts into millivolts for the drawing.
 * Reader faults come back through OnAcqDeviceMessage, where a failed open also closes the window.
 */
#include "acquisition/arduino/ArdAcqView.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cstring>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqPropPageBase.h"
#include "acquisition/arduino/AcqPropPageArdRec.h"
#include "kit/PropSheetBar.h"
#include "platform/Host.h"

CArdAcqView::CArdAcqView(CAcqDoc& doc, QWidget* parent) : CAcqView(doc, parent) {}

// Stopping belongs in this body, because members are destroyed only after it ends and the reader
// still uses the port until then.
CArdAcqView::~CArdAcqView()
{
    // The recording (reader, then storage thread) before the line closes.
    GetRecorder().Stop();
}

void CArdAcqView::DescribeBoard(CAcqDoc& doc)
{
    for (int t = 0; t < 4; ++t) {
        doc.m_dChanMax[std::size_t(t)] = 5000.0;
        doc.m_dChanMin[std::size_t(t)] = 0.0;
    }
    // Must agree with GetSampleValue, which steps through a block two bytes at a time.
    doc.m_nBytesPerSample = 2;
    doc.SetADCConverter(5000.0, 0.0, 10, 0, 4, 0);
    // At least one trace is made, even when the document has no channel on.
    doc.SetNumTracesAcq(std::max(1, doc.GetNumChanOn()));
    doc.ChannelsToTraces();
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        doc.SetTraceFlag(t, 1);
        doc.SetTraceMax(t, 5000.0f);
        doc.SetTraceMin(t, 0.0f);
    }
}

// Returns null when the document is not a CAcqDoc or the line cannot be opened; the user gets a
// message only in the second case.
QWidget* CArdAcqView::CreateWindow(CDocument& doc, QWidget* parent)
{
    auto* acq = dynamic_cast<CAcqDoc*>(&doc);
    if (!acq) return nullptr;
    auto* view = new CArdAcqView(*acq);
    try {
        // Opened before any window is built, so a failure has only the parentless view to delete.
        view->m_Port.Open(acq->m_strSerialDevice);
    } catch (const CSerialException& e) {
        MessageBoxF(MB_ICONEXCLAMATION, "Failed to open %s for Arduino communication. Is the Arduino plugged in?\n%s",
                    acq->m_strSerialDevice.c_str(), e.what());
        delete view;
        return nullptr;
    }
    // The reader gets a pointer to the view's own port, so the port has to outlive the reader's
    // use of it.
    view->m_Reader.SetLine(&view->m_Port);
    DescribeBoard(*acq);
    // The recording window in the middle, the "Control" bar docked on its left.
    auto* outer = new QMainWindow(parent);
    // QMainWindow makes itself a top-level window by default; this flag lets it sit inside its
    // parent.
    outer->setWindowFlags(Qt::Widget);
    QWidget* window = MakeWindow(view, outer);
    outer->setCentralWidget(window);
    view->m_pSheetBar = new CPropSheetBar(outer);
    view->m_pSheetBar->setObjectName(QStringLiteral("Control"));
    view->m_pSheetBar->Create(QStringLiteral("Control"), outer);
    outer->setDockOptions(QMainWindow::AnimatedDocks);
    outer->addDockWidget(Qt::LeftDockWidgetArea, view->m_pSheetBar);
    view->m_pRecPage = new CAcqPropPageArdRec(*view);
    view->m_pSheetBar->AddPage(view->m_pRecPage);
    view->m_pRecPage->UpdateStateControls();
    // Clear stands on the bar in Done's place.
    if (CAcqGenDlgBar* bar = view->GetDlgBar())
        if (QWidget* clear = bar->Control(CAcqGenDlgBar::IDC_CLEAR)) {
            clear->setToolTip(QStringLiteral("Clear recorded data without saving."));
            clear->show();
        }
    view->RefreshBarState();
    acq->UpdateAllViews(nullptr, 1);
    // The scales are computed from the axes, so this comes after the views have been told of the
    // board's traces.
    view->ComputeChannelScales();
    return outer;
}

// False means the page's values were refused. The reader is set up after Apply, since that may
// change the trace count and rate it is given.
bool CArdAcqView::PrepareStart(bool monitor)
{
    (void)monitor;
    if (m_pRecPage && !m_pRecPage->Apply()) return false;
    CAcqDoc& doc = GetAcqDocument();
    m_Reader.SetUp(doc.GetNumTraces(), doc.GetArduinoRateIndex());
    return true;
}

void CArdAcqView::OnRecordingStarted()
{
    if (m_pRecPage) {
        m_pRecPage->m_pTimeDone->setText(GetSweepMode() == 0 ? QString() : QStringLiteral("0"));
        // A monitor run goes on for a day: the page shows that limit until the stop.
        if (IsMonitorRun()) m_pRecPage->ShowTimeLimit(GetAcqDocument().m_dRecordSecs);
        m_pRecPage->UpdateStateControls();
    }
    setFocus();
}

// Does nothing while idle or when another window owns the recording. The base class stops first,
// so that the page is then reloaded and its controls enabled from the state after the stop.
void CArdAcqView::StopRecording()
{
    if (g_eAcqState == eAcqIdle || IsOtherWindowRecording()) return;
    CAcqView::StopRecording();
    if (m_pRecPage) {
        m_pRecPage->InitFromDoc();   // a monitor run's time limit is back
        m_pRecPage->UpdateStateControls();
    }
}

// The sample interval is in milliseconds and the result is cut to whole seconds: 2,500 frames at 1
// ms give 2.5 and show as 2.
void CArdAcqView::ShowTimeDone()
{
    if (!m_pRecPage) return;
    const double secs = double(GetFramesShown()) * GetAcqDocument().GetSampleInterval() / 1000.0;
    m_pRecPage->ShowTimeDone(int(secs));
}

void CArdAcqView::OnScopeClosed()
{
    if (m_pRecPage) m_pRecPage->ScopeClosed();
}

// Samples are interleaved by frame: with 3 traces, channel 1 of frame 2 is sample 2 * 3 + 1 = 7,
// at bytes 14 and 15. memcpy avoids any demand on the block's alignment.
float CArdAcqView::GetSampleValue(const std::uint8_t* block, int ch, int frame) const
{
    const std::size_t at = std::size_t(frame) * std::size_t(GetAcqDocument().GetNumTraces()) + std::size_t(ch);
    std::uint16_t v = 0;
    std::memcpy(&v, block + at * 2, 2);
    return float(v) * kMillivoltsPerCount;
}

// Fault and text are fetched before the stop and the clearing, so the message describes the fault
// that led here. A kStopped without a communication fault needs no action.
void CArdAcqView::OnAcqDeviceMessage(EAcqMessage m)
{
    const CArdReader::EFault fault = m_Reader.GetFault();
    const std::string text = m_Reader.GetFaultText();
    if (m == EAcqMessage::kOpenFailed) {
        // The board could not be set up: nothing was recorded; the window goes.
        StopRecording();
        ClearAcquiredData();
        Host().MessageBox(text, fault == CArdReader::EFault::kHeader ? MB_ICONSTOP : MB_ICONEXCLAMATION);
        GetAcqDocument().SetModifiedFlag(false);
        CloseWindow();
    } else if (m == EAcqMessage::kStopped && fault == CArdReader::EFault::kCommunication) {
        // What arrived stays on screen and stored until the user stops.
        Host().MessageBox(text, MB_ICONEXCLAMATION);
    }
}

// The close is queued because the caller is still running inside the view that would be closed.
// The guarded pointer covers a frame that has gone by the time the call is delivered; outside an
// MDI frame nothing happens.
void CArdAcqView::CloseWindow()
{
    QMdiSubWindow* frame = nullptr;
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget()) frame = qobject_cast<QMdiSubWindow*>(w);
    if (!frame) return;
    QPointer<QMdiSubWindow> guard(frame);
    QMetaObject::invokeMethod(
        frame,
        [guard] {
            if (guard) guard->close();
        },
        Qt::QueuedConnection);
}

// Null before the bar exists, and also when the active page is not a CAcqPropPageBase.
CAcqPropPageBase* CArdAcqView::GetActiveSetupPage() const
{
    return m_pSheetBar ? qobject_cast<CAcqPropPageBase*>(m_pSheetBar->GetActivePage()) : nullptr;
}
