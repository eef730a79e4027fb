/*
 * Shows, moves and hides an inverted tick by asking the window for repaints; the pixels themselves
 * change only in Draw.
 */
#include "graphs/XorTick.h"

#include <QPainter>
#include <QWidget>

void CXorTick::Invalidate() const
{
    // Repaints x - 2 to x + 2 and y - 11 to y + 11, a margin around the tick's 2 x 21 pixels.
    if (m_pWindow && m_Position.x() != -1) m_pWindow->update(QRect(m_Position.x() - 2, m_Position.y() - 11, 5, 23));
}

void CXorTick::Move(int x, int y)
{
    if (x != -1) {
        if (QPoint(x, y) == m_Position) return;
        Invalidate();
        m_Position = QPoint(x, y);
        Invalidate();
    } else {
        Invalidate();
        m_Position.setX(-1);
    }
}

void CXorTick::Draw(QPainter& dc) const
{
    if (m_Position.x() == -1) return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Two pixel columns, x and x + 1, from y - 10 to y + 10.
    dc.fillRect(QRect(m_Position.x(), m_Position.y() - 10, 2, 21), Qt::white);
    dc.restore();
}
