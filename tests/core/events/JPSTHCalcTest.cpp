// The JPSTH of a tiny document worked out by hand: 1 ms samples, three stimuli at 100, 200 and 300,
// five bins of 10 samples from each stimulus.
//   target:    105 (bin 0), 125 (bin 2) | 215 (bin 1), 245..260 (ends past the window: not counted) | 345 (bin 4)
//   reference: 112 (bin 1)              | 205 (bin 0), 233 (bin 3)                                   | none
// Joint counts M[ref][target]: (1,0) (1,2) from stimulus 1, (0,1) (3,1) from stimulus 2.
// PSTH target 1 1 1 0 1, reference 1 1 0 1 0; each bin counted once in three trials has the SD
// sqrt(1/3), a bin never counted 0.
#include <gtest/gtest.h>

#include <cmath>

#include "EventTestDoc.h"
#include "events/analysis/JPSTHCalc.h"

namespace {

std::unique_ptr<CArrayDoc> JpsthDoc()
{
    auto doc = CArrayDoc::Blank(1000, 1.0);
    PutEvents(*doc, 0, {{100, 101}, {200, 201}, {300, 301}});
    PutEvents(*doc, 1, {{105, 107}, {125, 127}, {215, 217}, {245, 260}, {345, 347}});
    PutEvents(*doc, 2, {{112, 114}, {205, 207}, {233, 235}});
    return doc;
}

SJPSTHSettings JpsthSettings()
{
    SJPSTHSettings s;
    s.bins = 5;
    s.binSamples = 10;
    s.upperDiag = 1;
    s.lowerDiag = -1;
    s.smoothHalf = 0;
    return s;
}

float Cell(const CJPSTHCalc& c, int m, int r, int col) { return c.m_Matrices[std::size_t(m)].At(std::uint32_t(r), std::uint32_t(col)); }

}  // namespace

TEST(JPSTHCalc, MatricesOfAHandWorkedDocument)
{
    auto doc = JpsthDoc();
    CJPSTHCalc c;
    SJPSTHSettings s = JpsthSettings();
    ASSERT_TRUE(c.CalcMatrices(*doc, s));
    EXPECT_EQ(c.m_PsthTarget, (std::vector<float>{1, 1, 1, 0, 1}));
    EXPECT_EQ(c.m_PsthRef, (std::vector<float>{1, 1, 0, 1, 0}));
    const float third = 1.0f / 3.0f, sd = std::sqrt(third);
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 5; ++col) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << col);
            const bool hit = (r == 1 && col == 0) || (r == 1 && col == 2) || (r == 0 && col == 1) || (r == 3 && col == 1);
            EXPECT_EQ(Cell(c, CJPSTHCalc::kRaw, r, col), hit ? 1.0f : 0.0f);
            const float pred = (r == 0 || r == 1 || r == 3) && col != 3 ? third : 0.0f;
            EXPECT_NEAR(Cell(c, CJPSTHCalc::kPredictor, r, col), pred, 1e-6);
            EXPECT_NEAR(Cell(c, CJPSTHCalc::kCorrected, r, col), (hit ? 1.0f : 0.0f) - pred, 1e-6);
        }
    EXPECT_NEAR(c.m_SdTarget[0], sd, 1e-6);
    EXPECT_EQ(c.m_SdTarget[3], 0.0f);
    // Normalized: corrected / (SD_R x SD_T) = (2/3) / (1/3) and (-1/3) / (1/3).
    EXPECT_NEAR(Cell(c, CJPSTHCalc::kNormalized, 1, 0), 2.0f, 1e-5);
    EXPECT_NEAR(Cell(c, CJPSTHCalc::kNormalized, 0, 0), -1.0f, 1e-5);
    // Surprise ln p - ln(1 - p), p the Poisson cdf of mean 1/3: e^(-1/3) (1 + 1/3) at one count,
    // e^(-1/3) at none (evaluated in double from the series).
    EXPECT_NEAR(Cell(c, CJPSTHCalc::kSurprise, 1, 0), 3.0638116, 1e-4);
    EXPECT_NEAR(Cell(c, CJPSTHCalc::kSurprise, 0, 0), 0.9273203, 1e-4);

    // Coincidence band -1..1 adds each cell into its later bin: (1,0) and (0,1) into 1, (1,2) into 2;
    // (3,1) lies outside the band.
    c.CalcCoincidenceHists(s);
    EXPECT_EQ(c.m_Coincidence[CJPSTHCalc::kRaw], (std::vector<float>{0, 2, 1, 0, 0}));
    // Correlogram: the means of diagonals -1, 0, 1; the fourth value of an odd N has no lag.
    c.CalcCorrelograms();
    EXPECT_EQ(c.m_Correlogram[CJPSTHCalc::kRaw], (std::vector<float>{0.25f, 0.0f, 0.5f, 0.0f}));
    // Lower above upper: an empty band.
    s.lowerDiag = 2;
    c.CalcCoincidenceHists(s);
    EXPECT_EQ(c.m_Coincidence[CJPSTHCalc::kRaw], (std::vector<float>(5, 0.0f)));
}

TEST(JPSTHCalc, NormalizingByStimulusCountLeavesTheSurprise)
{
    auto doc = JpsthDoc();
    CJPSTHCalc plain, perTrial;
    SJPSTHSettings s = JpsthSettings();
    ASSERT_TRUE(plain.CalcMatrices(*doc, s));
    s.normByStim = true;
    ASSERT_TRUE(perTrial.CalcMatrices(*doc, s));
    EXPECT_NEAR(perTrial.m_PsthTarget[0], 1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(Cell(perTrial, CJPSTHCalc::kRaw, 1, 0), 1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(Cell(perTrial, CJPSTHCalc::kPredictor, 1, 0), 1.0f / 9.0f, 1e-6);
    EXPECT_NEAR(Cell(perTrial, CJPSTHCalc::kNormalized, 1, 0), 2.0f / 3.0f, 1e-5);
    for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 5; ++col)
            EXPECT_NEAR(Cell(perTrial, CJPSTHCalc::kSurprise, r, col), Cell(plain, CJPSTHCalc::kSurprise, r, col), 1e-3);
}

TEST(JPSTHCalc, SameChannelSelfPairsAndOneStimulus)
{
    auto doc = CArrayDoc::Blank(1000, 1.0);
    PutEvents(*doc, 0, {{100, 101}});
    PutEvents(*doc, 1, {{105, 106}, {132, 133}});
    CJPSTHCalc c;
    SJPSTHSettings s = JpsthSettings();
    s.refChan = 1;
    ASSERT_TRUE(c.CalcMatrices(*doc, s));
    // Self pairs on the diagonal, the cross pairs off it.
    EXPECT_EQ(Cell(c, CJPSTHCalc::kRaw, 0, 0), 1.0f);
    EXPECT_EQ(Cell(c, CJPSTHCalc::kRaw, 3, 3), 1.0f);
    EXPECT_EQ(Cell(c, CJPSTHCalc::kRaw, 0, 3), 1.0f);
    // One stimulus: both SDs are -1, so normalized equals corrected.
    EXPECT_EQ(c.m_SdTarget[0], -1.0f);
    EXPECT_EQ(Cell(c, CJPSTHCalc::kNormalized, 0, 3), Cell(c, CJPSTHCalc::kCorrected, 0, 3));
    // No stimuli: nothing to analyse.
    s.stimChan = 5;
    EXPECT_FALSE(c.CalcMatrices(*doc, s));
    EXPECT_FALSE(c.HasResults());
}

// 100 stimuli 1,000 samples apart; in the first 10 both channels fire in bin 0, in the others neither:
// cell (0, 0) counts 10 against an expected 10 x 10 / 100 = 1. P(X <= 10) of a Poisson of mean 1 is
// 1 - 1.0e-8, which single precision rounds to 1 (an infinite surprise); in double the surprise is
// finite: scipy.stats.poisson.logcdf(10, 1) - scipy.stats.poisson.logsf(10, 1) = 18.41591546827004
// (scipy 1.10.1). The coincidence histogram and correlogram that sum it stay finite too.
TEST(JPSTHCalc, SurpriseOfAStrongExcessIsFinite)
{
    auto doc = CArrayDoc::Blank(101000, 1.0);
    std::vector<std::pair<int, int>> stim, fire;
    for (int i = 0; i < 100; ++i) {
        stim.push_back({1000 * i, 1000 * i + 1});
        if (i < 10) fire.push_back({1000 * i + 2, 1000 * i + 3});
    }
    PutEvents(*doc, 0, stim);
    PutEvents(*doc, 1, fire);
    PutEvents(*doc, 2, fire);
    CJPSTHCalc c;
    SJPSTHSettings s = JpsthSettings();
    ASSERT_TRUE(c.CalcMatrices(*doc, s));
    EXPECT_EQ(Cell(c, CJPSTHCalc::kRaw, 0, 0), 10.0f);
    EXPECT_NEAR(Cell(c, CJPSTHCalc::kSurprise, 0, 0), 18.41591546827004, 1e-4);
    c.CalcCoincidenceHists(s);
    c.CalcCorrelograms();
    for (float v : c.m_Coincidence[CJPSTHCalc::kSurprise]) EXPECT_TRUE(std::isfinite(v));
    for (float v : c.m_Correlogram[CJPSTHCalc::kSurprise]) EXPECT_TRUE(std::isfinite(v));
    EXPECT_FALSE(c.m_bWindowsOverlap);
    EXPECT_EQ(c.OverlapNotice(), "");
}

// Windows of 50 samples from stimuli at 100 and 130 overlap. Target 135 and 140 lie in both: the
// second window's search resumes at 140 (the last counted), so 135 is counted once, 140 twice.
// Reference 132 and 160: 160 ends past the first window, so the first stops at 132 and the second
// resumes there; none skipped.
TEST(JPSTHCalc, OverlappingWindowsKeepTheResumedSearchAndCountWhatItSkips)
{
    auto doc = CArrayDoc::Blank(1000, 1.0);
    PutEvents(*doc, 0, {{100, 101}, {130, 131}});
    PutEvents(*doc, 1, {{135, 136}, {140, 141}});
    PutEvents(*doc, 2, {{132, 133}, {160, 162}});
    CJPSTHCalc c;
    ASSERT_TRUE(c.CalcMatrices(*doc, JpsthSettings()));
    // Target bins: window 1 -> 3 (135) and 4 (140); window 2 -> 1 (140).
    EXPECT_EQ(c.m_PsthTarget, (std::vector<float>{0, 1, 0, 1, 1}));
    // Reference bins: window 1 -> 3 (132); window 2 -> 0 (132) and 3 (160).
    EXPECT_EQ(c.m_PsthRef, (std::vector<float>{1, 0, 0, 2, 0}));
    EXPECT_TRUE(c.m_bWindowsOverlap);
    EXPECT_EQ(c.m_SkippedTarget, 1);
    EXPECT_EQ(c.m_SkippedRef, 0);
    EXPECT_EQ(c.OverlapNotice(),
              "Stimulus windows overlap: the search for each stimulus starts at the last event counted for the "
              "previous one, so 1 target and 0 reference events in the overlaps were not counted again.");
}
