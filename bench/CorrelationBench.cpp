// Cross-correlation of two traces of 10,000,000 samples over +-1,000 lags (2,001 coefficients), as
// Analyse > Cross-correlation computes it over the whole file once the samples are read: means
// removed, lagged product sums in double by FFT blocks, normalised. The baseline is an FFT-based
// numpy computation on the same samples in memory (correlation_baseline.py, run in the same
// session): one real FFT of the zero-padded traces, the product with the conjugate, the inverse.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "frequency/TraceCorrelation.h"

namespace {

constexpr std::size_t kSamples = 10000000;
constexpr int kLags = 1000;

// x = sin(0.001 i) + ((7919 i) mod 101) / 101, y = x delayed by 250 samples + cos(0.003 i).
const std::vector<double>& Trace(int t)
{
    static const std::vector<double> traces[2] = {
        [] {
            std::vector<double> x(kSamples);
            for (std::size_t i = 0; i < kSamples; ++i)
                x[i] = std::sin(0.001 * double(i)) + double((i * 7919) % 101) / 101.0;
            return x;
        }(),
        [] {
            std::vector<double> y(kSamples);
            for (std::size_t i = 0; i < kSamples; ++i) {
                const std::size_t j = i >= 250 ? i - 250 : 0;
                y[i] = (i >= 250 ? std::sin(0.001 * double(j)) + double((j * 7919) % 101) / 101.0 : 0.0) +
                       std::cos(0.003 * double(i));
            }
            return y;
        }()};
    return traces[t];
}

void BM_CrossCorrelation10M(benchmark::State& state)
{
    const std::vector<double>& x = Trace(0);
    const std::vector<double>& y = Trace(1);
    std::vector<float> coefs;
    std::string message;
    for (auto _ : state) {
        if (!TraceCrosscorrelation(x, y, kLags, coefs, message, nullptr)) state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(coefs.data());
    }
    state.counters["peak_lag"] = double(std::max_element(coefs.begin(), coefs.end()) - coefs.begin() - kLags);
    state.SetItemsProcessed(state.iterations() * std::int64_t(kSamples));
}
BENCHMARK(BM_CrossCorrelation10M)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
