/*
 * Records from a sound input into the document and keeps traces, axes and device in step with the
 * document's sample format. CreateWindow sets the default format and builds the pages; afterwards
 * the quality page requests changes through SetSampleRate, SetChannelCount and SetBytesPerSample,
 * which ask before recorded data is cleared. PrepareStart hands the final format to the audio
 * object, and StopRecording completes the WAVE sizes and refreshes the pages. The format fields
 * must not change under stored data, since GetSampleValue uses them to find each sample in a
 * block.
 */
#include "acquisition/sound/MicAcqView.h"

#include <QMainWindow>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqPropPageBase.h"
#include "acquisition/sound/AcqPropPageMic.h"
#include "acquisition/sound/QtAudioInput.h"
#include "kit/PropSheetBar.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/WavFile.h"
#include "view/VertAxis.h"
#include "view/export/SkelmoraExport.h"

CMicAcqView::CMicAcqView(CAcqDoc& doc, QWidget* parent) : CAcqView(doc, parent)
{
    // m_Audio gets a plain pointer to the input that m_pInput owns. m_pInput is declared first and
    // so destroyed last, which keeps the pointer valid through m_Audio's destructor.
    m_pInput = InputFactory()();
    m_Audio.SetInput(m_pInput.get());
}

CMicAcqView::~CMicAcqView()
{
    // The recorder stops here because m_Audio and m_pInput are destroyed before the base class
    // destructor runs.
    GetRecorder().Stop();
}

std::function<std::unique_ptr<IAudioInput>()>& CMicAcqView::InputFactory()
{
    // Returned by reference, so assigning another function changes the input of windows made
    // afterwards; existing windows keep theirs.
    static std::function<std::unique_ptr<IAudioInput>()> factory = [] { return std::make_unique<CQtAudioInput>(); };
    return factory;
}

QWidget* CMicAcqView::CreateWindow(CDocument& doc, QWidget* parent)
{
    auto* acq = dynamic_cast<CAcqDoc*>(&doc);
    if (!acq) return nullptr;
    auto* view = new CMicAcqView(*acq);
    // A new window: 22,050 Hz, 16 bits, mono.
    acq->SetSampleRateHz(double(kDefaultRateHz));
    acq->m_nADCBits = 16;
    acq->m_nBytesPerSample = 2;
    acq->m_bChanOn.fill(0);
    acq->m_bChanOn[0] = 1;
    acq->SetNumTracesAcq(1);
    acq->ChannelsToTraces();
    for (int t = 0; t < acq->GetNumTraces(); ++t) {
        acq->SetTraceFlag(t, 1);
        acq->SetTraceMax(t, 32767.0);
        acq->SetTraceMin(t, -32768.0);
    }
    auto* outer = new QMainWindow(parent);
    outer->setWindowFlags(Qt::Widget);
    outer->setCentralWidget(MakeWindow(view, outer));
    view->m_pSheetBar = new CPropSheetBar(outer);
    view->m_pSheetBar->setObjectName(QStringLiteral("Control"));
    view->m_pSheetBar->Create(QStringLiteral("Control"), outer);
    outer->addDockWidget(Qt::LeftDockWidgetArea, view->m_pSheetBar);
    view->m_pRecPage = new CAcqPropPageMicRec(*view);
    view->m_pQualityPage = new CAcqPropPageMicQuality(*view);
    view->m_pSheetBar->AddPage(view->m_pRecPage);
    view->m_pSheetBar->AddPage(view->m_pQualityPage);
    view->ApplyLayout();
    // Clear and Play stand on the bar beside Monitor.
    if (CAcqGenDlgBar* bar = view->GetDlgBar()) {
        for (const int id : {CAcqGenDlgBar::IDC_CLEAR, CAcqGenDlgBar::IDC_PLAY})
            if (QWidget* w = bar->Control(id)) w->show();
        if (auto* play = qobject_cast<QPushButton*>(bar->Control(CAcqGenDlgBar::IDC_PLAY))) {
            play->setToolTip(QStringLiteral("Play visible recorded data"));
            QObject::connect(play, &QPushButton::clicked, view, [view] { view->OnPlayVisible(); });
        }
    }
    view->RefreshBarState();
    return outer;
}

void CMicAcqView::ApplyLayout()
{
    GetAcqDocument().UpdateAllViews(nullptr, 1);
    ComputeChannelScales();
    InvalidateView();
}

bool CMicAcqView::SetChannelCount(int n)
{
    CAcqDoc& doc = GetAcqDocument();
    if (n == doc.GetNumTraces() || g_eAcqState != eAcqIdle) return true;
    if (doc.HasFramesToSave()) {
        if (Host().MessageBox("Warning: this will clear the data. Continue?", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // With two choices the refused count tells the old one: refusing 2 puts back 1,
            // refusing 1 puts back 2.
            if (m_pQualityPage) m_pQualityPage->SetStereoRadio(n == 1 ? 2 : 1);
            return false;
        }
        ClearAcquiredData();
    }
    // Channel 0 stays on, so the flags count 1 or 2. The trace count must be updated before the
    // loop and SetAxisRanges, which both run up to GetNumTraces().
    doc.m_bChanOn[1] = n == 2 ? 1 : 0;
    doc.SetNumTracesAcq(doc.GetNumChanOn());
    doc.ChannelsToTraces();
    for (int t = 0; t < doc.GetNumTraces(); ++t) doc.SetTraceFlag(t, 1);
    SetAxisRanges(doc.m_nBytesPerSample);
    ApplyLayout();
    ScopeFollowChannels();
    return true;
}

bool CMicAcqView::SetSampleRate(int hz)
{
    CAcqDoc& doc = GetAcqDocument();
    // A stored rate of 22050.3 Hz already counts as 22,050: it is made whole without a question,
    // even when data is held.
    if (std::lround(doc.GetSampleRateHz()) == hz) {
        doc.SetSampleRateHz(double(hz));
        return true;
    }
    if (g_eAcqState != eAcqIdle) return false;
    // A recording keeps the rate it was made at: a new rate clears it first.
    if (doc.HasFramesToSave()) {
        if (Host().MessageBox("Warning: this will clear the data. Continue?", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            if (m_pQualityPage) m_pQualityPage->SetRateRadio(int(std::lround(doc.GetSampleRateHz())));
            return false;
        }
        ClearAcquiredData();
    }
    doc.SetSampleRateHz(double(hz));
    return true;
}

bool CMicAcqView::SetBytesPerSample(int b)
{
    CAcqDoc& doc = GetAcqDocument();
    if (b == doc.m_nBytesPerSample || g_eAcqState != eAcqIdle) return true;
    if (doc.HasFramesToSave()) {
        if (Host().MessageBox("Warning: this will clear the data. Continue?", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            if (m_pQualityPage) m_pQualityPage->SetResolutionRadio(b == 1 ? 2 : 1);
            return false;
        }
        ClearAcquiredData();
    }
    doc.m_nBytesPerSample = std::uint16_t(b);
    SetAxisRanges(b);
    return true;
}

void CMicAcqView::SetAxisRanges(int b)
{
    CAcqDoc& doc = GetAcqDocument();
    // The 8-bit limits are signed although the stored bytes are not, because GetSampleValue
    // subtracts 128.
    for (int t = 0; t < std::min(2, doc.GetNumTraces()); ++t) {
        doc.SetTraceMax(t, b == 1 ? 127.0 : 32767.0);
        doc.SetTraceMin(t, b == 1 ? -128.0 : -32768.0);
    }
    ApplyLayout();
    for (int p = 0; p < 2; ++p)
        if (CVertAxis* axis = GetAxis(p)) {
            axis->m_Max = b == 1 ? 127.0 : 32767.0;
            axis->m_Min = b == 1 ? -128.0 : -32768.0;
            axis->UpdateData(false);
        }
    ComputeChannelScales();
    InvalidateView();
}

bool CMicAcqView::PrepareStart(bool monitor)
{
    (void)monitor;
    if (m_pRecPage && !m_pRecPage->Apply()) return false;
    CAcqDoc& doc = GetAcqDocument();
    const int rate = int(std::lround(doc.GetSampleRateHz()));
    // Any depth other than 8 records as 16 bits, so 12 becomes 2 bytes per sample. If held data
    // has another size, SetBytesPerSample asks first and a refusal cancels the start.
    const int bits = doc.m_nADCBits == 8 ? 8 : 16;
    doc.SetSampleRateHz(double(rate));   // the interval matches the whole rate recorded
    if (!SetBytesPerSample(bits / 8)) return false;
    m_Audio.SetFormat(MakePcmFormat(doc.GetNumChanOn(), rate, bits));
    return true;
}

void CMicAcqView::OnRecordingStarted()
{
    if (m_pRecPage) {
        m_pRecPage->m_pTimeDone->setText(GetSweepMode() == 0 ? QString() : QStringLiteral("0"));
        // A monitor run goes on for a day: the page shows that limit until the stop.
        if (IsMonitorRun()) m_pRecPage->ShowTimeLimit(GetAcqDocument().m_dRecordSecs);
        m_pRecPage->UpdateStateControls();
    }
    if (m_pQualityPage) m_pQualityPage->UpdateStateControls();
    RefreshBarState();
    setFocus();
}

void CMicAcqView::StopRecording()
{
    if (g_eAcqState == eAcqIdle || IsOtherWindowRecording()) return;
    // Read before the base class ends the run, as the state no longer tells afterwards which kind
    // of run it was.
    const bool monitor = g_eAcqState == eAcqMonitor;
    CAcqView::StopRecording();
    CAcqDoc& doc = GetAcqDocument();
    if (!monitor && doc.HasTempFile()) {
        // The WAVE sizes of what was stored.
        const auto stored =
            std::uint32_t(std::min<std::uint64_t>(GetRecorder().GetStorage().GetStoredBytes(), 0xFFFFFFFFull - 36));
        try {
            // The lock ends with the try block, before a message box can wait on the user. A
            // failed write is reported and the pages are still refreshed.
            const std::lock_guard lock(doc.m_csFile);
            SetWavSizes(doc.RecordingFile(), stored);
        } catch (const std::exception& e) {
            MessageBoxF(MB_ICONERROR, "The recording's sizes could not be written.\n%s", e.what());
        }
    }
    if (m_pRecPage) {
        m_pRecPage->InitFromDoc();
        m_pRecPage->UpdateStateControls();
    }
    if (m_pQualityPage) m_pQualityPage->UpdateStateControls();
    RefreshBarState();
}

bool CMicAcqView::CanClearOrPlay() const
{
    return g_eAcqState == eAcqIdle && GetAcqDocument().HasFramesToSave();
}

void CMicAcqView::OnHardwareCaps()
{
    Host().MessageBox("You are running microphone/line-in acquisition.\nThis will be AC-coupled. The exact properties "
                      "depend upon your computer hardware.",
                      MB_ICONINFORMATION);
}

void CMicAcqView::OnPlayVisible()
{
    if (!CanClearOrPlay()) return;
    if (!AnyAxisSelected()) SelectTraceAxis(0, true);
    PlaySound(*this, GetAcqDocument().GetSampleInterval());
}

void CMicAcqView::ShowTimeDone()
{
    if (!m_pRecPage) return;
    m_pRecPage->ShowTimeDone(int(double(GetFramesShown()) * GetAcqDocument().GetSampleInterval() / 1000.0));
}

void CMicAcqView::OnScopeClosed()
{
    if (m_pRecPage) m_pRecPage->ScopeClosed();
}

float CMicAcqView::GetSampleValue(const std::uint8_t* block, int ch, int frame) const
{
    if (!block) return 0.0f;
    const CAcqDoc& doc = GetAcqDocument();
    // Samples are interleaved by frame. Channel 1 of frame 10 in stereo is sample 10 * 2 + 1 = 21,
    // at byte 21 for 8 bits or byte 42 for 16.
    const std::size_t at = std::size_t(frame) * std::size_t(doc.GetNumTraces()) + std::size_t(ch);
    // 8-bit WAVE samples are unsigned with 128 as silence: 200 gives 72, 0 gives -128.
    if (doc.m_nBytesPerSample == 1) return float(int(block[at]) - 128);
    std::int16_t v = 0;
    std::memcpy(&v, block + at * 2, 2);
    return float(v);
}

void CMicAcqView::OnUpdate(IDocView* sender, long hint)
{
    if (hint == CAcqDoc::kHintSoundSavedWhole) {
        // During a run the hint is dropped without clearing; the base class does not see it in
        // either case.
        if (g_eAcqState == eAcqIdle) ClearAcquiredData();
        return;
    }
    CAcqView::OnUpdate(sender, hint);
}

void CMicAcqView::OnAcqDeviceMessage(EAcqMessage m)
{
    if (m != EAcqMessage::kOpenFailed) return;
    // The input could not be opened: everything stops and nothing is kept.
    StopRecording();
    // Cleared only after the stop, so that the run has ended before its data goes.
    ClearAcquiredData();
    const std::string text = m_Audio.GetOpenErrorMessage();
    if (!text.empty())
        Host().MessageBox(text, m_Audio.GetOpenError() == kAudioBadDeviceId ? MB_ICONEXCLAMATION : MB_OK);
}

CAcqPropPageBase* CMicAcqView::GetActiveSetupPage() const
{
    // Null until CreateWindow has made the bar, and when the active page is of another kind.
    return m_pSheetBar ? qobject_cast<CAcqPropPageBase*>(m_pSheetBar->GetActivePage()) : nullptr;
}

bool CMicAcqView::OnFileSaveConfig()
{
    return GetAcqDocument().SaveAcqConfig();
}
