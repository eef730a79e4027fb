// The rhythm helper's engine: trend lines against reference fits, the planted faults of a synthetic
// rhythm found and fixed, and the edge cases of its pages.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "EventTestDoc.h"
#include "events/analysis/RhythmFixes.h"
#include "events/analysis/RhythmSources.h"

namespace {

constexpr int kRhChan = 5;

// A 10 Hz rhythm at 1 ms per sample: cycle i starts at 1000 + 100 i + (7i mod 5) - 2 and lasts
// 40 + (3i mod 5) - 2 ms. Faults: cycle 10 missing, cycle 25 split in two (18 ms, 4 ms gap, the
// rest), a spurious 5 ms event 70 ms into cycle 40, cycles 50 and 51 missing (a gap).
CTable RhythmCycles(bool faults)
{
    CTable t;
    for (int i = 0; i < 60; ++i) {
        const int s = 1000 + 100 * i + (i * 7) % 5 - 2, d = 40 + (i * 3) % 5 - 2;
        if (faults && (i == 10 || i == 50 || i == 51)) continue;
        if (faults && i == 25) {
            t.emplace_back(s, s + 18);
            t.emplace_back(s + 22, s + d);
            continue;
        }
        t.emplace_back(s, s + d);
        if (faults && i == 40) t.emplace_back(s + 70, s + 75);
    }
    return t;
}

int IndexStartingAt(const CDataDoc& doc, int chan, int start)
{
    for (int i = 0; i < doc.GetNumEvents(chan); ++i)
        if (doc.GetEventStart(chan, i) == start) return i;
    return -1;
}

}   // namespace

TEST(RhythmHelper, TrendLinesMatchReferenceFits)
{
    auto doc = CArrayDoc::Blank(8000);
    PutEvents(*doc, kRhChan, RhythmCycles(true));
    CRhythmModel m;
    cRhythmSettings s;
    s.iterations = 0;   // plain fits: comparable with the references
    ASSERT_TRUE(m.Retrieve(*doc, kRhChan, s));
    ASSERT_EQ(m.Count(), 59);
    ASSERT_EQ(m.m_FreqFit.size(), 58u);
    // numpy.polyfit(t[1:], 1000 / diff(t), 2) then polyval, numpy 1.24.2.
    EXPECT_NEAR(m.m_FreqFit[0], 8.598587183815894, 1e-4);
    EXPECT_NEAR(m.m_FreqFit[9], 10.50569525839381, 1e-4);
    EXPECT_NEAR(m.m_FreqFit[30], 11.978302701804129, 1e-4);
    EXPECT_NEAR(m.m_FreqFit[57], 8.792519497468254, 1e-4);
    ASSERT_EQ(m.m_FreqCoeffs.size(), 3u);
    EXPECT_NEAR(m.m_FreqCoeffs[2], -3.90268118e-07, 1e-12);

    s.trendMethod = 1;   // local linear smoothing over 11 points
    s.halfWindow = 5;
    s.polyDegree = 1;
    ASSERT_TRUE(m.CalcFreqTrend(s));
    // statsmodels lowess(f, t[1:], frac=11/58, it=0, delta=0), statsmodels 0.13.5.
    EXPECT_NEAR(m.m_FreqFit[0], 9.956710357460658, 1e-4);
    EXPECT_NEAR(m.m_FreqFit[9], 9.16273281556621, 1e-4);
    EXPECT_NEAR(m.m_FreqFit[30], 10.012988857962629, 1e-4);
    EXPECT_NEAR(m.m_FreqFit[57], 10.59158145697826, 1e-4);
    // The limits are the trend +/- 6 x the median absolute residual.
    EXPECT_NEAR(m.m_FreqUpper[9] - m.m_FreqFit[9], 6.0 * m.m_dMadFreq, 1e-4);

    // A window too wide for the data: refused, no trend, and no event judged or tagged.
    s.halfWindow = 30;
    EXPECT_FALSE(m.Retrieve(*doc, kRhChan, s));
    EXPECT_FALSE(m.HasTrends());
    EXPECT_EQ(m.ClassifyFreq(5, 1000.0), kRhythmNoLimit);
    m.TagOutliers(*doc, kRhChan);
    EXPECT_EQ(doc->GetEventChan(kRhChan)->CountEvents(1), 0);
}

TEST(RhythmHelper, PlantedFaultsFoundAndFixedExactly)
{
    auto doc = CArrayDoc::Blank(8000);
    PutEvents(*doc, kRhChan, RhythmCycles(true));
    const CTable clean = RhythmCycles(false);
    CRhythmModel m;
    const cRhythmSettings s;
    ASSERT_TRUE(m.Retrieve(*doc, kRhChan, s));
    CRhythmFixer fixer(*doc, kRhChan, 0, kRhythmDirect, m, s);

    // The missed cycle: the event after it is a low-frequency outlier; the insert lands on cycle 10.
    std::pair<int, int> fix;
    const int low = fixer.NextLowFreqOutlier(1, 0, fix);
    EXPECT_EQ(low, IndexStartingAt(*doc, kRhChan, clean[11].first));
    EXPECT_NEAR(fix.first, clean[10].first, 3);
    EXPECT_NEAR(fix.second - fix.first, 40, 3);
    // The gap of three periods: the first insert one period before the event after it.
    const int gap = fixer.NextLowFreqOutlier(low + 1, 0, fix);
    EXPECT_EQ(gap, IndexStartingAt(*doc, kRhChan, clean[52].first));
    EXPECT_NEAR(fix.first, clean[51].first, 3);

    // The doubled cycle: its second half is a high-frequency outlier, to be merged.
    const int split = fixer.NextHighFreqOutlier(1);
    EXPECT_EQ(split, IndexStartingAt(*doc, kRhChan, clean[25].first + 22));
    EXPECT_TRUE(fixer.ChooseHighFix(split).merge);
    // The spurious event: deleted itself.
    // (the event after the split half is too close to it as well)
    const int spurious = fixer.NextHighFreqOutlier(split + 2);
    EXPECT_EQ(spurious, IndexStartingAt(*doc, kRhChan, clean[40].first + 70));
    const auto choice = fixer.ChooseHighFix(spurious);
    EXPECT_FALSE(choice.merge);
    EXPECT_EQ(choice.delIdx, spurious);

    // The preview shows the suggestion before anything changes: the inserted cycle's frequencies.
    fixer.NextLowFreqOutlier(1, 0, fix);
    const cRhythmPreview p = fixer.PreviewLowFreq(low, fix);
    EXPECT_TRUE(p.passes);
    ASSERT_EQ(p.freqY.size(), 4u);
    EXPECT_NEAR(p.freqY[2], 1000.0 / (clean[11].first - fix.first), 1e-3);
    EXPECT_EQ(p.freqColours[2], kRhythmFixColour);
    EXPECT_EQ(TableOf(*doc, kRhChan).size(), 59u);

    // The automatic runs mend exactly the planted faults: every cycle back, none other touched.
    doc->SetModifiedFlag(false);
    const std::string before = doc->GetHistoryText();
    EXPECT_EQ(fixer.AutofixLowFreq(), 3);
    EXPECT_EQ(fixer.AutofixHighFreq(), 2);
    EXPECT_EQ(fixer.AutofixWidth(), 0);
    EXPECT_TRUE(doc->IsModified());
    const CTable fixed = TableOf(*doc, kRhChan);
    ASSERT_EQ(fixed.size(), clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (i == 10 || i == 50 || i == 51) {
            EXPECT_NEAR(fixed[i].first, clean[i].first, 5) << i;   // the jitter is +/- 2 ms
            EXPECT_NEAR(fixed[i].second - fixed[i].first, 40, 3) << i;
        } else {
            EXPECT_EQ(fixed[i], clean[i]) << i;
        }
    }
    const std::string added = doc->GetHistoryText().substr(before.size());
    EXPECT_NE(added.find("Autofix outliers in event channel"), std::string::npos);
    EXPECT_NE(added.find(": Low frequency\r\n"), std::string::npos);
    EXPECT_NE(added.find(": High frequency\r\n"), std::string::npos);
}

TEST(RhythmHelper, WidthFixes)
{
    auto doc = CArrayDoc::Blank(8000);
    CTable cycles = RhythmCycles(false);
    cycles[20].second = cycles[20].first + 80;   // far too long
    PutEvents(*doc, kRhChan, cycles);
    CRhythmModel m;
    const cRhythmSettings s;
    ASSERT_TRUE(m.Retrieve(*doc, kRhChan, s));
    CRhythmFixer direct(*doc, kRhChan, 0, kRhythmDirect, m, s);
    ASSERT_EQ(direct.NextWidthOutlier(0), 20);
    // Too long: 90 % of the way from the lower to the upper limit, about the old centre.
    const auto fix = direct.CalcWidthFix(20);
    const double want = m.m_DurLower[20] + 0.9 * (m.m_DurUpper[20] - m.m_DurLower[20]);
    EXPECT_NEAR(fix.second - fix.first, want, 1.0);
    EXPECT_NEAR((fix.first + fix.second) / 2.0, cycles[20].first + 40, 1.0);
    const std::string before = doc->GetHistoryText();
    ASSERT_TRUE(direct.AcceptWidthFix(20, fix));
    EXPECT_EQ(TableOf(*doc, kRhChan)[20], fix);
    EXPECT_NE(doc->GetHistoryText().find("Adjust event 21 in channel", before.size()), std::string::npos);

    // Source mode: a cycle holding no whole source event is left as it is (the fix ends).
    PutEvents(*doc, 0, {{10, 12}});
    CRhythmFixer sourced(*doc, kRhChan, 0, kRhythmMergeDrop, m, s);
    EXPECT_EQ(sourced.CalcWidthFix(3), TableOf(*doc, kRhChan)[3]);
}

TEST(RhythmHelper, MergeDropPage)
{
    auto doc = CArrayDoc::Blank(4000);
    // Bursts of three spikes (2 ms, 3 ms apart) every 100 ms, and one lone spike.
    CTable spikes;
    for (int b = 0; b < 30; ++b)
        for (int k = 0; k < 3; ++k) spikes.emplace_back(100 * b + 5 * k, 100 * b + 5 * k + 2);
    spikes.emplace_back(3050, 3051);
    PutEvents(*doc, 0, spikes);
    ASSERT_TRUE(RhythmMergeDrop(*doc, 0, kRhChan, 5.0f, 5.0f, false, 6));
    const CTable bursts = TableOf(*doc, kRhChan);
    ASSERT_EQ(bursts.size(), 30u);   // the lone 1 ms spike dropped
    EXPECT_EQ(bursts[4], std::make_pair(400, 412));

    // Burst counts from the period estimate; a period of 0 gives none (no division by zero).
    EXPECT_EQ(RhythmBurstCountRange(10000.0f, 50.0f), std::make_pair(100, 400));
    EXPECT_EQ(RhythmBurstCountRange(500.0f, 50.0f), std::make_pair(6, 20));
    EXPECT_EQ(RhythmBurstCountRange(500.0f, 0.0f), std::make_pair(0, 0));
    std::pair<int, int> best{-1, -1};
    EXPECT_FALSE(RhythmSearchMergeDrop(*doc, 0, 0.0f, cRhythmSettings{}, best));
    // The search finds the merge threshold that closes the inner gaps (3 samples) but not the rest.
    ASSERT_TRUE(RhythmSearchMergeDrop(*doc, 0, 100.0f, cRhythmSettings{}, best));
    EXPECT_GT(best.first, 3);
    EXPECT_LE(best.first, 88);

    RhythmPairs list{{0, 2}, {5, 7}, {20, 22}};
    int minDur = 0;
    EXPECT_EQ(RhythmMergeStep(4, list, minDur), 13);
    EXPECT_EQ(list, (RhythmPairs{{0, 7}, {20, 22}}));
    EXPECT_EQ(minDur, 2);
    EXPECT_EQ(RhythmDropStep(3, list), 7);
    EXPECT_EQ(list, (RhythmPairs{{0, 7}}));
}

TEST(RhythmHelper, PoissonPageQuantilesAndCopy)
{
    std::vector<int> iv(100);
    for (int k = 0; k < 100; ++k) iv[std::size_t(k)] = 100 - k;   // 1 .. 100 reversed
    EXPECT_EQ(RhythmIntervalQuantile(iv, 0.90), 91);              // index 90
    EXPECT_EQ(RhythmIntervalQuantile(iv, 0.98), 99);              // index 98
    EXPECT_EQ(RhythmIntervalQuantile(iv, 1.0), 100);              // the largest, not one past the end
    EXPECT_EQ(RhythmIntervalQuantile({}, 0.5), 0);

    auto doc = CArrayDoc::Blank(2000);
    PutEvents(*doc, 0, {{10, 12}, {50, 52}, {400, 410}});
    RhythmPoissonBursts(*doc, 0, kRhChan, 0, 2000, 2.0f, 0.0);
    EXPECT_EQ(TableOf(*doc, kRhChan), TableOf(*doc, 0));
}

TEST(RhythmHelper, HillValleyPage)
{
    // Hills: trough 0 at 1, peak 4 at 5, trough 0 at 9, peak 2 at 11, trough 1 at 13, peak 6 at 17,
    // trough 0 at 21.
    std::vector<float> v{1, 0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 1.5f, 1, 2, 3, 4, 6, 4, 3, 2, 0, 1, 2};
    CArrayDoc doc({v});
    CRhythmHills hills;
    ASSERT_TRUE(hills.Analyse(doc, 0, kRhChan, true, 100.0f, 100.0f, 0.0f, 0.0f));
    EXPECT_EQ(TableOf(doc, kRhChan), (CTable{{5, 6}, {11, 12}, {17, 18}}));
    EXPECT_EQ(doc.GetEventChan(kRhChan)->GetType(), kRhythmHillValleyType);
    EXPECT_EQ(hills.Heights(true), (std::vector<float>{4, 4, 2, 1, 5, 6}));
    // Up 50 %, down 50 %: from the first sample at or above half the rise to the first at or below half the fall.
    ASSERT_TRUE(hills.Analyse(doc, 0, kRhChan, true, 50.0f, 50.0f, 0.0f, 0.0f));
    EXPECT_EQ(TableOf(doc, kRhChan)[0], std::make_pair(3, 7));
    // The middle hill's fall (1) is below the molehill threshold 1.5: it joins the hill after it.
    ASSERT_TRUE(hills.Analyse(doc, 0, kRhChan, true, 100.0f, 100.0f, 1.5f, 0.0f));
    EXPECT_EQ(TableOf(doc, kRhChan), (CTable{{5, 6}, {17, 18}}));
    // Absolute: runs above 2.5.
    hills.Clear();
    ASSERT_TRUE(hills.Analyse(doc, 0, kRhChan, false, 0.0f, 0.0f, 0.0f, 2.5f));
    EXPECT_EQ(TableOf(doc, kRhChan), (CTable{{4, 7}, {15, 20}}));

    CArrayDoc flat({std::vector<float>(50, 1.0f)});
    CRhythmHills none;
    EXPECT_FALSE(none.Analyse(flat, 0, kRhChan, true, 50.0f, 50.0f, 0.0f, 0.0f));
}
