// CSimBoardLib: the simulated board's set-up, queues, clock and pacing.
#include "acquisition/dt/SimBoardLib.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// Just a token that the calls compare; it is not an address.
constexpr DTHandle kSimBoardHandle = 0x5b0a4d;

// A capability left out here is reported as 0 by GetCaps. kCapSimultaneousSH is left out, so the
// channels share the clock: 2.5 MHz over 16 channels gives 156250 frames a second.
cSimSubsysCaps SimDemoAD()
{
    cSimSubsysCaps c;
    c.m_Caps = {{kCapSEChannels, 16},  {kCapDIChannels, 8}, {kCapSingleEnded, 1},      {kCapDifferential, 1},
                {kCapOffsetBinary, 1}, {kCapExtTrig, 1},    {kCapInternalClock, 1},    {kCapProgrammableGain, 1},
                {kCapListKind0, 1},    {kCapBuffering, 1},  {kCapTransferChannels, 1}, {kCapSimultaneousStart, 1}};
    c.m_dMaxHz = 2.5e6;
    c.m_dMinHz = 1.0;
    c.m_Gains = {1.0, 2.0, 4.0, 8.0};
    return c;
}

// With no two's complement capability listed, AdvanceLocked reads this D/A's 16-bit codes as
// unsigned.
cSimSubsysCaps SimDemoDA()
{
    cSimSubsysCaps c;
    c.m_Caps = {{kCapSEChannels, 2},   {kCapChannelList, 1}, {kCapSingleEnded, 1},
                {kCapOffsetBinary, 1}, {kCapExtTrig, 1},     {kCapInternalClock, 1},
                {kCapBuffering, 1},    {kCapPosting, 1},     {kCapSimultaneousStart, 1}};
    c.m_dMaxHz = 500000.0;
    c.m_dMinHz = 1.0;
    return c;
}

}   // namespace

// The places are fixed: 0 is the A/D, 1 the D/A and 2 the digital output. The rest of the class
// addresses them by these numbers.
CSimBoardLib::CSimBoardLib(cSimBoardSpec spec) : m_Spec(std::move(spec))
{
    m_Subs[0].m_nKind = kDTSubsysAD;
    m_Subs[1].m_nKind = kDTSubsysDA;
    m_Subs[2].m_nKind = kDTSubsysDOut;
    m_Gen = [](int ch, std::uint64_t frame) {
        // A sine of (ch + 1) x 5 Hz at 10 kHz frames over a quarter of the range, about mid-scale.
        const double v = 0.25 * std::sin(2.0 * M_PI * double(ch + 1) * 5.0 * double(frame) / 10000.0);
        // The last term adds a repeatable ripple of -32 to 31 codes. For channel 0 at frame 500
        // the sine is at its peak: 32768 + 8191.75 + 12 - 32 gives 40939 after truncation.
        return std::int32_t(32768.0 + v * 32767.0 + double((frame * 7919u + unsigned(ch) * 104729u) % 64u) - 32.0);
    };
}

CSimBoardLib::CSimBoardLib(cSimBoardSpec spec, const cSimDemonstration& demo) : CSimBoardLib(std::move(spec))
{
    m_bDemo = true;
    m_Demo = demo;
    m_LoopSlot.fill(-1);
}

// The pace thread is joined before the buffers go, since it fills and plays them. Buffers still
// queued belong to the library; those handed out by GetBuffer are the caller's and are not deleted
// here.
CSimBoardLib::~CSimBoardLib()
{
    SetPaced(false);
    for (cSubsys& s : m_Subs) {
        for (cDTBuffer* b : s.m_Ready) delete b;
        for (cDTBuffer* b : s.m_Done) delete b;
    }
}

cSimBoardSpec CSimBoardLib::DemoBoard()
{
    cSimBoardSpec s;
    s.m_AD = SimDemoAD();
    s.m_DA = SimDemoDA();
    s.m_DOut.m_Caps = {{kCapSingleValue, 1}};
    return s;
}

void CSimBoardLib::SetGenerator(Generator g)
{
    // The lock makes a change of generator fall between two advances, never inside one.
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Gen = std::move(g);
}

// A handle is the address of its entry in m_Subs. It is compared and not followed, so a zero or
// foreign handle gives nullptr, and so does one whose subsystem has been released.
CSimBoardLib::cSubsys* CSimBoardLib::Sub(DTHandle ss) const
{
    for (const cSubsys& s : m_Subs)
        if (reinterpret_cast<DTHandle>(&s) == ss && s.m_bTaken) return const_cast<cSubsys*>(&s);
    return nullptr;
}

// Frames per second, a frame being one sample of each listed channel. A 40000 Hz clock over 4
// channels gives 10000, or the full 40000 when the A/D samples its channels together. An empty
// list counts as one channel.
double CSimBoardLib::FrameRate(const cSubsys& s) const
{
    const auto it = m_Spec.m_AD.m_Caps.find(kCapSimultaneousSH);
    const bool together = it != m_Spec.m_AD.m_Caps.end() && it->second != 0;
    return together ? s.m_dActualHz : s.m_dActualHz / double(std::max<std::size_t>(1, s.m_List.size()));
}

int CSimBoardLib::EnumBoards(std::vector<std::string>& names)
{
    names.push_back(m_Spec.m_strName);
    return kDTOk;
}

// The opening is a separate step because SetPaced takes m_Lock itself; OpenLocked has released it
// by then.
int CSimBoardLib::OpenBoard(const std::string& name, DTHandle& board)
{
    const int status = OpenLocked(name, board);
    // The demonstration runs by itself from its opening.
    if (status == kDTOk && m_bDemo && m_Demo.m_bRealTime) SetPaced(true);
    return status;
}

int CSimBoardLib::OpenLocked(const std::string& name, DTHandle& board)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // Cleared first, so a failed opening leaves the caller a zero handle.
    board = 0;
    if (name != m_Spec.m_strName) return kDTNoSuchBoard;
    if (m_Spec.m_bBusy || m_bOpen) return kDTBoardBusy;
    m_bOpen = true;
    m_Subs[0].m_pCaps = &m_Spec.m_AD;
    m_Subs[1].m_pCaps = &m_Spec.m_DA;
    m_Subs[2].m_pCaps = &m_Spec.m_DOut;
    board = kSimBoardHandle;
    // Also the origin of the trigger grid that NextTriggerEdge computes.
    m_OpenTime = std::chrono::steady_clock::now();
    return kDTOk;
}

int CSimBoardLib::CloseBoard(DTHandle board)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (board != kSimBoardHandle || !m_bOpen) return kDTBadHandle;
        m_bOpen = false;
    }
    // The demonstration's clock stops with it.
    if (m_bDemo) SetPaced(false);
    return kDTOk;
}

int CSimBoardLib::GetSubsystemCount(DTHandle board, int kind, unsigned& count)
{
    if (board != kSimBoardHandle) return kDTBadHandle;
    // An unknown kind is not an error; its count is 0.
    count = kind == kDTSubsysAD     ? m_Spec.m_nADs
            : kind == kDTSubsysDA   ? m_Spec.m_nDAs
            : kind == kDTSubsysDOut ? m_Spec.m_nDOuts
                                    : 0;
    return kDTOk;
}

int CSimBoardLib::GetSubsystem(DTHandle board, int kind, unsigned element, DTHandle& ss)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    ss = 0;
    if (board != kSimBoardHandle) return kDTBadHandle;
    const int i = kind == kDTSubsysAD ? 0 : kind == kDTSubsysDA ? 1 : kind == kDTSubsysDOut ? 2 : -1;
    const unsigned have = i == 0 ? m_Spec.m_nADs : i == 1 ? m_Spec.m_nDAs : i == 2 ? m_Spec.m_nDOuts : 0;
    // One entry exists for each kind, so just element 0 can be taken, even when the count reports
    // more.
    if (i < 0 || element >= have || element > 0) return kDTNotSupported;
    cSubsys& s = m_Subs[std::size_t(i)];
    // A subsystem has one holder at a time and stays busy until ReleaseSubsystem.
    if (s.m_bTaken) return kDTBoardBusy;
    s.m_bTaken = true;
    ss = reinterpret_cast<DTHandle>(&s);
    return kDTOk;
}

// Deletes the buffers still queued, so the caller must fetch with GetBuffer those it wants to
// keep. The channel list, clock and trigger settings stay as they are for the next holder.
int CSimBoardLib::ReleaseSubsystem(DTHandle ss)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    s->m_bRunning = false;
    for (cDTBuffer* b : s->m_Ready) delete b;
    for (cDTBuffer* b : s->m_Done) delete b;
    s->m_Ready.clear();
    s->m_Done.clear();
    s->m_Notify = {};
    s->m_bTaken = false;
    return kDTOk;
}

int CSimBoardLib::GetCaps(DTHandle ss, int code, unsigned& value)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    const auto it = s->m_pCaps->m_Caps.find(code);
    // A missing capability and one set to 0 look the same to the caller, and both return kDTOk.
    value = it == s->m_pCaps->m_Caps.end() ? 0 : it->second;
    return kDTOk;
}

int CSimBoardLib::GetCapsFloat(DTHandle ss, int code, double& value)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    value = code == kCapMaxFrequency ? s->m_pCaps->m_dMaxHz : code == kCapMinFrequency ? s->m_pCaps->m_dMinHz : 0.0;
    return kDTOk;
}

int CSimBoardLib::GetCapsList(DTHandle ss, int code, std::vector<double>& values)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (code != kCapGainList) return kDTNotSupported;
    // The gains are appended, so whatever the caller's list already holds stays in front of them.
    values.insert(values.end(), s->m_pCaps->m_Gains.begin(), s->m_pCaps->m_Gains.end());
    return kDTOk;
}

int CSimBoardLib::GetResolution(DTHandle ss, unsigned& bits)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    bits = s->m_pCaps->m_nBits;
    return kDTOk;
}

int CSimBoardLib::GetRange(DTHandle ss, double& maxVolts, double& minVolts)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    maxVolts = s->m_pCaps->m_dMaxVolts;
    minVolts = s->m_pCaps->m_dMinVolts;
    return kDTOk;
}

int CSimBoardLib::GetChannelType(DTHandle ss, int& type)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    type = s->m_nChanType;
    return kDTOk;
}

int CSimBoardLib::IsRunning(DTHandle ss, int& running)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    running = s->m_bRunning ? 1 : 0;
    return kDTOk;
}

int CSimBoardLib::GetClockFrequency(DTHandle ss, double& hz)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    // This is the clock as Config last settled it. A frequency set since then does not show until
    // the next Config.
    hz = s->m_dActualHz;
    return kDTOk;
}

int CSimBoardLib::SetClockSource(DTHandle ss, int source)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    const auto it = s->m_pCaps->m_Caps.find(kCapInternalClock);
    // Just an answer: nothing is stored, and the internal clock is the one source accepted.
    return source == kDTClockInternal && it != s->m_pCaps->m_Caps.end() && it->second ? kDTOk : kDTNotSupported;
}

int CSimBoardLib::SetDataFlow(DTHandle ss, int flow)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    // The flow is checked but not kept; buffers work the same way after either value.
    return flow == kDTFlowContinuous || flow == kDTFlowSingleValue ? kDTOk : kDTBadValue;
}

// The number is ignored, because AdvanceLocked writes straight into the buffers and has no
// transfer to set up.
int CSimBoardLib::SetTransferChannels(DTHandle ss, unsigned n)
{
    (void)n;
    return Sub(ss) ? kDTOk : kDTBadHandle;
}

int CSimBoardLib::SetTransferLatency(DTHandle ss, unsigned ms)
{
    (void)ms;
    return Sub(ss) ? kDTOk : kDTBadHandle;
}

int CSimBoardLib::SetClockFrequency(DTHandle ss, double hz)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    // The negated test also refuses a value that is not a number. Both limits themselves are
    // allowed.
    if (!(hz > 0.0) || hz > s->m_pCaps->m_dMaxHz || hz < s->m_pCaps->m_dMinHz) return kDTBadValue;
    // Just the wish is stored; the running rate changes when Config is called.
    s->m_dRequestHz = hz;
    return kDTOk;
}

// AdvanceLocked copies the target with each notice, so a notice already collected still goes to
// the target it was collected for.
int CSimBoardLib::SetNotifyTarget(DTHandle ss, DTNotifyFn target)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    s->m_Notify = std::move(target);
    return kDTOk;
}

int CSimBoardLib::SetTrigger(DTHandle ss, int trigger)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    const auto& caps = s->m_pCaps->m_Caps;
    const auto has = [&caps](int code) {
        const auto it = caps.find(code);
        return it != caps.end() && it->second != 0;
    };
    // The software trigger is always accepted; the two external ones need their capability to be
    // present and not 0.
    if ((trigger == kDTTrigExternal && !has(kCapExtTrig)) || (trigger == kDTTrigExternalAlt && !has(kCapExtTrigAlt)) ||
        (trigger != kDTTrigSoftware && trigger != kDTTrigExternal && trigger != kDTTrigExternalAlt))
        return kDTNotSupported;
    s->m_nTrigger = trigger;
    return kDTOk;
}

int CSimBoardLib::SetChannelType(DTHandle ss, int type)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (type != kDTSingleEnded && type != kDTDifferential) return kDTBadValue;
    s->m_nChanType = type;
    return kDTOk;
}

// Resets every entry to channel 0 and gain 1, so the size must be set before the entries.
int CSimBoardLib::SetChannelListSize(DTHandle ss, unsigned n)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (n == 0 || n > 256) return kDTBadValue;
    s->m_List.assign(n, 0);
    s->m_Gains.assign(n, 1.0);
    return kDTOk;
}

int CSimBoardLib::SetChannelListEntry(DTHandle ss, unsigned index, unsigned channel)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (index >= s->m_List.size() || channel >= 16) return kDTBadValue;
    s->m_List[index] = channel;
    return kDTOk;
}

int CSimBoardLib::SetGainListEntry(DTHandle ss, unsigned index, double gain)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (index >= s->m_Gains.size()) return kDTBadValue;
    s->m_Gains[index] = gain;
    return kDTOk;
}

int CSimBoardLib::Config(DTHandle ss)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    // Refused during a run, since the pacing and the output's share of samples both rest on a
    // steady rate.
    if (s->m_bRunning) return kDTRunning;
    const double base = m_Spec.m_dBaseClockHz;
    // The clock is the base divided by a whole number. A 1 MHz base asked for 300000 Hz divides by
    // 3 and gives about 333333 Hz. The divisor is at least 1, so a request above the base gets the
    // base; with no base the request is met exactly.
    s->m_dActualHz = base > 0.0 ? base / std::max(1.0, std::round(base / s->m_dRequestHz)) : s->m_dRequestHz;
    return kDTOk;
}

// Needs m_Lock held. It resets the run's counters but leaves the queued buffers, which the new run
// uses from the front.
int CSimBoardLib::StartLocked(cSubsys& s)
{
    if (m_nFailStart) {
        const int status = m_nFailStart;
        // The injected failure works once; the start after it goes through.
        m_nFailStart = 0;
        return status;
    }
    if (s.m_bRunning) return kDTRunning;
    s.m_bRunning = true;
    // Just the A/D waits for a trigger. A D/A is marked running at once, though in the
    // demonstration AdvanceLocked plays nothing until the A/D is past its trigger.
    s.m_bWaitTrigger = s.m_nKind == kDTSubsysAD && s.m_nTrigger != kDTTrigSoftware;
    s.m_nFill = 0;
    s.m_nSamples = 0;
    // The owed fraction of an output sample must not carry over from the run before.
    s.m_dOwed = 0.0;
    if (s.m_nKind == kDTSubsysAD) {
        // The count names the run: Pace compares it to notice a new start, and DemoInputCode feeds
        // it to the noise.
        ++m_nADStarts;
        // An A/D started without the D/A forgets the previous wiring, so its inputs show their
        // sines. With the D/A already running, the wiring made at that start is kept.
        if (m_bDemo && !m_Subs[1].m_bRunning) {
            m_LoopSlot.fill(-1);
            m_NerveFrames.clear();
        }
        if (m_bRefractory && !m_bDemo) ReadStimulusLocked();
    } else if (s.m_nKind == kDTSubsysDA && m_bDemo) {
        // The wiring reads the A/D's sample count. When the A/D is started just before in the same
        // call, that count is already 0 and the output begins at frame 0.
        WireOutputsLocked();
    }
    return kDTOk;
}

int CSimBoardLib::Start(DTHandle ss)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        cSubsys* s = Sub(ss);
        if (!s) return kDTBadHandle;
        if (const int status = StartLocked(*s)) return status;
    }
    // Pace sleeps while no A/D runs, so it has to be woken to see the new run.
    m_PaceWake.notify_all();
    return kDTOk;
}

int CSimBoardLib::StartSimultaneous(const std::vector<DTHandle>& subsystems)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // The handles are checked before the first start, so a bad one leaves all of them as they
        // were.
        for (DTHandle h : subsystems)
            if (!Sub(h)) return kDTBadHandle;
        // All the starts happen under one hold of the lock, so Pace cannot make a frame between
        // them.
        for (DTHandle h : subsystems)
            if (const int status = StartLocked(*Sub(h))) return status;
    }
    m_PaceWake.notify_all();
    return kDTOk;
}

int CSimBoardLib::Abort(DTHandle ss)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    // No notice is sent, and the buffers stay in the ready queue until they are flushed, released
    // or used by the next run.
    s->m_bRunning = false;
    // A partly filled input buffer is given up; its samples are lost as on a real board.
    s->m_nFill = 0;
    m_PaceWake.notify_all();
    return kDTOk;
}

// Hands back the unused buffers in their queued order without notices. Their m_nValid is left as
// it was, so a flushed input buffer is not marked as filled.
int CSimBoardLib::FlushBuffers(DTHandle ss)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    while (!s->m_Ready.empty()) {
        s->m_Done.push_back(s->m_Ready.front());
        s->m_Ready.pop_front();
    }
    s->m_nFill = 0;
    return kDTOk;
}

// A zero buffer with kDTOk means that none is finished yet. A buffer taken from here belongs to
// the caller until PutBuffer returns it.
int CSimBoardLib::GetBuffer(DTHandle ss, DTHandle& buffer)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    buffer = 0;
    if (!s) return kDTBadHandle;
    if (!s->m_Done.empty()) {
        buffer = reinterpret_cast<DTHandle>(s->m_Done.front());
        s->m_Done.pop_front();
    }
    return kDTOk;
}

int CSimBoardLib::PutBuffer(DTHandle ss, DTHandle buffer)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s || !buffer) return kDTBadHandle;
    // From here the library owns the buffer and may delete it with the subsystem. Buffers are used
    // in the order they were put, and putting them back in time is what keeps a running A/D from
    // an overrun.
    s->m_Ready.push_back(cDTBuffer::From(buffer));
    return kDTOk;
}

int CSimBoardLib::PutSingleValue(DTHandle ss, std::int32_t value, unsigned channel, double gain)
{
    (void)gain;
    std::lock_guard<std::mutex> hold(m_Lock);
    cSubsys* s = Sub(ss);
    if (!s) return kDTBadHandle;
    // During a run the queued buffers set the output, so a single value is refused.
    if (s->m_bRunning) return kDTRunning;
    if (s->m_nKind == kDTSubsysDOut)
        m_DOutValues.push_back(value);
    else if (s->m_nKind == kDTSubsysDA && channel < m_DALevel.size())
        m_DALevel[channel] = value;
    else
        return kDTBadValue;
    return kDTOk;
}

std::string CSimBoardLib::ErrorText(int status) const
{
    const std::string text = CommonErrorText(status);
    return text.empty() ? "Unknown error " + std::to_string(status) : text;
}

// Ends the A/D's wait. Pace then finds a run number it has not seen and takes the present moment
// as its frame 0, while an unpaced board goes on at the next Advance.
void CSimBoardLib::FireTrigger()
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Subs[0].m_bWaitTrigger = false;
        m_LastTrigger = std::chrono::steady_clock::now();
    }
    m_PaceWake.notify_all();
}

std::uint64_t CSimBoardLib::GetADStarts() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_nADStarts;
}

std::uint64_t CSimBoardLib::GetSkippedFrames() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_nSkippedFrames;
}

std::chrono::steady_clock::time_point CSimBoardLib::GetLastTriggerTime() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_LastTrigger;
}

// Gives a copy, because later advances may add to the codes. The demonstration never records here;
// it keeps just the codes of the latest span.
std::vector<std::vector<std::int32_t>> CSimBoardLib::GetPlayedCodes() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Played;
}

void CSimBoardLib::ClearPlayed()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Played.clear();
}

std::int32_t CSimBoardLib::GetDALevel(unsigned channel) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return channel < m_DALevel.size() ? m_DALevel[channel] : 0;
}

std::vector<std::int32_t> CSimBoardLib::GetDigitalOutValues() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_DOutValues;
}

double CSimBoardLib::GetActualADClock() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Subs[0].m_dActualHz;
}

// Notices are collected under the lock and delivered after it is released, so a target may call
// back into the library, for instance to put a buffer back, without blocking itself.
void CSimBoardLib::Advance(std::uint64_t frames)
{
    Notices notices;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        AdvanceLocked(frames, notices);
    }
    for (auto& [fn, what] : notices) fn(what.first, what.second);
}

// Moves both converters on by the same span of time, counted in A/D frames. Needs m_Lock held, and
// adds the notices to out in the order they arise, for the caller to deliver.
void CSimBoardLib::AdvanceLocked(std::uint64_t frames, Notices& out)
{
    cSubsys& ad = m_Subs[0];
    cSubsys& da = m_Subs[1];
    const DTHandle adHandle = reinterpret_cast<DTHandle>(&ad);
    const DTHandle daHandle = reinterpret_cast<DTHandle>(&da);
    const double adFrameHz = FrameRate(ad);
    const bool adRuns = ad.m_bRunning && !ad.m_bWaitTrigger;
    // The D/A first: what it plays in this span is what a wired input reads in it.
    for (std::size_t slot = 0; slot < m_SpanCodes.size(); ++slot) {
        m_SpanCodes[slot].clear();
        // The level is taken before anything is played, since playing overwrites m_DALevel. Wired
        // inputs need it for moments before the first new code.
        m_SpanBefore[slot] =
            da.m_List.size() > slot && da.m_List[slot] < m_DALevel.size() ? m_DALevel[da.m_List[slot]] : 0;
    }
    // In the demonstration the D/A waits for the A/D, so output and input stay in step across a
    // trigger. Otherwise it plays alone, with the A/D's frame rate still measuring the time.
    if (da.m_bRunning && adFrameHz > 0.0 && (adRuns || !m_bDemo)) {
        // The D/A plays its own samples (one per channel of its list) for the same span of time.
        const std::size_t n = da.m_List.size();
        // At 10000 A/D frames and 2000 output frames a second, 3 frames owe 3 x 0.2 x 2 = 1.2
        // samples on two channels. One is played and 0.2 is carried to the next call, so no time
        // is lost to rounding.
        da.m_dOwed += double(frames) * (da.m_dActualHz / adFrameHz) * double(n);
        if (!m_bDemo && m_Played.size() < n) m_Played.resize(n);
        while (da.m_dOwed >= 1.0) {
            // A sample is due and none is queued, so the output ends with kDTQueueDone. Its last
            // code stays in m_DALevel.
            if (da.m_Ready.empty()) {
                da.m_bRunning = false;
                if (da.m_Notify) out.push_back({da.m_Notify, {kDTQueueDone, daHandle}});
                break;
            }
            cDTBuffer* b = da.m_Ready.front();
            std::int32_t code = 0;
            if (b->m_nBytes == 2) {
                std::uint16_t v = 0;
                std::memcpy(&v, b->m_Data.data() + std::size_t(da.m_nFill) * 2, 2);
                code = std::int32_t(std::int16_t(v));
                // The same two bytes mean different codes: all bits set is -1 in two's complement
                // and 65535 otherwise.
                if (m_Spec.m_DA.m_Caps.count(kCapTwosComplement) == 0) code = v;
            } else {
                std::memcpy(&code, b->m_Data.data() + std::size_t(da.m_nFill) * 4, 4);
            }
            // The sample count runs on across buffers, so a buffer may end in the middle of a
            // frame and the next one continues at the right channel.
            const std::size_t slot = std::size_t(da.m_nSamples % n);
            const unsigned chan = da.m_List[slot];
            if (m_bDemo) {
                if (slot < m_SpanCodes.size()) {
                    // Remembers which output frame the span's first code belongs to; DemoInputCode
                    // subtracts it to find its place in the span.
                    if (m_SpanCodes[slot].empty()) m_SpanFirst[slot] = da.m_nSamples / n;
                    m_SpanCodes[slot].push_back(code);
                }
            } else {
                m_Played[slot].push_back(code);
            }
            if (chan < m_DALevel.size()) m_DALevel[chan] = code;
            ++da.m_nSamples;
            da.m_dOwed -= 1.0;
            // Playing stops at the valid samples, not at the buffer's capacity. The buffer is in
            // the done queue before its notice goes out, so the target finds it with GetBuffer.
            if (++da.m_nFill >= b->m_nValid) {
                da.m_Ready.pop_front();
                da.m_Done.push_back(b);
                da.m_nFill = 0;
                if (da.m_Notify) out.push_back({da.m_Notify, {kDTBufferDone, daHandle}});
            }
        }
    }
    if (adRuns) {
        const std::uint64_t n = ad.m_List.size();
        std::uint64_t samples = frames * n;
        while (samples > 0) {
            // Reached just when another sample is due. Filling the last buffer exactly does not
            // stop the A/D; the next sample without a buffer does.
            if (ad.m_Ready.empty()) {
                ad.m_bRunning = false;
                if (ad.m_Notify) out.push_back({ad.m_Notify, {kDTInputOverrun, adHandle}});
                break;
            }
            cDTBuffer* b = ad.m_Ready.front();
            // Fills up to the end of the front buffer, then goes round again. 100 frames of 3
            // channels are 300 samples: a 256-sample buffer takes 256 and the next one the other
            // 44.
            const std::uint64_t k = std::min<std::uint64_t>(samples, b->m_nSamples - ad.m_nFill);
            for (std::uint64_t j = 0; j < k; ++j, ++ad.m_nSamples) {
                const std::size_t slot = std::size_t(ad.m_nSamples % n);
                const int ch = int(ad.m_List[slot]);
                const std::uint64_t frame = ad.m_nSamples / n;
                const std::int32_t code = m_bDemo         ? DemoInputCode(ch, slot, frame)
                                          : m_bRefractory ? RefractoryCode(ch, frame)
                                                          : m_Gen(ch, frame);
                // The fill position moves on after the loop, so j is added to it here.
                const std::size_t at = (ad.m_nFill + j) * b->m_nBytes;
                if (b->m_nBytes == 2) {
                    // Keeps the low 16 bits, which suits both codings: -1 is stored with all bits
                    // set.
                    const auto v = std::uint16_t(code);
                    std::memcpy(b->m_Data.data() + at, &v, 2);
                } else {
                    std::memcpy(b->m_Data.data() + at, &code, 4);
                }
            }
            ad.m_nFill += unsigned(k);
            samples -= k;
            // Just a full buffer is handed over. A partly filled one stays in front and goes on
            // filling at the next advance.
            if (ad.m_nFill == b->m_nSamples) {
                b->m_nValid = b->m_nSamples;
                ad.m_Ready.pop_front();
                ad.m_Done.push_back(b);
                ad.m_nFill = 0;
                if (ad.m_Notify) out.push_back({ad.m_Notify, {kDTBufferDone, adHandle}});
            }
        }
    }
}

// Starts or joins the pace thread, and does nothing when already in the wanted state. It must not
// be called with m_Lock held, nor from a notice that Pace delivers, as the thread would then join
// itself.
void CSimBoardLib::SetPaced(bool paced)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (paced == m_bPaced) return;
        m_bPaced = paced;
        // Set under the lock that Pace tests it with, so the wake-up cannot fall between its test
        // and its wait.
        m_bQuit = !paced;
    }
    m_PaceWake.notify_all();
    if (paced)
        m_PaceThread = std::thread([this] { Pace(); });
    else if (m_PaceThread.joinable())
        m_PaceThread.join();
}

// Turns real time into advances of one buffer at a time. It holds m_Lock except while waiting and
// while delivering notices, and after each wake it goes back to the top to look at the state
// afresh.
void CSimBoardLib::Pace()
{
    using Clock = std::chrono::steady_clock;
    using Secs = std::chrono::duration<double>;
    std::unique_lock<std::mutex> hold(m_Lock);
    std::uint64_t run = 0;       // the A/D start being paced
    Clock::time_point start{};   // when frame 0 of that run was due
    std::uint64_t made = 0;      // frames made since
    std::uint64_t edgeRun = 0;   // the A/D start that waits for the trigger pulse at edge
    Clock::time_point edge{};
    while (!m_bQuit) {
        cSubsys& ad = m_Subs[0];
        if (!ad.m_bRunning) {
            m_PaceWake.wait(hold);
            continue;
        }
        if (ad.m_bWaitTrigger) {
            if (!m_bDemo || m_Demo.m_dTriggerPeriodS <= 0.0) {
                m_PaceWake.wait(hold);   // FireTrigger, Abort or the end wake it
                continue;
            }
            // The demonstration's trigger input pulses on a fixed grid of the wall clock: the A/D
            // starts at the first pulse after it was armed.
            if (edgeRun != m_nADStarts) {
                edgeRun = m_nADStarts;
                // Worked out once for each run. Computed anew after every wake, the pulse would
                // move on as soon as it was reached and the wait might never end.
                edge = NextTriggerEdge(Clock::now());
            }
            if (Clock::now() < edge) {
                m_PaceWake.wait_until(hold, edge);
                continue;
            }
            ad.m_bWaitTrigger = false;
            m_LastTrigger = edge;
            run = m_nADStarts;
            // Frame 0 is due at the pulse itself, so a thread that wakes late does not shift the
            // samples in time.
            start = edge;
            made = 0;
        }
        // A start without a grid pulse, by software or FireTrigger, counts its frames from the
        // moment it is noticed here.
        if (run != m_nADStarts) {
            run = m_nADStarts;
            start = Clock::now();
            made = 0;
        }
        const double rate = FrameRate(ad);
        if (!(rate > 0.0)) {
            m_PaceWake.wait(hold);
            continue;
        }
        // The frames that fill the buffer being filled (or, with none, the one frame that overruns).
        const std::uint64_t n = std::max<std::size_t>(1, ad.m_List.size());
        std::uint64_t k = 1;
        if (!ad.m_Ready.empty()) {
            const std::uint64_t left = ad.m_Ready.front()->m_nSamples - ad.m_nFill;
            // Rounds up to whole frames: 10 samples left on 4 channels need 3 frames, and the 2
            // samples over go into the next buffer.
            k = std::max<std::uint64_t>(1, (left + n - 1) / n);
        }
        // Counted from the run's start and not from the last wake, so small delays do not add up.
        // With 1000 frames made, 500 more at 10000 a second are due 150 ms after the start.
        const Clock::time_point due =
            start + std::chrono::duration_cast<Clock::duration>(Secs(double(made + k) / rate));
        const Clock::time_point now = Clock::now();
        if (now < due) {
            m_PaceWake.wait_until(hold, due);
            continue;   // the board may have stopped or started again meanwhile
        }
        // A stall longer than a buffer: the time lost is skipped instead of delivered in a burst.
        const auto late = now - due;
        const auto buffer = std::chrono::duration_cast<Clock::duration>(Secs(double(k) / rate));
        // A shorter delay is caught up, as the due times stay where they were. The 50 ms floor
        // keeps small buffers from losing time at ordinary delays of the system.
        if (late > std::max<Clock::duration>(buffer, std::chrono::milliseconds(50))) {
            // Moving the start shifts all later due times, while the frame numbers run on without
            // a gap. 200 ms late at 10000 frames a second counts as 2000 skipped frames.
            start += late;
            m_nSkippedFrames += std::uint64_t(Secs(late).count() * rate);
        }
        Notices notices;
        AdvanceLocked(k, notices);
        made += k;
        // The targets may call the library, which needs the lock. A stop or a new start made
        // meanwhile is seen at the top of the loop.
        hold.unlock();
        for (auto& [fn, what] : notices) fn(what.first, what.second);
        hold.lock();
    }
}
