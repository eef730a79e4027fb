// CComediBoardLib: comedi devices through comedilib.
#include "acquisition/dt/ComediBoardLib.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <comedilib.h>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

// One open board. The pointers keep each cSubdev at a fixed address while the list grows, which
// matters because that address is the handle callers hold. Closing m_pDev is left to CloseBoard
// and the library's destructor.
struct CComediBoardLib::cDevice {
    comedi_t* m_pDev = nullptr;
    std::string m_strPath;
    std::vector<std::unique_ptr<cSubdev>> m_Subdevs;
};

// One acquired subsystem with its settings, buffer queues and streaming thread. Buffers wait in
// m_Ready, in order, until ReadLoop has filled or written them, then move to m_Done for GetBuffer;
// m_Lock guards both queues. The two flags are atomic because the caller's thread and the
// streaming thread share them.
struct CComediBoardLib::cSubdev {
    cDevice* m_pDevice = nullptr;
    int m_nKind = 0;
    unsigned m_nIndex = 0;   // comedi's subdevice number
    bool m_bLocked = false;
    int m_nChanType = kDTSingleEnded;
    int m_nTrigger = kDTTrigSoftware;
    double m_dRequestHz = 1000.0, m_dActualHz = 1000.0;
    // Channel number and comedi range index per list position; both must keep the same length,
    // since Config and Start index them together.
    std::vector<unsigned> m_List{0};
    std::vector<unsigned> m_Ranges{0};
    std::deque<cDTBuffer*> m_Ready, m_Done;
    DTNotifyFn m_Notify;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

namespace {

int ComediSubdevType(int kind)
{
    return kind == kDTSubsysAD ? COMEDI_SUBD_AI : kind == kDTSubsysDA ? COMEDI_SUBD_AO : COMEDI_SUBD_DO;
}

}   // namespace

CComediBoardLib::CComediBoardLib() = default;

// Readers are stopped before their board is closed, because ReadLoop works on the board's file
// descriptor. m_Lock is not taken, so a reader that needs it can still finish.
CComediBoardLib::~CComediBoardLib()
{
    for (auto& d : m_Devices) {
        for (auto& s : d->m_Subdevs) StopReader(s.get());
        if (d->m_pDev) comedi_close(d->m_pDev);
    }
}

// Shifts comedi's error numbers up by kComediErrnoBase so that ErrorText can tell them from the
// kDT codes and subtract the base again. The fallback serves when comedi reports no error.
int CComediBoardLib::LastError(int fallback)
{
    const int e = comedi_errno();
    return e > 0 ? kComediErrnoBase + e : fallback;
}

// Accepts names made of comedi and digits: comedi0 passes, comedi and comedi0_subd1 do not. A
// directory that cannot be opened gives an empty list, because the error goes into ec. The order
// is that of text, so comedi10 comes before comedi2.
std::vector<std::string> CComediBoardLib::FindDevices(const std::string& dir)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("comedi", 0) == 0 && name.size() > 6 &&
            std::all_of(name.begin() + 6, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

int CComediBoardLib::EnumBoards(std::vector<std::string>& names)
{
    for (const std::string& d : FindDevices()) names.push_back(d);
    return kDTOk;
}

int CComediBoardLib::OpenBoard(const std::string& name, DTHandle& board)
{
    board = 0;
    comedi_t* dev = comedi_open(name.c_str());
    if (!dev) return errno == ENOENT ? kDTNoSuchBoard : errno == EBUSY ? kDTBoardBusy : LastError(kDTNoSuchBoard);
    auto d = std::make_unique<cDevice>();
    d->m_pDev = dev;
    d->m_strPath = name;
    std::lock_guard<std::mutex> hold(m_Lock);
    board = reinterpret_cast<DTHandle>(d.get());
    m_Devices.push_back(std::move(d));
    return kDTOk;
}

int CComediBoardLib::CloseBoard(DTHandle board)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const auto it = std::find_if(m_Devices.begin(), m_Devices.end(),
                                 [board](const auto& d) { return reinterpret_cast<DTHandle>(d.get()) == board; });
    if (it == m_Devices.end()) return kDTBadHandle;
    for (auto& s : (*it)->m_Subdevs) StopReader(s.get());
    const int r = comedi_close((*it)->m_pDev);
    m_Devices.erase(it);
    return r < 0 ? LastError() : kDTOk;
}

int CComediBoardLib::GetSubsystemCount(DTHandle board, int kind, unsigned& count)
{
    count = 0;
    auto* d = reinterpret_cast<cDevice*>(board);
    if (!d) return kDTBadHandle;
    const int n = comedi_get_n_subdevices(d->m_pDev);
    for (int i = 0; i < n; ++i)
        if (comedi_get_subdevice_type(d->m_pDev, unsigned(i)) == ComediSubdevType(kind)) ++count;
    return kDTOk;
}

// Hands out the first subdevice of the wanted kind, hence only element 0, and keeps it locked
// until ReleaseSubsystem.
int CComediBoardLib::GetSubsystem(DTHandle board, int kind, unsigned element, DTHandle& ss)
{
    ss = 0;
    auto* d = reinterpret_cast<cDevice*>(board);
    if (!d) return kDTBadHandle;
    const int index = comedi_find_subdevice_by_type(d->m_pDev, ComediSubdevType(kind), 0);
    if (index < 0 || element > 0) return kDTNotSupported;
    // Another program streaming from the subdevice holds it: the board is busy.
    if (comedi_lock(d->m_pDev, unsigned(index)) < 0) return comedi_errno() == EBUSY ? kDTBoardBusy : LastError();
    auto s = std::make_unique<cSubdev>();
    s->m_pDevice = d;
    s->m_nKind = kind;
    s->m_nIndex = unsigned(index);
    s->m_bLocked = true;
    ss = reinterpret_cast<DTHandle>(s.get());
    std::lock_guard<std::mutex> hold(m_Lock);
    d->m_Subdevs.push_back(std::move(s));
    return kDTOk;
}

// Finds the object by comparing addresses, without dereferencing the handle, so a zero or unknown
// value gives null. It takes m_Lock, which is not recursive, so callers must call it before they
// lock. The subsystem must not be released while another call still uses the pointer.
CComediBoardLib::cSubdev* CComediBoardLib::Sub(DTHandle ss) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    for (const auto& d : m_Devices)
        for (const auto& s : d->m_Subdevs)
            if (reinterpret_cast<DTHandle>(s.get()) == ss) return s.get();
    return nullptr;
}

int CComediBoardLib::ReleaseSubsystem(DTHandle ss)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    // The thread is joined before m_Lock is taken: ReadLoop needs the lock to finish a buffer, and
    // waiting for it with the lock held could block both.
    StopReader(s);
    if (s->m_bLocked) comedi_unlock(s->m_pDevice->m_pDev, s->m_nIndex);
    std::lock_guard<std::mutex> hold(m_Lock);
    // Buffers still queued belong to the subsystem and go with it; those taken through GetBuffer
    // are the caller's.
    for (cDTBuffer* b : s->m_Ready) delete b;
    for (cDTBuffer* b : s->m_Done) delete b;
    auto& v = s->m_pDevice->m_Subdevs;
    v.erase(std::remove_if(v.begin(), v.end(), [s](const auto& p) { return p.get() == s; }), v.end());
    return kDTOk;
}

// Derives the capabilities from comedi's subdevice flags and, for streaming subdevices, the
// command source mask. An unknown code gives value 0 with kDTOk, so it looks the same as a missing
// capability.
int CComediBoardLib::GetCaps(DTHandle ss, int code, unsigned& value)
{
    value = 0;
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    comedi_t* dev = s->m_pDevice->m_pDev;
    const int flags = comedi_get_subdevice_flags(dev, s->m_nIndex);
    if (flags < 0) return LastError();
    const int chans = comedi_get_n_channels(dev, s->m_nIndex);
    const bool streams = (flags & (SDF_CMD_READ | SDF_CMD_WRITE)) != 0;
    comedi_cmd mask{};
    const bool haveMask = streams && comedi_get_cmd_src_mask(dev, s->m_nIndex, &mask) >= 0;
    switch (code) {
    case kCapSEChannels: value = (flags & SDF_GROUND) || !(flags & SDF_DIFF) ? unsigned(std::max(chans, 0)) : 0; break;
    case kCapDIChannels:
        // A subdevice that offers both references needs two channels per differential input: 16
        // channels count as 16 single-ended or 8 differential. With SDF_DIFF alone all 16 are
        // differential.
        value = (flags & SDF_DIFF) ? unsigned(std::max(chans, 0) / ((flags & SDF_GROUND) ? 2 : 1)) : 0;
        break;
    case kCapChannelList: value = 1; break;
    case kCapTransferChannels: value = 1; break;
    case kCapSingleEnded: value = (flags & SDF_GROUND) || !(flags & SDF_DIFF) ? 1 : 0; break;
    case kCapDifferential: value = (flags & SDF_DIFF) ? 1 : 0; break;
    case kCapOffsetBinary: value = 1; break;
    case kCapExtTrig: value = haveMask && (mask.start_src & TRIG_EXT) ? 1 : 0; break;
    case kCapInternalClock: value = haveMask && (mask.scan_begin_src & TRIG_TIMER) ? 1 : 0; break;
    case kCapProgrammableGain: value = comedi_get_n_ranges(dev, s->m_nIndex, 0) > 1 ? 1 : 0; break;
    case kCapSingleValue: value = s->m_nKind == kDTSubsysDOut ? 1 : 0; break;
    case kCapPosting:
    case kCapBuffering: value = streams ? 1 : 0; break;
    case kCapListKind0: value = 1; break;
    default: value = 0;
    }
    return kDTOk;
}

int CComediBoardLib::GetCapsFloat(DTHandle ss, int code, double& value)
{
    value = 0.0;
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (code == kCapMinFrequency) {
        value = 1.0;
        return kDTOk;
    }
    if (code != kCapMaxFrequency) return kDTNotSupported;
    // The fastest scan of one channel the driver accepts.
    comedi_cmd cmd{};
    unsigned chan = CR_PACK(0, 0, AREF_GROUND);
    // Requests a scan period of 1 ns, far below what a board can do, so that the tests below raise
    // it to the driver's shortest.
    if (comedi_get_cmd_generic_timed(s->m_pDevice->m_pDev, s->m_nIndex, &cmd, 1, 1) < 0) return LastError();
    cmd.chanlist = &chan;
    cmd.chanlist_len = 1;
    comedi_command_test(s->m_pDevice->m_pDev, &cmd);
    comedi_command_test(s->m_pDevice->m_pDev, &cmd);
    // A scan of one channel cannot be shorter than its conversion, so the longer time counts: a
    // conversion of 4000 ns with a scan of 1000 ns gives 250000 Hz.
    const unsigned ns =
        cmd.convert_src == TRIG_TIMER ? std::max(cmd.convert_arg, cmd.scan_begin_arg) : cmd.scan_begin_arg;
    value = ns > 0 ? 1e9 / double(ns) : 0.0;
    return kDTOk;
}

// Appends to values without clearing it. A gain is the span of range 0 divided by the range's own
// span: spans of 20, 10 and 2 V give 1, 2 and 10. SetGainListEntry takes the position in this list
// as the range index.
int CComediBoardLib::GetCapsList(DTHandle ss, int code, std::vector<double>& values)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (code != kCapGainList) return kDTNotSupported;
    comedi_t* dev = s->m_pDevice->m_pDev;
    const int n = comedi_get_n_ranges(dev, s->m_nIndex, 0);
    const comedi_range* first = comedi_get_range(dev, s->m_nIndex, 0, 0);
    if (n < 1 || !first) return LastError();
    // The gain of a range is the span of the widest over its own.
    for (int r = 0; r < n; ++r)
        if (const comedi_range* rg = comedi_get_range(dev, s->m_nIndex, 0, unsigned(r)))
            values.push_back((first->max - first->min) / (rg->max - rg->min));
    return kDTOk;
}

int CComediBoardLib::GetResolution(DTHandle ss, unsigned& bits)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    const lsampl_t maxdata = comedi_get_maxdata(s->m_pDevice->m_pDev, s->m_nIndex, 0);
    if (maxdata == 0) return LastError();
    // maxdata is the highest code: 4095 gives log2(4096) = 12 bits.
    bits = unsigned(std::lround(std::log2(double(maxdata) + 1.0)));
    return kDTOk;
}

int CComediBoardLib::GetRange(DTHandle ss, double& maxVolts, double& minVolts)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    const comedi_range* r = comedi_get_range(s->m_pDevice->m_pDev, s->m_nIndex, 0, 0);
    if (!r) return LastError();
    maxVolts = r->max;
    minVolts = r->min;
    return kDTOk;
}

int CComediBoardLib::GetChannelType(DTHandle ss, int& type)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    type = s->m_nChanType;
    return kDTOk;
}

int CComediBoardLib::IsRunning(DTHandle ss, int& running)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    running = s->m_bRunning ? 1 : 0;
    return kDTOk;
}

// Gives the overall conversion rate as the last Config worked it out, or the initial 1000 Hz;
// SetClockFrequency alone does not change it.
int CComediBoardLib::GetClockFrequency(DTHandle ss, double& hz)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    hz = s->m_dActualHz;
    return kDTOk;
}

int CComediBoardLib::SetClockSource(DTHandle ss, int source)
{
    return !Sub(ss) ? kDTBadHandle : source == kDTClockInternal ? kDTOk : kDTNotSupported;
}

int CComediBoardLib::SetDataFlow(DTHandle ss, int flow)
{
    return !Sub(ss) ? kDTBadHandle : flow == kDTFlowContinuous || flow == kDTFlowSingleValue ? kDTOk : kDTBadValue;
}

int CComediBoardLib::SetTransferChannels(DTHandle ss, unsigned n)
{
    (void)n;
    return Sub(ss) ? kDTOk : kDTBadHandle;
}

int CComediBoardLib::SetTransferLatency(DTHandle ss, unsigned ms)
{
    (void)ms;
    return Sub(ss) ? kDTOk : kDTBadHandle;
}

int CComediBoardLib::SetClockFrequency(DTHandle ss, double hz)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (!(hz > 0.0)) return kDTBadValue;
    s->m_dRequestHz = hz;
    return kDTOk;
}

// ReadLoop calls the target on the streaming thread and reads it without a lock, so it must be set
// before Start.
int CComediBoardLib::SetNotifyTarget(DTHandle ss, DTNotifyFn target)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    s->m_Notify = std::move(target);
    return kDTOk;
}

int CComediBoardLib::SetTrigger(DTHandle ss, int trigger)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (trigger != kDTTrigSoftware && trigger != kDTTrigExternal) return kDTNotSupported;
    s->m_nTrigger = trigger;
    return kDTOk;
}

int CComediBoardLib::SetChannelType(DTHandle ss, int type)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    s->m_nChanType = type;
    return kDTOk;
}

// Resets the whole list to channel 0 and range 0, so the size has to be set before the entries.
// Zero is refused because Config divides by the length.
int CComediBoardLib::SetChannelListSize(DTHandle ss, unsigned n)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (n == 0) return kDTBadValue;
    s->m_List.assign(n, 0);
    s->m_Ranges.assign(n, 0);
    return kDTOk;
}

int CComediBoardLib::SetChannelListEntry(DTHandle ss, unsigned index, unsigned channel)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (index >= s->m_List.size()) return kDTBadValue;
    s->m_List[index] = channel;
    return kDTOk;
}

int CComediBoardLib::SetGainListEntry(DTHandle ss, unsigned index, double gain)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (index >= s->m_Ranges.size()) return kDTBadValue;
    std::vector<double> gains;
    if (GetCapsList(ss, kCapGainList, gains) != kDTOk) return kDTNotSupported;
    for (std::size_t r = 0; r < gains.size(); ++r)
        if (std::abs(gains[r] - gain) < 1e-6 * gain) {
            s->m_Ranges[index] = unsigned(r);
            return kDTOk;
        }
    return kDTBadValue;
}

// Finds the rate the driver can deliver for the present list and request, without starting
// anything. Start takes its timing from m_dActualHz, so Config must run after a change of list or
// rate and before Start.
int CComediBoardLib::Config(DTHandle ss)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (s->m_bRunning) return kDTRunning;
    if (s->m_nKind == kDTSubsysDOut) return kDTOk;
    // The clock the driver grants: one conversion per channel per scan.
    comedi_cmd cmd{};
    const unsigned n = unsigned(s->m_List.size());
    // The request covers all channels together: 1000 Hz over 4 channels is 250 scans per second, a
    // period of 4000000 ns.
    const double scanHz = s->m_dRequestHz / double(n);
    if (comedi_get_cmd_generic_timed(s->m_pDevice->m_pDev, s->m_nIndex, &cmd, n, unsigned(std::lround(1e9 / scanHz))) <
        0)
        return LastError();
    std::vector<unsigned> list(n);
    for (unsigned i = 0; i < n; ++i)
        list[i] = CR_PACK(s->m_List[i], s->m_Ranges[i], s->m_nChanType == kDTDifferential ? AREF_DIFF : AREF_GROUND);
    cmd.chanlist = list.data();
    cmd.chanlist_len = n;
    // The first test may adjust the timing arguments; the second checks the adjusted command, and
    // only a negative result is a failure.
    comedi_command_test(s->m_pDevice->m_pDev, &cmd);
    if (comedi_command_test(s->m_pDevice->m_pDev, &cmd) < 0) return LastError();
    s->m_dActualHz = cmd.scan_begin_arg > 0 ? 1e9 / double(cmd.scan_begin_arg) * double(n) : s->m_dRequestHz;
    return kDTOk;
}

// Builds the command afresh, as Config keeps none, issues it and then starts the thread that moves
// the samples. Output buffers must be queued beforehand, because their total length fixes when the
// output ends.
int CComediBoardLib::Start(DTHandle ss)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    if (s->m_bRunning) return kDTRunning;
    comedi_t* dev = s->m_pDevice->m_pDev;
    const unsigned n = unsigned(s->m_List.size());
    comedi_cmd cmd{};
    if (comedi_get_cmd_generic_timed(dev, s->m_nIndex, &cmd, n, unsigned(std::lround(1e9 * n / s->m_dActualHz))) < 0)
        return LastError();
    std::vector<unsigned> list(n);
    for (unsigned i = 0; i < n; ++i)
        list[i] = CR_PACK(s->m_List[i], s->m_Ranges[i], s->m_nChanType == kDTDifferential ? AREF_DIFF : AREF_GROUND);
    cmd.chanlist = list.data();
    cmd.chanlist_len = n;
    if (s->m_nTrigger == kDTTrigExternal) {
        cmd.start_src = TRIG_EXT;
        cmd.start_arg = 0;
    }
    if (s->m_nKind == kDTSubsysDA) {
        std::uint64_t total = 0;
        for (const cDTBuffer* b : s->m_Ready) total += b->m_nValid;
        cmd.stop_src = TRIG_COUNT;
        // The limit counts scans, not samples: two buffers of 1000 valid samples on 2 channels
        // give 2000 / 2 = 1000.
        cmd.stop_arg = unsigned(total / n);
        if (s->m_nTrigger == kDTTrigSoftware) {
            // The output is only armed by the command and waits for comedi_internal_trigger at the
            // end of this method.
            cmd.start_src = TRIG_INT;
            cmd.start_arg = 0;
        }
    } else {
        cmd.stop_src = TRIG_NONE;
        cmd.stop_arg = 0;
    }
    comedi_command_test(dev, &cmd);
    if (comedi_command(dev, &cmd) < 0) return LastError();
    s->m_bStop = false;
    // Set before the thread exists, so that a loop that ends at once cannot have its final false
    // overwritten.
    s->m_bRunning = true;
    s->m_Thread = std::thread([this, s] { ReadLoop(s); });
    if (s->m_nKind == kDTSubsysDA && s->m_nTrigger == kDTTrigSoftware) comedi_internal_trigger(dev, s->m_nIndex, 0);
    return kDTOk;
}

// Works on the front of m_Ready until it is full or written out, moves it to m_Done and takes the
// next. Notifications go out with m_Lock released, so that the target may call GetBuffer and
// PutBuffer. The loop ends on the stop flag, an empty queue or a failed transfer.
void CComediBoardLib::ReadLoop(cSubdev* s)
{
    // Input: fill the front ready buffer from the device file; output: write the ready buffers.
    const int fd = comedi_fileno(s->m_pDevice->m_pDev);
    const bool input = s->m_nKind == kDTSubsysAD;
    const DTHandle self = reinterpret_cast<DTHandle>(s);
    std::size_t offset = 0;
    while (!s->m_bStop) {
        cDTBuffer* b = nullptr;
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            if (!s->m_Ready.empty()) b = s->m_Ready.front();
        }
        if (!b) {
            if (s->m_Notify) s->m_Notify(input ? kDTInputOverrun : kDTQueueDone, self);
            break;
        }
        pollfd p{fd, short(input ? POLLIN : POLLOUT), 0};
        // The 50 ms limit bounds how long a stop request goes unnoticed while no data moves.
        if (::poll(&p, 1, 50) <= 0) continue;
        const std::size_t bytes = (input ? b->m_nSamples : b->m_nValid) * std::size_t(b->m_nBytes);
        const ssize_t r = input ? ::read(fd, b->m_Data.data() + offset, bytes - offset)
                                : ::write(fd, b->m_Data.data() + offset, bytes - offset);
        if (r <= 0) {
            if (r < 0 && errno == EINTR) continue;
            if (s->m_Notify) s->m_Notify(input ? kDTInputOverrun : kDTOutputUnderrun, self);
            break;
        }
        // A transfer may cover part of a buffer: with 4096 bytes wanted and 1000 moved, the next
        // pass continues at offset 1000 with 3096 left.
        offset += std::size_t(r);
        if (offset == bytes) {
            offset = 0;
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                if (input) b->m_nValid = b->m_nSamples;
                s->m_Ready.pop_front();
                s->m_Done.push_back(b);
            }
            if (s->m_Notify) s->m_Notify(kDTBufferDone, self);
        }
    }
    s->m_bRunning = false;
}

// Called on the streaming thread itself, as from a notification, it only sets the flags, because a
// thread cannot join itself; a later call from another thread then does the join.
void CComediBoardLib::StopReader(cSubdev* s)
{
    s->m_bStop = true;
    if (s->m_Thread.joinable() && s->m_Thread.get_id() != std::this_thread::get_id()) s->m_Thread.join();
    s->m_bRunning = false;
}

// Cancels the driver's command and then waits for the thread. Buffers still in m_Ready stay there
// until FlushBuffers passes them on.
int CComediBoardLib::Abort(DTHandle ss)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    const int r = comedi_cancel(s->m_pDevice->m_pDev, s->m_nIndex);
    StopReader(s);
    return r < 0 ? LastError() : kDTOk;
}

// Waiting buffers go behind those already done, in their order and with m_nValid unchanged.
int CComediBoardLib::FlushBuffers(DTHandle ss)
{
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    std::lock_guard<std::mutex> hold(m_Lock);
    while (!s->m_Ready.empty()) {
        s->m_Done.push_back(s->m_Ready.front());
        s->m_Ready.pop_front();
    }
    return kDTOk;
}

// An empty m_Done is no error: the result is kDTOk with a buffer handle of 0.
int CComediBoardLib::GetBuffer(DTHandle ss, DTHandle& buffer)
{
    buffer = 0;
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!s->m_Done.empty()) {
        buffer = reinterpret_cast<DTHandle>(s->m_Done.front());
        s->m_Done.pop_front();
    }
    return kDTOk;
}

// The subsystem owns the buffer from here until GetBuffer hands it back.
int CComediBoardLib::PutBuffer(DTHandle ss, DTHandle buffer)
{
    cSubdev* s = Sub(ss);
    if (!s || !buffer) return kDTBadHandle;
    std::lock_guard<std::mutex> hold(m_Lock);
    s->m_Ready.push_back(cDTBuffer::From(buffer));
    return kDTOk;
}

int CComediBoardLib::PutSingleValue(DTHandle ss, std::int32_t value, unsigned channel, double gain)
{
    (void)gain;
    cSubdev* s = Sub(ss);
    if (!s) return kDTBadHandle;
    comedi_t* dev = s->m_pDevice->m_pDev;
    if (s->m_nKind == kDTSubsysDOut) {
        // The line is made an output before each write; a nonzero value sets it to 1.
        comedi_dio_config(dev, s->m_nIndex, channel, COMEDI_OUTPUT);
        return comedi_dio_write(dev, s->m_nIndex, channel, value ? 1u : 0u) < 0 ? LastError() : kDTOk;
    }
    return comedi_data_write(dev, s->m_nIndex, channel, 0, AREF_GROUND, lsampl_t(value)) < 0 ? LastError() : kDTOk;
}

int CComediBoardLib::StartSimultaneous(const std::vector<DTHandle>& subsystems)
{
    (void)subsystems;
    return kDTNotSupported;
}

std::string CComediBoardLib::ErrorText(int status) const
{
    // Statuses from the base up came from LastError; the rest are looked up as common codes, and
    // one without a text is shown by its number.
    if (status >= kComediErrnoBase) return comedi_strerror(status - kComediErrnoBase);
    const std::string text = CommonErrorText(status);
    return text.empty() ? "Unknown error " + std::to_string(status) : text;
}
