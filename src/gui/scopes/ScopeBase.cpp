/*
 * Works out the geometry of a sweep window, paints its frame and marks, and handles typing,
 * tabbing and line dragging in it. Copies of the view's axes sit in an array indexed by the view's
 * axis slot: CreateAxes fills it, SetVerticalAxesPositions stacks the copies beside the draw area,
 * and SetVertScaling then derives from their geometry and limits the per-slot numbers that
 * ValueToY and YToValue use, so the three must run in that order. Start and duration are held both
 * as sample counts and as milliseconds. Horizontal lines are addressed by their index in one
 * vector, by callers and by the mouse handlers alike.
 */
#include "scopes/ScopeBase.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "app/Globals.h"
#include "kit/DataExchange.h"
#include "kit/DoubleEdit.h"
#include "numerics/Rounding.h"
#include "platform/GdiTypes.h"
#include "scopes/ScopeAxes.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

namespace {

// Pixels between an axis window's edge and the rows of its limits.
constexpr int kMargin = 10;

// A COLORREF keeps red in its lowest byte, so 0xC0C0FF is red 255, green 192, blue 192: a light
// red, not a light blue.
QColor FromColorRef(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Takes the GDI pen style numbers, from 1 for PS_DASH to 4 for PS_DASHDOTDOT; 0 and unknown
// numbers draw solid.
Qt::PenStyle PenStyleOf(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

}   // namespace

CScopeBase::CScopeBase(QWidget* parent) : QWidget(parent)
{
    // Qt no longer erases the background with this attribute, so paintEvent has to fill the whole
    // window before Draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pStartEdit = new CDoubleEdit(nullptr, this);
    m_pStartEdit->SetDlgCtrlID(IDC_START);
    m_pDurationEdit = new CDoubleEdit(nullptr, this);
    m_pDurationEdit->SetDlgCtrlID(IDC_DURATION);
    for (CDoubleEdit* e : {m_pStartEdit, m_pDurationEdit}) {
        e->setGeometry(10, 10, 70, 17);
        connect(e, &CDoubleEdit::EditLostFocus, this, [this](int) { OnEditLostFocus(); });
        connect(e, &CDoubleEdit::TabInEdit, this, &CScopeBase::OnTabInEdit);
    }
    // The edits show the defaults -2.00 and 4.00 from here on, but m_nPre and m_nLength stay 0
    // until the setters run, for instance through SetView.
    FillEdits();
}

// The edits and axis copies are child widgets, which QWidget's destructor deletes; the view is not
// owned and is left alone.
CScopeBase::~CScopeBase() = default;

// Falls back to 0.1 without a view or with an interval that is not positive, so the setters can
// divide by the result.
double CScopeBase::SampleInterval() const
{
    const double dt = m_pView ? m_pView->GetSampleInterval() : 0.0;
    return dt > 0.0 ? dt : 0.1;
}

// Neither setter notifies here, and the axes stay those of the previous view until CreateAxes is
// called.
void CScopeBase::SetView(CSkelmora* view)
{
    m_pView = view;
    SetSweepStart(m_fStart, false);
    SetSweepDuration(m_fDuration, false);
}

void CScopeBase::FillEdits()
{
    m_pStartEdit->setText(QString::asprintf("%.2f", double(m_fStart)));
    m_pDurationEdit->setText(QString::asprintf("%.2f", double(m_fDuration)));
}

// Rounds to whole samples and stores the rounded time, not the one asked for. With an interval of
// 0.3, -2 ms is -6.67 samples, so m_nPre becomes 7 and the start -2.1. m_nPre counts samples
// before the trigger and is negative when the sweep starts after it.
void CScopeBase::SetSweepStart(float ms, bool notify)
{
    const double dt = SampleInterval();
    m_nPre = -numerics::RoundFloatToInt(float(double(ms) / dt));
    m_fStart = float(-m_nPre * dt);
    FillEdits();
    if (notify) emit NeedData();
}

// The length counts both end samples: 4 ms at 0.1 gives 40 intervals and 41 samples. A duration
// that rounds to no interval leaves one sample and a duration of 0, which SetXScale and TriggerX
// handle.
void CScopeBase::SetSweepDuration(float ms, bool notify)
{
    const double dt = SampleInterval();
    m_nLength = numerics::RoundFloatToInt(float(double(ms) / dt)) + 1;
    m_fDuration = float((m_nLength - 1) * dt);
    FillEdits();
    if (notify) emit NeedData();
}

void CScopeBase::SetEditsReadOnly(bool on)
{
    m_pStartEdit->setReadOnly(on);
    m_pDurationEdit->setReadOnly(on);
}

void CScopeBase::OnEditLostFocus()
{
    // The exchange reads into locals, so refused input leaves the members as they were.
    const float oldStart = m_fStart, oldDuration = m_fDuration;
    float start = oldStart, duration = oldDuration;
    const bool ok = RunDataExchange(this, true, [&](CDataExchange* pDX) {
        DDX_FloatDigits(pDX, m_pStartEdit, start, 2);
        DDX_FloatDigits(pDX, m_pDurationEdit, duration, 2);
        // The lower limit refuses zero and negative durations.
        DDV_MinMaxFloat(pDX, m_pDurationEdit, duration, 1e-5f, FLT_MAX);
    });
    if (!ok) return;
    // The values have been through text, so differences under 0.001 do not count as an edit. The
    // start is looked at first, and its setter refills both edits from the members.
    if (std::fabs(start - oldStart) >= 0.001f) {
        SetSweepStart(start, true);
        update();
    } else if (std::fabs(duration - oldDuration) >= 0.001f) {
        SetSweepDuration(duration, true);
        update();
    }
}

// ---------------------------------------------------------------------------------------------------
// Axes and layout

void CScopeBase::CreateAxes()
{
    // Emptying the slots first matters, because the loop below takes a filled slot to mean that
    // the axis has already been copied.
    for (CVertAxis*& a : m_pAxes) {
        delete a;
        a = nullptr;
    }
    m_nAxisCount = 0;
    if (m_pView) {
        for (int t = 0; t < m_pView->GetNumTraces() && t < kMaxAxes; ++t) {
            if (!m_pView->IsTraceVisible(t)) continue;
            const int slot = m_pView->GetTraceAxis(t);
            const CVertAxis* source = m_pView->GetAxis(slot);
            // Traces can share an axis. If traces 0 and 2 are both on slot 1, trace 0 makes the
            // copy and trace 2 is skipped, so m_nAxisCount counts axes and not traces.
            if (!source || slot < 0 || slot >= kMaxAxes || m_pAxes[std::size_t(slot)]) continue;
            auto* axis = new CVertAxis(*source, this);
            // The copy is detached from the view; its changes arrive through the VertAxisScaled
            // connection below.
            axis->SetOwnerView(nullptr);
            axis->SetDlgCtrlID(IDC_FIRST_AXIS + t);
            axis->setGeometry(10, 10, 40, 40);
            connect(axis, &CVertAxis::VertAxisScaled, this, [this] { OnVertAxisScaled(); });
            connect(axis, &CVertAxis::TabInEdit, this, &CScopeBase::OnTabInEdit);
            // A child created after its parent is on screen stays hidden until it is shown
            // explicitly.
            axis->show();
            m_pAxes[std::size_t(slot)] = axis;
            ++m_nAxisCount;
        }
    }
    // The copies must be placed before the scaling is worked out, since their rows come from their
    // geometry.
    SetVerticalAxesPositions();
    ViewChangedVertDisp();
    SetVertScaling();
}

// Limits are read per trace, so where visible traces share a slot the last of them sets the
// limits.
void CScopeBase::ViewChangedVertDisp()
{
    if (m_pView) {
        for (int t = 0; t < m_pView->GetNumTraces() && t < kMaxAxes; ++t) {
            if (!m_pView->IsTraceVisible(t)) continue;
            const int slot = m_pView->GetTraceAxis(t);
            CVertAxis* axis = GetAxis(slot);
            if (!axis) continue;
            axis->m_Max = m_pView->GetTraceAxisMax(t);
            axis->m_Min = m_pView->GetTraceAxisMin(t);
            axis->update();
        }
    }
    // ValueToY works from stored numbers, not from the axes; without this the lines would stay at
    // the rows of the old limits.
    SetVertScaling();
    update();
}

void CScopeBase::OnVertAxisScaled()
{
    if (m_pView) GiveScopeAxesToView(m_pAxes, *m_pView);
}

void CScopeBase::OnTabInEdit(int backwards, int id)
{
    MoveScopeTab(m_pAxes, m_pStartEdit, IDC_START, m_pDurationEdit, IDC_DURATION, IDC_FIRST_AXIS, backwards, id);
}

bool CScopeBase::focusNextPrevChild(bool next)
{
    // In a dialog Tab reaches the window here instead of through the edits' TabInEdit: the same
    // order, kept inside the window.
    QWidget* focus = QApplication::focusWidget();
    const int backwards = next ? 0 : 1;
    if (focus == m_pStartEdit || focus == m_pDurationEdit) {
        OnTabInEdit(backwards, focus == m_pStartEdit ? IDC_START : IDC_DURATION);
        return true;
    }
    for (CVertAxis* axis : m_pAxes) {
        if (!axis || (focus != axis->MaxEdit() && focus != axis->MinEdit())) continue;
        // Within one axis the focus moves between its two edits here. Tab from the minimum, or
        // Shift+Tab from the maximum, leaves the axis and goes through MoveScopeTab.
        if (focus == axis->MaxEdit() && next)
            axis->SetFocusMin();
        else if (focus == axis->MinEdit() && !next)
            axis->SetFocusMax();
        else
            OnTabInEdit(backwards, axis->GetDlgCtrlID());
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void CScopeBase::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    SetVerticalAxesPositions();
    SetVertScaling();
}

// The area's height is trimmed to a multiple of the axis height. A window 460 high gives rows 10
// to 410; with three axes each gets 133 and the bottom moves to 409. Draw divides the trimmed
// height by the same count and so gets 133 again. The edits are placed before trimming and do not
// shift with the number of axes.
void CScopeBase::SetVerticalAxesPositions()
{
    m_rDrawArea = CRect(70, 10, width() - 10, height() - 50);
    m_pStartEdit->setGeometry(m_rDrawArea.left + 5, m_rDrawArea.bottom + 25, 70, 17);
    m_pDurationEdit->setGeometry((m_rDrawArea.left + m_rDrawArea.right) / 2 + 5, m_rDrawArea.bottom + 25, 70, 17);
    if (m_nAxisCount < 1) return;
    const int h = m_rDrawArea.Height() / m_nAxisCount;
    m_rDrawArea.bottom = m_rDrawArea.top + h * m_nAxisCount;
    int y = m_rDrawArea.top;
    for (CVertAxis* axis : m_pAxes) {
        if (!axis) continue;
        axis->setGeometry(0, y, 60, h);
        y += h;
    }
}

// Stores, for each copy, the row of its maximum and the pixels per unit. An axis at row 10, 400
// high, with limits -100 and 100 runs from row 20 to 400, so the scale is 380 / 200 = 1.9 and the
// value 0 falls on row 210.
void CScopeBase::SetVertScaling()
{
    for (int slot = 0; slot < kMaxAxes; ++slot) {
        const CVertAxis* axis = m_pAxes[std::size_t(slot)];
        if (!axis) continue;
        const QRect r = axis->geometry();
        const int top = r.top() + kMargin, bottom = r.top() + r.height() - kMargin;
        m_nYTop[std::size_t(slot)] = top;
        m_dYMax[std::size_t(slot)] = axis->m_Max;
        const double range = axis->m_Max - axis->m_Min;
        // Equal limits give a scale of 0: ValueToY then returns the top row for finite values, and
        // YToValue returns 0 instead of dividing.
        m_dYScale[std::size_t(slot)] = range != 0.0 ? double(bottom - top) / range : 0.0;
    }
}

// Pixels per sample interval: 41 samples over 400 pixels give 10. The setters and resizeEvent of
// this class do not refresh it, so code that uses GetXScale has to call this after such changes.
void CScopeBase::SetXScale()
{
    m_dXScale = m_nLength > 1 ? double(m_rDrawArea.Width()) / double(m_nLength - 1) : 0.0;
}

// Values beyond the axis limits are not clamped and give rows outside the axis; the clipping in
// Draw cuts what leaves the draw area.
int CScopeBase::ValueToY(float value, int slot) const
{
    if (slot < 0 || slot >= kMaxAxes) return m_rDrawArea.top;
    const std::size_t s = std::size_t(slot);
    return numerics::RoundToInt((m_dYMax[s] - double(value)) * m_dYScale[s]) + m_nYTop[s];
}

float CScopeBase::YToValue(int y, int slot) const
{
    if (slot < 0 || slot >= kMaxAxes || m_dYScale[std::size_t(slot)] == 0.0) return 0.0f;
    const std::size_t s = std::size_t(slot);
    return float(m_dYMax[s] - double(y - m_nYTop[s]) / m_dYScale[s]);
}

// With start -2, duration 4 and an area 400 wide from column 70, the trigger is at 400 * 2 / 4 +
// 70 = 270. A sweep that begins after the trigger or ends before it gives -1.
int CScopeBase::TriggerX() const
{
    if (!(m_fDuration > 0.0f)) return -1;
    const int x0 = numerics::RoundFloatToInt(-float(m_rDrawArea.Width()) * m_fStart / m_fDuration) + m_rDrawArea.left;
    return x0 >= m_rDrawArea.left && x0 <= m_rDrawArea.right ? x0 : -1;
}

// ---------------------------------------------------------------------------------------------------
// Horizontal lines

int CScopeBase::AddHorzLine(int slot, float level, COLORREF colour, int penStyle, int penWidth, bool movable,
                            bool visible)
{
    // Lines are appended and not removed in this class, so the returned index stays good.
    m_HorzLines.emplace_back(level, colour, penStyle, penWidth, movable, visible, slot);
    update();
    return int(m_HorzLines.size()) - 1;
}

// Only the binding changes. m_Pos is kept but is read as an axis value or as a fraction depending
// on the slot, so moving between the two kinds calls for a new position as well.
void CScopeBase::SetHorzLineTrace(int index, int slot)
{
    if (index < 0 || index >= int(m_HorzLines.size())) return;
    m_HorzLines[std::size_t(index)].m_Trace = slot;
    update();
}

void CScopeBase::SetHorzLinePos(int index, float level)
{
    if (index < 0 || index >= int(m_HorzLines.size())) return;
    CScopeCursor& line = m_HorzLines[std::size_t(index)];
    line.m_Pos = line.m_Trace >= 0 ? level : std::clamp(level, 0.0f, 1.0f);
    update();
}

float CScopeBase::GetHorzLinePos(int index) const
{
    return index >= 0 && index < int(m_HorzLines.size()) ? m_HorzLines[std::size_t(index)].m_Pos : 0.0f;
}

// index must be that of an existing line. For a fraction, height - 1 makes level 0 the last row
// inside the area: with 400 rows from 10, level 1 is row 10, level 0.25 row 309 and level 0 row
// 409.
int CScopeBase::GetHorzLineRow(int index) const
{
    const CScopeCursor& line = m_HorzLines[std::size_t(index)];
    if (line.m_Trace >= 0) return ValueToY(line.m_Pos, line.m_Trace);
    return numerics::RoundFloatToInt((1.0f - line.m_Pos) * float(m_rDrawArea.Height() - 1)) + m_rDrawArea.top;
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void CScopeBase::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), palette().window());
    Draw(dc);
}

QFont CScopeBase::LabelFont() const
{
    QFont f = font();
    const QString text = QStringLiteral("Start (re trig)");
    const int room = m_rDrawArea.left - 5 - 2;
    // A font set in pixels reports a point size of -1, so the shrinking then works on the pixel
    // size.
    const bool points = f.pointSizeF() > 0;
    qreal size = points ? f.pointSizeF() : qreal(f.pixelSize());
    // In half-point (or one-pixel) steps, no smaller than 6 points (8 pixels).
    while (QFontMetrics(f).horizontalAdvance(text) > room && size > (points ? 6.0 : 8.0)) {
        size -= points ? 0.5 : 1.0;
        if (points)
            f.setPointSizeF(size);
        else
            f.setPixelSize(int(size));
    }
    return f;
}

QRect CScopeBase::StartLabelRect() const
{
    const QFontMetrics fm(LabelFont());
    const int w = fm.horizontalAdvance(QStringLiteral("Start (re trig)"));
    return QRect(std::max(2, m_rDrawArea.left - 5 - w), m_rDrawArea.bottom + 24, w, fm.height());
}

void CScopeBase::Draw(QPainter& dc)
{
    // Also keeps the division by m_nAxisCount below from meeting zero.
    if (m_nAxisCount == 0) return;
    const CRect& r = m_rDrawArea;
    dc.setPen(QPen(FromColorRef(0xC0C0FF), 1));
    dc.setBrush(Qt::white);
    // Qt's outline is one pixel larger than the size given, so this frame lies just outside the
    // draw area and covers none of it.
    dc.drawRect(r.left - 1, r.top - 1, r.Width() + 1, r.Height() + 1);
    dc.setPen(QPen(Qt::black, 0));
    const QPoint bracket[] = {
        {r.left, r.bottom + 20}, {r.left, r.bottom + 10}, {r.right, r.bottom + 10}, {r.right, r.bottom + 20}};
    dc.drawPolyline(bracket, 4);
    const QFont before = dc.font();
    dc.setFont(LabelFont());
    const QFontMetrics fm(dc.font());
    const QString start = QStringLiteral("Start (re trig)"), duration = QStringLiteral("Sweep dur");
    dc.drawText(StartLabelRect().left(), r.bottom + 24 + fm.ascent(), start);
    dc.drawText((r.left + r.right) / 2 - 5 - fm.horizontalAdvance(duration), r.bottom + 24 + fm.ascent(), duration);
    dc.setFont(before);

    dc.save();
    dc.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()));
    dc.setPen(QPen(QColor(128, 128, 128), 0, Qt::DotLine));
    const int h = r.Height() / m_nAxisCount;
    int top = r.top;
    for (const CVertAxis* axis : m_pAxes) {
        if (!axis) continue;
        dc.drawLine(r.left, top + kMargin, r.right, top + kMargin);
        dc.drawLine(r.left, top + h - kMargin, r.right, top + h - kMargin);
        top += h;
    }
    if (const int x0 = TriggerX(); x0 >= 0) dc.drawLine(x0, r.bottom, x0, r.top);
    for (int i = 0; i < int(m_HorzLines.size()); ++i) {
        const CScopeCursor& line = m_HorzLines[std::size_t(i)];
        if (!line.m_bVisible) continue;
        dc.setPen(QPen(FromColorRef(line.m_Colour), line.m_PenWidth, PenStyleOf(line.m_PenStyle)));
        const int y = GetHorzLineRow(i);
        dc.drawLine(r.left, y, r.right, y);
    }
    // The line itself is still drawn at its old position during a drag; this dotted one follows
    // the mouse.
    if (m_nDragLine >= 0) {
        dc.setPen(QPen(Qt::gray, 0, Qt::DotLine));
        dc.drawLine(r.left, m_nDragY, r.right, m_nDragY);
    }
    dc.restore();
}

// ---------------------------------------------------------------------------------------------------
// Dragging a horizontal line

void CScopeBase::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        emit EscPressed();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    // When several movable lines are within reach, the one added first is taken.
    for (int i = 0; i < int(m_HorzLines.size()); ++i) {
        if (!m_HorzLines[std::size_t(i)].m_bMovable) continue;
        if (std::abs(GetHorzLineRow(i) - p.y()) <= HitMargin) {
            m_nDragLine = i;
            m_nDragY = p.y();
            setCursor(Qt::SizeVerCursor);
            update();
            return;
        }
    }
    emit ScopeClicked(p);
}

void CScopeBase::mouseMoveEvent(QMouseEvent* e)
{
    if (m_nDragLine < 0) return;
    // The area's bottom is exclusive, so bottom - 1 is the last row a line can be dropped on.
    m_nDragY = std::clamp(int(e->position().y()), m_rDrawArea.top, m_rDrawArea.bottom - 1);
    update();
}

void CScopeBase::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_nDragLine < 0) return;
    const int index = m_nDragLine;
    // The drag is over and the new position stored before HorzLineDropped goes out, so a receiver
    // can read it with GetHorzLinePos.
    m_nDragLine = -1;
    unsetCursor();
    const int y = std::clamp(int(e->position().y()), m_rDrawArea.top, m_rDrawArea.bottom - 1);
    CScopeCursor& line = m_HorzLines[std::size_t(index)];
    // The inverse of GetHorzLineRow, for either kind of line.
    if (line.m_Trace >= 0)
        line.m_Pos = YToValue(y, line.m_Trace);
    else
        line.m_Pos =
            std::clamp(1.0f - float(y - m_rDrawArea.top) / float(std::max(1, m_rDrawArea.Height() - 1)), 0.0f, 1.0f);
    emit HorzLineDropped(index);
    update();
}
