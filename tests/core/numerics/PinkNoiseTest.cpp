// The pink-noise generator with its random draws given: which stage each draw renews, the scaled
// output, the sum at its extremes, and the same steps when the draws come from the program's engine.
#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/PinkNoise.h"
#include "numerics/Random.h"

TEST(PinkNoise, EachDrawRenewsTheStageItsKSelects)
{
    // r1 = 0x8000 gives k = 0 (stage 0); 30006 stage 4; 30007 and above no stage. r2 = 0x8000 is
    // v = -32768, 1 is v = 1, 0x7FFF is v = 32767.
    CPinkNoise p;
    EXPECT_EQ(p.Renew(0x8000, 0x8000), (-32768 * 14055) >> 16);   // -7027.5 floors to -7028
    EXPECT_EQ(p.Renew(0x8000, 0x8000), -7028);
    EXPECT_EQ(p.GetContribution(0), -32768 * 14055);
    EXPECT_EQ(p.Renew(30006, 0x7FFF), (-32768 * 14055 + 32767 * 15716) >> 16);
    EXPECT_EQ(p.GetContribution(4), 32767 * 15716);
    const int before = p.GetRunningSum();
    EXPECT_EQ(p.Renew(30007, 0x1234), before >> 16);   // no stage: the previous value again
    EXPECT_EQ(p.Renew(0xFFFF, 0x1234), before >> 16);   // k = 32767
    EXPECT_EQ(p.GetRunningSum(), before);
    // Stage 0 again: its old share leaves the sum.
    p.Renew(0x8000, 1);
    EXPECT_EQ(p.GetRunningSum(), 14055 + 32767 * 15716);
    // Thresholds: 22346 is stage 0, 22347 stage 1, 27917 stage 2, 29523 stage 3, 29942 stage 4.
    const int multiplier[5] = {14055, 12759, 10733, 12273, 15716};
    const int stageOf[][2] = {{22346, 0}, {22347, 1}, {27916, 1}, {27917, 2}, {29523, 3}, {29942, 4}};
    for (const auto& [k, stage] : stageOf) {
        CPinkNoise q;
        q.Renew(unsigned(k), 2);
        for (int s = 0; s < 5; ++s) EXPECT_EQ(q.GetContribution(s), s == stage ? 2 * multiplier[s] : 0) << k;
    }
}

TEST(PinkNoise, TheSumReachesMinus2To31WithoutWrapping)
{
    CPinkNoise p;
    for (unsigned k : {0u, 22347u, 27917u, 29523u, 29942u}) p.Renew(k | 0x8000u, 0x8000);
    EXPECT_EQ(p.GetRunningSum(), INT32_MIN);
    EXPECT_EQ(p.Renew(0xFFFF, 1), -32768);
    EXPECT_EQ(float(-32768) / 8500.0f, -32768.0f / 8500.0f);
    p.Reset();
    EXPECT_EQ(p.GetRunningSum(), 0);
}

TEST(PinkNoise, GenerateTakesTwoDrawsOfOneTo65535FromTheProgramEngine)
{
    numerics::SeedRandomEngine(99);
    CPinkNoise p;
    std::vector<int> got;
    for (int i = 0; i < 200; ++i) got.push_back(p.Generate());
    std::mt19937 engine(99);
    std::uniform_int_distribution<int> draw(1, 65535);
    CPinkNoise q;
    for (int i = 0; i < 200; ++i) {
        const unsigned r1 = unsigned(draw(engine)), r2 = unsigned(draw(engine));
        EXPECT_EQ(got[std::size_t(i)], q.Renew(r1, r2)) << i;
    }
    // Scaled by 8500 in single precision, within about +-3.855.
    for (int i = 0; i < 1000; ++i) {
        const float v = numerics::PinkNoiseSample();
        EXPECT_GE(v, -32768.0f / 8500.0f);
        EXPECT_LE(v, 32767.0f / 8500.0f);
        EXPECT_EQ(v, float(std::lround(v * 8500.0f)) / 8500.0f);   // steps of 1 / 8500
    }
}
