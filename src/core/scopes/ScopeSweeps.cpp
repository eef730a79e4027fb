#include "scopes/ScopeSweeps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "doc/DataDoc.h"
#include "doc/EventSK.h"
#include "numerics/Rounding.h"
#include "scopes/ScopeGeometry.h"

std::vector<int> SelectSequenceSweeps(int numEvents, int start, int count, int everyNth)
{
    std::vector<int> out;
    const long long n = count == -1 ? numEvents : count;
    const long long step = std::max(1, everyNth);
    long long k = start;
    for (long long i = 0; i < n && k >= 1 && k <= numEvents; ++i, k += step) out.push_back(int(k - 1));
    return out;
}

int ScopeSweepSamples(double sweepDurMs, double sampleInterval)
{
    const double n = std::trunc(sweepDurMs / sampleInterval);
    // A duration beyond what an int counts is held to the largest count (the memory check refuses it).
    if (!(n < double(std::numeric_limits<int>::max() - 1))) return std::numeric_limits<int>::max();
    return std::max(0, int(n)) + 1;
}

int ScopeSweepOffset(double startReTrigMs, double sampleInterval)
{
    return numerics::RoundToInt(startReTrigMs / sampleInterval);
}

int ScopeSequenceColourIndex(int k, int numSweeps)
{
    return numSweeps <= 1 ? 0 : int((long long)k * 255 / (numSweeps - 1));
}

void CScopeSweeps::Clear()
{
    m_nSweeps = 0;
    m_bPreStart = false;
    m_Data = {};
    m_Highlight = {};
    m_Events.clear();
    m_Tags.clear();
    m_Colours.clear();
    m_EventColours.clear();
    m_SweepsByColour.clear();
}

void CScopeSweeps::ReadSweep(CDataDoc& doc, int start, int traces, int n, float* out)
{
    for (int t = 0; t < traces; ++t) ReadPaddedSweep(doc, t, start, n, out + std::size_t(t) * std::size_t(n));
}

bool CScopeSweeps::Gather(CDataDoc& doc, int chan, const std::vector<int>& events, int samples, int offset)
{
    Clear();
    m_nTraces = doc.GetNumTraces();
    m_nSamples = std::max(1, samples);
    const std::size_t perSweep = std::size_t(m_nTraces) * std::size_t(m_nSamples);
    if (events.empty() || perSweep == 0) return true;
    // The sizes are checked before they are multiplied: a sweep longer than memory is refused.
    if (perSweep > std::numeric_limits<std::size_t>::max() / sizeof(float) / (events.size() + 1)) return false;
    try {
        m_Data.resize(perSweep * events.size());
        m_Highlight.clear();
        m_Events = events;
        m_Tags.resize(events.size());
        m_Colours.resize(events.size());
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    m_nSweeps = int(events.size());
    for (int s = 0; s < m_nSweeps; ++s) {
        const CEventSK* e = doc.GetEvent(chan, events[std::size_t(s)]);
        const COLORREF c = e->GetColour();
        m_Colours[std::size_t(s)] = c;
        m_Tags[std::size_t(s)] = e->GetTag();
        auto it = std::find(m_EventColours.begin(), m_EventColours.end(), c);
        if (it == m_EventColours.end()) {
            m_EventColours.push_back(c);
            m_SweepsByColour.emplace_back();
            it = m_EventColours.end() - 1;
        }
        m_SweepsByColour[std::size_t(it - m_EventColours.begin())].push_back(s);
        const long long start = (long long)e->GetStart() + offset;
        if (s == 0) m_bPreStart = start < 0;
        const int start32 = int(std::clamp<long long>(start, std::numeric_limits<int>::min() / 2,
                                                       std::numeric_limits<int>::max() / 2));
        ReadSweep(doc, start32, m_nTraces, m_nSamples, m_Data.data() + Index(s, 0));
    }
    return true;
}

void CScopeSweeps::LoadHighlight(CDataDoc& doc, int chan, int idx, int offset)
{
    m_Highlight.clear();
    if (m_nSweeps == 0 || idx < 0 || idx >= doc.GetNumEvents(chan)) return;
    try {
        m_Highlight.resize(std::size_t(m_nTraces) * std::size_t(m_nSamples));
    } catch (const std::bad_alloc&) {
        m_Highlight = {};
        return;
    }
    const long long start = (long long)doc.GetEventStart(chan, idx) + offset;
    ReadSweep(doc, int(std::clamp<long long>(start, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2)),
              m_nTraces, m_nSamples, m_Highlight.data());
}

int AverageScopeSweeps(const CScopeSweeps& sweeps, int t, const std::vector<int>& which, std::vector<float>& mean,
                       std::vector<float>& sd)
{
    const int n = sweeps.NumSamples();
    mean.assign(std::size_t(n), 0.0f);
    sd.assign(std::size_t(n), -1.0f);
    const int count = int(which.size());
    if (count == 0) return 0;
    for (int j = 0; j < n; ++j) {
        double sum = 0.0, sumSq = 0.0;
        for (int s : which) {
            const double v = sweeps.Sweep(s, t)[j];
            sum += v;
            sumSq += v * v;
        }
        mean[std::size_t(j)] = float(sum / count);
        if (count >= 2) {
            const double var = (count * sumSq - sum * sum) / count / (count - 1);
            // NaN samples (past the recording's end) leave the s.d. NaN, as the mean.
            sd[std::size_t(j)] = std::isnan(var) ? std::numeric_limits<float>::quiet_NaN()
                                 : var >= 0.0   ? float(std::sqrt(var))
                                                : -1.0f;
        }
    }
    return count;
}

int PlusMinusScopeAverage(const CScopeSweeps& sweeps, int t, const std::vector<int>& which, std::vector<float>& out)
{
    const int n = sweeps.NumSamples();
    out.assign(std::size_t(n), 0.0f);
    const int even = int(which.size()) / 2 * 2;
    const int taken = even > 0 ? even : int(which.size());
    if (taken == 0) return 0;
    for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int k = 0; k < taken; ++k) {
            const double v = sweeps.Sweep(which[std::size_t(k)], t)[j];
            sum += (k % 2 == 0) ? v : -v;
        }
        out[std::size_t(j)] = float(sum / taken);
    }
    return even;
}

double ScopeInitialMean(const float* values, int n)
{
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += values[j];
    return n > 0 ? sum / n : 0.0;
}
