/*
 * Keeps the sweeps in an off-screen image and paints the cursors, the drag line and the selection
 * band over it, so these can move without the sweeps being drawn again. A change of ranges or size
 * wipes the image, after which the owner has to call DrawSweep again. Cursor positions are stored
 * as fractions, and CursorX turns them into columns. m_MouseMode goes from 0 (idle) to 1 (armed by
 * StartBandSelection), to 2 while the band is dragged, and back to 0 on release; a cursor can be
 * picked up only in mode 0.
 */
#include "scopes/Scope.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

#include "export/PictureExport.h"
#include "graphs/GraphPaint.h"
#include "numerics/Rounding.h"

using numerics::RoundFloatToInt;

namespace {

CSharedFloatMatrix DefaultRanges()
{
    CSharedFloatMatrix m(1, 2);
    m[0][0] = 1.0f;
    m[0][1] = -1.0f;
    return m;
}

}   // namespace

CScope::CScope(QWidget* parent) : QWidget(parent), m_mfAxesScl(DefaultRanges())
{
    // Qt then skips erasing the background, which obliges paintEvent to cover the whole widget;
    // its white fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_Bands = ScopeBandLayout(0, {{1.0f, -1.0f}});
}

CScope::~CScope() = default;

// Bands are computed for the current height, which is why resizeEvent passes the unchanged ranges
// through here again. The picture is cleared even when ranges has no rows.
void CScope::SetVerticalAxesPositions(CSharedFloatMatrix ranges)
{
    ClearDisplay();
    std::vector<std::pair<float, float>> r;
    for (std::uint32_t i = 0; i < ranges.GetNumRows(); ++i)
        r.emplace_back(*ranges.GetElementPtr(i, 0), *ranges.GetElementPtr(i, 1));
    if (r.empty()) return;   // at least one band is needed: the old layout stays
    m_Bands = ScopeBandLayout(m_cy, r);
    m_mfAxesScl = ranges;
}

void CScope::DrawSweep(const std::vector<float>& sweep, int trace, const QPen* pen)
{
    DrawSweep(sweep.data(), unsigned(sweep.size()), trace, pen);
}

void CScope::DrawSweep(const float* samples, unsigned count, int trace, const QPen* pen)
{
    // Rejecting fewer than two samples also keeps count - 1 from being zero or wrapping round in
    // the division below.
    if (count < 2 || trace < 0 || trace >= int(m_Bands.size()) || m_Bitmap.isNull()) return;
    const SScopeBand& b = m_Bands[std::size_t(trace)];
    // Spreads the samples evenly from column 0 to m_cx: 5 samples over 200 pixels give a step of
    // 50 and points at 0, 50, 100, 150 and 200.
    const float step = float(m_cx) / float(count - 1);
    QPolygon line(static_cast<int>(count));
    for (unsigned k = 0; k < count; ++k)
        line[int(k)] = QPoint(RoundFloatToInt(float(k) * step), ScopeBandY(b, samples[k]));
    QPainter dc(&m_Bitmap);
    dc.setPen(pen ? *pen : QPen(Qt::black, 0));
    dc.drawPolyline(line);
    update();
}

void CScope::ClearDisplay()
{
    if (!m_Bitmap.isNull()) m_Bitmap.fill(Qt::white);
    update();
}

bool CScope::ChangeRange(int trace, EScopeRangeStep step)
{
    if (trace < 0 || trace >= int(m_mfAxesScl.GetNumRows())) return false;
    CSharedFloatMatrix copy = m_mfAxesScl;
    // Detaching gives the copy its own storage, so writing the new limits does not alter
    // m_mfAxesScl or other matrices that share it.
    copy.Detach();
    const auto [max, min] = ScopeRangeStep(step, copy[std::uint32_t(trace)][0], copy[std::uint32_t(trace)][1]);
    copy[std::uint32_t(trace)][0] = max;
    copy[std::uint32_t(trace)][1] = min;
    SetVerticalAxesPositions(copy);
    return true;
}

bool CScope::TraceUp(int trace)
{
    return ChangeRange(trace, EScopeRangeStep::Up);
}
bool CScope::TraceDown(int trace)
{
    return ChangeRange(trace, EScopeRangeStep::Down);
}
bool CScope::TraceInc(int trace)
{
    return ChangeRange(trace, EScopeRangeStep::Inc);
}
bool CScope::TraceDec(int trace)
{
    return ChangeRange(trace, EScopeRangeStep::Dec);
}

void CScope::SetCursorLimits(float upper, float lower)
{
    m_CursorUpper = upper;
    m_CursorLower = lower;
    // Cursors already placed are clamped again, or they could stay outside the new limits until
    // moved.
    for (auto& c : m_Cursors) c->m_Pos = ClampScopeCursor(c->m_Pos, upper, lower);
    update();
}

// The returned index stays valid until RemoveAllCursors, because cursors are only appended or
// removed all together.
int CScope::AddCursor(float pos, COLORREF colour, int penStyle, int penWidth, bool movable, bool visible)
{
    m_Cursors.push_back(std::make_unique<CScopeCursor>(ClampScopeCursor(pos, m_CursorUpper, m_CursorLower), colour,
                                                       penStyle, penWidth, movable, visible));
    update();
    return int(m_Cursors.size()) - 1;
}

void CScope::SetCursorPos(int index, float pos)
{
    if (index < 0 || index >= int(m_Cursors.size())) return;
    m_Cursors[std::size_t(index)]->m_Pos = ClampScopeCursor(pos, m_CursorUpper, m_CursorLower);
    update();
}

float CScope::GetCursorPos(int index) const
{
    return index >= 0 && index < int(m_Cursors.size()) ? m_Cursors[std::size_t(index)]->m_Pos : 0.0f;
}

void CScope::RemoveAllCursors()
{
    m_Cursors.clear();
    // A drag in progress is dropped too, otherwise the next release would index the emptied list.
    m_DraggedCursor = -1;
    update();
}

// Scaling by m_cx - 1 puts 1.0 on the last column: in a width of 201, 0.5 gives 100 and 1.0 gives
// 200. The index is not checked, so callers must pass a valid one.
int CScope::CursorX(int index) const
{
    return RoundFloatToInt(float(m_cx - 1) * m_Cursors[std::size_t(index)]->m_Pos);
}

void CScope::StartBandSelection()
{
    m_MouseMode = 1;
}

void CScope::GetSelectionFractions(float* top, float* left, float* bottom, float* right) const
{
    // At least 1, to avoid dividing by zero. A band at row 50 of a window 200 high gives top 0.25
    // and bottom 60 / 200 = 0.3.
    const float w = float(std::max(width(), 1)), h = float(std::max(height(), 1));
    *top = float(m_BandRect.top()) / h;
    *bottom = float(m_BandRect.top() + m_BandRect.height()) / h;
    *left = float(m_BandRect.left()) / w;
    *right = float(m_BandRect.left() + m_BandRect.width()) / w;
}

bool CScope::CopyToClipboard()
{
    CopyImageToClipboard(RenderImage());
    return true;
}

QImage CScope::RenderImage()
{
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    Paint(dc);
    return image;
}

void CScope::Paint(QPainter& dc) const
{
    if (!m_Bitmap.isNull()) dc.drawImage(0, 0, m_Bitmap);
    for (std::size_t i = 0; i < m_Cursors.size(); ++i) {
        const CScopeCursor& c = *m_Cursors[i];
        dc.setPen(GraphPen(c.m_PenStyle, c.m_PenWidth, c.m_Colour));
        const int x = CursorX(int(i));
        dc.drawLine(x, 0, x, m_cy);
    }
    // What the mouse drags is drawn over the picture: the dropped position of a cursor, the band.
    if (m_DraggedCursor >= 0) {
        dc.setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc.drawLine(m_DragX, 0, m_DragX, m_cy);
    }
    if (m_MouseMode == 2) {
        dc.setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc.setBrush(Qt::NoBrush);
        // A one-pixel outline extends one column and row past the rectangle's size, so shrinking
        // it keeps the frame inside the band.
        dc.drawRect(m_BandRect.adjusted(0, 0, -1, -1));
    }
}

void CScope::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), Qt::white);
    Paint(dc);
}

void CScope::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_cx = width();
    m_cy = height();
    // A QImage with a zero side is null, hence the minimum of 1.
    m_Bitmap = QImage(std::max(m_cx, 1), std::max(m_cy, 1), QImage::Format_RGB32);
    m_Bitmap.fill(Qt::white);
    SetVerticalAxesPositions(m_mfAxesScl);
    // Queued, so the owner redraws from the event loop after this resize has been handled, into
    // the new picture.
    QMetaObject::invokeMethod(this, &CScope::NeedData, Qt::QueuedConnection);
}

void CScope::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    const QPoint p = e->position().toPoint();
    if (m_MouseMode == 1) {
        setCursor(Qt::CrossCursor);
        m_BandStart = p;
        m_BandRect = QRect(p.x(), p.y(), 1, 10);
        m_MouseMode = 2;
        update();
        return;
    }
    if (m_MouseMode != 0) return;
    // Searching from the last cursor back picks the one painted on top when several overlap. A
    // press up to 8 pixels from the line counts.
    for (int i = int(m_Cursors.size()) - 1; i >= 0; --i) {
        if (std::abs(CursorX(i) - p.x()) < 9 && m_Cursors[std::size_t(i)]->m_bMovable) {
            m_DraggedCursor = i;
            break;
        }
    }
    if (m_DraggedCursor < 0) return QWidget::mousePressEvent(e);
    setCursor(Qt::UpArrowCursor);
    m_DragX = p.x();
    update();
}

void CScope::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (m_MouseMode == 2) {
        // The band keeps its height; only its horizontal extent follows the mouse, within the window.
        const int x = std::clamp(p.x(), 0, std::max(m_cx - 1, 0));
        m_BandRect = QRect(std::min(m_BandStart.x(), x), m_BandStart.y(), std::abs(x - m_BandStart.x()), 10);
        update();
    } else if (m_DraggedCursor >= 0) {
        // The pointer stays within the cursor limits, as the drag is confined to them.
        const int lo = RoundFloatToInt(float(m_cx) * m_CursorLower), hi = RoundFloatToInt(float(m_cx) * m_CursorUpper);
        // With a width of 200 and limits 0.25 and 0.75 the line stays within columns 50 to 149.
        // The inner max keeps the clamp's bounds in order when the limits coincide.
        m_DragX = std::clamp(p.x(), lo, std::max(lo, hi - 1));
        update();
    }
}

void CScope::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    if (m_MouseMode == 2) {
        mouseMoveEvent(e);
        // The mode is reset before the signal, so a handler can start another selection;
        // m_BandRect stays readable.
        m_MouseMode = 0;
        unsetCursor();
        update();
        emit FocusRectEnded();
        return;
    }
    if (m_DraggedCursor < 0) return;
    mouseMoveEvent(e);
    const int i = m_DraggedCursor;
    // Cleared before the signal, so a handler finds the drag finished.
    m_DraggedCursor = -1;
    unsetCursor();
    // Reverses CursorX: column 100 in a width of 201 becomes 0.5.
    m_Cursors[std::size_t(i)]->m_Pos =
        ClampScopeCursor(float(m_DragX) / float(std::max(m_cx - 1, 1)), m_CursorUpper, m_CursorLower);
    update();
    emit VCursorChanged(i);
}
