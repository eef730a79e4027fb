/*
 * Stores sweeps, polylines and segments in data units and turns them into pixels at paint time, so
 * a resize or a new range needs no stored data changed. Draw maps each point through XFromIndex
 * and YFromValue, which share the scales of XScale and YScale; PointToData inverts the same
 * mapping. PickPoint blocks in a nested event loop with an event filter on the window, then hands
 * the clicked pixel to PointToData.
 */
#include "graphs/DrawScope.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "numerics/Rounding.h"

namespace {
// Width 0 gives Qt's cosmetic one-pixel pen; negative widths are raised to it, because QPen
// doesn't accept them.
QPen DrawScopePen(COLORREF colour, int width)
{
    return QPen(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)), std::max(0, width));
}
}  // namespace

CDrawScope::CDrawScope(QWidget* parent) : CDrawable(parent) {}

// Copies the values and requests no repaint, so several sweeps can be added before one update by
// the caller. firstIndex shifts the sweep along the sample axis: with 20, values[5] is drawn at
// index 25.
void CDrawScope::AddSweep(const std::vector<float>& values, COLORREF colour, int penWidth, int firstIndex)
{
    m_Sweeps.push_back({colour, penWidth, values, firstIndex});
}

void CDrawScope::AddPolyline(const std::vector<std::pair<float, float>>& points, COLORREF colour, int penWidth)
{
    m_Polylines.push_back({colour, penWidth, points});
}

void CDrawScope::AddSegment(int firstIndex, int secondIndex, float firstValue, float secondValue, COLORREF colour,
                            int penWidth)
{
    m_Segments.push_back({colour, penWidth, firstValue, secondValue, firstIndex, secondIndex});
}

void CDrawScope::ClearAll()
{
    // ClearText also requests the repaint. It runs later from the event loop, when the lists below
    // are empty too. The point count and y range are kept.
    ClearText();
    m_CentreTitle.clear();
    m_BottomTitle.clear();
    m_Segments.clear();
    m_Polylines.clear();
    m_Sweeps.clear();
}

void CDrawScope::SetBottomTitle(const QString& title)
{
    m_BottomTitle = title;
    update();
}

void CDrawScope::SetYRange(float max, float min)
{
    m_YMax = max;
    m_YMin = min;
    update();
}

// One point or an empty range maps everything onto the first column or the middle row.
float CDrawScope::XScale() const
{
    // Dividing by points - 1 puts the last sample on the last column: 401 pixels and 101 points
    // give 400 / 100 = 4 pixels per index.
    return m_nPoints > 1 ? float(width() - 1) / float(m_nPoints - 1) : 0.0f;
}

float CDrawScope::YScale() const
{
    return m_YMax != m_YMin ? float(height() - 20) / (m_YMax - m_YMin) : 0.0f;
}

int CDrawScope::XFromIndex(float index) const { return numerics::RoundFloatToInt(index * XScale()); }

int CDrawScope::YFromValue(float value) const
{
    if (m_YMax == m_YMin) return height() / 2;
    // With height 220 and range 0 to 100 the scale is 2, so value 25 lands at 210 - 50 = 160.
    return (height() - 10) - numerics::RoundFloatToInt((value - m_YMin) * YScale());
}

std::pair<float, float> CDrawScope::PointToData(int x, int y) const
{
    const float xs = XScale(), ys = YScale();
    // Pixel y 160 in that example gives (210 - 160) / 2 = 25 again. Nothing is clamped, so a pixel
    // in the margins yields a value beyond the range. The y scale is tested against 0, not for
    // being positive, because it is negative when max is below min.
    return {xs > 0.0f ? float(x) / xs : 0.0f, ys != 0.0f ? float(height() - 10 - y) / ys + m_YMin : m_YMin};
}

void CDrawScope::Draw(QPainter& dc)
{
    // The base's text items and the titles go first, so the curves are painted over them.
    CDrawable::Draw(dc);
    const int w = width(), h = height();
    for (const QString* title : {&m_CentreTitle, &m_BottomTitle}) {
        if (title->isEmpty()) continue;
        dc.save();
        int fh = 0;
        dc.setFont(ItemFont(dc, 11, 400, false, fh));
        dc.setPen(Qt::red);
        const int y = title == &m_CentreTitle ? h / 2 : h - 2 * fh;
        dc.drawText(w / 2 - dc.fontMetrics().horizontalAdvance(*title) / 2, y + dc.fontMetrics().ascent(), *title);
        dc.restore();
    }
    dc.setRenderHint(QPainter::Antialiasing, false);
    for (const SSweep& s : m_Sweeps) {
        // A polyline needs two points; shorter sweeps are skipped.
        if (s.values.size() < 2) continue;
        QPolygon line;
        for (std::size_t i = 0; i < s.values.size(); ++i)
            line << QPoint(XFromIndex(float(s.first + int(i))), YFromValue(s.values[i]));
        dc.setPen(DrawScopePen(s.colour, s.penWidth));
        dc.drawPolyline(line);
    }
    for (const SPolyline& l : m_Polylines) {
        if (l.points.size() < 2) continue;
        QPolygon line;
        for (const auto& [i, v] : l.points) line << QPoint(XFromIndex(i), YFromValue(v));
        dc.setPen(DrawScopePen(l.colour, l.penWidth));
        dc.drawPolyline(line);
    }
    for (const SSegment& s : m_Segments) {
        dc.setPen(DrawScopePen(s.colour, s.penWidth));
        dc.drawLine(XFromIndex(float(s.i0)), YFromValue(s.v0), XFromIndex(float(s.i1)), YFromValue(s.v1));
    }
    dc.setPen(Qt::black);
}

namespace {
// Ends the pick loop on a left press (with its point), a right press, Escape, or a lost grab.
class CDrawScopePicker : public QObject {
public:
    CDrawScopePicker(QWidget* window, QEventLoop& loop) : m_pWindow(window), m_Loop(loop) {}
    bool picked = false;
    QPoint point;

protected:
    // Returning true consumes the event, so presses during a pick don't reach CDrawable and emit
    // no GraphLButtonDown. Moves still pass through, so the owner keeps getting GraphMousePos.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton) {
                picked = true;
                point = m_pWindow->mapFromGlobal(m->globalPosition().toPoint());
            }
            m_Loop.quit();
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) m_Loop.quit();
            return true;
        case QEvent::UngrabMouse:
            // Without this the loop would go on waiting for a press that now goes to another
            // window.
            if (o == m_pWindow) m_Loop.quit();
            return false;
        default:
            return false;
        }
    }

private:
    QWidget* m_pWindow;
    QEventLoop& m_Loop;
};
}  // namespace

std::pair<float, float> CDrawScope::PickPoint(Qt::CursorShape cursor)
{
    QEventLoop loop;
    CDrawScopePicker picker(this, loop);
    setCursor(cursor);
    grabMouse();
    grabKeyboard();
    installEventFilter(&picker);
    // Paints, timers and the owner's handlers run inside this call, so the scope's data may change
    // before it returns.
    loop.exec();
    // Removed before releaseMouse, so the window's own release isn't taken for a lost grab.
    removeEventFilter(&picker);
    releaseKeyboard();
    if (QWidget::mouseGrabber() == this) releaseMouse();
    unsetCursor();
    if (!picker.picked) return {-1.0f, -1.0f};
    return PointToData(picker.point.x(), picker.point.y());
}
