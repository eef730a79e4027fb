// CSkelmora: the vertical axes. The map from traces to axis positions, the visible positions, the
// layout of data area, axes and time-axis strip, the axis selection and the limit changes; the
// rules are those of view/TraceLayout.h.
#include <QGuiApplication>
#include <cmath>
#include <vector>

#include "app/NumberLists.h"
#include "kit/LineDragTracker.h"
#include "doc/DataDoc.h"
#include "doc/DisplayEnvelope.h"
#include "view/AnalysisWindowHub.h"
#include "view/ArrayViewConfig.h"
#include "view/ViewAnalysisOps.h"
#include "view/ViewCursorIds.h"
#include "view/Skelmora.h"
#include "view/TraceLayout.h"
#include "view/VertAxis.h"

namespace {


// Asks the device for the modifier state at the moment of the call, so it also works from a
// command handler that gets no key or mouse event.
bool CtrlHeld() { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }

// The function-local static is built on the first call, so a setter that runs during start-up
// cannot meet an unbuilt object. It stays empty until SetSelectAxesDialog fills it, and
// OnTraceSelectAxes tests for that.
std::function<bool(QWidget*, std::string&)>& SelectAxesDialog()
{
    static std::function<bool(QWidget*, std::string&)> dialog;
    return dialog;
}

} // namespace

void SetSelectAxesDialog(std::function<bool(QWidget* parent, std::string& text)> dialog)
{
    // An empty function may be passed; the Select Axes command then does nothing.
    SelectAxesDialog() = std::move(dialog);
}

// ---------------------------------------------------------------------------------------------------
// Layout

void CSkelmora::SetVerticalAxesPositions()
{
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    CViewLayoutInput in{m_ClientWidth, m_ClientHeight, m_NumVisibleAxes, m_DataAreaFraction, m_bShowAxes != 0,
                        m_bShowSlider != 0};
    // The layout may take two passes. The first yields the axis height, which RequiredWidth needs
    // as its input; the second runs only when the column width that results differs from
    // kAxisWindowWidth. The widths are not measured again after the second pass.
    CViewLayout L = ComputeViewLayout(in);
    // The axis column is as wide as the widest limits and labels need at this height.
    if (L.placeAxes && L.axisHeight > 0) {
        for (int p = 0; p < n; ++p)
            if (m_pVertAxis[p] && m_AxisVisible[p])
                in.axisWindowWidth = std::max(in.axisWindowWidth, m_pVertAxis[p]->RequiredWidth(L.axisHeight));
        if (in.axisWindowWidth != kAxisWindowWidth) L = ComputeViewLayout(in);
    }
    m_AxisColumnWidth = in.axisWindowWidth;
    m_AxisMargin = L.axisMargin;
    m_rDrawArea = L.drawArea;
    m_rTraceArea = L.traceArea;
    m_bPictureValid = false;
    // On this return the axis widgets and m_rTimeAxisArea keep what the last full layout gave
    // them.
    if (!L.placeAxes) return;
    int y = m_rTraceArea.top;
    for (int p = 0; p < n; ++p) {
        if (!m_pVertAxis[p] || !m_AxisVisible[p]) continue;
        // setGeometry can deliver a resize to the axis at once. The flag makes OnAxisTextChanged
        // return early, so that a report from the axis cannot start another layout inside this
        // one.
        m_bInAxisLayout = true;
        m_pVertAxis[p]->setGeometry(0, y, m_AxisColumnWidth, L.axisHeight);
        m_bInAxisLayout = false;
        m_pVertAxis[p]->update();
        // Only visible axes advance y, so hidden ones leave no gap. With a trace area starting at
        // 0 and a height of 100, the third visible axis lands at 200 whatever its position p is.
        y += L.axisHeight;
    }
    const bool show = m_bShowAxes && m_DataAreaFraction > 0;
    // The axes of traces the document no longer has (a recording set to fewer channels) go too.
    for (int p = 0; p < kViewMaxTraces; ++p)
        if (m_pVertAxis[p]) m_pVertAxis[p]->setVisible(p < n && show && m_AxisVisible[p] && L.axisHeight > 0);
    m_rTimeAxisArea = L.timeAxisArea;
}

void CSkelmora::OnAxisTextChanged()
{
    // Leaves while a layout is running, before initialisation and when no axis is shown, since
    // there is no column to fit in those cases.
    if (m_bInAxisLayout || !m_bInitialised || !m_bShowAxes || m_NumVisibleAxes == 0) return;
    int height = 0;
    // The first visible axis with a height stands for the rest, because SetVerticalAxesPositions
    // gives each visible axis the same height.
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces) && !height; ++p)
        if (m_pVertAxis[p] && m_AxisVisible[p]) height = m_pVertAxis[p]->height();
    if (height <= 0) return;
    // Starts from the minimum and not from the present column width, so the column can shrink
    // again when the labels get shorter.
    int width = kAxisWindowWidth;
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p)
        if (m_pVertAxis[p] && m_AxisVisible[p]) width = std::max(width, m_pVertAxis[p]->RequiredWidth(height));
    // An unchanged width ends it here, which spares a full layout and repaint for each edit of a
    // label or limit.
    if (width == m_AxisColumnWidth) return;
    SetVerticalAxesPositions();
    PlaceEdits();
    InvalidateView();
}

// Call this after changing m_AxisVisible. The count has to be renewed before
// SetVerticalAxesPositions, which passes m_NumVisibleAxes to the layout computation.
void CSkelmora::UpdateAxisLayout()
{
    m_NumVisibleAxes = 0;
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p)
        if (m_AxisVisible[p]) ++m_NumVisibleAxes;
    SetVerticalAxesPositions();
    InvalidateView();
}

// Counts traces, not axes. Several traces can share one axis through m_TraceAxis, so the result
// may differ from m_NumVisibleAxes.
int CSkelmora::GetNumVisibleTraces() const
{
    int count = 0;
    for (int t = 0; t < std::min(GetNumTraces(), kViewMaxTraces); ++t)
        if (IsTraceVisible(t)) ++count;
    return count;
}

CRect CSkelmora::GetAxisRect(int p) const
{
    const CVertAxis* a = GetAxis(p);
    if (!a) return {};
    const QRect g = a->geometry();
    // Right and bottom lie one past the last pixel. QRect::right() would give 59 for left 0 and
    // width 60; the sum gives 60. A position without an axis yields an empty rectangle.
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

int CSkelmora::ValueToY(float v, int t) const
{
    const int p = m_TraceAxis[t];
    const CVertAxis* a = GetAxis(p);
    // A trace without an axis is drawn at mid-height: a trace area from 100 to 300 gives row 200.
    if (!a) return (m_rTraceArea.top + m_rTraceArea.bottom) / 2;
    const CRect r = GetAxisRect(p);
    return ValueToRowF(v, AxisRowsOf(r.top, r.bottom, m_AxisMargin), a->m_Max, a->m_Min);
}

void CSkelmora::TimeValueToPoint(CPoint& out, float time, float value, int t) const
{
    out = CPoint(TimeToX(time), ValueToY(value, t));
}

// The inverse of ValueToY, built on the same axis rectangle and margin so that the two agree. It
// takes an axis position, not a trace, and returns 0.0 where no axis exists.
double CSkelmora::PixelToAxisValue(int p, int y) const
{
    const CVertAxis* a = GetAxis(p);
    if (!a) return 0.0;
    const CRect r = GetAxisRect(p);
    return RowToValue(y, AxisRowsOf(r.top, r.bottom, m_AxisMargin), a->m_Max, a->m_Min);
}

// ---------------------------------------------------------------------------------------------------
// Selection

void CSkelmora::SelectTraceAxis(int t, bool sel)
{
    // The selection belongs to the axis, so all traces that share it are selected or cleared
    // together. Other axes keep their state; a caller that wants a single selection clears them
    // first, as OnTraceSelected does.
    if (CVertAxis* a = GetAxis(m_TraceAxis[t])) {
        a->m_bSelected = sel ? 1 : 0;
        a->update();
    }
    AxisSelectionChanged();
}

bool CSkelmora::IsTraceAxisSelected(int t) const
{
    const CVertAxis* a = GetAxis(m_TraceAxis[t]);
    return a && a->m_bSelected;
}

// Hidden axes count too, as m_AxisVisible is not consulted.
bool CSkelmora::AnyAxisSelected() const
{
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p)
        if (m_pVertAxis[p] && m_pVertAxis[p]->m_bSelected) return true;
    return false;
}

void CSkelmora::RefreshArrayViewSelection()
{
    if (IAnalysisWindow* matrix = AnalysisWindows().Get(EAnalysisWnd::ArrayView))
        matrix->ViewChangedVertDisp(this);
}

// Returns true only when a new layout was stored; a cancelled dialog leaves the document as it
// was.
bool CSkelmora::ConfigureMatrixView()
{
    const int traces = GetNumTraces();
    CArrayViewConfig dlg(traces, window());
    dlg.m_Rows = MatrixViewStartSide(m_Doc.GetMatrixRows(), m_Doc.GetMatrixCols(), traces, true);
    dlg.m_Cols = MatrixViewStartSide(m_Doc.GetMatrixRows(), m_Doc.GetMatrixCols(), traces, false);
    dlg.m_Order = m_Doc.GetMatrixFillOrder();
    // The document counts the start cell from 0, the dialog from 1.
    dlg.m_StartCell = m_Doc.GetMatrixStartCell() + 1;
    dlg.m_BlankCorners = m_Doc.GetMatrixBlankCorners() != 0;
    if (dlg.DoModal() != 1)
        return false;
    // Back to the document's count: an entry of 5 means that 4 cells are skipped.
    const int skip = dlg.m_StartCell - 1;
    m_Doc.SetMatrixLayout(dlg.m_Rows, dlg.m_Cols, dlg.m_Order, skip, dlg.m_BlankCorners ? 1 : 0,
                          MatrixViewCells(dlg.m_Rows, dlg.m_Cols, dlg.m_Order == 1, skip, dlg.m_BlankCorners, traces));
    return true;
}

int CSkelmora::AxisPosition(const CVertAxis* axis) const
{
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p)
        if (m_pVertAxis[p] == axis) return p;
    return -1;
}

// With Ctrl the clicked axis is toggled and the others stay; without it the clicked axis becomes
// the only one selected. If 0 and 2 are selected, a plain click on 2 clears and repaints 0, while
// 2 is left untouched.
void CSkelmora::OnVertAxisClicked(CVertAxis* axis, bool ctrl)
{
    const int clicked = AxisPosition(axis);
    if (clicked < 0) return;
    if (ctrl) {
        axis->m_bSelected = !axis->m_bSelected;
        axis->update();
    } else {
        for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p) {
            if (!m_pVertAxis[p]) continue;
            const int sel = p == clicked ? 1 : 0;
            if (m_pVertAxis[p]->m_bSelected != sel) {
                m_pVertAxis[p]->m_bSelected = sel;
                m_pVertAxis[p]->update();
            }
        }
    }
    AxisSelectionChanged();
}

void CSkelmora::OnVertAxisScaled(CVertAxis*) { ChangedVertDisp(); }

// The action applies to the axis that sent it, selected or not, hence the true passed as force.
void CSkelmora::OnVertAxisCommand(CVertAxis* axis, int action)
{
    const int p = AxisPosition(axis);
    if (p < 0) return;
    switch (action) {
    case 0:
        AutoscaleAxis(p);
        // AutoscaleAxis tells nobody of the new limits, so the notice is sent here. The other
        // actions end in ChangeAxisRange, which sends it itself.
        ChangedVertDisp();
        break;
    case 1: IncreaseAxisGain(p, true); break;
    case 2: DecreaseAxisGain(p, true); break;
    case 3: MoveAxisUp(p, true); break;
    case 4: MoveAxisDown(p, true); break;
    default: break;
    }
}

void CSkelmora::OnTraceSelected(int t)
{
    if (t < 0 || t >= std::min(GetNumTraces(), kViewMaxTraces)) return;
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p) {
        if (!m_pVertAxis[p]) continue;
        m_pVertAxis[p]->m_bSelected = 0;
        m_pVertAxis[p]->update();
    }
    // Runs after the loop has cleared each axis, so just one stays selected and
    // AxisSelectionChanged is called once for the whole change.
    SelectTraceAxis(t, true);
}

// ---------------------------------------------------------------------------------------------------
// Limits

namespace {
enum ERangeChange { kMoveUp, kMoveDown, kGainUp, kGainDown };
}

// The one path for moving and scaling by command. Without force an unselected axis is left alone.
// Both new limits are computed from a copy of the old pair before either is written, and any
// change value other than the first three counts as kGainDown.
void CSkelmora::ChangeAxisRange(int p, bool force, int change)
{
    CVertAxis* a = GetAxis(p);
    if (!a || !(force || a->m_bSelected)) return;
    const CAxisRange r{a->m_Max, a->m_Min};
    const CAxisRange n = change == kMoveUp     ? MoveRangeUp(r)
                         : change == kMoveDown ? MoveRangeDown(r)
                         : change == kGainUp   ? IncreaseRangeGain(r)
                                               : DecreaseRangeGain(r);
    a->m_Max = n.max;
    a->m_Min = n.min;
    // Each direct write of m_Max and m_Min in these methods is followed by UpdateData(false); keep
    // the pair together when adding another.
    a->UpdateData(false);
    ChangedVertDisp();
}

void CSkelmora::ChangeEveryAxisRange(int change)
{
    // Ctrl is read once before the loop, so releasing the key midway cannot split the axes into
    // two groups. Each changed axis sends its own ChangedVertDisp: three selected axes give three
    // notices.
    const bool all = CtrlHeld();
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p) ChangeAxisRange(p, all, change);
}

void CSkelmora::MoveAxisUp(int p, bool force) { ChangeAxisRange(p, force, kMoveUp); }

void CSkelmora::MoveAxisDown(int p, bool force) { ChangeAxisRange(p, force, kMoveDown); }

void CSkelmora::IncreaseAxisGain(int p, bool force) { ChangeAxisRange(p, force, kGainUp); }

void CSkelmora::DecreaseAxisGain(int p, bool force) { ChangeAxisRange(p, force, kGainDown); }

// The trace variants never force, so they have no effect unless the axis of the trace is selected.
void CSkelmora::MoveTraceUp(int t) { MoveAxisUp(m_TraceAxis[t], false); }

void CSkelmora::MoveTraceDown(int t) { MoveAxisDown(m_TraceAxis[t], false); }

void CSkelmora::IncreaseTraceGain(int t) { IncreaseAxisGain(m_TraceAxis[t], false); }

void CSkelmora::DecreaseTraceGain(int t) { DecreaseAxisGain(m_TraceAxis[t], false); }

void CSkelmora::OnTraceMoveDown() { ChangeEveryAxisRange(kMoveDown); }

void CSkelmora::OnTraceMoveUp() { ChangeEveryAxisRange(kMoveUp); }

void CSkelmora::OnTraceIncreaseGain() { ChangeEveryAxisRange(kGainUp); }

void CSkelmora::OnTraceDecreaseGain() { ChangeEveryAxisRange(kGainDown); }

// Fits the limits to the samples of all traces on this axis within the current time window, taken
// from the envelope. It sends no notice; the caller must call ChangedVertDisp, once for however
// many axes it scaled.
void CSkelmora::AutoscaleAxis(int p)
{
    CVertAxis* a = GetAxis(p);
    if (!a) return;
    std::vector<const float*> maxRows, minRows;
    for (int t = 0; t < std::min(GetNumTraces(), kViewMaxTraces); ++t) {
        // Both rows are added or skipped together, so that entry i of maxRows and of minRows
        // belongs to the same trace.
        if (m_TraceAxis[t] != p || !m_pEnvMax[t]) continue;
        maxRows.push_back(m_pEnvMax[t].get());
        minRows.push_back(m_pEnvMin[t].get());
    }
    const auto r = AutoscaleFromEnvelope(maxRows.data(), minRows.data(), int(maxRows.size()),
                                         TimeToEnvelopeIndex(m_StartTime), TimeToEnvelopeIndex(m_EndTime));
    // An axis without samples in the window keeps its limits.
    if (!r) return;
    a->m_Max = r->max;
    a->m_Min = r->min;
    a->UpdateData(false);
}

void CSkelmora::OnTraceAutoscale()
{
    const bool all = CtrlHeld();
    // Hidden axes are passed over even with Ctrl, unlike in ChangeEveryAxisRange.
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p)
        if (m_AxisVisible[p] && m_pVertAxis[p] && (all || m_pVertAxis[p]->m_bSelected)) AutoscaleAxis(p);
    ChangedVertDisp();
}

// Copies limits between visible axes. With 1, 3 and 4 selected, 3 and 4 take the limits of 1. With
// only 3 selected, all other visible axes take those of 3. With none selected, the first visible
// axis is the source.
void CSkelmora::OnTraceSameScale()
{
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    int first = -1;
    std::vector<int> selected;
    for (int p = 0; p < n; ++p) {
        if (!m_AxisVisible[p] || !m_pVertAxis[p]) continue;
        if (first < 0) first = p;
        if (m_pVertAxis[p]->m_bSelected) selected.push_back(p);
    }
    if (first < 0) return;
    auto assign = [this](int to, int from) {
        m_pVertAxis[to]->m_Max = m_pVertAxis[from]->m_Max;
        m_pVertAxis[to]->m_Min = m_pVertAxis[from]->m_Min;
        m_pVertAxis[to]->UpdateData(false);
    };
    if (selected.size() >= 2) {
        for (std::size_t i = 1; i < selected.size(); ++i) assign(selected[i], selected[0]);
    } else {
        const int from = selected.empty() ? first : selected[0];
        for (int p = 0; p < n; ++p)
            if (m_AxisVisible[p] && m_pVertAxis[p] && p != from) assign(p, from);
    }
    ChangedVertDisp();
}

void CSkelmora::OnTraceSelectAxes()
{
    std::string text;
    // The text counts axes from 1: with positions 0 and 2 selected the dialog starts with "1 3 ".
    // It edits the same string in place, and a false return leaves the selection unchanged.
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p)
        if (m_pVertAxis[p] && m_pVertAxis[p]->m_bSelected) text += std::to_string(p + 1) + " ";
    const auto& dialog = SelectAxesDialog();
    if (!dialog || !dialog(this, text)) return;
    ApplyAxisSelection(text);
}

void CSkelmora::ApplyAxisSelection(const std::string& text)
{
    // Starts at zero for each position. The array is indexed by axis position, so kViewMaxTraces
    // must not exceed its 128 entries.
    std::array<int, 128> flags{};
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    ParseTraceSelection(n, text, std::span<int, 128>(flags), 0);
    for (int p = 0; p < n; ++p) {
        if (!m_pVertAxis[p]) continue;
        m_pVertAxis[p]->m_bSelected = flags[p];
        m_pVertAxis[p]->update();
    }
    AxisSelectionChanged();
}

void CSkelmora::OnTraceMagnifyVert()
{
    ShowStatusText(QStringLiteral("Drag to expand vertical scale. ESC = cancel."));
    const CRect r = TrackFocusRect(this, m_rDrawArea, IDC_MAGNIFY, 0);
    // A drag without height changes no limits; only the prompt is cleared.
    if (r.Height() <= 0) {
        ShowStatusText(QString());
        return;
    }
    ShowStatusText(QString());
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p) {
        CVertAxis* a = m_pVertAxis[p];
        // Only axes both selected and visible take part, as a hidden one has no place in the
        // dragged area.
        if (!a || !a->m_bSelected || !m_AxisVisible[p]) continue;
        a->m_Max = PixelToAxisValue(p, r.top);
        a->m_Min = PixelToAxisValue(p, r.bottom);
        a->UpdateData(false);
    }
    ChangedVertDisp();
}

void CSkelmora::SetDataAreaFraction(float f)
{
    m_DataAreaFraction = f;
    // With a fraction of practically zero no data area is shown, so the envelope is not brought up
    // to date: 0 skips the call, 0.5 makes it.
    if (std::fabs(f) >= 1e-7f) UpdateTimeRange(false);   // brings the envelope up to date
    SetVerticalAxesPositions();
    InvalidateView();
}

// Call this after the limits are written, since the receivers of the broadcast may read them at
// once.
void CSkelmora::ChangedVertDisp()
{
    InvalidateView();
    BroadcastVertDisplay();
}
