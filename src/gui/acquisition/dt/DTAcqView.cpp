// CDTAcqView: the board, its checks before a start and the raw words; CDTGenAcqView: the general
// board recording window.
#include "acquisition/dt/DTAcqView.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cmath>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqPropPage16Chan.h"
#include "acquisition/AcqPropPageRecGen.h"
#include "acquisition/AcqPropPageTrig.h"
#include "acquisition/dt/ComediBoardLib.h"
#include "acquisition/dt/DTBoardDlgs.h"
#include "acquisition/stimulus/AcqPropPageStim.h"
#include "acquisition/stimulus/AcqPropPageStimAdv.h"
#include "app/FileUtils.h"
#include "doc/DataDoc.h"
#include "kit/PropSheetBar.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "transforms/TransformRun.h"

namespace {

// The boards this program's board windows hold, with the window that holds each.
std::vector<CDTAcqView*>& BoardWindows()
{
    // Made on first use and shared by all board windows. It holds plain pointers that own nothing:
    // OpenBoard adds a view and the destructor takes it out, so no entry outlives its view.
    static std::vector<CDTAcqView*> views;
    return views;
}

}   // namespace

CDTAcqView::CDTAcqView(CAcqDoc& doc, QWidget* parent) : CAcqView(doc, parent), m_Device(m_DTThread, doc) {}

CDTAcqView::~CDTAcqView()
{
    // Removes nothing for a view whose board was never opened, so this also serves after a failed
    // OpenBoard.
    std::erase(BoardWindows(), this);
    // The recording first (its device is the board), then the board thread.
    GetRecorder().Stop();
    m_DTThread.Quit();
}

// Returns a reference, so the function that supplies the libraries can be replaced. The default
// asks DTBoardLibs again at each call.
std::function<std::vector<IDTBoardLib*>()>& CDTAcqView::BoardLibs()
{
    static std::function<std::vector<IDTBoardLib*>()> libs = [] { return DTBoardLibs(); };
    return libs;
}

// Chooses a board, refuses one held by another window, starts the board thread and copies the
// board's description into the document. On false the view has not been added to the list of board
// windows, and CreateWindow deletes it.
bool CDTAcqView::OpenBoard()
{
    CDTHost& host = GetHost();
    // Looked up before the choice, because the chooser is told whether any device was found.
    const bool noDevice = CComediBoardLib::FindDevices().empty();
    const bool chosen = host.SelectBoard(
        BoardLibs()(),
        [this, noDevice](const std::vector<std::string>& names) {
            return ChooseDTBoard(names, noDevice, QApplication::activeWindow());
        },
        [] { Host().MessageBox("No acquisition board was found.", MB_ICONEXCLAMATION); });
    if (!chosen) return false;
    // A board one of this program's windows holds: that window is named (the board would only say
    // that it is in use).
    for (const CDTAcqView* other : BoardWindows())
        if (other->GetHost().GetLib() == host.GetLib() && other->GetHost().GetBoardName() == host.GetBoardName()) {
            // A board counts as the same only if both its library and its name agree; equal names
            // from two libraries are different boards.
            MessageBoxF(MB_ICONEXCLAMATION,
                        "The board %s is in use by the recording window \"%s\" of this program.\nClose that window "
                        "to use the board here.",
                        host.GetBoardName().c_str(), other->GetAcqDocument().GetTitle().c_str());
            return false;
        }
    CAcqDoc& doc = GetAcqDocument();
    host.SetDocument(&doc);
    // Everything that marks the board as held comes after this, so a thread that does not start
    // leaves no entry behind.
    if (!m_DTThread.Start()) return false;
    m_bBoardOpen = true;
    // Added only after the search above, which therefore never meets this view itself.
    BoardWindows().push_back(this);
    doc.m_strDeviceName = host.GetBoardName();
    // The converter's volts, resolution and encoding must be in the document before the trace
    // ranges are derived from them.
    doc.SetADCConverter(host.m_dADCMaxVolts, host.m_dADCMinVolts, int(host.m_nADCResolution), host.m_nADCEncodingIndex,
                        int(host.GetMaxInputChannels()), host.IsDifferential() ? 1 : 0);
    doc.SetTraceRangesFromADC();
    doc.SetDACConverter(host.m_dDACMaxVolts, host.m_dDACMinVolts, int(host.m_nDACResolution), host.m_nDACEncodingIndex,
                        int(host.m_nDACChannels));
    // GetSampleValue reads the raw block by this width: 4 selects 32-bit words, any other value
    // 16-bit ones.
    doc.m_nBytesPerSample = std::uint16_t(host.m_nADCSampleBytes);
    doc.m_bBoardDigOut = host.CanTriggerADC() && host.CanDigitalTrigger() ? 1 : 0;
    // Only ever lowers the number: two outputs in use on a board with one become one, and none on
    // a board without outputs.
    doc.m_nDACsInUse = std::min(doc.m_nDACsInUse, int(host.m_nDACChannels));
    SyncTracesToChannels();
    OnHardwareCapabilities();
    return true;
}

void CDTAcqView::OnHardwareCapabilities()
{
    // The dialog is modal, so OpenBoard does not return until the user has closed it.
    CAcqHardware dlg(GetHost(), QApplication::activeWindow());
    dlg.exec();
}

void CDTAcqView::SyncTracesToChannels()
{
    CAcqDoc& doc = GetAcqDocument();
    // At least one trace is kept even when no channel is on, so code that divides or multiplies by
    // the trace count never meets 0.
    doc.SetNumTracesAcq(std::max(1, doc.GetNumChanOn()));
    doc.ChannelsToTraces();
}

void CDTAcqView::ShowEveryTrace()
{
    CAcqDoc& doc = GetAcqDocument();
    for (int t = 0; t < doc.GetNumTraces(); ++t) doc.SetTraceFlag(t, 1);
}

// Samples lie interleaved, one per trace in each frame. With 4 traces, channel 2 of frame 10 is
// sample 10 x 4 + 2 = 42, at byte 84 for 16-bit words.
float CDTAcqView::GetSampleValue(const std::uint8_t* block, int ch, int frame) const
{
    const CAcqDoc& doc = GetAcqDocument();
    const std::size_t at = std::size_t(frame) * std::size_t(doc.GetNumTraces()) + std::size_t(ch);
    // 64 bits hold both the signed and the unsigned reading of a 32-bit word without loss.
    std::int64_t code = 0;
    if (doc.m_nBytesPerSample == 4) {
        std::int32_t v = 0;
        // Copied instead of read through a cast pointer, since a byte block need not be aligned
        // for the wider type.
        std::memcpy(&v, block + at * 4, 4);
        code = doc.m_eADCEncoding == 1 ? std::int64_t(v) : std::int64_t(std::uint32_t(v));
    } else {
        std::uint16_t v = 0;
        std::memcpy(&v, block + at * 2, 2);
        // Encoding 1 means signed codes: the word 0xFFFF is -1 there and 65535 otherwise.
        code = doc.m_eADCEncoding == 1 ? std::int64_t(std::int16_t(v)) : std::int64_t(v);
    }
    // The document converts to volts; the factor gives millivolts.
    return doc.CodeToChanVolts(code, ch) * 1000.0f;
}

bool CDTAcqView::CheckBeforeStart()
{
    // The shown set-up page first takes what it shows (it reports a refusal itself).
    if (CAcqPropPageBase* page = GetActiveSetupPage(); page && !page->Apply()) return false;
    const CAcqDoc& doc = GetAcqDocument();
    // Both ends of the shown span count as points, hence the 1 added. A span of 8 intervals gives
    // 9 points and passes; 7 intervals give 8 and are refused.
    const int n = numerics::RoundToInt(doc.GetSampleRate() * (GetEndTime() - GetStartTime())) + 1;
    if (n < 9) {
        Host().MessageBox(
            "We need at least 9 points on the screen. Slow the timebase or increase the sample frequency.",
            MB_ICONEXCLAMATION);
        return false;
    }
    return CheckChannelList();
}

// Checks the active channels against what the board's channel list can hold. Kind 0 sets no
// condition, kind 1 needs an unbroken run of channels, kind 2 needs that run to begin with the
// first channel, and any other kind is refused.
bool CDTAcqView::CheckChannelList()
{
    const CAcqDoc& doc = GetAcqDocument();
    CDTHost& host = GetHost();
    const int kind = host.m_nChanListKind;
    if (kind == 0) return true;
    const std::string board = host.GetBoardName();
    if (kind == 2 && !doc.m_bChanOn[0]) {
        MessageBoxF(MB_ICONEXCLAMATION, "The %s board requires that active channels start with channel 1.",
                    board.c_str());
        return false;
    }
    // Limited by the board's inputs and by the document's slots, so neither is indexed past its
    // end.
    const int nSlots = std::min(int(host.GetNumInputChannels()), CAcqDoc::kSlots);
    // With no channel on, this stops at nSlots, the loop below has nothing to look at and the list
    // passes.
    int first = 0;
    while (first < nSlots && !doc.m_bChanOn[std::size_t(first)]) ++first;
    if (kind != 1 && kind != 2) {
        Host().MessageBox("Skelmora did not recognize the AD channel list structure. Please inform author.",
                          MB_ICONSTOP);
        return false;
    }
    int last = first;
    for (int k = first + 1; k < nSlots; ++k) {
        if (!doc.m_bChanOn[std::size_t(k)]) continue;
        // With slots 1, 2 and 4 on, slot 2 follows 1 and is accepted; slot 4 is not 2 + 1, so the
        // start is refused.
        if (k != last + 1) {
            MessageBoxF(MB_ICONEXCLAMATION,
                        "The %s board requires that active channels should be in unbroken numerical sequence.",
                        board.c_str());
            return false;
        }
        last = k;
    }
    return true;
}

// Gives the board the active channels and, in the same order, their gains. Slots 0 and 3 on make
// the list {0, 3} with the gains of those two slots.
bool CDTAcqView::SetChannelList()
{
    CAcqDoc& doc = GetAcqDocument();
    CDTHost& host = GetHost();
    std::vector<unsigned> chans;
    std::vector<double> gains;
    const int nSlots = std::min(int(host.GetNumInputChannels()), CAcqDoc::kSlots);
    for (int k = 0; k < nSlots; ++k)
        if (doc.m_bChanOn[std::size_t(k)]) {
            chans.push_back(unsigned(k));
            gains.push_back(doc.m_dBoardChanGain[std::size_t(k)]);
        }
    // A board without programmable gain gets a null pointer in place of the gains.
    const bool ok = host.SetADCChannelList(unsigned(chans.size()), chans.data(),
                                           host.HasProgrammableGain() ? gains.data() : nullptr);
    // Runs only after the gains have been read by board slot above, and whether or not the board
    // took the list.
    doc.CompactChannelGains();
    return ok;
}

// Asks the board for a conversion rate and writes the interval it really achieves back to the
// document. A board that samples all channels at once needs one tick per frame; otherwise the
// channels share the clock. At 0.5 ms with 4 traces that is 2000 Hz or 8000 Hz.
bool CDTAcqView::SetSampleClock()
{
    CAcqDoc& doc = GetAcqDocument();
    CDTHost& host = GetHost();
    const double t = doc.GetSampleInterval();
    const int n = doc.GetNumTraces();
    const double wanted = host.m_bSimultaneousSH ? 1000.0 / t : double(n) * 1000.0 / t;
    double actual = wanted;
    if (!host.SetADCFrequency(actual)) return false;
    // The interval changes only for a real difference, not for rounding. If 8000 Hz was wanted and
    // the board gives 7812.5 Hz, 4 traces get 4 x 1000 / 7812.5 = 0.512 ms.
    if (!numerics::IsNearlyEqual(actual, wanted, 1e-7))
        doc.SetSampleInterval(host.m_bSimultaneousSH ? 1000.0 / actual : double(n) * 1000.0 / actual);
    return true;
}

bool CDTAcqView::SetBufferSize()
{
    const CAcqDoc& doc = GetAcqDocument();
    // 100 ms of data per channel, rounded up to whole samples: 0.3 ms gives 334, and 4 traces make
    // a buffer of 1336. SetSampleClock must come first, as it may change the interval.
    const auto perChannel = unsigned(std::ceil(100.0 / doc.GetSampleInterval()));
    return GetHost().SetADCBufferSize(perChannel * unsigned(doc.GetNumTraces()));
}

// Input and output get the same trigger source. The user is told which of the two refused.
bool CDTAcqView::ConfigureTriggers(bool external)
{
    const CAcqDoc& doc = GetAcqDocument();
    CDTHost& host = GetHost();
    if (!host.SetADCTrigger(external)) {
        Host().MessageBox(external ? "Board did not configure correctly for ADC external trigger. Does it support it?"
                                   : "Board did not configure correctly for ADC internal software trigger. ",
                          MB_ICONEXCLAMATION);
        return false;
    }
    // The output is left alone when the board cannot trigger it or no output is in use, so neither
    // case stops an input-only recording.
    if (host.CanTriggerDAC() && doc.m_nDACsInUse > 0 && !host.SetDACTrigger(external)) {
        Host().MessageBox(external ? "Board did not configure correctly for DAC external trigger. Does it support it?"
                                   : "Board did not configure correctly for DAC internal software trigger. ",
                          MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CDTAcqView::ConfigureBoard()
{
    const CAcqDoc& doc = GetAcqDocument();
    // The order matters: the calls run from left to right and stop at the first failure, and the
    // buffer size depends on the interval the clock step settles.
    if (!SetChannelList() || !SetSampleClock() || !SetBufferSize()) return false;
    // Triggering from the digital output also counts as external, the same as trigger mode 2;
    // SetPulseOnStart then asks for the pulse.
    const bool external = doc.m_nTrigMode == 2 || doc.m_bDigOutTrigger;
    if (!ConfigureTriggers(external)) return false;
    GetHost().SetPulseOnStart(doc.m_bDigOutTrigger != 0);
    return GetHost().ConfigureADC();
}

// Prepares what the outputs will play: the pulses of the page, or a recorded file as the waveform.
// A missing source is not an error, so this returns true on every path.
bool CDTAcqView::SetUpOutput()
{
    CAcqDoc& doc = GetAcqDocument();
    CDTHost& host = GetHost();
    double hz = doc.m_dOutputClockKHz * 1000.0;
    host.SetDACFrequency(hz);
    // The waveform source plays only while the Output page's type is "Waveform": a source chosen
    // earlier never replaces the pulses the page shows.
    if (doc.m_strOutputFile.empty() || doc.m_nOutputType != 2) {
        host.BuildPulseOutput();
        return true;
    }
    CDataDoc* source = nullptr;
    // A file that is already open is used as it stands, without opening it again. The recording's
    // own document is passed over, so it cannot be its own source.
    for (CDataDoc* open : GetOpenDataDocuments())
        if (open != &doc && open->GetPathName() == doc.m_strOutputFile) source = open;
    if (!source && FileExists(doc.m_strOutputFile)) {
        // Opened in the main window, quietly; this recording window comes back to the front.
        QMdiSubWindow* frame = nullptr;
        // Climbs the parents to the sub-window that holds this view; without one, nothing is
        // brought back to the front.
        for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget()) frame = qobject_cast<QMdiSubWindow*>(w);
        // A file that opens as something other than a data document leaves source null and is
        // handled as missing below.
        if (CDocument* opened = OpenSavedFile(doc.m_strOutputFile)) source = opened->AsDataDoc();
        if (frame && frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
    }
    if (!source) {
        // A source that can no longer be opened is forgotten, without a message: this start
        // prepares no output.
        doc.m_strOutputFile.clear();
        host.FreeOutputBuffers();
        return true;
    }
    host.BuildFileOutput(*source);
    return true;
}

// ---------------------------------------------------------------------------------------------------

CDTGenAcqView::CDTGenAcqView(CAcqDoc& doc, QWidget* parent) : CDTAcqView(doc, parent) {}

CDTGenAcqView::~CDTGenAcqView() = default;

// Opens the board first and builds the window only if that worked. Returns null when doc is not an
// acquisition document or no board could be opened.
QWidget* CDTGenAcqView::CreateWindow(CDocument& doc, QWidget* parent)
{
    auto* acq = dynamic_cast<CAcqDoc*>(&doc);
    if (!acq) return nullptr;
    // Has no parent yet, so it must be deleted here if the board does not open.
    auto* view = new CDTGenAcqView(*acq);
    if (!view->OpenBoard()) {
        delete view;
        return nullptr;
    }
    // The recording window, with the set-up sheet docked at its left ("Control").
    auto* outer = new QMainWindow(parent);
    // A main window is a top-level window by default; this flag lets it sit inside another window.
    outer->setWindowFlags(Qt::Widget);
    outer->setObjectName(QStringLiteral("CDTGenAcqFrame"));
    view->ShowEveryTrace();
    QWidget* window = MakeWindow(view, outer);
    view->ConnectBar();
    outer->setCentralWidget(window);
    auto* bar = new CPropSheetBar(outer);
    bar->Create(QStringLiteral("Control"), outer);
    bar->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    outer->addDockWidget(Qt::LeftDockWidgetArea, bar);
    view->m_pSheetBar = bar;
    view->m_pPageRecGen = new CAcqPropPageRecGen(*view);
    view->m_pPage16Chan = new CAcqPropPage16Chan(*view);
    view->m_pPageTrig = new CAcqPropPageTrig(*view);
    const bool dac = view->GetHost().HasDAC();
    // Without outputs m_pPageStim stays null, and each later use of it is guarded by a test.
    if (dac) {
        view->m_pPageStim = new CAcqPropPageStim(*acq, view->GetHost());
        view->m_pPageStim->m_pAdvanced->SetView(view);
    }
    // The list's type is written out because the pages have different classes and only their
    // common base fits all of them.
    for (CAcqPropPageBase* page : std::initializer_list<CAcqPropPageBase*>{view->m_pPageRecGen, view->m_pPage16Chan,
                                                                           view->m_pPageTrig, view->m_pPageStim})
        if (page) {
            bar->AddPage(page);
            page->EnsureInitialised();
        }
    if (CAcqGenDlgBar* dlgBar = view->GetDlgBar()) {
        // Without outputs there is no sequence to count.
        if (!dac)
            for (const int id : {CAcqGenDlgBar::IDC_SEQ_COUNT, CAcqGenDlgBar::IDC_SEQ_LABEL})
                if (QWidget* w = dlgBar->Control(id)) w->setProperty("text", QString());
        dlgBar->UpdateControls();
        // The status text starts empty; the series and the append count write it.
        if (auto* msg = qobject_cast<QLabel*>(dlgBar->Control(CAcqGenDlgBar::IDC_MSG))) msg->clear();
    }
    return outer;
}

// Runs the steps a start needs, in order: traces are matched to channels first, because the clock,
// the buffer size and the raw sample layout use the trace count. The checks come before the board
// is touched, and the first refusal cancels the start.
bool CDTGenAcqView::PrepareStart(bool monitor)
{
    (void)monitor;
    CAcqDoc& doc = GetAcqDocument();
    // Channels switched on or off since the last layout each get (or lose) an axis of their own.
    if (doc.GetNumTraces() != std::max(1, doc.GetNumChanOn()))
        ApplyChannelLayout();
    else
        SyncTracesToChannels();
    if (!CheckBeforeStart()) return false;
    if (!ConfigureBoard()) return false;
    if (GetHost().HasDAC()) {
        // The output data must be built before ConfigureDAC, which is called only if an output is
        // in use.
        SetUpOutput();
        if (doc.m_nDACsInUse > 0 && !GetHost().ConfigureDAC()) return false;
    }
    return true;
}

void CDTGenAcqView::StopRecording()
{
    // Another window's recording, or none at all, is not this window's to stop.
    if (g_eAcqState == eAcqIdle || IsOtherWindowRecording()) return;
    CAcqDoc& doc = GetAcqDocument();
    // Asked before the base class ends the run, because it is needed again after the stop.
    const bool monitor = IsMonitorRun();
    // The append modes keep the pages greyed until Done: the recordings of a series share a set-up.
    if (!monitor && (doc.m_nSaveMode == 1 || doc.m_nSaveMode == 2)) m_bHoldPages = true;
    CAcqView::StopRecording();
    // A monitor run's time limit is back on the page.
    if (monitor && m_pPageRecGen) m_pPageRecGen->ShowTimeLimit(doc.m_dRecordSecs);
    const bool stored = doc.GetNumSamples(0) > 0;   // before an automatic save clears the window
    // True means the follow-up has dealt with this stop, and the sequence does not step.
    if (AfterRecordingStopped(monitor)) return;
    // The sequence steps only after a recording that stored samples, so an empty or paused one
    // repeats the same step. Index 2 becomes 3 and the display and pulses follow.
    if (doc.IsAnyPulseSequenced() && !doc.m_bSequencePaused && stored) {
        ++doc.m_nSequenceIndex;
        UpdateSequenceDisplay();
    }
}

void CDTGenAcqView::ResetSequence()
{
    GetHost().Trace("In CDTGenAcqView::ResetSequence\n");
    GetAcqDocument().m_nSequenceIndex = 0;
    if (CAcqGenDlgBar* bar = GetDlgBar()) {
        if (auto* w = bar->Control(CAcqGenDlgBar::IDC_SEQ_COUNT)) w->setProperty("text", QStringLiteral("0"));
        bar->UpdateControls();   // sequences cleared or changed: the count shows while one steps
    }
}

void CDTGenAcqView::UpdateSequenceDisplay()
{
    const CAcqDoc& doc = GetAcqDocument();
    if (CAcqGenDlgBar* bar = GetDlgBar())
        if (auto* w = bar->Control(CAcqGenDlgBar::IDC_SEQ_COUNT))
            w->setProperty("text", QString::number(doc.m_nSequenceIndex));
    // The pulses depend on the sequence index, so they are built again for the new step before the
    // page shows them.
    GetHost().BuildPulseOutput();
    if (m_pPageStim && m_pPageStim->m_pAdvanced) m_pPageStim->m_pAdvanced->RefreshFromPulse();
}

void CDTGenAcqView::OnAcqStateChanged()
{
    const bool idle = g_eAcqState == eAcqIdle;
    // Idle alone is not enough: during an append series m_bHoldPages keeps the pages greyed
    // between recordings.
    const bool enable = idle && !m_bHoldPages;
    for (CAcqPropPageBase* page :
         std::initializer_list<CAcqPropPageBase*>{m_pPageRecGen, m_pPage16Chan, m_pPageTrig, m_pPageStim})
        if (page) page->EnableControls(enable);
    if (m_pPageRecGen) {
        // Skipped in one case only: idle with the pages held, where the page must stay as it is
        // between two recordings of a series.
        if (enable || !idle) m_pPageRecGen->UpdateStateControls();
        m_pPageRecGen->m_pMonitor->setVisible(g_eAcqState == eAcqMonitor || IsSeriesMonitored());
    }
    RefreshBarState();
}

void CDTGenAcqView::OnRecordingStarted()
{
    // The start of this recording, which an append series writes into its episode marks; the keys
    // typed from now on drop markers in this window.
    GetAcqDocument().m_EpisodeTime = std::int64_t(std::time(nullptr));
    setFocus();
    if (!m_pPageRecGen) return;
    // The time done counts from 0 in the timed sweep modes; a single sweep shows none.
    m_pPageRecGen->m_pTimeDone->setText(GetSweepMode() == 0 ? QString() : QStringLiteral("0"));
    // A monitor run goes on for a day: the page shows that limit until the stop.
    if (IsMonitorRun()) m_pPageRecGen->ShowTimeLimit(GetAcqDocument().m_dRecordSecs);
}

void CDTGenAcqView::OnScopeClosed()
{
    if (!m_pPageRecGen) return;
    // Keeps the page's check box in step when the scope window is closed by itself;
    // UpdateData(false) shows the cleared value.
    m_pPageRecGen->m_bTrigScope = 0;
    m_pPageRecGen->UpdateData(false);
}

void CDTGenAcqView::AfterSave()
{
    // The shown name is refreshed after a save only if names are preset.
    if (m_pPageRecGen && GetAcqDocument().m_bUsePresetName) m_pPageRecGen->ShowAutoSaveName();
}

void CDTGenAcqView::ShowTimeDone()
{
    if (!m_pPageRecGen) return;
    // Frames times the interval in ms, as whole seconds cut off, not rounded: 2500 frames at 0.5
    // ms are 1.25 s and show as 1.
    const double secs = double(GetFramesShown()) * GetAcqDocument().GetSampleInterval() / 1000.0;
    m_pPageRecGen->m_pTimeDone->setText(QString::number(int(secs)));
}

CAcqPropPageBase* CDTGenAcqView::GetActiveSetupPage() const
{
    // Null without a bar or when the active page is not an acquisition page; CheckBeforeStart then
    // has nothing to apply and goes on.
    return m_pSheetBar ? qobject_cast<CAcqPropPageBase*>(m_pSheetBar->GetActivePage()) : nullptr;
}
