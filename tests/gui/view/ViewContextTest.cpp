// The trace view's context menu over what the mouse hits, the right button, the characters typed into
// the view and the event edits with the mouse, driven through Qt's events offscreen: the menu's
// items over an event, a gap, a trace and empty space; an item chosen from it with its dialog; the
// insertion modes' letters and clicks; band edits; and the history lines they write.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "PartsTestDoc.h"
#include "app/Globals.h"
#include "commands/CommandIds.h"
#include "kit/NumericEditWithSpin.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedHost.h"
#include "view/DatumLines.h"
#include "view/EventFromMouse.h"
#include "view/GetTagLabel.h"
#include "view/PreAmpGain.h"
#include "view/SkelmoraParts.h"
#include "view/TraceFormat.h"
#include "view/ViewDialogHooks.h"
#include "view/ViewEventModes.h"

namespace {

struct ViewContextFixture : ::testing::Test {
    CScriptedHost host;
    CPartsTestDoc doc;
    std::unique_ptr<CShownView> shown;
    CSkelmora* v = nullptr;
    int oldMargin = HitMargin, oldChans = EventChannelNumber;
    // What the last menu showed (its item texts, separators as "-"), and an item to choose from it.
    std::vector<std::string> shownItems;
    int menus = 0;
    QString choose;
    QString pane2;

    void SetUp() override
    {
        HitMargin = 3;
        EventChannelNumber = 26;
        doc.AddEvent(0, 1000, 1100);          // 100-110 ms
        doc.AddEvent(0, 3000, 3200);          // 300-320 ms
        doc.AddEvent(1, 2000, 2100, 1, "t");  // 200-210 ms, tagged
        shown = std::make_unique<CShownView>(doc);
        v = shown->view.get();
        CSkelmora::SetContextMenuRunner([this](QMenu& menu, const QPoint&) {
            ++menus;
            shownItems.clear();
            for (QAction* a : menu.actions()) {
                shownItems.push_back(a->isSeparator() ? "-" : a->text().toStdString());
                if (!choose.isEmpty() && a->text() == choose) a->trigger();
            }
        });
        ViewDialogHooks().eventPane = [this](const QString& text) { pane2 = text; };
        doc.SetHistoryText("");
    }
    void TearDown() override
    {
        CSkelmora::SetContextMenuRunner({});
        ViewDialogHooks().eventPane = {};
        shown.reset();
        HitMargin = oldMargin;
        EventChannelNumber = oldChans;
    }
    int X(double ms) const { return v->TimeToX(ms); }
    int StripY(int chan) const { return v->GetEventChanY(chan) - 5; }
    void RightClick(int x, int y, const QString& item = {})
    {
        choose = item;
        // The press, then the menu event that the window system sends after it.
        QTest::mouseClick(v, Qt::RightButton, {}, QPoint(x, y));
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(x, y), v->mapToGlobal(QPoint(x, y)));
        QApplication::sendEvent(v, &e);
        QApplication::processEvents();   // the chosen command runs after the menu has closed
    }
    // The history's edit lines (the "START" and date lines left out).
    std::vector<std::string> HistoryLines() const
    {
        std::vector<std::string> lines;
        const std::string h = doc.GetHistoryText();
        std::size_t at = 0;
        while (at < h.size()) {
            const std::size_t end = h.find("\r\n", at);
            const std::string line = h.substr(at, end - at);
            if (line.rfind("Context", 0) == 0 || line.rfind("Mouse", 0) == 0 || line.rfind("Insert", 0) == 0)
                lines.push_back(line);
            if (end == std::string::npos) break;
            at = end + 2;
        }
        return lines;
    }
};

TEST_F(ViewContextFixture, TheMenuShowsWhatLiesUnderThePoint)
{
    const std::vector<std::string> head = {"Add trace annotation", "Add user marker", "Copy time and voltage"};
    // Over the untagged event: the channel items, the event items with "Add event tag".
    RightClick(X(105.0), StripY(0));
    std::vector<std::string> expect = head;
    for (const char* s : {"-", "Event channel properties", "Hide event channel", "Del event channel",
                          "Copy event channel (binary)", "Copy event channel (text)", "-", "Del one event",
                          "List event waveforms", "Move event", "Add event tag", "Edit event label",
                          "Set event colour", "Edit properties of single event(s)"})
        expect.push_back(s);
    EXPECT_EQ(shownItems, expect);
    // Over the tagged one "Del event tag" instead.
    RightClick(X(205.0), StripY(1));
    EXPECT_NE(std::find(shownItems.begin(), shownItems.end(), "Del event tag"), shownItems.end());
    EXPECT_EQ(std::find(shownItems.begin(), shownItems.end(), "Add event tag"), shownItems.end());
    // Between the two events of channel a: Merge; over trace 1 its items.
    RightClick(X(200.0), StripY(0));
    EXPECT_EQ(shownItems, (std::vector<std::string>{head[0], head[1], head[2], "-", "Merge events"}));
    const int traceY = v->ValueToY(float(CPartsTestDoc::Value(1, 500)), 1);
    RightClick(X(50.0), traceY);
    EXPECT_EQ(shownItems.back(), "Format trace");
    // The time-axis strip below the data area shows no menu.
    const int before = menus;
    RightClick(300, (v->GetTimeAxisArea().top + v->GetTimeAxisArea().bottom) / 2);
    EXPECT_EQ(menus, before);
}

TEST_F(ViewContextFixture, EventItemsEditAndWriteTheirHistory)
{
    // Add event tag: the label dialog answers "ok".
    WhenShown<CGetTagLabel>([](CGetTagLabel* d) {
        d->LabelEdit()->setText(QStringLiteral("ok"));
        d->accept();
    });
    RightClick(X(105.0), StripY(0), QStringLiteral("Add event tag"));
    EXPECT_EQ(doc.GetEvent(0, 0)->GetLabel(), "ok");
    EXPECT_EQ(doc.GetEventTag(0, 0), 1);
    // Del event tag keeps the label; Merge joins the two events of channel a.
    RightClick(X(105.0), StripY(0), QStringLiteral("Del event tag"));
    EXPECT_EQ(doc.GetEventTag(0, 0), 0);
    EXPECT_EQ(doc.GetEvent(0, 0)->GetLabel(), "ok");
    RightClick(X(200.0), StripY(0), QStringLiteral("Merge events"));
    ASSERT_EQ(doc.GetNumEvents(0), 1);
    EXPECT_EQ(doc.GetEventEnd(0, 0), 3200);
    RightClick(X(205.0), StripY(1), QStringLiteral("Del one event"));
    EXPECT_EQ(doc.GetNumEvents(1), 0);
    EXPECT_EQ(HistoryLines(), (std::vector<std::string>{"Context menu add tag ok to event 1, channel a (1)",
                                                        "Context menu delete tag from event 1, channel a (1)",
                                                        "Context menu merge events 2, channel a (1)",
                                                        "Context menu delete event 1, channel b (2)"}));
    EXPECT_TRUE(doc.IsModified());

    // A locked channel refuses the deletion: no history line, the event stays.
    doc.GetEventChan(0)->SetLocked(true);
    RightClick(X(105.0), StripY(0), QStringLiteral("Del one event"));
    EXPECT_EQ(doc.GetNumEvents(0), 1);
    EXPECT_EQ(HistoryLines().size(), 4u);
    EXPECT_EQ(host.LastMessage(), kLockedChannelText);

    // Copy time and voltage at the menu's point.
    RightClick(X(100.0), 300, QStringLiteral("Copy time and voltage"));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("t\t100.000"))) <<
        QApplication::clipboard()->text().toStdString();
}

TEST_F(ViewContextFixture, RightButtonFirstEndsWhatIsPending)
{
    v->SetHighlightedEvent(0, 0);
    RightClick(400, 300);
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(v->GetHighlightEvent(), -1);
    RightClick(400, 300);
    EXPECT_EQ(menus, 1);
    // In the click-insertion mode the right button ends the mode and opens nothing.
    v->BeginEventMode(CEventEditMode::kInsertStart);
    RightClick(400, 300);
    EXPECT_EQ(v->GetMouseMode(), 0);
    EXPECT_EQ(menus, 1);
    // In the merge mode the menu appears and the mode stays.
    v->BeginEventMode(CEventEditMode::kMerge);
    RightClick(400, 300);
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(v->GetMouseMode(), 1);
}

TEST_F(ViewContextFixture, CharactersTypedIntoTheView)
{
    QTest::keyClick(v, Qt::Key_M);
    ASSERT_EQ(doc.GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(doc.GetMarker(0)->m_Time, 200.0);
    QTest::keyClick(v, Qt::Key_V);
    EXPECT_EQ(v->GetNumVertCursors(), 1);
    // "+" on the main keyboard and on the keypad both double the gain of the selected axes.
    v->SelectTraceAxis(0, true);
    const double span = v->GetTraceAxisMax(0) - v->GetTraceAxisMin(0);
    QTest::keyClick(v, '+');
    EXPECT_NEAR(v->GetTraceAxisMax(0) - v->GetTraceAxisMin(0), span / 2, 1e-6);
    QTest::keyClick(v, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_NEAR(v->GetTraceAxisMax(0) - v->GetTraceAxisMin(0), span / 4, 1e-6);

    // In a click-insertion mode letters choose the channel; "v" adds no cursor there.
    v->m_InsertWidth = 5.0f;
    v->BeginEventMode(CEventEditMode::kInsertMid);
    QTest::keyClick(v, Qt::Key_C);
    EXPECT_EQ(v->m_InsertChan, 2);
    EXPECT_EQ(pane2, QStringLiteral("event: c (3)"));
    QTest::keyClick(v, Qt::Key_V);
    EXPECT_EQ(v->m_InsertChan, 21);
    EXPECT_EQ(v->GetNumVertCursors(), 1);
    QTest::keyClick(v, Qt::Key_C);
    // A click centred at 100 ms: 50 samples of 0.1 ms, from sample 975.
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(X(100.0), 300));
    ASSERT_EQ(doc.GetNumEvents(2), 1);
    const int centre = v->TimeToSample(v->XToTime(X(100.0)));
    EXPECT_EQ(doc.GetEventStart(2, 0), centre - 25);
    EXPECT_EQ(doc.GetEventEnd(2, 0), centre + 25);
    EXPECT_EQ(v->GetMouseMode(), CEventEditMode::kInsertMid);
    // Esc ends the mode and empties the channel pane.
    QTest::keyClick(v, Qt::Key_Escape);
    EXPECT_EQ(v->GetMouseMode(), 0);
    EXPECT_EQ(pane2, QString());
    EXPECT_EQ(HistoryLines(),
              (std::vector<std::string>{"Mouse add fixed-width (5.000000 ms) event to channel c (3)"}));
}

TEST_F(ViewContextFixture, BandEditsWithTheMouse)
{
    doc.AddEvent(0, 1500, 1600);   // 150-160 ms
    // A band round the first two events of channel a deletes them; the third sticks out and stays.
    v->OnCommand(ID_EVENT_DELETE_GROUP);
    EXPECT_EQ(v->GetMouseMode(), 20);
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(X(90.0), StripY(0) - 10));
    QTest::mouseMove(v, QPoint(X(170.0), v->GetEventChanY(0) + 5));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(X(170.0), v->GetEventChanY(0) + 5));
    ASSERT_EQ(doc.GetNumEvents(0), 1);
    EXPECT_EQ(doc.GetEventStart(0, 0), 3000);
    EXPECT_EQ(v->GetMouseMode(), 20);   // the mode stays after a band that caught events
    // A band that catches nothing ends the mode.
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(X(20.0), 300));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(X(30.0), 320));
    EXPECT_EQ(v->GetMouseMode(), 0);

    // A box drawn in the insertion mode adds an event to the insertion channel.
    v->m_InsertChan = 4;
    v->BeginEventMode(CEventEditMode::kInsertBox);
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(X(50.0), 300));
    QTest::mouseMove(v, QPoint(X(60.0), 310));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(X(60.0), 310));
    ASSERT_EQ(doc.GetNumEvents(4), 1);
    EXPECT_EQ(doc.GetEventStart(4, 0), int(std::ceil(v->XToTime(X(50.0)) / 0.1)));
    // A box within one sample is refused with its message.
    QTest::mousePress(v, Qt::LeftButton, {}, QPoint(X(80.0), 300));
    QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(X(80.0), 300));
    EXPECT_EQ(host.LastMessage(), "You did not include any sample points within your drag box. Ignoring.");
    EXPECT_EQ(doc.GetNumEvents(4), 1);
    EXPECT_EQ(HistoryLines().front(), "Mouse group delete events 1 to 2 in channel a (1)");
}

}   // namespace

// ---- Trace format and pre-amplifier gains --------------------------------------------------------
namespace {

TEST(ViewTraceDialogsTest, GainPagesFor16And17TracesAndAZeroGainRefused)
{
    CScriptedHost host;
    for (const int n : {16, 17}) {
        CPreAmpGain dlg;
        dlg.m_NumTraces = n;
        WhenShown<CPreAmpGain>([n](CPreAmpGain* d) {
            EXPECT_EQ(d->PageEdit()->isEnabled(), n > 16);
            EXPECT_EQ(d->PageCountLabel()->text(), n > 16 ? QStringLiteral("of 2") : QStringLiteral("of 1"));
            if (n == 17) {
                // A gain typed on page 1 survives a visit to page 2, where only trace 17 is enabled.
                d->GainEdit(2)->setText(QStringLiteral("2.5"));
                d->SetPage(1);
                EXPECT_EQ(d->TraceLabel(0)->text(), QStringLiteral("17"));
                EXPECT_TRUE(d->GainEdit(0)->isEnabled());
                EXPECT_FALSE(d->GainEdit(1)->isEnabled());
                d->GainEdit(0)->setText(QStringLiteral("1e-6"));
                d->SetPage(0);
                EXPECT_EQ(d->GainEdit(2)->text(), QStringLiteral("2.5"));
                // 0 is refused and the dialog stays.
                d->GainEdit(3)->setText(QStringLiteral("0"));
                d->accept();
                EXPECT_TRUE(d->isVisible());
                d->GainEdit(3)->setText(QStringLiteral("4"));
            }
            d->accept();
        });
        ASSERT_EQ(dlg.DoModal(), 1);
        if (n == 17) {
            EXPECT_FLOAT_EQ(dlg.m_Gains[2], 2.5f);
            EXPECT_FLOAT_EQ(dlg.m_Gains[3], 4.0f);
            EXPECT_FLOAT_EQ(dlg.m_Gains[16], 1e-6f);
            EXPECT_EQ(host.LastMessage().rfind("The gain of trace 4 must be", 0), 0u);
        }
    }
    // "Rep 1st" copies trace 1's gain to all 128.
    CPreAmpGain dlg;
    dlg.m_NumTraces = 2;
    WhenShown<CPreAmpGain>([](CPreAmpGain* d) {
        d->GainEdit(0)->setText(QStringLiteral("3"));
        d->RepeatFirst();
        d->accept();
    });
    ASSERT_EQ(dlg.DoModal(), 1);
    EXPECT_FLOAT_EQ(dlg.m_Gains[127], 3.0f);
}

TEST(ViewTraceDialogsTest, FormatDistributesSevenTracesOverThreeAxesAndCancelUndoesAnApply)
{
    CScriptedHost host;
    CPartsTestDoc doc(10);
    CShownView shown(doc);
    CSkelmora* v = shown.view.get();
    doc.SetModifiedFlag(false);
    WhenShown<CTraceFormat>([](CTraceFormat* d) {
        EXPECT_FALSE(d->PageEdit()->isEnabled());   // 10 traces: one page
        d->DistributeCheck()->setChecked(true);
        d->TraceListEdit()->setText(QStringLiteral("1 3 4 6 7 9 10"));
        d->AxisCountEdit()->setValue(3);
        d->Distribute();
        d->accept();
    });
    v->OnCommand(ID_TRACE_FORMAT);
    std::vector<int> axes;
    for (int t = 0; t < 10; ++t) axes.push_back(v->GetTraceAxis(t));
    EXPECT_EQ(axes, (std::vector<int>{0, 3, 0, 1, 3, 1, 2, 3, 2, 2}));
    EXPECT_TRUE(v->IsAxisVisible(2));
    EXPECT_FALSE(v->IsAxisVisible(3));
    EXPECT_FALSE(doc.IsModified());   // colours and axes alone do not mark the document

    // A label applied, then Cancel: the view and the document are as before.
    WhenShown<CTraceFormat>([](CTraceFormat* d) {
        d->Row(0).label->setText(QStringLiteral("changed"));
        d->Row(0).colour->click();   // the selected colour, black
        d->OnApply();
        EXPECT_TRUE(d->IsApplied());
        d->reject();
    });
    const std::string label = doc.GetTraceInfo(0);
    v->OnCommand(ID_TRACE_FORMAT);
    EXPECT_EQ(doc.GetTraceInfo(0), label);
    EXPECT_EQ(v->GetTraceAxis(1), 3);
}

// Each colour button shows its trace's colour as the trace is drawn (dark red, not a lighter tint).
TEST(ViewTraceDialogsTest, FormatColourButtonsShowTheColoursAsDrawn)
{
    CScriptedHost host;
    CPartsTestDoc doc(2);
    doc.SetTraceColour(0, RGB(128, 0, 0));
    doc.SetTraceColour(1, RGB(0, 0, 128));
    CShownView shown(doc);
    WhenShown<CTraceFormat>([](CTraceFormat* d) {
        for (int r = 0; r < 2; ++r) {
            QPushButton* b = d->Row(r).colour;
            const QColor c = b->grab().toImage().pixelColor(b->width() / 2, b->height() / 2);
            EXPECT_EQ(c, r == 0 ? QColor(128, 0, 0) : QColor(0, 0, 128)) << "row " << r;
        }
        d->reject();
    });
    shown.view->OnCommand(ID_TRACE_FORMAT);
}

}   // namespace
