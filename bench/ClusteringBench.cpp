// Clustering and principal components at the sizes of a spike-sorting session: the Gaussian-mixture
// engine on 4,000 spikes x 3 parameters from 20 sub-classes down (the automatic choice), and the
// NIPALS scores of 100,000 waveforms of 32 samples (3 components). bench/sklearn_clustering_baseline.py
// builds the same data and times scikit-learn on it, to be set next to these figures of the same
// session.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numerics/GaussMixtureModel.h"
#include "numerics/Matrix.h"
#include "numerics/Nipals.h"

namespace {

// The generator the baseline script repeats: a 32-bit linear congruential generator
// (1664525, 1013904223) feeding Box-Muller.
struct CLcgNormal {
    std::uint32_t s;
    double Uniform()
    {
        s = s * 1664525u + 1013904223u;
        return (double(s) + 0.5) / 4294967296.0;
    }
    double Normal()
    {
        const double u1 = Uniform(), u2 = Uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }
};

// 4,000 rows: row i in cluster i mod 4 around (0,0,0), (6,0,0), (0,6,0), (0,0,6), s.d. 1.
CDoubleMatrix Spikes()
{
    const double centres[4][3] = {{0, 0, 0}, {6, 0, 0}, {0, 6, 0}, {0, 0, 6}};
    CLcgNormal g{2024};
    CDoubleMatrix m(4000, 3);
    for (std::uint32_t i = 0; i < 4000; ++i)
        for (std::uint32_t j = 0; j < 3; ++j) m[i][j] = centres[i % 4][j] + g.Normal();
    return m;
}

void BM_GaussMixtureAuto4000x3(benchmark::State& state)
{
    const CDoubleMatrix data = Spikes();
    int k = 0;
    for (auto _ : state) {
        CGaussMixtureModel model(data, true);
        k = model.Run(0).first;
        benchmark::DoNotOptimize(k);
    }
    state.counters["clusters"] = k;
}

// 100,000 spike-like waveforms of three units: waveform i of unit c = i mod 3 has sample
// j = A_c (1 + 0.1 z_i) exp(-(j - 12)^2 / (2 w_c^2)) + 0.05 z_ij, A = 1, 1.6, 2.2, w = 2, 3, 4.5.
void BM_NipalsScores100kx32(benchmark::State& state)
{
    constexpr int kRows = 100000, kCols = 32;
    const double amp[3] = {1.0, 1.6, 2.2}, width[3] = {2.0, 3.0, 4.5};
    CMatrix<float> source(kRows, kCols);
    CLcgNormal g{7};
    for (int i = 0; i < kRows; ++i) {
        const int c = i % 3;
        const double a = amp[c] * (1.0 + 0.1 * g.Normal());
        for (int j = 0; j < kCols; ++j)
            source[i][j] =
                float(a * std::exp(-(j - 12.0) * (j - 12.0) / (2 * width[c] * width[c])) + 0.05 * g.Normal());
    }
    for (auto _ : state) {
        state.PauseTiming();
        CMatrix<float> x(kRows, kCols);
        for (int i = 0; i < kRows; ++i) std::copy_n(source[i], kCols, x[i]);
        CMatrix<float> scores;
        state.ResumeTiming();
        numerics::NIPALS_PCA_Tol(x, scores, 3, 0.001);
        benchmark::DoNotOptimize(scores[0]);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_GaussMixtureAuto4000x3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NipalsScores100kx32)->Unit(benchmark::kMillisecond);

}   // namespace
