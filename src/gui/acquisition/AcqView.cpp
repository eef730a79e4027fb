// CAcqView: construction, starting and stopping a recording, the threads' messages, pause and
// resume, clearing.
#include "acquisition/AcqView.h"

#include <QMetaObject>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "acquisition/AcqDevice.h"
#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqScopeDlg.h"
#include "kit/DoubleEdit.h"
#include "platform/Host.h"
#include "view/TimeWindow.h"

namespace {
// The window whose recording the state word describes (null while idle): a window opened or closed
// beside it leaves the word alone.
CAcqView* s_pStateOwner = nullptr;
}   // namespace

CAcqView::CAcqView(CAcqDoc& doc, QWidget* parent) : CSkelmora(doc, parent), m_AcqDoc(doc), m_Recorder(doc)
{
    if (!s_pStateOwner) g_eAcqState = eAcqIdle;
    // The threads wake the window once per batch of messages; the batch is handled on this thread.
    m_Recorder.SetWakeUp([this] {
        QMetaObject::invokeMethod(
            this, [this] { HandleRecorderMessages(); }, Qt::QueuedConnection);
    });
}

CAcqView::~CAcqView()
{
    // Device, then storage thread, then rings; the messages still queued are moot.
    m_Recorder.Stop();
    m_Recorder.SetWakeUp({});
    if (m_pScopeDlg) {
        CAcqScopeDlg* dlg = m_pScopeDlg;
        m_pScopeDlg = nullptr;
        dlg->DetachView();
        delete dlg;
    }
    ReleaseAcqState();
    if (m_pDlgBar && !m_pDlgBar->parent()) delete m_pDlgBar.data();
}

CAcqView* CAcqView::FromWidget(QWidget* w)
{
    CSkelmora* v = CSkelmora::FromWidget(w);
    return v && v->IsAcqView() ? static_cast<CAcqView*>(v) : nullptr;
}

void CAcqView::OnInitialUpdate()
{
    CSkelmora::OnInitialUpdate();
    if (GetStartEdit()) GetStartEdit()->setReadOnly(true);
    ComputeChannelScales();
    ComputePixelsPerFrame();
    if (!m_pDlgBar) {
        m_pDlgBar = new CAcqGenDlgBar(*this);   // placed across the window by MakeWindow
        m_pDlgBar->UpdateControls();
    }
}

CAcqGenDlgBar* CAcqView::GetDlgBar() const
{
    return m_pDlgBar.data();
}

int CAcqView::GetSweepMode() const
{
    return m_AcqDoc.m_nSweepMode;
}

double CAcqView::GetRecordingSpanMs() const
{
    return GetSweepMode() == 0 ? GetEndTime() - GetStartTime() : m_AcqDoc.m_dRecordSecs * 1000.0;
}

float CAcqView::GetSampleValue(const std::uint8_t* block, int ch, int frame) const
{
    (void)block;
    (void)ch;
    (void)frame;
    return 0.0f;
}

bool CAcqView::DrawsStoredTraces() const
{
    // While the live display runs, the traces are the live images; stored data show when browsing.
    // A recording that stored nothing (disarmed before its trigger) leaves the axes empty.
    return IsAcqBrowseMode(g_eAcqState) && !m_AcqDoc.HasNoData() && m_AcqDoc.GetNumSamples(0) > 0;
}

bool CAcqView::IsRecordingLive() const
{
    return IsAcqRunning(g_eAcqState) && g_eAcqState != eAcqPaused && m_Recorder.IsRunning();
}

void CAcqView::ChangedVertDisp()
{
    CSkelmora::ChangedVertDisp();
    if (m_pScopeDlg) m_pScopeDlg->FollowViewScaling();
}

bool CAcqView::VertAxisEditLostFocus(CVertAxis* axis)
{
    (void)axis;
    ComputeChannelScales();
    InvalidateView();
    ChangedVertDisp();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Start and stop

bool CAcqView::StartRecording(bool monitor)
{
    IAcqDevice* device = GetDevice();
    if (!device) return false;
    StopRecording();
    CAcqDoc& doc = m_AcqDoc;
    if (doc.GetNumTraces() < 1) {
        Host().MessageBox("A recording needs at least one channel switched on.", MB_ICONERROR);
        return false;
    }
    if (!PrepareStart(monitor)) return false;
    m_Recorder.SetDevice(device);
    m_bNoSave = monitor ? 1 : 0;
    if (monitor) {
        // A monitor run goes on for a day unless stopped; the time limit is put back at its stop.
        m_dSavedRecordSecs = doc.m_dRecordSecs;
        if (!m_bMonitorKeepsLimit) doc.m_dRecordSecs = 24.0 * 3600.0;
    }
    ClearAcquiredData();
    ResetDisplayCounters();
    ComputeChannelScales();
    ComputePixelsPerFrame();
    const double dt = doc.GetSampleInterval();
    m_nWantedFrames = std::uint64_t(std::llround(GetRecordingSpanMs() / dt)) + 1;
    m_nFrameBytes = std::uint32_t(doc.RecordedBytesPerSample() * doc.GetNumTraces());
    m_nBlockBytes = device->GetBlockBytes();
    if (m_nFrameBytes == 0 || m_nBlockBytes < m_nFrameBytes || m_nBlockBytes % m_nFrameBytes != 0) {
        MessageBoxF(MB_ICONERROR, "The device's blocks of %u bytes do not hold whole frames of %u bytes.",
                    unsigned(m_nBlockBytes), unsigned(m_nFrameBytes));
        return false;
    }
    m_nBlockFrames = m_nBlockBytes / m_nFrameBytes;
    m_bDataSkipped = 0;
    device->TakeDisplayResync();
    if (GetSweepMode() == 2 && std::lround(double(m_nBlockFrames) * m_dPixelsPerFrame) == 0)
        Host().MessageBox("The timebase is too slow for scroll mode to advance.\nStop the recording and speed up the "
                          "timebase or change mode.",
                          MB_ICONERROR);
    if (!m_Recorder.Start(m_nWantedFrames, monitor)) {
        if (monitor) doc.m_dRecordSecs = m_dSavedRecordSecs;
        m_bNoSave = 0;
        ForgetEnvelope();
        UpdateTimeRange(false);
        return false;
    }
    if (!monitor) doc.SetModifiedFlag(true);
    SetAcqState(monitor ? eAcqMonitor : eAcqRecording);
    doc.m_RecStartTime = std::int64_t(std::time(nullptr));
    if (m_pDlgBar) m_pDlgBar->UpdateControls();
    RefreshBarState();
    OnAcqStateChanged();
    OnRecordingStarted();
    return true;
}

void CAcqView::StopRecording()
{
    if (g_eAcqState == eAcqIdle || IsOtherWindowRecording()) return;
    // The device, then the storage thread; the document then holds the frames stored.
    m_Recorder.Stop();
    SetAcqState(eAcqIdle);
    // The time done counts every frame stored, also those of blocks the display did not draw (a
    // short last block in scroll mode, blocks still queued at the stop).
    if (!m_bNoSave)
        m_nFramesShown = std::max(m_nFramesShown, std::uint64_t(std::max<std::int64_t>(m_AcqDoc.GetNumSamples(0), 0)));
    UpdateTimeDone();
    if (GetSweepMode() == 2) DeleteMemoryBitmaps();
    m_bPaused = 0;
    double start = GetStartTime(), end = GetEndTime();
    if (start < 0.0) {
        end -= start;
        start = 0.0;
    }
    InvalidateDisplayCache();
    SetTimeWindow(CTimeWindow{start, end});
    if (GetStartEdit()) GetStartEdit()->setReadOnly(false);
    if (GetEndEdit()) GetEndEdit()->setReadOnly(false);
    if (m_bNoSave) {
        m_bNoSave = 0;
        m_AcqDoc.m_dRecordSecs = m_dSavedRecordSecs;
    } else if (m_bDataSkipped && !m_bStoppingOnOverrun && m_AcqDoc.m_nSaveMode != 2 && m_AcqDoc.m_nSaveMode != 3) {
        // (After an overrun the overrun's message is the one that holds.)
        Host().MessageBox("Some data were skipped in the real-time display but all data were stored successfully.",
                          MB_ICONEXCLAMATION);
    }
    if (m_pDlgBar) m_pDlgBar->UpdateControls();
    RefreshBarState();
    OnAcqStateChanged();
    InvalidateView();
}

void CAcqView::RefreshBarState()
{
    if (m_pDlgBar) m_pDlgBar->RefreshState();
    RefreshCommandStates();
}

void CAcqView::SetAcqState(int state)
{
    if (IsOtherWindowRecording()) return;   // not this window's to change
    g_eAcqState = state;
    s_pStateOwner = state == eAcqIdle ? nullptr : this;
    RefreshCommandStates();
}

bool CAcqView::IsOtherWindowRecording() const
{
    return s_pStateOwner && s_pStateOwner != this;
}

void CAcqView::ReleaseAcqState()
{
    if (s_pStateOwner != this) return;
    s_pStateOwner = nullptr;
    g_eAcqState = eAcqIdle;
}

void CAcqView::RefreshCommandStates()
{
    // Toolbar buttons are not brought up to date by a menu's opening alone: a recording that starts,
    // pauses or stops tells them itself.
    const int key = g_eAcqState * 2 + (m_AcqDoc.HasNoData() ? 1 : 0);
    if (key == m_nCommandKey) return;
    m_nCommandKey = key;
    CommandStatesChanged();
}

void CAcqView::ResetDisplayCounters()
{
    ForgetEnvelope();
    m_dLiveTimePerDiv = GetTimePerDiv();
    if (GetStartEdit()) GetStartEdit()->setReadOnly(true);
    if (GetEndEdit()) GetEndEdit()->setReadOnly(true);
    m_dLastAxisTime = 0.0;
    m_nSweepFrame = 0;
    m_nBlocksShown = 0;
    m_nSecondsShown = 0;
    m_nFramesSinceStart = 0;
    m_nFramesShown = 0;
    m_nFramesDrawn = 0;
    m_nSweepX = 0;
}

void CAcqView::ClearAcquiredData()
{
    CAcqDoc& doc = m_AcqDoc;
    // The temporary file keeps its descriptor; the next recording truncates it.
    doc.SetNoData(true);
    if (GetSweepMode() == 2) DeleteMemoryBitmaps();
    doc.SetNumSamples(0);
    doc.InvalidateCache();
    OnEventDeleteChannel(0);
    doc.DeleteAllAnnotations();
    doc.DeleteAllMarkers();
    SetLiveTimeWindow(0.0, kTimeDivisions * GetTimePerDiv());
    if (GetStartEdit()) GetStartEdit()->setReadOnly(true);
    if (GetEndEdit()) GetEndEdit()->setReadOnly(false);
    m_nFramesShown = 0;
    UpdateTimeDone();
    ForgetEnvelope();
    InvalidateView();
    doc.SetModifiedFlag(false);
    RefreshBarState();
}

// ---------------------------------------------------------------------------------------------------
// What the threads report

void CAcqView::HandleRecorderMessages()
{
    bool skipReady = false;
    for (const EAcqMessage m : m_Recorder.TakeMessages()) {
        switch (m) {
        case EAcqMessage::kDataReady:
            if (skipReady) break;
            OnAcqDataReady();
            // A resynchronisation drops the notices of the blocks it skipped.
            if (m_bSkipQueuedReady) {
                m_bSkipQueuedReady = false;
                skipReady = true;
            }
            break;
        case EAcqMessage::kOverrun: OnAcqOverrun(); break;
        case EAcqMessage::kDone: OnAcqDone(); break;
        case EAcqMessage::kWriteFailed:
            if (g_eAcqState == eAcqIdle) break;
            StopRecording();
            m_Recorder.ReportStop(m);
            break;
        case EAcqMessage::kOpenFailed:
        case EAcqMessage::kStopped: OnAcqDeviceMessage(m); break;
        default: break;
        }
    }
}

void CAcqView::OnAcqOverrun()
{
    if (g_eAcqState == eAcqIdle) return;
    m_bStoppingOnOverrun = true;
    StopRecording();
    m_bStoppingOnOverrun = false;
    m_Recorder.ReportStop(EAcqMessage::kOverrun);
}

void CAcqView::OnAcqDone()
{
    StopRecording();
}

void CAcqView::OnAcqDataReady()
{
    if (g_eAcqState == eAcqIdle || g_eAcqState == eAcqWaitNext) return;
    SampleRingBuffer* ring = m_Recorder.GetDisplayRing();
    const std::uint8_t* block = nullptr;
    if (!ring || !ring->Front(block)) return;
    if (g_eAcqState == eAcqArmed) {
        SetAcqState(eAcqTriggered);
        if (m_pDlgBar) m_pDlgBar->SetArmText(QStringLiteral("Arm"));
    }
    RefreshBarState();   // Pause depends on the state and, scrolling, on the time shown
    IAcqDevice* device = m_Recorder.GetDevice();
    if (device && device->TakeDisplayResync()) {
        // The display fell a whole ring behind: skip to what is stored instead of catching up.
        m_bDataSkipped = 1;
        while (ring->Front(block)) ring->Pop();
        m_Recorder.DropQueued(EAcqMessage::kDataReady);
        m_bSkipQueuedReady = true;
        const std::uint64_t stored = m_Recorder.GetStorage().GetStoredBytes() / m_nFrameBytes;
        m_nFramesShown = stored;
        m_nBlocksShown = stored / m_nBlockFrames;
        return;
    }
    ++m_nBlocksShown;
    UpdateTraceLengths();
    const std::uint64_t left = m_nWantedFrames > m_nFramesShown ? m_nWantedFrames - m_nFramesShown : 0;
    const int n = int(std::min<std::uint64_t>(m_nBlockFrames, left));
    if (n == 0) {
        ring->Pop();
        return;
    }
    if (m_bPaused) {
        ring->Pop();
        m_nFramesShown += std::uint64_t(n);
        UpdateTimeDone();
        if (m_nBlocksShown % 10 == 0) InvalidateSliderStrip();   // the strip follows the growing recording
        return;
    }
    if (m_pScopeDlg) m_pScopeDlg->AddBlock(block, n);
    if (GetSweepMode() == 2) {
        if (std::uint32_t(n) == m_nBlockFrames) DrawScrollBlock(block, n);
    } else {
        DrawSweepBlock(block, n);
    }
    ring->Pop();
}

std::uint64_t CAcqView::UpdateTraceLengths()
{
    if (m_nFrameBytes == 0) return 0;
    const std::uint64_t stored = m_Recorder.GetStorage().GetStoredBytes() / m_nFrameBytes;
    if (!m_bNoSave) m_AcqDoc.SetNumSamples(std::int64_t(stored));
    return stored;
}

void CAcqView::UpdateTimeDone()
{
    if (GetSweepMode() == 0) return;
    const int secs = int(double(m_nFramesShown) * m_AcqDoc.GetSampleInterval() / 1000.0);
    if (secs != m_nSecondsShown) {
        m_nSecondsShown = secs;
        ShowTimeDone();
    }
}

// ---------------------------------------------------------------------------------------------------
// Pause and browse

void CAcqView::SetPaused(bool on)
{
    m_bPaused = on ? 1 : 0;
    if (on) {
        SetAcqState(eAcqPaused);
        UpdateTraceLengths();
        InvalidateDisplayCache();
        EnsureEnvelope();
        RefreshBarState();
        return;
    }
    m_nSweepFrame = 0;
    m_nFramesSinceStart = 0;
    double start = GetStartTime();
    double perDiv = GetTimePerDiv();
    if (std::fabs(perDiv - m_dLiveTimePerDiv) > 1e-7) perDiv = m_dLiveTimePerDiv;
    if (GetSweepMode() == 1)
        start = double(m_Recorder.GetStorage().GetStoredBytes() / std::max<std::uint32_t>(1, m_nFrameBytes)) *
                m_AcqDoc.GetSampleInterval();
    SetLiveTimeWindow(start, start + kTimeDivisions * perDiv);
    ComputePixelsPerFrame();
    SetAcqState(eAcqRecording);
    // The next block starts a fresh sweep or scroll image.
    if (!m_bmpImage.isNull()) m_bmpImage.fill(Qt::white);
    RefreshBarState();
    InvalidateView();
}

void CAcqView::InvalidateDisplayCache()
{
    ForgetEnvelope();
    m_AcqDoc.InvalidateCache();
}

void CAcqView::EnsureEnvelope()
{
    if (GetStartTime() >= GetDatStartTime() && GetEndTime() <= GetDatEndTime() && GetDatStartTime() >= 0.0) return;
    UpdateTimeRange(false);
}

// ---------------------------------------------------------------------------------------------------
// The scope dialog

void CAcqView::ShowScopeDlg(bool show)
{
    if (show) {
        if (!m_pScopeDlg) {
            m_pScopeDlg = new CAcqScopeDlg(*this);
            m_pScopeDlg->show();
        }
        return;
    }
    if (m_pScopeDlg) {
        CAcqScopeDlg* dlg = m_pScopeDlg;
        m_pScopeDlg = nullptr;
        dlg->DetachView();
        // Possibly called from the dialog's own button: it goes once its handler has returned.
        dlg->hide();
        dlg->deleteLater();
    }
}

QWidget* CAcqView::MakeWindow(CAcqView* view, QWidget* parent)
{
    auto* window = new QWidget(parent);
    window->setObjectName(QStringLiteral("CAcqWindow"));
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    view->OnInitialUpdate();
    column->addWidget(view->GetDlgBar());
    column->addWidget(view, 1);
    view->GetDlgBar()->show();
    return window;
}
