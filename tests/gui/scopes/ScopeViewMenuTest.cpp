// View > Event-triggered scope view on a two-trace recording opened by the shell offscreen, with
// four trigger events: the sweeps cut around them (samples against the recording's own sine), the
// selection by list and by sequence step, the redraw of superimposed and averaged sweeps, the time
// steps, the 2-D raster and density windows reading the view's sweeps, and the channel the 3-D
// windows (of the scope, the Lorenz plot and the phase plane) name. With many sweeps (60 of a
// three-trace recording): the sweeps painted as one layer are, pixel for pixel, every sweep drawn as
// a line through all of its samples (as the view drew them before), under every colouring, layering,
// alignment and averaging and with sweeps reaching far past the plot, and the point the mouse marks
// is the nearest of all drawn points.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/Globals.h"
#include "app/MainFrame.h"
#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "doc/EventSK.h"
#include "events/analysis/EventLorenzPlot.h"
#include "graphs/AnalysisRgn.h"
#include "graphs/HeatPlot.h"
#include "graphs/LineRaster.h"
#include "graphs/PaintArea.h"
#include "graphs/PhasePlane.h"
#include "graphs/TwoDRaster.h"
#include "graphs/gl/Small3DGraphs.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DrawnRecord.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/NotifyNoShowAgain.h"
#include "kit/SpinButton.h"
#include "numerics/Rounding.h"
#include "scopes/DrawStack.h"
#include "scopes/EventScopeVals.h"
#include "scopes/ScopeSweeps.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
#include "view/AddInDialogs.h"
#include "view/Skelmora.h"
#include "view/export/ViewSize.h"

namespace {

// Trace t of the recording: sin(i / 100 + t) at sample i (0.1 ms).
float RecordingSample(int t, int i) { return float(std::sin(i / 100.0 + t)); }

// A mouse event sent straight to w at (x, y); a move goes with the given buttons held.
void ScopeMouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton,
                Qt::MouseButtons held = Qt::NoButton)
{
    const QPointF local(x, y);
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : button;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : held;
    QMouseEvent e(type, local, w->mapToGlobal(local), b, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

constexpr int kPictureSamples = 30000;
constexpr int kPictureEvents = 60;
constexpr COLORREF kEventColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};

// Three traces at 0.1 ms: spikes rising and falling within a sample on a slow wave (+/-2 shown),
// white noise (+/-2 shown) and a sine twenty times taller than its shown range of +/-0.05, whose
// sweeps run far past the plot and the window.
std::string WritePictureRecording(const QTemporaryDir& dir)
{
    class CPictureDoc : public CDataDoc {
    public:
        CPictureDoc()
        {
            SetNumTraces(3);
            SetSampleInterval(0.1);
            SetNumSamples(kPictureSamples);
            const double range[3] = {2.0, 2.0, 0.05};
            for (int t = 0; t < 3; ++t) {
                SetTraceMax(t, range[t]);
                SetTraceMin(t, -range[t]);
                SetTraceFlag(t, 1);
                SetTraceNumber(t, t);
            }
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) {
                const int i = r.start + k;
                unsigned h = unsigned(i) * 2654435761u;
                h ^= h >> 13;
                h *= 0x5bd1e995u;
                h ^= h >> 15;
                const float noise = float(h % 2001u) / 1000.0f - 1.0f;   // -1 .. 1
                CacheRow(0)[k] = float(0.5 * std::sin(i / 300.0)) + (i % 37 == 0 ? 1.6f : 0.0f) + 0.05f * noise;
                CacheRow(1)[k] = 1.5f * noise;
                CacheRow(2)[k] = float(std::sin(i / 25.0));
            }
            EndCacheBlock();
        }
    } doc;
    return WriteNativeRecording(dir, doc, "picture");
}

// The plot as the window paints it with the sweeps as one layer, and with every sweep drawn through
// the painter as a line through all of its samples (the line raster switched off).
struct SScopePictures {
    QImage layered, lines;
    bool layerDrawn = false, layerDrawnWhenOff = false;
};

SScopePictures PaintBothWays(CDrawStack* scope)
{
    SScopePictures out;
    CLineRaster::SetEnabled(false);
    out.lines = scope->PlotArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    out.layerDrawnWhenOff = scope->SweepLayerDrawn();
    CLineRaster::SetEnabled(true);
    out.layered = scope->PlotArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    out.layerDrawn = scope->SweepLayerDrawn();
    return out;
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return differ;
}

// The nearest drawn sweep point to p by a look at every point: trace by trace, sweep by sweep, sample
// by sample, the later of two at the same distance; points above the window left out.
struct SNearest {
    int event = -1;
    QPoint node{-1, 0};
};

SNearest NearestByEveryPoint(CDrawStack* scope, QPoint p)
{
    const CScopeSweeps& sweeps = scope->Sweeps();
    const int n = sweeps.NumSamples(), alignN = scope->m_bAlign ? scope->AlignSamples() : 0;
    long long best = -1;
    SNearest out;
    for (int t = 0; t < sweeps.NumTraces(); ++t) {
        int top = 0;
        float max = 0.0f, scale = 0.0f;
        if (!scope->TraceMapping(t, top, max, scale)) continue;
        const double ref = scope->m_bAlign ? ScopeInitialMean(sweeps.Sweep(0, t), alignN) : 0.0;
        for (int k = 0; k < sweeps.NumSweeps(); ++k) {
            if (!ScopeSweepInLayers(sweeps, k, scope->m_ColourMode, scope->m_Layering, scope->m_LayerColours)) continue;
            const float* v = sweeps.Sweep(k, t);
            const float shift = scope->m_bAlign ? float(ref - ScopeInitialMean(v, alignN)) : 0.0f;
            for (int j = 0; j < n; ++j) {
                const float value = v[j] + shift;
                if (!std::isfinite(value)) continue;
                const int y = numerics::RoundFloatToInt((max - value) * scale) + top;
                if (y < 0) continue;
                const long long dx = scope->SampleX(j) - p.x(), dy = y - p.y(), d = dx * dx + dy * dy;
                if (best < 0 || d <= best) {
                    best = d;
                    out.event = sweeps.EventIndex(k);
                    out.node = QPoint(scope->SampleX(j), y);
                }
            }
        }
    }
    return out;
}

struct SPictureCase {
    const char* name;
    std::function<void(CDrawStack*)> set;
};

class ScopeViewMenuTest : public ShellTest {
protected:
    ScopeViewMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CDocument* d = m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir, 2, "scope"));
        QApplication::processEvents();
        ASSERT_NE(d, nullptr);
        doc = d->AsDataDoc();
        view = CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(doc).front()->GetView());
        ASSERT_NE(view, nullptr);
        for (int start : {100, 500, 900, 1300})
            doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(start, start + 20, 0.0f, 0, 0));
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    CDrawStack* OpenScope()
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("View"), QStringLiteral("Event-triggered scope view")});
        if (!a || !a->isEnabled()) return nullptr;
        a->trigger();
        QApplication::processEvents();
        return qobject_cast<CDrawStack*>(m_Shell.Commands().Host().OwnedWindow(kDrawStack));
    }
    // The colour of the plot at (x, y).
    static QRgb PlotPixel(CDrawStack* scope, int x, int y)
    {
        return scope->PlotArea()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(x, y);
    }

    CDataDoc* doc = nullptr;
    CSkelmora* view = nullptr;
};

TEST_F(ScopeViewMenuTest, SweepsAroundEachTriggerEventAndTheirCompanions)
{
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scope));
    EXPECT_EQ(scope->windowTitle(), QStringLiteral("Event-Triggered Scope View"));
    // Defaults: 3 ms from 1 ms before each event = 31 samples from event start - 10; up to 25 sweeps.
    ASSERT_EQ(scope->NumSweeps(), 4);
    ASSERT_EQ(scope->SamplesPerSweep(), 31);
    EXPECT_EQ(scope->SweepEvents(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(scope->SweepSamples(0, 0)[0], RecordingSample(0, 90));
    EXPECT_FLOAT_EQ(scope->SweepSamples(1, 0)[10], RecordingSample(0, 500));
    EXPECT_FLOAT_EQ(scope->SweepSamples(3, 1)[30], RecordingSample(1, 1320));
    EXPECT_EQ(scope->SweepEventId(2), 3);
    QApplication::processEvents();
    EXPECT_EQ(scope->VisibleCount()->text(), QStringLiteral("4"));

    // A second run of the command raises the same window.
    EXPECT_EQ(OpenScope(), scope);

    // The sweep of the first event drawn in trace 0's colour where its last sample lies.
    {
        int top = 0, bottom = 0;
        ASSERT_TRUE(scope->TraceBand(0, top, bottom));
        const float v = RecordingSample(0, 120);
        const double max = view->GetTraceAxisMax(0), min = view->GetTraceAxisMin(0);
        const int y = int(std::lround((max - v) * (bottom - top) / (max - min))) + top;
        const int x = scope->SampleX(30);
        const QRgb traceColour = qRgb(int(doc->GetTraceColour(0) & 0xFF), int((doc->GetTraceColour(0) >> 8) & 0xFF),
                                      int((doc->GetTraceColour(0) >> 16) & 0xFF));
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy) found = PlotPixel(scope, x, y + dy) == traceColour;
        EXPECT_TRUE(found) << x << "," << y;
    }

    // The 2-D raster: one row per sweep; its button is disabled while it is open.
    QPushButton* rasterBtn = scope->RasterButton();
    QTest::mouseClick(rasterBtn, Qt::LeftButton);
    QApplication::processEvents();
    C2DRaster* raster = scope->Raster();
    ASSERT_NE(raster, nullptr);
    EXPECT_FALSE(rasterBtn->isEnabled());
    EXPECT_TRUE(raster->SweepLabel()->text().startsWith(QStringLiteral("4 sweeps shown in"))) << raster->SweepLabel()->text().toStdString();
    // Its extremes are those of the sweeps of trace 0.
    float lo = 1e9f, hi = -1e9f;
    for (int s = 0; s < 4; ++s)
        for (int j = 0; j < 31; ++j) {
            lo = std::min(lo, RecordingSample(0, doc->GetEventStart(0, s) - 10 + j));
            hi = std::max(hi, RecordingSample(0, doc->GetEventStart(0, s) - 10 + j));
        }
    EXPECT_FLOAT_EQ(raster->m_DataMax, hi);
    EXPECT_FLOAT_EQ(raster->m_DataMin, lo);

    // The density plot: every sample of every sweep counted once (31 sample columns of 4 counts).
    QTest::mouseClick(scope->HeatButton(), Qt::LeftButton);
    QApplication::processEvents();
    CHeatPlot* heat = scope->HeatPlot();
    ASSERT_NE(heat, nullptr);
    EXPECT_FALSE(scope->HeatButton()->isEnabled());
    {
        const CSharedIntMatrix counts = heat->CountCells();
        ASSERT_EQ(int(counts.GetNumRows()), 31);
        for (std::uint32_t j = 0; j < counts.GetNumRows(); ++j) {
            int sum = 0;
            for (std::uint32_t c = 0; c < counts.GetNumCols(); ++c) sum += counts[j][c];
            EXPECT_EQ(sum, 4) << j;
        }
    }

    // "dY/dt v Y": the phase plane of the same four sweeps of the parent trace (3 ms = 30 samples
    // from 1 ms before each event).
    int points = 0;
    float firstValue = 0.0f;
    WhenShown<CPhasePlane>([&](CPhasePlane* dlg) {
        points = dlg->NumPoints();
        firstValue = dlg->Points().values.size() > 0 ? dlg->Points().values[0] : 0.0f;
        dlg->reject();
    });
    QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("phasePlane")), Qt::LeftButton);
    EXPECT_EQ(points, 120);
    EXPECT_FLOAT_EQ(firstValue, RecordingSample(0, 90));

    // Region: the chooser opens on the visible screen, 0 to 100 ms: the events at 10, 50 and 90 ms;
    // the view's new time window gathers again; Esc in the chooser returns to the sequence.
    view->SetTimeWindow({0.0, 100.0});
    scope->findChild<QRadioButton*>(QStringLiteral("selRegion"))->click();
    ASSERT_NE(scope->RegionDlg(), nullptr);
    EXPECT_EQ(scope->SweepEvents(), (std::vector<int>{0, 1, 2}));
    view->SetTimeWindow({40.0, 160.0});
    QApplication::processEvents();
    EXPECT_EQ(scope->SweepEvents(), (std::vector<int>{1, 2, 3}));
    QTest::keyClick(scope->RegionDlg(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(scope->RegionDlg(), nullptr);
    EXPECT_TRUE(scope->findChild<QRadioButton*>(QStringLiteral("selSequence"))->isChecked());
    EXPECT_EQ(scope->NumSweeps(), 4);

    // List mode "2 4": the companions follow the new gathering.
    scope->findChild<QRadioButton*>(QStringLiteral("selList"))->click();
    auto* list = scope->findChild<QLineEdit*>(QStringLiteral("sweepList"));
    list->setText(QStringLiteral("2 4"));
    scope->RetrieveData();
    EXPECT_EQ(scope->SweepEvents(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(raster->SweepLabel()->text().startsWith(QStringLiteral("2 sweeps shown in")));
    {
        const CSharedIntMatrix counts = heat->CountCells();
        int sum = 0;
        for (std::uint32_t c = 0; c < counts.GetNumCols(); ++c) sum += counts[0][c];
        EXPECT_EQ(sum, 2);
    }

    // Closing a companion enables its button again.
    raster->close();
    QApplication::processEvents();
    EXPECT_EQ(scope->Raster(), nullptr);
    EXPECT_TRUE(rasterBtn->isEnabled());

    // Sequence from event 2, every 2nd: events 2 and 4; the average of the two is drawn ("Avg").
    scope->findChild<QRadioButton*>(QStringLiteral("selSequence"))->click();
    scope->findChild<QLineEdit*>(QStringLiteral("startSweep"))->setText(QStringLiteral("2"));
    scope->findChild<QLineEdit*>(QStringLiteral("everyNth"))->setText(QStringLiteral("2"));
    scope->RetrieveData();
    EXPECT_EQ(scope->SweepEvents(), (std::vector<int>{1, 3}));
    scope->m_bAverage = 1;
    scope->PlotArea()->grab();
    EXPECT_EQ(scope->m_GroupCount, (std::vector<int>{2}));

    // Time steps stay on the sample grid: ">" moves the start by half the duration (1.5 ms).
    QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("shiftLater")), Qt::LeftButton);
    EXPECT_FLOAT_EQ(scope->m_StartReTrig, 0.5f);
    EXPECT_FLOAT_EQ(scope->SweepSamples(0, 0)[0], RecordingSample(0, 505));
    // "<>" halves the duration: 1.5 ms = 16 samples.
    QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("expand")), Qt::LeftButton);
    EXPECT_FLOAT_EQ(scope->m_SweepDur, 1.5f);
    EXPECT_EQ(scope->SamplesPerSweep(), 16);
    EXPECT_EQ(int(heat->CountCells().GetNumRows()), 16);

    // An emptied channel leaves the view and the density plot empty.
    doc->GetEventChan(0)->DeleteAllEvents();
    view->UpdateEventWindows();
    EXPECT_EQ(scope->NumSweeps(), 0);
    EXPECT_FALSE(scope->HasSweeps());
    EXPECT_EQ(heat->CountCells().GetNumRows(), 0u);
    scope->close();
    QApplication::processEvents();
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kDrawStack), nullptr);
}

// A user-time region whose duration in samples lies beyond the int range runs on past the recording:
// from 40 ms it takes the events at 50, 90 and 130 ms, not none.
TEST_F(ScopeViewMenuTest, UserTimeRegionFarBeyondTheRecording)
{
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    scope->findChild<QRadioButton*>(QStringLiteral("selRegion"))->click();
    CAnalysisRgn* region = scope->RegionDlg();
    ASSERT_NE(region, nullptr);
    region->ModeCombo()->setCurrentIndex(2);
    emit region->ModeCombo()->activated(2);
    TypeAndPress(region->StartEdit(), QStringLiteral("40"), Qt::Key_Return);
    TypeAndPress(region->DurEdit(), QStringLiteral("200"), Qt::Key_Return);
    EXPECT_EQ(scope->SweepEvents(), (std::vector<int>{1, 2, 3}));
    TypeAndPress(region->DurEdit(), QStringLiteral("1e12"), Qt::Key_Return);
    EXPECT_EQ(scope->SweepEvents(), (std::vector<int>{1, 2, 3}));
    scope->close();
    QApplication::processEvents();
}

// Without sweeps (a trigger channel without events, a List that is refused) the plot still shows
// the recording's axes.
TEST_F(ScopeViewMenuTest, EmptyStatesKeepTheRecordingsAxes)
{
    auto axisNames = [](CDrawStack* scope) {
        scope->PlotArea()->grab();
        std::vector<std::string> names;
        if (const SDrawnRecord* r = DrawnRecord(scope->PlotArea()))
            for (const SDrawnAxis& a : r->axes) names.push_back(a.name.toStdString());
        return names;
    };
    const std::vector<std::string> all{"time", "trace 1", "trace 2"};
    doc->GetEventChan(0)->DeleteAllEvents();
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scope));
    EXPECT_FALSE(scope->HasSweeps());
    EXPECT_EQ(axisNames(scope), all);

    for (int start : {100, 500})
        doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(start, start + 20, 0.0f, 0, 0));
    view->UpdateEventWindows();
    ASSERT_EQ(scope->NumSweeps(), 2);
    scope->findChild<QRadioButton*>(QStringLiteral("selList"))->click();
    scope->findChild<QLineEdit*>(QStringLiteral("sweepList"))->setText(QStringLiteral("7"));
    scope->RetrieveData();
    EXPECT_EQ(m_Host->LastMessage(), "The list is empty or only contains out-of-range values.");
    EXPECT_FALSE(scope->HasSweeps());
    EXPECT_EQ(axisNames(scope), all);
    scope->close();
}

// With "Align" the sweeps are drawn shifted by the difference of their starts' means; the point the
// mouse marks is that drawn point (sample 10 of the second sweep, means over 1 ms = 10 samples).
TEST_F(ScopeViewMenuTest, TheMarkedPointOfAlignedSweepsIsTheDrawnOne)
{
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    scope->m_bAlign = 1;
    scope->m_AlignDur = 1.0f;
    scope->PlotArea()->grab();
    ASSERT_GE(scope->NumSweeps(), 2);
    const int n = scope->AlignSamples();
    ASSERT_GT(n, 1);
    int top = 0, bottom = 0;
    ASSERT_TRUE(scope->TraceBand(0, top, bottom));
    const float max = float(view->GetTraceAxisMax(0)), min = float(view->GetTraceAxisMin(0));
    const float* first = scope->Sweeps().Sweep(0, 0);
    const float* second = scope->Sweeps().Sweep(1, 0);
    const float value = second[10] + float(ScopeInitialMean(first, n) - ScopeInitialMean(second, n));
    const QPoint drawn(scope->SampleX(10),
                       numerics::RoundFloatToInt((max - value) * (float(bottom - top) / (max - min))) + top);
    QPoint node;
    EXPECT_GE(scope->FindNearestPoint(drawn, &node), 0);
    EXPECT_EQ(node, drawn);
}

// The hint that a click in the plot picks a sweep is there, and greyed whenever a click does
// something else: while averaging (nothing is picked) or while a time cursor is shown.
TEST_F(ScopeViewMenuTest, ClickHintAndMeasureFollowSettingsAndEvents)
{
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    auto* hint = scope->findChild<QLabel*>(QStringLiteral("clickHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("Click display to centre nearest event and highlight sweep"));
    EXPECT_TRUE(hint->isEnabled());
    const char* boxes[] = {"average", "showT1", "showT2"};
    for (const char* name : boxes) {
        auto* box = scope->findChild<QCheckBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        box->click();
        EXPECT_FALSE(hint->isEnabled()) << name;
        box->click();
        EXPECT_TRUE(hint->isEnabled()) << name;
    }
    // A trigger channel without events leaves nothing to measure or highlight.
    auto* measure = scope->findChild<QPushButton*>(QStringLiteral("measure"));
    auto* highlight = scope->findChild<CEditEnter*>(QStringLiteral("highlightSweep"));
    scope->Chan1Edit()->SetChan(1, true);
    QApplication::processEvents();
    ASSERT_EQ(scope->GetNumEvents1(), 0);
    EXPECT_FALSE(measure->isEnabled());
    EXPECT_FALSE(highlight->isEnabled());
    scope->Chan1Edit()->SetChan(0, true);
    QApplication::processEvents();
    EXPECT_TRUE(measure->isEnabled());
    EXPECT_TRUE(highlight->isEnabled());
}

// "3D" with channel b as the trigger while channel a holds events too: the 3-D view draws b's
// sweeps and its channel box names b with b's event count, and cannot be set to another channel
// (the points drawn are those of b).
TEST_F(ScopeViewMenuTest, The3DViewNamesTheTriggerChannelWhoseSweepsItDraws)
{
    doc->GetEventChan(0)->SetParentTrace(0);
    for (int start : {300, 700})
        doc->GetEventChan(1)->AddEvent(std::make_unique<CEventSK>(start, start + 20, 0.0f, 0, 0));
    doc->GetEventChan(1)->SetParentTrace(0);
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    scope->Chan1Edit()->SetChan(1, true);
    QApplication::processEvents();
    ASSERT_EQ(scope->NumSweeps(), 2);
    int count = 0;
    float z0 = 0.0f;
    QString chan, events;
    bool editable = true;
    WhenShown<C3DScopeView>([&](C3DScopeView* d) {
        count = d->m_nCount;
        z0 = d->m_pZ[0];
        chan = d->Chan1Edit()->text();
        events = d->findChild<QLineEdit*>(QStringLiteral("count1"))->text();
        editable = d->Chan1Edit()->isEnabled();
        d->reject();
    });
    QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("view3D")), Qt::LeftButton);
    EXPECT_EQ(count, 2 * 31);
    EXPECT_FLOAT_EQ(z0, 29.0f);   // b's first event at 30 ms, 1 ms of the display before it
    EXPECT_EQ(chan, QStringLiteral("b"));
    EXPECT_EQ(events, QStringLiteral("2"));
    EXPECT_FALSE(editable);
    scope->close();
}

// The other small 3-D windows name the event channel whose data they draw, with its event count,
// and cannot be set to another: the 3-D Lorenz plot of channel b's intervals and the 3-D phase plane
// of the scope's sweeps around b (channel a, first in the list, holding events too); the 3-D phase
// plane of the view's samples comes from no channel, and its box stays empty.
TEST_F(ScopeViewMenuTest, The3DLorenzAndPhasePlaneNameTheChannelTheyDraw)
{
    for (int start : {300, 700, 1100})
        doc->GetEventChan(1)->AddEvent(std::make_unique<CEventSK>(start, start + 20, 0.0f, 0, 0));
    doc->GetEventChan(1)->SetParentTrace(0);
    struct SCase {
        const char* name;
        std::function<void()> open;              // opens the 2-D window from the menus
        std::function<void(QWidget*)> prepare;   // sets the 2-D window up before its "3D"
        const char* chan;
        const char* events;
    };
    QPointer<CDrawStack> scope;
    const auto run = [this](const QString& menu, const QString& item) {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {menu, item});
        ASSERT_NE(a, nullptr);
        a->trigger();
    };
    const SCase cases[] = {
        {"Lorenz plot of b's intervals",
         [&] { run(QStringLiteral("Event analyse"), QStringLiteral("Lorenz (Poincaré) return plot")); },
         [](QWidget* w) {
             auto* lorenz = qobject_cast<CEventLorenzPlot*>(w);
             ASSERT_NE(lorenz, nullptr);
             lorenz->Chan1Edit()->SetChan(1, true);
             lorenz->ParamCombo()->SelectParam(10, GetEvParamName);   // "Interval"
             lorenz->OnParamChanged();
         },
         "b", "3"},
        {"phase plane of the scope's sweeps around b",
         [&] {
             scope = OpenScope();
             ASSERT_NE(scope, nullptr);
             scope->Chan1Edit()->SetChan(1, true);
             QApplication::processEvents();
             ASSERT_EQ(scope->NumSweeps(), 3);
             QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("phasePlane")), Qt::LeftButton);
         },
         [](QWidget*) {}, "b", "3"},
        {"phase plane of the view", [&] { run(QStringLiteral("Analyse"), QStringLiteral("Phase-plane (dV/dt vs V)")); },
         [](QWidget*) {}, "", "0"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QDialog> plot;
        int count = 0;
        QString chan, events;
        bool editable = true;
        CModalSequence dialogs({
            [&](QWidget* w) {
                plot = qobject_cast<QDialog*>(w);
                c.prepare(w);
                QMetaObject::invokeMethod(w->findChild<QPushButton*>(QStringLiteral("show3D")), &QPushButton::click,
                                          Qt::QueuedConnection);
            },
            [&](QWidget* w) {
                auto* d = qobject_cast<C3DPointSetDlg*>(w);
                if (d) {
                    count = d->m_nCount;
                    chan = d->Chan1Edit()->text();
                    events = d->findChild<QLineEdit*>(QStringLiteral("count1"))->text();
                    editable = d->Chan1Edit()->isEnabled();
                }
                qobject_cast<QDialog*>(w)->reject();
                QMetaObject::invokeMethod(plot.data(), &QDialog::accept, Qt::QueuedConnection);
            },
        });
        c.open();
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.Done());
        EXPECT_GT(count, 0);
        EXPECT_EQ(chan, QLatin1String(c.chan));
        EXPECT_EQ(events, QLatin1String(c.events));
        EXPECT_FALSE(editable);
        if (scope) scope->close();
    }
}

// The highlighted sweep with "Go to" and "Del", "Disp = Ev(1)" and "Ev = Disp" on the events.
TEST_F(ScopeViewMenuTest, HighlightedSweepAndEventCommands)
{
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    auto* highlight = scope->findChild<CEditEnter*>(QStringLiteral("highlightSweep"));
    auto* goTo = scope->findChild<QPushButton*>(QStringLiteral("goTo"));
    auto* del = scope->findChild<QPushButton*>(QStringLiteral("del"));
    EXPECT_FALSE(goTo->isEnabled());
    // A click on the last drawn point of the second sweep (event 2 at 50 ms) highlights that event
    // and centres it in the main view (40 ms shown: from 30 ms).
    view->SetTimeWindow({0.0, 40.0});
    scope->PlotArea()->grab();
    {
        int top = 0, bottom = 0;
        ASSERT_TRUE(scope->TraceBand(0, top, bottom));
        const double max = view->GetTraceAxisMax(0), min = view->GetTraceAxisMin(0);
        const int y = int(std::lround((max - RecordingSample(0, 520)) * (bottom - top) / (max - min))) + top;
        // Moving the mouse near that point marks it: a 2-pixel tick from y - 10 to y + 10 inverts
        // what is under it.
        QApplication::processEvents();
        const QRgb before = PlotPixel(scope, scope->SampleX(30), y - 9);
        const QPoint near(scope->SampleX(30) - 2, y + 3);
        QMouseEvent move(QEvent::MouseMove, QPointF(near), QPointF(scope->PlotArea()->mapToGlobal(near)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(scope->PlotArea(), &move);
        const QRgb marked = PlotPixel(scope, scope->SampleX(30), y - 9);
        EXPECT_EQ(qRed(marked), 255 - qRed(before));
        EXPECT_EQ(qGreen(marked), 255 - qGreen(before));
        EXPECT_EQ(qBlue(marked), 255 - qBlue(before));
        QTest::mouseClick(scope->PlotArea(), Qt::LeftButton, {}, QPoint(scope->SampleX(30), y));
    }
    EXPECT_EQ(highlight->text(), QStringLiteral("2"));
    EXPECT_EQ(view->GetHighlightEvent(), 1);
    EXPECT_NEAR(view->GetStartTime(), 30.0, 0.1);
    ASSERT_NE(scope->Sweeps().Highlight(0), nullptr);
    EXPECT_FLOAT_EQ(scope->Sweeps().Highlight(0)[0], RecordingSample(0, 490));
    EXPECT_TRUE(goTo->isEnabled());

    // Event 3 (at 90 ms) as the highlighted sweep, one step up with the spin; the spin stops at
    // the last event.
    auto* spin = scope->findChild<CSpinButton*>(QStringLiteral("highlightSpin"));
    emit spin->DeltaPos(1);
    EXPECT_EQ(highlight->text(), QStringLiteral("3"));
    emit spin->DeltaPos(5);
    EXPECT_EQ(highlight->text(), QStringLiteral("4"));
    highlight->setText(QStringLiteral("3"));
    emit highlight->KillFocus(0);
    EXPECT_TRUE(goTo->isEnabled());
    ASSERT_NE(scope->Sweeps().Highlight(0), nullptr);
    EXPECT_FLOAT_EQ(scope->Sweeps().Highlight(0)[0], RecordingSample(0, 890));
    // "Go to": the main view centred on it and the event highlighted.
    QTest::mouseClick(goTo, Qt::LeftButton);
    EXPECT_NEAR(view->GetStartTime(), 70.0, 0.1);
    EXPECT_EQ(view->GetHighlightChan(), 0);
    EXPECT_EQ(view->GetHighlightEvent(), 2);
    EXPECT_TRUE(scope->findChild<CClrButton*>(QStringLiteral("colHighlight"))->isEnabled());

    // T1 at 1 ms (sample 10) in a colour chosen with its "Col" button.
    auto* colT1 = scope->findChild<CClrButton*>(QStringLiteral("colT1"));
    EXPECT_FALSE(colT1->isEnabled());
    QTest::mouseClick(scope->findChild<QCheckBox*>(QStringLiteral("showT1")), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(colT1->isEnabled());
    COLORREF chosen = 0;
    WhenShown<CChooseColour>([&](CChooseColour* dlg) {
        chosen = dlg->GetSwatch(9)->GetColour();
        dlg->GetSwatch(9)->click();
    });
    QTest::mouseClick(colT1, Qt::LeftButton);
    EXPECT_EQ(scope->m_crT1, chosen);
    EXPECT_EQ(colT1->GetColour(), chosen);
    {
        const QImage img = scope->PlotArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(img.pixel(scope->SampleX(10), scope->DrawArea().top() + 3), CClrButton::ToQColor(chosen).rgb());
    }

    // "Del": the event is gone and the sweeps are gathered again.
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(doc->GetNumEvents(0), 3);
    ASSERT_EQ(scope->NumSweeps(), 3);
    EXPECT_FLOAT_EQ(scope->SweepSamples(2, 0)[10], RecordingSample(0, 1300));

    // "Disp = Ev(1)": start 0 and the first event's 2 ms (21 samples).
    auto* dispEqEv = scope->findChild<QPushButton*>(QStringLiteral("dispEqualsEv"));
    QTest::mouseClick(dispEqEv, Qt::LeftButton);
    EXPECT_EQ(scope->m_StartReTrig, 0.0f);
    EXPECT_FLOAT_EQ(scope->m_SweepDur, 2.0f);
    ASSERT_EQ(scope->SamplesPerSweep(), 21);
    EXPECT_FLOAT_EQ(scope->SweepSamples(0, 0)[0], RecordingSample(0, 100));

    // "Ev = Disp" from 0.5 ms before the events: each moves 5 samples earlier and lasts 2 ms; the
    // display starts at the events again.
    auto* start = scope->findChild<CEditEnter*>(QStringLiteral("startReTrig"));
    start->setText(QStringLiteral("-0.5"));
    emit start->KillFocus(0);
    EXPECT_FLOAT_EQ(scope->SweepSamples(0, 0)[0], RecordingSample(0, 95));
    // Its warning has a key of its own: the silenced pre-trigger note does not silence it.
    SuppressedNotices.insert("ScopeViewPreTrigZero");
    bool warned = false;
    WhenShown<CNotifyNoShowAgain>([&](CNotifyNoShowAgain* dlg) {
        warned = true;
        dlg->accept();
    });
    QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("evEqualsDisp")), Qt::LeftButton);
    SuppressedNotices.erase("ScopeViewPreTrigZero");
    EXPECT_TRUE(warned);
    EXPECT_EQ(doc->GetEventStart(0, 0), 95);
    EXPECT_EQ(doc->GetEventEnd(0, 0), 115);
    EXPECT_EQ(doc->GetEventStart(0, 2), 1295);
    EXPECT_EQ(scope->m_StartReTrig, 0.0f);
    EXPECT_FLOAT_EQ(scope->SweepSamples(0, 0)[0], RecordingSample(0, 95));
    scope->close();
}

// The Measure window: a right click in the plot opens it with the node table's header and the
// values of the nearest drawn point, "Time (abs)" the point's own file time (the sweep starts 1 ms
// before its event, so sample 10 of the sweep of the event at 50 ms lies at 50 ms, as the 3-D view
// places it); "Measure" reports every sweep at T1 and T2 (reference values: numpy mean and
// std(ddof=1) of the float32 samples sin(i / 100 + t) at the events' samples).
TEST_F(ScopeViewMenuTest, MeasureWindowNodeLinesAndReport)
{
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scope));
    scope->PlotArea()->grab();
    // The point of sample 10 of the second sweep (event 2 at sample 500) on trace 0.
    int top = 0;
    float max = 0.0f, scale = 0.0f;
    ASSERT_TRUE(scope->TraceMapping(0, top, max, scale));
    const int x = scope->SampleX(10);
    const int y = numerics::RoundFloatToInt((max - RecordingSample(0, 500)) * scale) + top;
    EXPECT_EQ(scope->ScopeVals(), nullptr);
    ScopeMouse(scope->PlotArea(), QEvent::MouseButtonPress, x, y, Qt::RightButton);
    QApplication::processEvents();
    CEventScopeVals* vals = scope->ScopeVals();
    ASSERT_NE(vals, nullptr);
    EXPECT_FALSE(scope->MeasureButton()->isEnabled());
    EXPECT_EQ(vals->OutputText(), QStringLiteral("Time (rel Scope)\tTime (abs)\tTrace value\tTrace ID\tEvent ID\r\n"
                                                 "1.000000\t50.000000\t-0.958924\t1\t2\r\n"));
    // Each heading and value ends short of the next tab stop, so the values stand under their headings.
    const auto cellsFit = [vals] {
        const QFontMetrics fm(vals->OutputBox()->font());
        for (const QString& line : vals->OutputText().split(QStringLiteral("\r\n"))) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            for (int i = 0; i + 1 < cells.size(); ++i)
                if (fm.horizontalAdvance(cells[i]) >= vals->OutputBox()->tabStopDistance())
                    return cells[i].toStdString();
        }
        return std::string();
    };
    EXPECT_EQ(cellsFit(), "");
    // Moving off the plot clears the values; a move back fills them again.
    ScopeMouse(scope->PlotArea(), QEvent::MouseMove, 2, 2);
    EXPECT_EQ(vals->m_EventID, 0);
    ScopeMouse(scope->PlotArea(), QEvent::MouseMove, x, y);
    EXPECT_EQ(vals->m_EventID, 2);

    // "Measure" after node lines: a blank line, then the report at T1 = 1 ms and T2 = 2 ms.
    vals->OnBnClickedMeasure();
    const QString report = vals->OutputText();
    EXPECT_TRUE(report.contains(QStringLiteral("2\r\n\r\nSTART MEASURE\r\nSweep count total = \t4\r\n"
                                               "Rel T1 = \t1.000\tRel T2 = \t2.000\tT2 - T1\t1.000 \r\n")))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("Each V is averaged")));
    EXPECT_TRUE(report.contains(QStringLiteral("Trace\t1\r\n\tMean (V1) = \t0.179\tS.D. (V1) = \t0.784\r\n"
                                               "\tMean (V2) = \t0.198\tS.D. (V2) = \t0.786\r\n"
                                               "\tMean (V1-V2) =\t-0.020\tS.S. (V1-V2)\t0.079\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("\t2\t50.000\t-0.95892\t51.000\t-0.92581\t-0.03311\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("\t2\t50.000\t-0.27942\t51.000\t-0.18216\t-0.09725\r\n")));
    EXPECT_EQ(cellsFit(), "");
    // Averaged over 0.5 ms (5 samples) after each time.
    vals->OnClear();
    vals->TimeToAvgEdit()->setText(QStringLiteral("0.5"));
    vals->OnBnClickedMeasure();
    EXPECT_TRUE(vals->OutputText().contains(QStringLiteral("Each V is averaged over 0.50000 msec, starting at T\r\n")));
    EXPECT_TRUE(vals->OutputText().contains(QStringLiteral("\t2\t50.000\t-0.95296\t51.000\t-0.91798\t-0.03499\r\n")));
    // An averaging time past the sweep's end (2 + 2 ms of a 3 ms sweep, or far more samples than an
    // int holds) is cut to 11 samples.
    for (const QString& typed : {QStringLiteral("2"), QStringLiteral("1e30")}) {
        CMessageCatcher messages;
        vals->OnClear();
        vals->TimeToAvgEdit()->setText(typed);
        vals->OnBnClickedMeasure();
        ASSERT_TRUE(messages.WaitFor(1)) << typed.toStdString();
        EXPECT_EQ(messages.Last(), QStringLiteral("Sweep duration too short for selected average. Adjusting average."));
        EXPECT_FLOAT_EQ(vals->m_TimeToAvg, 1.1f);
        EXPECT_TRUE(vals->OutputText().contains(QStringLiteral("averaged over 1.10000 msec")));
    }

    // "Avg": the window changes to average columns; the next node line writes their header and the
    // mean and s.d. of the four sweeps at sample 10 of trace 0 (the nearest drawn average point).
    vals->OnClear();
    scope->findChild<QCheckBox*>(QStringLiteral("average"))->click();
    EXPECT_TRUE(vals->AverageMode());
    EXPECT_FALSE(vals->Field(1)->isEnabled());
    EXPECT_TRUE(vals->Field(3)->isEnabled());
    scope->PlotArea()->grab();
    const float mean =
        (RecordingSample(0, 100) + RecordingSample(0, 500) + RecordingSample(0, 900) + RecordingSample(0, 1300)) / 4.0f;
    const int ym = numerics::RoundFloatToInt((max - mean) * scale) + top;
    ScopeMouse(scope->PlotArea(), QEvent::MouseMove, x, ym);
    ScopeMouse(scope->PlotArea(), QEvent::MouseButtonPress, x, ym, Qt::RightButton);
    EXPECT_TRUE(vals->OutputText().startsWith(QStringLiteral("Time (rel Scope)\tTrace value\tTrace SD\tTrace ID\r\n")));
    EXPECT_NEAR(vals->m_TraceValue, 0.178708, 1e-5);   // numpy mean of the four samples
    EXPECT_NEAR(vals->m_TraceSD, 0.784484, 1e-5);      // numpy std(ddof=1)
    EXPECT_EQ(vals->m_TraceID, 1);
    EXPECT_EQ(vals->m_EventID, 1);   // the colour group
    vals->close();
    QApplication::processEvents();
    EXPECT_EQ(scope->ScopeVals(), nullptr);
    EXPECT_TRUE(scope->MeasureButton()->isEnabled());
    scope->close();
}

// The mouse in the plot: cursor T1 typed as 1.04 ms snaps to 1.0 ms (sample 10) and is dragged to
// sample 20; scale bars placed, kept on a cancelled dialog, dragged and deleted; "Set size"; the 3-D
// view's sweeps at their own file times; the zoom band (dragged leftwards) picking start and duration.
TEST_F(ScopeViewMenuTest, CursorsScaleBarsSizeThreeDAndZoomBand)
{
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scope));
    QWidget* plot = scope->PlotArea();
    scope->findChild<QCheckBox*>(QStringLiteral("showT1"))->click();
    scope->m_T1 = 1.04f;
    plot->grab();
    EXPECT_FLOAT_EQ(scope->m_T1, 1.0f);
    EXPECT_EQ(scope->findChild<QLineEdit*>(QStringLiteral("t1"))->text(), QStringLiteral("1.00"));
    EXPECT_EQ(scope->CursorX(0), scope->SampleX(10));
    const QRect a = scope->DrawArea();
    const int midY = a.top() + a.height() / 2;
    QTimer::singleShot(0, plot, [&] {
        ScopeMouse(plot, QEvent::MouseMove, scope->SampleX(20), midY, Qt::NoButton, Qt::LeftButton);
        ScopeMouse(plot, QEvent::MouseButtonRelease, scope->SampleX(20), midY);
    });
    ScopeMouse(plot, QEvent::MouseButtonPress, scope->CursorX(0), midY);
    plot->grab();
    EXPECT_FLOAT_EQ(scope->m_T1, 2.0f);
    EXPECT_EQ(scope->CursorX(0), scope->SampleX(20));
    EXPECT_EQ(scope->m_HighlightSweep, 0);   // the click dragged the cursor, it picked no sweep
    scope->findChild<QCheckBox*>(QStringLiteral("showT1"))->click();

    // A horizontal bar of 1 ms (the offered quarter of the 3 ms sweep) placed in the middle.
    auto addBar = [&](int choice, std::function<void()> dialogs) {
        WhenShown<CScaleBarOptions>([choice](CScaleBarOptions* d) {
            d->ChoiceButton(choice)->click();
            d->accept();
        });
        dialogs();
        scope->OnScaleBars();
        QApplication::processEvents();
    };
    double offered = 0.0;
    addBar(CScaleBarOptions::kAddHorz, [&] {
        WhenShown<CHorzScaleBarDlg>([&](CHorzScaleBarDlg* d) {
            offered = d->DurationEdit()->value();
            d->accept();
        });
    });
    EXPECT_EQ(offered, 1.0);
    EXPECT_EQ(scope->MouseMode(), CDrawStack::kPlaceHorzBar);
    ScopeMouse(plot, QEvent::MouseButtonPress, a.left() + a.width() / 2, a.top() + a.height() / 4);
    cHorzScaleBar* bar = doc->GetHorzScaleBar(true);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(doc->GetHorzScaleBar(false), nullptr);   // the main view's bar is another
    EXPECT_NEAR(bar->m_XFraction, 0.5, 1.0 / a.width());
    plot->grab();
    EXPECT_EQ(bar->m_HitRect.Width(), numerics::RoundFloatToInt(float(a.width()) / 3.0f));
    // A cancelled bar dialog keeps the bar shown so far.
    addBar(CScaleBarOptions::kAddHorz, [] { WhenShown<CHorzScaleBarDlg>([](CHorzScaleBarDlg* d) { d->reject(); }); });
    EXPECT_EQ(doc->GetHorzScaleBar(true), bar);
    EXPECT_EQ(scope->MouseMode(), CDrawStack::kIdle);
    // Dragged 30 pixels to the right.
    const float x0 = bar->m_XFraction;
    const QPoint on = QPoint(bar->m_HitRect.left + 5, (bar->m_HitRect.top + bar->m_HitRect.bottom) / 2);
    ScopeMouse(plot, QEvent::MouseButtonPress, on.x(), on.y());
    EXPECT_EQ(scope->MouseMode(), CDrawStack::kDragHorzBar);
    ScopeMouse(plot, QEvent::MouseMove, on.x() + 30, on.y(), Qt::NoButton, Qt::LeftButton);
    ScopeMouse(plot, QEvent::MouseButtonRelease, on.x() + 30, on.y());
    EXPECT_NEAR(bar->m_XFraction, x0 + 30.0f / float(a.width()), 1.0 / a.width());
    // A vertical bar of 0.5 on trace 0, then every vertical bar deleted.
    addBar(CScaleBarOptions::kAddVert, [] {
        WhenShown<CVertScaleBarDlg>([](CVertScaleBarDlg* d) {
            d->AmplitudeEdit()->setValue(0.5);
            d->accept();
        });
    });
    ScopeMouse(plot, QEvent::MouseButtonPress, a.left() + 20, a.top() + 10);
    ASSERT_EQ(doc->GetNumVertScaleBars(true), 1);
    plot->grab();
    int top = 0;
    float max = 0.0f, scale = 0.0f;
    ASSERT_TRUE(scope->TraceMapping(0, top, max, scale));
    EXPECT_EQ(doc->GetVertScaleBar(0, true)->m_HitRect.Height(), numerics::RoundFloatToInt(scale * 0.5f));
    addBar(CScaleBarOptions::kDelAllVert, [] {});
    EXPECT_EQ(doc->GetNumVertScaleBars(true), 0);

    // "Set size": the scope's area becomes 500 x 300 pixels (the plot 80 x 60 smaller).
    WhenShown<CViewSize>([](CViewSize* d) {
        d->HorzEdit()->setText(QStringLiteral("500"));
        d->VertEdit()->setText(QStringLiteral("300"));
        d->accept();
    });
    QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("setSize")), Qt::LeftButton);
    EXPECT_EQ(scope->DrawArea().width(), 420);

    // "3D": without a parent trace it refuses; with trace 0 every sweep's samples at their file
    // times, the display's 1 ms before the event included (event at 10 ms: z from 9 ms).
    {
        CMessageCatcher messages;
        doc->GetEventChan(0)->SetParentTrace(-1);
        scope->On3D();
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("The 3D Scope View only displays data from the parent")));
    }
    doc->GetEventChan(0)->SetParentTrace(0);
    int count = 0, perSweep = 0;
    std::vector<float> z, y3;
    WhenShown<C3DScopeView>([&](C3DScopeView* d) {
        count = d->m_nCount;
        perSweep = d->m_nPointsPerSweep;
        z.assign(d->m_pZ, d->m_pZ + d->m_nCount);
        y3.assign(d->m_pY, d->m_pY + d->m_nCount);
        d->reject();
    });
    scope->On3D();
    ASSERT_EQ(count, 4 * 31);
    EXPECT_EQ(perSweep, 31);
    EXPECT_FLOAT_EQ(z[0], 9.0f);
    EXPECT_FLOAT_EQ(z[30], 12.0f);
    EXPECT_FLOAT_EQ(z[31], 49.0f);
    EXPECT_FLOAT_EQ(y3[0], RecordingSample(0, 90));
    EXPECT_FLOAT_EQ(y3[31 + 10], RecordingSample(0, 500));
    EXPECT_FLOAT_EQ(z[31 + 10], 50.0f);   // the time the Measure window gives this sample

    // The zoom band from sample 20 back to sample 10: 1 ms from the event's start.
    QTest::mouseClick(scope->findChild<QPushButton*>(QStringLiteral("zoomBand")), Qt::LeftButton);
    EXPECT_EQ(scope->MouseMode(), CDrawStack::kZoomArmed);
    const QRect b = scope->DrawArea();
    const int y = b.top() + b.height() / 2;
    const int xs[2] = {b.left() + numerics::RoundFloatToInt(20.0f * float(b.width()) / 30.0f),
                       b.left() + numerics::RoundFloatToInt(10.0f * float(b.width()) / 30.0f)};
    ScopeMouse(plot, QEvent::MouseButtonPress, xs[0], y);
    EXPECT_EQ(scope->MouseMode(), CDrawStack::kZoomBand);
    ScopeMouse(plot, QEvent::MouseMove, xs[1], y, Qt::NoButton, Qt::LeftButton);
    ScopeMouse(plot, QEvent::MouseButtonRelease, xs[1], y);
    EXPECT_EQ(scope->MouseMode(), CDrawStack::kIdle);
    EXPECT_NEAR(scope->m_StartReTrig, 0.0, 3.0 / b.width());
    EXPECT_NEAR(scope->m_SweepDur, 1.0, 3.0 / b.width());
    scope->close();
}

TEST_F(ScopeViewMenuTest, ManySweepsPaintedAsTheirLinesAndTheMarkedPointIsTheNearest)
{
    // The picture recording, active: 60 events 45 ms apart, coloured red, green and blue in turn,
    // every seventh tagged; the last one's sweeps of 30 ms and more run past the recording's end.
    CDocument* d = m_Shell.OpenDocumentFile(WritePictureRecording(m_Dir));
    QApplication::processEvents();
    ASSERT_NE(d, nullptr);
    CDataDoc* pictureDoc = d->AsDataDoc();
    CSkelmora* pictureView = CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(pictureDoc).front()->GetView());
    ASSERT_NE(pictureView, nullptr);
    for (int k = 0; k < kPictureEvents; ++k) {
        const int start = k < kPictureEvents - 1 ? 400 + 450 * k : kPictureSamples - 100;
        pictureDoc->GetEventChan(0)->AddEvent(
            std::make_unique<CEventSK>(start, start + 5, 0.0f, k % 7 == 0 ? 1 : 0, kEventColours[k % 3]));
    }
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    scope->resize(900, 700);
    QApplication::processEvents();
    const SPictureCase cases[] = {
        // Fewer samples than pixel columns (40 ms: 401 samples), in the traces' colours.
        {"trace colours",
         [](CDrawStack* s) {
             s->m_SweepSelMode = 0;
             s->m_StartSweep = 1;
             s->m_SweepCount = -1;   // every event
             s->m_SweepDur = 40.0f;
         }},
        // More samples than columns (200 ms), by sequence, the last sweep drawn first.
        {"sequence colours in reverse",
         [](CDrawStack* s) {
             s->m_SweepDur = 200.0f;
             s->m_ColourMode = 1;
             s->m_Layering = 1;
         }},
        // Event colours with the blue sweeps on top, tagged sweeps marked, one sweep highlighted,
        // sweeps aligned on their first 2 ms, the grid and both cursors.
        {"event colours layered, tags, highlight, align, grid, cursors",
         [](CDrawStack* s) {
             s->m_SweepDur = 30.0f;
             s->m_ColourMode = 2;
             s->m_Layering = 2;
             s->m_LayerColours = {0xFF0000};
             s->m_bHighlightTags = 1;
             s->m_HighlightSweep = 5;
             s->m_bAlign = 1;
             s->m_AlignDur = 2.0f;
             s->m_bShowT1 = s->m_bShowT2 = 1;
             s->m_T1 = 3.0f;
             s->m_T2 = 20.0f;
         }},
        // Only the red sweeps.
        {"one colour only",
         [](CDrawStack* s) {
             s->m_Layering = 3;
             s->m_LayerColours = {0x0000FF};
             s->m_bAlign = 0;
             s->m_HighlightSweep = 0;
         }},
        // The sweeps in grey behind their averages and s.d. lines.
        {"raw behind averages",
         [](CDrawStack* s) {
             s->m_ColourMode = 0;
             s->m_Layering = 0;
             s->m_LayerColours.clear();
             s->m_bAverage = 1;
             s->m_bShowRaw = 1;
             s->m_bShowSD = 1;
         }},
    };
    CViewDisplaySettings display = pictureView->GetViewDisplaySettings();
    display.m_bShowGrid = true;
    pictureView->SetViewDisplaySettings(display);
    for (const SPictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(scope);
        scope->UpdateData(false);
        scope->RetrieveData();
        ASSERT_GT(scope->NumSweeps(), 1);
        const SScopePictures p = PaintBothWays(scope);
        EXPECT_TRUE(p.layerDrawn);
        EXPECT_FALSE(p.layerDrawnWhenOff);
        ASSERT_EQ(p.layered.size(), p.lines.size());
        EXPECT_EQ(DifferingPixels(p.layered, p.lines), 0);
        // The sweeps are there: the plot is not just its background.
        const QRect clip = scope->DrawArea().adjusted(0, 0, 1, 1);
        const QRgb background = p.layered.pixel(clip.left() + 1, clip.bottom());
        int painted = 0;
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            for (int x = clip.left(); x <= clip.right(); ++x) painted += p.layered.pixel(x, y) != background ? 1 : 0;
        EXPECT_GT(painted, clip.width() * 3);
        if (scope->m_bAverage) continue;
        // The marked point, on a grid over the plot and on points of the sweeps themselves.
        for (int gy = 0; gy < 12; ++gy)
            for (int gx = 0; gx < 12; ++gx) {
                const QPoint at(clip.left() + gx * clip.width() / 11, clip.top() + gy * clip.height() / 11);
                const SNearest expected = NearestByEveryPoint(scope, at);
                QPoint node;
                EXPECT_EQ(scope->FindNearestPoint(at, &node), expected.event) << at.x() << "," << at.y();
                EXPECT_EQ(node, expected.node) << at.x() << "," << at.y();
            }
    }
}

// A start shifted beyond what a sample index holds (1e9 ms at 0.1 ms) stays at the end of the index
// range, after the trigger, instead of wrapping round to a large negative time.
TEST_F(ScopeViewMenuTest, StartShiftedBeyondTheIndexRangeKeepsItsSign)
{
    CDrawStack* scope = OpenScope();
    ASSERT_NE(scope, nullptr);
    QPushButton* later = nullptr;
    for (QPushButton* b : scope->findChildren<QPushButton*>())
        if (b->text() == QLatin1String(">")) later = b;
    ASSERT_NE(later, nullptr);
    SuppressedNotices.insert("ScopeViewPreTrigZero");   // a wrapped start would reach before the file
    scope->m_StartReTrig = 1e9f;
    scope->UpdateData(false);
    later->click();
    // The time of the last index, 214,748,364.7 ms, as its box shows it (6 significant digits).
    EXPECT_FLOAT_EQ(scope->m_StartReTrig, 2.14748e8f);
    SuppressedNotices.erase("ScopeViewPreTrigZero");
}

}   // namespace
