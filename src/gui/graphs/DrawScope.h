#pragma once
// CDrawScope: a plain scope picture of superimposed sweeps (event-aligned waveforms) over a common
// sample axis and vertical range, with extra polylines (a fitted or averaged shape) and straight
// segments (thresholds, markers), a centre and a bottom title, and a modal point pick that turns a
// click into (sample index, value). No axes or cursors; everything is drawn fresh on each paint.
//
// Mapping: sample index i at x = round(i (width - 1) / (points - 1)); value v at
// y = (height - 10) - round((v - min) (height - 20) / (max - min)), 10 pixels free at top and bottom.
#include <utility>
#include <vector>

#include "graphs/Drawable.h"

class CDrawScope : public CDrawable {
    Q_OBJECT
public:
    explicit CDrawScope(QWidget* parent = nullptr);

    void AddSweep(const std::vector<float>& values, COLORREF colour, int penWidth, int firstIndex);
    void AddPolyline(const std::vector<std::pair<float, float>>& points, COLORREF colour, int penWidth);
    void AddSegment(int firstIndex, int secondIndex, float firstValue, float secondValue, COLORREF colour, int penWidth);
    void ClearAll();
    void SetCentreTitle(const QString& title) { m_CentreTitle = title; }
    void SetBottomTitle(const QString& title);
    const QString& CentreTitle() const { return m_CentreTitle; }
    const QString& BottomTitle() const { return m_BottomTitle; }
    void SetNumPoints(int n) { m_nPoints = n; }
    void SetYRange(float max, float min);
    float GetYMax() const { return m_YMax; }
    float GetYMin() const { return m_YMin; }
    int NumSweeps() const { return int(m_Sweeps.size()); }

    // Client pixel to (sample index, value).
    std::pair<float, float> PointToData(int x, int y) const;
    int XFromIndex(float index) const;
    int YFromValue(float value) const;
    // Modal: holds the mouse until a left click (its point in data units), a right click or Escape
    // ((-1, -1)), or until the mouse is taken away.
    std::pair<float, float> PickPoint(Qt::CursorShape cursor = Qt::CrossCursor);

    QString GetText() const override { return {}; }
    void Draw(QPainter& dc) override;

private:
    struct SSweep {
        COLORREF colour;
        int penWidth;
        std::vector<float> values;
        int first;
    };
    struct SPolyline {
        COLORREF colour;
        int penWidth;
        std::vector<std::pair<float, float>> points;
    };
    struct SSegment {
        COLORREF colour;
        int penWidth;
        float v0, v1;
        int i0, i1;
    };
    float XScale() const;
    float YScale() const;

    QString m_CentreTitle;
    QString m_BottomTitle;
    float m_YMax = 1.0f;
    float m_YMin = 0.0f;
    int m_nPoints = 2;
    std::vector<SSegment> m_Segments;
    std::vector<SPolyline> m_Polylines;
    std::vector<SSweep> m_Sweeps;
};
