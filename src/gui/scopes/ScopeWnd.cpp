/*
 * Overlays the sweeps of a view's traces around chosen events on copies of the view's axes, with
 * draggable time cursors and a lasso for picking or zooming. LoadData rebuilds the contents: it
 * snaps start and duration, drops the old matrices and axes, makes new axes and gathers a matrix
 * per trace, with row k belonging to m_Events[k] and a column per sample. SamplePoint maps a
 * matrix element to a pixel for drawing, lasso hits and the nearest-event search alike. A changed
 * start or duration asks for new data through NeedData. m_MouseMode is 1 while a lasso waits for
 * its first press, 2 while it is drawn and 0 otherwise.
 */
#include "scopes/ScopeWnd.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "doc/DataDoc.h"
#include "doc/EventSK.h"
#include "export/PictureExport.h"
#include "graphs/GraphPaint.h"
#include "kit/DataExchange.h"
#include "kit/DoubleEdit.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "scopes/ScopeAxes.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

using numerics::RoundFloatToInt;
using numerics::RoundToInt;

namespace {

// The draw area begins at column 70, which leaves 10 pixels between the axes and the plot.
constexpr int kAxisWidth = 60;
constexpr const char* kLassoOutsideText = "Click and drag around traces within the display area to select them.";

// StartLabelEnd measures with this font and Draw paints with it; the two must agree or the start
// edit would not clear its label.
QFont UiFont()
{
    return GraphFont();
}

}   // namespace

CScopeWnd::CScopeWnd(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    m_pStartEdit = new CDoubleEdit(nullptr, this);
    m_pStartEdit->SetDlgCtrlID(IDC_START_EDIT);
    m_pDurEdit = new CDoubleEdit(nullptr, this);
    m_pDurEdit->SetDlgCtrlID(IDC_DURATION_EDIT);
    for (CDoubleEdit* e : {m_pStartEdit, m_pDurEdit}) {
        e->setFont(UiFont());
        e->setFixedSize(70, 17);
        connect(e, &CDoubleEdit::EditLostFocus, this, [this](int) { OnEditLostFocus(); });
        connect(e, &CDoubleEdit::TabInEdit, this, &CScopeWnd::OnTabInEdit);
    }
    UpdateEdits();
}

CScopeWnd::~CScopeWnd() = default;

void CScopeWnd::SetView(CSkelmora* view)
{
    m_pView = view;
}

// Without a view the interval is 1, so that the setters can still divide by it.
double CScopeWnd::SampleInterval() const
{
    return m_pView ? m_pView->GetSampleInterval() : 1.0;
}

// ---- Start and duration -------------------------------------------------------------------------

void CScopeWnd::SetSweepStart(float ms, bool notify)
{
    // The count keeps the sign of the time, unlike m_nPre in CScopeBase: -2 ms at an interval of
    // 0.5 gives -4. The stored time is the rounded one.
    const float dt = float(SampleInterval());
    m_StartSamples = RoundFloatToInt(ms / dt);
    m_StartTime = float(m_StartSamples) * dt;
    UpdateEdits();
    if (notify) emit NeedData();
}

// Goes through the length, which includes both end samples: 4 ms at 0.1 becomes 41.
void CScopeWnd::SetSweepDuration(float ms, bool notify)
{
    const float dt = float(SampleInterval());
    SetSweepLength(RoundFloatToInt(ms / dt) + 1, notify);
}

// n samples span n - 1 intervals, so the duration shown is that of the samples really used.
void CScopeWnd::SetSweepLength(int n, bool notify)
{
    m_n = n;
    m_Duration = float(n - 1) * float(SampleInterval());
    UpdateEdits();
    if (notify) emit NeedData();
}

// Reads straight into the members, so a refused exchange can leave them changed and
// OnEditLostFocus has to restore them. The check comes directly after the exchange of the edit it
// belongs to.
void CScopeWnd::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_pStartEdit, m_StartTime);
    DDX_Text(pDX, m_pDurEdit, m_Duration);
    DDV_MinMaxFloat(pDX, m_pDurEdit, m_Duration, 1e-5f, m_DurationLimit);
}

void CScopeWnd::UpdateEdits()
{
    RunDataExchange(this, false, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CScopeWnd::OnEditLostFocus()
{
    const float oldStart = m_StartTime, oldDuration = m_Duration;
    // A sweep longer than the recording shows nothing more, and its samples per event could ask for
    // gigabytes.
    const CDataDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    // The old duration counts towards the limit so that one already longer than the recording does
    // not block a change of the start. The 1e-5 keeps the limit from falling below the minimum
    // that DoDataExchange demands.
    m_DurationLimit = doc ? std::max({float(doc->GetDuration()), oldDuration, 1e-5f}) : FLT_MAX;
    const bool taken = RunDataExchange(this, true, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
    m_DurationLimit = FLT_MAX;
    if (!taken) {
        m_StartTime = oldStart;
        m_Duration = oldDuration;
        return;
    }
    // The typed values move to locals and the old ones come back, so that the setters alone change
    // the members, rounding to samples on the way. If neither value differs, the edits are just
    // rewritten from the members.
    const float start = m_StartTime, duration = m_Duration;
    m_StartTime = oldStart;
    m_Duration = oldDuration;
    if (std::fabs(start - oldStart) >= 1e-7f)
        SetSweepStart(start, true);
    else if (std::fabs(duration - oldDuration) >= 1e-7f)
        SetSweepDuration(duration, true);
    else
        UpdateEdits();
}

void CScopeWnd::OnTabInEdit(int backwards, int id)
{
    MoveScopeTab(m_pAxes, m_pStartEdit, IDC_START_EDIT, m_pDurEdit, IDC_DURATION_EDIT, IDC_FIRST_AXIS, backwards, id);
}

// ---- Sweeps and axes ------------------------------------------------------------------------------

void CScopeWnd::LoadData(const std::array<bool, kMaxTraces>& shownTraces, int chan, const std::vector<int>& events)
{
    // Undoes the read-only state SetMessage may have left.
    m_pStartEdit->setReadOnly(false);
    m_pDurEdit->setReadOnly(false);
    // Snaps both values again, as the view's interval may have changed since they were set. No
    // notification, because NeedData would ask for the load that is already running.
    SetSweepStart(m_StartTime, false);
    SetSweepDuration(m_Duration, false);
    m_EventChan = chan;
    m_Message.clear();
    m_Events = events;
    // Has to be set before CreateAxes, which makes copies only for shown traces.
    m_Shown = shownTraces;
    ClearSweeps();
    CreateAxes();
    CSkelmora* view = m_pView.data();
    if (!view) return;
    const double dt = SampleInterval();
    // ClearSweeps has set m_n to 0, so the length is worked out anew from the snapped duration.
    m_n = RoundToInt(m_Duration / dt) + 1;
    // The first sample relative to the event: a start of -2 ms at 0.1 gives -20.
    const int offset = RoundToInt(m_StartTime / dt);
    GatherEventSweeps(*view->GetDocument(), chan, m_Events, m_Shown, m_n, offset, m_Sweeps);
    update();
}

// A message replaces the sweeps and locks the edits until the next LoadData. An empty text only
// removes the message; it neither brings the sweeps back nor unlocks the edits.
void CScopeWnd::SetMessage(const QString& message)
{
    m_Message = message;
    if (!message.isEmpty()) {
        ClearSweeps();
        m_pStartEdit->setReadOnly(true);
        m_pDurEdit->setReadOnly(true);
    }
    update();
}

// m_AxisCount is kept although the copies go, so Draw still paints the frame and range lines
// behind a message. With m_n at 0, GetSweepValue returns 0 and CopyAsText an empty string.
void CScopeWnd::ClearSweeps()
{
    for (CSharedFloatMatrix& m : m_Sweeps) m.Reset();
    for (CVertAxis*& a : m_pAxes) {
        delete a;
        a = nullptr;
    }
    m_n = 0;
}

// Null without a view, for a trace number out of range and for a trace whose axis has no copy
// here; callers use that to skip the trace.
CVertAxis* CScopeWnd::TraceAxis(int t) const
{
    return m_pView && t >= 0 && t < m_pView->GetNumTraces() ? GetAxis(m_pView->GetTraceAxis(t)) : nullptr;
}

void CScopeWnd::CreateAxes()
{
    for (CVertAxis*& a : m_pAxes) {
        delete a;
        a = nullptr;
    }
    m_AxisCount = 0;
    CSkelmora* view = m_pView.data();
    for (int t = 0; view && t < std::min(kMaxTraces, view->GetNumTraces()); ++t) {
        if (!m_Shown[std::size_t(t)]) continue;
        const int a = view->GetTraceAxis(t);
        const CVertAxis* source = view->GetAxis(a);
        // Traces on the same axis share one copy, made for the first shown trace among them.
        if (!source || m_pAxes[std::size_t(a)]) continue;
        ++m_AxisCount;
        // A copy that reports to this window only.
        auto* axis = new CVertAxis(*source, this);
        axis->SetOwnerView(nullptr);
        axis->setObjectName(QStringLiteral("VAxis"));
        axis->SetDlgCtrlID(IDC_FIRST_AXIS + t);
        axis->setGeometry(10, 10, 40, 40);
        connect(axis, &CVertAxis::VertAxisScaled, this, [this] { OnVertAxisScaled(); });
        connect(axis, &CVertAxis::TabInEdit, this, &CScopeWnd::OnTabInEdit);
        axis->show();
        m_pAxes[std::size_t(a)] = axis;
    }
    // Comes after the loop because the layout divides the height by the final m_AxisCount.
    SetVerticalAxesPositions();
}

void CScopeWnd::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    SetVerticalAxesPositions();
}

// The column where the start label ends. A label 80 pixels wide cannot end at 65, so it starts at
// 2 and ends at 82, and the edit moves from 75 to 92.
int CScopeWnd::StartLabelEnd() const
{
    return std::max(m_rDrawArea.left - 5,
                    2 + QFontMetrics(UiFont()).horizontalAdvance(QStringLiteral("Start (re trig)")));
}

// Trims the area to a multiple of the axis height: 300 rows for seven axes give 42 each and a
// bottom at 10 + 294 = 304. Draw repeats the division on the trimmed height, so its range lines
// meet the axes. The edits are placed before trimming and stay put whatever the number of axes.
void CScopeWnd::SetVerticalAxesPositions()
{
    m_rDrawArea = CRect(70, 10, width() - 10, height() - 50);
    const int cx = (m_rDrawArea.left + m_rDrawArea.right) / 2;
    // The start label ends 5 pixels left of the plot unless that would cut it; its edit follows it.
    m_pStartEdit->move(std::max(m_rDrawArea.left + 5, StartLabelEnd() + 10), m_rDrawArea.bottom + 25);
    m_pDurEdit->move(cx + 5, m_rDrawArea.bottom + 25);
    if (m_AxisCount < 1) return;
    const int h = m_rDrawArea.Height() / m_AxisCount;
    m_rDrawArea.bottom = m_rDrawArea.top + h * m_AxisCount;
    int y = m_rDrawArea.top;
    for (CVertAxis* axis : m_pAxes) {
        if (!axis) continue;
        axis->setGeometry(0, y, kAxisWidth, h);
        y += h;
    }
    update();
}

// No scale is stored in this window; AxisRows reads the copies' limits at each use, so taking over
// the limits and repainting is enough.
void CScopeWnd::ViewChangedVertDisp()
{
    CSkelmora* view = m_pView.data();
    if (!view) return;
    for (int t = 0; t < std::min(kMaxTraces, view->GetNumTraces()); ++t) {
        if (!m_Shown[std::size_t(t)]) continue;
        const int a = view->GetTraceAxis(t);
        CVertAxis* mine = GetAxis(a);
        const CVertAxis* theirs = view->GetAxis(a);
        if (!mine || !theirs) continue;
        mine->m_Max = theirs->m_Max;
        mine->m_Min = theirs->m_Min;
        mine->UpdateData(false);
    }
    update();
}

void CScopeWnd::OnVertAxisScaled()
{
    CSkelmora* view = m_pView.data();
    if (!view) return;
    update();
    GiveScopeAxesToView(m_pAxes, *view);
}

// Anything outside the loaded data reads as 0, which a caller cannot tell from a real 0. Samples
// past the recording's end come back as NaN.
double CScopeWnd::GetSweepValue(int trace, int row, int sample) const
{
    if (m_n == 0 || trace < 0 || trace >= kMaxTraces) return 0.0;
    const CSharedFloatMatrix& m = m_Sweeps[std::size_t(trace)];
    if (row < 0 || sample < 0 || std::uint32_t(row) >= m.GetNumRows() || std::uint32_t(sample) >= m.GetNumCols())
        return 0.0;
    return *m.GetElementPtr(std::uint32_t(row), std::uint32_t(sample));
}

// ---- Pixels -------------------------------------------------------------------------------------------

CScopeWnd::SAxisRows CScopeWnd::AxisRows(const CVertAxis& axis) const
{
    // The usable rows stop 10 pixels short of both ends of the axis, where Draw puts the dotted
    // range lines. The limits must differ, as their difference is the divisor.
    const QRect g = axis.geometry();
    const int top = g.top() + 10, bottom = g.top() + g.height() - 10;
    return {top, double(bottom - top) / (axis.m_Max - axis.m_Min), axis.m_Max};
}

// With 41 samples over 400 pixels from column 70 the step is 10, so sample 20 lands on column 270.
// A single sample sits at the left edge, and an index outside the matrix gives the point (0, 0).
QPoint CScopeWnd::SamplePoint(int t, int k, int s) const
{
    const CVertAxis* axis = TraceAxis(t);
    const CSharedFloatMatrix& m = m_Sweeps[std::size_t(t)];
    if (!axis || k < 0 || s < 0 || std::uint32_t(k) >= m.GetNumRows() || std::uint32_t(s) >= m.GetNumCols()) return {};
    const SAxisRows r = AxisRows(*axis);
    const float step = m_n > 1 ? float(m_rDrawArea.Width()) / float(m_n - 1) : 0.0f;
    const double v = *m.GetElementPtr(std::uint32_t(k), std::uint32_t(s));
    return {RoundFloatToInt(float(s) * step) + m_rDrawArea.left, RoundToInt((r.max - v) * r.scale) + r.top};
}

// Positions are fractions of the width, so a cursor keeps its place on screen when the sweep
// length changes: 0.25 of 400 pixels from 70 is column 170.
int CScopeWnd::CursorX(int index) const
{
    return RoundFloatToInt(float(m_rDrawArea.left) + float(m_rDrawArea.Width()) * m_Cursors[std::size_t(index)]->m_Pos);
}

// Right and bottom are exclusive, hence the - 1. The inner max keeps the upper bound from falling
// below the lower one in a very small window, which std::clamp does not allow.
QPoint CScopeWnd::ClampToDrawArea(QPoint p) const
{
    return {std::clamp(p.x(), m_rDrawArea.left, std::max(m_rDrawArea.left, m_rDrawArea.right - 1)),
            std::clamp(p.y(), m_rDrawArea.top, std::max(m_rDrawArea.top, m_rDrawArea.bottom - 1))};
}

// ---- Cursors --------------------------------------------------------------------------------------------

void CScopeWnd::AddCursor(float pos, COLORREF colour, int penStyle, int penWidth, bool movable, bool visible)
{
    m_Cursors.push_back(std::make_unique<CScopeCursor>(ClampScopeCursor(pos, 1.0f, 0.0f), colour, penStyle, penWidth,
                                                       movable, visible));
    update();
}

void CScopeWnd::RemoveCursor(int index)
{
    if (index < 0 || index >= int(m_Cursors.size())) return;
    m_Cursors.erase(m_Cursors.begin() + index);
    // Later cursors move down by one index, so a drag under way could go on with the wrong cursor;
    // it is dropped instead.
    m_DraggedCursor = -1;
    update();
}

void CScopeWnd::RemoveAllCursors()
{
    m_Cursors.clear();
    m_DraggedCursor = -1;
    update();
}

void CScopeWnd::SetCursorPos(int index, float pos)
{
    if (index < 0 || index >= int(m_Cursors.size())) return;
    m_Cursors[std::size_t(index)]->m_Pos = ClampScopeCursor(pos, 1.0f, 0.0f);
    update();
}

// The position 0.25 in a sweep of 41 samples is sample 10. A bad index throws here, whereas
// SetCursorPos ignores it.
int CScopeWnd::GetCursorSample(int index) const
{
    return RoundFloatToInt(float(m_n - 1) * m_Cursors.at(std::size_t(index))->m_Pos);
}

// The inverse of GetCursorSample: sample 10 of 41 gives 0.25. With fewer than two samples the
// cursor goes to the left edge.
void CScopeWnd::SetCursorSample(int index, int sample)
{
    SetCursorPos(index, m_n > 1 ? float(sample) / float(m_n - 1) : 0.0f);
}

// ---- Selection and output --------------------------------------------------------------------------

void CScopeWnd::ClearLasso()
{
    // Also calls off a lasso that was waiting for its first press and has no points yet.
    m_MouseMode = 0;
    if (!m_Lasso.isEmpty()) {
        m_Lasso.clear();
        update();
    }
}

// Tests the sample points, not the lines between them. An event is listed once for each of its
// samples inside the lasso, so the result follows row order and can hold repeats.
std::vector<int> CScopeWnd::HitTest(int trace) const
{
    std::vector<int> out;
    if (!m_pView || m_Lasso.size() < 3 || trace < 0 || trace >= kMaxTraces || !m_Shown[std::size_t(trace)]) return out;
    const CSharedFloatMatrix& m = m_Sweeps[std::size_t(trace)];
    if (!TraceAxis(trace)) return out;
    // With the odd-even rule, a part that a self-crossing lasso encloses twice counts as outside.
    const QRegion region(m_Lasso, Qt::OddEvenFill);
    for (std::uint32_t k = 0; k < m.GetNumRows(); ++k)
        for (std::uint32_t s = 0; s < m.GetNumCols(); ++s)
            if (region.contains(SamplePoint(trace, int(k), int(s)))) out.push_back(m_Events[k]);
    return out;
}

void CScopeWnd::ZoomToLasso(int trace)
{
    if (!m_Lasso.isEmpty()) {
        const QRect b = m_Lasso.boundingRect();
        // The bounding rectangle with exclusive right and bottom edges, as the zoom takes it.
        ZoomToRect(trace, QRect(b.left(), b.top(), b.width() - 1, b.height() - 1));
    }
    // The lasso goes even when nothing was zoomed; its points are pixels and would mean nothing on
    // the new ranges.
    ClearLasso();
}

void CScopeWnd::ZoomToRect(int trace, const QRect& r)
{
    CSkelmora* view = m_pView.data();
    CVertAxis* axis = TraceAxis(trace);
    if (r.width() <= 0 || r.height() <= 0 || !view || !axis || m_rDrawArea.Width() <= 0) return;
    // Taken before the limits change, because both new limits have to be computed on the old
    // scale.
    const SAxisRows rows = AxisRows(*axis);
    const int rBottom = r.top() + r.height();
    // Inverts the mapping of SamplePoint. With top row 20, scale 1.9 and maximum 100, a rectangle
    // from row 115 to 305 gives a new maximum of 50 and a minimum of -50.
    axis->m_Max = (rows.top - r.top()) / rows.scale + rows.max;
    axis->m_Min = (rows.top - rBottom) / rows.scale + rows.max;
    axis->UpdateData(false);
    // Only this trace's axis goes to the view, and the view is told once after both limits are in
    // place.
    if (CVertAxis* theirs = view->GetAxis(view->GetTraceAxis(trace))) {
        theirs->m_Max = axis->m_Max;
        theirs->m_Min = axis->m_Min;
        theirs->UpdateData(false);
    }
    view->ChangedVertDisp();
    const float w = float(m_rDrawArea.Width());
    // Times are measured from the left edge of the plot. In a 4 ms sweep over 400 pixels, a
    // rectangle 200 wide starting 100 pixels in gives 1 and 3; with a start of -2 the new start is
    // -1 and the duration 2.
    const float t1 = float(r.left() - m_rDrawArea.left) * m_Duration / w;
    float t2 = float(r.left() + r.width() - m_rDrawArea.left) * m_Duration / w;
    const float dt = float(SampleInterval());
    // A rectangle narrower than one sample interval is widened to two, so there is still a line to
    // show.
    if (t2 - t1 < dt) t2 = t1 + 2 * dt;
    SetSweepStart(t1 + m_StartTime, false);
    SetSweepDuration(t2 - t1, false);
    // Sent once, after both setters ran silently, so the receiver sees the new start and duration
    // together.
    emit NeedData();
}

// Compares squared pixel distances over the samples of the shown traces. The first result is the
// event, or -1 when the nearest sample is farther than the limit; the trace is still given then.
// Without any sample the result is -1 and 0.
std::pair<int, int> CScopeWnd::FindNearestEvent(int x, int y) const
{
    long long best = -1;
    int row = -1, trace = 0;
    for (int t = 0; t < kMaxTraces; ++t) {
        const CSharedFloatMatrix& m = m_Sweeps[std::size_t(t)];
        if (!m_Shown[std::size_t(t)] || !TraceAxis(t)) continue;
        for (std::uint32_t k = 0; k < m.GetNumRows(); ++k) {
            for (std::uint32_t s = 0; s < m.GetNumCols(); ++s) {
                if (std::isnan(*m.GetElementPtr(k, s))) continue;
                const QPoint p = SamplePoint(t, int(k), int(s));
                const long long dx = x - p.x(), dy = y - p.y();
                const long long d = dx * dx + dy * dy;
                // A later point replaces an earlier one at the same distance.
                if (best < 0 || d <= best) {
                    best = d;
                    row = int(k);
                    trace = t;
                }
            }
        }
    }
    if (row < 0) return {-1, 0};
    return {best > kNearestMaxDist2 ? -1 : m_Events[std::size_t(row)], trace};
}

QString CScopeWnd::CopyAsText() const
{
    return m_n == 0 ? QString() : QString::fromStdString(ScopeSweepsText(m_Sweeps));
}

void CScopeWnd::CopyToClipboardAsEmf(const QString& fileName)
{
    // The axes are child widgets that Draw does not paint, so the picture adds each at its place
    // in the window.
    const auto paint = [this](QPainter& dc) {
        Draw(dc);
        for (CVertAxis* axis : m_pAxes)
            if (axis) {
                const QRect g = axis->geometry();
                axis->Draw(dc, CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height()));
            }
    };
    if (fileName.isEmpty())
        CopyPictureToClipboard(size(), paint);
    else
        WritePictureFile(EPictureFormat::Emf, fileName, size(), paint);
}

// ---- Drawing ----------------------------------------------------------------------------------------------

void CScopeWnd::Draw(QPainter& dc)
{
    const CRect& a = m_rDrawArea;
    const QRect area(a.left, a.top, a.Width(), a.Height());
    const auto drawMessage = [&] {
        if (m_Message.isEmpty()) return;
        QFont font(QStringLiteral("Ms Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setPointSize(12);
        font.setBold(true);
        font.setItalic(true);
        dc.setFont(font);
        dc.setPen(GraphColour(0x0000FF));
        dc.drawText(area, Qt::AlignCenter, m_Message);
    };
    // Without axes there is no frame to draw, and the division by m_AxisCount below would fail.
    if (m_AxisCount < 1) {
        drawMessage();
        return;
    }
    dc.setPen(GraphPen(PS_SOLID, 1, 0xC0C0FF));
    dc.setBrush(Qt::white);
    dc.drawRect(area.adjusted(-1, -1, 0, 0));
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(Qt::black, 0));
    dc.drawPolyline(QPolygon({QPoint(a.left, a.bottom + 20), QPoint(a.left, a.bottom + 10),
                              QPoint(a.right, a.bottom + 10), QPoint(a.right, a.bottom + 20)}));
    dc.setFont(UiFont());
    const int cx = (a.left + a.right) / 2;
    GraphTextRightTop(dc, StartLabelEnd(), a.bottom + 24, QStringLiteral("Start (re trig)"));
    GraphTextRightTop(dc, cx - 5, a.bottom + 24, QStringLiteral("Sweep dur"));

    dc.save();
    dc.setClipRect(area);
    const int h = a.Height() / m_AxisCount;
    dc.setPen(GraphPen(PS_DOT, 1, 0x808080));
    // Counts bands instead of walking the copies, since the copies are gone while a message is
    // shown.
    for (int i = 0, y = a.top; i < m_AxisCount; ++i, y += h) {
        dc.drawLine(a.left, y + 10, a.right, y + 10);
        dc.drawLine(a.left, y + h - 10, a.right, y + h - 10);
    }
    if (m_Duration != 0.0f) {
        // With start -1, duration 4 and 400 pixels from column 70, the trigger line is at 170. It
        // is left out when the trigger lies outside the sweep.
        const int x0 = RoundFloatToInt(-float(a.Width()) * m_StartTime / m_Duration) + a.left;
        if (x0 >= a.left && x0 <= a.right) dc.drawLine(x0, a.bottom, x0, a.top);
    }
    if (!m_Message.isEmpty()) {
        // Each save needs its restore, on this early way out too.
        dc.restore();
        drawMessage();
        return;
    }
    const CDataDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    for (int t = 0; doc && t < kMaxTraces; ++t) {
        const CSharedFloatMatrix& m = m_Sweeps[std::size_t(t)];
        if (!m_Shown[std::size_t(t)] || m.GetNumRows() == 0 || !TraceAxis(t)) continue;
        const QPen tracePen = GraphPen(PS_SOLID, 0, doc->GetTraceColour(t));
        for (std::uint32_t k = 0; k < m.GetNumRows(); ++k) {
            QPen pen = tracePen;
            // In this mode each sweep takes its event's colour; an event the document does not
            // return keeps the trace's colour.
            if (m_ColourMode == 2)
                if (const CEventSK* e = doc->GetEvent(m_EventChan, m_Events[k]))
                    pen = GraphPen(PS_SOLID, 0, e->GetColour());
            dc.setPen(pen);
            // Samples past the recording's end (NaN) break the line.
            QPolygon run;
            for (std::uint32_t s = 0; s < m.GetNumCols(); ++s) {
                if (std::isnan(*m.GetElementPtr(k, s))) {
                    if (run.size() > 1) dc.drawPolyline(run);
                    run.clear();
                    continue;
                }
                run << SamplePoint(t, int(k), int(s));
            }
            // Draws what is left after the last gap; a run of one sample has no line.
            if (run.size() > 1) dc.drawPolyline(run);
        }
    }
    dc.restore();
    dc.setPen(QPen(Qt::black, 0));
    if (!m_Lasso.isEmpty()) {
        // Open while the mouse still draws it, closed once the button is up, which is the shape
        // HitTest uses.
        if (m_MouseMode == 2)
            dc.drawPolyline(m_Lasso);
        else
            dc.drawPolygon(m_Lasso);
    }
    for (std::size_t i = 0; i < m_Cursors.size(); ++i) {
        const CScopeCursor& c = *m_Cursors[i];
        dc.setPen(GraphPen(c.m_PenStyle, c.m_PenWidth, c.m_Colour));
        const int x = CursorX(int(i));
        dc.drawLine(x, a.top, x, a.bottom);
    }
    // The cursor's stored position does not change until release, so it is drawn at its old place
    // beside this dotted line.
    if (m_DraggedCursor >= 0) {
        dc.setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc.drawLine(m_DragX, a.top, m_DragX, a.bottom);
    }
}

void CScopeWnd::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), palette().window());
    Draw(dc);
}

// ---- Mouse ----------------------------------------------------------------------------------------------

void CScopeWnd::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        if (m_MouseMode != 0) ClearLasso();
        emit EscPressed();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const CRect& a = m_rDrawArea;
    // A press outside the plot leaves the mode at 1, so the user can simply try again.
    if (m_MouseMode == 1) {
        if (p.x() < a.left || p.x() >= a.right || p.y() < a.top || p.y() >= a.bottom) {
            Host().MessageBox(kLassoOutsideText, MB_ICONEXCLAMATION);
            return;
        }
        m_Lasso = QPolygon({p});
        m_LastLassoPoint = p;
        m_MouseMode = 2;
        update();
        return;
    }
    if (m_MouseMode != 0) return;
    for (int i = 0; i < int(m_Cursors.size()); ++i) {
        // Reaches 8 pixels to either side. Fixed cursors are passed over, and among movable ones
        // the lowest index wins.
        if (std::abs(CursorX(i) - p.x()) < 9 && m_Cursors[std::size_t(i)]->m_bMovable) {
            m_DraggedCursor = i;
            break;
        }
    }
    // m_DraggedCursor is -1 between drags, so a negative value here means that no cursor was hit.
    if (m_DraggedCursor < 0) {
        emit GraphLButtonDown(p);
        return;
    }
    setCursor(Qt::SizeHorCursor);
    m_DragX = ClampToDrawArea(p).x();
    update();
}

void CScopeWnd::mouseMoveEvent(QMouseEvent* e)
{
    // Clamping keeps the lasso and a dragged cursor inside the plot when the mouse leaves it.
    const QPoint p = ClampToDrawArea(e->position().toPoint());
    if (m_MouseMode == 2 && (e->buttons() & Qt::LeftButton)) {
        m_Lasso << p;
        m_LastLassoPoint = p;
        update();
    } else if (m_DraggedCursor >= 0) {
        m_DragX = p.x();
        update();
    }
}

void CScopeWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    const QPoint p = ClampToDrawArea(e->position().toPoint());
    if (m_MouseMode == 2) {
        m_Lasso << p;
        // The mode is reset before DoneSelecting, but the points stay, so a receiver can call
        // HitTest or ZoomToLasso; ClearLasso removes them.
        m_MouseMode = 0;
        update();
        emit DoneSelecting();
        return;
    }
    if (m_DraggedCursor < 0) return;
    const int i = m_DraggedCursor;
    m_DraggedCursor = -1;
    unsetCursor();
    // The clamped column is at most right - 1, so dividing by the width - 1 lets a cursor reach 1:
    // in 400 pixels from 70, column 469 gives 399 / 399. The position is stored before
    // VCursorChanged goes out, so a receiver reads the new one.
    m_Cursors[std::size_t(i)]->m_Pos =
        ClampScopeCursor(float(p.x() - m_rDrawArea.left) / float(std::max(m_rDrawArea.Width() - 1, 1)), 1.0f, 0.0f);
    emit VCursorChanged(i);
    update();
}
