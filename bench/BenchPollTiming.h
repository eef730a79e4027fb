#pragma once
// The benchmarks' measure of Cancel's latency: a host whose progress records the longest time between
// two polls (from its start to the first poll and from the last poll to its end included), and the
// process's peak resident memory since a reset.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "support/ScriptedHost.h"

// A host whose progress records the longest time between two polls (from its start to the first
// poll and from the last poll to its end included): what the user waits for Cancel at most.
class CPollTimingHost : public CScriptedHost {
public:
    double maxGapMs = 0.0;
    double maxGapCpuMs = 0.0;   // the same in this thread's processor time (without waits for the processor)
    int progressCount = 0;      // progress windows begun
    // Where the longest gap in processor time ended: the position last set on the progress (-1 before
    // any), and whether it ended at the progress's end rather than at a poll.
    std::int64_t maxGapCpuAt = -1;
    bool maxGapCpuAtEnd = false;
    // The same for the longest gap in wall time.
    std::int64_t maxGapAt = -1;
    bool maxGapAtEnd = false;
    std::unique_ptr<IProgress> BeginProgress(const std::string&, bool) override
    {
        ++progressCount;
        return std::make_unique<cTimingProgress>(*this);
    }

private:
    struct cTimingProgress : IProgress {
        explicit cTimingProgress(CPollTimingHost& h) : host(h) {}
        ~cTimingProgress() override { Poll(true); }
        void SetText(const std::string&) override {}
        void SetRange(std::int64_t, std::int64_t) override {}
        void SetPos(std::int64_t p) override { pos = p; }
        bool Cancelled() override
        {
            Poll(false);
            return false;
        }
        static double CpuMs()
        {
            timespec ts{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
            return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
        }
        void Poll(bool atEnd)
        {
            const auto now = std::chrono::steady_clock::now();
            const double cpu = CpuMs();
            const double wall = std::chrono::duration<double, std::milli>(now - last).count();
            if (wall > host.maxGapMs) {
                host.maxGapMs = wall;
                host.maxGapAt = pos;
                host.maxGapAtEnd = atEnd;
            }
            if (cpu - lastCpu > host.maxGapCpuMs) {
                host.maxGapCpuMs = cpu - lastCpu;
                host.maxGapCpuAt = pos;
                host.maxGapCpuAtEnd = atEnd;
            }
            last = now;
            lastCpu = cpu;
        }
        CPollTimingHost& host;
        std::int64_t pos = -1;
        std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
        double lastCpu = CpuMs();
    };
};

// Resets the kernel's record of this process's peak resident memory (VmHWM) to what it holds now.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// VmHWM in MB: the peak resident memory since the last ResetPeakMemory.
inline double PeakMemoryMB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1.0;
}
