#pragma once
// CTraceViewSuper: a list of traces of a main trace view drawn on top of each other over the view's
// time window on one vertical scale (that of the view's trace 0), with one trace of the list
// highlighted. A click picks the nearest trace and highlights it; two optional horizontal cursors
// mark a band of values, and the window lists the traces that reach beyond it. Like the trace clone
// it draws from the view's display envelope and never reads samples. The cycle view uses it.
//
// Notices to the owner: MousePosition while the mouse moves over it, MouseLeft when it leaves,
// TracePicked with the list position of a trace picked by a click.
#include <QPointer>
#include <QWidget>
#include <vector>

#include "kit/DragLine.h"
#include "platform/GdiTypes.h"

class CSkelmora;
class QPainter;

class CTraceViewSuper : public QWidget {
    Q_OBJECT
public:
    explicit CTraceViewSuper(QWidget* parent = nullptr);

    void SetData(const std::vector<int>& traces, int highlight, COLORREF highlightColour, COLORREF otherColour,
                 CSkelmora* view);
    void SetTraces(const std::vector<int>& traces, int highlight);
    void SetHighlight(int position);
    int GetHighlight() const { return m_Highlight; }
    void SetHighlightColour(COLORREF colour);
    void SetOtherColour(COLORREF colour);
    void SetThick(bool thick);
    bool IsThick() const { return m_bThick; }
    // Forgets the view and the traces.
    void Clear();
    const std::vector<int>& GetTraces() const { return m_Traces; }

    // (time in ms, value) of a client point.
    std::pair<double, double> PixelToData(int x, int y) const;
    // Both cursors shown (at a third and two thirds of the range) or hidden.
    void ShowCursors(bool show);
    bool CursorsShown() const { return m_Cursor1.m_bVisible; }
    float GetCursorLevel(int i) const { return i == 0 ? m_Cursor1.m_RelPos : m_Cursor2.m_RelPos; }
    void SetCursorLevel(int i, float level);
    int GetCursorRow(int i) const { return i == 0 ? m_Cursor1.m_nPixelPos : m_Cursor2.m_nPixelPos; }
    // The listed traces that reach the upper cursor's level or beyond, or the lower one's or below.
    std::vector<int> GetTracesCrossingCursors() const;
    // The row of a value on the shared scale.
    int ValueToY(float v) const;

    // Drawn in their own document colours (the owner redraws after setting them).
    bool m_bHighlightOwnColour = true;
    bool m_bOthersOwnColour = false;

signals:
    void MousePosition(QPoint point);
    void MouseLeft();
    void TracePicked(int position);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void Paint(QPainter& dc);
    void DrawTrace(QPainter& dc, int trace, COLORREF colour, int width) const;
    void TakeScale();

    std::vector<int> m_Traces;
    int m_Highlight = 0;
    COLORREF m_HighlightColour = 0x0000FF;
    COLORREF m_OtherColour = 0x202020;
    QPointer<CSkelmora> m_pView;
    bool m_bThick = true;
    float m_AxisMax = 1.0f;
    float m_AxisMin = -1.0f;
    const CDragLine* m_pDragged = nullptr;   // its pixel row follows the mouse, not its level
    CDragLine m_Cursor1{0.0f, false, 0x000000, 0, 1, true, false};
    CDragLine m_Cursor2{0.0f, false, 0x000000, 0, 1, true, false};
};
