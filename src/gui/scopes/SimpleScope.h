#pragma once
// CSimpleScope: the smallest scope, one array of samples drawn as a single polyline scaled to the
// whole window in one colour, without axes, cursors or mouse handling. Its owner sets the range
// (or lets AutoScale fit it) and moves and zooms it with the range buttons.
#include <QWidget>
#include <vector>

#include "platform/GdiTypes.h"

class QPainter;

class CSimpleScope : public QWidget {
    Q_OBJECT
public:
    explicit CSimpleScope(QWidget* parent = nullptr);

    void SetData(const std::vector<float>& samples, float max, float min, COLORREF colour);
    void SetData(const std::vector<float>& samples);
    // The range becomes the samples' largest and smallest values; nothing happens without samples.
    void AutoScale();
    void TraceUp();
    void TraceDown();
    void TraceInc();
    void TraceDec();

    float GetMax() const { return m_Max; }
    float GetMin() const { return m_Min; }
    const std::vector<float>& GetSamples() const { return m_Samples; }
    // The pixel of sample k.
    QPoint SamplePoint(int k) const;
    void Paint(QPainter& dc) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<float> m_Samples;
    COLORREF m_Colour = 0;
    float m_Max = 1.0f;
    float m_Min = -1.0f;
};
