// The trace view's axes: selection by clicks, move and gain from keys and the axis menu, autoscale,
// same scale, the scale drag in an axis and its refusal on the centre row, edited limits, and the
// value of a row.
#include <gtest/gtest.h>

#include <QTest>

#include "kit/DoubleEdit.h"
#include "ViewTestSupport.h"

namespace {

class ViewAxesTest : public testing::Test {
protected:
    CScriptedHost host;
    // Trace 0 flat at 5.0, trace 1 flat at 0, trace 2 a ramp from -300 to 699.
    CViewTestDoc doc{3, 100000, 0.1, [](int t, int i) { return t == 0 ? 5.0f : t == 1 ? 0.0f : float(i % 1000 - 300); }};
    std::unique_ptr<CSkelmora> view = MakeView(doc);

    CVertAxis* Axis(int p) { return view->GetAxis(p); }
    void ClickAxis(int p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(Axis(p), Qt::LeftButton, mods, QPoint(5, Axis(p)->height() / 2));
        ProcessQueued();
    }
};

TEST_F(ViewAxesTest, ClicksSelect)
{
    ClickAxis(2);
    EXPECT_EQ(Axis(0)->m_bSelected, 0);
    EXPECT_EQ(Axis(2)->m_bSelected, 1);
    ClickAxis(1, Qt::ControlModifier);
    EXPECT_EQ(Axis(1)->m_bSelected, 1);
    EXPECT_EQ(Axis(2)->m_bSelected, 1);
    ClickAxis(2, Qt::ControlModifier);   // Ctrl-click on a selected axis deselects it alone
    EXPECT_EQ(Axis(1)->m_bSelected, 1);
    EXPECT_EQ(Axis(2)->m_bSelected, 0);
    ClickAxis(0);   // a plain click leaves exactly one
    EXPECT_EQ(Axis(0)->m_bSelected + Axis(1)->m_bSelected + Axis(2)->m_bSelected, 1);
    view->ApplyAxisSelection("2 3");
    EXPECT_EQ(Axis(0)->m_bSelected, 0);
    EXPECT_EQ(Axis(1)->m_bSelected, 1);
    EXPECT_EQ(Axis(2)->m_bSelected, 1);
    view->OnTraceSelected(0);
    EXPECT_TRUE(view->IsTraceAxisSelected(0));
    EXPECT_FALSE(view->IsTraceAxisSelected(2));
}

TEST_F(ViewAxesTest, MoveAndGainOfTheSelectedAxis)
{
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Up);   // axis 0 is selected
    EXPECT_DOUBLE_EQ(Axis(0)->m_Max, 600.0);
    EXPECT_DOUBLE_EQ(Axis(0)->m_Min, -1400.0);
    EXPECT_DOUBLE_EQ(Axis(1)->m_Max, 1000.0);   // not selected
    view->MoveAxisDown(0, false);
    view->IncreaseAxisGain(0, false);
    EXPECT_DOUBLE_EQ(Axis(0)->m_Max, 500.0);
    EXPECT_DOUBLE_EQ(Axis(0)->m_Min, -500.0);
    view->DecreaseAxisGain(0, false);
    view->DecreaseAxisGain(0, false);
    EXPECT_DOUBLE_EQ(Axis(0)->m_Max, 2000.0);
    EXPECT_EQ(Axis(0)->MaxEdit()->text(), "2000");
    // From the axis menu the change reaches an unselected axis.
    emit Axis(1)->VertAxisCommand(Axis(1), 1);
    ProcessQueued();
    EXPECT_DOUBLE_EQ(Axis(1)->m_Max, 500.0);
    CCmdState s;
    view->OnTraceSelected(1);
    Axis(1)->m_bSelected = 0;
    ASSERT_TRUE(view->GetCommandState(32851, s));
    EXPECT_FALSE(s.enabled);   // autoscale needs a selected axis
}

TEST_F(ViewAxesTest, AutoscaleFromTheEnvelope)
{
    view->AutoscaleAxis(0);
    EXPECT_DOUBLE_EQ(Axis(0)->m_Max, 5.25);
    EXPECT_DOUBLE_EQ(Axis(0)->m_Min, 4.75);
    view->AutoscaleAxis(1);
    EXPECT_DOUBLE_EQ(Axis(1)->m_Max, 0.1);
    EXPECT_DOUBLE_EQ(Axis(1)->m_Min, -0.1);
    // The window 0-100 ms holds samples 0-1000 of the ramp: -300 .. 699.
    emit Axis(2)->VertAxisCommand(Axis(2), 0);
    ProcessQueued();
    EXPECT_DOUBLE_EQ(Axis(2)->m_Max, 699.0);
    EXPECT_DOUBLE_EQ(Axis(2)->m_Min, -300.0);
}

TEST_F(ViewAxesTest, SameScale)
{
    Axis(0)->m_Max = 3;
    Axis(0)->m_Min = 1;
    Axis(1)->m_Max = 7;
    Axis(1)->m_Min = 2;
    Axis(2)->m_Max = 9;
    Axis(2)->m_Min = 8;
    // Two selected: only the second one changes.
    view->ApplyAxisSelection("2 3");
    view->OnTraceSameScale();
    EXPECT_DOUBLE_EQ(Axis(0)->m_Max, 3.0);
    EXPECT_DOUBLE_EQ(Axis(2)->m_Max, 7.0);
    EXPECT_DOUBLE_EQ(Axis(2)->m_Min, 2.0);
    // None selected: every axis takes the first visible one's.
    view->ApplyAxisSelection("");
    view->OnTraceSameScale();
    EXPECT_DOUBLE_EQ(Axis(1)->m_Max, 3.0);
    EXPECT_DOUBLE_EQ(Axis(2)->m_Min, 1.0);
}

TEST_F(ViewAxesTest, ScaleDragAndItsCentreRow)
{
    CVertAxis* a = Axis(0);
    const int h = a->height(), c = h / 2, x = a->width() - 5;
    ASSERT_GT(h, 60);
    // Pressed on the centre row: refused, nothing changes.
    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(x, c));
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(x, c - 20));
    ProcessQueued();
    EXPECT_DOUBLE_EQ(a->m_Max, 1000.0);
    // Pressed below the centre and released further from it: the range shrinks by the factor.
    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(x, c + 20));
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(x, c + 40));
    ProcessQueued();
    EXPECT_DOUBLE_EQ(a->m_Scale, 0.5);
    EXPECT_DOUBLE_EQ(a->m_Max, 500.0);
    EXPECT_DOUBLE_EQ(a->m_Min, -500.0);
    // Dragged across the centre: the pointer is kept in the half it started in (the row below the
    // centre), so the range grows 20 times instead of turning over.
    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(x, c + 20));
    QTest::mouseRelease(a, Qt::LeftButton, {}, QPoint(x, c - 30));
    ProcessQueued();
    EXPECT_DOUBLE_EQ(a->m_Max, 10000.0);
    EXPECT_DOUBLE_EQ(a->m_Min, -10000.0);
}

TEST_F(ViewAxesTest, EditedLimits)
{
    CVertAxis* a = Axis(1);
    a->MaxEdit()->setText("10");
    a->MinEdit()->setText("20");
    EXPECT_FALSE(a->UpdateData(true));
    EXPECT_EQ(host.LastMessage(), "Maximum value should be greater than minimum value.\nPlease change one of them.");
    EXPECT_DOUBLE_EQ(a->m_Max, 1000.0);   // the refused pair is not kept: both boxes show the limits in force
    EXPECT_EQ(a->MaxEdit()->text(), "1000");
    EXPECT_EQ(a->MinEdit()->text(), "-1000");
    a->MaxEdit()->setText("25");
    a->MinEdit()->setText("20");
    emit a->MaxEdit()->EditLostFocus(CVertAxis::IDC_AXIS_MAX);
    ProcessQueued();
    EXPECT_DOUBLE_EQ(a->m_Max, 25.0);
    EXPECT_DOUBLE_EQ(a->m_Min, 20.0);
    // Limits that read alike at 3 figures: asked, the figures rise until they differ.
    host.answers.push_back(IDYES);
    a->m_Max = 1.0002;
    a->m_Min = 1.0001;
    a->UpdateData(false);
    EXPECT_EQ(doc.GetAxisScaleFigures(), 5);
    EXPECT_EQ(a->MaxEdit()->text(), "1.0002");
    EXPECT_EQ(a->MinEdit()->text(), "1.0001");
}

// Every limit box shows its whole text: as wide as the style says the text needs, inside its axis
// window, the axis column left of the data area; the column narrows again for short limits.
void ExpectWholeBoxes(CSkelmora& v, int p, const char* what)
{
    CVertAxis* a = v.GetAxis(p);
    for (CDoubleEdit* e : {a->MaxEdit(), a->MinEdit()}) {
        EXPECT_GE(e->width(), e->WidthFor(e->text())) << what << ": " << e->text().toStdString();
        EXPECT_TRUE(a->rect().contains(e->geometry())) << what;
    }
    EXPECT_LE(a->geometry().right(), v.GetDrawArea().left) << what;
}

TEST_F(ViewAxesTest, LongNegativeAndManyDigitLimitsShowWhole)
{
    const struct {
        double max, min;
        const char* maxText;
        const char* minText;
    } cases[] = {
        {-0.00167, -0.00169, "-0.00167", "-0.00169"},
        {21599999.95, -21599999.95, "21599999.95", "-21599999.95"},
        {123456.789012345, -0.000123456789, "123456.789012345", "-0.000123456789"},
    };
    doc.SetAxisScaleFigures(0);   // full resolution: the longest texts
    CVertAxis* a = Axis(1);
    for (const auto& c : cases) {
        a->m_Max = c.max;
        a->m_Min = c.min;
        a->UpdateData(false);
        ProcessQueued();
        EXPECT_EQ(a->MaxEdit()->text(), c.maxText);
        EXPECT_EQ(a->MinEdit()->text(), c.minText);
        for (int p = 0; p < 3; ++p) ExpectWholeBoxes(*view, p, c.maxText);
        EXPECT_EQ(Axis(0)->width(), a->width());   // one column for all axes
    }
    a->m_Max = 10.0;
    a->m_Min = -10.0;
    a->UpdateData(false);
    ProcessQueued();
    EXPECT_EQ(a->width(), 60);
    EXPECT_EQ(view->GetDrawArea().left, 70);
}

// Many axes: the boxes and the label of each axis never lie on one another, nor outside the axis;
// axes too short for two boxes keep the label where it fits and give the limits as a tooltip.
TEST(ViewManyAxesTest, BoxesAndLabelsOfSixteenAndThirtyTwoAxesDoNotOverlap)
{
    CScriptedHost host;
    for (const int traces : {11, 16, 32}) {
        for (const int height : {460, 900}) {
            CViewTestDoc doc(traces, 10000, 0.1, [](int t, int i) { return float((i % 100) * (t + 1)); });
            auto view = MakeView(doc, 800, height);
            int shown = 0;
            for (int p = 0; p < traces; ++p) {
                CVertAxis* a = view->GetAxis(p);
                ASSERT_NE(a, nullptr);
                const QRect label = a->LabelRect();
                EXPECT_TRUE(label.isEmpty() || a->rect().contains(label)) << traces << " axes, " << p;
                if (a->MaxEdit()->isHidden()) {
                    EXPECT_TRUE(a->MinEdit()->isHidden());
                    EXPECT_TRUE(a->toolTip().contains(a->MaxEdit()->text()));
                    continue;
                }
                ++shown;
                const QRect mx = a->MaxEdit()->geometry(), mn = a->MinEdit()->geometry();
                EXPECT_FALSE(mx.intersects(mn)) << traces << " axes, " << p;
                EXPECT_FALSE(mx.intersects(label)) << traces << " axes, " << p;
                EXPECT_FALSE(mn.intersects(label)) << traces << " axes, " << p;
                EXPECT_TRUE(a->rect().contains(mx) && a->rect().contains(mn));
            }
            if (traces <= 16 && height == 900) {   // room enough for every box
                EXPECT_EQ(shown, traces);
            }
        }
    }
}

TEST_F(ViewAxesTest, RowsAndValues)
{
    view->SetDataAreaFraction(0.5f);   // axes 210-276, 276-342, 342-408
    // Axis 1: rows 286 (max 1000) to 332 (min -1000).
    EXPECT_EQ(view->ValueToY(1000.0f, 1), 286);
    EXPECT_EQ(view->ValueToY(-1000.0f, 1), 332);
    EXPECT_EQ(view->ValueToY(0.0f, 1), 309);
    EXPECT_DOUBLE_EQ(view->PixelToAxisValue(1, 286), 1000.0);
    EXPECT_DOUBLE_EQ(view->PixelToAxisValue(1, 332), -1000.0);
    CPoint pt;
    view->TimeValueToPoint(pt, 50.0f, 1000.0f, 1);
    EXPECT_EQ(pt, CPoint(430, 286));
    // Equal limits: the middle row, no division by zero.
    Axis(1)->m_Max = Axis(1)->m_Min = 3.0;
    EXPECT_EQ(view->ValueToY(3.0f, 1), 309);
}

} // namespace
