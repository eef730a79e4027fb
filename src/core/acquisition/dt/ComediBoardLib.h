#pragma once
// CComediBoardLib: the boards of the comedi drivers (/dev/comedi0, ...), through comedilib. The
// analogue input and output subdevices stream through comedi commands: a reader thread fills the
// queued input buffers from the device file and reports each one done; the output's queued buffers
// are written to the device before its command starts. The input is offset binary, as comedi gives
// every sample.
#include <atomic>
#include <deque>
#include <thread>

#include "acquisition/dt/DTBoardLib.h"

class CComediBoardLib : public IDTBoardLib {
public:
    // Statuses of this library beyond the shared ones: kComediErrnoBase + comedi's error number.
    static constexpr int kComediErrnoBase = 1000;

    CComediBoardLib();
    ~CComediBoardLib() override;
    // The device files /dev/comedi<N> of this machine (dir: where to look).
    static std::vector<std::string> FindDevices(const std::string& dir = "/dev");

    int EnumBoards(std::vector<std::string>& names) override;
    int OpenBoard(const std::string& name, DTHandle& board) override;
    int CloseBoard(DTHandle board) override;
    int GetSubsystemCount(DTHandle board, int kind, unsigned& count) override;
    int GetSubsystem(DTHandle board, int kind, unsigned element, DTHandle& ss) override;
    int ReleaseSubsystem(DTHandle ss) override;
    int GetCaps(DTHandle ss, int code, unsigned& value) override;
    int GetCapsFloat(DTHandle ss, int code, double& value) override;
    int GetCapsList(DTHandle ss, int code, std::vector<double>& values) override;
    int GetResolution(DTHandle ss, unsigned& bits) override;
    int GetRange(DTHandle ss, double& maxVolts, double& minVolts) override;
    int GetChannelType(DTHandle ss, int& type) override;
    int IsRunning(DTHandle ss, int& running) override;
    int GetClockFrequency(DTHandle ss, double& hz) override;
    int SetClockSource(DTHandle ss, int source) override;
    int SetDataFlow(DTHandle ss, int flow) override;
    int SetTransferChannels(DTHandle ss, unsigned n) override;
    int SetTransferLatency(DTHandle ss, unsigned ms) override;
    int SetClockFrequency(DTHandle ss, double hz) override;
    int SetNotifyTarget(DTHandle ss, DTNotifyFn target) override;
    int SetTrigger(DTHandle ss, int trigger) override;
    int SetChannelType(DTHandle ss, int type) override;
    int SetChannelListSize(DTHandle ss, unsigned n) override;
    int SetChannelListEntry(DTHandle ss, unsigned index, unsigned channel) override;
    int SetGainListEntry(DTHandle ss, unsigned index, double gain) override;
    int Config(DTHandle ss) override;
    int Start(DTHandle ss) override;
    int Abort(DTHandle ss) override;
    int FlushBuffers(DTHandle ss) override;
    int GetBuffer(DTHandle ss, DTHandle& buffer) override;
    int PutBuffer(DTHandle ss, DTHandle buffer) override;
    int PutSingleValue(DTHandle ss, std::int32_t value, unsigned channel, double gain) override;
    int StartSimultaneous(const std::vector<DTHandle>& subsystems) override;
    std::string ErrorText(int status) const override;

private:
    struct cDevice;
    struct cSubdev;
    // The status of comedi's last error (its errno), or fallback when it has none.
    static int LastError(int fallback = kDTDeviceError);
    cSubdev* Sub(DTHandle ss) const;
    void ReadLoop(cSubdev* s);
    void StopReader(cSubdev* s);

    std::vector<std::unique_ptr<cDevice>> m_Devices;
    mutable std::mutex m_Lock;
};
