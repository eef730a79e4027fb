// CSkelmora: the display options (layers on and off, dots and lines, dot size, significant figures
// of the axis limits).
#include <cmath>

#include "app/Globals.h"
#include "commands/CommandIds.h"
#include "kit/DoubleEdit.h"
#include "doc/DataDoc.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

// ---------------------------------------------------------------------------------------------------
// Display options

void CSkelmora::ToggleDisplayFlag(int& flag)
{
    // Any nonzero value counts as on and becomes 0.
    flag = flag ? 0 : 1;
    InvalidateView();
}

// The edit needs the axes, and then either the grid, whose divisions it measures, or metric 1,
// where it holds the duration of the whole viewport and makes sense without a grid.
bool CSkelmora::IsTimePerDivEditShown() const { return m_bShowAxes && (m_bShowGrid || m_TimebaseMetric == 1); }

void CSkelmora::OnShowAxes()
{
    m_bShowAxes = !m_bShowAxes;
    SetVerticalAxesPositions();
    ShowTimeEdits();
    // Turning the axes on does not show every axis: one hidden by its own flag stays hidden, and
    // all do when the data area has no height.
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
    // Every trace of the document is set, including those beyond kViewMaxTraces.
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

// Returns 1 when all traces are dots, 0 when none is or there are no traces, and -1 when they
// differ: line modes 0, 0, 1 give -1 at the third trace.
int CSkelmora::GetTraceDrawModeState() const
{
    const int n = GetNumTraces();
    if (n <= 0) return 0;
    const bool dots0 = m_Doc.GetTraceLineMode(0) == 0;
    for (int t = 1; t < n; ++t)
        if ((m_Doc.GetTraceLineMode(t) == 0) != dots0) return -1;
    return dots0 ? 1 : 0;
}
