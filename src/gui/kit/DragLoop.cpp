/*
 * Runs a mouse drag as a nested event loop. Begin grabs the mouse, puts up the overlay and cursor
 * and filters the application's events; Run then blocks while eventFilter turns the window's mouse
 * events into handler calls, until End stops the loop. The destructor undoes what Begin set up, so
 * the loop object must outlive the drag. Handlers draw feedback through the overlay, whose setters
 * store the new state and ask for a repaint.
 */
#include "kit/DragLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "kit/TrackCursor.h"

CDragOverlay::CDragOverlay(QWidget* window) : QWidget(window)
{
    // The overlay covers the whole window, so it must take neither the mouse nor the focus from
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    raise();
    show();
}

void CDragOverlay::SetFocusRect(const CRect* rect)
{
    m_bRect = rect != nullptr;
    if (rect) m_Rect = *rect;
    update();
}

void CDragOverlay::SetPath(const std::vector<CPoint>* path)
{
    if (path) m_Path = *path;
    else m_Path.clear();
    update();
}

void CDragOverlay::SetLine(bool shown, bool vertical, int pixel, const CRect& extent)
{
    m_bLine = shown;
    m_bVertical = vertical;
    m_nPixel = pixel;
    m_Extent = extent;
    update();
}

void CDragOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Dotted in black over white, so the feedback shows on any background.
    auto dotted = [&p](auto draw) {
        p.setPen(QPen(Qt::white, 1));
        draw();
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        draw();
    };
    // The extra pixel is taken off because a one-pixel pen draws on both edges: left 10 and right
    // 20 give a width of 9 and cover pixels 10 to 19.
    if (m_bRect && m_Rect.Width() > 0 && m_Rect.Height() > 0)
        dotted([&] { p.drawRect(m_Rect.left, m_Rect.top, m_Rect.Width() - 1, m_Rect.Height() - 1); });
    if (m_Path.size() > 1) {
        p.setPen(Qt::black);
        for (std::size_t i = 1; i < m_Path.size(); ++i)
            p.drawLine(m_Path[i - 1].x, m_Path[i - 1].y, m_Path[i].x, m_Path[i].y);
    }
    if (m_bLine) {
        dotted([&] {
            if (m_bVertical) p.drawLine(m_nPixel, m_Extent.top, m_nPixel, m_Extent.bottom - 1);
            else p.drawLine(m_Extent.left, m_nPixel, m_Extent.right - 1, m_nPixel);
        });
    }
}

CDragLoop::CDragLoop(QWidget* window, const CRect& bounds, int cursorId) : m_pWindow(window), m_nCursor(cursorId)
{
    if (window) {
        const bool empty = bounds.Width() <= 0 || bounds.Height() <= 0;
        m_Bounds = empty ? CRect(0, 0, window->width(), window->height()) : bounds;
    }
    m_Clamp = m_Bounds;
}

CDragLoop::~CDragLoop()
{
    qApp->removeEventFilter(this);
    // The overlay is the window's child, so it may have gone with the window already; the QPointer
    // is null then.
    if (m_pOverlay) delete m_pOverlay.data();
    // Another widget may hold the mouse by now, and its grab must be left alone.
    if (m_bGrabbed && m_pWindow && QWidget::mouseGrabber() == m_pWindow) m_pWindow->releaseMouse();
    if (m_bCursorSet) QApplication::restoreOverrideCursor();
}

bool CDragLoop::Begin()
{
    // A grab by this same window counts too, so drags can't nest.
    if (!m_pWindow || QWidget::mouseGrabber()) return false;
    m_pWindow->grabMouse();
    m_bGrabbed = true;
    m_pOverlay = new CDragOverlay(m_pWindow);
    if (m_nCursor) {
        QApplication::setOverrideCursor(CursorFromId(m_nCursor));
        m_bCursorSet = true;
    }
    // Filtering the whole application catches Escape whichever widget has the focus.
    qApp->installEventFilter(this);
    return true;
}

CPoint CDragLoop::Clamp(const QPointF& p) const
{
    // Right and bottom are exclusive: with bounds 0 to 200, 250.7 becomes 199 and -0.5 becomes 0.
    // The inner max keeps the upper limit from falling below the lower one for an empty rectangle,
    // which std::clamp does not allow.
    const int x = std::clamp(int(std::floor(p.x())), m_Clamp.left, std::max(m_Clamp.left, m_Clamp.right - 1));
    const int y = std::clamp(int(std::floor(p.y())), m_Clamp.top, std::max(m_Clamp.top, m_Clamp.bottom - 1));
    return {x, y};
}

bool CDragLoop::Run()
{
    if (!m_bGrabbed) return false;
    m_bRunning = true;
    m_Loop.exec();
    m_bRunning = false;
    return !m_bCancelled;
}

void CDragLoop::End(bool cancelled)
{
    // Clearing m_bRunning at once keeps events that arrive before exec returns away from the
    // handlers.
    m_bCancelled = cancelled;
    if (m_bRunning) m_Loop.exit();
    m_bRunning = false;
}

bool CDragLoop::eventFilter(QObject* watched, QEvent* e)
{
    const QEvent::Type t = e->type();
    // Escape belongs to the drag as long as it holds the mouse, also when the loop has been told to end
    // but has not returned yet: it must not reach the window and close it.
    if (t == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && m_bGrabbed) {
        if (m_bRunning) End(true);
        return true;
    }
    if (!m_bRunning) return false;
    // The window was destroyed during the drag, so there is nothing left to track.
    if (!m_pWindow) {
        End(true);
        return false;
    }
    if (watched != m_pWindow.data()) return false;
    bool handled = true;
    bool ended = false;
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            End(true);
            return true;
        }
        if (m->button() == Qt::LeftButton && m_OnLeftDown) ended = m_OnLeftDown(Clamp(m->position()));
    } else if (t == QEvent::MouseMove) {
        if (m_OnMove) ended = m_OnMove(Clamp(static_cast<QMouseEvent*>(e)->position()));
    } else if (t == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && m_OnLeftUp) ended = m_OnLeftUp(Clamp(m->position()));
    } else {
        handled = false;
    }
    // Losing the mouse is noticed at the window's next mouse event and is not a cancel, so Run
    // returns true.
    if (ended) End(false);
    else if (handled && QWidget::mouseGrabber() != m_pWindow) End(false);   // another window took the mouse
    return handled;
}
