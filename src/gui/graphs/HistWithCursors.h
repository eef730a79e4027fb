#pragma once
// CHistWithCursors: the histogram with cursors the user drags: vertical cursors at x values (bin
// boundaries, thresholds) and horizontal cursors at a count level (an expected count, a confidence
// limit). A horizontal cursor's level is a raw count whatever the draw style shows. When the user
// drops a cursor the owner is told with HistLineDragged (posted): i + 1 for vertical cursor i,
// -(i + 1) for horizontal cursor i.
#include <QPointer>
#include <vector>

#include "platform/GdiTypes.h"
#include "graphs/Hist.h"

class CDragOverlay;

struct cHistCursor {
    double m_Position = 0.0;     // x value, or count level
    COLORREF m_Colour = 0;
    int m_nPenStyle = 0;
    int m_nPenWidth = 0;
    bool m_bDraggable = false;
    bool m_bVisible = true;
};

class CHistWithCursors : public CHist {
    Q_OBJECT
public:
    explicit CHistWithCursors(QWidget* parent = nullptr);
    ~CHistWithCursors() override;

    void AddVertCursor(double position, COLORREF colour, int penStyle, int penWidth, bool draggable);
    void AddHorzCursor(double position, COLORREF colour, int penStyle, int penWidth, bool draggable);
    void ResetCursors();
    void RemoveAllVertCursors();
    void RemoveAllHorzCursors();
    // Indexes outside a list throw std::out_of_range.
    void RemoveVertCursor(int i);
    int GetNumVertCursors() const { return int(m_VertCursors.size()); }
    int GetNumHorzCursors() const { return int(m_HorzCursors.size()); }
    double GetVertCursorPos(int i) const { return m_VertCursors.at(std::size_t(i)).m_Position; }
    double GetHorzCursorPos(int i) const { return m_HorzCursors.at(std::size_t(i)).m_Position; }
    void SetVertCursorPos(int i, double position);
    void SetVertCursorColour(int i, COLORREF colour);
    void SetAllVertCursorsColour(COLORREF colour);
    // A hidden cursor is neither drawn nor hit.
    void SetVertCursorVisible(int i, bool visible);
    // 0 none, i + 1 vertical cursor i, -(i + 1) horizontal cursor i (horizontal ones tried first).
    int HitTestCursor(int x, int y) const;
    // Pixels of a cursor: x of a vertical one; y of a horizontal one, or none where the draw style
    // gives its level no line.
    int VertCursorPixel(const cHistCursor& c) const;
    bool HorzCursorPixel(const cHistCursor& c, int* y) const;
    int GetDragIndex() const { return m_nDragIndex; }

    void DrawGraph(QPainter& dc) override;

signals:
    void HistLineDragged(int index);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The histogram and its cursors, for the curves' subclass.
    void DrawWithCursors(QPainter& dc);

private:
    void EndDrag();

    std::vector<cHistCursor> m_VertCursors;
    std::vector<cHistCursor> m_HorzCursors;
    int m_nDragIndex = 0;
    int m_nDragPixel = 0;
    QPointer<CDragOverlay> m_pOverlay;
};
