/*
 * Turns the events of a channel into a matrix of spike waveforms and supplies the figures by which
 * sorting compares them. ReadSpikes cuts one window per event, optionally moved so that the peaks
 * coincide, and SpikeScores reduces such windows to three scores each. The CSpikeSorter methods
 * work on members filled beforehand: CalcNoiseVariance needs the spikes, their positions and the
 * trace, and its results must be in place before ResidualVarianceRatio, GetZeroedTemplate and
 * BuildMixtureLibrary, which read the variance or the mean.
 */
#include "sorting/SpikeSorter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/EventChan.h"
#include "doc/EventMeasures.h"
#include "doc/SampleReader.h"
#include "numerics/PrincipalComponents.h"
#include "numerics/RunningStats.h"
#include "sorting/SpikeShape.h"

namespace {

// count samples of trace from start; outside the recording 0.
std::valarray<float> ReadWindow(ISampleReader& doc, int trace, int start, int count)
{
    std::valarray<float> x(static_cast<std::size_t>(count));
    doc.ReadSamples(trace, start, count, std::begin(x));
    // A single NaN or infinity could spread through the interpolation and upset the peak search,
    // so such samples become 0 as well.
    for (float& v : x)
        if (!std::isfinite(v)) v = 0.0f;
    return x;
}

}   // namespace

CSharedFloatMatrix SpikeScores(const CSharedFloatMatrix& spikes, int first, int count, IProgress* progress)
{
    const int rows = int(spikes.GetNumRows());
    const int cols = int(spikes.GetNumCols());
    // The column range is pulled into the matrix: with 31 columns, first 28 and count 10 leave
    // columns 28 to 30.
    first = std::clamp(first, 0, std::max(cols - 1, 0));
    count = std::clamp(count, 0, cols - first);
    CSharedFloatMatrix scores(std::uint32_t(rows), 3);
    if (rows < 1 || count < 1) return scores;
    std::vector<double> table(std::size_t(rows) * std::size_t(count));
    for (int i = 0; i < rows; ++i) {
        const float* row = spikes.GetElementPtr(std::uint32_t(i), std::uint32_t(first));
        for (int j = 0; j < count; ++j) table[std::size_t(i) * std::size_t(count) + std::size_t(j)] = row[j];
    }
    const numerics::cCentredPCA pca = numerics::CentredPCA(table, rows, count, 3, progress);
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < pca.comps; ++k) scores[std::uint32_t(i)][std::uint32_t(k)] = float(pca.Score(i, k));
    return scores;
}

// Without alignment, peaks and minPeak stay untouched. With it, the cache is judged by its length
// alone, so the caller must empty peaks when the channel or the trace changes.
cSpikeReadResult ReadSpikes(ISampleReader& doc, const CEventChan& chan, const cSpikeReadSettings& s,
                            std::vector<int>& peaks, float& minPeak)
{
    const int events = chan.GetNumEvents();
    const int n = s.count < 0 ? events : std::min(s.count, events);
    const int D = s.duration, P = s.preTrig;
    cSpikeReadResult r;
    r.spikes = CSharedFloatMatrix(std::uint32_t(std::max(n, 0)), std::uint32_t(D));
    r.positions.resize(static_cast<std::size_t>(std::max(n, 0)));
    if (!s.alignPeaks) {
        for (int i = 0; i < n; ++i) {
            const int pos = chan.GetEventStart(i);
            r.positions[std::size_t(i)] = pos;
            r.spikes.Row(std::uint32_t(i)) = ReadWindow(doc, s.trace, std::max(pos + P, 0), D);
        }
        return r;
    }
    const int m = 1 << std::clamp(s.multIndex, 0, 5), h = m / 2;
    if (int(peaks.size()) < n) {
        peaks.assign(static_cast<std::size_t>(n), 0);
        minPeak = std::numeric_limits<float>::max();
        for (int i = 0; i < n; ++i) {
            float value = 0.0f;
            const int at = FindEventPeak(doc, chan, i, &value, s.trace);
            // An event without a peak stands at its own start and does not enter minPeak, which
            // stays at the largest float if no event has one.
            peaks[std::size_t(i)] = at < 0 ? chan.GetEventStart(i) : at;
            if (at >= 0) minPeak = std::min(minPeak, value);
        }
    }
    // The interpolated stretch is a power of two long and has room for a sample on either side of
    // the window: D = 31 needs 33 and gets 64.
    int B = 1;
    while (B < D + 2) B *= 2;
    std::vector<char> duplicate(static_cast<std::size_t>(std::max(n, 0)), 0);
    for (int i = 0; i < n; ++i) {
        int pos = peaks[std::size_t(i)];
        const std::valarray<float> x = ReadWindow(doc, s.trace, std::max(pos + P - 1, 0), B);
        std::valarray<float> row(static_cast<std::size_t>(D));
        if (m == 1) {
            row = x[std::slice(1, std::size_t(D), 1)];
        } else {
            const std::valarray<float> u = InterpolateTapered(x, m);
            const int len = int(u.size());
            // x begins one sample before the window, so the expected peak is sample 1 - P, and q
            // is its place in u. With P = -15 and m = 16, q is 16 * 16 + 8 = 264 and the search
            // runs from 248 to 279. Equal maxima keep the earliest.
            const int q = (1 - P) * m + h;
            int best = -1;
            for (int k = std::max(q - m, 0); k <= std::min(q + m - 1, len - 1); ++k)
                if (best < 0 || u[std::size_t(k)] > u[std::size_t(best)]) best = k;
            // e is the peak's shift in steps of 1/m sample. Past half a sample the stored position
            // moves to the neighbour: with m = 16, e = 9 adds 1 while e = 8 leaves pos alone.
            const int e = best < 0 ? 0 : best - q;
            if (e < -h)
                --pos;
            else if (e > h)
                ++pos;
            // The maximum moved to q, then every m-th interpolated sample from h.
            for (int j = 0; j < D; ++j) {
                // Column -P receives q + e, the maximum itself, which is what lines the rows up:
                // with P = -15, m = 16 and e = 3, j = 15 gives 8 + 256 + 3 = 267.
                const int k = h + (j + 1) * m + e;
                row[std::size_t(j)] = k >= 0 && k < len ? u[std::size_t(k)] : 0.0f;
            }
        }
        r.positions[std::size_t(i)] = pos;
        r.spikes.Row(std::uint32_t(i)) = row;
        // The comparison includes a predecessor that is itself a duplicate, so positions 100, 100,
        // 100 keep only the first.
        if (i >= 1 && pos == r.positions[std::size_t(i - 1)]) duplicate[std::size_t(i)] = 1;
    }
    r.duplicates = int(std::count(duplicate.begin(), duplicate.end(), 1));
    if (r.duplicates > 0) {
        // After this, row i need no longer belong to event i or to peaks[i]; positions is
        // compacted in step with the rows.
        CSharedFloatMatrix kept(std::uint32_t(n - r.duplicates), std::uint32_t(D));
        std::valarray<int> keptPos(static_cast<std::size_t>(n - r.duplicates));
        std::uint32_t k = 0;
        for (int i = 0; i < n; ++i) {
            if (duplicate[std::size_t(i)]) continue;
            kept.Row(k) = std::valarray<float>(r.spikes.Row(std::uint32_t(i)));
            keptPos[k++] = r.positions[std::size_t(i)];
        }
        r.spikes = kept;
        r.positions = keptPos;
    }
    return r;
}

// The arguments count channels from 0 and the text from 1. With first = 995, four channels end at
// 998 and pass, while five are refused as 996 to 1000. A count below 1 is checked as one channel.
std::string CheckDestinationChannels(int first, int count)
{
    if (first < 0) return "There is no destination event channel. Choose an empty event channel for the sorted spikes.";
    const int last = first + std::max(count, 1) - 1;
    if (last > 998)
        return "The sorted spikes need event channels " + std::to_string(first + 1) + " to " +
               std::to_string(last + 1) +
               ", beyond the last event channel (999). Choose an earlier destination channel.";
    return "";
}

// Each gap runs from the end of one window to the start of the next: positions 100 and 200 with
// m_PreTrig = -15 and 31 columns give samples 116 to 184. Positions must ascend; touching or
// overlapping windows give a count of 0 or less and are skipped.
void CSpikeSorter::CalcNoiseVariance(ISampleReader& doc)
{
    numerics::RunningStats stats;
    const int C = int(m_Spikes.GetNumCols()), rows = int(m_Spikes.GetNumRows());
    constexpr int kMaxNoiseSamples = 2000;
    std::vector<float> gap;
    for (int i = 1; i < rows && stats.GetCount() < kMaxNoiseSamples; ++i) {
        const int from = m_SpikePos[std::size_t(i - 1)] + m_PreTrig + C, to = m_SpikePos[std::size_t(i)] + m_PreTrig;
        const int count = std::min(to - from, kMaxNoiseSamples - stats.GetCount());
        if (count <= 0) continue;
        gap.resize(static_cast<std::size_t>(count));
        doc.ReadSamples(m_Trace, from, count, gap.data());
        for (float v : gap) stats.Add(v);
    }
    const double n = stats.GetCount();
    m_NoiseMean = float(stats.GetSum() / n);
    m_NoiseVar = float(stats.Variance());
}

// The variance is taken about the mean of the difference, so a constant offset between the two
// does not count. Both arrays must have the same length, and a difference that is only noise gives
// about 1.
float CSpikeSorter::ResidualVarianceRatio(const std::valarray<float>& waveform,
                                          const std::valarray<float>& reference) const
{
    const std::valarray<float> d = waveform - reference;
    float mean = 0.0f, var = 0.0f;
    ValarrayMeanVariance(d, mean, var);
    return var / m_NoiseVar;
}

std::valarray<float> CSpikeSorter::GetZeroedTemplate(int k) const
{
    const cCluster& c = m_Clusters[std::size_t(k)];
    std::valarray<float> out(0.0f, std::size_t(std::max(m_MatchLen, 0)));
    for (int j = 0; j < m_MatchLen; ++j) {
        const int col = m_MatchStart + j;
        // Columns outside the template stay 0, which after the subtraction means the noise level,
        // not a signal of zero volts.
        if (col >= c.m_iTmplStartRelDisp && col < c.m_iTmplStartRelDisp + c.m_nTmplSamp &&
            std::size_t(col) < c.m_vfFullTmpl.size())
            out[std::size_t(j)] = c.m_vfFullTmpl[std::size_t(col)] - m_NoiseMean;
    }
    return out;
}

void CSpikeSorter::BuildMixtureLibrary(IProgress* progress)
{
    cMixtureInput in;
    // The position in zeroed is the cluster index, so a cluster whose template misses the window
    // still gets its all-zero entry.
    for (int k = 0; k < int(m_Clusters.size()); ++k) in.zeroed.push_back(GetZeroedTemplate(k));
    in.matchStart = m_MatchStart;
    in.preTrig = m_PreTrig;
    in.noiseMean = m_NoiseMean;
    in.peakThresh = m_PeakThresh;
    in.maxComponents = m_MaxComponents;
    m_Library.Build(in, progress);
    m_bBusy = false;
}
