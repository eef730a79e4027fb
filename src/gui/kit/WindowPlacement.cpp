#include "kit/WindowPlacement.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QScreen>
#include <QStyle>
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

namespace {

// Windows and dialogs, not menus, tool tips, floating tool bars or the like.
bool IsWindowOrDialog(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// The margins of window's frame: those the window manager gave it, or, before it has framed the
// window, those it gave the windows it has framed already (none without a manager).
QMargins FrameMargins(const QWidget* window)
{
    const auto margins = [](const QWidget* w) {
        const QRect f = w->frameGeometry(), g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    if (window->frameGeometry() != window->geometry()) return margins(window);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top->isVisible() && IsWindowOrDialog(top) && top->frameGeometry() != top->geometry())
            return margins(top);
    return {};
}

}   // namespace

int TitleBarWidth(const QWidget* window)
{
    if (!window) return 0;
    const QMargins m = FrameMargins(window);
    if (m.top() <= 0) return 0;
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The title in the bar's bold font, beside an icon and three buttons about as wide as the bar is
    // tall, with room to spare.
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 5 * m.top() + m.left() + m.right();
}

void FitTitleBar(QWidget* window)
{
    if (!window || !IsWindowOrDialog(window)) return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QMargins m = FrameMargins(window);
    int width = TitleBarWidth(window) - m.left() - m.right();
    if (screen) width = std::min(width, screen->availableGeometry().width() - m.left() - m.right());
    if (width <= window->width() || width > window->maximumWidth()) return;
    window->resize(width, window->height());
}

void PlaceNewWindow(QWidget* window)
{
    if (!window || !IsWindowOrDialog(window) || qobject_cast<QMainWindow*>(window)) return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->availableGeometry();
    // The frame's margins beside the client area. A window shows before the window manager frames it:
    // its frame is then taken to be the one the manager gave the other windows, and a move places
    // its client area, which the manager then frames where it stands.
    const bool unframed = window->frameGeometry() == window->geometry();
    const QMargins assumed = unframed ? FrameMargins(window) : QMargins();
    const QRect was = window->frameGeometry().marginsAdded(assumed);
    const int extraHeight = was.height() - window->height();
    QRect frame = was;
    int height = window->height();
    const QList<QWidget*> tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        auto* main = qobject_cast<QMainWindow*>(top);
        QWidget* bar = main && main->isVisible() ? main->menuWidget() : nullptr;
        if (!bar || !bar->isVisible()) continue;
        const QRect menus(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        if (!frame.intersects(menus)) continue;
        frame.moveTop(menus.bottom() + 1);
        if (frame.bottom() > s.bottom()) {
            const int room = s.bottom() - frame.top() + 1 - extraHeight;
            const int least = std::max(window->minimumHeight(), window->minimumSizeHint().height());
            if (room >= least) {
                height = room;
                frame.setHeight(room + extraHeight);
            } else {
                frame.moveBottom(s.bottom());
                frame.moveTop(std::max(frame.top(), s.top()));
            }
        }
    }
    const int step = std::max(16, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
    for (bool covered = true; covered;) {
        covered = false;
        for (QWidget* other : tops)
            if (other != window && other->isVisible() && IsWindowOrDialog(other) &&
                other->frameGeometry().topLeft() == frame.topLeft())
                covered = true;
        if (!covered || frame.right() + step > s.right() || frame.bottom() + step > s.bottom()) break;
        frame.translate(step, step);
    }
    if (height != window->height()) window->resize(window->width(), height);
    if (frame.topLeft() != was.topLeft()) window->move(frame.topLeft() + QPoint(assumed.left(), assumed.top()));
}
