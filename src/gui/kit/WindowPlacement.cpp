#include "kit/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void PlaceWindowBeside(QWidget* window, QWidget* anchor)
{
    if (!window || !anchor) return;
    const QRect beside = anchor->frameGeometry();
    QRect placed = window->frameGeometry();
    placed.moveTopLeft(QPoint(beside.right() + 1, beside.top()));
    const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->move(placed.topLeft());
        return;
    }
    const QRect s = screen->availableGeometry();
    if (placed.right() > s.right()) {
        QRect left = placed;
        left.moveRight(beside.left() - 1);
        if (left.left() >= s.left()) {
            placed = left;
        } else if (placed.width() + beside.width() <= s.width()) {
            // The two side by side fit the screen's width: the anchor moves left to make room.
            const int dx = s.right() - placed.right();
            anchor->move(anchor->pos() + QPoint(dx, 0));
            placed.translate(dx, 0);
        } else {
            placed.moveLeft(std::max(s.left(), s.right() - placed.width() + 1));
        }
    }
    placed.moveTop(std::max(s.top(), std::min(placed.top(), s.bottom() - placed.height() + 1)));
    window->move(placed.topLeft());
}
