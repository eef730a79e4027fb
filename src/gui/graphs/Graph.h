#pragma once
// CGraph: the base of the 2-D graph windows (XY graph, histograms, raster plot). It owns a plot
// area with fixed margins, an x axis, a first and an optional second y axis whose limits show in six
// small edit boxes the user can type into (ids 5001 y max, 5002 y min, 5003 x min, 5004 x max,
// 5005 second-y max, 5006 second-y min), draggable cursor lines, a selection (a movable rectangle or
// a freehand outline) and picture exports. It draws the frame of a graph (brackets, ticks, grid,
// labels, captions, cursors, selection); the subclasses draw their content in DrawGraph after the
// base, clipped to the plot.
//
// One drawing routine, DrawGraph(QPainter&), paints the window and every picture export: PNG and
// the clipboard's bitmap are the window's pixels; the enhanced metafile (and SVG) record DrawGraph,
// which then writes the six limit values as text beside the brackets.
//
// It tells its parent through signals, called directly (the window messages they stand for are
// sent): mouse moves and leaving, presses that hit no cursor, cursor drags and tracker moves.
#include <QBrush>
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <utility>
#include <vector>

#include "platform/GdiTypes.h"
#include "graphs/GraphAxes.h"
#include "graphs/GraphGeometry.h"
#include "graphs/RectTracker.h"
#include "kit/DragLine.h"

class CDataExchange;
class CDoubleEdit;
class QPainter;

class CGraph : public QWidget {
    Q_OBJECT
public:
    explicit CGraph(QWidget* parent = nullptr);
    ~CGraph() override;

    // ---- Configuration (the first two before the graph is laid out) ----
    void SetHasY2Axis(int hasY2);
    int HasY2Axis() const { return m_bHasY2; }
    void SetStackedAxes(int stacked);
    int IsStacked() const { return m_Axes.IsStacked(); }
    void ShowGrid(int show);
    int IsGridShown() const { return m_bGridShown; }
    void SetXLabel(const QString& s);
    void SetYLabel(const QString& s);
    void SetY2Label(const QString& s);
    void SetTopCaption(const QString& s);
    void SetCaption(const QString& s);
    const QString& Caption() const { return m_Caption; }
    // Where the caption is drawn in the window.
    QRect CaptionRect() const;
    void SetAxes(double xmin, double xmax, double ymin, double ymax, const QString& xlabel, const QString& ylabel);
    void SetEditsDefaultBackground(bool useDefault);

    // ---- Limits: locks, bounds and rounding modes apply ----
    void SetXMin(double v) { SetLimit(kXMin, v); }
    void SetXMax(double v) { SetLimit(kXMax, v); }
    void SetYMin(double v) { SetLimit(kYMin, v); }
    void SetYMax(double v) { SetLimit(kYMax, v); }
    void SetY2Min(double v) { SetLimit(kY2Min, v); }
    void SetY2Max(double v) { SetLimit(kY2Max, v); }
    double GetXMin() const { return m_Axes.GetXMin(); }
    double GetXMax() const { return m_Axes.GetXMax(); }
    double GetYMin() const { return m_Axes.GetYMin(); }   // effective (stacked: less the y range)
    double GetYMax() const { return m_Axes.GetYMax(); }
    double GetY2Min() const { return m_Axes.GetY2Min(); }
    double GetY2Max() const { return m_Axes.GetY2Max(); }
    double GetXRange() const { return m_Axes.GetXRange(); }
    double GetYRange() const { return m_Axes.GetYRange(); }
    double GetY2Range() const { return m_Axes.GetY2Range(); }
    void SetXLowerBound(double v) { m_Axes.SetLowerBound(0, v); }
    void SetXUpperBound(double v) { m_Axes.SetUpperBound(0, v); }
    void SetYLowerBound(double v) { m_Axes.SetLowerBound(1, v); }
    void SetYUpperBound(double v) { m_Axes.SetUpperBound(1, v); }
    void SetY2LowerBound(double v) { m_Axes.SetLowerBound(2, v); }
    void SetXRounding(int mode);
    void SetXDecimals(int decimals);

    // ---- Locks and auto-scaling ----
    void LockXMin(int lock) { Lock(kXMin, lock); }
    void LockXMax(int lock) { Lock(kXMax, lock); }
    void LockYMin(int lock) { Lock(kYMin, lock); }
    void LockYMax(int lock) { Lock(kYMax, lock); }
    void LockY2Min(int lock);
    int IsXMinLocked() const { return m_Axes.IsLocked(kXMin); }
    int IsXMaxLocked() const { return m_Axes.IsLocked(kXMax); }
    int IsYMinLocked() const { return m_Axes.IsLocked(kYMin); }
    int IsYMaxLocked() const { return m_Axes.IsLocked(kYMax); }
    void SetAutoScaleY(int on);
    void SetAutoScaleY2(int on);
    int IsAutoScaleX() const { return m_bAutoScaleX; }
    int IsAutoScaleY() const { return m_bAutoScaleY; }
    int IsAutoScaleY2() const { return m_bAutoScaleY2; }
    void SetXMaxEditReadOnly(int readOnly);
    void SetXMinEditReadOnly(int readOnly);

    // ---- Mapping ----
    bool IsInPlotArea(CPoint p) const;
    // For a graph without second axis and stacked layout.
    std::pair<double, double> ClientToData(CPoint p) const;
    void ClientToDataWithY2(const CPoint* p, double* x, double* y, double* y2) const;
    CRect GetPlotRect() const { return GraphPlotRect(width(), height(), m_bHasY2 != 0); }
    // Pixels per data unit, as the last drawing left them.
    const SGraphScales& GetScales() const { return m_Scales; }
    const CGraphAxes& Axes() const { return m_Axes; }

    // ---- The subclasses' part ----
    virtual bool CopyDataToClipboard() = 0;
    virtual void DrawGraph(QPainter& dc);
    virtual void AutoScaleY() = 0;
    virtual void AutoScaleY2() {}
    virtual void SetAutoScaleX(int on, int notify) = 0;
    // Asks for a text file and writes the data text into it; false when the graph has none.
    virtual bool SaveDataAsText() { return false; }

    // ---- Cursors (m_nParam1 of a cursor record is its pen style, m_nParam2 its pen width) ----
    void AddCursor(bool vertical, float value, COLORREF colour, int penStyle, int penWidth, bool enabled, bool visible,
                   bool secondAxis);
    void AddCursorQuiet(CDragLine line);
    void RemoveVertCursor(int i);
    void RemoveHorzCursor(int i);
    void ClearVertCursors();
    void ClearHorzCursors();
    void ClearCursors();
    void SetVertCursorPos(int i, float value);
    void SetHorzCursorPos(int i, float value);
    void SetY2HorzCursorPos(int i, float value);
    int GetNumVertCursors() const { return int(m_VertCursors.size()); }
    float GetVertCursorPos(int i) const { return m_VertCursors.at(std::size_t(i)).m_RelPos; }
    int GetNumHorzCursors() const { return int(m_HorzCursors.size()); }
    float GetHorzCursorPos(int i) const { return m_HorzCursors.at(std::size_t(i)).m_RelPos; }
    float GetY2HorzCursorPos(int i) const { return m_Y2HorzCursors.at(std::size_t(i)).m_RelPos; }
    void SetVertCursorLimits(float upper, float lower);
    void SetHorzCursorLimits(float upper, float lower, bool secondAxis);
    float ClampVertCursorPos(float v) const;
    float ClampHorzCursorPos(float v, bool secondAxis) const;
    int HitTestVertCursor(int x, int y) const;
    int HitTestHorzCursor(int x, int y, bool secondAxis) const;
    void DrawCursors(QPainter& dc);

    // ---- Selection and modal drags ----
    // A press of the left button that the parent handles (GraphLButtonDown) starts these drags at
    // the pressed point; called at any other time they wait for the press.
    std::pair<double, double> TrackDataLine();
    std::pair<double, double> TrackDataLineVert();
    bool TrackSelectionRect();
    bool SelectRegion();
    bool TrackRubberBand();
    void ClearSelectionRect();
    bool HasSelOutline() const { return !m_SelOutline.empty(); }
    void GetSelectionBounds(CRect* r) const;
    const std::vector<CPoint>& GetSelOutline() const { return m_SelOutline; }
    bool IsTrackerShown() const { return m_bTrackerShown; }
    const CRectTracker& Tracker() const { return m_Tracker; }

    // ---- Pictures and the clipboard ----
    // Ctrl: the vector picture; else Alt: the data as text; else the bitmap.
    void OnCopy();
    void OnCopy(Qt::KeyboardModifiers keys);
    bool CopyBitmapToClipboard();
    bool CopyImageToClipboard();
    // The vector picture: to the clipboard with an empty name, else into that file (an enhanced
    // metafile; SVG when the name ends ".svg").
    bool CopyImageWithTitle(const QString& name);
    // Asks for a file and records the picture into it.
    bool SaveImage();
    // Asks for a ".png" file and saves the window's pixels.
    bool SaveImageAsPng();
    // The window's pixels with a one-pixel border, as the bitmap copy and PNG take them.
    QImage GrabImage();

    // ---- Edit boxes ----
    CDoubleEdit* Edit(int id) const;
    // Moves the limits into the edit boxes (false) or reads them back (true; false on a refusal).
    bool UpdateData(bool saveAndValidate);

signals:
    void GraphMousePos(CGraph* graph, CPoint p);
    void GraphMouseLeave(CGraph* graph);
    void GraphLButtonDown(CGraph* graph, CPoint p);
    void GraphRButtonDown(CGraph* graph, CPoint p);
    // A vertical cursor was dragged to a new place.
    void GraphVCursorMoved(int index, CDragLine* cursor);
    // A horizontal cursor was dragged (secondAxis: one of the second axis' cursors).
    void GraphVCursor2Moved(int index, CDragLine* cursor, bool secondAxis);
    // The selection rectangle was moved or resized.
    void GraphLButtonNotify(CGraph* graph, CPoint p);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

    // The limit edits: a subclass handles the focus leaving an edit (with its control id).
    virtual void OnEditLostFocus(int id) { (void)id; }
    virtual void DoDataExchange(CDataExchange* pDX);
    void OnTabInEdit(int backwards, int id);
    // Recomputes the plot rectangle and places edits and label anchors.
    void OnSize();
    // The layout for the current size (a hidden window gets no resize events until it is shown, but
    // may still be drawn into an image or a file).
    void EnsureLayout();

    void SetLimit(EGraphLimit which, double v);
    void Lock(EGraphLimit which, int lock);
    // Read-only states of the four first-axis edits from the locks and auto-scale flags.
    void SetEditReadOnly(int id, bool readOnly);
    void InvalidatePlot(int grow = 0, int extraBelow = 0);
    // Pixel of a first-axis horizontal cursor value, of a second-axis value.
    CRect SecondAxisRect() const;

    CGraphAxes m_Axes;
    int m_bHasY2 = 0;
    int m_bGridShown = 1;
    int m_bAutoScaleX = 0;
    int m_bAutoScaleY = 0;
    int m_bAutoScaleY2 = 0;
    int m_nGridLines = 5;
    int m_bYMiddleTick = 1;
    SGraphScales m_Scales;
    CRect m_rcPlot;
    QSize m_LaidOut;
    std::array<int, 3> m_nDecimals{-1, -1, -1};
    QString m_XLabel, m_YLabel, m_Y2Label, m_TopCaption, m_Caption;
    CPoint m_XLabelAnchor, m_YLabelAnchor, m_Y2LabelAnchor;

    CRectTracker m_Tracker;
    bool m_bTrackerShown = false;
    std::vector<CPoint> m_SelOutline;
    std::vector<CDragLine> m_VertCursors, m_HorzCursors, m_Y2HorzCursors;
    // Position limits of the three cursor lists: (upper, lower).
    std::array<std::pair<float, float>, 3> m_CursorLimits;

private:
    std::array<CDoubleEdit*, 6> m_pEdits{};   // by id - 5001
    QBrush m_Brush;
    // The press being handled (the modal drags started from it begin there).
    bool m_bInPress = false;
    CPoint m_PressPoint;

    CRect TrackBand(int mode);
    void PaintSelection(QPainter& dc);
    bool CursorDrag(std::vector<CDragLine>& list, int index, int kind);
};

// Moves the focus from a graph's edit to the next (or previous) enabled control outside the graph.
void TabOutOfGraph(QWidget& graph, QWidget* from, bool backwards);
