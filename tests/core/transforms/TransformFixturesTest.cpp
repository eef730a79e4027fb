// Real recordings of each foreign format transformed through the runner: identity transforms (a
// timeshift of 0 on every trace; the trace arithmetic x1*1 on the first trace alone, which copies
// every other trace as it is) write a native file that reopens with the same samples.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "support/Fixtures.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/TraceTimeshiftSettings.h"
#include "transforms/TransformRunner.h"

namespace fs = std::filesystem;

// Copies each recording to a temporary directory, transforms the copy in ways that should change
// nothing, and compares the native file with the source sample by sample. The source's samples are
// read once and serve both transforms. Both write to the same output name, so each run first
// removes what the last one left.
TEST(TransformFixtures, IdentityTransformOfEachFormatReopensWithTheSameSamples)
{
    SKM_REQUIRE_FIXTURES();
    CTransformGlobals globals;
    CTransformTestHost host;
    CTestDocShell shell(host);
    TempDir dir;
    for (const char* name : {"abf/2020_06_16_0001.abf", "abf/2018_12_15_0000.abf", "smr/motor_units.smr",
                             "edf/short_psg.edf", "edf/test_generator.edf"}) {
        SCOPED_TRACE(name);
        const fs::path src = fs::path(skmtest::FixturesDir()) / name;
        const std::string copy = dir.File(src.filename().string());
        fs::copy_file(src, copy, fs::copy_options::overwrite_existing);
        // copy_file carries the permissions over, so a read-only recording would give a read-only
        // copy.
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
        auto source = OpenDataDocumentQuietly(copy);
        ASSERT_TRUE(source);
        const int traces = source->GetNumTraces();
        ASSERT_GT(traces, 0);

        const auto a = ReadAllSamples(*source);
        // The output lies beside the copy, with "_tr.skmr-dat" in place of the extension.
        const std::string out = copy.substr(0, copy.rfind('.')) + "_tr.skmr-dat";
        const auto expectSameSamples = [&](CTransformSettings& s) {
            s.m_Batch = 1;
            fs::remove(out);
            // A failed ASSERT leaves only this lambda, so the loop goes on to the next transform.
            ASSERT_EQ(RunTransform(nullptr, s, {copy}), 1);
            auto native = OpenNativeDataFile(out);
            ASSERT_TRUE(native);
            EXPECT_EQ(native->GetNumTraces(), traces);
            EXPECT_EQ(native->GetSampleInterval(), source->GetSampleInterval());
            const auto b = ReadAllSamples(*native);
            for (int t = 0; t < traces; ++t) {
                ASSERT_EQ(a[std::size_t(t)].size(), b[std::size_t(t)].size()) << t;
                std::size_t differ = 0;
                for (std::size_t i = 0; i < a[std::size_t(t)].size(); ++i) {
                    const float x = a[std::size_t(t)][i], y = b[std::size_t(t)][i];
                    // NaN never equals itself, so two NaNs are accepted as a match. Differences
                    // are counted to give one failure per trace instead of one per sample.
                    if (!(x == y || (std::isnan(x) && std::isnan(y)))) ++differ;
                }
                EXPECT_EQ(differ, 0u) << "trace " << t + 1;
            }
            EXPECT_TRUE(host.temps.empty());
        };

        CTraceTimeshiftSettings shift;
        shift.m_ShiftTime = 0.0f;
        shift.m_SampleInterval = source->GetSampleIntervalF();
        // Trace lists count from 1, so four traces give "1-4".
        shift.m_TraceList = StrFormat("1-%d", traces);
        shift.m_AddMode = 0;
        {
            SCOPED_TRACE("timeshift of 0");
            expectSameSamples(shift);
        }
        CArbitraryArithSettings arith;
        // Multiplying a float by 1 leaves its value as it was, so exact comparison is fair.
        arith.m_Expression = "x1*1";
        arith.m_TargetTrace = 1;
        arith.m_AddMode = 0;
        arith.SetTraceListToTarget();
        {
            SCOPED_TRACE("x1*1 on trace 1");
            expectSameSamples(arith);
        }
    }
}
