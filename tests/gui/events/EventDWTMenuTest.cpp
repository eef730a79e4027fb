// The wavelet classification window from Event analyse > Shape classification/clustering > Wavelet
// on a recording with two planted event shapes: the least normal coefficient splits the shapes, the
// cursors and their list follow the ranking, colouring a drawn selection, the added-cursor limit, the
// text export and the errors; and the event measures that the wavelet and value-at-time windows supply
// to the histogram and the scatter graph.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "../graphs/GraphTestSupport.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "events/analysis/Event3D.h"
#include "events/analysis/EventDWT.h"
#include "events/analysis/EventGraph.h"
#include "events/analysis/EventHist.h"
#include "events/analysis/EventValAtTime.h"
#include "graphs/Hist.h"
#include "graphs/HistCursorsCurves.h"
#include "graphs/XYGraph.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "scopes/ScopeWnd.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

// 3,000 samples at 0.1 ms of a small irregular wave; channel a: 20 events 120 samples apart from
// sample 100, even ones a Gaussian bump 2 exp(-u^2), odd ones a biphasic -3 u exp(-u^2),
// u = (i - start - 8) / 3, over the 30 samples from the event's start.
void WritePlantedShapes(const std::string& path)
{
    class CShapesDoc : public CDataDoc {
    public:
        CShapesDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(0.1);
            SetNumSamples(3000);
            SetTraceMax(0, 3.0);
            SetTraceMin(0, -3.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) {
                const int i = r.start + k;
                double v = 0.05 * std::sin(0.37 * i) + 0.03 * std::sin(1.91 * i + 0.5);
                const int e = (i - 100) / 120, s = 100 + 120 * e;
                if (i >= 100 && e < 20 && i < s + 30) {
                    const double u = (i - s - 8) / 3.0;
                    v += e % 2 == 0 ? 2.0 * std::exp(-u * u) : -3.0 * u * std::exp(-u * u);
                }
                CacheRow(0)[k] = float(v);
            }
            EndCacheBlock();
        }
    } doc;
    for (int e = 0; e < 20; ++e)
        doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(100 + 120 * e, 110 + 120 * e, 0.0f, 0, 0));
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(300.0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

}   // namespace

class EventDWTMenuTest : public ShellTest {
protected:
    EventDWTMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "shapes.skmr-dat").string();
        WritePlantedShapes(m_Path);
        CDocument* d = m_Shell.OpenDocumentFile(m_Path);
        ASSERT_NE(d, nullptr);
        m_Doc = d->AsDataDoc();
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    // An Event analyse item (a path below it) and the window it opens.
    QWidget* Launch(const QStringList& path, EOwnedWnd slot)
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), QStringList{"Event analyse"} + path);
        EXPECT_TRUE(item && item->isEnabled()) << path.join('>').toStdString();
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        QApplication::processEvents();
        return m_Shell.Commands().Host().OwnedWindow(slot);
    }
    CEventDWT* Open()
    {
        m_Shell.Commands().UpdateAll();
        QAction* item =
            FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "Shape classification/clustering", "Wavelet"});
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        EXPECT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        return qobject_cast<CEventDWT*>(m_Shell.Commands().Host().OwnedWindow(kEventDWT));
    }
    std::string m_Path;
    CDataDoc* m_Doc = nullptr;
};

// Reference for the coefficients and the ranking: tests/core/frequency/EventDWTTest.cpp (PyWavelets
// 'db4' of the 64 samples from 1 ms before each event, scipy's kstest on the trimmed columns).
TEST_F(EventDWTMenuTest, RankedCoefficientsSplitTheShapesAndTheCursorsFollow)
{
    CEventDWT* w = Open();
    ASSERT_NE(w, nullptr);
    // Without a parent trace there is nothing to cut.
    EXPECT_EQ(w->GetCaption(), QString::fromLatin1(kDWTNeedParentText));
    m_Doc->SetEventChanParent(0, 0);
    w->RetrieveData();
    EXPECT_EQ(w->windowTitle(), "Wavelet Classification");
    EXPECT_EQ(w->TypeCombo()->currentText(), "Daub-8");
    EXPECT_EQ(w->GetN(), 64);
    EXPECT_EQ(w->Scope()->GetSweepStartSamples(), -10);
    ASSERT_EQ(w->Coefficients().size(), 20u * 64u);
    EXPECT_NEAR(w->Coefficients()[1], 1.59680514, 2e-5);
    EXPECT_NEAR(w->Coefficients()[64 + 20], 0.92950634, 2e-5);
    ASSERT_GE(w->RankedBins().size(), 3u);
    EXPECT_EQ(std::vector<int>(w->RankedBins().begin(), w->RankedBins().begin() + 3), (std::vector<int>{4, 20, 1}));
    // The count of 25 shows all 20 events; cursors A, B, C on the three least normal bins.
    EXPECT_EQ(w->DisplayedEvents().size(), 20u);
    EXPECT_EQ(w->DWTGraph()->GetNumSeries(), 20);
    EXPECT_EQ(w->ListedBins(), (std::vector<int>{4, 20, 1}));
    ASSERT_EQ(w->BinList()->count(), 3);
    EXPECT_EQ(w->BinList()->item(0)->text(), "4");
    EXPECT_EQ(w->BinList()->item(0)->data(Qt::UserRole).toInt(), 3);
    EXPECT_EQ(w->LocFreqEdit()->GetIntValue(), 4);
    // Cursor A's coefficient: the bumps near 2.16, the biphasic events near -0.57; the histogram of
    // the 20 values holds them all in its end bins.
    for (int e = 0; e < 20; ++e) EXPECT_EQ(w->GetDWTValA(e) > 1.0, e % 2 == 0) << e;
    EXPECT_EQ(w->GetDWTValA(20), 0.0);   // outside the rows
    EXPECT_EQ(w->Histogram()->GetTotal(), 20);
    EXPECT_EQ(w->Histogram()->GetCount(0), 10.0f);
    EXPECT_EQ(w->Histogram()->GetCount(19), 10.0f);
    // Tracking cursor B moves the histogram to bin 20.
    w->TrackRadio(1)->click();
    EXPECT_EQ(w->LocFreqEdit()->GetIntValue(), 20);
    // A start at event 11 with a count of 3 shows events 11 to 13 (0-based 10 to 12).
    w->StartEdit()->SetIntValue(11, true);
    w->CountEdit()->setText("3");
    emit w->CountEdit()->KillFocus(0);
    EXPECT_EQ(w->DisplayedEvents(), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(w->DWTGraph()->GetNumSeries(), 3);
    // Another wavelet recomputes the coefficients.
    const float before = w->Coefficients()[1];
    w->TypeCombo()->setCurrentIndex(0);
    w->OnWaveletChanged();
    EXPECT_NE(w->Coefficients()[1], before);
    // A channel set by another window counts from 0, as the channel edit does.
    w->SetEventChan(1);
    QApplication::processEvents();
    EXPECT_EQ(w->GetChan1(), 1);
    EXPECT_EQ(w->GetCaption(), QString::fromLatin1(kDWTNeedEventsText));
    EXPECT_EQ(w->GetDWTValA(0), 0.0);
    w->SetEventChan(0);
    QApplication::processEvents();
    EXPECT_EQ(w->GetChan1(), 0);
    w->close();
}

// Each wavelet of its list chosen while the channel has no parent trace: the window reads no trace
// (none is -1) and keeps saying why it shows nothing.
TEST_F(EventDWTMenuTest, WaveletsChosenWithoutAParentTraceReadNothing)
{
    CEventDWT* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetCaption(), QString::fromLatin1(kDWTNeedParentText));
    QComboBox* type = w->TypeCombo();
    for (int i = 0; i < type->count(); ++i) {
        type->setCurrentIndex(i);
        emit type->activated(i);
        QApplication::processEvents();
        EXPECT_TRUE(w->Coefficients().empty()) << type->itemText(i).toStdString();
        EXPECT_EQ(w->GetCaption(), QString::fromLatin1(kDWTNeedParentText));
    }
    w->close();
}

TEST_F(EventDWTMenuTest, AddedCursorsStopAtTheBinCountAndTheTextExport)
{
    m_Doc->SetEventChanParent(0, 0);
    CEventDWT* w = Open();
    ASSERT_NE(w, nullptr);
    // Four bins: cursors on all four, then "Add x cur" adds none.
    w->BinSpin()->setValue(2);
    EXPECT_EQ(w->GetN(), 4);
    ASSERT_EQ(w->RankedBins().size(), 4u);
    w->OnAddCursor();
    EXPECT_EQ(w->DWTGraph()->GetNumVertCursors(), 4);
    EXPECT_EQ(w->ListedBins()[3], w->RankedBins()[3]);
    w->OnAddCursor();
    EXPECT_EQ(w->DWTGraph()->GetNumVertCursors(), 4);
    EXPECT_EQ(w->BinList()->count(), 4);
    w->OnDelCursors();
    EXPECT_EQ(w->DWTGraph()->GetNumVertCursors(), 3);
    w->OnDelCursors();   // three only: nothing changes
    EXPECT_EQ(w->DWTGraph()->GetNumVertCursors(), 3);

    // "Save DWT" as a table of all 20 events.
    const std::string saved = (std::filesystem::path(m_Dir.path().toStdString()) / "dwt.txt").string();
    m_Host->answers.push_back(IDYES);
    m_Host->fileChoices.push_back({saved});
    w->OnSaveDWT();
    std::ifstream in(saved, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());   // lines may end in CR LF
    EXPECT_EQ(s.rfind("Event channel 1, shapes.skmr-dat\nEvent #\tr-1,0:\tr-1,1:\td-1,0:\td-1,1:\t\n1\t", 0), 0u)
        << s.substr(0, 120);
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 22);
    // Cancel writes nothing.
    m_Host->answers.push_back(IDCANCEL);
    const std::size_t choices = m_Host->fileChoices.size();
    w->OnSaveDWT();
    EXPECT_EQ(m_Host->fileChoices.size(), choices);

    // Colouring with no selection: the message.
    w->SetTargetColour(0x00FF00);
    w->DWTGraph()->ZoomToRect(w->DWTGraph()->GetPlotRect());
    w->OnColourSel();
    EXPECT_EQ(m_Host->LastMessage(), "No data points selected.");
    w->close();
}

// An outline drawn round bin 4 above 1.5 takes the curves of the bumps (coefficient 2.13 .. 2.19
// there) and none of the biphasic events (-0.60 .. -0.54): "Colour sel" colours exactly the ten
// even events, with one history line.
TEST_F(EventDWTMenuTest, ColourSelColoursTheCurvesInsideADrawnOutline)
{
    m_Doc->SetEventChanParent(0, 0);
    CEventDWT* w = Open();
    ASSERT_NE(w, nullptr);
    ShowExposed(w);
    Settle();
    CXYGraph* g = w->DWTGraph();
    g->SetXMin(1.0);
    g->SetXMax(8.0);
    g->SetYMin(-3.0);
    g->SetYMax(3.0);
    RenderGraph(*g);
    const SGraphMap m = g->FirstAxisMap();
    const int x0 = m.PixelX(3.6), x1 = m.PixelX(4.4), y0 = m.PixelY(2.8), y1 = m.PixelY(1.5);
    ScriptMouse(g, {{SMouseStep::press, x0, y0},
                    {SMouseStep::move, x1, y0},
                    {SMouseStep::move, x1, y1},
                    {SMouseStep::move, x0, y1},
                    {SMouseStep::release, x0, y1}});
    w->SelButton()->click();
    Settle();
    ASSERT_TRUE(g->HasSelOutline());
    w->SetTargetColour(0x00FF00);
    w->OnColourSel();
    for (int e = 0; e < 20; ++e)
        EXPECT_EQ(m_Doc->GetEventChan(0)->GetEventColour(e), e % 2 == 0 ? COLORREF(0x00FF00) : COLORREF(0)) << e;
    EXPECT_NE(m_Doc->GetHistoryText().find("Wavelet classification: 10 selected events coloured in channel a"),
              std::string::npos);
    w->close();
}

// Measures 42-47 in the histogram and the 2-D scatter graph: asking for them opens the value-at-time
// and wavelet windows on the graph's channel; the values are theirs, and the graphs follow their
// cursors. "DWT A" against PyWavelets (the recipe of tests/core/frequency/EventDWTTest.cpp: 'db4' of
// the 64 samples from 1 ms before each event, coefficient 4, then coefficient 20). "Val at time A":
// the sweeps start 1 ms (10 samples) before each event and are 31 samples long, so cursor A (0.25)
// lies on sweep sample 8, trace sample start - 2; moved to sweep sample 18 it reads start + 8, where
// each bump peaks at 2 and each biphasic event crosses 0. The trace values are the fixture's wave in
// float (numpy float32 of the expression in WritePlantedShapes).
TEST_F(EventDWTMenuTest, WindowFedMeasuresInTheHistogramAndTheScatterGraph)
{
    m_Doc->SetEventChanParent(0, 0);
    for (const std::vector<int>* offered :
         {&CEventHist::OfferedParams(), &CEventGraph::OfferedParams(), &CEvent3D::OfferedParams()})
        for (int code = 42; code <= 47; ++code)
            EXPECT_NE(std::find(offered->begin(), offered->end(), code), offered->end()) << code;

    auto* h = qobject_cast<CEventHist*>(Launch({"Histogram/statistics"}, kEventHist));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kEventDWT), nullptr);
    h->SetParam(45);
    QApplication::processEvents();
    auto* dwt = qobject_cast<CEventDWT*>(m_Shell.Commands().Host().OwnedWindow(kEventDWT));
    ASSERT_NE(dwt, nullptr);
    EXPECT_EQ(dwt->GetChan1(), 0);
    const double dwtA[20] = {2.188651,  -0.544050, 2.185115,  -0.554392, 2.164438,  -0.576681, 2.139439,
                             -0.595489, 2.125867,  -0.597792, 2.132087,  -0.581594, 2.153619,  -0.557270,
                             2.176111,  -0.540765, 2.184801,  -0.543098, 2.174233,  -0.563099};
    const double dwt20[20] = {-0.090499, -1.305526, -0.084599, -1.305017, -0.075718, -1.300051, -0.068052,
                              -1.295043, -0.066026, -1.293371, -0.071430, -1.295150, -0.082208, -1.297223,
                              -0.093696, -1.295393, -0.101516, -1.287389, -0.104223, -1.274619};
    ASSERT_EQ(h->Values().size(), 20u);
    for (int e = 0; e < 20; ++e) {
        EXPECT_NEAR(h->Values()[std::size_t(e)], dwtA[e], 2e-5) << e;
        EXPECT_FLOAT_EQ(h->Values()[std::size_t(e)], float(dwt->GetDWTValA(e))) << e;
    }
    EXPECT_EQ(h->Graph()->GetTotal(), 20);
    // Cursor A dragged to bin 20: the histogram follows.
    dwt->DWTGraph()->SetVertCursorPos(0, 20.0f);
    dwt->OnCursorMoved(0);
    ASSERT_EQ(h->Values().size(), 20u);
    for (int e = 0; e < 20; ++e) EXPECT_NEAR(h->Values()[std::size_t(e)], dwt20[e], 2e-5) << e;

    // The scatter graph of "Val at time A" against "DWT A" opens the value-at-time window too.
    auto* g = qobject_cast<CEventGraph*>(Launch({"2-D scatter graph"}, kEventGraph));
    ASSERT_NE(g, nullptr);
    g->XCombo()->SelectParam(42, GetEvParamName);
    g->OnSelXParam();
    g->YCombo()->SelectParam(45, GetEvParamName);
    g->OnSelYParam();
    QApplication::processEvents();
    auto* vat = qobject_cast<CEventValAtTime*>(m_Shell.Commands().Host().OwnedWindow(kEventValAtTime));
    ASSERT_NE(vat, nullptr);
    EXPECT_EQ(vat->GetChan1(), 0);
    const float before[20] = {-0.07141038f,  -0.01820799f, -0.05495708f, 0.01897093f,   -0.01785819f,
                              0.06015361f,   0.01384863f,  0.07922553f,  0.0189407f,    0.06333588f,
                              -0.004993965f, 0.02137848f,  -0.04003833f, -0.02174706f,  -0.05989978f,
                              -0.04132466f,  -0.04745512f, -0.02882011f, -0.006320823f, 0.002822609f};
    const float atPeak[20] = {2.022494f,    0.04168994f, 1.979972f,   0.006619841f, 1.937605f,
                              -0.01830641f, 1.920604f,   -0.0145638f, 1.938641f,    0.01627483f,
                              1.979597f,    0.05350838f, 2.017555f,   0.07096354f,  2.029785f,
                              0.05434614f,  2.011539f,   0.01085724f, 1.978929f,    -0.0352711f};
    ASSERT_EQ(g->XValues().size(), 20u);
    ASSERT_EQ(g->YValues().size(), 20u);
    for (int e = 0; e < 20; ++e) {
        EXPECT_NEAR(g->XValues()[std::size_t(e)], before[e], 1e-7) << e;
        EXPECT_NEAR(g->YValues()[std::size_t(e)], dwt20[e], 2e-5) << e;
    }
    // Cursor A of the value-at-time window moved to sweep sample 18: the scatter graph follows.
    vat->SweepWnd()->SetCursorSample(0, 18);
    vat->OnCursorMoved(0);
    ASSERT_EQ(g->XValues().size(), 20u);
    for (int e = 0; e < 20; ++e) EXPECT_NEAR(g->XValues()[std::size_t(e)], atPeak[e], 1e-6) << e;
    // The value-at-time window turned to channel b (the odd events): the scatter graph follows it, the
    // histogram of "DWT A" stays with the wavelet window's channel a.
    for (int e = 1; e < 20; e += 2)
        m_Doc->EventChans().AddEvent(1, std::make_unique<CEventSK>(100 + 120 * e, 110 + 120 * e, 0.0f, 0, 0));
    m_Doc->SetEventChanParent(1, 0);
    vat->SetEvChan(1);
    QApplication::processEvents();
    EXPECT_EQ(g->GetEvChan1(), 1);
    ASSERT_EQ(g->XValues().size(), 10u);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(g->XValues()[std::size_t(k)], atPeak[2 * k + 1], 1e-6) << k;
    EXPECT_EQ(h->GetEvChan1(), 0);
    g->close();
    h->close();
    vat->close();
    dwt->close();
    QApplication::processEvents();
}

// The trace display's duration takes sweeps up to the recording's length: a longer one typed there is
// refused aloud and the transform keeps its bins (a 10 s sweep of a 0.3 s recording once asked for
// 2^17 samples per event, and 1e7 ms for gigabytes).
TEST_F(EventDWTMenuTest, SweepLongerThanTheRecordingIsRefused)
{
    CEventDWT* w = Open();
    ASSERT_NE(w, nullptr);
    m_Doc->SetEventChanParent(0, 0);
    w->RetrieveData();
    ASSERT_EQ(w->GetN(), 64);
    const QString shown = w->Scope()->DurationEdit()->text();
    {
        CMessageCatcher messages;
        TypeAndPress(w->Scope()->DurationEdit(), QStringLiteral("10000"), Qt::Key_Tab);
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Please enter a number between")))
            << messages.Last().toStdString();
    }
    EXPECT_EQ(w->GetN(), 64);
    EXPECT_EQ(w->Scope()->GetSweepLength(), 64);
    EXPECT_EQ(w->Scope()->DurationEdit()->text(), shown);
    // A sweep within the recording is taken: 9.9 ms is 100 samples, so 128 bins.
    TypeAndPress(w->Scope()->DurationEdit(), QStringLiteral("9.9"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(w->GetN(), 128);
    EXPECT_EQ(w->BinSpin()->value(), 7);
    w->close();
}
