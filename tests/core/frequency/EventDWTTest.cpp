// The wavelet classification's numbers: the coefficients of stretches cut at the events against
// PyWavelets, the ranking of the coefficients separating two planted event shapes, the labels and
// the text export.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/transforms/TransformTestUtil.h"
#include "doc/EventChans.h"
#include "doc/EventSK.h"
#include "frequency/EventDWT.h"

namespace {

// 3,000 samples at 0.1 ms of a small irregular wave; 20 events 120 samples apart from sample 100,
// even ones a Gaussian bump 2 exp(-u^2), odd ones a biphasic -3 u exp(-u^2), u = (i - start - 8) / 3,
// over the 30 samples from the event's start.
float PlantedShapeSample(int, int i)
{
    double v = 0.05 * std::sin(0.37 * i) + 0.03 * std::sin(1.91 * i + 0.5);
    if (i >= 100 && i < 100 + 120 * 20) {
        const int k = (i - 100) / 120, s = 100 + 120 * k;
        if (i < s + 30) {
            const double u = (i - s - 8) / 3.0;
            v += k % 2 == 0 ? 2.0 * std::exp(-u * u) : -3.0 * u * std::exp(-u * u);
        }
    }
    return float(v);
}

std::unique_ptr<CMemDoc> PlantedShapes()
{
    auto doc = std::make_unique<CMemDoc>(1, 3000, 0.1, PlantedShapeSample);
    for (int k = 0; k < 20; ++k)
        doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(100 + 120 * k, 110 + 120 * k, 0.0f, 0, 0));
    return doc;
}

}   // namespace

// Reference: PyWavelets 1.1.1 'db4' (Daub-8), pywt.dwt(mode='periodization') level by level down to
// two smooth coefficients, each level's input rotated left by one sample (numpy.roll(a, -1)), of the
// float32 samples from the event's start - 10; the scores as scipy 1.10 stats.kstest of the values
// within 4 x MAD / 0.6745 of the median against norm(mean, std(ddof=1)), bins ranked by decreasing
// score.
TEST(EventDWT, CoefficientsAgainstPywtAndTheRankingSeparatesTwoShapes)
{
    auto doc = PlantedShapes();
    const int n = 64;
    const std::vector<float> rows = EventDWTRows(*doc, 0, 0, -10, n, 2);
    ASSERT_EQ(rows.size(), 20u * 64u);
    const int cols[] = {0, 1, 2, 5, 20, 40, 63};
    const double ref0[] = {0.25618301, 1.59680514, -0.01069755, 0.50025583, -0.0902877, -0.10815813, 0.00925655};
    const double ref1[] = {-0.22930125, 0.19736378, -0.09506487, -0.10232506, 0.92950634, 0.07699413, -0.01798679};
    for (int c = 0; c < 7; ++c) {
        EXPECT_NEAR(rows[std::size_t(cols[c])], ref0[c], 2e-5) << cols[c];
        EXPECT_NEAR(rows[std::size_t(n + cols[c])], ref1[c], 2e-5) << cols[c];
    }
    const std::vector<int> ranked = RankDWTBins(rows, n);
    ASSERT_EQ(ranked.size(), 64u);
    EXPECT_EQ(std::vector<int>(ranked.begin(), ranked.begin() + 3), (std::vector<int>{4, 20, 1}));
    // The least normal coefficient splits the shapes: 2.13 .. 2.19 for the bumps, -0.60 .. -0.54 for
    // the biphasic events.
    for (int e = 0; e < 20; ++e) {
        const float v = rows[std::size_t(e * n + ranked[0] - 1)];
        if (e % 2 == 0)
            EXPECT_NEAR(v, 2.157, 0.035) << e;
        else
            EXPECT_NEAR(v, -0.569, 0.03) << e;
    }
}

TEST(EventDWT, CutsFromSampleZeroAndNaNPastTheEnd)
{
    auto doc = PlantedShapes();
    doc->EventChans().AddEvent(0, std::make_unique<CEventSK>(2990, 2995, 0.0f, 0, 0));
    // Two-value rows are not transformed (the transform needs 4): the cut itself.
    const std::vector<float> raw = EventDWTRows(*doc, 0, 0, -200, 2, 2);
    ASSERT_EQ(raw.size(), 21u * 2u);
    for (int j = 0; j < 2; ++j) EXPECT_EQ(raw[std::size_t(j)], PlantedShapeSample(0, j));   // 100 - 200 < 0
    const std::vector<float> tail = EventDWTRows(*doc, 0, 0, 9, 2, 2);
    EXPECT_EQ(tail[20 * 2], PlantedShapeSample(0, 2999));
    EXPECT_TRUE(std::isnan(tail[20 * 2 + 1]));
    // NaN coefficients fall outside every band: the ranking still covers all bins.
    const std::vector<float> rows = EventDWTRows(*doc, 0, 0, 0, 64, 2);
    EXPECT_EQ(RankDWTBins(rows, 64).size(), 64u);
}

TEST(EventDWT, BinCountsLabelsAndTextExport)
{
    EXPECT_EQ(DWTBinCountFor(1), 2);
    EXPECT_EQ(DWTBinCountFor(2), 2);
    EXPECT_EQ(DWTBinCountFor(100), 128);
    EXPECT_EQ(DWTBinCountFor(5000), 8192);
    EXPECT_EQ(DWTBinExponent(128), 7);
    EXPECT_EQ(DWTCoefficientLabel(0, 64), "r-5,0");
    EXPECT_EQ(DWTCoefficientLabel(1, 64), "r-5,1");
    EXPECT_EQ(DWTCoefficientLabel(2, 64), "d-5,0");
    EXPECT_EQ(DWTCoefficientLabel(3, 64), "d-5,1");
    EXPECT_EQ(DWTCoefficientLabel(4, 64), "d-4,0");
    EXPECT_EQ(DWTCoefficientLabel(63, 64), "d-1,31");
    const std::vector<float> rows = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(FormatEventDWTText(rows, 4, true, 3, "rec"),
              "Event channel 3, rec\nEvent #\tr-1,0:\tr-1,1:\td-1,0:\td-1,1:\t\n"
              "1\t1.000000\t2.000000\t3.000000\t4.000000\t\n2\t5.000000\t6.000000\t7.000000\t8.000000\t\n");
    EXPECT_EQ(FormatEventDWTText(std::vector<float>(rows.begin(), rows.begin() + 4), 4, false, 1, "rec"),
              "Event channel 1, rec\nEvent number 1\nr-1,0:\t1.000000\nr-1,1:\t2.000000\nd-1,0:\t3.000000\n"
              "d-1,1:\t4.000000\n\n");
}
