#pragma once
// CGLScatterGraph: a cloud of 3-D points inside the axes box, each point in its own colour (or its
// group's), optionally joined into line runs, clipped to axis ranges that can follow the data
// (5 significant digits). The arrays belong to the owner, who keeps them alive and unchanged while
// the graph can paint and calls ClearData before freeing them.
// CGLSelectableScatterGraph adds a free-hand lasso, the points inside it, the zoom to them and the
// nearest point under a click, all computed from the CPU projection of the points.
#include <vector>

#include "graphs/Gl3DScatter.h"
#include "graphs/gl/GLRotatable.h"

class CGLScatterGraph : public CGLRotatable {
    Q_OBJECT
public:
    explicit CGLScatterGraph(QWidget* parent = nullptr);

    void SetPoints(int count, const float* xyz, const COLORREF* colours, const unsigned char* mask);
    void SetPointArrays(int count, const float* x, const float* y, const float* z, const COLORREF* colours,
                        const unsigned char* mask);
    void SetGroupedPoints(int groupCount, const int* groupSizes, const COLORREF* groupColours, const float* xyz,
                          const unsigned char* mask);
    void ClearData();
    int GetCount() const { return m_Points.GetCount(); }
    float GetX(int i) const { return m_Points.GetX(i); }
    float GetY(int i) const { return m_Points.GetY(i); }
    float GetZ(int i) const { return m_Points.GetZ(i); }
    const CGlScatterPoints& Points() const { return m_Points; }

    void SetPointSize(float size);
    float GetPointSize() const { return m_fPointSize; }
    void SetShowPoints(bool show);
    void SetShowLines(bool show);
    bool GetShowPoints() const { return m_bShowPoints; }
    bool GetShowLines() const { return m_bShowLines; }

    float GetXMax() const { return m_Ranges.xMax; }
    float GetYMax() const { return m_Ranges.yMax; }
    float GetZMax() const { return m_Ranges.zMax; }
    float GetXMin() const { return m_Ranges.xMin; }
    float GetYMin() const { return m_Ranges.yMin; }
    float GetZMin() const { return m_Ranges.zMin; }
    void SetXMax(float v);
    void SetYMax(float v);
    void SetZMax(float v);
    void SetXMin(float v);
    void SetYMin(float v);
    void SetZMin(float v);
    const SGl3DRanges& Ranges() const { return m_Ranges; }
    void SetAutoScaleX(bool on);
    void SetAutoScaleY(bool on);
    void SetAutoScaleZ(bool on);
    bool GetAutoScaleX() const { return m_bAutoX; }
    bool GetAutoScaleY() const { return m_bAutoY; }
    bool GetAutoScaleZ() const { return m_bAutoZ; }
    void RescaleAxes(const int* include = nullptr);
    bool IsInRange(float x, float y, float z) const { return m_Ranges.Contains(x, y, z); }
    bool IsPointVisible(int i) const { return m_Points.IsVisible(i, m_Ranges); }

    std::string GetDataAsText() const { return GlScatterDataText(m_Points); }
    void CopyDataToClipboard() const;

    // Length of each line run; -1 one run over all points.
    int m_nPointsPerLineRun = -1;

protected:
    void OnCreateGL() override;
    void OnDrawGL() override;
    void OnDrawText(QPainter& dc) override;
    void DrawPoints();

    CGlScatterPoints m_Points;
    SGl3DRanges m_Ranges;

private:
    bool m_bAutoX = true, m_bAutoY = true, m_bAutoZ = true;
    float m_fPointSize = 3.0f;
    bool m_bShowPoints = true;
    bool m_bShowLines = false;
    // Drawing arrays of the visible points, filled at each paint.
    std::vector<float> m_Vertices;
    std::vector<unsigned char> m_Colours;
};

class CGLSelectableScatterGraph : public CGLScatterGraph {
    Q_OBJECT
public:
    explicit CGLSelectableScatterGraph(QWidget* parent = nullptr);

    void StartSelecting();
    void EndSelecting();
    bool IsSelecting() const { return m_bSelecting; }
    const std::vector<CPoint>& Lasso() const { return m_Lasso; }
    // One flag per point (1 inside the lasso); the number inside. A lasso of fewer than three
    // points ends the selection and returns 0 without touching selected.
    int GetPointsInSel(std::vector<int>& selected);
    // Ranges to the selected points (auto-scaling off); an empty selection keeps the ranges. Ends
    // the selection.
    bool ZoomToSelection();
    int GetNearestItem(int x, int y) const;

signals:
    void GLItemPicked(int index);
    void DoneSelecting();

protected:
    void OnDrawText(QPainter& dc) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int m_nSavedRotationMode = kRotateNone;
    bool m_bSelecting = false;
    std::vector<CPoint> m_Lasso;
};
