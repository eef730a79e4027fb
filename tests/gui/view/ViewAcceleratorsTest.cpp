// The trace view's jumps and cursors through the program's own menus and keys: a native file with
// events and markers opens in its view, Ctrl+E / Alt+E and Ctrl+M / Alt+M move the window, the
// Cursors menu's items reach the view, and the display-option, timebase and axis items and File >
// Info stand in their menus, disabled without a document, enabled with one, and reach their handlers.
#include "support/ShellFixture.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <cmath>

#include "support/KitTestSupport.h"
#include "app/MainFrame.h"
#include "app/MainFrameActions.h"
#include "commands/CommandIds.h"
#include "formats/FloatDetails.h"
#include "kit/EditEnter.h"
#include "doc/ScaleBar.h"
#include "doc/DataDoc.h"
#include "doc/Marker.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/ViewJumps.h"

namespace {

// Two traces of 20,000 samples at 0.1 ms, events in channel a at 100, 300 and 1,500 ms, markers at
// 250 and 1,200 ms; the stored window 0 to 400 ms.
void WriteRecording(const std::string& path)
{
    // Serves only to produce the file: its samples come from a formula through the cache hook
    // instead of from stored data, and the functions below write them out like those of an
    // ordinary document.
    class CSineDoc : public CDataDoc {
    public:
        CSineDoc()
        {
            SetNumTraces(2);
            SetSampleInterval(0.1);
            // 20,000 samples at 0.1 ms make 2,000 ms, so a 400 ms window that starts at the last
            // event, 1,500 ms, still ends inside the recording, at 1,900 ms.
            SetNumSamples(20000);
            for (int t = 0; t < 2; ++t) {
                // The sine stays within -1 to 1, so limits of 2 and -2 hold the whole curve.
                SetTraceMax(t, 2.0);
                SetTraceMin(t, -2.0);
                SetTraceFlag(t, 1);
                SetTraceNumber(t, t);
            }
        }
        // Fills one block of the cache for both traces. BeginCacheBlock gives the range to fill,
        // and when it returns false nothing is written and EndCacheBlock is not called. The sine
        // takes the absolute sample index, r.start + k, so neighbouring blocks join without a
        // step; trace 1 runs one radian ahead of trace 0, which keeps the two apart.
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int t = 0; t < 2; ++t)
                for (int k = 0; k < r.count; ++k) CacheRow(t)[k] = float(std::sin((r.start + k) / 300.0 + t));
            EndCacheBlock();
        }
    } doc;
    // Events are placed by sample index, markers by time: 1000, 3000 and 15000 at 0.1 ms are 100,
    // 300 and 1,500 ms, and each event lasts 50 samples, 5 ms.
    for (int start : {1000, 3000, 15000})
        doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(start, start + 50, 0.0f, 0, 0xFF0000));
    doc.AddMarker(new CMarker(250.0, "m1"));
    doc.AddMarker(new CMarker(1200.0, "m2"));
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(400.0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    // Header, samples and tail go out in this order. The archive writes through the file, so it is
    // closed before the file is committed.
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

class ViewAcceleratorsTest : public ShellTest {
protected:
    ViewAcceleratorsTest()
    {
        // Cleared in the constructor, which googletest runs before SetUp, so ShellTest::SetUp
        // already starts with it null.
        m_Register = nullptr;
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        // These settings outlive a single test: the menu test below, for one, leaves
        // ExpandContractFocus at 0. Setting them for each test keeps the result independent of the
        // order in which tests run.
        ExpandContractFocus = 1;
        g_NavEventChan = -1;
        QuietOpen = 1;
    }
};

TEST_F(ViewAcceleratorsTest, JumpKeysAndCursorItemsReachTheActiveView)
{
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.skmr-dat").string();
    WriteRecording(path);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    CMainFrame* frame = m_Shell.MainFrame();
    // Qt delivers window shortcuts only in the active window, so the frame has to be active before
    // keys are sent to it.
    ASSERT_TRUE(ShowActive(frame));
    CSkelmora* v = GetActiveSkelmora();
    ASSERT_NE(v, nullptr);
    ASSERT_DOUBLE_EQ(v->GetStartTime(), 0.0);

    // The rows form one walk, each starting where the one before ended: 0 to 100, 300 and 1,500 by
    // events, back to 300, then on to the marker at 1,200, since the one at 250 already lies
    // behind, and back to 250. Reordering or dropping a row changes the starts expected after it.
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifier mod;
        double start;
    } rows[] = {
        {Qt::Key_E, Qt::ControlModifier, 100.0}, {Qt::Key_E, Qt::ControlModifier, 300.0},
        {Qt::Key_E, Qt::ControlModifier, 1500.0}, {Qt::Key_E, Qt::AltModifier, 300.0},
        {Qt::Key_M, Qt::ControlModifier, 1200.0}, {Qt::Key_M, Qt::AltModifier, 250.0},
    };
    for (const Row& r : rows) {
        // A disabled action ignores its shortcut, so the enabled states are brought up to date for
        // the present window before each key.
        m_Shell.Commands().UpdateAll();
        QTest::keyClick(frame, r.key, r.mod);
        EXPECT_DOUBLE_EQ(v->GetStartTime(), r.start) << r.key << "/" << r.mod;
    }

    // The Cursors menu: Add vert, then a click in the view adds the line there.
    QMenu* cursors = frame->Actions().FindMenu(QStringLiteral("Cursors"));
    ASSERT_NE(cursors, nullptr);
    QAction* addVert = m_Shell.Commands().Action(ID_CURSOR_ADD_VERT);
    ASSERT_NE(addVert, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(addVert->isEnabled());
    addVert->trigger();
    // The walk ended at 250 ms, so the click aims at 350 ms, halfway down the data area.
    const QPoint at(v->TimeToX(v->GetStartTime() + 100.0), (v->GetDrawArea().top + v->GetDrawArea().bottom) / 2);
    QTest::mouseClick(v, Qt::LeftButton, {}, at);
    ASSERT_EQ(v->GetNumVertCursors(), 1);
    // The time went through a whole pixel column and back, so it is compared with a tolerance and
    // not for equality.
    EXPECT_NEAR(v->GetVertCursorTime(0), v->GetStartTime() + 100.0, 0.6);
    m_Shell.Commands().UpdateAll();
    EXPECT_TRUE(m_Shell.Commands().Action(ID_CURSOR_DEL_ALL)->isEnabled());
}

// The action with id and text in the menu at path (its titles joined by '/'), or null.
QAction* MenuItem(CMainFrameActions& actions, const QString& path, const QString& text, int id)
{
    QMenu* menu = actions.FindSubMenu(path);
    if (!menu) return nullptr;
    // Text and id must both match, so an item with the right title but another command counts as
    // missing. An action without data reads as id 0.
    for (QAction* a : menu->actions())
        if (MenuText(a->text()) == text && a->data().toInt() == id) return a;
    return nullptr;
}

// The title of the next modal dialog, which is then closed with Cancel.
struct SModalSeen {
    QString title;
    // Must be called before the action that opens the dialog. Clearing the title makes a dialog
    // that never appears fail the comparison, instead of passing on the title an earlier row left.
    // The callback keeps a pointer to this object, which therefore has to outlive it.
    void Arm()
    {
        title.clear();
        OnNextModal([this](QWidget* w) {
            title = w->windowTitle();
            // A modal dialog would otherwise hold up the test inside the trigger that opened it.
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
    }
};

// Each table row pairs a preparation, which puts the setting in a state other than the one the
// item should produce, with a check that the item produced it. An item that does nothing therefore
// fails. The same table serves to check that the items are disabled before a document opens and
// after it closes.
TEST_F(ViewAcceleratorsTest, ViewItemsStandInTheirMenusAndReachTheView)
{
    using Prep = std::function<void(CSkelmora&)>;
    using Reached = std::function<bool(CSkelmora&)>;
    SModalSeen modal;
    // One of the view's window-wide display settings set, or read.
    const auto set = [](CSkelmora& v, auto field, auto value) {
        // The settings are read, changed in one field and written back whole, so the other fields
        // keep their values.
        CViewDisplaySettings s = v.GetViewDisplaySettings();
        s.*field = value;
        v.SetViewDisplaySettings(s);
    };
    // Starts from 1 and expects 0, so the item is tried in the switching-off direction.
    const auto toggle = [set](int CViewDisplaySettings::*flag) {
        return std::pair<Prep, Reached>{[flag, set](CSkelmora& v) { set(v, flag, 1); },
                                        [flag](CSkelmora& v) { return v.GetViewDisplaySettings().*flag == 0; }};
    };
    // The check runs straight after the trigger, so the dialog must have opened, been recorded and
    // closed by then.
    const auto dialog = [&modal](const char* title) {
        return std::pair<Prep, Reached>{[&modal](CSkelmora&) { modal.Arm(); },
                                        [&modal, title](CSkelmora&) { return modal.title == QLatin1String(title); }};
    };
    const auto dotSize = [](int size) {
        return std::pair<Prep, Reached>{[size](CSkelmora& v) {
                                            for (int t = 0; t < 2; ++t) v.GetDocument()->SetTraceDotMode(t, true);
                                            // The start always differs from the target: Min (0)
                                            // starts from 3, the other sizes from 0.
                                            v.GetDocument()->SetDotSize(size == 0 ? 3 : 0);
                                        },
                                        [size](CSkelmora& v) { return v.GetDocument()->GetDotSize() == size; }};
    };
    const auto sigFigs = [](int n) {
        // Starts from 3 figures, except for the item 3 itself, which starts from 4.
        return std::pair<Prep, Reached>{[n](CSkelmora& v) { v.GetDocument()->SetAxisScaleFigures(n == 3 ? 4 : 3); },
                                        [n](CSkelmora& v) { return v.GetDocument()->GetAxisScaleFigures() == n; }};
    };
    // Starts from 1.0, except for 100%, which starts from 0.5. The fractions used, quarters from 0
    // to 1, are exact in binary, so comparing floats with == holds here.
    const auto dataArea = [set](float f) {
        return std::pair<Prep, Reached>{[f, set](CSkelmora& v) {
                                            set(v, &CViewDisplaySettings::m_DataAreaFraction, f == 1.0f ? 0.5f : 1.0f);
                                        },
                                        [f](CSkelmora& v) { return v.GetViewDisplaySettings().m_DataAreaFraction == f; }};
    };
    const auto member = [set](int CViewDisplaySettings::*field, int value) {
        // A target of 0 starts from 1 and any other from 0; "min", for example, goes from 0 to 2.
        return std::pair<Prep, Reached>{[field, value, set](CSkelmora& v) { set(v, field, value == 0 ? 1 : 0); },
                                        [field, value](CSkelmora& v) { return v.GetViewDisplaySettings().*field == value; }};
    };
    struct Row {
        const char* menu;
        const char* text;
        int id;
        std::pair<Prep, Reached> use;
    };
    // The ids for 2 to 5 figures are counted up from ID_SIG_FIGS_1, so 4 figures is that id plus
    // 3; these rows depend on the ids staying consecutive.
    const Row rows[] = {
        {"View/Show/Hide", "Axes", ID_SHOW_AXES, toggle(&CViewDisplaySettings::m_bShowAxes)},
        {"View/Show/Hide", "Grid", ID_SHOW_GRID, toggle(&CViewDisplaySettings::m_bShowGrid)},
        {"View/Show/Hide", "Slider", ID_SHOW_SLIDER, toggle(&CViewDisplaySettings::m_bShowSlider)},
        {"View/Show/Hide", "Events", ID_SHOW_EVENTS, toggle(&CViewDisplaySettings::m_bShowEvents)},
        {"View/Show/Hide", "Event labels", ID_SHOW_EVENT_LABELS, toggle(&CViewDisplaySettings::m_bShowEventLabels)},
        {"View/Show/Hide", "Event chan labels", ID_SHOW_EVENT_CHAN_LABELS, toggle(&CViewDisplaySettings::m_bShowEventChanLabels)},
        {"View/Show/Hide", "Markers", ID_SHOW_MARKERS, toggle(&CViewDisplaySettings::m_bShowMarkers)},
        {"View/Show/Hide", "Scale bars", ID_SHOW_SCALE_BARS,
         {[set](CSkelmora& v) {
              // The recording is written without a scale bar, so one is added, owned by the
              // document, to give the item something to hide.
              if (!v.GetDocument()->GetHorzScaleBar()) v.GetDocument()->SetHorzScaleBar(std::make_unique<cHorzScaleBar>());
              set(v, &CViewDisplaySettings::m_bShowScaleBars, 1);
          },
          [](CSkelmora& v) { return v.GetViewDisplaySettings().m_bShowScaleBars == 0; }}},
        {"View/Show/Hide", "Trace labels", ID_SHOW_TRACE_LABELS, toggle(&CViewDisplaySettings::m_bShowTraceLabels)},
        {"View/Show/Hide", "Trace IDs", ID_SHOW_TRACE_IDS, toggle(&CViewDisplaySettings::m_bShowTraceIDs)},
        {"View/Show/Hide", "Trace annotations", ID_SHOW_TRACE_ANNOTATIONS, toggle(&CViewDisplaySettings::m_bShowTraceAnnotations)},
        {"View/Show/Hide", "Inactive data sections", ID_SHOW_INACTIVE_DATA,
         {[](CSkelmora& v) { v.GetDocument()->SetShowGaps(1); }, [](CSkelmora& v) { return v.GetDocument()->GetShowGaps() == 0; }}},
        {"View/Timebase metric", "Per grid division", ID_TIMEBASE_PER_DIVISION, member(&CViewDisplaySettings::m_TimebaseMetric, 0)},
        {"View/Timebase metric", "Per viewport", ID_TIMEBASE_PER_VIEWPORT, member(&CViewDisplaySettings::m_TimebaseMetric, 1)},
        {"View/Main display time units", "msec", ID_TIME_UNITS_MS, member(&CViewDisplaySettings::m_TimeUnits, 0)},
        {"View/Main display time units", "sec", ID_TIME_UNITS_SEC, member(&CViewDisplaySettings::m_TimeUnits, 1)},
        {"View/Main display time units", "min", ID_TIME_UNITS_MIN, member(&CViewDisplaySettings::m_TimeUnits, 2)},
        {"View/Data display area", "0%", ID_DATA_AREA_0, dataArea(0.0f)},
        {"View/Data display area", "25%", ID_DATA_AREA_25, dataArea(0.25f)},
        {"View/Data display area", "50%", ID_DATA_AREA_50, dataArea(0.5f)},
        {"View/Data display area", "75%", ID_DATA_AREA_75, dataArea(0.75f)},
        {"View/Data display area", "100%", ID_DATA_AREA_100, dataArea(1.0f)},
        {"View/Vert ax scl sig fig", "Default", ID_SIG_FIGS_DEFAULT, sigFigs(0)},
        {"View/Vert ax scl sig fig", "1", ID_SIG_FIGS_1, sigFigs(1)},
        {"View/Vert ax scl sig fig", "2", ID_SIG_FIGS_1 + 1, sigFigs(2)},
        {"View/Vert ax scl sig fig", "3", ID_SIG_FIGS_1 + 2, sigFigs(3)},
        {"View/Vert ax scl sig fig", "4", ID_SIG_FIGS_1 + 3, sigFigs(4)},
        {"View/Vert ax scl sig fig", "5", ID_SIG_FIGS_1 + 4, sigFigs(5)},
        {"View/Vert ax scl sig fig", "6", ID_SIG_FIGS_6, sigFigs(6)},
        {"Navigation", "Set timebase", ID_NAV_SET_TIMEBASE, dialog("Set Timebase")},
        {"Navigation", "Focus left edge (else mid)", ID_NAV_FOCUS_LEFT_EDGE,
         {[](CSkelmora&) { ExpandContractFocus = 1; }, [](CSkelmora&) { return ExpandContractFocus == 0; }}},
        {"Traces", "Select axes", ID_TRACE_SELECT_AXES, dialog("Select Axes")},
        {"Traces/Dots/Lines", "Dots", ID_ALL_DOTS,
         {[](CSkelmora& v) { v.GetDocument()->SetTraceLineMode(0, 1), v.GetDocument()->SetTraceLineMode(1, 1); },
          [](CSkelmora& v) { return v.GetTraceDrawModeState() == 1; }}},
        {"Traces/Dots/Lines", "Lines", ID_ALL_LINES,
         {[](CSkelmora& v) { v.GetDocument()->SetTraceDotMode(0, true), v.GetDocument()->SetTraceDotMode(1, true); },
          [](CSkelmora& v) { return v.GetTraceDrawModeState() == 0; }}},
        {"Traces/Dot size", "Min", ID_DOT_SIZE_MIN, dotSize(0)},
        {"Traces/Dot size", "Small", ID_DOT_SIZE_SMALL, dotSize(1)},
        {"Traces/Dot size", "Medium", ID_DOT_SIZE_MEDIUM, dotSize(2)},
        {"Traces/Dot size", "Large", ID_DOT_SIZE_LARGE, dotSize(3)},
        {"File", "Info", ID_FILE_INFO, dialog("File Information")},
    };
    CMainFrame* frame = m_Shell.MainFrame();
    CMainFrameActions& actions = frame->Actions();
    const auto item = [&actions](const Row& r) { return MenuItem(actions, QString::fromUtf8(r.menu), QString::fromUtf8(r.text), r.id); };
    // A failed ASSERT leaves only this lambda: the remaining rows of that pass are skipped, but
    // the test goes on.
    const auto allDisabled = [&] {
        m_Shell.Commands().UpdateAll();
        for (const Row& r : rows) {
            QAction* a = item(r);
            ASSERT_NE(a, nullptr) << r.menu << " > " << r.text;
            EXPECT_FALSE(a->isEnabled()) << r.menu << " > " << r.text;
        }
    };
    // With no document open yet, the items must already stand in their menus, merely disabled.
    allDisabled();

    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.skmr-dat").string();
    WriteRecording(path);
    CDocument* doc = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(ShowActive(frame));
    CSkelmora* v = GetActiveSkelmora();
    ASSERT_NE(v, nullptr);
    for (const Row& r : rows) {
        // The order matters: prepare, refresh the states from what was prepared, then trigger and
        // check.
        r.use.first(*v);
        m_Shell.Commands().UpdateAll();
        QAction* a = item(r);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled()) << r.menu << " > " << r.text;
        a->trigger();
        EXPECT_TRUE(r.use.second(*v)) << r.menu << " > " << r.text;
    }

    // The variable item only shows, by its check mark, that the traces are drawn differently.
    v->GetDocument()->SetTraceDotMode(0, true);
    // Trace 0 now draws dots and trace 1 lines, so neither Dots nor Lines describes both.
    v->GetDocument()->SetTraceLineMode(1, 1);
    m_Shell.Commands().UpdateAll();
    QAction* variable = MenuItem(actions, QStringLiteral("Traces/Dots/Lines"), QStringLiteral("variable"), ID_DRAW_MODE_VARIABLE);
    ASSERT_NE(variable, nullptr);
    EXPECT_TRUE(variable->isChecked());
    EXPECT_FALSE(variable->isEnabled());

    // The view goes with its document, so neither v nor doc may be used after this.
    m_Shell.CloseDocument(doc);
    allDisabled();
}

// File > Info of the native file shows its version; the dialog of File > Info offers no Cancel.
TEST_F(ViewAcceleratorsTest, FileInfoShowsTheNativeFileDetails)
{
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.skmr-dat").string();
    WriteRecording(path);
    ASSERT_NE(m_Shell.OpenDocumentFile(path), nullptr);
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    QString version, traces;
    // Starts as true so that a dialog that never came up fails the last check; the empty strings
    // do the same for the other two values.
    bool cancelShown = true;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CFloatDetails*>(w);
        ASSERT_NE(d, nullptr);
        version = d->VersionEdit()->text();
        traces = d->TracesEdit()->text();
        // Read while the dialog is still open: in a closed window every child reports itself as
        // not visible, and the check would pass whatever the dialog had shown.
        cancelShown = d->CancelButton()->isVisible();
        d->OkButton()->click();
    });
    m_Shell.Commands().UpdateAll();
    // Returns once the callback has clicked OK, so the values copied out above are ready to
    // compare.
    m_Shell.Commands().Execute(ID_FILE_INFO);
    EXPECT_EQ(traces, QStringLiteral("2"));
    // The cast is unchecked and relies on the native file having opened as a CFloatDoc.
    EXPECT_EQ(version.toInt(), static_cast<CFloatDoc*>(m_Shell.GetActiveDocument())->GetFileVersion());
    // toInt gives 0 for text that is no number, so this rules out an empty box matching a version
    // of 0.
    EXPECT_GT(version.toInt(), 0);
    EXPECT_FALSE(cancelShown);
    EXPECT_EQ(QuietOpen, 1);   // the box kept its state
}

}   // namespace
