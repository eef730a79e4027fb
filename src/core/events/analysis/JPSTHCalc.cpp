// The JPSTH arithmetic: per-stimulus windows of N bins of b samples starting P bins before each
// stimulus; every pair of a target and a reference event of one window counts once.
#include "events/analysis/JPSTHCalc.h"

#include <algorithm>
#include <boost/math/distributions/poisson.hpp>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <valarray>

#include "doc/DataDoc.h"
#include "filters/Smoothers.h"
#include "numerics/Rounding.h"
#include "numerics/RunningStats.h"
#include "platform/Host.h"

namespace {

int JpsthClampInt(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Where the search of one channel resumes: the last event counted (the analysis's rule), and the
// first event at or after the last window's start (for counting the events of each whole window).
struct SJpsthSearch {
    int resume = 0;
    int windowFirst = 0;
    int skipped = 0;   // events of a window left out because the search resumed past them
};

// The bins of the events of chan in the window of stimulus i; the search resumes at the last event
// counted for the previous stimulus, so that events of overlapping windows counted for an earlier
// stimulus are not counted again. Those left out are added to the search's skipped count.
void JpsthWindowBins(const CDataDoc& doc, int chan, int stimChan, int i, const SJPSTHSettings& s, SJpsthSearch& search,
                     std::vector<int>& bins)
{
    bins.clear();
    const std::int64_t w0 = std::int64_t(doc.GetEventStart(stimChan, i)) - std::int64_t(s.preBins) * s.binSamples;
    const std::int64_t w1 = w0 + std::int64_t(s.bins) * s.binSamples;
    if (w0 > INT_MAX) return;
    // Every event of the window, searched from the window's own start.
    int whole = 0;
    if (const int f = doc.FindEventAtOrAfter(chan, JpsthClampInt(w0), search.windowFirst); f >= 0) {
        search.windowFirst = f;
        whole = doc.FindLastEventEndingBefore(chan, JpsthClampInt(w1), f) - f + 1;
    }
    const int first = doc.FindEventAtOrAfter(chan, JpsthClampInt(w0), search.resume);
    if (first >= 0) {
        const int last = doc.FindLastEventEndingBefore(chan, JpsthClampInt(w1), first);
        for (int k = first; k <= last; ++k) {
            const std::int64_t bin = (std::int64_t(doc.GetEventStart(chan, k)) - w0) / s.binSamples;
            if (bin >= 0 && bin < s.bins) bins.push_back(int(bin));
        }
        search.resume = last;
    }
    search.skipped += std::max(0, whole - int(bins.size()));
}

CSharedFloatMatrix JpsthFromCells(const std::vector<float>& cells, int n)
{
    CSharedFloatMatrix m{std::uint32_t(n), std::uint32_t(n)};
    for (int r = 0; r < n; ++r) m[std::uint32_t(r)] = cells.data() + std::size_t(r) * std::size_t(n);
    return m;
}

}  // namespace

void CJPSTHCalc::Clear()
{
    m_bWindowsOverlap = false;
    m_SkippedTarget = m_SkippedRef = 0;
    m_PsthTarget.clear();
    m_PsthRef.clear();
    m_SdTarget.clear();
    m_SdRef.clear();
    m_nStimuli = 0;
    for (auto& m : m_Matrices) m = CSharedFloatMatrix();
    for (auto& v : m_Coincidence) v.clear();
    for (auto& v : m_Correlogram) v.clear();
}

std::string CJPSTHCalc::OverlapNotice() const
{
    if (!m_bWindowsOverlap) return {};
    return StrFormat("Stimulus windows overlap: the search for each stimulus starts at the last event counted for the "
                     "previous one, so %d target and %d reference events in the overlaps were not counted again.",
                     m_SkippedTarget, m_SkippedRef);
}

bool CJPSTHCalc::CalcMatrices(const CDataDoc& doc, const SJPSTHSettings& s)
{
    Clear();
    const int n = doc.GetNumEvents(s.stimChan);
    const int N = s.bins;
    if (n <= 0 || N <= 0 || s.binSamples < 1) return false;
    const std::size_t NN = std::size_t(N);
    m_nStimuli = n;
    m_PsthTarget.assign(NN, 0.0f);
    m_PsthRef.assign(NN, 0.0f);
    std::vector<float> counts(NN * NN, 0.0f);
    std::vector<numerics::RunningStats> statsT(NN), statsR(NN);
    std::vector<float> trial(NN);
    std::vector<int> a, b;
    SJpsthSearch searchT, searchR;
    auto accumulate = [&](const std::vector<int>& bins, std::vector<float>& psth, std::vector<numerics::RunningStats>& stats) {
        std::fill(trial.begin(), trial.end(), 0.0f);
        for (int bin : bins) {
            psth[std::size_t(bin)] += 1.0f;
            trial[std::size_t(bin)] += 1.0f;
        }
        for (std::size_t k = 0; k < NN; ++k) stats[k].Add(trial[k]);
    };
    const std::int64_t span = std::int64_t(N) * s.binSamples;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && std::int64_t(doc.GetEventStart(s.stimChan, i)) - doc.GetEventStart(s.stimChan, i - 1) < span)
            m_bWindowsOverlap = true;
        JpsthWindowBins(doc, s.targetChan, s.stimChan, i, s, searchT, a);
        JpsthWindowBins(doc, s.refChan, s.stimChan, i, s, searchR, b);
        accumulate(a, m_PsthTarget, statsT);
        accumulate(b, m_PsthRef, statsR);
        for (int x : a)
            for (int y : b) counts[std::size_t(y) * NN + std::size_t(x)] += 1.0f;
    }
    m_SkippedTarget = searchT.skipped;
    m_SkippedRef = searchR.skipped;
    // The expected counts of the surprise, from the unnormalized PSTHs.
    const std::vector<double> countsT(m_PsthTarget.begin(), m_PsthTarget.end()),
        countsR(m_PsthRef.begin(), m_PsthRef.end());
    auto sd = [](const numerics::RunningStats& st) {
        const double v = st.Variance();
        return (std::isnan(v) || v < 0.0) ? -1.0f : float(std::sqrt(v));
    };
    m_SdTarget.resize(NN);
    m_SdRef.resize(NN);
    for (std::size_t k = 0; k < NN; ++k) {
        m_SdTarget[k] = sd(statsT[k]);
        m_SdRef[k] = sd(statsR[k]);
    }
    const float fn = float(n);
    std::vector<float> raw = counts;
    if (s.normByStim) {
        for (float& v : raw) v /= fn;
        for (float& v : m_PsthTarget) v /= fn;
        for (float& v : m_PsthRef) v /= fn;
    }
    // The expected joint count of each cell.
    CSharedFloatMatrix predictor = OuterProduct(m_PsthRef, m_PsthTarget);
    if (!s.normByStim) predictor /= fn;
    std::vector<float> corr(NN * NN), norm(NN * NN), surp(NN * NN);
    for (std::size_t r = 0; r < NN; ++r)
        for (std::size_t c = 0; c < NN; ++c) {
            const std::size_t k = r * NN + c;
            const float p = predictor.At(std::uint32_t(r), std::uint32_t(c));
            corr[k] = raw[k] - p;
            norm[k] = corr[k] / (m_SdRef[r] * m_SdTarget[c]);
            // In double, with the upper tail computed as such: in single precision P(X <= k) rounds
            // to 1 well inside the range of real spike trains and the surprise becomes infinite.
            double lambda = countsR[r] * countsT[c] / double(n);
            if (lambda == 0.0) lambda = 1e-5;
            const double hits = double(numerics::RoundFloatToInt(counts[k]));
            double cdf = 0.0, rest = 1.0;
            if (std::isfinite(lambda) && lambda > 0.0) {
                const boost::math::poisson_distribution<double> poisson(lambda);
                cdf = boost::math::cdf(poisson, hits);
                rest = boost::math::cdf(boost::math::complement(poisson, hits));
            }
            surp[k] = float(std::log(cdf) - std::log(rest));
        }
    m_Matrices[kRaw] = JpsthFromCells(raw, N);
    m_Matrices[kPredictor] = predictor;
    m_Matrices[kCorrected] = JpsthFromCells(corr, N);
    m_Matrices[kNormalized] = JpsthFromCells(norm, N);
    m_Matrices[kSurprise] = JpsthFromCells(surp, N);
    return true;
}

void CJPSTHCalc::CalcCoincidenceHists(const SJPSTHSettings& s)
{
    for (int m = 0; m < kNumMatrices; ++m) {
        const CSharedFloatMatrix& x = m_Matrices[std::size_t(m)];
        const int N = int(x.GetNumCols());
        std::valarray<float> q(0.0f, std::size_t(N));
        for (int d = s.lowerDiag; d <= s.upperDiag && N > 0; ++d) {
            if (d <= -N || d >= N) continue;
            const std::vector<float> diag = x.GetDiagonal(d);
            for (std::size_t j = 0; j < diag.size(); ++j) {
                // Cell (j, j + d) for d >= 0, (j - d, j) below: the later bin is the larger index.
                const std::size_t later = d >= 0 ? j + std::size_t(d) : j + std::size_t(-d);
                q[later] += diag[j];
            }
        }
        if (s.smoothHalf != 0 && N > 0) q = GetMovingAverageIter(4, s.smoothHalf, q);
        m_Coincidence[std::size_t(m)].assign(std::begin(q), std::end(q));
    }
}

void CJPSTHCalc::CalcCorrelograms()
{
    for (int m = 0; m < kNumMatrices; ++m) {
        const CSharedFloatMatrix& x = m_Matrices[std::size_t(m)];
        const int N = int(x.GetNumCols());
        std::vector<float>& k = m_Correlogram[std::size_t(m)];
        k.assign(std::size_t(std::max(N - 1, 0)), 0.0f);
        const int h = N / 2;
        std::size_t next = 0;
        for (int d = 1 - h; d <= h - 1 && next < k.size(); ++d, ++next) {
            const std::vector<float> diag = x.GetDiagonal(d);
            float sum = 0.0f;
            for (float v : diag) sum += v;
            k[next] = sum / float(N - std::abs(d));
        }
    }
}
