#pragma once
// CScopeWnd: the event-triggered sweep window that event analyses embed (the wavelet classification
// and value-at-time analyses). For a list of events of one event channel it cuts from each chosen
// trace of a main trace view's document a sweep that starts "Start (re trig)" ms from the event's
// start and lasts "Sweep dur" ms, and draws the sweeps of each trace superimposed on a copy of the
// view's vertical axis of that trace. A sweep that begins before the recording is padded with zeros
// there (it is not shifted to the recording's start); samples past the end are NaN, not drawn.
//
// The user edits start and duration under the plot, drags vertical cursors (fractions of the plot's
// width), clicks on sweeps (the owner finds the nearest event), draws a free-hand lasso around
// sweeps (HitTest lists the events inside) and zooms to it. Changing an axis changes the view's
// axis of the same slot, and the view's changes come back through ViewChangedVertDisp.
//
// Notices to the owner: NeedData when start or duration changed (the owner loads the sweeps again),
// VCursorChanged when a cursor was dropped, GraphLButtonDown for a press that hits no cursor,
// DoneSelecting when a lasso is closed, EscPressed for a right press.
#include <QPointer>
#include <QPolygon>
#include <QWidget>
#include <array>
#include <cfloat>
#include <memory>
#include <utility>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/Geometry.h"
#include "scopes/ScopeCursor.h"
#include "scopes/ScopeGeometry.h"

class CDataExchange;
class CDoubleEdit;
class CSkelmora;
class CVertAxis;
class QPainter;

class CScopeWnd : public QWidget {
    Q_OBJECT
public:
    enum : int { IDC_START_EDIT = 1175, IDC_DURATION_EDIT = 2450, IDC_FIRST_AXIS = 6001 };
    static constexpr int kMaxTraces = kScopeWndMaxTraces;
    // A click farther than this squared pixel distance from every point picks no event.
    static constexpr int kNearestMaxDist2 = 500;

    explicit CScopeWnd(QWidget* parent = nullptr);
    ~CScopeWnd() override;

    // The main view whose document and axes are read; set before LoadData.
    void SetView(CSkelmora* view);
    CSkelmora* GetView() const { return m_pView.data(); }
    // 0: each trace's sweeps in the trace colour; 2: each sweep in its event's colour.
    void SetColourMode(int mode)
    {
        m_ColourMode = mode;
        update();
    }

    // Cuts the sweeps of the shown traces around the listed events of chan (indices into the
    // channel), makes the axes anew and redraws.
    void LoadData(const std::array<bool, kMaxTraces>& shownTraces, int chan, const std::vector<int>& events);
    // A text shown instead of the sweeps; a non-empty one frees the sweeps and makes the edits read-only.
    void SetMessage(const QString& message);
    QString GetMessage() const { return m_Message; }

    // Start and duration, snapped to whole samples of the view's document; notify: NeedData.
    void SetSweepStart(float ms, bool notify);
    void SetSweepDuration(float ms, bool notify);
    void SetSweepLength(int n, bool notify);
    float GetSweepStart() const { return m_StartTime; }
    float GetSweepDuration() const { return m_Duration; }
    int GetSweepLength() const { return m_n; }
    int GetSweepStartSamples() const { return m_StartSamples; }
    int GetNumEvents() const { return int(m_Events.size()); }
    // The held sample (0.0 when nothing is loaded).
    double GetSweepValue(int trace, int row, int sample) const;
    // The main view's vertical display changed: the axes take its limits again.
    void ViewChangedVertDisp();

    // Cursors, at fractions 0 .. 1 of the plot's width.
    void AddCursor(float pos, COLORREF colour, int penStyle, int penWidth, bool movable, bool visible);
    void RemoveCursor(int index);
    void RemoveAllCursors();
    void SetCursorPos(int index, float pos);
    float GetCursorPos(int index) const { return m_Cursors.at(std::size_t(index))->m_Pos; }
    // The cursor as a sample index of the sweep: round((n - 1) x position).
    int GetCursorSample(int index) const;
    void SetCursorSample(int index, int sample);
    int GetNumCursors() const { return int(m_Cursors.size()); }

    // Lasso: armed by StartLasso, drawn by the next press-drag-release inside the plot.
    void StartLasso() { m_MouseMode = 1; }
    void ClearLasso();
    int GetMouseMode() const { return m_MouseMode; }
    const QPolygon& GetLasso() const { return m_Lasso; }
    // The event index of every point of a sweep of trace that lies inside the lasso (an event once
    // per point inside, in row order). Empty without a view, a lasso or for a trace not shown.
    std::vector<int> HitTest(int trace) const;
    void ZoomToLasso(int trace);
    // Zooms the trace's axis and the time window to the client rectangle r, then NeedData.
    void ZoomToRect(int trace, const QRect& r);
    // (event index, trace) of the sweep point nearest to (x, y); the event is -1 when the nearest
    // point is farther than 22 pixels or so (squared distance above 500); (-1, 0) with nothing held.
    std::pair<int, int> FindNearestEvent(int x, int y) const;
    // The held sweeps as tab-separated text.
    QString CopyAsText() const;
    // The window as a metafile: into the file, or onto the clipboard when the name is empty.
    void CopyToClipboardAsEmf(const QString& fileName);

    // Paints the whole window (the screen and the metafile).
    virtual void Draw(QPainter& dc);

    // Geometry for the owner and tests.
    const CRect& GetDrawArea() const { return m_rDrawArea; }
    CVertAxis* GetAxis(int slot) const { return slot >= 0 && slot < kMaxTraces ? m_pAxes[std::size_t(slot)] : nullptr; }
    int GetAxisCount() const { return m_AxisCount; }
    // Client pixel of sample s of row k of trace t.
    QPoint SamplePoint(int t, int k, int s) const;
    CDoubleEdit* StartEdit() const { return m_pStartEdit; }
    CDoubleEdit* DurationEdit() const { return m_pDurEdit; }
    int GetEventIndex(int row) const { return m_Events.at(std::size_t(row)); }

signals:
    void NeedData();
    void VCursorChanged(int index);
    void GraphLButtonDown(QPoint point);
    void DoneSelecting();
    void EscPressed();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void DoDataExchange(CDataExchange* pDX);

private:
    struct SAxisRows {
        int top = 0;
        double scale = 0.0;
        double max = 0.0;
    };
    double SampleInterval() const;
    CVertAxis* TraceAxis(int t) const;
    SAxisRows AxisRows(const CVertAxis& axis) const;
    void ClearSweeps();
    void CreateAxes();
    void SetVerticalAxesPositions();
    // The right end of the "Start (re trig)" label: 5 pixels left of the plot, or further right when
    // the label would not fit there.
    int StartLabelEnd() const;
    void UpdateEdits();
    void OnEditLostFocus();
    void OnTabInEdit(int backwards, int id);
    void OnVertAxisScaled();
    int CursorX(int index) const;
    QPoint ClampToDrawArea(QPoint p) const;

    QPointer<CSkelmora> m_pView;
    int m_StartSamples = 0;
    int m_n = 0;
    float m_StartTime = -1.0f;
    float m_Duration = 3.0f;
    // The longest duration a typed entry may give: the recording's (or the one shown, when longer).
    float m_DurationLimit = FLT_MAX;
    QString m_Message;
    CDoubleEdit* m_pStartEdit = nullptr;
    CDoubleEdit* m_pDurEdit = nullptr;
    std::array<CVertAxis*, kMaxTraces> m_pAxes{};
    CRect m_rDrawArea;
    int m_AxisCount = 0;
    ScopeTraceSweeps m_Sweeps;
    std::vector<int> m_Events;
    std::array<bool, kMaxTraces> m_Shown{};
    int m_EventChan = 0;
    int m_ColourMode = 0;
    int m_MouseMode = 0;
    QPoint m_LastLassoPoint;
    QPolygon m_Lasso;
    std::vector<std::unique_ptr<CScopeCursor>> m_Cursors;
    int m_DraggedCursor = -1;
    int m_DragX = 0;
};
