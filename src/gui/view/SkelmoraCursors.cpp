// CSkelmora: the cursor lines as the view sees them: the Cursors commands and their dialogs, what
// the rest of the program reads of the cursors, and the notices of added and deleted vertical lines.
// The renderer paints the lines and their labels, their drag gesture the rubber line.
#include <cmath>

#include "app/Globals.h"
#include "kit/MessageBox.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "view/AnalysisWindowHub.h"
#include "view/DatumHorzRel.h"
#include "view/PlaceHorzDatum.h"
#include "view/PlaceVertDatum.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"

namespace {

// Shared by the two methods that turn a value into a horizontal line, so both refuse with the same
// words.
const char* const kVoltageOffscreen = "The specified voltage is offscreen. Abandoned.";   // string 944

}   // namespace

// ---------------------------------------------------------------------------------------------------
// What the program reads of the cursors

int CSkelmora::GetNumVertCursors() const { return m_pDatumLines->GetNumVertLines(); }
int CSkelmora::GetNumHorzCursors() const { return m_pDatumLines->GetNumHorzLines(); }
bool CSkelmora::HasVertCursors() const { return m_pDatumLines->HasVertLines(); }
bool CSkelmora::HasHorzCursors() const { return m_pDatumLines->HasHorzLines(); }

// A line is read back as a pixel column and converted on each call. The index starts at 0; callers
// that take it from user input should expect a CDatumIndexError, as OnCursorAddHorzRelative does.
double CSkelmora::GetVertCursorTime(int i) const
{
    return XToTime(m_pDatumLines->GetVertLineX(i));
}

// A row has a value only in relation to an axis, so the axis position p is needed as well. Without
// an axis there the result is 0.0.
double CSkelmora::GetHorzCursorValue(int p, int i) const
{
    return PixelToAxisValue(p, m_pDatumLines->GetHorzLineY(i));
}

void CSkelmora::DeleteVertCursor(int i)
{
    m_pDatumLines->DeleteVertLine(i, m_pParts->m_DatumHost);
    InvalidateOverlay();
}

void CSkelmora::AddVertCursorAtTime(double t)
{
    m_pDatumLines->AddVertLine(m_pParts->m_DatumHost, TimeToX(t));
    InvalidateOverlay();
}

bool CSkelmora::AddHorzCursorAtValue(float value, int trace)
{
    const int y = ValueToY(value, trace);
    // Both edges count as inside: with a draw area from 20 to 420, row 420 is accepted and 421
    // refused. Nothing is added on refusal, and the caller learns of it from the false return.
    if (y < m_rDrawArea.top || y > m_rDrawArea.bottom) {
        Host().MessageBox(kVoltageOffscreen, MB_ICONEXCLAMATION);
        return false;
    }
    m_pDatumLines->AddHorzLine(m_pParts->m_DatumHost, y);
    InvalidateOverlay();
    return true;
}

bool CSkelmora::PlaceHorzCursorAtValue(float value, int trace)
{
    const int y = ValueToY(value, trace);
    if (y < m_rDrawArea.top || y > m_rDrawArea.bottom) {
        Host().MessageBox(kVoltageOffscreen, MB_ICONEXCLAMATION);
        return false;
    }
    // Through the add-horizontal mode and a press at (0, y), which also empties the status text.
    m_pDatumLines->StartAddHorz(m_pParts->m_DatumHost);
    // The press must follow StartAddHorz, because the mode set there decides what a press does.
    m_pDatumLines->OnLButtonDown(m_pParts->m_DatumHost, 0, y);
    return true;
}

void CSkelmora::OnMsgADD_VERT_CUR()
{
    AnalysisWindows().VertCursorAdded(this, GetNumVertCursors());
}

void CSkelmora::OnMsgDEL_VERT_CUR()
{
    AnalysisWindows().VertCursorDeleted(this);
}

// ---------------------------------------------------------------------------------------------------
// Cursors commands

void CSkelmora::OnCursorAddVert()
{
    // This only sets the mode. The line appears with a later press through OnLButtonDown, which
    // OnCursorPlaceAtTime calls itself.
    m_pDatumLines->StartAddVert(m_pParts->m_DatumHost);
    ShowStatusText(QStringLiteral("add vert cursor"));
}

void CSkelmora::OnCursorMultiAddVert()
{
    m_pDatumLines->StartMultiAddVert(m_pParts->m_DatumHost);
    ShowStatusText(QStringLiteral("Add vert cursors. ESC = cancel."));
}

void CSkelmora::OnCursorAddHorz()
{
    m_pDatumLines->StartAddHorz(m_pParts->m_DatumHost);
    ShowStatusText(QStringLiteral("add horz cursor"));
}

void CSkelmora::OnCursorMultiAddHorz()
{
    m_pDatumLines->StartMultiAddHorz(m_pParts->m_DatumHost);
    ShowStatusText(QStringLiteral("Add horz cursors. ESC = cancel."));
}

void CSkelmora::OnCursorDelVert()
{
    m_pDatumLines->StartDelVert(m_pParts->m_DatumHost);
    ShowStatusText(QStringLiteral("del vert cursor"));
}

void CSkelmora::OnCursorDelHorz()
{
    m_pDatumLines->StartDelHorz(m_pParts->m_DatumHost);
    ShowStatusText(QStringLiteral("del horz cursor"));
}

void CSkelmora::OnCursorDelAllVert()
{
    m_pDatumLines->DeleteAllVert(m_pParts->m_DatumHost);
    InvalidateOverlay();
}

void CSkelmora::OnCursorDelAllHorz()
{
    m_pDatumLines->DeleteAllHorz(m_pParts->m_DatumHost);
    InvalidateOverlay();
}

void CSkelmora::OnCursorDelAll()
{
    m_pDatumLines->DeleteAll(m_pParts->m_DatumHost);
    InvalidateOverlay();
}

void CSkelmora::OnCursorCouple() { CursorsCoupled = !CursorsCoupled; }

void CSkelmora::OnCursorNumericNone()
{
    CDatumLines& l = *m_pDatumLines;
    // All three kinds of label are switched off together, whereas the commands below toggle one
    // each. The settings change even without lines; only the repaint depends on them.
    l.m_ShowIDs = l.m_ShowTimes = l.m_ShowValues = 0;
    if (l.HasLines())
        InvalidateOverlay();
}

void CSkelmora::OnCursorNumericIDs()
{
    m_pDatumLines->m_ShowIDs = !m_pDatumLines->m_ShowIDs;
    if (m_pDatumLines->HasLines())
        InvalidateOverlay();
}

void CSkelmora::OnCursorNumericTimes()
{
    m_pDatumLines->m_ShowTimes = !m_pDatumLines->m_ShowTimes;
    // Only vertical lines are looked for here, while the ID and value commands repaint for lines
    // of either kind.
    if (m_pDatumLines->HasVertLines())
        InvalidateOverlay();
}

void CSkelmora::OnCursorNumericValues()
{
    m_pDatumLines->m_ShowValues = !m_pDatumLines->m_ShowValues;
    if (m_pDatumLines->HasLines())
        InvalidateOverlay();
}

void CSkelmora::OnCursorResetLabels()
{
    m_pDatumLines->ResetLabelPositions(m_rDrawArea, m_pParts->m_DatumHost);
    InvalidateOverlay();
}

void CSkelmora::OnCursorPlaceAtTime()
{
    CPlaceVertDatum dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    const double width = m_EndTime - m_StartTime;
    // With a window from 10 to 20 and a draw area 500 wide, a time of 12 gives an offset of 100,
    // so x is 160 for a left edge of 60. A window without width gives -1, which puts x left of the
    // area and is refused below.
    const double off = width > 0 ? m_rDrawArea.Width() * (dlg.m_Time - m_StartTime) / width : -1.0;
    // Must precede the conversion to int, which is undefined for NaN, infinity and values beyond
    // the range of int.
    if (!std::isfinite(off) || off < -1.0e9 || off > 1.0e9) {
        Host().MessageBox("Specified time off screen: abandoned", MB_ICONEXCLAMATION);
        return;
    }
    const int x = m_rDrawArea.left + int(off);
    // Both edges are accepted. As int() cuts towards zero, a time less than one pixel before the
    // window still lands on the left edge.
    if (x < m_rDrawArea.left || x > m_rDrawArea.right) {
        Host().MessageBox("Specified time off screen: abandoned", MB_ICONEXCLAMATION);
        return;
    }
    m_pDatumLines->StartAddVert(m_pParts->m_DatumHost);
    m_pDatumLines->OnLButtonDown(m_pParts->m_DatumHost, x, 0);
    AnalysisWindows().VertCursorAdded(this, GetNumVertCursors());
}

void CSkelmora::OnCursorPlaceAtValue()
{
    CPlaceHorzDatum dlg(this);
    // Set before DoModal, so that the dialog knows the number of traces while it is open.
    dlg.m_NumTraces = GetNumTraces();
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog counts traces from 1, the view from 0: entry 1 is trace 0.
    PlaceHorzCursorAtValue(float(dlg.m_Value), dlg.m_Trace - 1);
}

void CSkelmora::OnCursorAddHorzRelative()
{
    // Declared outside the loop so that its fields survive a repeat of the dialog.
    CDatumHorzRel dlg(this);
    for (;;) {
        if (dlg.DoModal() != IDOK)
            return;
        const int t = dlg.m_TraceID - 1;
        if (t < 0 || t >= GetNumTraces()) {
            Host().MessageBox("The selected data trace does not exist", MB_ICONEXCLAMATION);
            return;
        }
        // With fewer than two vertical cursors the whole time window is measured and the cursor
        // numbers in the dialog are ignored.
        float start = float(m_StartTime), end = float(m_EndTime);
        if (GetNumVertCursors() >= 2) {
            try {
                // The dialog numbers the cursors from 1. A number without a line raises
                // CDatumIndexError, whose text is shown before the command ends.
                start = float(GetVertCursorTime(dlg.m_StartCursorID - 1));
                end = float(GetVertCursorTime(dlg.m_EndCursorID - 1));
            } catch (const CDatumIndexError& e) {
                Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
                return;
            }
        }
        const float length = end - start;
        // Written as a negation so that NaN is refused along with zero and negative lengths. The
        // same cursor chosen twice gives length 0 and ends up here.
        if (!(length > 0.0f)) {
            Host().MessageBox("Start cursor should be before end cursor.", MB_ICONEXCLAMATION);
            continue;   // the dialog again, with the values entered
        }
        float sd = 0.0f;
        int count = 0;
        const float mean = m_Doc.GetMeanSDAtTime(start, length, t, sd, count);
        // Choice 0 sets the level in standard deviations from the mean: mean -65, deviation 2 and
        // factor 3 give -59.
        float value = mean + sd * dlg.m_Factor[0];
        if (dlg.m_Choice != 0) {
            double max = 0, min = 0, maxTime = 0, minTime = 0;
            m_Doc.FindExtremesInTimeRange(start, end, max, min, maxTime, minTime, t);
            // The other choices go a fraction of the way from the mean to an extreme. For choice
            // 1, mean 10, maximum 50 and factor 0.5 give 30; otherwise, with a minimum of -30 and
            // the same factor, the level is -10.
            value = dlg.m_Choice == 1 ? mean + (float(max) - mean) * dlg.m_Factor[1]
                                      : mean + (float(min) - mean) * dlg.m_Factor[2];
        }
        // The command ends after this whether or not the line was placed; an offscreen level has
        // already been reported by then.
        PlaceHorzCursorAtValue(value, t);
        return;
    }
}
