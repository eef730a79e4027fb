// Speed of the FFTs from 2^10 to 2^20 points next to FFTW's own plans on the same data: the
// in-place complex transform (four1) next to an in-place FFTW plan made with FFTW_ESTIMATE and one
// made with FFTW_MEASURE, the real-data transform (RealFFT) next to FFTW's r2c plans, and the
// out-of-place split transform (ComplexFFTDouble). The goal is four1 and RealFFT within 1.2x of the
// estimate plan (they execute such a plan plus the conversion to their packed layout).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <vector>

#include "numerics/Fft.h"

namespace {

std::vector<double> RandomData(std::size_t n)
{
    std::mt19937 gen(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (auto& x : v) x = u(gen);
    return v;
}

// The copy of the input before every transform is part of each timing alike (in place, the data
// must be restored), so the figures compare like with like.
void BM_Four1(benchmark::State& state)
{
    const unsigned n = static_cast<unsigned>(state.range(0));
    const auto source = RandomData(2 * static_cast<std::size_t>(n));
    std::vector<double> data(source.size());
    numerics::four1(data.data(), n, 1);   // the plan is made once per size, outside the timing
    for (auto _ : state) {
        data = source;
        numerics::four1(data.data(), n, 1);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

template <unsigned kFlags>
void BM_FftwComplex(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto source = RandomData(2 * static_cast<std::size_t>(n));
    auto* data = static_cast<double*>(fftw_malloc(source.size() * sizeof(double)));
    auto* c = reinterpret_cast<fftw_complex*>(data);
    const fftw_plan plan = fftw_plan_dft_1d(n, c, c, FFTW_BACKWARD, kFlags);
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), data);
        fftw_execute(plan);
        benchmark::DoNotOptimize(data);
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RealFFT(benchmark::State& state)
{
    const auto source = RandomData(static_cast<std::size_t>(state.range(0)));
    std::vector<double> data(source.size());
    data = source;
    numerics::RealFFT(data, 1);
    for (auto _ : state) {
        data = source;
        numerics::RealFFT(data, 1);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <unsigned kFlags>
void BM_FftwReal(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto source = RandomData(static_cast<std::size_t>(n));
    auto* in = static_cast<double*>(fftw_malloc(std::size_t(n) * sizeof(double)));
    auto* out = static_cast<fftw_complex*>(fftw_malloc((std::size_t(n) / 2 + 1) * sizeof(fftw_complex)));
    const fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, kFlags);
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), in);
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    state.SetItemsProcessed(state.iterations() * n);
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

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int k = 10; k <= 20; k += 2) b->Arg(1 << k);
    b->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_Four1)->Apply(Sizes);
BENCHMARK(BM_FftwComplex<FFTW_ESTIMATE>)->Name("BM_FftwComplexEstimate")->Apply(Sizes);
BENCHMARK(BM_FftwComplex<FFTW_MEASURE>)->Name("BM_FftwComplexMeasure")->Apply(Sizes);
BENCHMARK(BM_RealFFT)->Apply(Sizes);
BENCHMARK(BM_FftwReal<FFTW_ESTIMATE>)->Name("BM_FftwRealEstimate")->Apply(Sizes);
BENCHMARK(BM_FftwReal<FFTW_MEASURE>)->Name("BM_FftwRealMeasure")->Apply(Sizes);
BENCHMARK(BM_ComplexFFTDouble)->Apply(Sizes);
