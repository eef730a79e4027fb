#include "events/edit/EventBursts.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <memory>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/poisson.hpp>

#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "events/edit/EventOpHelpers.h"
#include "platform/Host.h"

namespace {

// The "Finding bursts" window of a long block, polled every 30 ms of work.
class CBurstProgress {
public:
    explicit CBurstProgress(bool open)
    {
        if (open) {
            m_pProgress = Host().BeginProgress("Finding bursts", true);
            m_pProgress->SetRange(1, 100);
        }
    }
    // Shows percent; true when the user cancelled.
    bool Update(double percent)
    {
        if (!m_pProgress) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_Last < std::chrono::milliseconds(30)) return false;
        m_Last = now;
        m_pProgress->SetPos(std::int64_t(percent));
        return m_pProgress->Cancelled();
    }

private:
    std::unique_ptr<IProgress> m_pProgress;
    std::chrono::steady_clock::time_point m_Last{};
};

// Empties dest keeping its label and description, and records how it is made.
CEventChan& PrepareBurstChan(CDataDoc& doc, int dest, int type, float S, int src)
{
    CEventChan& d = *doc.GetEventChan(dest);
    const std::string name = d.GetName(), description = d.GetDescription();
    const bool showsValues = d.GetNumericDisplay() == 12;
    d.Reset();
    d.SetName(name);
    d.SetDescription(description);
    if (showsValues) d.SetNumericDisplay(12);
    d.SetType(type);
    d.Detection().m_SurpriseThreshold = S;
    d.Detection().m_SourceChan = src;
    d.SetParentTrace(doc.GetEventChanParentTrace(src));
    d.SetEdited(0);
    return d;
}

void AddBurst(CDataDoc& doc, int dest, int start, int end, float value)
{
    doc.GetEventChan(dest)->AddEvent(std::make_unique<CEventSK>(start, end, value, 0, 0));
}

// The Poisson surprise search over one run of intervals. A candidate is the sub-run of j intervals
// from interval a (j + 1 events); its P is that of j or more events in a Poisson train of the run's
// rate over its span. The bursts are found as the greedy choice does it: the candidate of least P
// (the first in the order of a, then j, among equals), then the same among the candidates wholly
// before it (ending at least two samples before its start) and wholly after it (starting after its
// end). The least P within a range is searched per start a over ranges of j, each range bounded from
// below by the P of its largest j at its smallest span, and left out when that bound cannot beat
// the best so far; spans come from running sums. The work grows about as n log n on trains where
// the old search over every sub-run grew with the square of n or faster.
class CPoissonSearch {
public:
    CPoissonSearch(const std::vector<int>& intervals, double rate, double pMax, int minEvents,
                   const std::function<bool()>& cancelled)
        : m_Sum(intervals.size() + 1, 0), m_Rate(rate), m_PMax(pMax), m_MinJ(std::max(1, minEvents - 1)),
          m_Cancelled(cancelled)
    {
        for (std::size_t i = 0; i < intervals.size(); ++i) m_Sum[i + 1] = m_Sum[i] + intervals[i];
    }

    struct cBest {
        double p = 0.0;
        int a = -1, j = 0;
    };

    // The least-P candidate within intervals lo .. hi - 1 (a >= lo, a + j <= hi); a < 0 when none
    // qualifies. Throws cCancelled when the user stops the search.
    cBest Find(int lo, int hi)
    {
        cBest best;
        if (hi - lo >= m_MinJ) Consider(best, lo, hi - lo);   // the whole range first: often the answer
        for (int a = lo; a + m_MinJ <= hi; ++a) {
            if (m_Cancelled && (a & 15) == 0 && m_Cancelled()) throw cCancelled();
            Search(best, a, m_MinJ, hi - a);
        }
        return best;
    }
    long long Span(int a, int j) const { return m_Sum[std::size_t(a + j)] - m_Sum[std::size_t(a)]; }
    struct cCancelled {};

private:
    double P(int j, long long T) const
    {
        const double lambda = m_Rate * double(T);
        // A sub-run of zero length (events at one sample) is as dense as it gets: P is taken as the
        // smallest normal double, so its surprise stays finite.
        double p = DBL_MIN;
        if (lambda > 0.0)
            p = boost::math::cdf(
                boost::math::complement(boost::math::poisson_distribution<double>(lambda), double(j - 1)));
        return std::max(p, DBL_MIN);
    }
    static bool Before(int a, int j, const cBest& b) { return a < b.a || (a == b.a && j < b.j); }
    void Consider(cBest& best, int a, int j) const
    {
        const double p = P(j, Span(a, j));
        if (p > m_PMax) return;
        if (best.a < 0 || p < best.p || (p == best.p && Before(a, j, best))) best = {p, a, j};
    }
    // Candidates a, jlo .. jhi: P falls with j and rises with the span.
    void Search(cBest& best, int a, int jlo, int jhi) const
    {
        if (jlo == jhi) {
            Consider(best, a, jlo);
            return;
        }
        const double bound = P(jhi, Span(a, jlo));
        if (bound > m_PMax) return;
        if (best.a >= 0 && (bound > best.p || (bound == best.p && !Before(a, jlo, best)))) return;
        const int mid = jlo + (jhi - jlo) / 2;
        Search(best, a, jlo, mid);
        Search(best, a, mid + 1, jhi);
    }

    std::vector<long long> m_Sum;
    double m_Rate, m_PMax;
    int m_MinJ;
    const std::function<bool()>& m_Cancelled;
};

struct cRankCandidate {
    double rs;
    int first, last;   // intervals
};

}  // namespace

bool SelectPoissonSurpriseBursts(CDataDoc& doc, int srcChan, int dest, int first, const std::vector<int>& intervals,
                                 double rate, double pMax, int minEvents, const std::function<bool()>& cancelled)
{
    const int k = int(intervals.size());
    if (k < minEvents - 1 || k < 1) return true;
    const CEventChan& src = *doc.GetEventChan(srcChan);
    CPoissonSearch search(intervals, rate, pMax, minEvents, cancelled);
    // Ranges of intervals still to search; each burst splits its range in two.
    std::vector<std::pair<int, int>> ranges{{0, k}};
    try {
        while (!ranges.empty()) {
            const auto [lo, hi] = ranges.back();
            ranges.pop_back();
            const CPoissonSearch::cBest b = search.Find(lo, hi);
            if (b.a < 0) continue;
            const int bStart = src.GetEventStart(first + b.a);
            const int bEnd = src.GetEventEnd(first + b.a + b.j);
            AddBurst(doc, dest, bStart, bEnd, float(-std::log10(b.p)));
            // Before: sub-runs whose last event starts at least two samples before the burst; after:
            // those whose first event starts after its end.
            int left = b.a;
            while (left > lo && (long long)src.GetEventStart(first + left) + 1 >= bStart) --left;
            int right = b.a + b.j;
            while (right < hi && src.GetEventStart(first + right) <= bEnd) ++right;
            if (left > lo) ranges.emplace_back(lo, left);
            if (right < hi) ranges.emplace_back(right, hi);
        }
    } catch (const CPoissonSearch::cCancelled&) {
        return false;
    }
    return true;
}

void FindBurstsPoissonSurprise(CDataDoc& doc, const CEventBlock& block, int dest, float S, float maxInterval,
                               int minEvents)
{
    const int src = block.m_Chan1;
    PrepareBurstChan(doc, dest, kDetectPoissonSurprise, S, src);
    const double pMax = std::pow(10.0, -double(S));
    const int lMax = TimeToSampleHeld(doc, maxInterval);
    for (const cEventBlockEntry& b : block.m_Blocks) {
        const int n = b.count1;
        if (n < 5) continue;
        const int first = b.first1, last = b.first1 + n - 1;
        const long long span = (long long)doc.GetEventStart(src, last) - doc.GetEventStart(src, first);
        if (span <= 0) continue;   // every event at one sample: no finite rate
        const double rate = double(n - 1) / double(span);
        CBurstProgress progress(n - 1 > 1000);
        std::vector<int> run;
        int runFirst = first;
        bool cancelled = false;
        double percent = 0.0;
        const std::function<bool()> poll = [&] { return progress.Update(percent); };
        for (int i = first + 1; i <= last && !cancelled; ++i) {
            percent = double(i - first) * 100.0 / double(n);
            if (progress.Update(percent)) {
                cancelled = true;
                break;
            }
            const int interval = doc.GetEventStart(src, i) - doc.GetEventStart(src, i - 1);
            if (interval < lMax) {
                if (run.empty()) runFirst = i - 1;
                run.push_back(interval);
            } else if (!run.empty()) {
                cancelled = !SelectPoissonSurpriseBursts(doc, src, dest, runFirst, run, rate, pMax, minEvents, poll);
                run.clear();
            }
        }
        if (!cancelled && !run.empty())
            cancelled = !SelectPoissonSurpriseBursts(doc, src, dest, runFirst, run, rate, pMax, minEvents, poll);
        if (cancelled) break;
    }
    doc.OnEventChansChanged();
}

double RankSumProbability(int u, int q, int N)
{
    if (q >= 30) {
        static const boost::math::normal_distribution<double> normal(0.0, 1.0);
        const double z = (double(u) - q * (N + 1.0) / 2.0) / std::sqrt(q * (double(N) * N - 1.0) / 12.0);
        return boost::math::cdf(normal, z);
    }
    static const std::array<double, 31> logFactorial = [] {
        std::array<double, 31> t{};
        t[0] = 0.0;   // log 0! read as log 1!
        for (int k = 1; k <= 30; ++k) t[std::size_t(k)] = t[std::size_t(k - 1)] + std::log(double(k));
        return t;
    }();
    const int K = int(std::floor(double(u - q) / N + 1.0));
    double sum = 0.0;
    for (int k = 0; k < K; ++k) {
        double logTerm = -logFactorial[std::size_t(k)] - logFactorial[std::size_t(q - k)] - q * std::log(double(N));
        for (int j = 0; j < q; ++j) logTerm += std::log(double(u - k * N - j));
        sum += (k % 2 == 0 ? 1.0 : -1.0) * std::exp(logTerm);
    }
    return sum;
}

void FindBurstsRankSurprise(CDataDoc& doc, const CEventBlock& block, int dest, float S, int limit)
{
    const int src = block.m_Chan1;
    CEventChan& d = *doc.GetEventChan(dest);
    d.DeleteAllEvents();
    d.SetType(kDetectRankSurprise);
    d.Detection().m_SurpriseThreshold = S;
    d.Detection().m_SourceChan = src;
    d.SetParentTrace(doc.GetEventChanParentTrace(src));
    d.SetEdited(0);
    for (const cEventBlockEntry& b : block.m_Blocks) {
        const int N = b.count1 - 1;
        if (N < 2) continue;
        const int first = b.first1;
        std::vector<int> isi(static_cast<std::size_t>(N));
        for (int i = 0; i < N; ++i) isi[std::size_t(i)] = doc.GetEventStart(src, first + i + 1) - doc.GetEventStart(src, first + i);
        // Ranks 1..N, ties sharing the mean of their ranks.
        std::vector<int> order(static_cast<std::size_t>(N));
        for (int i = 0; i < N; ++i) order[std::size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int c) { return isi[std::size_t(a)] < isi[std::size_t(c)]; });
        std::vector<double> rank(static_cast<std::size_t>(N));
        for (int i = 0; i < N;) {
            int j = i;
            while (j + 1 < N && isi[std::size_t(order[std::size_t(j + 1)])] == isi[std::size_t(order[std::size_t(i)])]) ++j;
            const double mean = (i + j) / 2.0 + 1.0;
            for (int k = i; k <= j; ++k) rank[std::size_t(order[std::size_t(k)])] = mean;
            i = j + 1;
        }
        CBurstProgress progress(N > 1000);
        bool cancelled = false;
        int b0 = 0;
        while (b0 < N && !cancelled) {
            while (b0 < N && isi[std::size_t(b0)] > limit) ++b0;
            int e0 = b0;
            while (e0 < N && isi[std::size_t(e0)] <= limit) ++e0;
            const int p = e0 - b0;
            if (p >= 2) {
                std::vector<cRankCandidate> candidates;
                for (int i = 0; i <= p - 2 && !cancelled; ++i) {
                    double rankSum = rank[std::size_t(b0 + i)];
                    for (int q = 2; q <= p - i; ++q) {
                        rankSum += rank[std::size_t(b0 + i + q - 1)];
                        const double P = RankSumProbability(int(std::floor(rankSum)), q, N);
                        const double rs = -std::log10(P);
                        if (rs > S) candidates.push_back({rs, b0 + i, b0 + i + q - 1});
                        if (q % 50 == 0 && progress.Update(double(b0 + i) * 100.0 / N)) {
                            cancelled = true;
                            break;
                        }
                    }
                    if (!cancelled && progress.Update(double(b0 + i) * 100.0 / N)) cancelled = true;
                }
                std::stable_sort(candidates.begin(), candidates.end(),
                                 [](const cRankCandidate& x, const cRankCandidate& y) { return x.rs > y.rs; });
                std::vector<cRankCandidate> kept;
                for (const cRankCandidate& c : candidates) {
                    const bool meets = std::any_of(kept.begin(), kept.end(), [&](const cRankCandidate& k) {
                        return c.last + 1 >= k.first && c.first - 1 <= k.last;
                    });
                    if (!meets) kept.push_back(c);
                }
                std::sort(kept.begin(), kept.end(), [](const cRankCandidate& x, const cRankCandidate& y) { return x.first < y.first; });
                for (const cRankCandidate& c : kept)
                    AddBurst(doc, dest, doc.GetEventStart(src, first + c.first), doc.GetEventEnd(src, first + c.last + 1),
                             float(c.rs));
            }
            b0 = e0 + 1;
        }
    }
    doc.OnEventChansChanged();
}

void FindThresholdEvents(CDataDoc& doc, int trace, int dest, float level)
{
    CEventChan& d = *doc.GetEventChan(dest);
    d.DeleteAllEvents();
    d.SetType(kDetectThreshold);
    d.SetParentTrace(trace);
    d.SetEdited(0);
    const int n = doc.GetNumSamples(trace);
    std::vector<std::unique_ptr<CEventSK>> events;
    std::vector<float> block(65536);
    int open = -1;
    for (int pos = 0; pos < n; pos += int(block.size())) {
        const int count = std::min(int(block.size()), n - pos);
        doc.ReadSamples(trace, pos, count, block.data());
        for (int k = 0; k < count; ++k) {
            const bool above = block[std::size_t(k)] > level;
            if (above && open < 0) open = pos + k;
            else if (!above && open >= 0) {
                events.push_back(std::make_unique<CEventSK>(open, pos + k, -1.0f, 0, 0));
                open = -1;
            }
        }
    }
    if (open >= 0) events.push_back(std::make_unique<CEventSK>(open, n, -1.0f, 0, 0));
    d.AddEvents(std::move(events));
    doc.OnEventChansChanged();
}
