/*
 * Averages stretches of one trace cut around consecutive events and integrates that average
 * between two cursors. Typed settings reach the members through UpdateData(true); ReadSweeps then
 * builds m_Sweeps from the members, and both the graph and the Integrate button work on that
 * result. A change of events, trace or display window needs ReadSweeps, while a moved cursor or
 * baseline needs just a repaint. Draw also records the pixel positions of the cursors and
 * baseline; the mouse handlers test against these and pass the final pixel to EndDrag, which turns
 * it back into milliseconds or a level.
 */
#include "events/analysis/EventIntegrate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/GeneralUtils.h"
#include "doc/DataDoc.h"
#include "export/PictureExport.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/IntEdit.h"
#include "kit/TraceEdit.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

// Numbering starts at 1, which leaves 0 free as the id of the separator entry in the copy menu.
enum ECopyChoice : int { kCopyBitmap = 1, kCopyMetafile, kSaveBitmap, kSaveMetafile };
// Pixels on either side of a line within which a press still grabs it.
constexpr int kHitMargin = 3;
constexpr double kMinIntegDuration = 0.001;   // ms, the integration duration box's lower limit

// Takes red from the lowest byte and blue from the third, so 0x0000FF is red and 0xFF0000 is blue.
// Writing the constants in the web order would swap the two.
QColor Rgb(unsigned bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}   // namespace

// ---- The graph ----

CEventIntegrateGraph::CEventIntegrateGraph(CEventIntegrate& owner, QWidget* parent) : QWidget(parent), m_Owner(owner)
{
    setMinimumSize(300, 200);
    setObjectName(QStringLiteral("integrateGraph"));
}

// Returns the maximum first, then the minimum. Without a valid trace the range is based on -1 to
// 1, which the margin of 2/15 widens to about -1.133 to 1.133. Draw and EndDrag must both use this
// range, or a dropped baseline would not land where it was released.
std::pair<double, double> CEventIntegrateGraph::YRange() const
{
    double yMax = 1.0, yMin = -1.0;
    const int t = m_Owner.GetTrace();
    if (t >= 0 && t < m_Owner.Doc().GetNumTraces()) {
        yMax = m_Owner.View().GetTraceAxisMax(t);
        yMin = m_Owner.View().GetTraceAxisMin(t);
    }
    const double margin = (yMax - yMin) / 15.0;
    return {yMax + margin, yMin - margin};
}

// Paints into any rectangle, so the same code serves the widget and the exported pictures. An
// early return leaves the recorded line positions as they were, which is why mousePressEvent
// checks the sample count itself.
void CEventIntegrateGraph::Draw(QPainter& p, const QRect& r) const
{
    p.fillRect(r, m_Owner.View().GetBackBrush());
    p.setPen(Qt::black);
    // A one-pixel outline reaches one pixel beyond the given width and height, so the rectangle is
    // shrunk to keep the right and bottom edges visible.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setClipRect(r);
    const std::vector<float>& avg = m_Owner.Sweeps().average;
    // Tested before the sample count, because an empty channel also has an empty average and would
    // otherwise be reported as a display window problem.
    if (m_Owner.m_NumEvents == 0) {
        p.drawText(r.left() + 10, r.top() + 20, QStringLiteral("no events in channel"));
        return;
    }
    const int m = int(avg.size());
    if (m < 2) {
        p.drawText(r.left() + 10, r.top() + 20,
                   m_Owner.Sweeps().longerThanData ? QStringLiteral("display window longer than the trace")
                                                   : QStringLiteral("display window shorter than two samples"));
        return;
    }
    // Needs at least two samples, since m - 1 is the divisor. With a width of 300 and 101 samples
    // each step is 3 pixels.
    const double xScale = double(float(r.width()) / float(m - 1));
    const auto [yMax, yMin] = YRange();
    const double yScale = r.height() / (yMax - yMin);
    const auto x = [&](double j) { return r.left() + numerics::RoundToInt(j * xScale); };
    // Pixel rows grow downwards, so values are measured up from the bottom edge; yMin falls on
    // r.bottom(). EndDrag holds the inverse of this formula and has to change together with it.
    const auto y = [&](double v) { return r.bottom() - numerics::RoundToInt((v - yMin) * yScale); };
    const auto line = [&](const std::vector<float>& v, QColor colour) {
        p.setPen(QPen(colour, 1));
        QPolygon poly;
        // Samples that are NaN or infinite are left out, and the polyline joins their neighbours
        // with a straight segment instead of breaking.
        for (int j = 0; j < m; ++j)
            if (std::isfinite(v[std::size_t(j)])) poly << QPoint(x(j), y(v[std::size_t(j)]));
        p.drawPolyline(poly);
    };
    // The single sweeps go first so that the average, and after it the cursors and baseline, are
    // drawn on top.
    for (const std::vector<float>& sweep : m_Owner.Sweeps().sweeps) line(sweep, Rgb(0xACACAC));
    line(avg, Rgb(0x0000FF));
    const CDataDoc& doc = m_Owner.Doc();
    // Drawing is const, yet the positions have to be kept for hit-testing. An exported picture
    // updates them too, which does no harm as long as it is drawn at the origin in the widget's
    // own size, as OnCopyCommand does.
    auto* self = const_cast<CEventIntegrateGraph*>(this);
    self->m_StartX = x(doc.TimeToSample(m_Owner.m_IntegStart));
    self->m_EndX = x(doc.TimeToSample(m_Owner.m_IntegStart + m_Owner.m_IntegDuration));
    self->m_BaselineY = y(m_Owner.m_Baseline);
    p.setPen(QPen(Rgb(0xFF0000), 1));
    p.drawLine(m_StartX, r.top(), m_StartX, r.bottom());
    p.drawLine(m_EndX, r.top(), m_EndX, r.bottom());
    p.setPen(QPen(Rgb(0x00FF00), 1));
    p.drawLine(r.left(), m_BaselineY, r.right(), m_BaselineY);
    // The dotted line follows the mouse while the solid one stays put, because the owner's values
    // do not change until the button is released.
    if (m_DragMode != 0 && m_TrackPos >= 0) {
        p.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
        if (m_DragMode == 3)
            p.drawLine(r.left(), m_TrackPos, r.right(), m_TrackPos);
        else
            p.drawLine(m_TrackPos, r.top(), m_TrackPos, r.bottom());
    }
}

void CEventIntegrateGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Draw(p, rect());
}

void CEventIntegrateGraph::mousePressEvent(QMouseEvent* e)
{
    // With fewer than two samples Draw places no cursors, so the recorded positions would be out
    // of date.
    if (e->button() != Qt::LeftButton || m_Owner.Sweeps().average.size() < 2) return;
    const QPoint pt = e->position().toPoint();
    // The tests run in a fixed order: where lines lie within reach of each other, the start cursor
    // wins over the end cursor, and both win over the baseline.
    if (std::abs(pt.x() - m_StartX) <= kHitMargin)
        m_DragMode = 1;
    else if (std::abs(pt.x() - m_EndX) <= kHitMargin)
        m_DragMode = 2;
    else if (std::abs(pt.y() - m_BaselineY) <= kHitMargin)
        m_DragMode = 3;
    else
        return;
    // Holds a row for the baseline and a column for the cursors; Draw reads it according to
    // m_DragMode.
    m_TrackPos = m_DragMode == 3 ? pt.y() : pt.x();
    setCursor(Qt::UpArrowCursor);
    update();
}

void CEventIntegrateGraph::mouseMoveEvent(QMouseEvent* e)
{
    if (m_DragMode == 0) return;
    const QPoint pt = e->position().toPoint();
    // Outside the graph the tracking line stays at its last position inside.
    if (!rect().contains(pt)) return;
    m_TrackPos = m_DragMode == 3 ? pt.y() : pt.x();
    update();
}

void CEventIntegrateGraph::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_DragMode == 0) return;
    // The mode is copied and the drag state cleared before EndDrag runs, so the next painting no
    // longer shows the tracking line.
    const int mode = m_DragMode;
    m_DragMode = 0;
    m_TrackPos = -1;
    unsetCursor();
    const QPoint pt = e->position().toPoint();
    // Releasing outside the graph cancels the drag and leaves the region and baseline unchanged.
    if (rect().contains(pt)) m_Owner.EndDrag(mode, mode == 3 ? pt.y() : pt.x());
    update();
}

// ---- The dialog ----

CEventIntegrate::CEventIntegrate(CSkelmora& view, QWidget* parent) : CResizableDlg(parent), m_View(view)
{
    setWindowTitle(QStringLiteral("Integrate Values in Events"));
    setObjectName(QStringLiteral("CEventIntegrate"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QWidget(this);
    auto edit = [left](const char* name) {
        auto* e = new CEditEnter(left);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_pChan = new CEventChanEdit(left);
    m_pEventCount = new QLineEdit(left);
    m_pEventCount->setReadOnly(true);
    m_pFirst = new CIntEdit(left);
    m_pTrace = new CTraceEdit(left);
    m_pCount = edit("count");
    m_pDisplayStart = edit("displayStart");
    m_pDisplayDuration = edit("displayDuration");
    m_pIntegStart = edit("integStart");
    m_pIntegDuration = edit("integDuration");
    m_pBaselineEdit = edit("baseline");
    const char* resultNames[3] = {"resultBin", "resultMsec", "resultSec"};
    for (int k = 0; k < 3; ++k) {
        m_pResults[k] = new QLineEdit(left);
        m_pResults[k]->setObjectName(QString::fromLatin1(resultNames[k]));
        m_pResults[k]->setReadOnly(true);
    }
    // Ties each box to its member and its limits and records this in m_Form, which DoDataExchange
    // runs in either direction.
    CDlgForm form(*this, left, &m_Form);
    form.Row({{"Event chan", m_pChan, "Event channel whose events the windows are cut around"},
              {"n", m_pEventCount, "Number of events in the channel"}})
        .Row({{"Start at event number", m_pFirst, "First event of the run to average"},
              {"Trace", m_pTrace, "Trace to integrate"}})
        .Row({{"Count to average", m_pCount, "Number of consecutive events to average", FormInt(m_Count, 1, 9999999)}})
        .Row({{"Start (re event)", m_pDisplayStart, "Start of the display window relative to each event (ms)",
               FormDouble(m_DisplayStart)},
              {"Dur   (msec)", m_pDisplayDuration, "Duration of the display window (ms)",
               FormDouble(m_DisplayDuration, 0.001, 999999999.0)}})
        .Row({{"Integ start", m_pIntegStart, "Start of the integration region relative to the display start (ms)",
               FormDouble(m_IntegStart, 0.0, 999999999.0)},
              {"Integ dur", m_pIntegDuration, "Duration of the integration region (ms)",
               FormDouble(m_IntegDuration, kMinIntegDuration, 999999999.0)}})
        .Row({{"Baseline", m_pBaselineEdit, "Level the integral is taken relative to", FormFloat(m_Baseline)}})
        .Row({{".bin", m_pResults[0], "Integral as the sum of samples"},
              {".msec", m_pResults[1], "Integral x sample interval (ms)"}})
        .Row({{".sec", m_pResults[2], "Integral x sample interval (s)"}});
    auto* shifts = new QHBoxLayout;
    // The first argument is a shift in units of the display duration, the second a factor on that
    // duration. A button uses one of the two and passes the neutral value, 0 or 1, for the other.
    FormButtonRow(*this, left, shifts,
                  {FormButton("<<", "Move display back by its duration", [this] { ShiftDisplay(-1.0, 1.0); }),
                   FormButton("<", "Move display back by a quarter", [this] { ShiftDisplay(-0.25, 1.0); }),
                   FormButton(">", "Move display on by a quarter", [this] { ShiftDisplay(0.25, 1.0); }),
                   FormButton(">>", "Move display on by its duration", [this] { ShiftDisplay(1.0, 1.0); }),
                   FormButton("<>", "Halve display duration", [this] { ShiftDisplay(0.0, 0.5); }),
                   FormButton("><", "Double display duration", [this] { ShiftDisplay(0.0, 2.0); })});
    form.Span(shifts, 0, 4);
    auto* traceButtons = new QHBoxLayout;
    FormButtonRow(*this, left, traceButtons,
                  {FormButton("Up", "Move trace up", [this] { OnTraceButton(0); }),
                   FormButton("Down", "Move trace down", [this] { OnTraceButton(1); }),
                   FormButton("Gain +", "Increase trace gain", [this] { OnTraceButton(2); }),
                   FormButton("Gain -", "Decrease trace gain", [this] { OnTraceButton(3); })});
    form.Span(traceButtons, 0, 4);
    auto* buttons = new QHBoxLayout;
    FormButtonRow(*this, left, buttons,
                  {FormButton("Integrate", "Integrate the average between the cursors relative to the baseline",
                              [this] { OnBnClickedIntegrate(); }),
                   FormWidget([this](QWidget* p) { return m_pCopy = new QToolButton(p); },
                              "Copy graph image to clipboard (drop-down offers copy as metafile or save)."),
                   FormButton("Close", "Close dialog.", [this] { reject(); })});
    form.Span(buttons, 0, 4);
    m_pGapsNote = new QLabel(QStringLiteral("Note: gaps in parent trace report as 0-value"), left);
    m_pGapsNote->hide();
    form.Span(m_pGapsNote, 0, 4);
    top->addWidget(left);
    m_pGraph = new CEventIntegrateGraph(*this, this);
    top->addWidget(m_pGraph, 1);

    m_pCopy->setText(QStringLiteral("Copy"));
    m_pCopy->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(m_pCopy);
    const std::pair<const char*, int> items[] = {{"Copy bitmap", kCopyBitmap},
                                                 {"Copy metafile", kCopyMetafile},
                                                 {nullptr, 0},
                                                 {"Save bitmap", kSaveBitmap},
                                                 {"Save metafile", kSaveMetafile}};
    for (const auto& [text, id] : items) {
        if (!text) {
            menu->addSeparator();
            continue;
        }
        // A copy is needed because a structured binding cannot be captured by a lambda before
        // C++20.
        const int choice = id;
        connect(menu->addAction(QString::fromLatin1(text)), &QAction::triggered, this,
                [this, choice] { OnCopyCommand(choice); });
    }
    m_pCopy->setMenu(menu);
    // In this popup mode a click on the button itself copies a bitmap at once, and just the arrow
    // beside it opens the menu.
    connect(m_pCopy, &QToolButton::clicked, this, [this] { OnCopyCommand(kCopyBitmap); });

    // Re-read when a value that drives the sweeps changed; redraw when only the cursors did.
    connect(m_pChan, &CEventChanEdit::EventChanChanged, this, [this] { ReadSweeps(); });
    connect(m_pFirst, &CIntEdit::IntEditChanged, this, [this] { ReadSweeps(); });
    connect(m_pTrace, &CTraceEdit::TraceChanged, this, [this](int, int t) {
        // The old baseline may lie far outside the new trace's axis, so it restarts in the middle:
        // an axis from -80 to 40 gives -20.
        m_Baseline = float((m_View.GetTraceAxisMax(t) + m_View.GetTraceAxisMin(t)) / 2.0);
        ReadSweeps();
    });
    // UpdateData(true) overwrites the members of all boxes at once, so the old values are saved
    // first and compared afterwards. The handler gets one flag per value, in the order count,
    // display start, display duration, region start, region duration, baseline. If the exchange
    // fails, it is not called.
    auto onEdit = [this](CEditEnter* e, auto changed) {
        connect(e, &CEditEnter::KillFocus, this, [this, changed] {
            const int count = m_Count;
            const double ds = m_DisplayStart, dd = m_DisplayDuration, is = m_IntegStart, id = m_IntegDuration;
            const float base = m_Baseline;
            if (!UpdateData(true)) return;
            changed(count != m_Count, ds != m_DisplayStart, dd != m_DisplayDuration, is != m_IntegStart,
                    id != m_IntegDuration, base != m_Baseline);
        });
    };
    onEdit(m_pCount, [this](bool c, bool, bool, bool, bool, bool) {
        if (c) ReadSweeps();
    });
    onEdit(m_pDisplayStart, [this](bool, bool s, bool, bool, bool, bool) {
        if (s) ReadSweeps();
    });
    onEdit(m_pDisplayDuration, [this](bool, bool, bool d, bool, bool, bool) {
        if (!d) return;
        // The region is corrected and written back to its boxes before the sweeps are read, so a
        // shorter window never leaves the cursors outside it.
        KeepRegionInWindow();
        UpdateData(false);
        ReadSweeps();
    });
    onEdit(m_pIntegStart, [this](bool, bool, bool, bool s, bool, bool) {
        if (!s) return;
        // The start may reach 80% of the window and the end is then held to 90%. With a 10 ms
        // window and a duration of 8, typing 9 gives a start of 8 and a duration of 1.
        m_IntegStart = std::min(m_IntegStart, 0.8 * m_DisplayDuration);
        if (m_IntegStart + m_IntegDuration > 0.9 * m_DisplayDuration)
            m_IntegDuration = std::max(0.9 * m_DisplayDuration - m_IntegStart, kMinIntegDuration);
        UpdateData(false);
        m_pGraph->update();
    });
    onEdit(m_pIntegDuration, [this](bool, bool, bool, bool, bool d, bool) {
        if (!d) return;
        KeepRegionInWindow();
        UpdateData(false);
        m_pGraph->update();
    });
    onEdit(m_pBaselineEdit, [this](bool, bool, bool, bool, bool, bool b) {
        if (b) m_pGraph->update();
    });
}

CDataDoc& CEventIntegrate::Doc() const
{
    return *m_View.GetDocument();
}
int CEventIntegrate::GetChan() const
{
    return m_pChan->GetChan();
}
int CEventIntegrate::GetTrace() const
{
    return m_pTrace->GetTrace();
}

bool CEventIntegrate::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    m_pChan->Init(0, false);
    m_pFirst->Init(1, std::max(1, Doc().GetNumEvents(0)), 1);
    m_pTrace->Init(0, std::max(0, Doc().GetNumTraces() - 1), false, QStringLiteral("source"));
    // Fills the boxes from the members here, because ReadSweeps returns before its own
    // UpdateData(false) if the channel has no events.
    UpdateData(false);
    ReadSweeps();
    return true;
}

void CEventIntegrate::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    m_Form.Run(pDX);
}

void CEventIntegrate::ClearResults()
{
    for (QLineEdit* e : m_pResults) e->clear();
}

// Works from the members, not from the text in the boxes, so a caller that depends on typed values
// must run UpdateData(true) first. Old results are cleared because they belong to the previous
// average.
void CEventIntegrate::ReadSweeps()
{
    const int chan = GetChan();
    m_NumEvents = chan >= 0 ? Doc().GetNumEvents(chan) : 0;
    m_pEventCount->setText(QString::number(m_NumEvents));
    ClearResults();
    m_pGapsNote->hide();
    m_Sweeps = {};
    // Without events the sweeps stay empty and the two boxes that choose events are disabled; they
    // are enabled again as soon as a channel with events is read.
    if (m_NumEvents == 0) {
        m_pFirst->setEnabled(false);
        m_pCount->setEnabled(false);
        m_pGraph->update();
        return;
    }
    const int trace = GetTrace();
    if (trace >= 0 && trace < Doc().GetNumTraces() && Doc().GetNumSegments(trace) > 1) m_pGapsNote->show();
    m_pFirst->setEnabled(true);
    m_pCount->setEnabled(true);
    // The value is brought down before the maximum, so the box does not hold a number above its
    // new limit.
    if (m_pFirst->GetValue() > m_NumEvents) m_pFirst->SetValue(m_NumEvents, false);
    m_pFirst->SetMax(m_NumEvents);
    // Limits the run to the events that remain: with 10 events and a start at number 8, at most 3
    // can be averaged.
    m_Count = std::min(m_Count, m_NumEvents - m_pFirst->GetValue() + 1);
    // The box counts events from 1, the reading function from 0.
    m_Sweeps =
        ReadIntegrateSweeps(Doc(), chan, trace, m_pFirst->GetValue() - 1, m_Count, m_DisplayStart, m_DisplayDuration);
    if (m_Sweeps.beforeStart > 0)
        for (int k = 0; k < m_Sweeps.beforeStart; ++k)
            Host().MessageBox("You are trying to read before the start of the file. Increase the Start (ms) value.",
                              MB_ICONEXCLAMATION);
    // Shows the count as limited above, and any baseline or region the caller has changed.
    UpdateData(false);
    m_pGraph->update();
}

// A region that ends before the window does is left alone. Otherwise, a start in the last fifth of
// the window resets the region to the middle 80%, and an earlier start is kept with 90% of the
// remaining time. With start 1 and duration 8, a window cut to 5 ms gives a duration of 3.6; one
// cut to 1 ms gives start 0.1 and duration 0.8.
void CEventIntegrate::KeepRegionInWindow()
{
    if (m_IntegStart + m_IntegDuration < m_DisplayDuration) return;
    if (m_IntegStart >= 0.8 * m_DisplayDuration) {
        m_IntegStart = 0.1 * m_DisplayDuration;
        m_IntegDuration = 0.8 * m_DisplayDuration;
    } else {
        m_IntegDuration = (m_DisplayDuration - m_IntegStart) * 0.9;
    }
    // Never below what its own box accepts, or every later exchange of the dialog would fail on it.
    m_IntegDuration = std::max(m_IntegDuration, kMinIntegDuration);
}

void CEventIntegrate::OnBnClickedIntegrate()
{
    if (!UpdateData(true)) return;
    // Cleared before the checks, so a refused integration leaves empty boxes and not the previous
    // numbers.
    ClearResults();
    if (m_Sweeps.average.size() < 2) {
        Host().MessageBox(m_Sweeps.longerThanData ? "The display window is longer than the trace."
                                                  : "The display window must hold at least two samples.",
                          MB_ICONEXCLAMATION);
        return;
    }
    const cIntegral r = IntegrateAverage(Doc(), m_Sweeps.average, m_IntegStart, m_IntegDuration, m_Baseline);
    if (!r.ok) {
        Host().MessageBox("The integration region holds no samples of the display window.", MB_ICONEXCLAMATION);
        return;
    }
    // The interval is in milliseconds, hence the division by 1000 for the last box. A sum of 50 at
    // 0.1 ms per sample shows 5 and 0.005.
    const double dt = Doc().GetSampleInterval();
    m_pResults[0]->setText(QString::fromStdString(FormatSignificant(r.sum, 4)));
    m_pResults[1]->setText(QString::fromStdString(FormatSignificant(r.sum * dt, 4)));
    m_pResults[2]->setText(QString::fromStdString(FormatSignificant(r.sum * dt / 1000.0, 4)));
}

// Takes a pixel position inside the graph and changes the baseline or the region. A cursor dragged
// past the other one swaps roles with it, so the duration does not become negative.
void CEventIntegrate::EndDrag(int mode, int pos)
{
    const QRect r = m_pGraph->rect();
    if (mode == 3) {
        const auto [yMax, yMin] = m_pGraph->YRange();
        m_Baseline = float((r.bottom() - pos) / (r.height() / (yMax - yMin)) + yMin);
    } else {
        // The full graph width stands for the display duration, so column 150 of 300 in a 10 ms
        // window is 5 ms.
        const double t = double(pos - r.left()) / r.width() * m_DisplayDuration;
        if (mode == 1) {
            if (t <= m_IntegStart + m_IntegDuration) {
                // The duration is worked out from the old start, so it has to come before the
                // start is replaced. From start 1 and end 9, dropping the start at 3 gives
                // duration 6.
                m_IntegDuration = m_IntegStart + m_IntegDuration - t;
                m_IntegStart = t;
            } else {
                m_IntegStart += m_IntegDuration;   // the old end becomes the start
                m_IntegDuration = t - m_IntegStart;
            }
        } else if (m_IntegStart <= t) {
            m_IntegDuration = t - m_IntegStart;
        } else {
            // The end was dropped left of the start, which now becomes the end: start 1 with a
            // drop at 0.4 gives start 0.4 and duration 0.6.
            m_IntegDuration = m_IntegStart - t;
            m_IntegStart = t;
        }
        // Keeps the two cursors from collapsing onto each other when one is dropped on the other.
        m_IntegDuration = std::max(m_IntegDuration, 0.1);
    }
    UpdateData(false);
    m_pGraph->update();
}

// Either scales the duration or shifts the start, never both: a factor other than 1 makes
// startDelta count for nothing. The new value goes through its box and is read back, so the member
// matches the three decimals shown. A quarter shift of a 1.235 ms window from 0 therefore gives
// 0.309, not 0.30875.
void CEventIntegrate::ShiftDisplay(double startDelta, double durationFactor)
{
    if (!UpdateData(true)) return;
    if (durationFactor != 1.0) {
        m_DisplayDuration = std::clamp(m_DisplayDuration * durationFactor, 0.001, 999999999.0);
        m_pDisplayDuration->setText(QString::number(m_DisplayDuration, 'f', 3));
    } else {
        m_DisplayStart += startDelta * m_DisplayDuration;
        m_pDisplayStart->setText(QString::number(m_DisplayStart, 'f', 3));
    }
    if (!UpdateData(true)) return;
    // After the exchange, which would otherwise read the old region back from its boxes.
    if (durationFactor != 1.0) KeepRegionInWindow();
    UpdateData(false);
    ReadSweeps();
}

void CEventIntegrate::OnTraceButton(int which)
{
    const int t = GetTrace();
    if (t < 0 || t >= Doc().GetNumTraces()) return;
    // The trace is selected just for the length of the command, then gets its former selection
    // state back. The sweeps do not depend on the axis, so a repaint with the new YRange is
    // enough.
    const bool selected = m_View.IsTraceAxisSelected(t);
    m_View.SelectTraceAxis(t, true);
    switch (which) {
    case 0: m_View.MoveTraceUp(t); break;
    case 1: m_View.MoveTraceDown(t); break;
    case 2: m_View.IncreaseTraceGain(t); break;
    default: m_View.DecreaseTraceGain(t); break;
    }
    m_View.SelectTraceAxis(t, selected);
    m_pGraph->update();
}

void CEventIntegrate::OnCopyCommand(int choice)
{
    if (!UpdateData(true)) return;
    const QSize size = m_pGraph->size();
    // Drawn at the origin in the widget's current size, so the picture matches the screen and the
    // positions Draw records stay valid for the mouse.
    const PaintFunction paint = [this, size](QPainter& p) { m_pGraph->Draw(p, QRect(QPoint(0, 0), size)); };
    try {
        switch (choice) {
        case kCopyMetafile: CopyPictureToClipboard(size, paint); break;
        case kSaveBitmap: SaveImageAsPng(RenderPictureImage(size, paint), "Save graph image"); break;
        case kSaveMetafile: {
            FileDialogSpec spec;
            spec.filter = "enhanced metafile (*.emf)|*.emf||";
            spec.defaultExt = "emf";
            spec.initialName = "Image";
            const auto path = Host().ChooseSaveFile(spec);
            // A cancelled file dialog yields no path, and nothing is written.
            if (path && !path->empty())
                WritePictureFile(EPictureFormat::Emf, QString::fromStdString(*path), size, paint, 96,
                                 QStringLiteral("Skelmora"));
            break;
        }
        // Also handles kCopyBitmap, which has no case of its own.
        default: CopyImageToClipboard(RenderPictureImage(size, paint)); break;
        }
    } catch (const CPictureExportError& e) {
        Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
    }
}
