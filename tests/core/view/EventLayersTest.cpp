// The add-in layers' geometry and texts: event texts by measure, channel labels, event boxes cut by
// the window and the highlight, markers, scale bars, trace labels and annotation font heights.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "doc/DataDoc.h"
#include "doc/ScaleBar.h"
#include "view/EventLayers.h"

namespace {

// One trace whose sample i is i, at 0.5 ms per sample.
class CRampDoc : public CDataDoc {
public:
    CRampDoc()
    {
        SetNumTraces(1);
        SetSampleInterval(0.5);
        SetNumSamples(1000);
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r)) return;
        for (int k = 0; k < r.count; ++k) CacheRow(0)[k] = float(r.start + k);
        EndCacheBlock();
    }
};

class CFakeMeasures : public IEventMeasures {
public:
    std::optional<float> EventMeasure(int code, int, int) override
    {
        return code == 13 ? std::optional<float>(1.23456f) : code == 16 ? std::optional<float>(2.71828f) : std::nullopt;
    }
};

TEST(EventLayersTest, EventTextsByMeasure)
{
    CRampDoc doc;
    CEventChanSet& set = doc.EventChans();
    ASSERT_TRUE(set.AddEvent(0, std::make_unique<CEventSK>(10, 20, 2.5f, 0, 0)));
    ASSERT_TRUE(set.AddEvent(0, std::make_unique<CEventSK>(30, 35, 0.0f, 0, 0)));
    auto third = std::make_unique<CEventSK>(50, 60, 0.0f, 0, 0);
    third->SetLabel("stim");
    ASSERT_TRUE(set.AddEvent(0, std::move(third)));
    CEventChan& ch = *doc.GetEventChan(0);
    CFakeMeasures fake;
    struct Row {
        int code, idx, parent;
        bool labels;
        IEventMeasures* measures;
        const char* expect;
        // clang-format off
    } rows[] = {
        {2, 2, -1, false, nullptr, "3"},
        {2, 2, -1, true, nullptr, "3: stim"},
        {2, 0, -1, true, nullptr, "1"},       // no label, nothing appended
        {1, 2, -1, true, nullptr, "stim"},    // a measure with no text: the label alone
        {3, 1, -1, false, nullptr, "15.0"},
        {5, 0, -1, false, nullptr, "5.0"},
        {6, 0, -1, false, nullptr, "5.0"},
        {7, 0, -1, false, nullptr, "5.0"},
        {7, 2, -1, false, nullptr, "-1"},
        {8, 0, -1, false, nullptr, "-1"},
        {8, 1, -1, false, nullptr, "100.0"},
        {10, 0, -1, false, nullptr, "-1"},
        {10, 1, -1, false, nullptr, "10.0"},
        {11, 0, -1, false, nullptr, "0.500"},
        {11, 2, -1, false, nullptr, "-1"},
        {12, 0, -1, false, nullptr, "2.50"},
        {13, 0, -1, false, &fake, "n/a"},     // a trace measure without a parent trace
        {13, 0, 0, false, &fake, "1.2"},
        {16, 0, 0, false, &fake, "2.718"},
        {16, 0, 0, false, nullptr, "19.000"},   // the document's own measure
        {18, 0, 0, false, nullptr, "14.500"},   // samples 10 .. 19
        {19, 0, 0, false, nullptr, "3.028"},
        {20, 0, 0, false, nullptr, "14.500"},
        {19, 0, -1, true, nullptr, "n/a"},
        {33, 0, 0, false, nullptr, ""},
    };
    // clang-format on
    for (const Row& r : rows) {
        ch.SetNumericDisplay(r.code);
        ch.SetParentTrace(r.parent);
        EXPECT_EQ(GetEventLabelText(doc, 0, r.idx, r.labels, r.measures), r.expect) << "code " << r.code << " event " << r.idx;
    }
}

// Texts of events close together: one that would run into the last one drawn is left out; the next
// one clear of it is drawn again; empty texts take no room.
TEST(EventLayersTest, ChannelLabels)
{
    CEventChan ch;
    ch.SetParentTrace(2);
    EXPECT_EQ(EventChanLabelText(ch, 0, 26), "a:3");
    EXPECT_EQ(EventChanLabelText(ch, 0, 999), "1:3");
    ch.SetDescription("stim");
    EXPECT_EQ(EventChanLabelText(ch, 1, 26), "stim b:3");
    EXPECT_EQ(EventChanLabelText(ch, 40, 999), "stim 41:3");
    ch.SetDescription("");
    ch.SetParentTrace(-1);
    EXPECT_EQ(EventChanLabelText(ch, 0, 26), "a:0");
}

TEST(EventLayersTest, EventBoxesAcrossTheWindow)
{
    const CRect area(70, 10, 870, 410);   // 800 pixels for 80 ms: 10 pixels per ms
    const CTimeWindow w{100, 180};
    CEventChan ch;
    for (auto [s, e] : {std::pair{50, 60}, {95, 105}, {120, 130}, {175, 190}, {300, 310}})
        ASSERT_TRUE(ch.AddEvent(std::make_unique<CEventSK>(s, e, 0.0f, 0, 0)));
    const CEventChanGlyphs g = BuildEventChanGlyphs(ch, 200, area, w, 1.0, 0, 2);
    using S = CGlyphStep;
    const std::vector<CGlyphStep> expected{
        S{false, {70, 200}, -1},
        S{false, {70, 190}, 1},   // starts before the window: no rising edge
        S{true, {115, 190}, 1},  S{true, {115, 200}, 1},
        S{true, {265, 200}, -1}, S{true, {265, 180}, 2},   // the highlighted event is 20 high
        S{true, {365, 180}, 2},  S{true, {365, 200}, 2},
        S{true, {815, 200}, -1}, S{true, {815, 190}, 3},
        S{true, {871, 190}, 3},   // ends after the window: no falling edge, one pixel past the edge
        S{true, {870, 200}, -1},  // the event after the window ends the channel
    };
    EXPECT_EQ(g.steps, expected);
    ASSERT_EQ(g.texts.size(), 3u);
    EXPECT_EQ(g.texts[0], (std::pair<int, CPoint>{1, CPoint(71, 212)}));
    EXPECT_EQ(g.texts[1], (std::pair<int, CPoint>{2, CPoint(267, 212)}));
    EXPECT_EQ(g.labelAt, CPoint(870, 198));

    // Every event before the window, or after it: a bare baseline across the data area.
    for (const CTimeWindow& other : {CTimeWindow{400, 480}, CTimeWindow{0, 40}}) {
        const CEventChanGlyphs bare = BuildEventChanGlyphs(ch, 200, area, other, 1.0, 0, -1);
        EXPECT_EQ(bare.steps, (std::vector<CGlyphStep>{S{false, {70, 200}, -1}, S{true, {870, 200}, -1}}));
        EXPECT_TRUE(bare.texts.empty());
    }
    // The lead-in shift moves every x.
    const CEventChanGlyphs shifted = BuildEventChanGlyphs(ch, 200, area, w, 1.0, 5, -1);
    EXPECT_EQ(shifted.steps[4], (S{true, {270, 200}, -1}));
    EXPECT_EQ(shifted.labelAt, CPoint(875, 198));
}

TEST(EventLayersTest, MarkersAndScaleBars)
{
    const CRect area(70, 10, 870, 410);
    const CTimeWindow w{0, 1000};
    EXPECT_EQ(MarkerXIn(100.99, area, w), 150);   // 80.79 truncated, where TimeToX rounds to 151
    EXPECT_EQ(TimeToXIn(100.99, area, w), 151);
    EXPECT_EQ(MarkerXIn(5.0, area, {3, 3}), 70);

    struct TextRow {
        float duration;
        int units;
        const char* expect;
    } texts[] = {{500, 1, "0.5 s"}, {100, 0, "100 ms"}, {60000, 2, "1 min"}, {2.5f, 0, "2.5 ms"}};
    for (const TextRow& r : texts) EXPECT_EQ(HorzScaleBarText(r.duration, r.units), r.expect);
    EXPECT_EQ(VertScaleBarText(10.0f, "mV"), "10 mV");

    cHorzScaleBar h;
    h.m_Duration = 500.0f;
    h.m_XFraction = 0.25f;
    h.m_YFraction = 0.5f;
    h.m_Thickness = 2;
    const CScaleBarGeometry hg =
        HorzScaleBarGeometry(h, area, TimeToXIn(0.0, area, w), TimeToXIn(500.0, area, w), 1);
    EXPECT_EQ(hg.from, CPoint(270, 210));
    EXPECT_EQ(hg.to, CPoint(670, 210));
    EXPECT_EQ(hg.hit, CRect(270, 208, 670, 212));
    EXPECT_EQ(hg.labelAt, CPoint(270, 208));
    EXPECT_EQ(hg.label, "0.5 s");
    h.m_ShowValue = 0;
    EXPECT_TRUE(HorzScaleBarGeometry(h, area, 0, 10, 0).label.empty());

    cVertScaleBar v;
    v.m_Amplitude = 10.0f;
    v.m_Units = "mV";
    v.m_XFraction = 0.5f;
    v.m_YFraction = 0.25f;
    v.m_Thickness = 2;
    // 10 units are 100 rows on its axis: the bar runs down 100 rows from its anchor.
    const CScaleBarGeometry vg = VertScaleBarGeometry(v, area, 150, 250);
    EXPECT_EQ(vg.from, CPoint(470, 110));
    EXPECT_EQ(vg.to, CPoint(470, 210));
    EXPECT_EQ(vg.hit, CRect(468, 110, 472, 210));
    EXPECT_EQ(vg.labelAt, CPoint(474, 210));
    EXPECT_EQ(vg.label, "10 mV");
}

TEST(EventLayersTest, TraceLabelsAndAnnotationFonts)
{
    EXPECT_EQ(TraceLabelText(5, "EMG", true, true), "6: EMG");
    EXPECT_EQ(TraceLabelText(5, "EMG", true, false), "6");
    EXPECT_EQ(TraceLabelText(5, "EMG", false, true), "EMG");
    // A second trace on the same axis stacks 15 pixels lower.
    EXPECT_EQ(TraceLabelPoint(CRect(10, 100, 60, 200), 10, 0), CPoint(74, 110));
    EXPECT_EQ(TraceLabelPoint(CRect(10, 100, 60, 200), 10, 1), CPoint(74, 125));
    EXPECT_EQ(ScaledFontHeight(-11, 192, 96), -22);
    EXPECT_EQ(ScaledFontHeight(-11, 96, 96), -11);
    EXPECT_EQ(ScaledFontHeight(-11, 144, 96), -16);   // truncated
    EXPECT_EQ(ScaledFontHeight(-11, 144, 0), -11);
}

}   // namespace
