#pragma once
// CDragLoop: the frame every drag tracker runs in. It grabs the mouse for the window, keeps the
// positions it reports inside the bounds (clamping instead of confining the pointer), shows the
// drag's feedback on a transparent overlay above the window (the window itself is never drawn on,
// so taking the feedback away restores it exactly), and runs a nested event loop until a handler
// ends it, Escape or the right button cancels it, or the window loses the mouse.
// Other windows keep painting and timers keep firing meanwhile.
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/Geometry.h"

// The feedback of a drag, painted over the window: a dotted focus rectangle, a free-hand path, a
// dotted line.
class CDragOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CDragOverlay(QWidget* window);

    void SetFocusRect(const CRect* rect);                 // null: none
    void SetPath(const std::vector<CPoint>* path);       // null: none
    void SetLine(bool shown, bool vertical, int pixel, const CRect& extent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_bRect = false;
    CRect m_Rect;
    std::vector<CPoint> m_Path;
    bool m_bLine = false;
    bool m_bVertical = false;
    int m_nPixel = 0;
    CRect m_Extent;
};

class CDragLoop : public QObject {
    Q_OBJECT
public:
    // bounds: client coordinates; an empty rectangle means the whole window. cursorId 0: unchanged.
    CDragLoop(QWidget* window, const CRect& bounds, int cursorId);
    ~CDragLoop() override;   // takes the overlay away, releases the mouse, restores the cursor

    // False (nothing started) when another window holds the mouse or there is no window.
    bool Begin();
    // Runs until a handler returns true, a cancel or the loss of the mouse. True unless cancelled.
    bool Run();

    // The handlers; each returns true to end the drag. Points are clamped into the bounds.
    std::function<bool(CPoint)> m_OnLeftDown;
    std::function<bool(CPoint)> m_OnMove;
    std::function<bool(CPoint)> m_OnLeftUp;

    CPoint Clamp(const QPointF& p) const;
    // Narrows the clamping rectangle (client coordinates, right and bottom exclusive).
    void SetClamp(const CRect& r) { m_Clamp = r; }
    const CRect& GetBounds() const { return m_Bounds; }
    CDragOverlay* Overlay() const { return m_pOverlay; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void End(bool cancelled);

    QPointer<QWidget> m_pWindow;
    CRect m_Bounds;
    CRect m_Clamp;
    int m_nCursor;
    bool m_bCursorSet = false;
    bool m_bGrabbed = false;
    bool m_bCancelled = false;
    bool m_bRunning = false;
    QEventLoop m_Loop;
    QPointer<CDragOverlay> m_pOverlay;
};
