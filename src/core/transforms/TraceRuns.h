#pragma once
// Helpers of the whole-file transforms: the validity of sample positions walked forward through a
// trace's run list, and a forward reader of one trace in blocks.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "doc/DataDoc.h"

// Samples of a trace that the whole-file transforms read, work on and write at a time.
inline constexpr int kTransformBlock = 32768;

// Whether each position of a trace is valid, for positions asked in ascending order. The run list
// alternates valid and gap runs, beginning with a valid run (which may be 0).
class CRunCursor {
public:
    explicit CRunCursor(const CSegmentList& runs) : m_Runs(runs) { Settle(); }
    bool IsValid(std::int64_t pos)
    {
        while (m_Run < m_Runs.size() && pos >= m_End) {
            m_Start = m_End;
            ++m_Run;
            Settle();
        }
        return m_Run < m_Runs.size() && m_Run % 2 == 0;
    }
    // After IsValid(pos): every position from pos up to this one has the same answer.
    std::int64_t RunEnd() const { return m_Run < m_Runs.size() ? m_End : std::numeric_limits<std::int64_t>::max(); }

private:
    void Settle() { m_End = m_Start + (m_Run < m_Runs.size() ? m_Runs[m_Run] : 0); }
    const CSegmentList& m_Runs;
    std::size_t m_Run = 0;
    std::int64_t m_Start = 0, m_End = 0;
};

// Reads one trace of a document from a position on, sample by sample, through a buffer.
class CTraceReader {
public:
    CTraceReader(CDataDoc& doc, int trace, int start = 0) : m_Doc(doc), m_Trace(trace), m_Next(start)
    {
        m_Total = doc.GetNumSamples(trace);
    }
    float Next()
    {
        if (m_Index == m_Buffer.size()) Fill();
        return m_Index < m_Buffer.size() ? m_Buffer[m_Index++] : 0.0f;
    }
    // The next n samples into out (0 past the end), as n calls of Next would give.
    void Take(float* out, std::int64_t n)
    {
        while (n > 0) {
            if (m_Index == m_Buffer.size()) Fill();
            if (m_Index == m_Buffer.size()) {
                std::fill_n(out, n, 0.0f);
                return;
            }
            const std::int64_t k = std::min<std::int64_t>(n, std::int64_t(m_Buffer.size() - m_Index));
            std::copy_n(m_Buffer.data() + m_Index, k, out);
            m_Index += std::size_t(k);
            out += k;
            n -= k;
        }
    }
    void Skip(std::int64_t n)
    {
        const std::int64_t inBuffer = std::int64_t(m_Buffer.size() - m_Index);
        if (n <= inBuffer) {
            m_Index += std::size_t(n);
            return;
        }
        m_Next += n - inBuffer;
        m_Buffer.clear();
        m_Index = 0;
    }

private:
    void Fill()
    {
        m_Buffer.clear();
        m_Index = 0;
        const std::int64_t n = std::min<std::int64_t>(kChunk, std::int64_t(m_Total) - m_Next);
        if (n <= 0) return;
        m_Buffer.resize(std::size_t(n));
        m_Doc.ReadSamples(m_Trace, int(m_Next), int(n), m_Buffer.data());
        m_Next += n;
    }
    static constexpr std::int64_t kChunk = kTransformBlock;
    CDataDoc& m_Doc;
    int m_Trace;
    std::int64_t m_Next;
    int m_Total = 0;
    std::vector<float> m_Buffer;
    std::size_t m_Index = 0;
};

// Sample intervals [start, end), ascending and apart.
using CIntervalList = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The valid intervals of a run list.
inline CIntervalList ValidIntervalsOfRuns(const std::vector<int>& runs)
{
    CIntervalList out;
    std::int64_t pos = 0;
    for (std::size_t r = 0; r < runs.size(); pos += runs[r], ++r)
        if (r % 2 == 0 && runs[r] > 0) out.emplace_back(pos, pos + runs[r]);
    return out;
}

// The overlaps of two interval lists.
inline CIntervalList IntersectIntervals(const CIntervalList& a, const CIntervalList& b)
{
    CIntervalList out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const std::int64_t lo = std::max(a[i].first, b[j].first), hi = std::min(a[i].second, b[j].second);
        if (lo < hi) out.emplace_back(lo, hi);
        if (a[i].second < b[j].second) ++i;
        else ++j;
    }
    return out;
}

// The run list (valid first, possibly 0) of valid intervals within 0 .. total.
inline std::vector<int> RunsOfIntervals(const CIntervalList& valid, std::int64_t total)
{
    std::vector<int> runs;
    std::int64_t pos = 0;
    for (const auto& [lo, hi] : valid) {
        if (runs.empty() && lo > 0) runs.push_back(0);
        if (lo > pos) runs.push_back(int(lo - pos));
        runs.push_back(int(hi - lo));
        pos = hi;
    }
    if (runs.empty()) return {0, int(total)};
    if (pos < total) runs.push_back(int(total - pos));
    return runs;
}
