// The time window of the trace view driven by its commands, keys and edits: zoom level and reload,
// the precision of the edits, compress and expand with either focus, pages, refused edits, and a
// cancelled envelope load.
#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>
#include <QTimer>
#include <cmath>

#include "app/Globals.h"
#include "kit/DoubleEdit.h"
#include "kit/EditEnter.h"
#include "view/SetTimebase.h"
#include "ViewTestSupport.h"

namespace {

float Ramp(int t, int i) { return float(i % 1000 + t); }

class ViewNavigationTest : public testing::Test {
protected:
    void SetUp() override { m_Focus = ExpandContractFocus; }
    void TearDown() override { ExpandContractFocus = m_Focus; }
    CScriptedHost host;
    // 10 s at 0.1 ms.
    CViewTestDoc doc{2, 100000, 0.1, Ramp};

private:
    int m_Focus = 1;
};

TEST_F(ViewNavigationTest, ZoomLevelAndReload)
{
    auto view = MakeView(doc);
    view->SetTimeWindow({0.0, 400.0});
    EXPECT_EQ(view->GetZoomLevel(), 0);
    EXPECT_DOUBLE_EQ(view->GetDatEndTime(), 400.0);
    // Moving inside the span reloads nothing.
    view->SetTimeWindow({100.0, 300.0});
    EXPECT_EQ(view->GetZoomLevel(), -1);
    EXPECT_DOUBLE_EQ(view->GetDatStartTime(), 0.0);
    view->SetTimeWindow({0.0, 400.0});
    // 401 ms: k = 1 and a reload of 8,000 samples.
    view->SetTimeWindow({0.0, 401.0});
    EXPECT_EQ(view->GetZoomLevel(), 1);
    EXPECT_DOUBLE_EQ(view->GetDatEndTime(), 800.0);
    EXPECT_FLOAT_EQ(view->GetEnvMax(0)[1], Ramp(0, 3));   // the larger of samples 2 and 3
    EXPECT_FLOAT_EQ(view->GetEnvMin(0)[1], Ramp(0, 2));
    // Past the span at k = 1: reloaded from the new start.
    view->SetTimeWindow({900.0, 1300.0});
    EXPECT_DOUBLE_EQ(view->GetDatStartTime(), 900.0);
}

TEST_F(ViewNavigationTest, WindowKeptAtTheEditsPrecision)
{
    auto view = MakeView(doc);
    view->SetStartTime(12.3456);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 12.35);
    EXPECT_EQ(view->GetStartEdit()->text(), "12.35");
    view->OnTimeUnitsSec();
    EXPECT_EQ(view->GetStartEdit()->text(), "0.01235");
}

TEST_F(ViewNavigationTest, CompressExpandAndFocus)
{
    auto view = MakeView(doc);
    ExpandContractFocus = 0;
    view->SetTimeWindow({0.0, 100.0});
    view->OnExpand();
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 25.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 75.0);
    view->SetTimeWindow({0.0, 100.0});
    view->OnCompress();   // the start stays at 0
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 200.0);
    ExpandContractFocus = 1;
    view->SetTimeWindow({0.0, 100.0});
    view->OnExpand();
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 50.0);
    view->OnFocusLeftEdge();
    EXPECT_EQ(ExpandContractFocus, 0);
}

TEST_F(ViewNavigationTest, KeysPageAndZoom)
{
    ExpandContractFocus = 1;
    auto view = MakeView(doc);
    view->setFocus();
    view->SetTimeWindow({0.0, 100.0});
    QTest::keyClick(view.get(), Qt::Key_Right);   // 20 % of the width
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 20.0);
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ControlModifier);   // a page
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 120.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 220.0);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 20.0);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    QTest::keyClick(view.get(), Qt::Key_Left);   // nothing left of 0
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    QTest::keyClick(view.get(), Qt::Key_Asterisk, Qt::KeypadModifier);   // expand
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 50.0);
    QTest::keyClick(view.get(), Qt::Key_Slash, Qt::KeypadModifier);   // compress
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 100.0);
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), doc.GetDuration());
    EXPECT_DOUBLE_EQ(view->GetStartTime(), doc.GetDuration() - 100.0);
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    QTest::keyClick(view.get(), Qt::Key_0, Qt::AltModifier);   // show all
    EXPECT_DOUBLE_EQ(view->GetEndTime(), doc.GetDuration());
    EXPECT_GT(view->GetZoomLevel(), 0);
    QTest::keyClick(view.get(), Qt::Key_1, Qt::AltModifier);   // one sample per pixel
    EXPECT_NEAR(view->GetEndTime(), 0.1 * view->GetDrawArea().Width(), 1e-9);
}

TEST_F(ViewNavigationTest, WheelPageKeysAndMainKeyboardPlusMinusDoWhatTheirKeysDo)
{
    ExpandContractFocus = 1;
    auto view = MakeView(doc);
    view->setFocus();
    const auto wheel = [&view](int dy, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(view.get(), &e);
    };
    const auto window = [&view] { return std::pair(view->GetStartTime(), view->GetEndTime()); };
    using W = std::pair<double, double>;
    view->SetTimeWindow({100.0, 200.0});
    wheel(-120);   // a notch towards the user: on by the scroll step (20 % of 100 ms), as Right does
    EXPECT_EQ(window(), W(120.0, 220.0));
    wheel(120);    // away: back, as Left does
    EXPECT_EQ(window(), W(100.0, 200.0));
    wheel(-60);    // half notches of a fine wheel add up to one step
    EXPECT_EQ(window(), W(100.0, 200.0));
    wheel(-60);
    EXPECT_EQ(window(), W(120.0, 220.0));
    wheel(-240);   // two notches at once, two steps
    EXPECT_EQ(window(), W(160.0, 260.0));
    wheel(120, Qt::ControlModifier);    // zoom in, as keypad * (Expand) does: the left edge stays
    EXPECT_EQ(window(), W(160.0, 210.0));
    wheel(-120, Qt::ControlModifier);   // zoom out, as keypad / (Compress) does
    EXPECT_EQ(window(), W(160.0, 260.0));
    QTest::keyClick(view.get(), Qt::Key_PageDown);   // a page on, as Ctrl+Right does
    EXPECT_EQ(window(), W(260.0, 360.0));
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    EXPECT_EQ(window(), W(160.0, 260.0));

    // + and - of the main keyboard change the gain of the selected axis (0) as the keypad's do.
    CVertAxis* axis = view->GetAxis(0);
    ASSERT_EQ(axis->m_bSelected, 1);
    const auto range = [axis] { return std::pair(axis->m_Max, axis->m_Min); };
    QTest::keyClick(view.get(), Qt::Key_Plus);
    EXPECT_EQ(range(), W(500.0, -500.0));
    QTest::keyClick(view.get(), Qt::Key_Minus);
    EXPECT_EQ(range(), W(1000.0, -1000.0));
    QTest::keyClick(view.get(), Qt::Key_Equal);   // + without Shift
    EXPECT_EQ(range(), W(500.0, -500.0));
    QTest::keyClick(view.get(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(range(), W(250.0, -250.0));
}

// The start, end and time-per-division boxes of a 6-hour recording hold their longest times whole,
// in a row that keeps the unit label beside its box and no box on another.
TEST_F(ViewNavigationTest, TimeBoxesOfASixHourRecordingShowEveryDigit)
{
    CViewTestDoc longDoc(1, 432000000, 0.05, Ramp);   // 6 hours at 0.05 ms: 21,600,000 ms
    auto view = MakeView(longDoc);
    view->SetTimeWindow({21599899.95, 21599999.95});
    ProcessQueued();
    CDoubleEdit* boxes[] = {view->GetStartEdit(), view->GetTimePerDivEdit(), view->GetEndEdit()};
    EXPECT_EQ(boxes[0]->text(), "21599899.950");
    EXPECT_EQ(boxes[2]->text(), "21599999.950");
    for (CDoubleEdit* e : boxes) EXPECT_GE(e->width(), e->WidthFor(e->text())) << e->text().toStdString();
    EXPECT_LT(boxes[0]->geometry().right(), boxes[1]->geometry().left());
    EXPECT_LT(boxes[1]->geometry().right() + 40, boxes[2]->geometry().left());   // room for "ms/div"
    EXPECT_LE(boxes[2]->geometry().right(), view->width());
    // In seconds the texts carry more decimals; near the start the start box is as wide as the
    // end's, which is sized for the recording's end.
    view->OnTimeUnitsSec();
    view->SetTimeWindow({0.0, 100.0});
    ProcessQueued();
    for (CDoubleEdit* e : boxes) EXPECT_GE(e->width(), e->WidthFor(e->text())) << e->text().toStdString();
    EXPECT_EQ(boxes[0]->width(), boxes[2]->width());
}

TEST_F(ViewNavigationTest, EndOfAShortDocumentAndPagesPastTheEnd)
{
    CViewTestDoc shortDoc(1, 601, 0.1, Ramp);   // 60 ms
    auto view = MakeView(shortDoc);
    view->SetTimeWindow({10.0, 110.0});
    view->OnGoEnd();
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 100.0);
    view->OnRightPage();   // beyond the end of the data
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 100.0);
    EXPECT_TRUE(std::isnan(view->GetEnvMax(0)[view->TimeToEnvelopeIndex(150.0)]));
}

TEST_F(ViewNavigationTest, TimeEdits)
{
    auto view = MakeView(doc);
    view->SetTimeWindow({10.0, 50.0});
    // A negative start is refused and the window stays.
    view->GetStartEdit()->setText("-5");
    view->UpdateData(true);
    EXPECT_EQ(host.LastMessage(), "View start time must be non-negative.");
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 10.0);
    view->UpdateData(false);
    // A new start keeps the width.
    view->GetStartEdit()->setText("30");
    emit view->GetStartEdit()->EditLostFocus(CSkelmora::IDC_START_EDIT);
    ProcessQueued();
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 30.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 70.0);
    // An end equal to the start: start + 2 sample intervals.
    view->GetEndEdit()->setText("30");
    emit view->GetEndEdit()->EditLostFocus(CSkelmora::IDC_END_EDIT);
    ProcessQueued();
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 30.2);
    // 0 in the end edit is refused.
    const std::size_t before = host.messages.size();
    view->GetEndEdit()->setText("0");
    emit view->GetEndEdit()->EditLostFocus(CSkelmora::IDC_END_EDIT);
    ProcessQueued();
    ASSERT_GT(host.messages.size(), before);
    EXPECT_EQ(host.messages[before].text, "View end time must be positive.");
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 30.2);
    // Times far beyond any recording, where a window could not be told from its start, are refused.
    const struct {
        CDoubleEdit* edit;
        int id;
        const char* message;
    } huge[] = {
        {view->GetStartEdit(), CSkelmora::IDC_START_EDIT, "View start time is too large."},
        {view->GetEndEdit(), CSkelmora::IDC_END_EDIT, "View end time is too large."},
        {view->GetTimePerDivEdit(), CSkelmora::IDC_TIMEPERDIV_EDIT, "View time per division/viewport is too large."}};
    const QString startShown = view->GetStartEdit()->text();
    for (const auto& h : huge) {
        const std::size_t n = host.messages.size();
        h.edit->setText("1e308");
        emit h.edit->EditLostFocus(h.id);
        ProcessQueued();
        ASSERT_EQ(host.messages.size(), n + 1) << h.message;
        EXPECT_EQ(host.messages[n].text, h.message);
        EXPECT_DOUBLE_EQ(view->GetStartTime(), 30.0) << h.message;
        EXPECT_DOUBLE_EQ(view->GetEndTime(), 30.2) << h.message;
        EXPECT_EQ(view->GetStartEdit()->text(), startShown) << h.message;
    }
    // Seconds: 1.5 in the start edit is 1,500 ms.
    view->OnTimeUnitsSec();
    view->GetStartEdit()->setText("1.5");
    emit view->GetStartEdit()->EditLostFocus(CSkelmora::IDC_START_EDIT);
    ProcessQueued();
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 1500.0);
}

TEST_F(ViewNavigationTest, TimePerViewport)
{
    ExpandContractFocus = 0;
    auto view = MakeView(doc);
    view->SetTimeWindow({100.0, 140.0});
    view->OnTimebasePerViewport();
    EXPECT_EQ(view->GetTimePerDivEdit()->text(), "40.00");
    EXPECT_TRUE(view->GetTimePerDivEdit()->isVisible());
    // 80 per viewport about the old centre.
    view->GetTimePerDivEdit()->setText("80");
    emit view->GetTimePerDivEdit()->EditLostFocus(CSkelmora::IDC_TIMEPERDIV_EDIT);
    ProcessQueued();
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 80.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 160.0);
    CCmdState s;
    ASSERT_TRUE(view->GetCommandState(33674, s));
    EXPECT_TRUE(s.checked);
    EXPECT_FALSE(s.enabled);
}

TEST_F(ViewNavigationTest, SetTimebaseDialog)
{
    ExpandContractFocus = 0;
    auto view = MakeView(doc);
    view->SetTimeWindow({100.0, 140.0});
    view->OnTimebasePerViewport();
    QString unit, shown;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CSetTimebase*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        unit = dlg->m_UnitText;
        shown = dlg->Edit()->text();
        dlg->Edit()->setText("80");
        dlg->accept();
    });
    view->OnSetTimebase();
    EXPECT_EQ(unit, "viewport duration (ms)");
    EXPECT_EQ(shown.toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 80.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 160.0);
}

TEST_F(ViewNavigationTest, CancelledLoadKeepsTheWindowAndEnvelope)
{
    // A window at k = 7 (no progress), then Compress to k = 8, whose load shows a progress window
    // with Cancel; the user cancels at once.
    CViewTestDoc big(1, 2000000, 0.1, Ramp);
    ExpandContractFocus = 1;
    auto view = MakeView(big);
    view->SetTimeWindow({0.0, 51200.0});
    ASSERT_EQ(view->GetZoomLevel(), 7);
    const float kept = view->GetEnvMax(0)[100];
    const double datEnd = view->GetDatEndTime();
    host.cancelAfterPolls = 1;
    view->OnCompress();
    EXPECT_FALSE(host.progressTexts.empty());
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 51200.0);
    EXPECT_EQ(view->GetZoomLevel(), 7);
    EXPECT_DOUBLE_EQ(view->GetDatEndTime(), datEnd);
    EXPECT_FLOAT_EQ(view->GetEnvMax(0)[100], kept);
    // Without Cancel a long load runs to the end.
    host.cancelAfterPolls = -1;
    view->OnCompress();
    EXPECT_EQ(view->GetZoomLevel(), 8);
    EXPECT_DOUBLE_EQ(view->GetEndTime(), 102400.0);
}

} // namespace
