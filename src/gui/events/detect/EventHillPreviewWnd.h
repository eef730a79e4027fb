#pragma once
// CEventHillPreviewWnd: the hill-valley dialog's preview of the visible stretch of the parent trace:
// the samples in light grey, the outline of the merged hills, the events the settings would give
// (red brackets and red trace), a draggable line at the absolute peak level and bars for the merge,
// molehill and duration thresholds. Its owner gives it the data and may ask the user to drag a box,
// whose height (trace units) or width (samples) becomes a threshold.
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class CEventHillAnalysisSettings;
class QPainter;

class CEventHillPreviewWnd : public QWidget {
    Q_OBJECT
public:
    // The colour the preview marks with: 0 merge, 1 molehill, 2 absolute level, 3 minimum and 4
    // maximum duration.
    static QColor MarkColour(int mark);
    explicit CEventHillPreviewWnd(QWidget* parent = nullptr);

    // The drawn data (offsets into samples; entries outside it are left out), the thresholds and the
    // vertical axis limits of the parent trace.
    void SetData(const std::vector<float>* samples, const std::vector<int>* outline,
                 const std::vector<std::pair<int, int>>* events, CEventHillAnalysisSettings* settings,
                 std::function<std::pair<float, float>()> axisLimits, std::function<double()> sampleInterval);
    void SetAbsLineDraggable(bool draggable) { m_bAbsDraggable = draggable; }
    bool IsAbsLineDraggable() const { return m_bAbsDraggable; }
    // The next box the user drags reports BoxDragged(kind, height in trace units, width in samples).
    void BeginDragBox(int kind);
    int DragBoxKind() const { return m_nBoxKind; }
    void Paint(QPainter& dc);
    // Pixel mapping of the last paint.
    int XOf(double offset) const;
    int YOf(float value) const;

signals:
    void AbsLineDragged();
    void BoxDragged(int kind, float height, float width);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void TakeScales();

    const std::vector<float>* m_pSamples = nullptr;
    const std::vector<int>* m_pOutline = nullptr;
    const std::vector<std::pair<int, int>>* m_pEvents = nullptr;
    CEventHillAnalysisSettings* m_pSettings = nullptr;
    std::function<std::pair<float, float>()> m_AxisLimits;
    std::function<double()> m_SampleInterval;
    float m_fAxisMin = 0.0f, m_fAxisMax = 1.0f;
    float m_fYScale = 1.0f, m_fXScale = 1.0f;
    int m_nClientHeight = 0;
    bool m_bAbsDraggable = true;
    bool m_bDraggingAbs = false;
    int m_nBoxKind = -1;
    QPoint m_BoxStart;
    bool m_bBoxing = false;
};
