#pragma once
// CAcqScopeSweeps: turns the blocks of a running recording into the sweeps of the recording scope.
// Free-running, a block is cut into consecutive sweeps of n frames (a shorter block is one short
// sweep; the frames after the last whole sweep are not shown). Triggered, the last n samples of
// every trace are kept in a circular buffer, and a sweep is made each time the trigger trace
// crosses the level between buffer positions p and p + 1 (p the pre-trigger count) in the chosen
// direction; equality never triggers. A sweep empties the buffers, so sweeps never overlap, and
// samples left at the end of a block carry over to the next.
//
// The triggered form needs 0 <= p <= n - 2; outside that (a positive start, or a start of a whole
// duration or more before the trigger) it never triggers rather than reading outside the buffer.
#include <boost/circular_buffer.hpp>
#include <functional>
#include <vector>

class CAcqScopeSweeps {
public:
    // The value of trace t at frame i of the block being processed.
    using SampleFn = std::function<float(int t, int i)>;
    // A sweep is being drawn: begin(), then trace(t, values, count) for every trace in order.
    struct SSweepSink {
        std::function<void()> begin;
        std::function<void(int t, const float* values, int count)> trace;
    };

    // traces traces, pre-trigger count pre, sweep length n (at least 1): empties the buffers.
    void SetGeometry(int traces, int pre, int n);
    int GetNumTraces() const { return int(m_Buffers.size()); }
    int GetPreTrigger() const { return m_nPre; }
    int GetLength() const { return m_nLength; }

    // The free-running form; returns the sweeps made.
    int ProcessFree(unsigned frames, const SampleFn& value, const SSweepSink& sink);
    // The triggered form (direction 0 rising, 1 falling); returns the sweeps made.
    int ProcessTriggered(unsigned frames, const SampleFn& value, int trigTrace, float level, int direction,
                         const SSweepSink& sink);

private:
    std::vector<boost::circular_buffer<float>> m_Buffers;
    std::vector<float> m_Sweep;
    int m_nPre = 0;
    int m_nLength = 1;
};
