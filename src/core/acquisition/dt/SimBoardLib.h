#pragma once
// CSimBoardLib: a simulated acquisition board with the capabilities of a table (per subsystem: the
// capability codes, rates, gains, resolution and range), per-channel generators for the A/D, and a
// D/A that records every code it plays. Its clock is advanced by the caller (Advance: a number of
// A/D frames, the D/A in proportion to its own clock) or paced in real time by a thread of its own
// (SetPaced): from the wall clock, one whole A/D buffer when it is due; after a stall longer than
// a buffer (and 50 ms) the time lost is skipped, not made up in a burst. A full buffer goes to the
// done queue with kDTBufferDone; an A/D with no ready buffer left stops with kDTInputOverrun. One
// board; opening it twice reports it busy.
//
// The demonstration (the board the chooser offers, cSimDemonstration) runs by itself in real time
// from its opening to its closing, wires output k to input k, lets output 1 drive a nerve read on
// input 1, and pulses its external trigger input periodically.
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

#include "acquisition/dt/DTBoardLib.h"

struct cSimSubsysCaps {
    std::map<int, unsigned> m_Caps;   // integer capabilities (absent: 0)
    double m_dMaxHz = 0.0, m_dMinHz = 0.0;
    std::vector<double> m_Gains{1.0};
    unsigned m_nBits = 16;
    double m_dMaxVolts = 10.0, m_dMinVolts = -10.0;
};

struct cSimBoardSpec {
    std::string m_strName = "Simulated board (demonstration)";
    cSimSubsysCaps m_AD, m_DA, m_DOut;
    unsigned m_nADs = 1, m_nDAs = 1, m_nDOuts = 1;
    double m_dBaseClockHz = 0.0;   // 0: any frequency; else the base over a whole divisor
    bool m_bBusy = false;          // another program holds the board
};

// A nerve's answer to the stimulus of output 0, for the refractory protocol: when the trial pulse
// (the second pulse of the stimulus) evokes a spike, one input channel steps up from m_dLatencyMs
// after the trial pulse's onset to the sweep's end. It does when trial volts x Recovery(interval) >
// m_dThresholdVolts, the interval running from the first pulse's onset to the trial pulse's, and
// Recovery(t) = 1 - exp(-(t - d0) / tau) after d0 (0 before). Every input has a little noise,
// different in each sweep.
struct cSimRefractory {
    unsigned m_nChannel = 0;
    double m_dThresholdVolts = 2.0;
    double m_dD0Ms = 1.0, m_dTauMs = 4.0;
    double m_dLatencyMs = 2.0;
    std::int32_t m_nStepCodes = 3000, m_nNoiseCodes = 20;
    double Recovery(double intervalMs) const
    {
        return intervalMs <= m_dD0Ms ? 0.0 : 1.0 - std::exp(-(intervalMs - m_dD0Ms) / m_dTauMs);
    }
};

// The demonstration's wiring. Input k reads output k (the channel's gain applied) while the D/A runs
// with k in its list, from the D/A's start to the end of that A/D run; any other input gives a sine
// of (k + 1) x 5 Hz and 2.5 V. Every input has uniform noise of m_nNoiseCodes codes, new at each
// A/D start. The nerve (m_Nerve) answers each pulse of output 1 that reaches its threshold (the
// pulse's volts x Recovery(time since the last pulse that fired it) > threshold) with a half-sine
// of m_dSpikeVolts lasting m_dSpikeMs, m_dLatencyMs after the pulse's onset, on input
// m_Nerve.m_nChannel. The external trigger fires every m_dTriggerPeriodS seconds of the wall clock.
struct cSimDemonstration {
    cSimRefractory m_Nerve;
    double m_dSpikeVolts = 2.0, m_dSpikeMs = 3.0;
    std::int32_t m_nNoiseCodes = 200;
    double m_dTriggerPeriodS = 2.0;
    bool m_bRealTime = true;   // false: advanced by the caller, as any simulated board (tests)
};

// A stimulus the refractory answer saw at an A/D start: its pulses and whether it evoked a spike.
struct cSimStimulusSeen {
    int m_nPulses = 0;
    double m_dIntervalMs = 0.0, m_dTrialVolts = 0.0;
    bool m_bSpike = false;
};

class CSimBoardLib : public IDTBoardLib {
public:
    using Generator = std::function<std::int32_t(int channel, std::uint64_t frame)>;

    explicit CSimBoardLib(cSimBoardSpec spec);
    // The demonstration board: paced by itself while open, wired as demo says.
    CSimBoardLib(cSimBoardSpec spec, const cSimDemonstration& demo);
    ~CSimBoardLib() override;
    // 16 single-ended or 8 differential inputs and 2 outputs of 16 bits over +-10 V, 250 kHz,
    // gains 1, 2, 4 and 8, a digital output: every capability the recording uses.
    static cSimBoardSpec DemoBoard();
    cSimBoardSpec& Spec() { return m_Spec; }

    // The A/D code of a channel at a frame (default: a sine per channel with a little noise).
    void SetGenerator(Generator g);
    // Advances the clock by frames A/D frames (the D/A by as many of its own samples as that time
    // holds). Nothing happens in a subsystem that does not run.
    void Advance(std::uint64_t frames);
    // A thread advances the clock in real time while the A/D runs.
    void SetPaced(bool paced);
    // An A/D set to an external trigger waits for it.
    void FireTrigger();
    // The demonstration: its wiring; the code input channel gave at a frame of the last A/D run when
    // no output was wired to it; the A/D starts so far; the frames its clock skipped after stalls;
    // the wall-clock time of the last trigger that started the A/D (epoch 0 when none).
    bool IsDemonstration() const { return m_bDemo; }
    const cSimDemonstration& GetDemonstration() const { return m_Demo; }
    std::int32_t DemoSineCode(int channel, std::uint64_t frame) const;
    // The same for the A/D run number run (what GetADStarts gave while it ran).
    std::int32_t DemoSineCodeOfRun(int channel, std::uint64_t frame, std::uint64_t run) const;
    std::uint64_t GetADStarts() const;
    std::uint64_t GetSkippedFrames() const;
    std::chrono::steady_clock::time_point GetLastTriggerTime() const;
    // The refractory answer replaces the generator from the next A/D start.
    void SetRefractoryResponse(const cSimRefractory& r);
    std::vector<cSimStimulusSeen> GetStimuliSeen() const;
    // The next Start (or simultaneous start) fails with this status (0: none).
    void FailNextStart(int status) { m_nFailStart = status; }

    // What the D/A played, per channel, since the last ClearPlayed; its present level per channel
    // (the last code played or written); the values written to the digital output.
    std::vector<std::vector<std::int32_t>> GetPlayedCodes() const;
    void ClearPlayed();
    std::int32_t GetDALevel(unsigned channel) const;
    std::vector<std::int32_t> GetDigitalOutValues() const;
    double GetActualADClock() const;
    bool IsOpen() const { return m_bOpen; }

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
    struct cSubsys {
        int m_nKind = 0;
        const cSimSubsysCaps* m_pCaps = nullptr;
        bool m_bTaken = false;
        int m_nChanType = kDTSingleEnded;
        int m_nTrigger = kDTTrigSoftware;
        double m_dRequestHz = 1000.0, m_dActualHz = 1000.0;
        std::vector<unsigned> m_List{0};
        std::vector<double> m_Gains{1.0};
        bool m_bRunning = false;
        bool m_bWaitTrigger = false;
        std::deque<cDTBuffer*> m_Ready, m_Done;
        unsigned m_nFill = 0;           // samples of the front ready buffer filled or played
        std::uint64_t m_nSamples = 0;   // samples converted since the start
        double m_dOwed = 0.0;           // D/A samples due but not yet played
        DTNotifyFn m_Notify;
    };
    cSubsys* Sub(DTHandle ss) const;
    int OpenLocked(const std::string& name, DTHandle& board);
    double FrameRate(const cSubsys& s) const;
    int StartLocked(cSubsys& s);
    using Notices = std::vector<std::pair<DTNotifyFn, std::pair<int, DTHandle>>>;
    void AdvanceLocked(std::uint64_t frames, Notices& out);
    void Pace();
    // The refractory answer: reads the stimulus queued on the D/A when the A/D starts, and the
    // input code of a channel at a frame of the sweep.
    void ReadStimulusLocked();
    std::int32_t RefractoryCode(int channel, std::uint64_t frame) const;
    // The volts of one slot of the D/A's list, sample after sample, from its queued buffers; the
    // pulses in them (where a run away from 0 V begins, and its volts).
    std::vector<double> QueuedOutputVolts(unsigned slot) const;
    static std::vector<std::pair<std::size_t, double>> PulseOnsets(const std::vector<double>& volts);
    // The demonstration (SimBoardDemo.cpp): the wiring at a D/A start, and an input's code.
    void WireOutputsLocked();
    std::int32_t DemoInputCode(int channel, std::size_t slot, std::uint64_t frame) const;
    double DemoSineVolts(int channel, std::uint64_t frame) const;
    std::int32_t DemoNoise(int channel, std::uint64_t frame, std::uint64_t run) const;
    double DemoNerveVolts(std::uint64_t frame) const;
    // The A/D code of volts with noise codes added, within the converter's codes.
    std::int32_t VoltsToADCode(double volts, std::int32_t noise) const;
    double DACodeToVolts(std::int32_t code) const;
    std::chrono::steady_clock::time_point NextTriggerEdge(std::chrono::steady_clock::time_point now) const;

    cSimBoardSpec m_Spec;
    mutable std::mutex m_Lock;
    std::array<cSubsys, 3> m_Subs;   // A/D, D/A, digital output
    bool m_bOpen = false;
    Generator m_Gen;
    std::vector<std::vector<std::int32_t>> m_Played;
    std::array<std::int32_t, 2> m_DALevel{};
    std::vector<std::int32_t> m_DOutValues;
    int m_nFailStart = 0;
    bool m_bRefractory = false;
    cSimRefractory m_Refr;
    std::int64_t m_nSpikeFrame = -1;   // the step's first A/D frame in this sweep (-1: none)
    std::uint64_t m_nSweepNo = 0;
    std::vector<cSimStimulusSeen> m_Seen;
    std::uint64_t m_nADStarts = 0;
    // The demonstration: its wiring, the input fed by each output slot (-1: none), the A/D frame at
    // the D/A's start, the D/A codes of the span being advanced per slot (with the D/A frame of the
    // first) and each slot's level before it, and the nerve's firing frames in this run.
    bool m_bDemo = false;
    cSimDemonstration m_Demo;
    std::array<int, 16> m_LoopSlot{};
    std::uint64_t m_nDAStartFrame = 0;
    std::array<std::vector<std::int32_t>, 2> m_SpanCodes;
    std::array<std::uint64_t, 2> m_SpanFirst{};
    std::array<std::int32_t, 2> m_SpanBefore{};
    std::vector<std::uint64_t> m_NerveFrames;
    // Pacing.
    std::thread m_PaceThread;
    std::condition_variable m_PaceWake;
    bool m_bPaced = false, m_bQuit = false;
    std::uint64_t m_nSkippedFrames = 0;
    std::chrono::steady_clock::time_point m_OpenTime{}, m_LastTrigger{};
};
