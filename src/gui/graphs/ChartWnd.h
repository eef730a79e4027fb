#pragma once
// CChartWnd: a sweep chart: short stretches of sampled data ("sweeps") over a common time base that
// runs from a start time for a sweep duration, each sweep drawn in its colour against one of the
// chart's vertical axes, which are stacked in equal bands down the left edge. Two edits below the
// plot show and set the start and the duration; whenever the time window changes (the edits, a
// navigation call with notify, a drag-zoom), the chart emits NeedData and its owner gives each sweep
// its new data.
//
// Each sweep slot holds a matrix whose rows are superimposed sweeps of one signal. The chart draws
// the dotted band lines of its axes and the trigger line (time 0), marks, time cursors (vertical
// lines at a fraction of the width) and level cursors (horizontal lines at a fraction of the height,
// or at a value of an axis), which the mouse drags within their limits; a press near a sweep picks it
// and the drag moves its axis up or down (7); the drag-zoom modes of the time range (3) and of the
// selected axes' ranges (5) are started by the owner and end with the drag (or a right press). Each
// axis is a vertical axis window whose edits the user can type the range into.
#include <QBrush>
#include <QWidget>
#include <array>
#include <utility>
#include <vector>

#include "numerics/Rounding.h"
#include "numerics/SharedMatrix.h"
#include "platform/GdiTypes.h"

class CVertAxis;
class QLineEdit;
class QPainter;

class CChartWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSweeps = 128;
    static constexpr int kMaxPoints = 1000000;
    static constexpr double kMaxStartSamples = 2e9;
    enum EMouseMode { kModeNone = 0, kModeZoomTime = 3, kModeZoomVertical = 5, kModeDragSweep = 7 };

    explicit CChartWnd(QWidget* parent = nullptr);
    ~CChartWnd() override;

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
    // The rows of values are the slot's superimposed sweeps, drawn in colour on axis (its own when -1).
    void SetSweepData(int sweep, const CSharedFloatMatrix& values, COLORREF colour, int axis);
    void ClearSweepData();
    const CSharedFloatMatrix& GetSweepMatrix(int sweep) const { return m_Mats[std::size_t(sweep)]; }
    // Point indices marked by short ticks across the middle of the plot.
    void SetMarks(const std::vector<int>& marks);

    // ---- Cursors ----
    // A level cursor: with axis -1 its position is a fraction of the plot height from the bottom,
    // else a value of that axis. A time cursor's position is a fraction of the plot width.
    void AddCursor(float pos, COLORREF colour, int penStyle, int penWidth, bool enabled, bool shown, int axis);
    void AddTimeCursor(float pos, COLORREF colour, int penStyle, int penWidth, bool enabled, bool shown);
    void RemoveAllCursors();
    int GetNumTimeCursors() const { return int(m_TimeCursors.size()); }
    int GetNumLevelCursors() const { return int(m_LevelCursors.size()); }
    float GetTimeCursorPos(int i) const { return m_TimeCursors.at(std::size_t(i)).pos; }
    float GetLevelCursorPos(int i) const { return m_LevelCursors.at(std::size_t(i)).pos; }
    void SetTimeCursorPos(int i, float pos);
    void SetLevelCursorPos(int i, float pos);
    // The point under a time cursor: round((points - 1) x position).
    int GetTimeCursorPoint(int i) const;
    void SetTimeCursorLimits(float upper, float lower);
    void SetCursorLimits(float upper, float lower);
    // Screen positions (client pixels).
    int TimeCursorX(int i) const;
    int LevelCursorY(int i) const;
    // False when cursor i belongs to an axis and its level lies outside that axis's band.
    bool LevelCursorInBand(int i) const;
    // The pixel of value v on axis, and back.
    int YFromValue(int axis, double v) const;
    float ValueFromY(int axis, int y) const;
    // The (slot, row) of a sweep drawn within 3 pixels of the point, or (-1, -1).
    std::pair<int, int> GetTraceSweepNearPt(QPoint pt) const;
    // The x of the trigger (time 0), or -1 when it lies outside the plot.
    int TriggerX() const;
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

    // The axis window of an axis (null beyond the sweeps in use): its edits set the axis's range,
    // a click in its left half selects it (with Ctrl, toggles it).
    CVertAxis* AxisWindow(int axis) const;
    QLineEdit* StartEdit() const { return m_pStartEdit; }
    // The label of the start edit ("Start (re trig)" unless the owner names it otherwise).
    void SetStartLabel(const QString& text);
    QLineEdit* DurationEdit() const { return m_pDurEdit; }
    // The plot rectangle in client coordinates.
    QRect PlotRect() const;

signals:
    void NeedData();
    // A time cursor or a level cursor was dropped at a new position.
    void VCursorChanged(int index);
    void VCursor2Changed(int index);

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
    struct SCursor {
        float pos = 0.0f;
        bool enabled = true, shown = true;
        COLORREF colour = 0;
        int style = 0, width = 1, axis = -1;
    };
    QRect AxisBand(int axis) const;
    void PlaceEdits();
    // The pixel row of a value on one axis.
    struct SValueMap {
        double max, scale;
        int top;
        int Y(double v) const { return numerics::RoundToInt((max - v) * scale) + top; }
    };
    SValueMap ValueMap(int axis) const;
    void DrawCursors(QPainter& p, const QRect& plot) const;
    // What the last paint drew, for the drawn record (kit/DrawnRecord.h).
    void RecordDrawn();

public:
    // The number of axis bands shown.
    int NumAxes() const;
private:
    template <class F> void ForAxes(bool all, F f);
    void UpdateEdits();
    void OnEditsChanged();
    // Places the axis windows on their bands and shows the axes' ranges, labels and selection in them.
    void SyncAxisWindows();
    void OnAxisScaled(CVertAxis* axis);
    void OnAxisClicked(CVertAxis* axis, bool ctrl);
    void OnAxisTab(int backwards, int id);

    float m_SampleInterval = 0.001f;
    int m_StartSample = 0;
    int m_NumPoints = 0;
    float m_StartTime = 0.0f;
    float m_SweepDur = 3.0f;
    int m_NumSweeps = 0;
    std::array<SAxis, kMaxSweeps> m_Axes;
    std::array<SSweep, kMaxSweeps> m_Sweeps;
    std::array<CSharedFloatMatrix, kMaxSweeps> m_Mats;
    std::vector<int> m_Marks;
    std::vector<SCursor> m_TimeCursors, m_LevelCursors;
    std::pair<float, float> m_TimeLimits{1.0f, 0.0f}, m_LevelLimits{1.0f, 0.0f};   // (upper, lower)
    int m_GrabbedTime = -1, m_GrabbedLevel = -1;
    QPoint m_CursorDrag;
    QString m_Text;
    int m_MouseMode = kModeNone;
    QPoint m_DragStart, m_DragNow;
    bool m_Dragging = false;
    QLineEdit* m_pStartEdit = nullptr;
    QLineEdit* m_pDurEdit = nullptr;
    QBrush m_AxisBrush{Qt::white};
    std::array<CVertAxis*, kMaxSweeps> m_pAxisWnd{};
    int m_AxisColumn = 70;   // the width of the axis windows; the plot starts there
    int m_PickedSlot = -1;   // the sweep slot being dragged up or down (mode 7)
    int m_PickY = 0;
};
