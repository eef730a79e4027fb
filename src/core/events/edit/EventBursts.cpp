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

struct cPoissonCandidate {
    double p;
    int first;   // first interval
    int count;   // events
    long long span;   // samples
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
    std::vector<cPoissonCandidate> candidates;
    for (int a = 0; a < k; ++a) {
        if (cancelled && cancelled()) return false;
        long long T = 0;
        for (int j = 1; j <= k - a; ++j) {
            T += intervals[std::size_t(a + j - 1)];
            const double lambda = rate * double(T);
            // A sub-run of zero length (events at one sample) is as dense as it gets: P is taken as the
            // smallest normal double, so its surprise stays finite.
            double p = DBL_MIN;
            if (lambda > 0.0) p = boost::math::cdf(boost::math::complement(boost::math::poisson_distribution<double>(lambda), double(j - 1)));
            p = std::max(p, DBL_MIN);
            if (p <= pMax) candidates.push_back({p, a, j + 1, T});
        }
    }
    const CEventChan& src = *doc.GetEventChan(srcChan);
    while (!candidates.empty()) {
        if (cancelled && cancelled()) return false;
        std::size_t best = 0;
        for (std::size_t c = 1; c < candidates.size(); ++c)
            if (candidates[c].p < candidates[best].p) best = c;
        const cPoissonCandidate chosen = candidates[best];
        if (chosen.count < minEvents) {
            candidates.erase(candidates.begin() + std::ptrdiff_t(best));
            continue;
        }
        const int bStart = src.GetEventStart(first + chosen.first);
        const int bEnd = src.GetEventEnd(first + chosen.first + chosen.count - 1);
        AddBurst(doc, dest, bStart, bEnd, float(-std::log10(chosen.p)));
        std::erase_if(candidates, [&](const cPoissonCandidate& c) {
            const long long cs = src.GetEventStart(first + c.first);
            return cs + c.span + 1 >= bStart && cs <= bEnd;
        });
    }
    return true;
}

void FindBurstsPoissonSurprise(CDataDoc& doc, const CEventBlock& block, int dest, float S, float maxInterval,
                               int minEvents)
{
    const int src = block.m_Chan1;
    PrepareBurstChan(doc, dest, kDetectPoissonSurprise, S, src);
    const double pMax = std::pow(10.0, -double(S));
    const int lMax = doc.TimeToSample(maxInterval);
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
