// The event-analysis base on a small document, through a minimal analysis that counts its
// refreshes: each change (another view, the displayed window, the region, the channels, the parent
// trace, the user times) reaches the analysis exactly once with its reason, and what changes nothing
// reaches it not at all; the region's events follow.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/TraceView.h"
#include "events/analysis/EventAnalRgn3DGraphBase.h"
#include "events/analysis/EventAnalRgnBase.h"
#include "events/analysis/EventAnalRgnGraphBase.h"
#include "events/edit/EventAnalRgnSettings.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "graphs/XYGraphControls.h"
#include "graphs/gl/GLScatterGraph.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedHost.h"

namespace {

// Two traces of 1,000 samples at 0.1 ms; channel 0 an event every 10 ms, channel 1 every 20 ms.
class CRegionDoc : public CDataDoc {
public:
    CRegionDoc()
    {
        SetNumTraces(2);
        SetSampleInterval(0.1);
        SetTraceSegments(0, {1000});
        SetTraceSegments(1, {1000});
        SetPathName("/data/region.skmr-dat");
        for (int i = 0; i < 10; ++i)
            GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(100 * i, 100 * i + 5, 0.0f, 0, 0));
        for (int i = 0; i < 5; ++i)
            GetEventChan(1)->AddEvent(std::make_unique<CEventSK>(200 * i, 200 * i + 5, 0.0f, 0, 0));
    }
    void FillCacheBlock() override
    {
        cBlockRange r;
        if (!BeginCacheBlock(r)) return;
        for (int k = 0; k < r.count; ++k) CacheRow(0)[k] = CacheRow(1)[k] = 0.0f;
        EndCacheBlock();
    }
};

class CRegionView : public ITraceView {
public:
    explicit CRegionView(CDataDoc* doc) : m_Doc(doc) {}
    void OnUpdate(IDocView*, long) override {}
    CDataDoc* GetTraceViewDocument() const override { return m_Doc; }
    CViewDisplaySettings GetViewDisplaySettings() const override { return {}; }
    int IsTraceShown(int) const override { return 1; }
    double GetTraceAxisMax(int) const override { return 1.0; }
    double GetTraceAxisMin(int) const override { return 0.0; }
    int GetTraceNumber(int t) const override { return t; }
    CDataDoc* m_Doc;
};
CRegionView* g_View = nullptr;
ITraceView* ProvideView()
{
    return g_View;
}

class CCountingSettings : public CEventAnalRgnSettings {
public:
    CCountingSettings()
    {
        m_HasSecondSource = true;
        m_HasParentTrace = true;
    }
    std::string GetRuntimeClassName() const override { return "CCountingAnalysis"; }
};

// The least an analysis does: lay the base's controls out, collect at the end of its start, and
// count what reaches it.
class CCountingAnalysis : public CEventAnalRgnBase {
public:
    CCountingAnalysis() : CEventAnalRgnBase(std::make_unique<CCountingSettings>(), EAnalysisWnd::EventHist)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(AddChannelControls());
        layout->addWidget(CreateRegionBox());
        layout->addLayout(CreateApplyButtonRow());
    }
    void RetrieveData(int reason) override
    {
        CEventAnalRgnBase::RetrieveData(reason);
        m_Reasons.push_back(reason);
    }
    std::vector<int> Take() { return std::exchange(m_Reasons, {}); }

protected:
    bool OnInitDialog() override
    {
        CEventAnalRgnBase::OnInitDialog();
        RetrieveData(kRetrieveView);
        return true;
    }

private:
    std::vector<int> m_Reasons;
};

using R = std::vector<int>;

// The scatter-graph base's least analysis: one point per channel-1 event of the region, its time
// against its place in the region.
class CTimesGraph : public CEventAnalRgnGraphBase {
public:
    CTimesGraph() : CEventAnalRgnGraphBase(std::make_unique<CCountingSettings>(), EAnalysisWnd::EventGraph)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(AddChannelControls());
        layout->addWidget(CreateRegionBox());
        layout->addWidget(CreateGraphBox(), 1);
    }
    void RetrieveData(int reason) override
    {
        CEventAnalRgnGraphBase::RetrieveData(reason);
        if (reason == kRetrieveOwn || !GetDoc()) return;
        const CEventBlock& b = GetEventBlock();
        m_X.clear();
        m_Y.clear();
        for (int n = 0; n < b.GetNumEvents1(); ++n) {
            m_X.push_back(GetDoc()->GetEventStartTime(b.m_Chan1, b.GetEvIdx1(n)));
            m_Y.push_back(n);
        }
        Graph()->RemoveAllSeries();
        Graph()->AddSeriesDouble(m_X.data(), m_Y.data(), int(m_X.size()), nullptr, 0, 1, 1, 4, 0, nullptr, 0, true,
                                 false);
    }

protected:
    bool OnInitDialog() override
    {
        CEventAnalRgnGraphBase::OnInitDialog();
        RetrieveData(kRetrieveView);
        return true;
    }

private:
    std::vector<double> m_X, m_Y;
};

// The 3-D base's least analysis: event time, interval before and place in the region.
class CTimes3D : public CEventAnalRgn3DGraphBase {
public:
    CTimes3D() : CEventAnalRgn3DGraphBase(std::make_unique<CCountingSettings>(), EAnalysisWnd::Event3D)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(AddChannelControls());
        CreateGraph3D(layout);
    }
    void RetrieveData(int reason) override
    {
        CEventAnalRgn3DGraphBase::RetrieveData(reason);
        if (reason == kRetrieveOwn || !GetDoc()) return;
        const CEventBlock& b = GetEventBlock();
        const int n = b.GetNumEvents1();
        m_X.assign(std::size_t(n), 0.0f);
        m_Y.assign(std::size_t(n), 0.0f);
        m_Z.assign(std::size_t(n), 0.0f);
        m_C.assign(std::size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            m_X[std::size_t(i)] = float(GetDoc()->GetEventStartTime(b.m_Chan1, b.GetEvIdx1(i)));
            m_Y[std::size_t(i)] = i > 0 ? m_X[std::size_t(i)] - m_X[std::size_t(i - 1)] : 0.0f;
            m_Z[std::size_t(i)] = float(i);
        }
        Graph()->SetPointArrays(n, m_X.data(), m_Y.data(), m_Z.data(), m_C.data(), nullptr);
    }

protected:
    bool OnInitDialog() override
    {
        CEventAnalRgn3DGraphBase::OnInitDialog();
        RetrieveData(kRetrieveView);
        return true;
    }

private:
    std::vector<float> m_X, m_Y, m_Z;
    std::vector<COLORREF> m_C;
};

}   // namespace

TEST(EventAnalRgnBase, EachChangeRefreshesTheAnalysisExactlyOnce)
{
    CScriptedHost host;
    CMessageCatcher catcher;
    CRegionDoc docA, docB;
    docB.GetEventChan(0)->Reset();
    docB.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(450, 460, 0.0f, 0, 0));
    CRegionView viewA(&docA), viewB(&docB);
    g_View = &viewA;
    const auto previous = SetActiveTraceViewProvider(&ProvideView);
    {
        CCountingAnalysis dlg;
        dlg.UseDocument(&docA);
        ASSERT_TRUE(ShowActive(&dlg));
        Pump();
        EXPECT_EQ(dlg.Take(), R{kRetrieveView});
        EXPECT_EQ(dlg.GetEventBlock().GetNumEvs1(), 10);
        EXPECT_EQ(dlg.GetEventBlock().GetNumEvs2(), 5);
        EXPECT_EQ(dlg.RegionSettings().m_MinEndTime, 10.0);   // 100 sample intervals

        // The view it follows, activated again: nothing. Another view: its document, once.
        AnalysisWindows().BroadcastActivation(&viewA);
        EXPECT_EQ(dlg.Take(), R{});
        g_View = &viewB;
        AnalysisWindows().BroadcastActivation(&viewB);
        EXPECT_EQ(dlg.Take(), R{kRetrieveView});
        EXPECT_EQ(dlg.GetDoc(), &docB);
        EXPECT_EQ(dlg.GetEventBlock().GetNumEvs1(), 1);

        // Scrolling re-collects only with the visible screen as region.
        AnalysisWindows().BroadcastTimeWindow(&viewB);
        EXPECT_EQ(dlg.Take(), R{});
        dlg.m_pRegion[1]->click();
        EXPECT_EQ(dlg.Take(), R{kRetrieveRegion});
        AnalysisWindows().BroadcastTimeWindow(&viewB);
        EXPECT_EQ(dlg.Take(), R{kRetrieveHorzDisp});

        // Channels, parent trace and event changes.
        dlg.m_pSourceEdit->SetChan(1, true);
        Pump();
        EXPECT_EQ(dlg.Take(), R{kRetrieveEventChans});
        EXPECT_EQ(dlg.GetEvChan1(), 1);
        EXPECT_EQ(dlg.GetEvChan1Text(), QStringLiteral("b"));
        dlg.m_pTraceEdit->SetTrace(1, true, false);
        Pump();
        EXPECT_EQ(dlg.Take(), R{kRetrieveParentTrace});
        EXPECT_EQ(docB.GetEventChanParentTrace(1), 1);
        EXPECT_EQ(dlg.GetParentTrace(), 1);
        AnalysisWindows().BroadcastEventsChanged(&viewB);
        EXPECT_EQ(dlg.Take(), R{kRetrieveEventChans});

        // User times: the region once; the same times again nothing; a start typed past the end is
        // kept as typed and marked, with no message and no new region, until the end is typed.
        dlg.m_pRegion[2]->click();
        EXPECT_EQ(dlg.Take(), R{kRetrieveRegion});
        EXPECT_TRUE(dlg.m_pUserStartEdit->isEnabled());
        EXPECT_FALSE(dlg.m_pGateEdit->isEnabled());
        TypeAndPress(dlg.m_pUserEndEdit, QStringLiteral("40"), Qt::Key_Return);
        Pump();
        EXPECT_EQ(dlg.Take(), R{kRetrieveRegion});
        EXPECT_EQ(dlg.GetEventBlock().GetBlock(0), (CEventBlock::cBlock{0, 400}));
        EXPECT_EQ(dlg.GetEventBlock().GetNumEvs1(), 3);   // channel 1 starts at 0, 200 and 400
        TypeAndPress(dlg.m_pUserEndEdit, QStringLiteral("40"), Qt::Key_Return);
        Pump();
        EXPECT_EQ(dlg.Take(), R{});
        TypeAndPress(dlg.m_pUserStartEdit, QStringLiteral("50"), Qt::Key_Return);
        Pump();
        EXPECT_FALSE(catcher.WaitFor(1, 100));
        EXPECT_EQ(dlg.Take(), R{});
        EXPECT_EQ(dlg.RegionSettings().m_UserStart, 0.0);
        EXPECT_EQ(dlg.m_pUserStartEdit->text(), QStringLiteral("50"));
        EXPECT_EQ(dlg.m_pUserEndEdit->palette().color(QPalette::Text), QColor(Qt::red));
        TypeAndPress(dlg.m_pUserEndEdit, QStringLiteral("60"), Qt::Key_Return);
        Pump();
        EXPECT_EQ(dlg.Take(), R{kRetrieveRegion});
        EXPECT_EQ(dlg.GetEventBlock().GetBlock(0), (CEventBlock::cBlock{500, 100}));
        EXPECT_NE(dlg.m_pUserEndEdit->palette().color(QPalette::Text), QColor(Qt::red));

        // The destination may not be the source.
        dlg.m_pDestEdit->SetChan(1, false);
        dlg.RegionSettings().SetAllowSameSourceDest(false);
        EXPECT_FALSE(dlg.CheckChannels());
        EXPECT_EQ(host.LastMessage(), "You must set different source and destination event channels.");
        dlg.close();
    }
    Pump();
    SetActiveTraceViewProvider(previous);
    g_View = nullptr;
}

TEST(EventAnalRgnGraphBase, GraphFollowsTheRegionAndZoomNeedsASelection)
{
    CScriptedHost host;
    CMessageCatcher catcher;
    CRegionDoc doc;
    CRegionView view(&doc);
    g_View = &view;
    const auto previous = SetActiveTraceViewProvider(&ProvideView);
    {
        CTimesGraph dlg;
        dlg.UseDocument(&doc);
        ASSERT_TRUE(ShowActive(&dlg));
        CXYGraph* g = dlg.Graph();
        ASSERT_EQ(g->GetNumSeries(), 1);
        EXPECT_DOUBLE_EQ(g->GetPointX(0, 9), 90.0);   // the tenth event, at 90 ms
        EXPECT_TRUE(dlg.AutoScaleCheck(0)->isChecked());
        EXPECT_FALSE(dlg.ZoomButton()->isEnabled());
        EXPECT_EQ(dlg.CopyButton()->Action(ID_GRAPH_COPY_TEXT_VISIBLE) != nullptr, true);
        // The user region: the graph holds the region's events only.
        dlg.m_pRegion[2]->click();
        TypeAndPress(dlg.m_pUserEndEdit, QStringLiteral("35"), Qt::Key_Return);
        Pump();
        EXPECT_EQ(dlg.GetEventBlock().GetNumEvs1(), 4);   // 0, 10, 20 and 30 ms
        EXPECT_DOUBLE_EQ(g->GetPointX(0, 3), 30.0);
        // Zoom without selected points: the message, the axes as they were.
        dlg.ZoomToSelection();
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_EQ(catcher.Last(), QString::fromLatin1(kNoPointsSelected));
        EXPECT_TRUE(dlg.AutoScaleCheck(0)->isChecked());
        dlg.close();
    }
    Pump();
    SetActiveTraceViewProvider(previous);
    g_View = nullptr;
}

TEST(EventAnalRgn3DGraphBase, GraphTakesTheAnalysisPointsAndSelectionStopsRotation)
{
    CScriptedHost host;
    CRegionDoc doc;
    CRegionView view(&doc);
    g_View = &view;
    const auto previous = SetActiveTraceViewProvider(&ProvideView);
    {
        CTimes3D dlg;
        dlg.UseDocument(&doc);
        dlg.show();
        QApplication::processEvents();
        CGLSelectableScatterGraph* g = dlg.Graph();
        EXPECT_EQ(g->GetCount(), 10);
        EXPECT_FALSE(g->GetShowLines());
        EXPECT_FLOAT_EQ(g->GetXMax(), 90.f);   // auto-ranged to the event times
        CGl3DScatterControls& c = dlg.Controls3D();
        EXPECT_TRUE(c.m_pLimits[1]->isReadOnly());
        EXPECT_EQ(g->GetRotationMode(), kRotateMouse);
        // "Sel": no rotation while selecting, Zoom waits for the lasso; "Cancel" puts both back.
        c.m_pSel->click();
        EXPECT_EQ(c.m_pSel->text(), QStringLiteral("Cancel"));
        EXPECT_FALSE(c.m_pRotation[1]->isEnabled());
        EXPECT_FALSE(c.m_pZoom->isEnabled());
        c.m_pSel->click();
        EXPECT_EQ(c.m_pSel->text(), QStringLiteral("Sel"));
        EXPECT_TRUE(c.m_pRotation[1]->isChecked());
        EXPECT_EQ(g->GetRotationMode(), kRotateMouse);
        // Events changed: the graph takes the new points.
        doc.GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(995, 998, 0.0f, 0, 0));
        AnalysisWindows().BroadcastEventsChanged(&view);
        EXPECT_EQ(g->GetCount(), 11);
        dlg.close();
    }
    Pump();
    SetActiveTraceViewProvider(previous);
    g_View = nullptr;
}
