// CDTHost: board set-up, configuration, start and stop, and the notifications.
#include "acquisition/dt/DTHost.h"

#include <chrono>
#include <cmath>

#include "acquisition/AcqDoc.h"
#include "acquisition/SampleRingBuffer.h"
#include "platform/Host.h"

// Runs one acquisition board through the library that owns it: choosing, set-up, start, stop and
// the handling of finished buffers. SelectBoard must succeed before InitBoard, which opens the
// board, queues the input buffers and installs the notice target. Finished input buffers then
// reach OnBufferDone, which either feeds the recording rings or hands over a single sweep, and
// puts the buffer back in the queue. The buffers and rings are shared between threads under
// m_csBuffers. Errors go through CheckDTError to Report, which holds them back when raised on the
// board thread.
void CDTHost::Trace(const std::string& text) const
{
    // The board thread keeps its traces to itself: the host's trace log belongs to the window's thread.
    if (std::this_thread::get_id() != m_BoardThread) Host().Trace(text);
}

// The order matters: running subsystems are aborted before the outputs go to rest, the queues are
// emptied before their subsystem is released, and the board is closed last. FlushBuffers moves the
// ready buffers to the done queue, so the GetBuffer loop finds those as well and frees them.
CDTHost::~CDTHost()
{
    Trace("In CDTHost dtor\n");
    if (!m_pLib) return;
    if (m_ADC || m_DAC) {
        for (DTHandle ss : {m_ADC, m_DAC})
            if (ss) m_pLib->Abort(ss);
        SetOutputsToRest();
    }
    for (DTHandle ss : {m_ADC, m_DAC, m_DOUT}) {
        if (!ss) continue;
        m_pLib->FlushBuffers(ss);
        DTHandle b = 0;
        while (m_pLib->GetBuffer(ss, b) == kDTOk && b) m_pLib->FreeBuffer(b);
        m_pLib->ReleaseSubsystem(ss);
    }
    if (m_hBoard) m_pLib->CloseBoard(m_hBoard);
}

// Keeps names and owners in step, so that index i in one belongs to index i in the other. Returns
// false when an enumeration fails, no board is found or the user cancels; m_pLib and
// m_strBoardName change only once a board is chosen.
bool CDTHost::SelectBoard(const std::vector<IDTBoardLib*>& libs, const BoardChooser& choose,
                          const std::function<void()>& noBoards)
{
    std::vector<std::string> names;
    std::vector<IDTBoardLib*> owners;
    for (IDTBoardLib* lib : libs) {
        std::vector<std::string> found;
        if (CheckDTError(lib->EnumBoards(found), 1)) return false;
        for (const std::string& n : found) {
            names.push_back(n);
            owners.push_back(lib);
        }
    }
    if (names.empty()) {
        if (noBoards) noBoards();
        return false;
    }
    const std::optional<std::string> chosen = choose(names);
    if (!chosen) return false;
    m_strBoardName = *chosen;
    // The first owner stands in if the chooser returns a name that is not in the list. The loop
    // does not stop at a match, so of two equal names the later library wins.
    m_pLib = owners.front();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == *chosen) m_pLib = owners[i];
    return true;
}

// A message box must not come up from the board thread, so text raised there waits in m_Reports
// until TakeReports collects it. From another thread the box is shown at once, and the call may
// not return until it is closed.
void CDTHost::Report(const std::string& text, unsigned icon)
{
    if (std::this_thread::get_id() == m_BoardThread) {
        std::lock_guard<std::mutex> hold(m_ReportLock);
        m_Reports.emplace_back(text, icon);
        return;
    }
    Host().MessageBox(text, icon);
}

std::vector<std::pair<std::string, unsigned>> CDTHost::TakeReports()
{
    std::lock_guard<std::mutex> hold(m_ReportLock);
    // The exchange empties the list under the lock, so each report is handed out once.
    return std::exchange(m_Reports, {});
}

// Returns true for a failure, so callers write "if (CheckDTError(...)) return false". The site
// number goes only to the trace and tells which call failed; the user sees the library's text, cut
// to 800 characters. Before a library is chosen the text is just the status number.
bool CDTHost::CheckDTError(int status, int site)
{
    if (status == kDTOk) return false;
    Trace(StrFormat("Error DT ecode = %d, my code = %d\n", status, site));
    std::string text = m_pLib ? m_pLib->ErrorText(status) : "Board library error " + std::to_string(status);
    if (text.size() > 800) text.resize(800);
    Report(text, MB_ICONEXCLAMATION);
    return true;
}

// A query that fails counts as a missing capability, and no error is reported; the two
// GetCapability methods below likewise turn a failure into 0.
bool CDTHost::HasCapability(DTHandle ss, int code)
{
    unsigned v = 0;
    return m_pLib->GetCaps(ss, code, v) == kDTOk && v != 0;
}

unsigned CDTHost::GetCapability(DTHandle ss, int code)
{
    unsigned v = 0;
    return m_pLib->GetCaps(ss, code, v) == kDTOk ? v : 0;
}

double CDTHost::GetCapabilityFloat(DTHandle ss, int code)
{
    double v = 0.0;
    return m_pLib->GetCapsFloat(ss, code, v) == kDTOk ? v : 0.0;
}

// Sets up the input first, since a board without a usable A/D is refused, then the analogue
// outputs and the digital output. A false return leaves the handles opened so far in the members,
// and the destructor releases them.
bool CDTHost::InitBoard()
{
    if (!m_pLib) return false;
    IDTBoardLib& lib = *m_pLib;
    std::string name = m_strBoardName.substr(0, 499);
    if (CheckDTError(lib.OpenBoard(name, m_hBoard), 2)) return false;

    unsigned count = 0;
    if (CheckDTError(lib.GetSubsystemCount(m_hBoard, kDTSubsysAD, count), 3)) return false;
    // Takes the first element the library hands over. A refused one sets the handle back to 0,
    // which keeps the search going.
    for (unsigned e = 0; e <= count && !m_ADC; ++e)
        if (lib.GetSubsystem(m_hBoard, kDTSubsysAD, e, m_ADC) != kDTOk) m_ADC = 0;
    if (!m_ADC) {
        Report("No Available A/D Subsystems!", MB_ICONEXCLAMATION);
        return false;
    }
    if (!HasCapability(m_ADC, kCapInternalClock)) {
        Report("PROBLEM: the board ADC does not support an internal clock. We need one!", MB_ICONEXCLAMATION);
        return false;
    }
    if (CheckDTError(lib.SetClockSource(m_ADC, kDTClockInternal), 4)) return false;
    if (!HasCapability(m_ADC, kCapBuffering)) {
        Report("A/D Subsystem does not support buffering. It needs to!", MB_ICONEXCLAMATION);
        return false;
    }
    if (CheckDTError(lib.SetDataFlow(m_ADC, kDTFlowContinuous), 5)) return false;
    CheckDTError(lib.SetTransferChannels(m_ADC, std::min(GetCapability(m_ADC, kCapTransferChannels), 1u)), 6);
    CheckDTError(lib.SetTransferLatency(m_ADC, 1000), 7);
    m_bSimultaneousSH = HasCapability(m_ADC, kCapSimultaneousSH);
    if (HasCapability(m_ADC, kCapSingleEnded)) m_nMaxSEChannels = std::min(GetCapability(m_ADC, kCapSEChannels), 16u);
    if (HasCapability(m_ADC, kCapDifferential)) m_nMaxDIChannels = std::min(GetCapability(m_ADC, kCapDIChannels), 16u);
    if (m_nMaxSEChannels == 0 && m_nMaxDIChannels == 0) {
        Report("ERROR: A/D Subsystem reports it does not support either Single Ended or Differential input mode. At "
               "least one is essential!",
               MB_ICONEXCLAMATION);
        return false;
    }
    m_dADCMaxRate = GetCapabilityFloat(m_ADC, kCapMaxFrequency);
    // A maximum rate of 0 also stands for a failed query; InitBoard then gives up without a
    // report.
    if (m_dADCMaxRate == 0.0) return false;
    m_dADCMinRate = GetCapabilityFloat(m_ADC, kCapMinFrequency);
    // A board with differential inputs only starts in that mode.
    if (m_nMaxSEChannels == 0) CheckDTError(lib.SetChannelType(m_ADC, kDTDifferential), 8);
    if (CheckDTError(lib.SetClockFrequency(m_ADC, 1000.0), 9)) return false;

    if (CheckDTError(lib.GetResolution(m_ADC, m_nADCResolution), 10)) return false;
    // Samples of up to 16 bits take 2 bytes and wider ones 4: a 12-bit board uses 2, a 24-bit
    // board 4. AllocBuffer accepts no other sizes.
    m_nADCSampleBytes = m_nADCResolution > 16 ? 4 : 2;
    m_nADCBufferSamples = 1000;
    {
        std::lock_guard<std::mutex> hold(m_csBuffers);
        // These buffers circulate until the destructor frees them or SetADCBufferSize replaces
        // them. One that cannot be allocated is reported and skipped, leaving a shorter queue.
        for (unsigned i = 0; i < kADCBuffers; ++i) {
            DTHandle b = 0;
            if (CheckDTError(lib.AllocBuffer(m_nADCBufferSamples, unsigned(m_nADCSampleBytes), b), 11) || !b) continue;
            CheckDTError(lib.PutBuffer(m_ADC, b), 12);
        }
    }
    CheckDTError(lib.SetTrigger(m_ADC, kDTTrigSoftware), 13);
    m_bADCExtTrigCap = HasCapability(m_ADC, kCapExtTrig);
    m_bADCAltTrigCap = HasCapability(m_ADC, kCapExtTrigAlt);
    // The index records the same choice as the encoding: 0 for offset binary, 1 for two's
    // complement, 2 when the board reports neither. Offset binary wins if both are offered.
    if (HasCapability(m_ADC, kCapOffsetBinary))
        m_nADCEncoding = kDTOffsetBinary, m_nADCEncodingIndex = 0;
    else if (HasCapability(m_ADC, kCapTwosComplement))
        m_nADCEncoding = kDTTwosComplement, m_nADCEncodingIndex = 1;
    else
        m_nADCEncoding = 0, m_nADCEncodingIndex = 2;
    CheckDTError(lib.GetRange(m_ADC, m_dADCMaxVolts, m_dADCMinVolts), 14);
    m_bADCGainCap = HasCapability(m_ADC, kCapProgrammableGain);
    if (HasCapability(m_ADC, kCapListKind0))
        m_nChanListKind = 0;
    else if (HasCapability(m_ADC, kCapListKind1))
        m_nChanListKind = 1;
    else if (HasCapability(m_ADC, kCapListKind2))
        m_nChanListKind = 2;
    else {
        Report(
            "This board does not support the necessary AD channel list! Please inform author if you think it should.",
            MB_ICONEXCLAMATION);
        return false;
    }
    m_Gains.clear();
    if (m_bADCGainCap) CheckDTError(lib.GetCapsList(m_ADC, kCapGainList, m_Gains), 15);
    // A board without programmable gain, or with an unreadable list, still gets one entry, so
    // m_Gains is not empty after this.
    if (m_Gains.empty()) m_Gains = {1.0};
    // Runs on the library's own thread. m_NoticeSink is looked at for each notice, so it can pass
    // them on to another thread; without one, OnNotice handles the notice right here. The lambda
    // holds this, so the host must outlive the notifications.
    const DTNotifyFn sink = [this](int notice, DTHandle ss) {
        if (m_NoticeSink)
            m_NoticeSink(notice, ss);
        else
            OnNotice(notice, ss);
    };
    if (CheckDTError(lib.SetNotifyTarget(m_ADC, sink), 16)) return false;

    // The outputs: any failure here only disables them.
    if (CheckDTError(lib.GetSubsystemCount(m_hBoard, kDTSubsysDA, count), 17)) return false;
    // An input-only board is a success with zero output channels. The digital output is not looked
    // for in that case.
    if (count == 0) {
        m_nDACChannels = 0;
        return true;
    }
    for (unsigned e = 0; e <= count && !m_DAC; ++e)
        if (lib.GetSubsystem(m_hBoard, kDTSubsysDA, e, m_DAC) != kDTOk) m_DAC = 0;
    if (!m_DAC) {
        Report("No Available D/A Subsystems!", MB_ICONEXCLAMATION);
        return false;
    }
    // The checks carry on after a failure, so that each problem gets its own report before the
    // outputs are given up.
    bool disabled = false;
    if (!HasCapability(m_DAC, kCapInternalClock)) {
        Report("PROBLEM: the board DAC does not support an internal clock. DAC disabled.", MB_ICONEXCLAMATION);
        disabled = true;
    }
    if (CheckDTError(lib.SetClockSource(m_DAC, kDTClockInternal), 18)) disabled = true;
    if (!HasCapability(m_DAC, kCapBuffering)) {
        Report("A/D Subsystem does not support buffering. DAC disabled.", MB_ICONEXCLAMATION);
        disabled = true;
    }
    if (CheckDTError(lib.SetDataFlow(m_DAC, kDTFlowContinuous), 19)) disabled = true;
    if (CheckDTError(lib.SetClockFrequency(m_DAC, 1000.0), 20)) disabled = true;
    if (!HasCapability(m_DAC, kCapPosting)) {
        Report("A/D Subsystem does not support message posting. DAC disabled.", MB_ICONEXCLAMATION);
        disabled = true;
    }
    if (disabled) {
        // Zero channels marks the outputs as disabled, and SetOutputsToRest then writes nothing.
        // The input stays usable, hence the true result.
        m_nDACChannels = 0;
        return true;
    }
    int type = kDTSingleEnded;
    lib.GetChannelType(m_DAC, type);
    // The channel count is asked for the mode the D/A is in, and no more than two outputs are
    // used.
    m_nDACChannels = std::min(GetCapability(m_DAC, type == kDTSingleEnded ? kCapSEChannels : kCapDIChannels), 2u);
    if (HasCapability(m_DAC, kCapOffsetBinary))
        m_nDACEncoding = kDTOffsetBinary, m_nDACEncodingIndex = 0;
    else if (HasCapability(m_DAC, kCapTwosComplement))
        m_nDACEncoding = kDTTwosComplement, m_nDACEncodingIndex = 1;
    else
        m_nDACEncoding = 0, m_nDACEncodingIndex = 2;
    m_bSimultaneousStart = HasCapability(m_DAC, kCapSimultaneousStart);
    CheckDTError(lib.SetTrigger(m_DAC, kDTTrigSoftware), 21);
    CheckDTError(lib.SetTransferChannels(m_DAC, std::min(GetCapability(m_DAC, kCapTransferChannels), 1u)), 22);
    CheckDTError(lib.SetTransferLatency(m_DAC, 1000), 23);
    CheckDTError(lib.GetRange(m_DAC, m_dDACMaxVolts, m_dDACMinVolts), 24);
    m_dDACMaxRate = GetCapabilityFloat(m_DAC, kCapMaxFrequency);
    m_dDACMinRate = GetCapabilityFloat(m_DAC, kCapMinFrequency);
    CheckDTError(lib.GetResolution(m_DAC, m_nDACResolution), 25);
    m_bDACExtTrigCap = HasCapability(m_DAC, kCapExtTrig);
    m_bDACAltTrigCap = HasCapability(m_DAC, kCapExtTrigAlt);

    m_bDigitalOut = false;
    // A digital output is optional: from here on its absence or unsuitability leaves m_bDigitalOut
    // false and InitBoard still succeeds.
    if (lib.GetSubsystemCount(m_hBoard, kDTSubsysDOut, count) != kDTOk || count == 0) return true;
    for (unsigned e = 0; e <= count && !m_DOUT; ++e)
        if (lib.GetSubsystem(m_hBoard, kDTSubsysDOut, e, m_DOUT) != kDTOk) m_DOUT = 0;
    if (!m_DOUT) {
        Report("No Available Digital output!", MB_ICONEXCLAMATION);
        return true;
    }
    if (!HasCapability(m_DOUT, kCapSingleValue)) {
        Report("Digital output SubSystem cannot run in single value mode.", MB_OK);
        return true;
    }
    CheckDTError(lib.SetDataFlow(m_DOUT, kDTFlowSingleValue), 26);
    m_bDigitalOut = true;
    // Reached only with a usable digital output. After an earlier return, applying the set-up is
    // left to SetFrequency, ConfigureADC or ConfigureDAC.
    CheckDTError(lib.Config(m_ADC), 27);
    CheckDTError(lib.Config(m_DAC), 28);
    CheckDTError(lib.Config(m_DOUT), 29);
    // The line starts at 0, so the first PulseDigitalOut gives a change to 1.
    CheckDTError(lib.PutSingleValue(m_DOUT, 0, 0, 1.0), 30);
    return true;
}

// hz goes in as the wish and comes out as the rate the library reports. With limits of 10 and
// 100000 Hz, a wish of 250000 is reported and becomes 100000. On failure hz may already hold the
// limited value.
bool CDTHost::SetFrequency(DTHandle ss, double minHz, double maxHz, double& hz)
{
    if (hz < minHz || hz > maxHz) {
        Report("The frequency is outside the allowed range for this number of channels. Setting to closest value.",
               MB_ICONEXCLAMATION);
        hz = std::clamp(hz, minHz, maxHz);
    }
    if (CheckDTError(m_pLib->SetClockFrequency(ss, hz), 31)) return false;
    // The clock setting is applied by Config, so the rate is read back only after it.
    if (CheckDTError(m_pLib->Config(ss), 32)) return false;
    return !CheckDTError(m_pLib->GetClockFrequency(ss, hz), 33);
}

bool CDTHost::SetADCFrequency(double& hz)
{
    return m_ADC && SetFrequency(m_ADC, m_dADCMinRate, m_dADCMaxRate, hz);
}

bool CDTHost::SetDACFrequency(double& hz)
{
    if (!m_DAC || !SetFrequency(m_DAC, m_dDACMinRate, m_dDACMaxRate, hz)) return false;
    m_dDACRate = hz;
    return true;
}

// Changes the size while keeping the number of buffers: each is taken from the done queue,
// replaced if the size differs, and put in the ready queue. The lock keeps OnBufferDone from
// comparing an old buffer with the new m_nADCBufferSamples. An error part way returns false with
// the remaining buffers still in the done queue.
bool CDTHost::SetADCBufferSize(unsigned samples)
{
    std::lock_guard<std::mutex> hold(m_csBuffers);
    // Brings the waiting buffers to the done queue, the only one GetBuffer reads. PutBuffer feeds
    // the ready queue, so the loop below runs dry.
    if (CheckDTError(m_pLib->FlushBuffers(m_ADC), 34)) return false;
    const bool same = samples == m_nADCBufferSamples;
    m_nADCBufferSamples = samples;
    for (;;) {
        DTHandle b = 0;
        if (CheckDTError(m_pLib->GetBuffer(m_ADC, b), 35)) return false;
        if (!b) return true;
        if (!same) {
            if (CheckDTError(m_pLib->FreeBuffer(b), 36)) return false;
            if (CheckDTError(m_pLib->AllocBuffer(samples, unsigned(m_nADCSampleBytes), b), 37)) return false;
        }
        if (CheckDTError(m_pLib->PutBuffer(m_ADC, b), 38)) return false;
    }
}

// The size is set before the entries that must fit in it. Null gains leave the gain entries as
// they are; otherwise both arrays need count elements. The list takes effect at the next Config.
bool CDTHost::SetADCChannelList(unsigned count, const unsigned* channels, const double* gains)
{
    if (CheckDTError(m_pLib->SetChannelListSize(m_ADC, count), 39)) return false;
    for (unsigned i = 0; i < count; ++i) {
        if (CheckDTError(m_pLib->SetChannelListEntry(m_ADC, i, channels[i]), 40)) return false;
        if (gains && CheckDTError(m_pLib->SetGainListEntry(m_ADC, i, gains[i]), 41)) return false;
    }
    return true;
}

// For an external start the plain external trigger is preferred to the alternative one. A board
// with neither gives false without a report, and its trigger stays unchanged.
bool CDTHost::SetTrigger(DTHandle ss, bool external, bool ext, bool alt)
{
    int trigger = kDTTrigSoftware;
    if (external) {
        if (ext)
            trigger = kDTTrigExternal;
        else if (alt)
            trigger = kDTTrigExternalAlt;
        else
            return false;
    }
    return !CheckDTError(m_pLib->SetTrigger(ss, trigger), 42);
}

bool CDTHost::SetADCTrigger(bool external)
{
    return SetTrigger(m_ADC, external, m_bADCExtTrigCap, m_bADCAltTrigCap);
}

bool CDTHost::SetDACTrigger(bool external)
{
    if (!m_DAC || !SetTrigger(m_DAC, external, m_bDACExtTrigCap, m_bDACAltTrigCap)) return false;
    // Recorded only after the library accepted the trigger, so the flag follows the board's
    // setting.
    m_bDACTrigExternal = external ? 1 : 0;
    return true;
}

// An unsupported mode is reported and the old one stays. Since GetNumInputChannels asks the
// library for the mode, a change here can alter the number of channels it gives.
void CDTHost::SetInputMode(bool differential)
{
    if (!differential && m_nMaxSEChannels == 0) {
        Report("This board does not support single-ended input.", MB_ICONSTOP);
        return;
    }
    if (differential && m_nMaxDIChannels == 0) {
        Report("This board does not support differential input.", MB_ICONSTOP);
        return;
    }
    CheckDTError(m_pLib->SetChannelType(m_ADC, differential ? kDTDifferential : kDTSingleEnded), 43);
}

bool CDTHost::IsDifferential() const
{
    // Without a board, or if the query leaves type alone, the answer is single-ended.
    int type = kDTSingleEnded;
    if (m_pLib && m_ADC) m_pLib->GetChannelType(m_ADC, type);
    return type != kDTSingleEnded;
}

unsigned CDTHost::GetNumInputChannels() const
{
    return IsDifferential() ? m_nMaxDIChannels : m_nMaxSEChannels;
}

// A missing subsystem or a failed query counts as not running.
unsigned CDTHost::IsADCRunning() const
{
    int running = 0;
    return m_ADC && m_pLib->IsRunning(m_ADC, running) == kDTOk ? unsigned(running) : 0;
}

unsigned CDTHost::IsDACRunning() const
{
    int running = 0;
    return m_DAC && m_pLib->IsRunning(m_DAC, running) == kDTOk ? unsigned(running) : 0;
}

bool CDTHost::ConfigureADC()
{
    return m_ADC && !CheckDTError(m_pLib->Config(m_ADC), 44);
}

bool CDTHost::ConfigureDAC()
{
    return m_DAC && !CheckDTError(m_pLib->Config(m_DAC), 45);
}

// Swaps both rings and the post function under the lock that OnBufferDone holds while it uses
// them. Once this returns, the old rings are no longer touched, so a caller must detach them here
// before destroying them. With a null storage ring, streamed buffers go straight back to the
// queue.
void CDTHost::SetRecording(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post)
{
    std::lock_guard<std::mutex> hold(m_csBuffers);
    m_pStorageRing = storage;
    m_pDisplayRing = display;
    m_Post = std::move(post);
}

void CDTHost::StartADC()
{
    Trace("CDTHost::StartADC()\n");
    // A new recording: the last one's overrun is forgotten.
    m_bOverrun = false;
    m_bDisplayResync = false;
    if (CheckDTError(m_pLib->Start(m_ADC), 46)) {
        // Stop also requeues the buffers and puts the outputs at rest, so a later start finds
        // everything ready.
        Stop();
        return;
    }
    if (m_bPulseOnStart) {
        // The pulse follows the start by at least 10 ms, and the calling thread is held up for
        // that time.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PulseDigitalOut();
    }
}

void CDTHost::StartADCandDAC()
{
    Trace("CDTHost::StartADCandDAC()\n");
    // Set before anything can fail and cleared only after a full start, so that each early return
    // leaves the failure visible.
    m_bStartFailed = true;
    // A running input is left alone: only the new start is refused, without a Stop.
    if (IsADCRunning()) {
        Report("You are attempting to start ADC which is already running. Please slow down the acquisition rate.",
               MB_ICONEXCLAMATION);
        return;
    }
    m_bOverrun = false;
    m_bDisplayResync = false;
    bool failed = false;
    // One library call starts both where the board can do it. Otherwise the input goes first, and
    // the output follows only if that worked.
    if (m_bSimultaneousStart && m_DAC) {
        failed = CheckDTError(m_pLib->StartSimultaneous({m_ADC, m_DAC}), 47);
    } else {
        failed = CheckDTError(m_pLib->Start(m_ADC), 48);
        if (!failed && m_DAC) failed = CheckDTError(m_pLib->Start(m_DAC), 49);
    }
    // A start that failed half way leaves nothing running and the outputs at rest.
    if (failed) {
        Stop();
        return;
    }
    m_bStartFailed = false;
    if (m_bPulseOnStart) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        PulseDigitalOut();
    }
}

// Writes 0 and then 1, which gives a rising edge even if the line was still at 1 from the last
// pulse. The line stays at 1 afterwards.
void CDTHost::PulseDigitalOut()
{
    if (!m_DOUT) return;
    CheckDTError(m_pLib->PutSingleValue(m_DOUT, 0, 0, 1.0), 50);
    CheckDTError(m_pLib->PutSingleValue(m_DOUT, 1, 0, 1.0), 51);
}

// Moves a subsystem's queued buffers back to the ready queue, including done ones nobody read,
// whose samples are thereby dropped. Stop calls it with m_csBuffers held.
bool CDTHost::RequeueAll(DTHandle ss)
{
    if (CheckDTError(m_pLib->FlushBuffers(ss), 52)) return false;
    for (;;) {
        DTHandle b = 0;
        if (CheckDTError(m_pLib->GetBuffer(ss, b), 53)) return false;
        if (!b) return true;
        if (CheckDTError(m_pLib->PutBuffer(ss, b), 54)) return false;
    }
}

// Must be called without m_csBuffers, which it takes itself and which is not recursive. The aborts
// come before the lock: a library that waits in Abort for a notice still being handled would
// otherwise block against OnBufferDone. Calling it when nothing runs is allowed, as the failed
// starts do.
void CDTHost::Stop()
{
    if (!m_pLib || !m_ADC) return;
    m_pLib->Abort(m_ADC);
    if (m_DAC) m_pLib->Abort(m_DAC);
    Trace("In CDTHost::Stop(), A/D aborted\n");
    SetOutputsToRest();
    std::lock_guard<std::mutex> hold(m_csBuffers);
    RequeueAll(m_ADC);
    if (HasDAC()) RequeueAll(m_DAC);
}

void CDTHost::SetOutputsToRest()
{
    if (!m_pLib || !m_DAC || m_nDACChannels == 0) return;
    for (unsigned ch = 0; ch < m_nDACChannels; ++ch) {
        // The document's DC level is the rest value of its own outputs; a channel beyond those, or
        // a host without a document, rests at 0 V.
        const float rest = m_pDoc && ch < unsigned(CAcqDoc::kDACs) ? m_pDoc->m_fDCLevel[ch] : 0.0f;
        int code = 0;
        if (m_pDoc) {
            code = m_pDoc->VoltsToDACCode(rest);
        } else {
            // 0 V in the board's own codes.
            const double span = m_dDACMaxVolts - m_dDACMinVolts;
            const double codes = std::ldexp(1.0, int(m_nDACResolution));
            // Two's complement has 0 V at code 0. Otherwise the code is the distance from the
            // lowest voltage in steps: with -10 to 10 V and 12 bits, 10 * 4096 / 20 = 2048. An
            // empty range gives 0 rather than a division by zero.
            code = m_nDACEncodingIndex == 1 ? 0 : span > 0.0 ? int((0.0 - m_dDACMinVolts) * codes / span) : 0;
        }
        CheckDTError(m_pLib->PutSingleValue(m_DAC, code, ch, 1.0), 55);
    }
}

// Runs on whichever thread delivers the notice: the library's own, or the one m_NoticeSink passes
// it to. Unknown notices are ignored.
void CDTHost::OnNotice(int notice, DTHandle subsystem)
{
    switch (notice) {
    case kDTBufferDone: OnBufferDone(subsystem); break;
    case kDTQueueDone: OnQueueDone(); break;
    case kDTInputOverrun: OnOverrun(); break;
    case kDTOutputUnderrun: OnUnderrun(); break;
    default: break;
    }
}

// Streaming passes each buffer to the rings and keeps the board running; a sweep takes one buffer,
// stops the board and calls m_Sweep. Finished output buffers are only traced.
void CDTHost::OnBufferDone(DTHandle subsystem)
{
    if (subsystem != m_ADC) {
        Trace("CDTHost::OnBufferDone DAC\n");
        return;
    }
    // A unique_lock, because the sweep paths have to let go of it before they call Stop.
    std::unique_lock<std::mutex> hold(m_csBuffers);
    DTHandle b = 0;
    if (CheckDTError(m_pLib->GetBuffer(m_ADC, b), 56)) return;
    if (m_bStreaming) {
        if (!b) return;
        // After an overrun the input runs on but its data is dropped, so the stored recording has
        // no gap in the middle. The next start clears the flag.
        if (m_bOverrun || !m_pStorageRing) {
            CheckDTError(m_pLib->PutBuffer(m_ADC, b), 57);
            return;
        }
        void* data = nullptr;
        if (CheckDTError(m_pLib->GetBufferData(b, data), 58)) return;
        // A refused push means that storage cannot keep up. The overrun is posted once, since
        // later buffers leave at the check above.
        if (!m_pStorageRing->Push(data)) {
            CheckDTError(m_pLib->PutBuffer(m_ADC, b), 59);
            m_bOverrun = true;
            if (m_Post) m_Post(EAcqMessage::kOverrun);
            return;
        }
        // A full display ring is no overrun: storage already has the data, and only
        // m_bDisplayResync is raised.
        if (m_pDisplayRing && !m_pDisplayRing->Push(data)) m_bDisplayResync = true;
        if (m_Post && m_pDisplayRing) m_Post(EAcqMessage::kDataReady);
        // Requeued last, because the library may refill the buffer as soon as it is back in the
        // ready queue.
        CheckDTError(m_pLib->PutBuffer(m_ADC, b), 60);
        return;
    }
    // Sweep mode: one buffer is one sweep, and the board stops after it.
    if (!b) {
        // Stop locks m_csBuffers itself, so keeping it here would deadlock.
        hold.unlock();
        Stop();
        Report("NULL buffer in ADC BufferDone.", MB_OK);
        if (m_Sweep) m_Sweep(0, nullptr);
        return;
    }
    unsigned valid = 0;
    m_pLib->GetValidSamples(b, valid);
    // A sweep counts only if complete: 999 valid samples out of 1000 are rejected. The receiver is
    // still called, with 0 and null, so it learns that the sweep ended.
    if (valid < m_nADCBufferSamples) {
        m_pLib->PutBuffer(m_ADC, b);
        hold.unlock();
        Stop();
        Report("Acquisition buffer not filled.", MB_OK);
        if (m_Sweep) m_Sweep(0, nullptr);
        return;
    }
    // Four-byte samples keep their top 16 bits in the sweep's 16-bit copy.
    std::vector<std::int16_t> sweep(valid);
    void* data = nullptr;
    m_pLib->GetBufferData(b, data);
    for (unsigned i = 0; i < valid; ++i) {
        if (m_nADCSampleBytes == 2)
            sweep[i] = static_cast<const std::int16_t*>(data)[i];
        else
            sweep[i] = std::int16_t(static_cast<const std::int32_t*>(data)[i] >> 16);
    }
    // The samples are in the local copy by now, so the buffer can return to the queue before the
    // sweep is delivered.
    m_pLib->PutBuffer(m_ADC, b);
    hold.unlock();
    Stop();
    // Called last, with the board stopped, the buffers requeued and the lock released, so the
    // receiver may start the next sweep from here. The samples live only until this call returns.
    if (m_Sweep) m_Sweep(valid, sweep.data());
}

void CDTHost::OnQueueDone()
{
    Trace("CDTHost::OnQueueDone\n");
    Stop();
}

void CDTHost::OnOverrun()
{
    // Stopping comes before the report, because Report may wait for the user while the board would
    // still be running; OnUnderrun keeps the same order.
    Stop();
    Report("Overrun Error on input (reduce sample frequency)", MB_ICONSTOP);
}

void CDTHost::OnUnderrun()
{
    Stop();
    Report("Underrun Error on output (reduce sample frequency)", MB_ICONSTOP);
}
