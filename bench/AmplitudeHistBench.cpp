// The amplitude histogram of 10^7 samples of one trace and its two-normal mixture fitted to the bins:
// the histogram and moments streamed from the document block by block (peak_mb: the process's peak
// resident memory during the run, the document's own 40 MB of samples included; extra_mb: what the
// run added to what was resident before it), and the same through the 10,000,000-value store.
// bench/sklearn_amplitude_baseline.py builds the same values and fits scikit-learn's
// GaussianMixture(2) to them, to be set next to these figures of the same session. Goal: memory that
// does not grow with the sample count beyond the histogram on the streamed path.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "BenchPollTiming.h"
#include "doc/DataDoc.h"
#include "fitting/TraceValueHist.h"

namespace {

constexpr int kSamples = 10000000;

// Sample i: the normal quantile at u = frac(i x 0.6180339887498949 + 0.5 / 10^7), scaled to
// -1 + 0.5 z when i % 10 < 6, else 2 + 0.8 z.
class CBenchTraceDoc : public CDataDoc {
public:
    CBenchTraceDoc()
    {
        SetSampleInterval(0.05);
        SetNumTraces(1);
        SetTraceSegments(0, {kSamples});
        const boost::math::normal_distribution<double> z;
        m_Data.resize(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            double u = std::fmod(i * 0.6180339887498949 + 0.5 / kSamples, 1.0);
            u = std::clamp(u, 1e-12, 1.0 - 1e-12);
            const double q = boost::math::quantile(z, u);
            m_Data[std::size_t(i)] = float(i % 10 < 6 ? -1.0 + 0.5 * q : 2.0 + 0.8 * q);
        }
    }
    void FillCacheBlock() override
    {
        cBlockRange range;
        if (!BeginCacheBlock(range)) return;
        std::copy_n(m_Data.begin() + range.start, range.count, CacheRow(0));
        EndCacheBlock();
    }
    std::vector<float> m_Data;
};

CBenchTraceDoc& Doc()
{
    static CBenchTraceDoc doc;
    return doc;
}

double ResidentMB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1.0;
}

void Fit(benchmark::State& state, STraceValueHist& hist)
{
    SNormalMixture mix;
    mix.m_n = 2;
    mix.m_bEqualSD = false;
    mix.m_p[0] = mix.m_p[1] = 0.5;
    mix.m_m[0] = -0.5, mix.m_m[1] = 1.5;
    mix.m_s[0] = mix.m_s[1] = 1.0;
    FitMixture(mix, hist);
    state.counters["p0"] = mix.m_p[0];
    state.counters["m0"] = mix.m_m[0];
    state.counters["m1"] = mix.m_m[1];
    state.counters["s0"] = mix.m_s[0];
    state.counters["s1"] = mix.m_s[1];
}

void BM_AmplitudeHistStreamedAndFit1e7(benchmark::State& state)
{
    CBenchTraceDoc& doc = Doc();
    for (auto _ : state) {
        const double before = ResidentMB();
        ResetPeakMemory();
        STraceValueHist hist;
        hist.m_nBins = 100;
        BinTraceValuesStreamed(doc, 0, {{0, kSamples}}, true, hist);
        Fit(state, hist);
        state.counters["peak_mb"] = PeakMemoryMB();
        state.counters["extra_mb"] = PeakMemoryMB() - before;
    }
}
BENCHMARK(BM_AmplitudeHistStreamedAndFit1e7)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AmplitudeHistStoredAndFit1e7(benchmark::State& state)
{
    CBenchTraceDoc& doc = Doc();
    for (auto _ : state) {
        const double before = ResidentMB();
        ResetPeakMemory();
        std::vector<float> values;
        LoadTraceValues(doc, 0, {{0, kSamples}}, 10000000, values);
        STraceValueHist hist;
        hist.m_nBins = 100;
        BinTraceValues(values, true, hist);
        Fit(state, hist);
        state.counters["peak_mb"] = PeakMemoryMB();
        state.counters["extra_mb"] = PeakMemoryMB() - before;
    }
}
BENCHMARK(BM_AmplitudeHistStoredAndFit1e7)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
