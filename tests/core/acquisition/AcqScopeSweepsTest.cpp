// The recording scope's sweeps: triggered sweeps at known crossings (a sine crossing 0 upwards
// between frames 49 and 50 of each 50-frame cycle, read in blocks that split sweeps), equality never
// triggering, the free-running cut of blocks, and a pre-trigger count outside the sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "scopes/AcqScopeSweeps.h"

namespace {

struct SSweeps {
    std::vector<std::vector<std::vector<float>>> sweeps;   // sweep, trace, values
    CAcqScopeSweeps::SSweepSink Sink()
    {
        return {[this] { sweeps.emplace_back(); },
                [this](int, const float* v, int n) { sweeps.back().emplace_back(v, v + n); }};
    }
};

// Feeds frames [0, total) of value(t, frame) in blocks of block frames.
template <class F>
void Feed(CAcqScopeSweeps& scope, int total, int block, F value, bool triggered, SSweeps& out, int direction = 0,
          float level = 0.0f)
{
    for (int first = 0; first < total; first += block) {
        const int n = std::min(block, total - first);
        const auto sample = [&](int t, int i) { return value(t, first + i); };
        if (triggered)
            scope.ProcessTriggered(unsigned(n), sample, 0, level, direction, out.Sink());
        else
            scope.ProcessFree(unsigned(n), sample, out.Sink());
    }
}

}   // namespace

// Trace 0 a sine of 50 frames a cycle, phase-shifted so that no sample is 0 (it crosses 0 upwards
// between frames 49 and 50, 99 and 100 ...); trace 1 the frame number. n = 41 and p = 20 (start
// -2 ms, duration 4 ms at 0.1 ms): the first full buffer holding the crossing at positions 20 and 21
// ends at frame 69 and starts at 29; the buffers then start empty and the next sweep is 79..119.
TEST(AcqScopeSweeps, RisingTriggerPutsTheCrossingBetweenSamples21And22)
{
    const auto value = [](int t, int i) {
        return t == 0 ? float(std::sin(2.0 * std::numbers::pi * (i + 0.3) / 50.0)) : float(i);
    };
    for (const int block : {64, 7, 300}) {
        CAcqScopeSweeps scope;
        scope.SetGeometry(2, 20, 41);
        SSweeps out;
        Feed(scope, 300, block, value, true, out);
        ASSERT_EQ(out.sweeps.size(), 5u) << "blocks of " << block;
        for (std::size_t s = 0; s < out.sweeps.size(); ++s) {
            const auto& sine = out.sweeps[s][0];
            ASSERT_EQ(sine.size(), 41u);
            EXPECT_LT(sine[20], 0.0f);
            EXPECT_GT(sine[21], 0.0f);
            EXPECT_EQ(out.sweeps[s][1].front(), float(29 + 50 * s));
        }
    }
    // Falling: crossings between frames 24 and 25 (+ 50k); the first sweep is 4..44.
    CAcqScopeSweeps scope;
    scope.SetGeometry(2, 20, 41);
    SSweeps out;
    Feed(scope, 300, 64, value, true, out, 1);
    ASSERT_FALSE(out.sweeps.empty());
    EXPECT_EQ(out.sweeps[0][1].front(), 4.0f);
    EXPECT_GT(out.sweeps[0][0][20], 0.0f);
    EXPECT_LT(out.sweeps[0][0][21], 0.0f);
}

// A trace that passes through the level on a sample (-1, 0, +1 and back) never triggers.
TEST(AcqScopeSweeps, EqualityWithTheLevelNeverTriggers)
{
    const auto steps = [](int, int i) {
        const int k = i % 60;
        return k < 30 ? (k == 29 ? 0.0f : -1.0f) : (k == 59 ? 0.0f : 1.0f);
    };
    for (const int direction : {0, 1}) {
        CAcqScopeSweeps scope;
        scope.SetGeometry(1, 20, 41);
        SSweeps out;
        Feed(scope, 600, 50, steps, true, out, direction);
        EXPECT_TRUE(out.sweeps.empty()) << "direction " << direction;
    }
}

// Free-running, n = 41: a block of 100 frames gives two sweeps of 41 (frames 0 and 41 on; the last
// 18 not shown); a block of 30 one sweep of 30.
TEST(AcqScopeSweeps, FreeRunningCutsBlocksIntoSweeps)
{
    const auto frame = [](int, int i) { return float(i); };
    struct SCase {
        int block;
        std::vector<float> starts;
        std::size_t length;
    };
    for (const SCase& c : {SCase{100, {0.0f, 41.0f}, 41u}, SCase{30, {0.0f}, 30u}, SCase{41, {0.0f}, 41u}}) {
        CAcqScopeSweeps scope;
        scope.SetGeometry(2, 20, 41);
        SSweeps out;
        Feed(scope, c.block, c.block, frame, false, out);
        ASSERT_EQ(out.sweeps.size(), c.starts.size()) << "block " << c.block;
        for (std::size_t s = 0; s < c.starts.size(); ++s) {
            ASSERT_EQ(out.sweeps[s].size(), 2u);
            EXPECT_EQ(out.sweeps[s][1].size(), c.length);
            EXPECT_EQ(out.sweeps[s][1].front(), c.starts[s]);
        }
    }
    CAcqScopeSweeps scope;
    scope.SetGeometry(1, 20, 41);
    SSweeps out;
    EXPECT_EQ(scope.ProcessFree(0, frame, out.Sink()), 0);
}

// A pre-trigger count outside 0 .. n - 2 (a positive start, or a whole sweep or more before the
// trigger) never triggers and reads nothing outside the buffers; a new geometry empties them, so the
// next sweep needs n fresh frames.
TEST(AcqScopeSweeps, PreTriggerOutsideTheSweepNeverTriggers)
{
    const auto value = [](int t, int i) {
        return t == 0 ? float(std::sin(2.0 * std::numbers::pi * (i + 0.3) / 50.0)) : float(i);
    };
    for (const int pre : {-1, 40, 41, 1000}) {
        CAcqScopeSweeps scope;
        scope.SetGeometry(2, pre, 41);
        SSweeps out;
        Feed(scope, 300, 64, value, true, out);
        EXPECT_TRUE(out.sweeps.empty()) << "pre " << pre;
    }
    CAcqScopeSweeps scope;
    scope.SetGeometry(2, 20, 41);
    SSweeps out;
    Feed(scope, 60, 60, value, true, out);   // frames 0..59: buffers full, no crossing at 20/21 yet
    scope.SetGeometry(2, 20, 41);            // emptied
    const auto later = [&](int t, int i) { return value(t, i + 60); };
    EXPECT_EQ(scope.ProcessTriggered(40, later, 0, 0.0f, 0, out.Sink()), 0);   // 40 < n frames
    EXPECT_EQ(scope.ProcessTriggered(
                  50, [&](int t, int i) { return value(t, i + 100); }, 0, 0.0f, 0, out.Sink()),
              1);
    EXPECT_EQ(out.sweeps.back()[1].front(), 79.0f);   // the crossing 99|100 at positions 20|21
}
