/*
 * Paints a window and its exported pictures through the virtual Draw, and turns mouse events into
 * signals for the owner. A drag runs from BeginDrag, which grabs the mouse, to ReleaseDrag, called
 * on a left or right button release; m_bCapture marks the time between.
 */
#include "graphs/Drawable.h"

#include <QFont>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

#include "graphs/GraphExportFiles.h"

// Without tracking, Qt sends moves just while a button is down, and GraphMousePos would miss plain
// hovering.
CDrawable::CDrawable(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void CDrawable::AddText(const QString& text, COLORREF colour, int pointSize, int position, bool italic, int weight)
{
    m_TextItems.push_back({text, colour, pointSize, weight, italic, position});
    update();
}

void CDrawable::ClearText()
{
    m_TextItems.clear();
    update();
}

void CDrawable::BeginDrag()
{
    m_bCapture = 1;
    grabMouse();
}

void CDrawable::ReleaseDrag()
{
    // Also runs on right releases with no drag, hence the checks: the owner's cursor shape is
    // reset just when a drag was on.
    if (QWidget::mouseGrabber() == this) releaseMouse();
    if (m_bCapture) unsetCursor();
    m_bCapture = 0;
}

bool CDrawable::CopyAsMetafile(const QString& path)
{
    const auto draw = [this](QPainter& dc) { Draw(dc); };
    if (path.isEmpty()) return CopyPictureToClipboard(this, draw);
    return WritePictureFile(this, draw, path);
}

QFont CDrawable::ItemFont(const QPainter& dc, int pointSize, int weight, bool italic, int& pixelHeight)
{
    const int dpi = dc.device() ? dc.device()->logicalDpiY() : 96;
    // Points to pixels, with 36 added to round to nearest: 11 points at 96 dpi give (1056 + 36) /
    // 72 = 15.
    pixelHeight = (pointSize * dpi + 36) / 72;
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, pixelHeight));
    if (weight > 0) font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setItalic(italic);
    return font;
}

void CDrawable::Draw(QPainter& dc)
{
    const int w = width(), h = height();
    for (const TextItem& t : m_TextItems) {
        dc.save();
        int fh = 0;
        dc.setFont(ItemFont(dc, t.pointSize, t.weight, t.italic, fh));
        dc.setPen(QColor(GetRValue(t.colour), GetGValue(t.colour), GetBValue(t.colour)));
        // Centred on x; the text's top at y.
        const int y = t.position == 1 ? h / 2 : h - 2 * fh;
        const int tw = dc.fontMetrics().horizontalAdvance(t.text);
        // drawText takes the baseline, so the ascent is added to the top y.
        dc.drawText(w / 2 - tw / 2, y + dc.fontMetrics().ascent(), t.text);
        dc.restore();
    }
}

void CDrawable::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    // Filled here and not in Draw, so this white isn't part of an exported picture.
    dc.fillRect(rect(), Qt::white);
    Draw(dc);
}

void CDrawable::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) emit GraphLButtonDown(this, CPoint{e->position().toPoint().x(), e->position().toPoint().y()});
    QWidget::mousePressEvent(e);
}

void CDrawable::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // Emitted before the drag ends, so the handler still sees IsDragging() true. A right
        // release does the reverse: EscPressed comes after the drag is over.
        emit GraphLButtonUp(this, CPoint{p.x(), p.y()});
        if (m_bCapture == 1) ReleaseDrag();
    } else if (e->button() == Qt::RightButton) {
        ReleaseDrag();
        emit EscPressed();
    }
    QWidget::mouseReleaseEvent(e);
}

void CDrawable::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    emit GraphMousePos(this, CPoint{p.x(), p.y()});
    if (m_bCapture == 1) setCursor(Qt::CrossCursor);
    QWidget::mouseMoveEvent(e);
}

void CDrawable::leaveEvent(QEvent* e)
{
    emit GraphMouseLeave(this);
    QWidget::leaveEvent(e);
}
