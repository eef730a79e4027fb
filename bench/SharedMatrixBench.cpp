// Rebuilding a window's 128 sweep buffers per refresh: with one shape throughout, the shared
// matrices' block cache should spare the allocations (compare the two benchmarks).
#include "numerics/SharedMatrix.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void RebuildSweeps(benchmark::State& state, bool sameShape)
{
    const std::uint32_t samples = static_cast<std::uint32_t>(state.range(0));
    CSharedFloatMatrix keep(1, 1);   // a block in use, so released buffers stay cached
    std::vector<CSharedFloatMatrix> sweeps(128);
    std::uint32_t round = 0;
    for (auto _ : state) {
        const std::uint32_t cols = sameShape ? samples : samples + (round++ % 2);
        for (CSharedFloatMatrix& s : sweeps) {
            s = CSharedFloatMatrix(1, cols);
            s[0][0] = 1.0f;
        }
        benchmark::DoNotOptimize(sweeps.data());
    }
    state.SetItemsProcessed(state.iterations() * 128);
}

void BM_SweepsSameShape(benchmark::State& state) { RebuildSweeps(state, true); }
void BM_SweepsAlternatingShape(benchmark::State& state) { RebuildSweeps(state, false); }

BENCHMARK(BM_SweepsSameShape)->Arg(1000)->Arg(32768);
BENCHMARK(BM_SweepsAlternatingShape)->Arg(1000)->Arg(32768);

} // namespace
