#pragma once
// CBufferDC: the painter of a window's paint handler. Qt paints every widget into its backing store
// and shows the finished picture at once, so painting through it never flickers; the class keeps the
// client rectangle at hand for the drawing code.
#include <QPainter>
#include <QWidget>

class CBufferDC : public QPainter {
public:
    // Only inside the window's paintEvent.
    explicit CBufferDC(QWidget* window) : QPainter(window), m_rcClient(window->rect()) {}

    const QRect& GetClientRect() const { return m_rcClient; }

private:
    QRect m_rcClient;
};
