// Cursors > MultiAdd vert and MultiAdd horz on a recording: where the read-outs of a horizontal line
// meet those of vertical lines and move aside, they stay in the data area and apart, however often
// the view is drawn.
#include <QTest>

#include "support/RecordingShellFixture.h"
#include "view/DatumLines.h"
#include "view/Skelmora.h"

namespace {

class CursorLabelsMenuTest : public RecordingShellTest {};

TEST_F(CursorLabelsMenuTest, ReadOutsThatMoveAsideStayApartInTheArea)
{
    ASSERT_NE(Open("abf/2018_12_15_0000.abf"), nullptr);   // four traces
    auto* v = dynamic_cast<CSkelmora*>(GetActiveTraceView());
    ASSERT_NE(v, nullptr);
    v->SetTimeWindow({0.0, 50.0});
    Pump();
    const CRect area = v->GetDrawArea();
    const int middle = (area.top + area.bottom) / 2;
    // Three vertical lines in the right half, their read-outs across the top of the area.
    QAction* addVert = Item({"Cursors", "MultiAdd vert"});
    ASSERT_NE(addVert, nullptr);
    addVert->trigger();
    for (double t : {30.0, 35.0, 45.0}) QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(v->TimeToX(t), middle));
    QTest::keyClick(v, Qt::Key_Escape);
    // A horizontal line through them, 20 pixels below the top.
    QAction* addHorz = Item({"Cursors", "MultiAdd horz"});
    ASSERT_NE(addHorz, nullptr);
    addHorz->trigger();
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(v->TimeToX(5.0), area.top + 20));
    QTest::keyClick(v, Qt::Key_Escape);
    CDatumLines& lines = v->GetDatumLines();
    ASSERT_EQ(lines.GetNumVertLines(), 3);
    ASSERT_EQ(lines.GetNumHorzLines(), 1);
    for (int draw = 0; draw < 3; ++draw) {
        v->repaint();
        const CDatumLabels& labels = lines.GetHorzLabels(0);
        int previous = area.left - 1;
        for (int t = 0; t < 4; ++t) {
            const CRect& r = labels.m_Rects[std::size_t(1 + t)];
            EXPECT_GT(r.left, previous) << "draw " << draw << ", trace " << t + 1;
            EXPECT_LE(r.left, area.right - 40) << "draw " << draw << ", trace " << t + 1;
            previous = r.left;
        }
        for (int i = 0; i < 3; ++i)
            for (int t = 0; t < 4; ++t)
                EXPECT_LE(lines.GetVertLabels(i).m_Rects[std::size_t(2 + t)].top, area.bottom - 15);
    }
}

}   // namespace
