// The add-in layers as painted: event boxes on their channel's baseline (the highlighted one twice as
// high, a tagged one four times as thick), event and channel texts, markers, scale bars with their
// hit rectangles, annotations, trace labels, the hidden-channel mark and the cursor lines, checked
// at the pixels that matter in the view's picture.
#include <gtest/gtest.h>

#include <QImage>

#include "PartsTestDoc.h"
#include "app/Globals.h"
#include "doc/ScaleBar.h"
#include "platform/GdiTypes.h"
#include "support/ScriptedHost.h"

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kMagenta(255, 0, 255);

bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

int X(const CSkelmora* v, double ms)
{
    return v->TimeToX(ms);
}

// Whether any pixel of the rectangle has the colour.
bool AnyIn(const QImage& img, QRect r, const QColor& c)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Near(img.pixelColor(x, y), c)) return true;
    return false;
}

struct EventDrawingTest : ::testing::Test {
    CScriptedHost host;
    CPartsTestDoc doc;
    std::unique_ptr<CShownView> shown;
    CSkelmora* v = nullptr;
    int oldChans = EventChannelNumber;

    void SetUp() override
    {
        EventChannelNumber = 26;
        doc.AddEvent(0, 1000, 1100, 0, "", 0xFF0000);   // 100-110 ms, blue box
        doc.AddEvent(0, 3000, 3200, 0, "", 0xFF0000);   // 300-320 ms, highlighted below
        doc.AddEvent(4, 2000, 2100, 1, "", 0xFF0000);   // 200-210 ms, tagged
        doc.AddEvent(3, 500, 600);
        doc.SetEventChanColour(0, 0x0000FF);             // red baseline
        doc.SetEventChanColour(4, 0x0000FF);
        doc.GetEventChan(0)->SetParentTrace(0);
        doc.SetEventChanShown(3, 0);
        doc.AddMarker(new CMarker(100.0, "m1"));
        shown = std::make_unique<CShownView>(doc);
        v = shown->view.get();
    }
    void TearDown() override
    {
        shown.reset();
        EventChannelNumber = oldChans;
    }
};

TEST_F(EventDrawingTest, EventBoxesOnTheirBaselines)
{
    v->SetHighlightedEvent(0, 1);
    const QImage img = v->RenderPicture();
    ASSERT_EQ(v->GetEventChanY(0), 40);
    // The baseline between the boxes; under a box there is none.
    EXPECT_TRUE(Near(img.pixelColor(150, 40), kRed));
    EXPECT_FALSE(Near(img.pixelColor(259, 40), kRed));
    // Event 0: a 10-pixel box from x 250 to 268 in the event's colour.
    EXPECT_TRUE(Near(img.pixelColor(259, 30), kBlue));
    EXPECT_TRUE(Near(img.pixelColor(250, 35), kBlue));
    EXPECT_TRUE(Near(img.pixelColor(268, 35), kBlue));
    EXPECT_FALSE(Near(img.pixelColor(259, 31), kBlue));   // one pixel thick
    // The highlighted event 1 stands 20 pixels high.
    EXPECT_TRUE(Near(img.pixelColor(628, 20), kBlue));
    EXPECT_FALSE(Near(img.pixelColor(628, 30), kBlue));
    // The tagged event's box is drawn four pixels thick (channel 4's line is at row 160).
    ASSERT_EQ(v->GetEventChanY(4), 160);
    int thick = 0;
    for (int y = 145; y <= 155; ++y) thick += Near(img.pixelColor(X(v, 205.0), y), kBlue);
    EXPECT_EQ(thick, 4);
    // The event's ID under it (black), the channel label at the right end in its colour.
    EXPECT_TRUE(AnyIn(img, QRect(252, 43, 10, 10), Qt::black));
    EXPECT_TRUE(AnyIn(img, QRect(760, 28, 30, 11), kRed));
    // The hidden channel 3 puts the plus sign at the top-right corner.
    EXPECT_TRUE(Near(img.pixelColor(793, 5), Qt::black));
    EXPECT_TRUE(Near(img.pixelColor(790, 7), Qt::black));
}

TEST_F(EventDrawingTest, MarkersScaleBarsAnnotationsAndLabels)
{
    auto h = std::make_unique<cHorzScaleBar>();
    h->m_Duration = 100.0f;
    h->m_XFraction = 0.25f;
    h->m_YFraction = 0.9f;
    h->m_Thickness = 1;
    doc.SetHorzScaleBar(std::move(h));
    auto vb = std::make_unique<cVertScaleBar>();
    vb->m_Amplitude = 1.0f;
    vb->m_Trace = 1;
    vb->m_XFraction = 0.75f;
    vb->m_YFraction = 0.5f;
    vb->m_Thickness = 1;
    vb->m_Units = "mV";
    doc.AddVertScaleBar(std::move(vb));
    auto a = std::make_unique<CAnnotation>(96);
    a->m_Time = 150.0;
    a->m_Value = 0.5f;
    a->m_Label = "spike";
    a->m_Colour = 0x00FF00;
    doc.AddTraceAnnotation(0, a.release());
    v->InvalidateView();
    const QImage img = v->RenderPicture();

    // Marker at 100 ms: a magenta cross in rows 10 to 20 at x 250.
    EXPECT_TRUE(Near(img.pixelColor(246, 15), kMagenta));
    EXPECT_TRUE(Near(img.pixelColor(250, 12), kMagenta));
    // The horizontal bar: 100 ms = 180 pixels from (250, 496); its hit rectangle is kept.
    EXPECT_TRUE(Near(img.pixelColor(260, 496), Qt::black));
    EXPECT_EQ(doc.GetHorzScaleBar()->m_HitRect, CRect(250, 494, 430, 498));
    EXPECT_EQ(v->HorzScaleBarAtPoint(300, 495), 0);
    // The vertical bar runs down 1 mV (40 rows) from (610, 280) in trace 1's colour.
    const COLORREF c1 = doc.GetTraceColour(1);
    const QColor trace1(int(c1 & 0xFF), int((c1 >> 8) & 0xFF), int((c1 >> 16) & 0xFF));
    EXPECT_TRUE(Near(img.pixelColor(610, 300), trace1));
    EXPECT_EQ(doc.GetVertScaleBar(0)->m_HitRect, CRect(608, 280, 612, 320));
    EXPECT_EQ(v->VertScaleBarAtPoint(610, 300), 0);
    // The annotation's text in its colour, with its baseline at (340, 80).
    EXPECT_TRUE(AnyIn(img, QRect(340, 68, 40, 12), kGreen));
    int t = -1, i = -1;
    EXPECT_NE(v->AnnotationAtPoint(345, 76, t, i), nullptr);
    EXPECT_EQ(t, 0);
    // Trace 1's ID at the top-left of its axis band, in its colour.
    EXPECT_TRUE(AnyIn(img, QRect(74, 200, 10, 12), trace1));
}

TEST_F(EventDrawingTest, CursorLinesAndTheirLabelsOverThePicture)
{
    v->AddVertCursorAtTime(200.0);
    v->AddHorzCursorAtValue(0.5f, 0);
    const QImage img = v->RenderPicture();
    for (int y = 300; y < 303; ++y) EXPECT_TRUE(Near(img.pixelColor(430, y), Qt::black)) << y;
    EXPECT_TRUE(Near(img.pixelColor(500, 80), Qt::black));
    // "200.00 ms" right of the line, 18 rows below the top of the lines' area.
    EXPECT_TRUE(AnyIn(img, QRect(433, 14, 60, 30), Qt::black));
    EXPECT_FALSE(AnyIn(img, QRect(433, 14, 60, 30).translated(100, 0), Qt::black));
}

// With View > Show/Hide > Event labels ticked, two events 2 ms apart: each text is drawn at its own place,
// under its event and in its channel's row, though the second runs over the first.
TEST_F(EventDrawingTest, EventTextsStandAtTheirPlacesThoughTheyMeet)
{
    doc.AddEvent(0, 1020, 1040, 0, "a long label for the second event", 0xFF0000);   // 102-104 ms
    CCmdState state;
    ASSERT_TRUE(v->GetCommandState(ID_SHOW_EVENT_LABELS, state));
    if (!state.checked) v->OnCommand(ID_SHOW_EVENT_LABELS);
    ASSERT_TRUE(v->GetCommandState(ID_SHOW_EVENT_LABELS, state));
    ASSERT_TRUE(state.checked);
    const QImage img = v->RenderPicture();
    const int yc = v->GetEventChanY(0), x0 = X(v, 102.0);
    ASSERT_EQ(yc, 40);
    // "1" under the first event, "2: a long label..." from x0 + 2 on the same baseline (yc + 12).
    EXPECT_TRUE(AnyIn(img, QRect(252, yc + 3, 8, 10), Qt::black));
    EXPECT_TRUE(AnyIn(img, QRect(x0 + 60, yc + 3, 80, 10), Qt::black)) << "the second text is drawn";
    // Nothing of it below its row, in the band of the next channel.
    EXPECT_FALSE(AnyIn(img, QRect(x0, yc + 16, 200, 20), Qt::black)) << "and not moved down";
}

}   // namespace
