// Windows longer than the data, up to times far beyond 2^31 samples: local energy and every smoothing
// type refuse them with the true numbers (in a preview, a file run and a batch alike), crash nowhere,
// and take no memory for a window the data cannot fill.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "core/transforms/TransformTestUtil.h"
#include "filters/GenSmoothSettings.h"
#include "filters/LocalEnergySettings.h"
#include "numerics/ProcessErrors.h"
#include "registry/MultiBatch.h"
#include "transforms/DataTransform.h"
#include "transforms/TransformRunner.h"

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

namespace {

constexpr int kSamples = 1001;   // 100 ms at 0.1 ms

float Wave(int, int i)
{
    return float(std::sin(i * 0.05) + 0.3 * std::sin(i * 0.7));
}

// The largest single allocation while one lives, through the sanitizer's allocation hooks (in the
// test build); without them, the growth of the process's peak memory.
std::atomic<std::size_t> g_Largest{0};
void OnAllocation(const volatile void*, std::size_t size)
{
    std::size_t seen = g_Largest.load();
    while (size > seen && !g_Largest.compare_exchange_weak(seen, size)) {}
}
void OnFree(const volatile void*) {}

class CLargestAllocation {
public:
    CLargestAllocation()
    {
        static const bool hooked = __sanitizer_install_malloc_and_free_hooks &&
                                   __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree) != 0;
        m_Hooked = hooked;
        g_Largest = 0;
        m_PeakBefore = Peak();
    }
    // Bytes: the largest allocation, or the peak's growth.
    std::size_t Bytes() const { return m_Hooked ? g_Largest.load() : std::size_t(std::max(0L, Peak() - m_PeakBefore)); }

private:
    static long Peak()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss * 1024L;
    }
    bool m_Hooked = false;
    long m_PeakBefore = 0;
};
// A bound far above the recording's 4 KB and everything a run buffers, far below any window's memory.
constexpr std::size_t kAllocationBound = std::size_t(1) << 20;

struct cRun {
    bool ok = false;
    std::vector<float> in, out;
};

// The block routine on the whole recording, as a preview (in memory) or a file run (streamed).
cRun RunBlock(CDataDoc& doc, CTransformTraceSettings& s, bool streamed)
{
    cRun r;
    CDataTransform tr(doc);
    std::valarray<float> in, out;
    tr.SetReadPosition(0);
    tr.ReadTraceSamples(in, 0, kSamples);
    tr.SetReadPosition(0);
    r.in.assign(std::begin(in), std::end(in));
    if (!streamed) {
        r.ok = tr.RunTraceFilter(nullptr, 0, kSamples, s, in, out);
        r.out.assign(std::begin(out), std::end(out));
        return r;
    }
    CMemFile file;
    CArchive ar(file, CArchive::store);
    std::valarray<float> none;
    r.ok = tr.RunTraceFilter(&ar, 0, kSamples, s, none, out);
    return r;
}

std::string Longer(const char* what, const char* window)
{
    return std::string("The ") + what + " (" + window + " samples) is longer than the data (1001 samples).";
}

}   // namespace

class WindowLimits : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
    CMemDoc doc{1, kSamples, 0.1, Wave};
};

// Each energy function with a post-smoothing half window longer than half the data: 60 ms (600
// samples), 1e7 ms (1e8 samples), 2.2e8 ms (2.2e9, beyond 2^31) and the largest float.
TEST_F(WindowLimits, LocalEnergyRefusesASmoothingWindowLongerThanTheData)
{
    const struct {
        float halfWindowMs;
        const char* window;
    } windows[] = {{60.0f, "1201"}, {1e7f, "200000001"}, {2.2e8f, "4400000001"}, {3.4028235e38f, "18014398509481985"}};
    const CLargestAllocation largest;
    for (const int function :
         {CLocalEnergySettings::kVariance, CLocalEnergySettings::kPower, CLocalEnergySettings::kTeager})
        for (const auto& w : windows)
            for (const bool streamed : {false, true}) {
                SCOPED_TRACE(std::to_string(function) + " " + w.window + (streamed ? " streamed" : " in memory"));
                CLocalEnergySettings s;
                s.m_EnergyFunction = function;
                s.m_EnergyHalfWindow = 2;
                s.m_HalfWindowTime = w.halfWindowMs;
                s.m_Iterations = 1;
                host.messages.clear();
                const cRun r = RunBlock(doc, s, streamed);
                EXPECT_FALSE(r.ok);
                ASSERT_EQ(host.messages.size(), 1u);
                EXPECT_EQ(host.LastMessage(), Longer("smoothing window", w.window));
                if (!streamed) {
                    EXPECT_EQ(r.out, r.in);   // the preview keeps showing the raw data
                }
            }
    // Nothing near a window's worth of memory was taken (1e7 ms alone would be 800 MB of floats).
    EXPECT_LT(largest.Bytes(), kAllocationBound);
}

TEST_F(WindowLimits, EnergyWindowsLongerThanTheData)
{
    // The k-TEO needs 2k + 1 samples.
    for (const int k : {600, 2147483647}) {
        CLocalEnergySettings s;
        s.m_EnergyFunction = CLocalEnergySettings::kTeager;
        s.m_EnergyHalfWindow = k;
        s.m_HalfWindowTime = 0.0f;
        host.messages.clear();
        EXPECT_FALSE(RunBlock(doc, s, false).ok);
        EXPECT_EQ(host.LastMessage(), Longer("k-window", k == 600 ? "1201" : "4294967295"));
    }
    // A variance window longer than the data gives the data's unbiased variance throughout, without
    // memory for the window.
    const CLargestAllocation largest;
    CLocalEnergySettings s;
    s.m_EnergyFunction = CLocalEnergySettings::kVariance;
    s.m_EnergyHalfWindow = 2147483647;
    s.m_HalfWindowTime = 0.0f;
    const cRun r = RunBlock(doc, s, false);
    ASSERT_TRUE(r.ok) << host.LastMessage();
    double mean = 0.0, squares = 0.0;
    for (float v : r.in) mean += v;
    mean /= kSamples;
    for (float v : r.in) squares += (v - mean) * (v - mean);
    for (float v : r.out) EXPECT_NEAR(v, squares / (kSamples - 1), 1e-5);
    EXPECT_LT(largest.Bytes(), kAllocationBound);
}

// Every type with a half window of 2.2e8 ms (2.2e9 samples, beyond 2^31) on 100 ms of data, and LOWESS
// where 2h + 1 passes 2^31 (1.1e8 ms): the true window; Savitzky-Golay's own reason.
TEST_F(WindowLimits, SmoothingRefusesWindowsBeyondTheData)
{
    const struct {
        int type;
        float halfWindowMs;
        const char* message;
    } cases[] = {
        {CGenSmoothSettings::kMovingAverage, 2.2e8f,
         "The smoothing window (4400000001 samples) is longer than the data (1001 samples)."},
        {CGenSmoothSettings::kMovingAverage, 60.0f,
         "The smoothing window (1201 samples) is longer than the data (1001 samples)."},
        {CGenSmoothSettings::kMovingMedian, 2.2e8f,
         "The smoothing window (4400000001 samples) is longer than the data (1001 samples)."},
        {CGenSmoothSettings::kMovingPercentile, 2.2e8f,
         "The smoothing window (4400000001 samples) is longer than the data (1001 samples)."},
        {CGenSmoothSettings::kLowess, 2.2e8f,
         "The smoothing window (4400000001 samples) is longer than the data (1001 samples)."},
        {CGenSmoothSettings::kLowess, 1.1e8f,
         "The smoothing window (2200000001 samples) is longer than the data (1001 samples)."},
        {CGenSmoothSettings::kSavitzkyGolay, 2.2e8f,
         "There are insufficient data to perform the transform with these parameters."},
    };
    const CLargestAllocation largest;
    for (const auto& c : cases)
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(std::to_string(c.type) + (streamed ? " streamed" : " in memory"));
            CGenSmoothSettings s;
            s.m_SmoothType = c.type;
            s.m_HalfWindowTime = c.halfWindowMs;
            s.m_PolyDegree = 2;
            s.SetDoc(&doc);
            host.messages.clear();
            const cRun r = RunBlock(doc, s, streamed);
            EXPECT_FALSE(r.ok);
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.LastMessage(), c.message);
        }
    EXPECT_LT(largest.Bytes(), kAllocationBound);
}

// From the menu's runner and from a batch: nothing written, the file counted failed, and the report
// names the operation and the true reason.
TEST_F(WindowLimits, RunsAndBatchesReportTheRefusal)
{
    TempDir dir;
    const std::string input = dir.File("rec.skmr-dat");
    WriteNativeCopy(doc, input);
    CLocalEnergySettings s;
    s.m_HalfWindowTime = 60.0f;
    s.m_TraceList = "1";
    {
        CTestDocShell shell(host);
        cTransformRunOptions options;
        options.outputs = {dir.File("energy.skmr-dat")};
        EXPECT_EQ(RunTransform(nullptr, s, {input}, options), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.File("energy.skmr-dat")));
        EXPECT_EQ(host.LastMessage(), Longer("smoothing window", "1201"));
    }
    s.m_Batch = 1;
    const cMultiBatchSummary summary = RunMultiBatch({&s}, {input}, true, 1);
    EXPECT_EQ(summary.written, 0);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_NE(
        summary.report.find("rec.skmr-dat\r\n\tLocal energy - Rolling variance: " + Longer("smoothing window", "1201")),
        std::string::npos)
        << summary.report;
    EXPECT_EQ(summary.report.find("unspecified"), std::string::npos) << summary.report;
}
