// Poisson surprise burst search on one long run of short intervals with planted bursts (range(0)
// intervals: background 2-20 samples, every 60th stretch ten closer events), next to the search as
// first written (every sub-run scored, the least P chosen again and again) on the same run in the
// same run (compare the times of equal range(0)); both count the bursts they find, which must agree.
// The old search is kept here only as the baseline; its work grows with the square of the run or
// faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include <boost/math/distributions/poisson.hpp>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "doc/FloatDoc.h"
#include "events/edit/EventBursts.h"

namespace {

struct SRun {
    std::unique_ptr<CFloatDoc> doc;
    std::vector<int> intervals;
};

SRun MakeRun(int n)
{
    SRun r;
    std::vector<int> starts{100};
    unsigned state = 12345;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % 1000u);
    };
    for (int i = 0; i < n; ++i) {
        int gap = 2 + next() % 19;
        if (i % 60 >= 50) gap = 1 + next() % 3;
        starts.push_back(starts.back() + gap);
    }
    r.doc = std::make_unique<CFloatDoc>();
    r.doc->SetNumTraces(1);
    r.doc->SetSampleInterval(1.0);
    r.doc->SetTraceSegments(0, {starts.back() + 10});
    for (int p : starts) r.doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(p, p + 1, 0.0f, 0, 0));
    for (std::size_t i = 1; i < starts.size(); ++i) r.intervals.push_back(starts[i] - starts[i - 1]);
    return r;
}

// The search as first written.
int OldSearch(CDataDoc& doc, const std::vector<int>& intervals, double rate, double pMax, int minEvents)
{
    struct cCand {
        double p;
        int a, count;
        long long span;
    };
    std::vector<cCand> cands;
    const int k = int(intervals.size());
    for (int a = 0; a < k; ++a) {
        long long T = 0;
        for (int j = 1; j <= k - a; ++j) {
            T += intervals[std::size_t(a + j - 1)];
            const double lambda = rate * double(T);
            double p = DBL_MIN;
            if (lambda > 0.0)
                p = boost::math::cdf(
                    boost::math::complement(boost::math::poisson_distribution<double>(lambda), double(j - 1)));
            p = std::max(p, DBL_MIN);
            if (p <= pMax) cands.push_back({p, a, j + 1, T});
        }
    }
    int bursts = 0;
    while (!cands.empty()) {
        std::size_t best = 0;
        for (std::size_t c = 1; c < cands.size(); ++c)
            if (cands[c].p < cands[best].p) best = c;
        const cCand chosen = cands[best];
        if (chosen.count < minEvents) {
            cands.erase(cands.begin() + std::ptrdiff_t(best));
            continue;
        }
        const int bStart = doc.GetEventStart(0, chosen.a);
        const int bEnd = doc.GetEventEnd(0, chosen.a + chosen.count - 1);
        ++bursts;
        std::erase_if(cands, [&](const cCand& c) {
            const long long cs = doc.GetEventStart(0, c.a);
            return cs + c.span + 1 >= bStart && cs <= bEnd;
        });
    }
    return bursts;
}

constexpr double kRate = 1.0 / 11.0;
constexpr double kPMax = 1e-3;
constexpr int kMinEvents = 3;

void BM_PoissonSurpriseOld(benchmark::State& state)
{
    SRun r = MakeRun(int(state.range(0)));
    int bursts = 0;
    for (auto _ : state) bursts = OldSearch(*r.doc, r.intervals, kRate, kPMax, kMinEvents);
    state.counters["bursts"] = bursts;
}

void BM_PoissonSurprise(benchmark::State& state)
{
    SRun r = MakeRun(int(state.range(0)));
    for (auto _ : state) {
        r.doc->GetEventChan(3)->DeleteAllEvents();
        SelectPoissonSurpriseBursts(*r.doc, 0, 3, 0, r.intervals, kRate, kPMax, kMinEvents);
    }
    state.counters["bursts"] = r.doc->GetNumEvents(3);
}

}   // namespace

BENCHMARK(BM_PoissonSurpriseOld)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PoissonSurprise)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
