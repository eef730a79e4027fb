#include "graphs/ChartWnd.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "kit/MessageBox.h"
#include "numerics/Rounding.h"

namespace {
constexpr int kAxisWidth = 70;    // the axis bands at the left
constexpr int kEditsHeight = 28;  // the start and duration edits at the bottom
constexpr int kAxisMargin = 10;   // above and below each axis's range

QColor ChartColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

CChartWnd::CChartWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    auto* startLabel = new QLabel(QStringLiteral("Start time"), this);
    auto* durLabel = new QLabel(QStringLiteral("Sweep dur"), this);
    m_pStartEdit = new QLineEdit(this);
    m_pDurEdit = new QLineEdit(this);
    startLabel->setObjectName(QStringLiteral("startLabel"));
    durLabel->setObjectName(QStringLiteral("durLabel"));
    connect(m_pStartEdit, &QLineEdit::editingFinished, this, &CChartWnd::OnEditsChanged);
    connect(m_pDurEdit, &QLineEdit::editingFinished, this, &CChartWnd::OnEditsChanged);
    UpdateEdits();
}

void CChartWnd::SetSampleInterval(float interval)
{
    m_SampleInterval = interval;
    m_NumPoints = numerics::RoundFloatToInt(m_SweepDur / interval) + 1;
}

void CChartWnd::SetStartTime(float time, bool notify)
{
    m_StartSample = numerics::RoundFloatToInt(time / m_SampleInterval);
    m_StartTime = float(m_StartSample) * m_SampleInterval;
    UpdateEdits();
    if (notify) emit NeedData();
}

void CChartWnd::SetSweepDur(float duration, bool notify)
{
    const int points = numerics::RoundFloatToInt(duration / m_SampleInterval) + 1;
    if (points > kMaxPoints || points < 1) {
        AfxMessageBox(QStringLiteral("This facility cannot display more than %1 data points per trace. Ignoring request.")
                          .arg(kMaxPoints),
                      MB_ICONEXCLAMATION);
        UpdateEdits();
        return;
    }
    m_NumPoints = points;
    m_SweepDur = float(points - 1) * m_SampleInterval;
    UpdateEdits();
    if (notify) emit NeedData();
}

void CChartWnd::SetNumSweeps(int n)
{
    m_NumSweeps = std::clamp(n, 0, kMaxSweeps);
    for (int i = m_NumSweeps; i < kMaxSweeps; ++i) m_Sweeps[std::size_t(i)] = SSweep();
    update();
}

void CChartWnd::SetAxisRange(int axis, double max, double min)
{
    SAxis& a = m_Axes[std::size_t(axis)];
    a.max = max;
    a.min = min;
    update();
}

void CChartWnd::SetSweepLabel(int axis, const QString& label)
{
    m_Axes[std::size_t(axis)].label = label;
    update();
}

void CChartWnd::SetSweepData(int sweep, const CSharedFloatMatrix& values, COLORREF colour, int axis)
{
    SSweep& s = m_Sweeps[std::size_t(sweep)];
    s.data = values.GetNumRows() > 0 ? std::vector<float>(values.Row(0)) : std::vector<float>();
    s.colour = colour;
    s.axis = axis < 0 ? sweep : axis;
    s.present = true;
    m_NumPoints = int(s.data.size());
    update();
}

void CChartWnd::SelectAxis(int axis)
{
    for (int i = 0; i < kMaxSweeps; ++i) m_Axes[std::size_t(i)].selected = i == axis;
    update();
}

template <class F> void CChartWnd::ForAxes(bool all, F f)
{
    for (int i = 0; i < m_NumSweeps; ++i)
        if (all || m_Axes[std::size_t(i)].selected) f(i, m_Axes[std::size_t(i)]);
    update();
}

void CChartWnd::AutoScale(bool all)
{
    ForAxes(all, [this](int axis, SAxis& a) {
        float lo = INFINITY, hi = -INFINITY;
        for (int s = 0; s < m_NumSweeps; ++s) {
            const SSweep& sw = m_Sweeps[std::size_t(s)];
            if (!sw.present || sw.axis != axis) continue;
            for (float v : sw.data)
                if (std::isfinite(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
        }
        if (!(lo <= hi)) return;
        if (hi - lo < 1e-7f) {   // a flat sweep gets a visible range
            hi += std::max(std::fabs(hi) / 10.0f, 0.1f);
            lo -= std::max(std::fabs(lo) / 10.0f, 0.1f);
        }
        a.max = hi;
        a.min = lo;
    });
}

void CChartWnd::ShiftAxesDown(bool all)
{
    ForAxes(all, [](int, SAxis& a) {
        const double step = (a.max - a.min) / 5.0;
        a.max -= step;
        a.min -= step;
    });
}

void CChartWnd::ShiftAxesUp(bool all)
{
    ForAxes(all, [](int, SAxis& a) {
        const double step = (a.max - a.min) / 5.0;
        a.max += step;
        a.min += step;
    });
}

void CChartWnd::ZoomAxesIn(bool all)
{
    ForAxes(all, [](int, SAxis& a) {
        const double mid = (a.max + a.min) / 2.0, half = (a.max - a.min) / 4.0;
        a.max = mid + half;
        a.min = mid - half;
    });
}

void CChartWnd::ZoomAxesOut(bool all)
{
    ForAxes(all, [](int, SAxis& a) {
        const double mid = (a.max + a.min) / 2.0, half = a.max - a.min;
        a.max = mid + half;
        a.min = mid - half;
    });
}

void CChartWnd::SetChartText(const QString& text)
{
    m_Text = text;
    update();
}

QRect CChartWnd::PlotRect() const
{
    return QRect(kAxisWidth, 0, std::max(1, width() - kAxisWidth - 1), std::max(1, height() - kEditsHeight - 1));
}

QRect CChartWnd::AxisBand(int axis) const
{
    const QRect plot = PlotRect();
    const int h = plot.height() / std::max(1, NumAxes());
    return QRect(0, plot.top() + axis * h, kAxisWidth, h);
}

int CChartWnd::NumAxes() const
{
    // The axes the present sweeps are drawn on; one per sweep slot while none is present.
    int n = 0;
    bool any = false;
    for (int s = 0; s < m_NumSweeps; ++s)
        if (m_Sweeps[std::size_t(s)].present) {
            any = true;
            n = std::max(n, m_Sweeps[std::size_t(s)].axis + 1);
        }
    return any ? std::min(n, kMaxSweeps) : m_NumSweeps;
}

void CChartWnd::UpdateEdits()
{
    m_pStartEdit->setText(QString::asprintf("%.3f", double(m_StartTime)));
    m_pDurEdit->setText(QString::asprintf("%.3f", double(m_SweepDur)));
}

void CChartWnd::OnEditsChanged()
{
    bool okStart = false, okDur = false;
    const float start = m_pStartEdit->text().toFloat(&okStart);
    const float dur = m_pDurEdit->text().toFloat(&okDur);
    const bool changed = (okStart && start != m_StartTime) || (okDur && dur != m_SweepDur);
    if (okDur && dur != m_SweepDur) SetSweepDur(dur, false);
    if (okStart && start != m_StartTime) SetStartTime(start, false);
    UpdateEdits();
    if (changed) emit NeedData();
}

void CChartWnd::resizeEvent(QResizeEvent*)
{
    const int y = height() - kEditsHeight + 3;
    auto* startLabel = findChild<QLabel*>(QStringLiteral("startLabel"));
    auto* durLabel = findChild<QLabel*>(QStringLiteral("durLabel"));
    startLabel->setGeometry(kAxisWidth, y, 70, 22);
    m_pStartEdit->setGeometry(kAxisWidth + 72, y, 90, 22);
    durLabel->setGeometry(kAxisWidth + 180, y, 70, 22);
    m_pDurEdit->setGeometry(kAxisWidth + 252, y, 90, 22);
}

void CChartWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect plot = PlotRect();
    p.fillRect(plot, Qt::white);
    p.setPen(Qt::gray);
    p.drawRect(plot);
    const QFontMetrics fm(font());
    for (int a = 0; a < NumAxes(); ++a) {
        const QRect band = AxisBand(a);
        const SAxis& axis = m_Axes[std::size_t(a)];
        p.fillRect(band.adjusted(1, 1, -1, -1), axis.selected ? QColor(220, 230, 255) : QColor(245, 245, 245));
        p.setPen(Qt::black);
        p.drawText(band.adjusted(4, 2, -4, -2), Qt::AlignTop | Qt::AlignLeft, QString::number(axis.max, 'g', 4));
        p.drawText(band.adjusted(4, 2, -4, -2), Qt::AlignBottom | Qt::AlignLeft, QString::number(axis.min, 'g', 4));
        p.drawText(band.adjusted(4, 2, -4, -2), Qt::AlignVCenter | Qt::AlignLeft, axis.label);
    }
    p.setClipRect(plot.adjusted(1, 1, 0, 0));
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int s = 0; s < m_NumSweeps; ++s) {
        const SSweep& sw = m_Sweeps[std::size_t(s)];
        if (!sw.present || sw.data.size() < 1 || sw.axis < 0 || sw.axis >= NumAxes()) continue;
        const SAxis& axis = m_Axes[std::size_t(sw.axis)];
        const QRect band = AxisBand(sw.axis);
        const double top = band.top() + kAxisMargin, bottom = band.bottom() - kAxisMargin;
        const double span = axis.max - axis.min;
        if (!(span > 0)) continue;
        const double scale = (bottom - top) / span;
        const double dx = sw.data.size() > 1 ? double(plot.width()) / double(sw.data.size() - 1) : 0.0;
        QPainterPath path;
        bool pen = false;
        for (std::size_t i = 0; i < sw.data.size(); ++i) {
            const float v = sw.data[i];
            if (!std::isfinite(v)) {
                pen = false;
                continue;
            }
            const QPointF pt(plot.left() + dx * double(i), (axis.max - v) * scale + top);
            if (pen) path.lineTo(pt);
            else path.moveTo(pt);
            pen = true;
        }
        p.setPen(QPen(ChartColour(sw.colour), 1));
        p.drawPath(path);
    }
    if (m_Dragging) {
        p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        p.drawRect(QRect(m_DragStart, m_DragNow).normalized());
    }
    if (!m_Text.isEmpty()) {
        p.setPen(Qt::black);
        p.drawText(plot, Qt::AlignCenter, m_Text);
    }
}

void CChartWnd::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (pos.x() < kAxisWidth) {
        for (int a = 0; a < NumAxes(); ++a)
            if (AxisBand(a).contains(pos)) SelectAxis(a);
        return;
    }
    if ((m_MouseMode == kModeZoomTime || m_MouseMode == kModeZoomVertical) && PlotRect().contains(pos)) {
        m_Dragging = true;
        m_DragStart = m_DragNow = pos;
    }
}

void CChartWnd::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_Dragging) return;
    m_DragNow = e->position().toPoint();
    update();
}

void CChartWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_Dragging) return;
    m_Dragging = false;
    m_DragNow = e->position().toPoint();
    const QRect plot = PlotRect();
    const QRect r = QRect(m_DragStart, m_DragNow).normalized();
    update();
    if (m_MouseMode == kModeZoomTime) {
        // The time range between the ends of the drag, at least two sample intervals wide.
        const float t0 = m_StartTime + float(r.left() - plot.left()) * m_SweepDur / float(plot.width());
        const float t1 = m_StartTime + float(r.right() - plot.left()) * m_SweepDur / float(plot.width());
        if (t1 - t0 < 2.0f * m_SampleInterval) return;
        SetSweepDur(t1 - t0, false);
        SetStartTime(t0, true);
        return;
    }
    // Vertical zoom: every axis band the drag covers takes the range between its ends.
    for (int a = 0; a < NumAxes(); ++a) {
        const QRect band = AxisBand(a);
        const int y0 = std::max(r.top(), band.top() + kAxisMargin), y1 = std::min(r.bottom(), band.bottom() - kAxisMargin);
        if (y1 - y0 < 3) continue;
        SAxis& axis = m_Axes[std::size_t(a)];
        const double scale = (band.bottom() - kAxisMargin - (band.top() + kAxisMargin)) / (axis.max - axis.min);
        const double hi = axis.max - (y0 - (band.top() + kAxisMargin)) / scale;
        const double lo = axis.max - (y1 - (band.top() + kAxisMargin)) / scale;
        axis.max = hi;
        axis.min = lo;
    }
    update();
}
