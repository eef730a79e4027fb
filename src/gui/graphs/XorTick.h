#pragma once
// CXorTick: marks one point of a window with a short vertical tick (20 pixels high, 2 wide) drawn
// by inverting the pixels under it, so that the picture under it shows through changed and comes
// back when the tick moves. The window calls Draw at the end of its painting; Move repaints the old
// and the new place. x = -1 hides the tick.
#include <QPoint>

class QPainter;
class QWidget;

class CXorTick {
public:
    explicit CXorTick(QWidget* window) : m_pWindow(window) {}

    // Moves the tick to (x, y) or, with x = -1, hides it; the same point changes nothing.
    void Move(int x, int y);
    QPoint Position() const { return m_Position; }
    bool IsShown() const { return m_Position.x() != -1; }
    // Inverts the tick's pixels in dc (a raster device: a widget's backing store or an image).
    void Draw(QPainter& dc) const;

private:
    void Invalidate() const;

    QPoint m_Position{-1, 0};
    QWidget* m_pWindow;
};
