#pragma once
// IDTBoardLib: the board library that the board host (CDTHost) drives: boards, their A/D, D/A and
// digital-output subsystems, capability queries, set-up, buffer queues and notifications. Every
// call returns a status, 0 for success; ErrorText gives the library's words for a failure.
// Two libraries: comedi devices (CComediBoardLib) and a simulated board (CSimBoardLib).
//
// Buffers: a subsystem keeps a ready queue (buffers it may fill or play) and a done queue (buffers
// it filled or played). Notifications are delivered to the target function of the subsystem from
// the library's own thread; the host turns them into events of its board thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using DTHandle = std::uintptr_t;   // board, subsystem or buffer; 0 is none

enum EDTSubsystem : int { kDTSubsysAD = 0, kDTSubsysDA = 1, kDTSubsysDOut = 3 };

// Set-up values.
enum EDTValue : int {
    kDTClockInternal = 400,
    kDTFlowContinuous = 800,
    kDTFlowSingleValue = 801,
    kDTTrigSoftware = 300,
    kDTTrigExternal = 301,
    kDTTrigExternalAlt = 306,
    kDTSingleEnded = 100,
    kDTDifferential = 101,
    kDTOffsetBinary = 200,
    kDTTwosComplement = 201,
};

// Capability codes.
enum EDTCap : int {
    kCapSEChannels = 0,
    kCapDIChannels = 1,
    kCapChannelList = 2,
    kCapTransferChannels = 6,
    kCapExtTrigAlt = 9,
    kCapSingleEnded = 12,
    kCapDifferential = 13,
    kCapOffsetBinary = 14,
    kCapTwosComplement = 15,
    kCapExtTrig = 17,
    kCapInternalClock = 24,
    kCapProgrammableGain = 32,
    kCapSingleValue = 36,
    kCapPosting = 40,
    kCapSimultaneousStart = 51,
    kCapSimultaneousSH = 54,
    kCapListKind0 = 55,
    kCapListKind1 = 56,
    kCapListKind2 = 57,
    kCapMaxFrequency = 61,   // floating
    kCapMinFrequency = 62,   // floating
    kCapBuffering = 91,
    kCapGainList = 102,   // the list of gains
};

// Notifications (the subsystem's handle comes with them).
enum EDTNotice : int {
    kDTOutputUnderrun = 0x465,
    kDTInputOverrun = 0x466,
    kDTBufferDone = 0x467,
    kDTQueueDone = 0x468,
};
using DTNotifyFn = std::function<void(int notice, DTHandle subsystem)>;

// Statuses the libraries share (others are their own).
enum EDTStatus : int {
    kDTOk = 0,
    kDTBadHandle = 1,
    kDTNoSuchBoard = 2,
    kDTBoardBusy = 3,
    kDTNotSupported = 4,
    kDTBadValue = 5,
    kDTRunning = 6,
    kDTNoMemory = 7,
    kDTNotConfigured = 8,
    kDTDeviceError = 9,
};

class IDTBoardLib {
public:
    virtual ~IDTBoardLib() = default;

    // Boards.
    virtual int EnumBoards(std::vector<std::string>& names) = 0;
    virtual int OpenBoard(const std::string& name, DTHandle& board) = 0;
    virtual int CloseBoard(DTHandle board) = 0;
    virtual int GetSubsystemCount(DTHandle board, int kind, unsigned& count) = 0;
    virtual int GetSubsystem(DTHandle board, int kind, unsigned element, DTHandle& ss) = 0;
    virtual int ReleaseSubsystem(DTHandle ss) = 0;

    // Queries.
    virtual int GetCaps(DTHandle ss, int code, unsigned& value) = 0;
    virtual int GetCapsFloat(DTHandle ss, int code, double& value) = 0;
    virtual int GetCapsList(DTHandle ss, int code, std::vector<double>& values) = 0;
    virtual int GetResolution(DTHandle ss, unsigned& bits) = 0;
    virtual int GetRange(DTHandle ss, double& maxVolts, double& minVolts) = 0;
    virtual int GetChannelType(DTHandle ss, int& type) = 0;
    virtual int IsRunning(DTHandle ss, int& running) = 0;
    virtual int GetClockFrequency(DTHandle ss, double& hz) = 0;

    // Set-up; Config applies what was set.
    virtual int SetClockSource(DTHandle ss, int source) = 0;
    virtual int SetDataFlow(DTHandle ss, int flow) = 0;
    virtual int SetTransferChannels(DTHandle ss, unsigned n) = 0;
    virtual int SetTransferLatency(DTHandle ss, unsigned ms) = 0;
    virtual int SetClockFrequency(DTHandle ss, double hz) = 0;
    virtual int SetNotifyTarget(DTHandle ss, DTNotifyFn target) = 0;
    virtual int SetTrigger(DTHandle ss, int trigger) = 0;
    virtual int SetChannelType(DTHandle ss, int type) = 0;
    virtual int SetChannelListSize(DTHandle ss, unsigned n) = 0;
    virtual int SetChannelListEntry(DTHandle ss, unsigned index, unsigned channel) = 0;
    virtual int SetGainListEntry(DTHandle ss, unsigned index, double gain) = 0;
    virtual int Config(DTHandle ss) = 0;

    // Running.
    virtual int Start(DTHandle ss) = 0;
    virtual int Abort(DTHandle ss) = 0;
    // Moves every buffer of the ready queue to the done queue.
    virtual int FlushBuffers(DTHandle ss) = 0;
    // The oldest done buffer (0 when none).
    virtual int GetBuffer(DTHandle ss, DTHandle& buffer) = 0;
    virtual int PutBuffer(DTHandle ss, DTHandle buffer) = 0;
    // Writes one value at once (an output's level, a digital line).
    virtual int PutSingleValue(DTHandle ss, std::int32_t value, unsigned channel, double gain) = 0;
    // Starts the subsystems together.
    virtual int StartSimultaneous(const std::vector<DTHandle>& subsystems) = 0;

    virtual std::string ErrorText(int status) const = 0;

    // Buffers of samples of 2 or 4 bytes.
    virtual int AllocBuffer(unsigned samples, unsigned bytesPerSample, DTHandle& buffer);
    virtual int FreeBuffer(DTHandle buffer);
    virtual int GetBufferData(DTHandle buffer, void*& data);
    virtual int GetValidSamples(DTHandle buffer, unsigned& valid);
    virtual int SetValidSamples(DTHandle buffer, unsigned valid);
    virtual int CopyBuffer(DTHandle buffer, void* dest, unsigned samples);

protected:
    // The text of the shared statuses ("" for another).
    static std::string CommonErrorText(int status);
};

// A buffer of the libraries (the handle is its address).
struct cDTBuffer {
    std::vector<std::uint8_t> m_Data;
    unsigned m_nSamples = 0;
    unsigned m_nBytes = 2;
    unsigned m_nValid = 0;
    static cDTBuffer* From(DTHandle h) { return reinterpret_cast<cDTBuffer*>(h); }
};

// The libraries the board chooser offers: comedi's devices, then the simulated board.
std::vector<IDTBoardLib*> DTBoardLibs();
// Replaces the simulated board the chooser offers (tests give their own); null restores the default.
class CSimBoardLib;
void SetDTSimBoard(CSimBoardLib* lib);
CSimBoardLib& DTSimBoard();
