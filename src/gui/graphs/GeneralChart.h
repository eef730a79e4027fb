#pragma once
// CGeneralChart: a plain child window that draws a list of line series on white, each series'
// vertical range taken from the main trace view's axis of a trace (range mode 0) or from the series
// itself (range mode 1). Series are spread evenly across the width (x mode 0) or placed at given x
// positions (x mode 2, scaled by the step of the last evenly spread series drawn before them).
#include <QWidget>
#include <vector>

#include "platform/GdiTypes.h"

class CSkelmora;

class CGeneralChart : public QWidget {
    Q_OBJECT
public:
    struct SSeries {
        COLORREF colour = 0;
        std::vector<float> values;
        std::vector<int> xPositions;
        int xMode = 0;       // 0: equal spacing across the width; 2: at xPositions
        int rangeMode = 0;   // 0: the main view's axis of the trace; 1: bottom and top below
        float bottom = 0.0f;
        float top = 1.0f;
    };

    explicit CGeneralChart(QWidget* parent = nullptr) : QWidget(parent) {}

    // Not owned; null draws nothing.
    std::vector<SSeries>* m_pSeries = nullptr;
    int m_nTrace = 0;
    // The main view whose axis and displayed times the chart follows (not owned).
    CSkelmora* m_pView = nullptr;

    void DrawChart(QPainter& dc);

protected:
    void paintEvent(QPaintEvent* e) override;
};
