// Speed of the main FFTs on 2^16 and 2^20 points: the in-place complex transform (four1), the
// real-data transform built on it (RealFFT) and the out-of-place split transform (ComplexFFTDouble).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "numerics/Fft.h"

namespace {

// Times three transforms on uniform noise in [-1, 1), drawn from a seed that restarts at each
// call. The in-place transforms overwrite their input, so their loops restore it from a kept
// source while the clock is stopped. The split transform reads constant inputs and writes to
// arrays of its own, so it needs no restoring.
std::vector<double> RandomData(std::size_t n)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (auto& x : v) x = u(gen);
    return v;
}

void BM_Four1(benchmark::State& state)
{
    const unsigned n = static_cast<unsigned>(state.range(0));
    // Each complex point takes two doubles, so 65,536 points need 131,072 values.
    const auto source = RandomData(2 * static_cast<std::size_t>(n));
    std::vector<double> data(source.size());
    for (auto _ : state) {
        state.PauseTiming();
        // Without this copy each iteration would transform the previous result instead of the same
        // data.
        data = source;
        state.ResumeTiming();
        numerics::four1(data.data(), n, 1);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RealFFT(benchmark::State& state)
{
    const auto source = RandomData(static_cast<std::size_t>(state.range(0)));
    std::vector<double> data(source.size());
    for (auto _ : state) {
        state.PauseTiming();
        data = source;
        state.ResumeTiming();
        numerics::RealFFT(data, 1);
        benchmark::DoNotOptimize(data.data());
    }
    // An item here is one real sample, half the data of an item in the complex benchmarks.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ComplexFFTDouble(benchmark::State& state)
{
    const unsigned n = static_cast<unsigned>(state.range(0));
    const auto re = RandomData(n);
    const auto im = RandomData(n);
    std::vector<double> outRe(n), outIm(n);
    for (auto _ : state) {
        numerics::ComplexFFTDouble(n, 0, re.data(), im.data(), outRe.data(), outIm.data());
        benchmark::DoNotOptimize(outRe.data());
        benchmark::DoNotOptimize(outIm.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_Four1)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealFFT)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComplexFFTDouble)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
