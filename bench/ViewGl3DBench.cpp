// The 3-D scatter graph with 10^5 and 10^6 points: the time of one rendered frame (drawn and read
// back through grabFramebuffer, 800 x 600) and the latency of a pick (the nearest point to a click,
// projected on the CPU) and of a lasso selection. Each stands beside a plain pass over the same
// points in the same run (the smallest and largest x, y and z, what auto-scaling reads).
//
// Needs an OpenGL context: run it under an X server (xvfb-run -a bench/ViewGl3DBench); without one
// the frame benchmarks report an error and the CPU ones still run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "graphs/gl/GLScatterGraph.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ViewGl3DBench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

struct SCloud {
    std::vector<float> x, y, z;
    std::vector<COLORREF> colours;
    explicit SCloud(int n)
    {
        std::mt19937 rng(11);
        std::normal_distribution<float> d(0.f, 1.f);
        for (int i = 0; i < n; ++i) {
            x.push_back(d(rng));
            y.push_back(d(rng) + (i % 3));
            z.push_back(d(rng) * 2.f);
            colours.push_back(i % 3 == 0 ? RGB(255, 0, 0) : i % 3 == 1 ? RGB(0, 255, 0) : RGB(80, 80, 255));
        }
    }
};

const SCloud& Cloud(int n)
{
    static SCloud c5(100000), c6(1000000);
    return n == 100000 ? c5 : c6;
}

void BM_PlainPass(benchmark::State& state)
{
    const SCloud& c = Cloud(int(state.range(0)));
    for (auto _ : state) {
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            lo[0] = std::min(lo[0], c.x[i]), hi[0] = std::max(hi[0], c.x[i]);
            lo[1] = std::min(lo[1], c.y[i]), hi[1] = std::max(hi[1], c.y[i]);
            lo[2] = std::min(lo[2], c.z[i]), hi[2] = std::max(hi[2], c.z[i]);
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_PlainPass)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

std::unique_ptr<CGLSelectableScatterGraph> MakeGraph(const SCloud& c)
{
    App();
    auto g = std::make_unique<CGLSelectableScatterGraph>();
    g->resize(800, 600);
    g->SetPointArrays(int(c.x.size()), c.x.data(), c.y.data(), c.z.data(), c.colours.data(), nullptr);
    g->SetPointSize(3);
    return g;
}

void BM_Frame(benchmark::State& state)
{
    const SCloud& c = Cloud(int(state.range(0)));
    auto g = MakeGraph(c);
    g->show();
    const bool exposed = QTest::qWaitForWindowExposed(g.get());
    g->GrabImage();
    if (!exposed || !g->HasContext()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    float angle = 0;
    for (auto _ : state) {
        g->SetAngles(10, angle += 1);
        benchmark::DoNotOptimize(g->GrabImage());
    }
}
BENCHMARK(BM_Frame)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pick(benchmark::State& state)
{
    const SCloud& c = Cloud(int(state.range(0)));
    auto g = MakeGraph(c);
    int k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(g->GetNearestItem(300 + (k++ % 200), 250));
}
BENCHMARK(BM_Pick)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Lasso(benchmark::State& state)
{
    const SCloud& c = Cloud(int(state.range(0)));
    auto g = MakeGraph(c);
    std::vector<int> sel;
    for (auto _ : state) {
        sel.assign(c.x.size(), 0);
        benchmark::DoNotOptimize(GlScatterPointsInLasso(g->Points(), g->Ranges(), g->GetView(),
                                                        {{200, 150}, {600, 180}, {550, 450}, {250, 400}}, sel));
    }
}
BENCHMARK(BM_Lasso)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}   // namespace
