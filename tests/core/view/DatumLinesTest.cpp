// The cursor lines: adding and deleting in the pending modes, grabbing and dragging lines and labels,
// coupled moves with every answer of the coupled-cursor question, the label layout and drawing
// rules, the archive form, and the index check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Globals.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"
#include "view/DatumLines.h"

namespace {

// A view of 3 traces (trace 1 hidden) over a 1 ms-per-pixel window that starts at x = 70.
class CFakeView : public IDatumLinesView {
public:
    int captures = 0, releases = 0, upArrows = 0, adds = 0, dels = 0, invalidations = 0;
    std::vector<std::string> status;
    int coupledAnswer = 0;
    int coupledAsked = 0;
    CRect lastClip;
    std::vector<bool> visible{true, false, true};

    void BeginCapture(const CRect& clip) override { ++captures; lastClip = clip; }
    void EndCapture() override { ++releases; }
    void SetUpArrowCursor() override { ++upArrows; }
    void InvalidateRect(const CRect&) override { ++invalidations; }
    void SetStatusText(const std::string& t) override { status.push_back(t); }
    void PostAddVertCursor() override { ++adds; }
    void PostDelVertCursor() override { ++dels; }
    int GetClientWidth() const override { return 600; }
    int GetClientHeight() const override { return 400; }
    int GetNumTraces() const override { return int(visible.size()); }
    bool IsTraceVisible(int t) const override { return visible[std::size_t(t)]; }
    bool IsAxisVisible(int p) const override { return visible[std::size_t(p)]; }
    double GetTimeAtX(int x) const override { return double(x - 70); }
    float GetTraceValueAtTime(int t, double ms) override { return float(ms) * float(t + 1); }
    double PixelToAxisValue(int p, int y) const override { return (300.0 - y) * (p + 1); }
    std::string GetTraceName(int t) const override { return "T" + std::to_string(t + 1); }
    cTextExtent MeasureText(const std::string& text) override { return {6 * int(text.size()), 12}; }
    int AskCoupledCursorError() override { ++coupledAsked; return coupledAnswer; }
};

const CRect kArea(70, 10, 400, 300);

struct Fixture : ::testing::Test {
    CFakeView view;
    CDatumLines lines;
    CScriptedHost host;
    int oldCoupled = CursorsCoupled;
    int oldMargin = HitMargin;
    void SetUp() override
    {
        lines.SetArea(kArea);
        CursorsCoupled = 0;
        HitMargin = 3;
    }
    void TearDown() override
    {
        CursorsCoupled = oldCoupled;
        HitMargin = oldMargin;
    }
    std::vector<int> Vert() const
    {
        std::vector<int> v;
        for (int i = 0; i < lines.GetNumVertLines(); ++i) v.push_back(lines.GetVertLineX(i));
        return v;
    }
    void Drag(int fromX, int toX)
    {
        ASSERT_TRUE(lines.OnLButtonDown(view, fromX, 100));
        lines.OnMouseMove(view, toX, 100);
        ASSERT_TRUE(lines.OnLButtonUp(view, toX, 100));
    }
};

using DatumLinesTest = Fixture;

TEST_F(DatumLinesTest, PendingModesAddAndDeleteAtTheNextPress)
{
    lines.StartAddVert(view);
    EXPECT_EQ(lines.GetState(), CDatumLines::kAddVert);
    EXPECT_EQ(view.captures, 1);
    EXPECT_TRUE(lines.OnLButtonDown(view, 150, 50));
    EXPECT_EQ(lines.GetState(), CDatumLines::kIdle);
    EXPECT_EQ(Vert(), std::vector<int>{150});
    EXPECT_EQ(view.adds, 1);
    EXPECT_EQ(view.status.back(), "");

    // Multi-add keeps its mode: every press adds and posts.
    lines.StartMultiAddVert(view);
    for (int x : {200, 250, 300}) EXPECT_TRUE(lines.OnLButtonDown(view, x, 50));
    EXPECT_EQ(lines.GetState(), CDatumLines::kMultiAddVert);
    EXPECT_EQ(view.adds, 4);
    EXPECT_TRUE(lines.CancelPending(view));
    EXPECT_EQ(lines.GetState(), CDatumLines::kIdle);
    EXPECT_FALSE(lines.CancelPending(view));

    // Delete: the nearest line, the first of equals.
    lines.StartDelVert(view);
    EXPECT_TRUE(lines.OnLButtonDown(view, 225, 50));   // 200 and 250 are equally near
    EXPECT_EQ(Vert(), (std::vector<int>{150, 250, 300}));
    EXPECT_EQ(view.dels, 1);

    // Horizontal lines: add at y, no message; delete the nearest.
    lines.StartAddHorz(view);
    lines.OnLButtonDown(view, 0, 120);
    lines.StartMultiAddHorz(view);
    lines.OnLButtonDown(view, 0, 200);
    lines.OnLButtonDown(view, 0, 250);
    lines.CancelPending(view);
    lines.StartDelHorz(view);
    lines.OnLButtonDown(view, 0, 190);
    ASSERT_EQ(lines.GetNumHorzLines(), 2);
    EXPECT_EQ(lines.GetHorzLineY(0), 120);
    EXPECT_EQ(lines.GetHorzLineY(1), 250);
    EXPECT_EQ(view.adds, 4);

    // Deleting all posts nothing; a delete press with nothing left deletes nothing.
    lines.DeleteAll(view);
    EXPECT_FALSE(lines.HasLines());
    EXPECT_EQ(view.dels, 1);
    lines.StartDelVert(view);
    EXPECT_TRUE(lines.OnLButtonDown(view, 100, 100));
    EXPECT_EQ(view.dels, 1);
}

TEST_F(DatumLinesTest, GrabMarginAndHoverMargin)
{
    lines.AddVertLine(view, 200);
    lines.AddHorzLine(view, 150);
    struct Row {
        int x, y;
        bool grabs;
        int state;
    } rows[] = {
        {203, 100, true, CDatumLines::kDragVert},   // 3 pixels beside: the default hit margin grabs it
        {197, 100, true, CDatumLines::kDragVert},
        {204, 100, false, 0},
        {300, 151, true, CDatumLines::kDragHorz},   // horizontal lines: a fixed 1 pixel
        {300, 152, false, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(lines.OnLButtonDown(view, r.x, r.y), r.grabs) << r.x << "," << r.y;
        EXPECT_EQ(lines.GetState(), r.state) << r.x << "," << r.y;
        if (r.grabs)   // dropped where it was
            lines.OnLButtonUp(view, r.state == CDatumLines::kDragVert ? 200 : r.x,
                              r.state == CDatumLines::kDragHorz ? 150 : r.y);
    }
    // The hover cursor changes only within 1 pixel, and the move is not used.
    const int before = view.upArrows;
    EXPECT_FALSE(lines.OnMouseMove(view, 201, 100));
    EXPECT_EQ(view.upArrows, before + 1);
    EXPECT_FALSE(lines.OnMouseMove(view, 202, 100));
    EXPECT_EQ(view.upArrows, before + 1);
}

TEST_F(DatumLinesTest, DragMovesALineAndTheRubberLineFollowsInsideTheArea)
{
    lines.AddVertLine(view, 100);
    ASSERT_TRUE(lines.OnLButtonDown(view, 100, 50));
    EXPECT_EQ(lines.GetLastDrawn().x, 100);
    lines.OnMouseMove(view, 150, 50);
    EXPECT_EQ(lines.GetLastDrawn().x, 150);
    lines.OnMouseMove(view, 900, 50);   // confined to the area
    EXPECT_EQ(lines.GetLastDrawn().x, kArea.right - 1);
    lines.OnLButtonUp(view, 180, 50);
    EXPECT_EQ(Vert(), std::vector<int>{180});
    EXPECT_EQ(view.captures, view.releases);
    EXPECT_EQ(lines.GetState(), CDatumLines::kIdle);
}

TEST_F(DatumLinesTest, CoupledVerticalLinesAndTheAnswersOfTheQuestion)
{
    // Three coupled lines at 100, 200 and 300 in an area from 70 to 400.
    struct Row {
        int to;
        int answer;
        bool asked;
        std::vector<int> expect;
    } rows[] = {
        {180, 0, false, {180, 280, 380}},
        {220, 1, true, {220, 320, 399}},   // at the edge
        {220, 2, true, {100, 200, 300}},   // abandon: all back, the dragged one too
        {220, 3, true, {220, 320}},        // delete the one that would leave
        {220, 0, true, {220, 320, 300}},   // temporarily uncouple it
        {72, 1, false, {72, 172, 272}},    // nothing leaves: no question asked
    };
    for (const Row& r : rows) {
        lines.DeleteAll(view);
        for (int x : {100, 200, 300}) lines.AddVertLine(view, x);
        CursorsCoupled = 1;
        view.coupledAnswer = r.answer;
        view.coupledAsked = 0;
        Drag(100, r.to);
        EXPECT_EQ(view.coupledAsked, r.asked ? 1 : 0) << r.to << "/" << r.answer;
        EXPECT_EQ(Vert(), r.expect) << r.to << "/" << r.answer;
    }
    // A line taken past the left edge goes to the left edge with choice 1, never below 0.
    lines.DeleteAll(view);
    for (int x : {300, 100}) lines.AddVertLine(view, x);
    view.coupledAnswer = 1;
    Drag(300, 240);
    EXPECT_EQ(Vert(), (std::vector<int>{240, 70}));
}

TEST_F(DatumLinesTest, CoupledHorizontalLinesStayWhenTheyWouldLeave)
{
    for (int y : {100, 150, 280}) lines.AddHorzLine(view, y);
    CursorsCoupled = 1;
    ASSERT_TRUE(lines.OnLButtonDown(view, 200, 100));
    lines.OnLButtonUp(view, 200, 130);   // d = 30: 280 would go to 310, below the area
    EXPECT_EQ(lines.GetHorzLineY(0), 130);
    EXPECT_EQ(lines.GetHorzLineY(1), 180);
    EXPECT_EQ(lines.GetHorzLineY(2), 280);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "not moving cursor, because going off screen");
}

TEST_F(DatumLinesTest, LabelLayoutAndDrawingRules)
{
    lines.AddVertLine(view, 120);
    lines.AddHorzLine(view, 200);
    // Vertical labels: number at the area's top, time 18 below, values of the visible traces
    // from 50 in steps of min(18, 400 / 2).
    const CDatumLabels& v = lines.GetVertLabels(0);
    EXPECT_EQ(v.m_Rects[0].top, 10);
    EXPECT_EQ(v.m_Rects[1].top, 28);
    EXPECT_EQ(v.m_Rects[2].top, 50);
    EXPECT_EQ(v.m_Rects[3], CRect());   // trace 1 is hidden
    EXPECT_EQ(v.m_Rects[4].top, 68);
    // Horizontal labels: number at the area's left, values from left + 50 in steps of min(100, 300).
    const CDatumLabels& h = lines.GetHorzLabels(0);
    EXPECT_EQ(h.m_Rects[0].left, 70);
    EXPECT_EQ(h.m_Rects[1].left, 120);
    EXPECT_EQ(h.m_Rects[3].left, 220);

    lines.m_ShowIDs = 1;
    const CDatumLines::cDrawing d = lines.DrawInArea(kArea, view);
    std::vector<std::string> texts;
    for (const auto& t : d.texts) texts.push_back(t.text);
    const std::vector<std::string> expected{"V:1", "50.00 ms", "1: 50.0000", "3: 150.0000",
                                            "H:1", "T1: 100.0", "T3: 300.0"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(d.texts[0].rect, CRect(123, 10, 123 + 18, 22));   // right of the line, at its label's top
    EXPECT_EQ(d.texts[5].rect, CRect(120, 188, 120 + 54, 200)); // on the line, at its label's left
    EXPECT_EQ(lines.GetLabelStripWidth(), 6 * 11 + 3);          // "3: 150.0000" is the widest

    // Bare lines keep the strip width at 10.
    lines.m_ShowIDs = lines.m_ShowTimes = lines.m_ShowValues = 0;
    EXPECT_TRUE(lines.DrawInArea(kArea, view).texts.empty());
    EXPECT_EQ(lines.GetLabelStripWidth(), 10);
}

// Two cursors a few pixels apart: each line's read-outs stay readable. Of two vertical lines the
// left one's texts go to its left; of two horizontal lines the lower one's go under it.
TEST_F(DatumLinesTest, ReadOutsOfCloseCursorsNeverLieOnEachOther)
{
    lines.m_ShowIDs = 1;
    lines.AddVertLine(view, 200);
    lines.AddVertLine(view, 220);
    lines.AddHorzLine(view, 150);
    lines.AddHorzLine(view, 155);
    const CDatumLines::cDrawing d = lines.DrawInArea(kArea, view);
    ASSERT_EQ(d.texts.size(), 2u * 4u + 2u * 3u);
    const auto overlap = [](const CRect& a, const CRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (std::size_t i = 0; i < d.texts.size(); ++i)
        for (std::size_t j = i + 1; j < d.texts.size(); ++j)
            EXPECT_FALSE(overlap(d.texts[i].rect, d.texts[j].rect))
                << d.texts[i].text << " lies on " << d.texts[j].text;
    // Line 1 (x = 200): "V:1" ends 3 pixels left of it; line 2 keeps its place right of x = 220.
    EXPECT_EQ(d.texts[0].text, "V:1");
    EXPECT_EQ(d.texts[0].rect, CRect(200 - 3 - 18, 10, 200 - 3, 22));
    EXPECT_EQ(d.texts[4].text, "V:2");
    EXPECT_EQ(d.texts[4].rect, CRect(223, 10, 223 + 18, 22));
    // The lines stay where they are and in their order.
    EXPECT_EQ(d.vertX, (std::vector<int>{200, 220}));
    // A label is hit where it is drawn.
    EXPECT_EQ(lines.GetVertLabels(0).m_Rects[0], d.texts[0].rect);
    // Horizontal: line 1 (y = 150) keeps its texts on it, line 2 (y = 155) puts them under it.
    EXPECT_EQ(d.texts[8].text, "H:1");
    EXPECT_EQ(d.texts[8].rect.bottom, 150);
    EXPECT_EQ(d.texts[11].text, "H:2");
    EXPECT_EQ(d.texts[11].rect.top, 156);
}

TEST_F(DatumLinesTest, LabelsNeverLeaveTheBottomOrTheRightEdge)
{
    lines.AddVertLine(view, 120);
    lines.AddHorzLine(view, 200);
    lines.m_ShowValues = 0;
    lines.DrawInArea(kArea, view);
    // Drag the time label far down and the number label of the horizontal line far right.
    const CRect timeLabel = lines.GetVertLabels(0).m_Rects[1];
    ASSERT_TRUE(lines.OnLButtonDown(view, timeLabel.left + 1, timeLabel.top + 1));
    EXPECT_EQ(lines.GetState(), CDatumLines::kDragVertLabel);
    lines.OnMouseMove(view, timeLabel.left + 1, 250);
    EXPECT_EQ(lines.GetDragFrame().top, 249);
    lines.OnLButtonUp(view, timeLabel.left + 1, 299);
    EXPECT_EQ(lines.GetVertLabels(0).m_Rects[1].top, 298);
    lines.m_ShowIDs = 1;
    auto d = lines.DrawInArea(kArea, view);
    EXPECT_EQ(d.texts[1].rect.top, kArea.bottom - 15);

    const CRect number = lines.GetHorzLabels(0).m_Rects[0];
    ASSERT_TRUE(lines.OnLButtonDown(view, number.left + 1, number.top + 1));
    EXPECT_EQ(lines.GetState(), CDatumLines::kDragHorzLabel);
    lines.OnLButtonUp(view, 395, number.top + 1);
    d = lines.DrawInArea(kArea, view);
    EXPECT_EQ(d.texts.back().rect.left, kArea.right - 40);
    // Only the controlled coordinate moved: the label's top still follows its line.
    EXPECT_EQ(d.texts.back().rect.bottom, 200);
}

TEST_F(DatumLinesTest, WordArraysRoundTripAndBadIndicesAreRefused)
{
    lines.AddVertLine(view, 120);
    lines.AddVertLine(view, 70000);   // stored as u16: clamped, never wrapped
    lines.AddVertLine(view, -5);      // never below 0
    lines.AddHorzLine(view, 33);
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        lines.Serialize(ar);
        ar.Close();
    }
    const std::vector<std::uint8_t> expected{3, 0, 120, 0, 0xFF, 0xFF, 0, 0, 1, 0, 33, 0};
    EXPECT_EQ(file.Data(), expected);
    file.Seek(0, CFile::begin);
    CDatumLines loaded;
    {
        CArchive ar(file, CArchive::load);
        loaded.Serialize(ar);
    }
    ASSERT_EQ(loaded.GetNumVertLines(), 3);
    EXPECT_EQ(loaded.GetVertLineX(1), 0xFFFF);
    EXPECT_EQ(loaded.GetHorzLineY(0), 33);

    // A count larger than the bytes left is refused before anything is allocated.
    CMemFile bad(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0});
    CArchive ar(bad, CArchive::load);
    EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
    EXPECT_EQ(loaded.GetNumVertLines(), 3);

    EXPECT_THROW(lines.DeleteVertLine(3, view), CDatumIndexError);
    EXPECT_THROW(lines.GetVertLineX(-1), CDatumIndexError);
    EXPECT_THROW(lines.DeleteHorzLine(1, view), CDatumIndexError);
    EXPECT_EQ(lines.GetNumVertLines(), 3);
    EXPECT_TRUE(lines.IsValidVertLine(2));
    EXPECT_FALSE(lines.IsValidVertLine(3));
}

}   // namespace
