#pragma once
// CTraceViewClone: a small window that repeats one trace of a main trace view exactly as the view
// shows it (its time window and axis limits), drawn from the view's display envelope so that it never
// reads the recording. It can bracket the events of one event channel along its top edge and draw
// horizontal level lines, which the user drags (ScopeCursorChanged tells the owner which one), and
// vertical time lines, which are only shown. The threshold dialog and the matrix view's cells use it.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "kit/DragLine.h"
#include "platform/GdiTypes.h"

class CEventChan;
class CSkelmora;
class QPainter;

// The events of chan in the view's time window as the clone marks them: a red bracket along the top
// of an area w pixels wide, from each event's start to its end (at least one pixel).
void DrawCloneEventMarks(QPainter& dc, const CSkelmora& view, const CEventChan& chan, int w);

class CTraceViewClone : public QWidget {
    Q_OBJECT
public:
    explicit CTraceViewClone(QWidget* parent = nullptr);
    ~CTraceViewClone() override;

    // The view repeated, its trace (-1: none) and the event channel marked (-1: none); redraws.
    void SetView(CSkelmora* view, int trace, int eventChan);
    // The same marking the events of a channel the caller owns (a detector's preview; null: none).
    void SetView(CSkelmora* view, int trace, const CEventChan* chan);
    CSkelmora* GetView() const { return m_pView.data(); }
    void SetUseTraceColour(bool use);
    void SetPenColour(COLORREF colour)
    {
        m_PenColour = colour;
        update();
    }

    // Lines: a level (horizontal) or a time in ms (vertical), in the order added.
    void AddHorzLine(float level, COLORREF colour, int penStyle, int penWidth, bool enabled, bool visible);
    void AddVertLine(float time, COLORREF colour, int penStyle, int penWidth, bool enabled, bool visible);
    // Deletes the vertical lines, keeps the horizontal ones.
    void DeleteVertLines();
    int GetNumLines() const { return int(m_Lines.size()); }
    float GetLineLevel(int i) const { return m_Lines.at(std::size_t(i))->m_RelPos; }
    void SetLineLevel(int i, float level);
    void SetLineVisible(int i, bool visible);
    void SetLineEnabled(int i, bool enabled) { m_Lines.at(std::size_t(i))->m_bEnabled = enabled; }
    // The pixel row of a horizontal line as last drawn.
    int GetLineRow(int i) const { return m_Lines.at(std::size_t(i))->m_nPixelPos; }

    // The column of a time within the view's window; -1 outside it.
    int TimeToX(double time) const;
    // The first horizontal, enabled and visible line within the hit margin of (x, y); -1 when none.
    int HitTestLine(int x, int y) const;
    // The row of a value on the view's axis of the trace.
    int ValueToY(float v) const;

    // The picture as painted (tests and screenshots).
    QImage RenderImage();

signals:
    void ScopeCursorChanged(int line);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Paint(QPainter& dc);
    bool HasTrace() const;

    bool m_bUseTraceColour = false;
    COLORREF m_PenColour = 0x000000;
    int m_Trace = -1;
    int m_EventChan = -1;
    const CEventChan* m_pOwnChan = nullptr;
    QPointer<CSkelmora> m_pView;
    float m_AxisMax = 1.0f;
    float m_AxisMin = -1.0f;
    std::vector<std::unique_ptr<CDragLine>> m_Lines;
    int m_DraggedLine =
        -1;   // its pixel row follows the mouse, not its level   // m_nParam1 pen style, m_nParam2 pen width
};
