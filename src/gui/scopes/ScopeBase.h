#pragma once
// CScopeBase: the base of the scope windows that show sweeps while a recording runs. It gives them
// everything but the sweeps: copies of the recording view's vertical axes down the left, the draw
// area with its frame and time bracket, the "Start (re trig)" and "Sweep dur" edits that place the
// sweep relative to the trigger, dotted lines at each axis' range and at the trigger time, and
// horizontal lines the user can drag (the trigger level of the recording scope). Start and duration
// are whole samples of the view's sample interval.
//
// Signals stand for the messages the window sends its parent: NeedData (start or duration changed
// with notify), HorzLineDropped (a dragged line was dropped), ScopeClicked (a press on no line) and
// EscPressed (a right press).
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "platform/Geometry.h"
#include "scopes/ScopeCursor.h"

class CDoubleEdit;
class CSkelmora;
class CVertAxis;

class CScopeBase : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxAxes = 128;
    enum : int { IDC_START = 1175, IDC_DURATION = 2450, IDC_FIRST_AXIS = 6001 };

    explicit CScopeBase(QWidget* parent = nullptr);
    ~CScopeBase() override;

    // Keeps the view and snaps the start and duration to its sample interval.
    void SetView(CSkelmora* view);
    CSkelmora* GetView() const { return m_pView; }
    // Axis windows copied from the view's axes of its shown traces.
    void CreateAxes();
    int GetAxisCount() const { return m_nAxisCount; }
    CVertAxis* GetAxis(int slot) const { return slot >= 0 && slot < kMaxAxes ? m_pAxes[std::size_t(slot)] : nullptr; }
    // The view's vertical display changed: the axes take its limits.
    void ViewChangedVertDisp();
    // A range the user set on one of the axes goes to the view's axes (which redraw the view and
    // bring it back here).
    void OnVertAxisScaled();
    // Tab passed on by an edit or an axis (id): the order of MoveScopeTab.
    void OnTabInEdit(int backwards, int id);

    virtual void SetSweepStart(float ms, bool notify);
    virtual void SetSweepDuration(float ms, bool notify);
    float GetSweepStart() const { return m_fStart; }
    float GetSweepDuration() const { return m_fDuration; }
    int GetPreTrigger() const { return m_nPre; }
    int GetSweepLength() const { return m_nLength; }
    void SetEditsReadOnly(bool on);
    CDoubleEdit* GetStartEdit() const { return m_pStartEdit; }
    CDoubleEdit* GetDurationEdit() const { return m_pDurationEdit; }

    // Horizontal lines: bound to an axis slot (a value on it) or, with slot -1, at a fraction of the
    // draw area's height (1 at the top).
    int AddHorzLine(int slot, float level, COLORREF colour, int penStyle, int penWidth, bool movable, bool visible);
    void SetHorzLineTrace(int index, int slot);
    void SetHorzLinePos(int index, float level);
    float GetHorzLinePos(int index) const;
    int GetHorzLineRow(int index) const;

    const CRect& GetDrawArea() const { return m_rDrawArea; }
    // Where the "Start (re trig)" label under the draw area is drawn: ending 5 pixels left of the area,
    // or further right when it would not fit there.
    QRect StartLabelRect() const;
    // The font of the two labels: the window's, made smaller when "Start (re trig)" would not fit
    // between the window's left edge and the draw area (it would run under the start edit).
    QFont LabelFont() const;
    int ValueToY(float value, int slot) const;
    float YToValue(int y, int slot) const;
    // The row of the trigger time's line, or -1 when off the draw area.
    int TriggerX() const;

signals:
    void NeedData();
    void HorzLineDropped(int index);
    void ScopeClicked(QPoint point);
    void EscPressed();

protected:
    // Paints the frame, bracket, labels, range and trigger marks and the lines.
    virtual void Draw(QPainter& dc);
    void SetXScale();
    double GetXScale() const { return m_dXScale; }
    void SetVertScaling();
    void SetVerticalAxesPositions();

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void OnEditLostFocus();
    void FillEdits();
    double SampleInterval() const;

    CRect m_rDrawArea;
    std::array<CVertAxis*, kMaxAxes> m_pAxes{};
    int m_nPre = 0;
    int m_nLength = 0;
    int m_nAxisCount = 0;
    CSkelmora* m_pView = nullptr;
    std::array<double, kMaxAxes> m_dYScale{};
    std::array<int, kMaxAxes> m_nYTop{};
    std::array<double, kMaxAxes> m_dYMax{};
    double m_dXScale = 1.0;
    float m_fStart = -2.0f;
    float m_fDuration = 4.0f;
    CDoubleEdit* m_pStartEdit = nullptr;
    CDoubleEdit* m_pDurationEdit = nullptr;
    std::vector<CScopeCursor> m_HorzLines;
    int m_nDragLine = -1;
    int m_nDragY = 0;
};
