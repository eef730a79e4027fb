// The spike sorter's classification and assignment: pure and library matches with their counts, the
// maximum-frequency conflicts, ranks, the sorted channel block and its writer, the frequencies a
// spike would create in a template, the trendline test and the automatic assignment's stop rule.
#include <gtest/gtest.h>

#include <cmath>

#include "EventTestDoc.h"
#include "sorting/SortedChannels.h"
#include "sorting/SpikeClassify.h"
#include "support/ScriptedHost.h"

namespace classify_test {

constexpr int kL = 30, kW = 5;   // matching window length and start

// Templates of kL samples (a Gaussian peak at 5 with an after-wave), as the library test uses them.
std::valarray<float> Shape(int k)
{
    const double a = 1.0 + 0.5 * k, w = 1.0 + 0.3 * k;
    std::valarray<float> t(kL);
    for (int j = 0; j < kL; ++j)
        t[std::size_t(j)] =
            float(a * std::exp(-(j - 5) * (j - 5) / (2 * w * w)) - 0.2 * a * std::exp(-(j - 10) * (j - 10) / 8.0));
    return t;
}

// A sorter of T templates with spikes at the given positions, pure templates (template page result)
// and errors; every spike window is zero unless set.
struct Sorter {
    CSpikeSorter s;
    Sorter(int T, const std::vector<int>& pos, const std::vector<int>& tmpl, const std::vector<float>& err)
    {
        s.m_Clusters.resize(std::size_t(T));
        for (auto& c : s.m_Clusters) c.m_fErrThresh = 2.0f;
        s.m_SpikePos.resize(pos.size());
        for (std::size_t i = 0; i < pos.size(); ++i) s.m_SpikePos[i] = pos[i];
        s.m_TemplateOfSpike = tmpl;
        s.m_SpikeError = err;
        s.m_Spikes = CSharedFloatMatrix(std::uint32_t(pos.size()), kW + kL);
        s.m_MatchStart = kW;
        s.m_MatchLen = kL;
        s.m_NoiseVar = 1.0f;
    }
    void BuildLibrary(int T)
    {
        cMixtureInput in;
        in.matchStart = kW;
        in.preTrig = -10;
        in.peakThresh = 0.4f;
        in.maxComponents = 2;
        for (int k = 0; k < T; ++k) in.zeroed.push_back(Shape(k));
        s.m_Library.Build(in, nullptr);
    }
    void SetWindow(int spike, const std::valarray<float>& w)
    {
        std::valarray<float> row(0.0f, kW + kL);
        row[std::slice(kW, kL, 1)] = w;
        s.m_Spikes.Row(std::uint32_t(spike)) = row;
    }
    std::vector<int> Spikes(int t) const
    {
        std::vector<int> out;
        for (const cSpikeMatch& m : s.m_Matches[std::size_t(t)]) out.push_back(m.spike);
        return out;
    }
};

}   // namespace classify_test

using namespace classify_test;

// With 20 samples in 1 ms and a maximum of 350 Hz two spikes of a template must be 57 samples apart;
// of a closer pair the worse fit goes (the later one on equal errors), each pair judged on the list as
// it stood before any removal, each spike once; a template of one spike is not examined.
TEST(SpikeClassify, MaximumFrequencyConflicts)
{
    CScriptedHost host;
    struct {
        std::vector<int> pos;
        std::vector<float> err;
        float maxFreq;
        std::vector<int> kept;
    } cases[] = {
        {{1000, 1010}, {1.0f, 2.0f}, 350.0f, {0}},
        {{1000, 1010}, {2.0f, 1.0f}, 350.0f, {1}},
        {{1000, 1010}, {1.5f, 1.5f}, 350.0f, {0}},
        {{1000, 1056, 1200}, {1.0f, 2.0f, 1.0f}, 350.0f, {0, 2}},   // 56 < 57
        {{1000, 1057, 1200}, {1.0f, 2.0f, 1.0f}, 350.0f, {0, 1, 2}},
        {{1000, 1030, 1060}, {1.0f, 2.0f, 1.5f}, 350.0f, {0, 2}},
        {{1000, 1030, 1060}, {2.0f, 1.0f, 3.0f}, 350.0f, {1}},
        {{1000, 1010}, {1.0f, 2.0f}, 99999.0f, {0, 1}},
        {{1000}, {1.0f}, 350.0f, {0}},
    };
    for (const auto& c : cases) {
        Sorter st(1, c.pos, std::vector<int>(c.pos.size(), 0), c.err);
        CSpikeClassifier u(st.s, 0.05);
        u.m_MaxFreq = c.maxFreq;
        EXPECT_EQ(u.MinInterval(), c.maxFreq == 350.0f ? 57 : 0);
        EXPECT_TRUE(u.ClassifySpikes(nullptr));
        EXPECT_EQ(st.Spikes(0), c.kept) << c.pos.size() << " " << c.err[0];
        const int removed = int(c.pos.size() - c.kept.size());
        EXPECT_EQ(u.m_Unassigned, removed);
        EXPECT_EQ(std::count(u.m_Assignment.begin(), u.m_Assignment.end(), 0), removed);
    }
}

// Rank 1 is the worst fit; among equal errors the later spike gets the smaller rank. A spike at the
// position of listed ones goes after them.
TEST(SpikeClassify, RanksAndInsertion)
{
    Sorter st(1, {100, 200, 300, 400, 200}, {0, 0, 0, 0, -1}, {1.0f, 3.0f, 3.0f, 2.0f, -1.0f});
    CSpikeClassifier u(st.s, 0.05);
    u.ClassifySpikes(nullptr);
    std::vector<int> ranks;
    for (const cSpikeMatch& m : st.s.m_Matches[0]) ranks.push_back(m.rank);
    EXPECT_EQ(ranks, (std::vector<int>{4, 2, 1, 3}));
    u.InsertInTemplate({0.5f, -1, 4, -1, -1}, 0);
    EXPECT_EQ(st.Spikes(0), (std::vector<int>{0, 1, 4, 2, 3}));
    EXPECT_EQ(u.FindSpikeInTemplate(0, 4), 2);
    EXPECT_EQ(u.FindSpikeInTemplate(0, 9), -1);
}

// Pure matches, a pair compound accepted into both templates, a single-library compound with an
// extra component, an ignored spike and one that nothing fits: the counts add up to the spikes, the
// block holds each template's list with tag 1 for the pair, and unassigning the pair from its second
// template takes it out of both.
TEST(SpikeClassify, LibraryMatchesCountsAndChannelBlock)
{
    CScriptedHost host;
    Sorter st(2, {1000, 3000, 5000, 7000, 9000, 11000}, {0, 1, -1, -1, -2, -1},
              {0.5f, 0.7f, -1.0f, -1.0f, -1.0f, -1.0f});
    st.BuildLibrary(2);
    ASSERT_GT(st.s.m_Library.NumPoints(3), 0);
    ASSERT_GT(st.s.m_Library.NumPoints(0), 0);
    st.SetWindow(2, st.s.m_Library.GetLibraryPoint(3, st.s.m_Library.NumPoints(3) / 2));
    st.SetWindow(3, st.s.m_Library.GetLibraryPoint(0, 0));
    std::valarray<float> junk(kL);
    for (int j = 0; j < kL; ++j) junk[std::size_t(j)] = (j % 2 ? 4.0f : -4.0f);
    st.SetWindow(5, junk);
    CSpikeClassifier u(st.s, 0.05);
    EXPECT_TRUE(u.ClassifySpikes(nullptr));
    EXPECT_EQ(u.m_Assignment, (std::vector<int>{1, 2, -2, -2, -1, 0}));
    EXPECT_EQ(u.m_TotalMix, 2);
    EXPECT_EQ(u.m_Unassigned, 1);
    EXPECT_EQ(u.m_MixedCount, (std::vector<int>{2, 1}));
    EXPECT_EQ(st.Spikes(0), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(st.Spikes(1), (std::vector<int>{1, 2}));

    const auto block = BuildSortedChannels(st.s, u.m_Assignment);
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[0].description, "unassigned wavType");
    EXPECT_EQ(block[1].description, "wavType 1");
    EXPECT_EQ(block[2].description, "wavType 2");
    ASSERT_EQ(block[0].events.size(), 1u);
    EXPECT_EQ(block[0].events[0].start, 11000);
    ASSERT_EQ(block[1].events.size(), 3u);
    EXPECT_EQ(block[1].events[0].start, 1000);
    EXPECT_FLOAT_EQ(block[1].events[0].value, 0.5f);
    EXPECT_EQ(block[1].events[1].tag, 1);   // the pair
    EXPECT_EQ(block[1].events[2].tag, 0);   // one matched component with an extra
    EXPECT_EQ(block[2].events[1].tag, 1);
    EXPECT_EQ(block[2].events[1].value, block[1].events[1].value);

    int select = -2;
    const auto lines = u.FitListLines(1, 1, select);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(select, 1);
    EXPECT_EQ(lines[0].substr(0, 2), "1\t");
    const auto single = u.FitListLines(0, 2, select);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].substr(single[0].size() - 2), "\t2");   // the extra component

    u.RemoveFromTemplate(1, 1);
    EXPECT_EQ(st.Spikes(0), (std::vector<int>{0, 3}));
    EXPECT_EQ(st.Spikes(1), (std::vector<int>{1}));
    EXPECT_EQ(u.m_MixedCount, (std::vector<int>{1, 0}));
    EXPECT_EQ(u.m_TotalMix, 1);
    EXPECT_EQ(u.m_Unassigned, 2);
    EXPECT_EQ(u.m_Assignment[2], 0);
}

// Unassigning by frequency points: the worse spike of each point, a spike shared by two adjacent
// points once; the proposal is the worse spike of the highest-frequency interval.
TEST(SpikeClassify, FrequencySeriesProposalAndPointUnassign)
{
    Sorter st(1, {0, 1000, 1100, 2100, 3100}, {0, 0, 0, 0, 0}, {1.0f, 1.0f, 3.0f, 1.0f, 1.0f});
    CSpikeClassifier u(st.s, 0.05);
    u.m_MaxFreq = 99999.0f;
    u.ClassifySpikes(nullptr);
    const cFreqSeries f = u.CalcFreq(0);
    ASSERT_EQ(f.freqs.size(), 4u);
    EXPECT_DOUBLE_EQ(f.times[1], 55.0);
    EXPECT_DOUBLE_EQ(f.freqs[0], 20.0);
    EXPECT_DOUBLE_EQ(f.freqs[1], 200.0);
    EXPECT_EQ(u.ProposeHiFreqUnassign(0), 2);
    // Unassigning spike 2 would merge 200 Hz and 20 Hz into 1 / (1/200 + 1/20) Hz at its point.
    const auto effect = u.UnassignEffect(0, 2);
    ASSERT_EQ(effect.size(), 3u);
    EXPECT_DOUBLE_EQ(effect[0].first, 105.0);
    EXPECT_NEAR(effect[0].second, 1.0 / (1.0 / 20.0 + 1.0 / 200.0), 1e-12);
    EXPECT_EQ(effect[1], std::make_pair(105.0, 20.0));
    EXPECT_EQ(effect[2], std::make_pair(55.0, 200.0));
    using cPoints = std::vector<std::pair<double, double>>;
    EXPECT_EQ(u.UnassignEffect(0, 4), cPoints(3, {155.0, 20.0}));
    EXPECT_EQ(u.UnassignEffect(0, 0), cPoints(3, {50.0, 20.0}));
    EXPECT_EQ(u.UnassignPoints(0, {1, 2}), 1);   // both points name spike 2
    EXPECT_EQ(st.Spikes(0), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(u.m_Unassigned, 1);
}

// The writer replaces only the block's channels, keeps the others, and Restore puts back what the
// block's channels held and the modified flag as it was; a block past channel 999 is refused.
TEST(SortedChannels, WriteRestoreAndChannelIndexCheck)
{
    CScriptedHost host;
    for (bool modifiedBefore : {true, false}) {
        auto doc = CArrayDoc::Blank(20000, 0.05);
        PutEvents(*doc, 1, {{10, 20}, {30, 40}});
        doc->SetEventChanDescription(1, "mine");
        PutEvents(*doc, 5, {{50, 60}});
        doc->SetModifiedFlag(modifiedBefore);
        std::vector<cSortedChannel> block(3);
        block[0] = {"unassigned wavType", {{100, 0, 0.0f}}};
        block[1] = {"wavType 1", {{200, 1, 1.5f}, {150, 0, 0.5f}}};
        block[2] = {"wavType 2", {}};
        CSortedChannelWriter w;
        ASSERT_TRUE(w.Write(*doc, 1, block));
        EXPECT_EQ(TableOf(*doc, 1), (CTable{{100, 101}}));
        EXPECT_EQ(TableOf(*doc, 2), (CTable{{150, 151}, {200, 201}}));
        EXPECT_EQ(doc->GetEventTag(2, 1), 1);
        EXPECT_FLOAT_EQ(doc->GetEventValue(2, 1), 1.5f);
        EXPECT_EQ(doc->GetEventChanDescription(3), "wavType 2");
        EXPECT_EQ(TableOf(*doc, 5), (CTable{{50, 60}}));
        EXPECT_TRUE(doc->IsModified());
        ASSERT_TRUE(w.Write(*doc, 1, block));   // a rewrite keeps the first state
        ASSERT_TRUE(w.Restore(*doc));
        EXPECT_EQ(TableOf(*doc, 1), (CTable{{10, 20}, {30, 40}}));
        EXPECT_EQ(doc->GetEventChanDescription(1), "mine");
        EXPECT_EQ(doc->GetNumEvents(2), 0);
        EXPECT_EQ(doc->GetEventChanDescription(3), "");
        EXPECT_EQ(TableOf(*doc, 5), (CTable{{50, 60}}));
        EXPECT_EQ(doc->IsModified(), modifiedBefore);
        EXPECT_FALSE(w.Restore(*doc));
        EXPECT_FALSE(w.Write(*doc, 997, block));
        EXPECT_FALSE(w.Write(*doc, -1, block));
        EXPECT_FALSE(AddEventToChan(*doc, 999, std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0)));
        EXPECT_FALSE(AddEventToChan(*doc, -1, std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0)));
        EXPECT_TRUE(AddEventToChan(*doc, 998, std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0)));
        EXPECT_EQ(doc->GetNumEvents(998), 1);
    }
}

// A template spiking every 1000 samples (50 ms at 0.05 ms, 20 Hz): the frequencies a spike would
// create before, between and after its spikes; the maximum frequency and the trendline limit.
TEST(SpikeAssign, FreqsIfAssignedAndFrequencyTests)
{
    CScriptedHost host;
    std::vector<int> pos;
    for (int k = 0; k < 10; ++k) pos.push_back(1000 * (k + 1));
    pos.insert(pos.end(), {500, 1500, 10800, 2000, 20000});
    std::vector<int> tmpl(10, 0);
    tmpl.insert(tmpl.end(), {-1, -1, -1, -1, -1});
    Sorter st(2, pos, tmpl, std::vector<float>(pos.size(), 1.0f));
    CSpikeClassifier u(st.s, 0.05);
    u.m_MaxFreq = 99999.0f;
    u.ClassifySpikes(nullptr);
    u.m_MaxFreq = 30.0f;
    st.s.m_Assignment = u.m_Assignment;
    CSpikeAssigner a(u);
    a.Activate();
    EXPECT_EQ(a.m_MaxFreq, 30.0);
    EXPECT_EQ(a.m_Unassigned, 5);
    EXPECT_EQ(a.NthUnassignedSpike(1), 11);
    EXPECT_EQ(a.NthUnassignedSpike(5), -1);
    struct {
        int spike, index;
        double fA, fB;
    } cases[] = {{10, 0, 40.0, -1.0}, {11, 1, 40.0, 40.0}, {12, 10, -1.0, 25.0}};
    for (const auto& c : cases) {
        const auto f = a.FreqsIfAssigned(c.spike, 0);
        EXPECT_EQ(f.index, c.index);
        EXPECT_DOUBLE_EQ(f.fA, c.fA);
        EXPECT_DOUBLE_EQ(f.fB, c.fB);
    }
    const auto same = a.FreqsIfAssigned(13, 0);   // on a listed spike: a zero interval
    EXPECT_EQ(same.index, 2);
    EXPECT_TRUE(std::isinf(same.fA));
    EXPECT_FALSE(a.CheckTemplateFreq(13, 0, false));
    const auto none = a.FreqsIfAssigned(14, 1);   // an empty template: no interval
    EXPECT_EQ(none.fA, -1.0);
    EXPECT_EQ(none.fB, -1.0);
    EXPECT_TRUE(a.CheckTemplateFreq(14, 1, false));
    // Between two spikes at 20 Hz: two intervals at 40 Hz, above a maximum of 30 Hz.
    EXPECT_FALSE(a.CheckTemplateFreq(11, 0, true));
    EXPECT_EQ(host.LastMessage(), kAboveMaxFreqText);
    // The trendline of a regular train is flat at 20 Hz with no residual: 25 Hz exceeds its limit.
    a.m_MaxFreq = 300.0;
    ASSERT_EQ(a.m_Trends[0].trend.size(), 9u);
    EXPECT_NEAR(a.m_Trends[0].trend[4], 20.0, 1e-6);
    EXPECT_FALSE(a.CheckTemplateFreq(12, 0, false));
    host.answers.push_back(IDYES);
    EXPECT_TRUE(a.CheckTemplateFreq(12, 0, true));
    EXPECT_EQ(host.LastMessage(), StrFormat(kAboveTrendQuestion, 1));
    host.answers.push_back(IDNO);
    EXPECT_FALSE(a.CheckTemplateFreq(12, 0, true));
    // The smoothed trendline: a half-window of 30 is reduced to m / 2 - 1 = 3 for 9 points; below
    // 6 points none is computed.
    a.m_Trends[0].type = 1;
    EXPECT_TRUE(a.CalcTrendline(0));
    EXPECT_EQ(a.m_Trends[0].halfWindow, 3);
    Sorter small(1, {1000, 2000, 3000, 4000, 5000, 6000}, {0, 0, 0, 0, 0, 0}, std::vector<float>(6, 1.0f));
    CSpikeClassifier u2(small.s, 0.05);
    u2.ClassifySpikes(nullptr);
    small.s.m_Assignment = u2.m_Assignment;
    CSpikeAssigner a2(u2);
    a2.m_Settings.type = 1;
    a2.Activate();
    EXPECT_TRUE(a2.m_Trends[0].trend.empty());
}

// Automatic assignment looks at the candidates nearest first and stops at the first whose distance is
// beyond a component's threshold times the multiplier, even when a later one would pass.
TEST(SpikeAssign, AutoAssignStopsAtTheFirstShapeFailure)
{
    CScriptedHost host;
    for (float thresh0 : {0.01f, 100.0f}) {
        Sorter st(2, {1000, 3000, 5000}, {0, 1, -1}, {0.5f, 0.5f, -1.0f});
        st.BuildLibrary(2);
        std::valarray<float> w = st.s.m_Library.GetLibraryPoint(0, 0);
        for (int j = 0; j < kL; ++j) w[std::size_t(j)] += (j % 2 ? 0.3f : -0.3f);
        st.SetWindow(2, w);
        st.s.m_Clusters[0].m_fErrThresh = 0.01f;   // nothing found in the classification
        st.s.m_Clusters[1].m_fErrThresh = 0.01f;
        CSpikeClassifier u(st.s, 0.05);
        u.ClassifySpikes(nullptr);
        ASSERT_EQ(u.m_Assignment[2], 0);
        st.s.m_Assignment = u.m_Assignment;
        st.s.m_Clusters[0].m_fErrThresh = thresh0;
        st.s.m_Clusters[1].m_fErrThresh = 100.0f;
        const auto rows = u.SearchLibrary(2, false);
        ASSERT_GE(rows.size(), 2u);
        ASSERT_EQ(rows[0].library, 0);
        ASSERT_GT(rows[0].distance, 0.01f * 3.0f);
        ASSERT_EQ(rows[1].library, 1);   // would pass: template 1 alone, threshold 100
        CSpikeAssigner a(u);
        a.Activate();
        EXPECT_TRUE(a.AutoAssign(nullptr));
        if (thresh0 < 1.0f) {
            EXPECT_EQ(a.m_Assignment[2], 0);
            EXPECT_EQ(a.m_Unassigned, 1);
        } else {
            EXPECT_EQ(a.m_Assignment[2], -2);
            EXPECT_EQ(a.m_Unassigned, 0);
            EXPECT_EQ(a.m_TotalMix, 1);
            EXPECT_EQ(st.Spikes(0), (std::vector<int>{0, 2}));
        }
    }
}
