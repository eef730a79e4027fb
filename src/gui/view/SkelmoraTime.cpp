// CSkelmora: the time window. Every change ends in UpdateTimeRange, which keeps the window at the
// precision of the time edits, chooses the zoom level, reloads the display envelope when the window
// leaves its span or the level changes, repaints and tells the open windows.
#include <QGuiApplication>
#include <cmath>

#include "app/Globals.h"
#include "kit/DoubleEdit.h"
#include "kit/LineDragTracker.h"
#include "doc/DataDoc.h"
#include "doc/DisplayEnvelope.h"
#include "platform/Host.h"
#include "view/ViewCursorIds.h"
#include "view/SetTimebase.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"
#include "view/ViewGestures.h"

namespace {


// The data-area fraction counts as 0 within this tolerance.
bool IsZeroFraction(float f) { return std::fabs(f) < 1e-7f; }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Window and envelope

void CSkelmora::ApplyWindowRounding()
{
    // What writing the edits and reading them back does to the members: each keeps the precision
    // its edit shows. A value its edit would refuse (an end that shows as 0) stays as it was.
    const double si = GetSampleInterval();
    m_TimePerDiv = (m_EndTime - m_StartTime) / kTimeDivisions;
    const double start = RoundTimeToEdit(m_StartTime, si, m_TimeUnits);
    const double end = RoundTimeToEdit(m_EndTime, si, m_TimeUnits);
    if (start >= 0) m_StartTime = start;
    if (end > 0) m_EndTime = end;
    // A window narrower than the boxes show would read back as no width at all, from which Compress
    // and Expand could not bring it back: it keeps two sample intervals, as an end typed at the start.
    if (m_EndTime <= m_StartTime && si > 0) m_EndTime = RoundTimeToEdit(m_StartTime + 2 * si, si, m_TimeUnits);
    UpdateData(false);
}

bool CSkelmora::UpdateTimeRange(bool allowCancel)
{
    if (m_bLoadingEnvelope) return false;
    ApplyWindowRounding();
    if (!IsZeroFraction(m_DataAreaFraction)) {
        const int old = m_ZoomLevel;
        const int k = ChooseEnvelopeZoom(m_StartTime, m_EndTime, GetSampleInterval());
        m_ZoomLevel = k;
        if (EnvelopeNeedsReload({m_DatStartTime, m_DatEndTime}, old, m_StartTime, m_EndTime, k) &&
            !LoadDisplayEnvelope(allowCancel)) {
            m_ZoomLevel = old;   // the buffers still hold the old level
            return false;
        }
    }
    // The time per division as its edit shows it, so that reading the edits back finds no change.
    const double shown = TimePerDivShown((m_EndTime - m_StartTime) / kTimeDivisions, m_TimebaseMetric);
    const double perDiv = RoundTimeToEdit(shown, GetSampleInterval(), m_TimeUnits) /
                          (m_TimebaseMetric == 1 ? kTimeDivisions : 1);
    m_TimePerDiv = perDiv > 0 ? perDiv : (m_EndTime - m_StartTime) / kTimeDivisions;
    UpdateData(false);
    InvalidateView();
    BroadcastTimeWindow();
    return true;
}

bool CSkelmora::SetTimeWindow(const CTimeWindow& w, bool allowCancel)
{
    const CTimeWindow old = GetTimeWindow();
    m_StartTime = w.start;
    m_EndTime = w.end;
    if (UpdateTimeRange(allowCancel)) return true;
    if (!allowCancel) return false;
    // Cancelled: the old window again, without Cancel.
    m_StartTime = old.start;
    m_EndTime = old.end;
    UpdateTimeRange(false);
    return false;
}

bool CSkelmora::LoadDisplayEnvelope(bool allowCancel)
{
    const double si = GetSampleInterval();
    if (!(si > 0) || m_bLoadingEnvelope) return false;
    EnsureEnvelopeBuffers();
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    // A fill that shows a progress window goes into the scratch buffers first: the window lets
    // paints through meanwhile, and a cancel must leave the shown envelope whole.
    const bool scratch = m_ZoomLevel > kEnvelopeProgressZoom;
    float* rows[2][kMaxTraces] = {};
    bool* valid[kMaxTraces] = {};
    for (int t = 0; t < n; ++t) {
        if (scratch) {
            if (!m_ScratchMax[t]) {
                m_ScratchMax[t] = std::make_unique<float[]>(kEnvelopePoints);
                m_ScratchMin[t] = std::make_unique<float[]>(kEnvelopePoints);
            }
            if (m_pEnvValid[t] && !m_ScratchValid[t]) m_ScratchValid[t] = std::make_unique<bool[]>(kEnvelopePoints);
        }
        rows[0][t] = scratch ? m_ScratchMax[t].get() : m_pEnvMax[t].get();
        rows[1][t] = scratch ? m_ScratchMin[t].get() : m_pEnvMin[t].get();
        valid[t] = m_pEnvValid[t] ? (scratch ? m_ScratchValid[t].get() : m_pEnvValid[t].get()) : nullptr;
    }
    bool done = true;
    const CEnvelopeSpan span = EnvelopeSpanFor(m_StartTime, m_ZoomLevel, si);
    if (n > 0) {
        // A paint meanwhile (under a message of the read, or its progress window) draws the new
        // window's span unread, not the last picture's traces under the new times.
        const double oldStart = m_DatStartTime, oldEnd = m_DatEndTime;
        m_DatStartTime = span.start;
        m_DatEndTime = span.end;
        m_bLoadingEnvelope = true;
        m_bPictureValid = false;
        done = m_Doc.FillDisplayEnvelope(rows, valid, m_StartTime, m_ZoomLevel, allowCancel);
        m_bLoadingEnvelope = false;
        if (!done) {
            m_DatStartTime = oldStart;   // cancelled: the envelope shown is still the old one
            m_DatEndTime = oldEnd;
        }
    }
    if (!done) return false;
    if (scratch) {
        for (int t = 0; t < n; ++t) {
            std::swap(m_pEnvMax[t], m_ScratchMax[t]);
            std::swap(m_pEnvMin[t], m_ScratchMin[t]);
            if (m_pEnvValid[t]) std::swap(m_pEnvValid[t], m_ScratchValid[t]);
        }
    }
    m_DatStartTime = span.start;
    m_DatEndTime = span.end;
    return true;
}

bool CSkelmora::SetStartTime(double t)
{
    if (std::fabs(t - m_StartTime) < kTimeTolerance) return true;
    const CTimeWindow w = MoveWindowTo(GetTimeWindow(), t);
    m_StartTime = w.start;
    m_EndTime = w.end;
    return UpdateTimeRange(false);
}

bool CSkelmora::ApplyTimePerDivision()
{
    return SetTimeWindow(TimePerDivWindow(GetTimeWindow(), m_TimePerDiv, ExpandContractFocus != 0), true);
}

void CSkelmora::ScrollByPercent(float pct)
{
    if (const auto start = ScrollPercentStart(GetTimeWindow(), pct)) SetStartTime(*start);
}

bool CSkelmora::PanScreen(int x, int y)
{
    return CPanDrag(*this).Pan(CPoint(x, y));
}

double CSkelmora::GetSliderSpan() const
{
    return m_Doc.GetDuration();
}

double CSkelmora::XToTime(int x) const { return XToTimeIn(x, m_rDrawArea, GetTimeWindow()); }

int CSkelmora::TimeToX(double t) const { return TimeToXIn(t, m_rDrawArea, GetTimeWindow()); }

int CSkelmora::TimeToEnvelopeIndex(double t) const { return TimeToEnvelopeIndexIn(t, m_DatStartTime, m_DatEndTime); }

// ---------------------------------------------------------------------------------------------------
// Navigation commands

void CSkelmora::OnCompress() { SetTimeWindow(CompressWindow(GetTimeWindow(), ExpandContractFocus != 0), true); }

void CSkelmora::OnExpand() { SetTimeWindow(ExpandWindow(GetTimeWindow(), ExpandContractFocus != 0), false); }

void CSkelmora::OnGoStart()
{
    if (m_StartTime != 0.0) SetStartTime(0.0);
}

void CSkelmora::OnGoEnd() { SetStartTime(m_Doc.GetDuration() - (m_EndTime - m_StartTime)); }

void CSkelmora::OnLeftPage()
{
    if (m_StartTime != 0.0) SetStartTime(m_StartTime - (m_EndTime - m_StartTime));
}

void CSkelmora::OnLeftPercent() { ScrollByPercent(float(-m_ScrollPercent)); }

void CSkelmora::OnRightPercent() { ScrollByPercent(float(m_ScrollPercent)); }

void CSkelmora::OnRightPage() { SetStartTime(m_EndTime); }

void CSkelmora::OnShowAll() { SetTimeWindow(ShowAllWindow(m_Doc.GetDuration()), true); }

void CSkelmora::OnOneToOne()
{
    SetTimeWindow({m_StartTime, m_StartTime + SampleToTime(m_rDrawArea.Width())}, false);
}

void CSkelmora::OnMagnifyHorz()
{
    ShowStatusText(QStringLiteral("Drag to expand time. ESC = cancel."));
    const CRect r = TrackFocusRect(this, m_rDrawArea, IDC_MAGNIFY, 1);
    ShowStatusText(QString());
    if (r.Width() <= 0) return;
    SetTimeWindow(MagnifyWindow(XToTime(r.left), XToTime(r.right)), false);
}

void CSkelmora::OnSetTimebase()
{
    CSetTimebase dlg(this);
    static const char* const kUnits[] = {"(ms)", "(s)", "(min)"};
    const int units = std::clamp(m_TimeUnits, 0, 2);
    dlg.m_UnitText = QString::fromLatin1(m_TimebaseMetric == 1 ? "viewport duration " : "grid division duration ") +
                     QString::fromLatin1(kUnits[units]);
    dlg.m_Value = TimePerDivShown(m_TimePerDiv, m_TimebaseMetric) / TimeUnitFactor(units);
    if (dlg.DoModal() != IDOK) return;
    m_TimePerDiv = dlg.m_Value * TimeUnitFactor(units);
    if (m_TimebaseMetric == 1) m_TimePerDiv /= kTimeDivisions;
    ApplyTimePerDivision();
}

void CSkelmora::OnFocusLeftEdge() { ExpandContractFocus = !ExpandContractFocus; }

void CSkelmora::SetTimebaseMetric(int metric)
{
    m_TimebaseMetric = metric;
    UpdateData(false);
    ShowTimeEdits();
    InvalidateView();
}

void CSkelmora::SetTimeUnits(int units)
{
    m_TimeUnits = units;
    UpdateData(false);
    InvalidateView();
}

void CSkelmora::OnShowSlider()
{
    m_bShowSlider = !m_bShowSlider;
    SetVerticalAxesPositions();
    InvalidateView();
}

// ---------------------------------------------------------------------------------------------------
// The three time edits

void CSkelmora::SetLiveTimeWindow(double start, double end)
{
    m_StartTime = start;
    m_EndTime = end;
    m_TimePerDiv = (end - start) / kTimeDivisions;
    ShowTimeEditTexts(true);
}

void CSkelmora::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        const struct {
            CDoubleEdit* edit;
            ETimeEdit which;
            double* member;
        } edits[] = {{m_pStartEdit, ETimeEdit::Start, &m_StartTime},
                     {m_pEndEdit, ETimeEdit::End, &m_EndTime},
                     {m_pTimePerDivEdit, ETimeEdit::PerDiv, &m_TimePerDiv}};
        for (const auto& e : edits) {
            // A read-only edit shows what the view set (a recording's live window, which may start
            // before 0): there is nothing typed to take or refuse.
            if (e.edit->isReadOnly()) continue;
            const CTimeEditRead r =
                ReadTimeEdit(e.which, e.edit->text().toStdString(), m_TimeUnits, m_TimebaseMetric, GetSampleInterval());
            if (r.ok) *e.member = r.value;
            else Host().MessageBox(r.message, MB_ICONSTOP);
        }
    }
    ShowTimeEditTexts(false);
}

void CSkelmora::ShowTimeEditTexts(bool keepTyped)
{
    const double si = GetSampleInterval();
    const auto show = [this, keepTyped, si](CDoubleEdit* edit, double value) {
        // A text the user is typing (changed, not yet taken) is left for the edit's own reading.
        if (keepTyped && edit->isModified() && !edit->isReadOnly()) return;
        edit->setText(QString::fromStdString(FormatTimeEdit(value, si, m_TimeUnits)));
    };
    show(m_pStartEdit, m_StartTime);
    show(m_pEndEdit, m_EndTime);
    show(m_pTimePerDivEdit, TimePerDivShown(m_TimePerDiv, m_TimebaseMetric));
    if (m_bInitialised) PlaceEdits();   // the boxes follow the width of their texts
}

void CSkelmora::ShowTimeEdits()
{
    m_pTimePerDivEdit->setVisible(IsTimePerDivEditShown());
    m_pStartEdit->setVisible(m_bShowAxes != 0);
    m_pEndEdit->setVisible(m_bShowAxes != 0);
}

void CSkelmora::OnEditLostFocus(int)
{
    if (TimeEditsLostFocusLive()) return;
    const CTimeWindow old = GetTimeWindow();
    const double oldPerDiv = m_TimePerDiv;
    UpdateData(true);
    if (std::fabs(m_TimePerDiv - oldPerDiv) > kTimeTolerance) {
        ApplyTimePerDivision();
    } else if (std::fabs(m_StartTime - old.start) > kTimeTolerance) {
        m_StartTime = std::max(m_StartTime, 0.0);
        m_EndTime = m_StartTime + old.Width();
        UpdateTimeRange(false);
    } else if (std::fabs(m_EndTime - old.end) > kTimeTolerance) {
        if (m_StartTime >= m_EndTime) m_EndTime = m_StartTime + 2 * GetSampleInterval();
        UpdateTimeRange(false);
    }
}

void CSkelmora::OnTabInEdit(int backwards, int id)
{
    const int n = std::min(GetNumTraces(), kViewMaxTraces);
    const bool traces = !IsZeroFraction(m_DataAreaFraction);
    auto shown = [this](int p) { return m_pVertAxis[p] && m_pVertAxis[p]->isVisible(); };
    if (!backwards) {
        if (id == IDC_START_EDIT) return m_pTimePerDivEdit->setFocus(Qt::TabFocusReason);
        if (id == IDC_TIMEPERDIV_EDIT) return m_pEndEdit->setFocus(Qt::TabFocusReason);
        const int from = id == IDC_END_EDIT ? 0 : id - IDC_FIRST_AXIS + 1;
        if (id == IDC_END_EDIT && !traces) return m_pStartEdit->setFocus(Qt::TabFocusReason);
        for (int p = std::max(from, 0); p < n; ++p)
            if (shown(p)) return m_pVertAxis[p]->SetFocusMax();
        return m_pStartEdit->setFocus(Qt::TabFocusReason);
    }
    if (id == IDC_END_EDIT) return m_pTimePerDivEdit->setFocus(Qt::TabFocusReason);
    if (id == IDC_TIMEPERDIV_EDIT) return m_pStartEdit->setFocus(Qt::TabFocusReason);
    const int from = id == IDC_START_EDIT ? n - 1 : id - IDC_FIRST_AXIS - 1;
    if (id == IDC_START_EDIT && !traces) return m_pEndEdit->setFocus(Qt::TabFocusReason);
    for (int p = std::min(from, n - 1); p >= 0; --p)
        if (shown(p)) return m_pVertAxis[p]->SetFocusMin();
    m_pEndEdit->setFocus(Qt::TabFocusReason);
}
