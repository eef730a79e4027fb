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

namespace {

int JpsthClampInt(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// The bins of the events of chan in the window of stimulus i; resume is where the search starts
// and becomes the last event counted.
void JpsthWindowBins(const CDataDoc& doc, int chan, int stimChan, int i, const SJPSTHSettings& s, int& resume,
                     std::vector<int>& bins)
{
    bins.clear();
    const std::int64_t w0 = std::int64_t(doc.GetEventStart(stimChan, i)) - std::int64_t(s.preBins) * s.binSamples;
    const std::int64_t w1 = w0 + std::int64_t(s.bins) * s.binSamples;
    if (w0 > INT_MAX) return;
    const int first = doc.FindEventAtOrAfter(chan, JpsthClampInt(w0), resume);
    if (first < 0) return;
    const int last = doc.FindLastEventEndingBefore(chan, JpsthClampInt(w1), first);
    for (int k = first; k <= last; ++k) {
        const std::int64_t bin = (std::int64_t(doc.GetEventStart(chan, k)) - w0) / s.binSamples;
        if (bin >= 0 && bin < s.bins) bins.push_back(int(bin));
    }
    resume = last;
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
    m_PsthTarget.clear();
    m_PsthRef.clear();
    m_SdTarget.clear();
    m_SdRef.clear();
    m_nStimuli = 0;
    for (auto& m : m_Matrices) m = CSharedFloatMatrix();
    for (auto& v : m_Coincidence) v.clear();
    for (auto& v : m_Correlogram) v.clear();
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
    int resumeT = 0, resumeR = 0;
    auto accumulate = [&](const std::vector<int>& bins, std::vector<float>& psth, std::vector<numerics::RunningStats>& stats) {
        std::fill(trial.begin(), trial.end(), 0.0f);
        for (int bin : bins) {
            psth[std::size_t(bin)] += 1.0f;
            trial[std::size_t(bin)] += 1.0f;
        }
        for (std::size_t k = 0; k < NN; ++k) stats[k].Add(trial[k]);
    };
    for (int i = 0; i < n; ++i) {
        JpsthWindowBins(doc, s.targetChan, s.stimChan, i, s, resumeT, a);
        JpsthWindowBins(doc, s.refChan, s.stimChan, i, s, resumeR, b);
        accumulate(a, m_PsthTarget, statsT);
        accumulate(b, m_PsthRef, statsR);
        for (int x : a)
            for (int y : b) counts[std::size_t(y) * NN + std::size_t(x)] += 1.0f;
    }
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
    std::vector<float> pred(NN * NN), corr(NN * NN), norm(NN * NN), surp(NN * NN);
    for (std::size_t r = 0; r < NN; ++r)
        for (std::size_t c = 0; c < NN; ++c) {
            const std::size_t k = r * NN + c;
            float p = m_PsthRef[r] * m_PsthTarget[c];
            if (!s.normByStim) p /= fn;
            pred[k] = p;
            corr[k] = raw[k] - p;
            norm[k] = corr[k] / (m_SdRef[r] * m_SdTarget[c]);
            float lambda = s.normByStim ? p * fn : p;
            if (lambda == 0.0f) lambda = 1e-5f;
            const float hits = float(numerics::RoundFloatToInt(counts[k]));
            float cdf = 0.0f;
            if (std::isfinite(lambda) && lambda > 0.0f)
                cdf = boost::math::cdf(boost::math::poisson_distribution<float>(lambda), hits);
            const float rest = 1.0f - cdf;
            surp[k] = float(std::log(cdf)) - float(std::log(rest));
        }
    m_Matrices[kRaw] = JpsthFromCells(raw, N);
    m_Matrices[kPredictor] = JpsthFromCells(pred, N);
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
