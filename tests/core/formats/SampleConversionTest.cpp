// 16-bit samples to physical values: the vector kernel against the double-precision formula, for
// the channel counts that take different paths.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "formats/SampleConversion.h"

namespace {

// The distance between two floats in steps of the float grid.
double FloatSteps(float a, double exact)
{
    const float e = float(exact);
    const double step = std::nextafter(std::fabs(e), INFINITY) - std::fabs(e);
    return std::fabs(double(a) - exact) / step;
}

TEST(SampleConversion, BothKernelsRoundLikeDoubleArithmetic)
{
    std::mt19937 rng(5);
    for (const std::size_t channels : {1u, 2u, 3u, 8u, 16u, 24u}) {
        for (const std::size_t count : {0u, 1u, 7u, 8u, 17u, 1000u}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << count << " frames");
            std::vector<std::int16_t> frames(channels * count);
            for (auto& v : frames)
                v = std::int16_t(int(rng() % 65536) - 32768);
            if (!frames.empty())
                frames[0] = -32768;   // the extremes convert too
            std::vector<double> scales(channels), offsets(channels);
            for (std::size_t c = 0; c < channels; ++c) {
                scales[c] = 10.0 / 32768.0 / (0.0005 * (1.0 + double(c)));   // telegraph-like gains
                offsets[c] = c % 2 ? 0.006103515625 * double(c) : 0.0;
            }
            std::vector<std::vector<float>> fast(channels, std::vector<float>(count, -1.0f)),
                portable(channels, std::vector<float>(count, -1.0f));
            std::vector<float*> fastRows, portableRows;
            for (std::size_t c = 0; c < channels; ++c) {
                fastRows.push_back(fast[c].data());
                portableRows.push_back(portable[c].data());
            }
            ScaleInt16Frames(frames.data(), channels, count, scales.data(), offsets.data(), fastRows.data());
            ScaleInt16FramesPortable(frames.data(), channels, count, scales.data(), offsets.data(), portableRows.data());
            for (std::size_t c = 0; c < channels; ++c)
                for (std::size_t i = 0; i < count; ++i) {
                    const double exact = frames[i * channels + c] * scales[c] + offsets[c];
                    ASSERT_LE(FloatSteps(portable[c][i], exact), 0.5) << c << "," << i;
                    ASSERT_LE(FloatSteps(fast[c][i], exact), 1.0) << c << "," << i;
                }
        }
    }
}

TEST(SampleConversion, NullRowsAreSkipped)
{
    const std::int16_t frames[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const double scales[] = {2.0, 3.0}, offsets[] = {0.5, -1.0};
    std::vector<float> second(9, 0.0f);
    float* rows[] = {nullptr, second.data()};
    ScaleInt16Frames(frames, 2, 9, scales, offsets, rows);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(second[std::size_t(i)], frames[2 * i + 1] * 3.0f - 1.0f);

    // Eight channels, 17 frames, only channel 5 wanted: the others' rows stay null.
    std::vector<std::int16_t> eight(8 * 17);
    for (std::size_t i = 0; i < eight.size(); ++i) eight[i] = std::int16_t(i);
    const double ones[8] = {1, 1, 1, 1, 1, 1, 1, 1}, zeros[8] = {};
    std::vector<float> fifth(17, -1.0f);
    float* some[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, fifth.data(), nullptr, nullptr};
    ScaleInt16Frames(eight.data(), 8, 17, ones, zeros, some);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(fifth[std::size_t(i)], float(8 * i + 5)) << i;

    // Sixteen channels with row 3 null: the eight-channel groups stay on multiples of 8 (a group
    // starting after the null row would reach past the sixteen rows).
    std::vector<std::int16_t> sixteen(16 * 9);
    for (std::size_t i = 0; i < sixteen.size(); ++i) sixteen[i] = std::int16_t(i);
    std::vector<double> one(16, 1.0), zero(16, 0.0);
    std::vector<std::vector<float>> out(16, std::vector<float>(9, -1.0f));
    std::array<float*, 16> rows16{};
    for (std::size_t c = 0; c < 16; ++c) rows16[c] = c == 3 ? nullptr : out[c].data();
    ScaleInt16Frames(sixteen.data(), 16, 9, one.data(), zero.data(), rows16.data());
    for (std::size_t c = 0; c < 16; ++c)
        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_EQ(out[c][i], c == 3 ? -1.0f : float(16 * i + c)) << c << " " << i;
}

}  // namespace
