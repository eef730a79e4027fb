// CSkelmora: the display options (layers on and off, dots and lines, dot size, significant figures
// of the axis limits) and the view's commands by id with their update rules.
#include <cmath>

#include "app/Globals.h"
#include "commands/CommandIds.h"
#include "kit/DoubleEdit.h"
#include "doc/DataDoc.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

namespace {

// The data-area fraction of a View > Data display area command.
float DataAreaOf(int id) { return float(ID_DATA_AREA_0 - id) * 0.25f; }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Display options

void CSkelmora::ToggleDisplayFlag(int& flag)
{
    flag = flag ? 0 : 1;
    InvalidateView();
}

bool CSkelmora::IsTimePerDivEditShown() const { return m_bShowAxes && (m_bShowGrid || m_TimebaseMetric == 1); }

void CSkelmora::OnShowAxes()
{
    m_bShowAxes = !m_bShowAxes;
    SetVerticalAxesPositions();
    ShowTimeEdits();
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p)
        if (m_pVertAxis[p]) m_pVertAxis[p]->setVisible(m_bShowAxes && m_AxisVisible[p] && m_DataAreaFraction > 0);
    InvalidateView();
}

void CSkelmora::OnShowGrid()
{
    m_bShowGrid = !m_bShowGrid;
    ShowTimeEdits();
    InvalidateView();
}

void CSkelmora::OnShowInactiveData()
{
    m_Doc.SetShowGaps(m_Doc.GetShowGaps() ? 0 : 1);
    InvalidateView();
}

void CSkelmora::SetDotSize(int size)
{
    m_Doc.SetDotSize(size);
    InvalidateView();
}

void CSkelmora::SetAllDots(bool dots)
{
    for (int t = 0; t < GetNumTraces(); ++t) {
        if (dots) m_Doc.SetTraceDotMode(t, true);
        else m_Doc.SetTraceLineMode(t, 1);
    }
    InvalidateView();
}

void CSkelmora::SetSigFigs(int n)
{
    m_Doc.SetAxisScaleFigures(n);
    for (int p = 0; p < std::min(GetNumTraces(), kViewMaxTraces); ++p)
        if (m_pVertAxis[p]) m_pVertAxis[p]->UpdateData(false);
}

int CSkelmora::GetTraceDrawModeState() const
{
    const int n = GetNumTraces();
    if (n <= 0) return 0;
    const bool dots0 = m_Doc.GetTraceLineMode(0) == 0;
    for (int t = 1; t < n; ++t)
        if ((m_Doc.GetTraceLineMode(t) == 0) != dots0) return -1;
    return dots0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Commands

bool CSkelmora::OnCommand(int id)
{
    switch (id) {
    case ID_NAV_COMPRESS: OnCompress(); return true;
    case ID_NAV_EXPAND: OnExpand(); return true;
    case ID_NAV_START: OnGoStart(); return true;
    case ID_NAV_END: OnGoEnd(); return true;
    case ID_NAV_LEFT_PAGE: OnLeftPage(); return true;
    case ID_NAV_LEFT_PERCENT: OnLeftPercent(); return true;
    case ID_NAV_RIGHT_PERCENT: OnRightPercent(); return true;
    case ID_NAV_RIGHT_PAGE: OnRightPage(); return true;
    case ID_NAV_SHOW_ALL: OnShowAll(); return true;
    case ID_NAV_ONE_TO_ONE: OnOneToOne(); return true;
    case ID_NAV_MAGNIFY_HORZ: OnMagnifyHorz(); return true;
    case ID_NAV_SET_TIMEBASE: OnSetTimebase(); return true;
    case ID_NAV_FOCUS_LEFT_EDGE: OnFocusLeftEdge(); return true;
    case ID_TIMEBASE_PER_DIVISION: OnTimebasePerDivision(); return true;
    case ID_TIMEBASE_PER_VIEWPORT: OnTimebasePerViewport(); return true;
    case ID_TIME_UNITS_MS: OnTimeUnitsMs(); return true;
    case ID_TIME_UNITS_SEC: OnTimeUnitsSec(); return true;
    case ID_TIME_UNITS_MIN: OnTimeUnitsMin(); return true;
    case ID_SHOW_SLIDER: OnShowSlider(); return true;
    case ID_TRACE_MOVE_DOWN: OnTraceMoveDown(); return true;
    case ID_TRACE_MOVE_UP: OnTraceMoveUp(); return true;
    case ID_TRACE_INCREASE_GAIN: OnTraceIncreaseGain(); return true;
    case ID_TRACE_DECREASE_GAIN: OnTraceDecreaseGain(); return true;
    case ID_TRACE_AUTOSCALE: OnTraceAutoscale(); return true;
    case ID_TRACE_SAME_SCALE: OnTraceSameScale(); return true;
    case ID_TRACE_SELECT_AXES: OnTraceSelectAxes(); return true;
    case ID_TRACE_MAGNIFY_VERT: OnTraceMagnifyVert(); return true;
    case ID_DATA_AREA_0: case ID_DATA_AREA_25: case ID_DATA_AREA_50: case ID_DATA_AREA_75: case ID_DATA_AREA_100:
        SetDataAreaFraction(DataAreaOf(id));
        return true;
    case ID_SHOW_AXES: OnShowAxes(); return true;
    case ID_SHOW_GRID: OnShowGrid(); return true;
    case ID_SHOW_EVENTS: ToggleDisplayFlag(m_bShowEvents); return true;
    case ID_SHOW_MARKERS: ToggleDisplayFlag(m_bShowMarkers); return true;
    case ID_SHOW_SCALE_BARS: ToggleDisplayFlag(m_bShowScaleBars); return true;
    case ID_SHOW_TRACE_LABELS: ToggleDisplayFlag(m_bShowTraceLabels); return true;
    case ID_SHOW_TRACE_IDS: ToggleDisplayFlag(m_bShowTraceIDs); return true;
    case ID_SHOW_TRACE_ANNOTATIONS: ToggleDisplayFlag(m_bShowTraceAnnotations); return true;
    case ID_SHOW_EVENT_LABELS: ToggleDisplayFlag(m_bShowEventLabels); return true;
    case ID_SHOW_EVENT_CHAN_LABELS: ToggleDisplayFlag(m_bShowEventChanLabels); return true;
    case ID_SHOW_INACTIVE_DATA: OnShowInactiveData(); return true;
    case ID_DOT_SIZE_MIN: case ID_DOT_SIZE_SMALL: case ID_DOT_SIZE_MEDIUM: case ID_DOT_SIZE_LARGE:
        SetDotSize(id - ID_DOT_SIZE_MIN);
        return true;
    case ID_ALL_DOTS: SetAllDots(true); return true;
    case ID_ALL_LINES: SetAllDots(false); return true;
    default: break;
    }
    if (id >= ID_SIG_FIGS_DEFAULT && id <= ID_SIG_FIGS_6) {
        SetSigFigs(id - ID_SIG_FIGS_DEFAULT);
        return true;
    }
    return OnPartCommand(id);
}

bool CSkelmora::GetCommandState(int id, CCmdState& s) const
{
    const auto check = [&s](bool on, bool enabled = true) {
        s.checkable = true;
        s.checked = on;
        s.enabled = enabled;
        return true;
    };
    // The current choice of a group of radio items is checked and greyed.
    const auto radio = [&check](bool current) { return check(current, !current); };
    const int drawMode = GetTraceDrawModeState();
    switch (id) {
    case ID_NAV_FOCUS_LEFT_EDGE: return check(ExpandContractFocus != 0);
    case ID_TIMEBASE_PER_DIVISION: return radio(m_TimebaseMetric == 0);
    case ID_TIMEBASE_PER_VIEWPORT: return radio(m_TimebaseMetric == 1);
    case ID_TIME_UNITS_MS: return radio(m_TimeUnits == 0);
    case ID_TIME_UNITS_SEC: return radio(m_TimeUnits == 1);
    case ID_TIME_UNITS_MIN: return radio(m_TimeUnits == 2);
    case ID_SHOW_SLIDER: return check(m_bShowSlider != 0);
    case ID_TRACE_MOVE_DOWN: case ID_TRACE_MOVE_UP: case ID_TRACE_INCREASE_GAIN: case ID_TRACE_DECREASE_GAIN:
    case ID_TRACE_AUTOSCALE: case ID_TRACE_MAGNIFY_VERT:
        s.enabled = AnyAxisSelected();
        return true;
    case ID_DATA_AREA_0: case ID_DATA_AREA_25: case ID_DATA_AREA_50: case ID_DATA_AREA_75: case ID_DATA_AREA_100:
        return check(std::fabs(m_DataAreaFraction - DataAreaOf(id)) < 1e-7f);
    case ID_SHOW_AXES: return check(m_bShowAxes != 0);
    case ID_SHOW_GRID: return check(m_bShowGrid != 0);
    case ID_SHOW_EVENTS: return check(m_bShowEvents != 0);
    case ID_SHOW_MARKERS: return check(m_bShowMarkers != 0, m_Doc.GetNumMarkers() > 0);
    case ID_SHOW_SCALE_BARS:
        return check(m_bShowScaleBars != 0, m_Doc.GetNumVertScaleBars() > 0 || m_Doc.GetHorzScaleBar() != nullptr);
    case ID_SHOW_TRACE_LABELS: return check(m_bShowTraceLabels != 0);
    case ID_SHOW_TRACE_IDS: return check(m_bShowTraceIDs != 0);
    case ID_SHOW_TRACE_ANNOTATIONS: return check(m_bShowTraceAnnotations != 0);
    case ID_SHOW_EVENT_LABELS: return check(m_bShowEventLabels != 0);
    case ID_SHOW_EVENT_CHAN_LABELS: return check(m_bShowEventChanLabels != 0);
    case ID_SHOW_INACTIVE_DATA: return check(m_Doc.GetShowGaps() != 0);
    case ID_DOT_SIZE_MIN: case ID_DOT_SIZE_SMALL: case ID_DOT_SIZE_MEDIUM: case ID_DOT_SIZE_LARGE: {
        const bool current = m_Doc.GetDotSize() == id - ID_DOT_SIZE_MIN;
        return check(current, drawMode != 0 && !current);
    }
    case ID_ALL_DOTS: return check(drawMode == 1, drawMode != 1);
    case ID_ALL_LINES: return check(drawMode == 0, drawMode != 0);
    case ID_DRAW_MODE_VARIABLE: return check(drawMode == -1, false);
    default: break;
    }
    if (id >= ID_SIG_FIGS_DEFAULT && id <= ID_SIG_FIGS_6) return radio(m_Doc.GetAxisScaleFigures() == id - ID_SIG_FIGS_DEFAULT);
    return GetPartCommandState(id, s);
}
