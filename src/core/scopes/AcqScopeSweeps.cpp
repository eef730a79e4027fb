/*
 * Cuts recorded blocks into sweeps and hands each, trace by trace, to the caller's sink.
 * SetGeometry sizes the per-trace buffers and the scratch sweep that both forms fill, so it has to
 * run first. The free-running form keeps no samples between blocks, while the triggered form
 * leaves its buffers for the next call.
 */
#include "scopes/AcqScopeSweeps.h"

#include <algorithm>

void CAcqScopeSweeps::SetGeometry(int traces, int pre, int n)
{
    m_nPre = pre;
    m_nLength = std::max(1, n);
    m_Buffers.assign(std::size_t(std::max(0, traces)), boost::circular_buffer<float>(std::size_t(m_nLength)));
    m_Sweep.resize(std::size_t(m_nLength));
}

int CAcqScopeSweeps::ProcessFree(unsigned frames, const SampleFn& value, const SSweepSink& sink)
{
    // With a length of 100, 250 frames give two sweeps of 100, and 60 frames give one of 60.
    const unsigned m = std::min(frames, unsigned(m_nLength));
    if (m == 0) return 0;
    const unsigned groups = frames / m;
    for (unsigned g = 0; g < groups; ++g) {
        if (sink.begin) sink.begin();
        for (int t = 0; t < GetNumTraces(); ++t) {
            for (unsigned k = 0; k < m; ++k) m_Sweep[k] = value(t, int(g * m + k));
            if (sink.trace) sink.trace(t, m_Sweep.data(), int(m));
        }
    }
    return int(groups);
}

int CAcqScopeSweeps::ProcessTriggered(unsigned frames, const SampleFn& value, int trigTrace, float level, int direction,
                                      const SSweepSink& sink)
{
    const int traces = GetNumTraces();
    if (traces == 0) return 0;
    const bool canTrigger = trigTrace >= 0 && trigTrace < traces && m_nPre >= 0 && m_nPre <= m_nLength - 2;
    int sweeps = 0;
    for (unsigned i = 0; i < frames; ++i) {
        for (int t = 0; t < traces; ++t) m_Buffers[std::size_t(t)].push_back(value(t, int(i)));
        // All buffers are pushed and cleared together, so the first one's fill stands for the
        // rest.
        if (!canTrigger || !m_Buffers[0].full()) continue;
        const boost::circular_buffer<float>& r = m_Buffers[std::size_t(trigTrace)];
        const float a = r[std::size_t(m_nPre)], b = r[std::size_t(m_nPre + 1)];
        const bool hit = direction == 0 ? (a < level && level < b) : (a > level && level > b);
        if (!hit) continue;
        ++sweeps;
        if (sink.begin) sink.begin();
        for (int t = 0; t < traces; ++t) {
            boost::circular_buffer<float>& buf = m_Buffers[std::size_t(t)];
            // A ring may wrap in memory, so it is copied out flat; the next trace overwrites the
            // copy.
            std::copy(buf.begin(), buf.end(), m_Sweep.begin());
            if (sink.trace) sink.trace(t, m_Sweep.data(), int(buf.size()));
            buf.clear();
        }
    }
    return sweeps;
}
