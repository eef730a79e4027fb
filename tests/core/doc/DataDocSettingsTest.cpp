// The copy of the view's display settings, the program-wide new-view settings and the retained
// settings of the template open mode.
#include <gtest/gtest.h>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "doc/ViewTemplateSettings.h"

namespace {

// A main trace view as the document sees it.
class CFakeView : public ITraceView {
public:
    explicit CFakeView(CDataDoc* doc) : m_doc(doc)
    {
        for (int t = 0; t < kMaxTraces; ++t) {
            max[t] = 10.0 * (t + 1);
            min[t] = -5.0 * (t + 1);
            number[t] = kMaxTraces - 1 - t;
            shown[t] = t % 2;
        }
        settings.m_StartTime = 12.0;
        settings.m_EndTime = 48.0;
        settings.m_ViewWidth = 640;
        settings.m_ViewHeight = 480;
        settings.m_bShowGrid = 0;
        settings.m_bShowEvents = 0;
        settings.m_ScrollPercent = 35;
        settings.m_DataAreaFraction = 0.5f;
        settings.m_TimeUnits = 2;
        settings.m_TimebaseMetric = 1;
    }
    void OnUpdate(IDocView*, long) override {}
    CDataDoc* GetTraceViewDocument() const override { return m_doc; }
    CViewDisplaySettings GetViewDisplaySettings() const override { return settings; }
    int IsTraceShown(int t) const override { return shown[t]; }
    double GetTraceAxisMax(int t) const override { return max[t]; }
    double GetTraceAxisMin(int t) const override { return min[t]; }
    int GetTraceNumber(int t) const override { return number[t]; }

    CDataDoc* m_doc;
    CViewDisplaySettings settings;
    double max[kMaxTraces], min[kMaxTraces];
    int number[kMaxTraces], shown[kMaxTraces];
};

ITraceView* g_active = nullptr;
ITraceView* ActiveView() { return g_active; }

// Installs an active view for one test and restores the program-wide state after it.
class DisplaySettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousProvider = SetActiveTraceViewProvider(&ActiveView);
        m_flags = RetainFlags;
        ViewTemplateSettings.Reset();
    }
    void TearDown() override
    {
        g_active = nullptr;
        SetActiveTraceViewProvider(m_previousProvider);
        RetainFlags = m_flags;
        ViewTemplateSettings.Reset();
    }
    ActiveTraceViewProvider m_previousProvider = nullptr;
    std::array<int, kRetainFlagCount> m_flags{};
};

TEST_F(DisplaySettings, NewViewDefaults)
{
    const CViewTemplateSettings s;
    EXPECT_EQ(128, s.m_TraceCount);
    for (int t = 0; t < kMaxTraces; ++t) {
        EXPECT_EQ(1, s.m_Traces[t].m_Shown);
        EXPECT_EQ(1.0, s.m_Traces[t].m_Gain);
        EXPECT_EQ(1000.0, s.m_Traces[t].m_Max);
        EXPECT_EQ(-1000.0, s.m_Traces[t].m_Min);
        EXPECT_EQ(t, s.m_Traces[t].m_TraceNumber);
    }
    ASSERT_EQ(std::size_t(kMaxEventChans), s.m_Channels.size());
    for (const auto& c : s.m_Channels) EXPECT_EQ(0, c.m_Taken);
    // At start-up the first eight retain flags are on.
    for (int f = 0; f < kRetainFlagCount; ++f) EXPECT_EQ(f < 8 ? 1 : 0, RetainFlags[f]) << f;
}

TEST_F(DisplaySettings, CopiedFromTheActiveViewOrTheDocumentsOwnView)
{
    CDataDoc doc, other;
    doc.SetNumTraces(3);
    CFakeView mine(&doc), elsewhere(&other);
    // No view at all: nothing changes.
    doc.GetDisplaySettingsFromView();
    EXPECT_EQ(-1.0, doc.GetDisplayEndTime());
    // The active view shows another document and this one has no view: nothing.
    g_active = &elsewhere;
    doc.GetDisplaySettingsFromView();
    EXPECT_EQ(-1.0, doc.GetDisplayEndTime());
    // This document's only view is not the active one: copied from it.
    doc.AddView(&mine);
    doc.GetDisplaySettingsFromView();
    EXPECT_EQ(mine.settings, doc.GetViewDisplay());
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(mine.max[t], doc.GetTraceMax(t));
        EXPECT_EQ(mine.min[t], doc.GetTraceMin(t));
        EXPECT_EQ(mine.number[t], doc.GetTraceNumber(t));
        EXPECT_EQ(mine.shown[t], doc.GetTraceFlag(t));
    }
    EXPECT_EQ(1000.0, doc.GetTraceMax(3));   // beyond the traces: untouched
    EXPECT_EQ(std::make_pair(12.0, 48.0), doc.GetFirstViewTimeRange());
    EXPECT_EQ(std::make_pair(-1.0, -1.0), doc.GetActiveViewTimeRange());
    g_active = &mine;
    EXPECT_EQ(48.0, doc.GetActiveViewEndTime());
    EXPECT_EQ(&doc, GetActiveDataDoc());
    doc.RemoveView(&mine);
}

// A source document with events in channel 2 only, and its view, taken into the new-view settings.
struct Source {
    CDataDoc doc;
    CFakeView view{&doc};
    Source()
    {
        doc.SetNumTraces(2);
        doc.SetTraceGain(1, 5.0);
        doc.SetTraceColour(0, 0x0000AA);
        doc.SetTraceInfo(0, "source label");
        doc.SetTraceName(0, "source axis");
        doc.SetTraceLineMode(0, 0);
        doc.SetDotSize(3);
        doc.ViewDisplay().m_bShowTraceLabels = 0;
        CEventChan& c = *doc.GetEventChan(2);
        c.AddEvent(std::make_unique<CEventSK>(1, 2, 0.0f, 0, 0));
        c.SetName("src name");
        c.SetDescription("src description");
        c.SetColour(0x00BB00);
        c.SetDisplayPos(0.3);
        c.SetShown(0);
        c.SetParentTrace(1);
        c.SetNumericDisplay(7);
        doc.SetEventChanName(3, "empty source channel");
        ViewTemplateSettings.Take(view, doc);
    }
};

// The new file: three traces and its own channel settings.
void Prepare(CDataDoc& doc)
{
    doc.SetNumTraces(3);
    for (int c : {2, 3}) {
        doc.SetEventChanName(c, "new name");
        doc.SetEventChanDescription(c, "new description");
        doc.SetEventChanColour(c, 0x111111);
        doc.SetEventChanDisplayPos(c, 0.7);
    }
}

TEST_F(DisplaySettings, StartUpFlagsTakeTheWindowAndTraceLayoutOnly)
{
    Source src;
    CDataDoc doc;
    Prepare(doc);
    doc.ApplyRetainedSettings();
    const CViewDisplaySettings& d = doc.GetViewDisplay();
    EXPECT_EQ(12.0, d.m_StartTime);
    EXPECT_EQ(48.0, d.m_EndTime);
    EXPECT_EQ(2, d.m_TimeUnits);
    EXPECT_EQ(1, d.m_TimebaseMetric);
    EXPECT_EQ(0.5f, d.m_DataAreaFraction);
    EXPECT_EQ(5.0f, doc.GetTraceGain(1));
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(src.view.max[t], doc.GetTraceMax(t));
        EXPECT_EQ(src.view.min[t], doc.GetTraceMin(t));
        EXPECT_EQ(src.view.number[t], doc.GetTraceNumber(t));
        EXPECT_EQ(src.view.shown[t], doc.GetTraceFlag(t));
    }
    EXPECT_EQ(1000.0, doc.GetTraceMax(2));   // beyond the source's two traces
    // Kept: colours, labels, line modes, channels, show options, dot size, view size.
    EXPECT_EQ(0x000080u, doc.GetTraceColour(0));
    EXPECT_EQ("", doc.GetTraceInfo(0));
    EXPECT_EQ("Ax 1", doc.GetTraceName(0));
    EXPECT_EQ(1, doc.GetTraceLineMode(0));
    EXPECT_EQ("new name", doc.GetEventChanName(2));
    EXPECT_EQ(0.7, doc.GetEventChanDisplayPos(2));
    EXPECT_EQ(1, d.m_bShowGrid);
    EXPECT_EQ(1, d.m_bShowTraceLabels);
    EXPECT_EQ(1, doc.GetDotSize());
    EXPECT_EQ(0, d.m_ViewWidth);
    EXPECT_EQ(20, d.m_ScrollPercent);   // the scroll step is never retained
}

TEST_F(DisplaySettings, EveryFlagTakesEverythingButEmptyChannelsKeepTheirs)
{
    Source src;
    CDataDoc doc;
    Prepare(doc);
    RetainFlags.fill(1);
    doc.ApplyRetainedSettings();
    EXPECT_EQ(0x0000AAu, doc.GetTraceColour(0));
    EXPECT_EQ("source label", doc.GetTraceInfo(0));
    EXPECT_EQ("source axis", doc.GetTraceName(0));
    EXPECT_EQ(0, doc.GetTraceLineMode(0));
    EXPECT_EQ(3, doc.GetDotSize());
    const CViewDisplaySettings& d = doc.GetViewDisplay();
    EXPECT_EQ(640, d.m_ViewWidth);
    EXPECT_EQ(480, d.m_ViewHeight);
    EXPECT_EQ(0, d.m_bShowGrid);          // a view flag
    EXPECT_EQ(0, d.m_bShowEvents);
    EXPECT_EQ(0, d.m_bShowTraceLabels);   // a document flag
    // Channel 2 held events: all of its settings come over.
    EXPECT_EQ("src name", doc.GetEventChanName(2));
    EXPECT_EQ("src description", doc.GetEventChanDescription(2));
    EXPECT_EQ(0x00BB00u, doc.GetEventChanColour(2));
    EXPECT_EQ(0.3, doc.GetEventChanDisplayPos(2));
    EXPECT_EQ(0, doc.IsEventChanShown(2));
    EXPECT_EQ(1, doc.GetEventChanParentTrace(2));
    EXPECT_EQ(7, doc.GetEventChan(2)->GetNumericDisplay());
    EXPECT_TRUE(doc.IsModified());   // setting the parent trace marks the document
    // Channel 3 was empty in the source: it keeps the new file's settings.
    EXPECT_EQ("new name", doc.GetEventChanName(3));
    EXPECT_EQ(0x111111u, doc.GetEventChanColour(3));
    EXPECT_EQ(0.7, doc.GetEventChanDisplayPos(3));
}

TEST_F(DisplaySettings, ChannelLabelCarriesTheDescription)
{
    Source src;
    CDataDoc doc;
    Prepare(doc);
    RetainFlags[kRetainChannelLabel] = 1;
    RetainFlags[kRetainChannelDescription] = 0;
    doc.ApplyRetainedSettings();
    EXPECT_EQ("src description", doc.GetEventChanDescription(2));
    EXPECT_EQ("new name", doc.GetEventChanName(2));
}

} // namespace
