#pragma once
// CChartWnd: a sweep chart: short stretches of sampled data ("sweeps") over a common time base that
// runs from a start time for a sweep duration, each sweep drawn in its colour against one of the
// chart's vertical axes, which are stacked in equal bands down the left edge. Two edits below the
// plot show and set the start and the duration; whenever the time window changes (the edits, a
// navigation call with notify, a drag-zoom), the chart emits NeedData and its owner gives each sweep
// its new data.
//
// This is the part of the chart that the transform preview uses: time base, axes with their
// ranges, labels and selection, autoscale, shift and zoom of the axes, a text shown in the plot,
// and the drag-zoom modes of the time range (3) and of the vertical ranges (5).
#include <QWidget>
#include <array>
#include <vector>

#include "numerics/SharedMatrix.h"
#include "platform/GdiTypes.h"

class QLineEdit;

class CChartWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSweeps = 128;
    static constexpr int kMaxPoints = 1000000;
    enum EMouseMode { kModeNone = 0, kModeZoomTime = 3, kModeZoomVertical = 5 };

    explicit CChartWnd(QWidget* parent = nullptr);

    // Time base (ms). The number of points follows from the duration: round(duration / interval) + 1.
    void SetSampleInterval(float interval);
    float GetSampleInterval() const { return m_SampleInterval; }
    // Rounds to whole samples; with notify emits NeedData.
    void SetStartTime(float time, bool notify);
    // More than 1,000,000 points: "This facility cannot display more than %d data points per trace.
    // Ignoring request." and nothing changes.
    void SetSweepDur(float duration, bool notify);
    float GetStartTime() const { return m_StartTime; }
    float GetSweepDur() const { return m_SweepDur; }
    int GetStartSample() const { return m_StartSample; }
    int GetNumPoints() const { return m_NumPoints; }

    // Sweeps and axes: one axis per sweep slot in use.
    void SetNumSweeps(int n);
    int GetNumSweeps() const { return m_NumSweeps; }
    void SetAxisRange(int axis, double max, double min);
    double GetAxisMax(int axis) const { return m_Axes[std::size_t(axis)].max; }
    double GetAxisMin(int axis) const { return m_Axes[std::size_t(axis)].min; }
    void SetSweepLabel(int axis, const QString& label);
    QString GetSweepLabel(int axis) const { return m_Axes[std::size_t(axis)].label; }
    // Row 0 of data becomes the sweep, drawn in colour on axis (its own when -1).
    void SetSweepData(int sweep, const CSharedFloatMatrix& values, COLORREF colour, int axis);
    std::vector<float> GetSweepData(int sweep) const { return m_Sweeps[std::size_t(sweep)].data; }
    COLORREF GetSweepColour(int sweep) const { return m_Sweeps[std::size_t(sweep)].colour; }
    int GetSweepAxis(int sweep) const { return m_Sweeps[std::size_t(sweep)].axis; }

    // Only one axis is selected at a time; the axis commands act on it, or on all with all set.
    void SelectAxis(int axis);
    bool IsAxisSelected(int axis) const { return m_Axes[std::size_t(axis)].selected; }
    void AutoScale(bool all);
    void ShiftAxesDown(bool all);   // the ranges go down by a fifth of their span: the traces move up
    void ShiftAxesUp(bool all);
    void ZoomAxesIn(bool all);      // half the span around the middle
    void ZoomAxesOut(bool all);

    void SetChartText(const QString& text);
    QString GetChartText() const { return m_Text; }
    void SetMouseMode(int mode) { m_MouseMode = mode; }
    int GetMouseMode() const { return m_MouseMode; }

    QLineEdit* StartEdit() const { return m_pStartEdit; }
    QLineEdit* DurationEdit() const { return m_pDurEdit; }
    // The plot rectangle in client coordinates.
    QRect PlotRect() const;

signals:
    void NeedData();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    struct SAxis {
        double max = 1.0, min = -1.0;
        QString label;
        bool selected = false;
    };
    struct SSweep {
        std::vector<float> data;
        COLORREF colour = 0;
        int axis = -1;
        bool present = false;
    };
    QRect AxisBand(int axis) const;
public:
    // The number of axis bands shown.
    int NumAxes() const;
private:
    template <class F> void ForAxes(bool all, F f);
    void UpdateEdits();
    void OnEditsChanged();

    float m_SampleInterval = 0.001f;
    int m_StartSample = 0;
    int m_NumPoints = 0;
    float m_StartTime = 0.0f;
    float m_SweepDur = 3.0f;
    int m_NumSweeps = 0;
    std::array<SAxis, kMaxSweeps> m_Axes;
    std::array<SSweep, kMaxSweeps> m_Sweeps;
    QString m_Text;
    int m_MouseMode = kModeNone;
    QPoint m_DragStart, m_DragNow;
    bool m_Dragging = false;
    QLineEdit* m_pStartEdit = nullptr;
    QLineEdit* m_pDurEdit = nullptr;
};
