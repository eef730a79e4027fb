#include "doc/TraceSearch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "doc/SampleReader.h"
#include "platform/Host.h"

namespace {

// Forward reading in blocks.
class CForwardReader {
public:
    CForwardReader(ISampleReader& doc, int trace) : m_doc(doc), m_trace(trace), m_buf(kBlock) {}
    float At(int pos)
    {
        if (!m_loaded || pos < m_first || std::int64_t(pos) >= std::int64_t(m_first) + kBlock) {
            m_first = pos;
            m_loaded = true;
            m_doc.ReadSamples(m_trace, pos, kBlock, m_buf.data());
        }
        return m_buf[std::size_t(pos - m_first)];
    }

private:
    static constexpr int kBlock = 4096;
    ISampleReader& m_doc;
    int m_trace;
    std::vector<float> m_buf;
    int m_first = 0;
    bool m_loaded = false;
};

void Track(float x, float* maxSeen, float* minSeen)
{
    if (maxSeen && x > *maxSeen)
        *maxSeen = x;
    if (minSeen && x < *minSeen)
        *minSeen = x;
}

}  // namespace

void FindPeaksAndTroughs(ISampleReader& doc, int trace, TurningPoints& peaks, TurningPoints& troughs, int start,
                         int end, bool confirm, IProgress* progress)
{
    peaks.clear();
    troughs.clear();
    peaks.reserve(1000);
    troughs.reserve(1000);
    if (end < 0)
        end = doc.GetNumSamples(trace);
    end = std::min(end, doc.GetNumSamples(trace));
    start = std::max(start, 0);
    if (start >= end)
        return;
    std::vector<float> s(std::size_t(end - start));
    doc.ReadSamples(trace, start, end - start, s.data());
    auto at = [&](int i) { return s[std::size_t(i - start)]; };

    int i = start + 1;
    float prev = at(start);
    while (i < end && at(i) == prev)
        ++i;
    if (i >= end)
        return;
    bool rising = at(i) > prev;
    std::size_t nextQuestion = 250000;
    while (i < end) {
        if (progress && i % 100000 == 0) {
            progress->SetPos(i);
            if (progress->Cancelled())
                return;
        }
        const float x = at(i);
        int turnAt = -1;
        float turnValue = prev;
        int next = i + 1;
        float nextPrev = x;
        if (x == prev) {
            // A flat run: read it to its end; a turn after it is placed at its middle.
            const int first = i - 1;
            int j = i;
            while (j < end && at(j) == prev)
                ++j;
            if (j >= end)
                break;
            const float y = at(j);
            if ((rising && y < prev) || (!rising && y > prev))
                turnAt = first + (j - 1 - first) / 2;
            next = j + 1;
            nextPrev = y;
        } else if ((rising && x < prev) || (!rising && x > prev)) {
            turnAt = i - 1;
        }
        if (turnAt >= 0) {
            (rising ? peaks : troughs).emplace_back(turnAt, turnValue);
            rising = !rising;
            if (confirm && peaks.size() == nextQuestion) {
                nextQuestion += 250000;
                const double percent = 100.0 * (i - start) / double(end - start);
                if (Host().MessageBox(StrFormat("You have found %d peaks and are %f %% through the file.\n"
                                                "OK to continue, CANCEL to quit.",
                                                int(peaks.size()), percent),
                                      MB_OKCANCEL | MB_ICONEXCLAMATION, "Warning") == IDCANCEL)
                    return;
            }
        }
        prev = nextPrev;
        i = next;
    }
}

namespace {

// One turn of the trace from pos, walking by step (+1 or -1): first past samples that keep to the
// first direction (sign +1: not falling, so up to a peak; -1: not rising), then past samples that go
// the other way until one turns back. Returns the first sample of the far extreme, or -1 when the
// data end first. Every sample read goes through track.
template <typename At, typename TrackFn>
int WalkOneTurn(At at, int pos, int step, int limit, int sign, TrackFn track)
{
    auto turnsBack = [sign](float x, float prev) { return sign > 0 ? x < prev : x > prev; };
    float prev = at(pos);
    track(prev);
    int i = pos + step;
    for (; i != limit; i += step) {   // with the first direction
        const float x = at(i);
        track(x);
        if (turnsBack(x, prev))
            break;
        prev = x;
    }
    if (i == limit)
        return -1;
    int extreme = i;
    prev = at(i);
    for (i += step; i != limit; i += step) {   // against it, until a sample turns back again
        const float x = at(i);
        track(x);
        if (turnsBack(prev, x))
            return extreme;
        if (turnsBack(x, prev))
            extreme = i;
        prev = x;
    }
    return -1;
}

void ResetSeen(float* maxSeen, float* minSeen)
{
    if (maxSeen)
        *maxSeen = -FLT_MAX;
    if (minSeen)
        *minSeen = FLT_MAX;
}

}  // namespace

int FindTroughAfterPeak(ISampleReader& doc, int pos, int trace, float* maxSeen, float* minSeen)
{
    ResetSeen(maxSeen, minSeen);
    const int n = doc.GetNumSamples(trace);
    if (pos < 0 || pos >= n)
        return -1;
    CForwardReader r(doc, trace);
    return WalkOneTurn([&](int i) { return r.At(i); }, pos, 1, n, 1,
                       [&](float x) { Track(x, maxSeen, minSeen); });
}

int FindTroughBeforePeak(ISampleReader& doc, int pos, int trace, float* maxSeen, float* minSeen)
{
    ResetSeen(maxSeen, minSeen);
    if (pos < 2 || pos >= doc.GetNumSamples(trace))
        return -1;
    return WalkOneTurn([&](int i) { return doc.ReadSample(trace, i); }, pos, -1, -1, 1,
                       [&](float x) { Track(x, maxSeen, minSeen); });
}

int FindPeakAfterTrough(ISampleReader& doc, int pos, int trace, float* value)
{
    const int n = doc.GetNumSamples(trace);
    if (pos < 0 || pos >= n)
        return -1;
    CForwardReader r(doc, trace);
    const int peak = WalkOneTurn([&](int i) { return r.At(i); }, pos, 1, n, -1, [](float) {});
    if (peak >= 0 && value)
        *value = r.At(peak);
    return peak;
}

void FindExtremeWindows(ISampleReader& doc, std::pair<int, int>& out, int trace, int width, int start, int count,
                        IProgress* progress, bool variance)
{
    out = {-1, -1};
    const int n = doc.GetNumSamples(trace);
    if (count < 0)
        count = n - start;
    count = std::min(count, n - start);
    if (width < 1 || start < 0 || count < width)
        return;
    CForwardReader r(doc, trace);
    std::vector<float> ring(static_cast<std::size_t>(width));
    float sum = 0.0f;
    for (int k = 0; k < width; ++k) {
        ring[std::size_t(k)] = r.At(start + k);
        sum += ring[std::size_t(k)];
    }
    auto value = [&]() {
        if (!variance)
            return double(sum);
        const double mean = double(sum) / width;
        double ss = 0.0;
        for (float x : ring)
            ss += (x - mean) * (x - mean);
        return ss;
    };
    double lo = value(), hi = lo;
    int loAt = 0, hiAt = 0;
    for (int k = 1; k + width <= count; ++k) {
        const int pos = start + k + width - 1;   // the sample entering the ring
        if (progress && pos % 1024 == 0) {
            progress->SetPos(pos);
            if (progress->Cancelled())
                return;
        }
        float& slot = ring[std::size_t((k - 1) % width)];
        sum -= slot;
        slot = r.At(pos);
        sum += slot;
        const double v = value();
        if (v < lo) {
            lo = v;
            loAt = k;
        }
        if (v > hi) {
            hi = v;
            hiAt = k;
        }
    }
    out = {start + loAt, start + hiAt};
}

float GetTraceAreaRelative(ISampleReader& doc, double startTime, double endTime, int trace, float base)
{
    const double dt = doc.GetSampleInterval();
    const int n = numerics::RoundToInt((endTime - startTime) / dt);
    const int first = doc.TimeToSample(startTime);
    if (n <= 0)
        return 0.0f;
    CForwardReader r(doc, trace);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += r.At(first + i) - base;
    return float(sum * dt);
}

int FindHalfAreaPosition(ISampleReader& doc, int start, int end, int trace)
{
    if (end - start < 2)
        return start;
    CForwardReader r(doc, trace);
    double total = 0.0;
    for (int i = start; i < end; ++i)
        total += std::fabs(double(r.At(i)));
    double running = 0.0;
    for (int i = start; i < end; ++i) {
        running += std::fabs(double(r.At(i)));
        if (running >= total / 2)
            return i;
    }
    return end - 1;
}

int GetNumOctaves(const ISampleReader& doc, double startTime, double endTime)
{
    const long long n = (long long)numerics::RoundToInt((endTime - startTime) / doc.GetSampleInterval()) + 1;
    int k = 0;
    while (k < 62 && (1LL << (k + 1)) <= n)
        ++k;
    return k;
}
