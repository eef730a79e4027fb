#include "graphs/ChartWnd.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "app/NumberText.h"
#include "graphs/LineRaster.h"
#include "kit/DataExchange.h"
#include "kit/DoubleEdit.h"
#include "kit/DrawnRecord.h"
#include "kit/MessageBox.h"
#include "kit/TypedEntry.h"
#include "numerics/Rounding.h"
#include "view/VertAxis.h"

namespace {
constexpr int kAxisWidth = 70;         // the axis bands at the left, wider when their limits need it
constexpr int kTopMargin = 10;         // above the plot
constexpr int kAxisGap = 10;           // between the axis windows and the plot, where its frame lies
constexpr int kRightMargin = 10;       // right of the plot
constexpr int kEditsHeight = 50;       // the time-scale bracket and the start and duration edits under the plot
constexpr int kChartAxisMargin = 10;   // above and below each axis's range

QColor ChartColour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The new limits of a zoomed axis, rounded outwards: to hundredths near zero, to tenths below one,
// else to whole numbers.
void ChartRoundOutwards(double& max, double& min)
{
    double f = 1.0;
    if (max < 0.1 || min > -0.1) f = 100.0;
    else if (max < 1.0 || min > -1.0) f = 10.0;
    max = std::ceil(max * f) / f;
    min = std::floor(min * f) / f;
}

// A limit of the chart's float sweeps, kept as the decimal of the float it stands for: a float range
// held in a double (a view's axis over float samples) shows as 0.0016666141, not 0.00166661408729851.
// Values beyond a float's range stay as they are.
double ChartLimit(double v)
{
    return std::fabs(v) <= double(FLT_MAX) ? FloatAsDecimal(float(v)) : v;
}

Qt::PenStyle ChartPenStyle(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}
}  // namespace

CChartWnd::CChartWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);   // the pointer shows where a sweep can be picked
    auto* startLabel = new QLabel(QStringLiteral("Start (re trig)"), this);
    auto* durLabel = new QLabel(QStringLiteral("Sweep dur"), this);
    m_pStartEdit = new QLineEdit(this);
    m_pDurEdit = new QLineEdit(this);
    startLabel->setObjectName(QStringLiteral("startLabel"));
    durLabel->setObjectName(QStringLiteral("durLabel"));
    // Times are taken to whole samples.
    SetTypedRounding(m_pStartEdit, tr("a whole number of samples"));
    SetTypedRounding(m_pDurEdit, tr("a whole number of samples"));
    connect(m_pStartEdit, &QLineEdit::editingFinished, this, &CChartWnd::OnEditsChanged);
    connect(m_pDurEdit, &QLineEdit::editingFinished, this, &CChartWnd::OnEditsChanged);
    UpdateEdits();
}

void CChartWnd::SetStartLabel(const QString& text)
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("startLabel"))) label->setText(text);
    PlaceEdits();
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
                      MB_ICONSTOP);
        UpdateEdits();
        return;
    }
    m_NumPoints = points;
    m_SweepDur = float(points - 1) * m_SampleInterval;
    UpdateEdits();
    if (notify) emit NeedData();
}

CChartWnd::~CChartWnd()
{
    // The axis windows go first and the edits stop talking to the chart, while it is still whole (the
    // edits lose the focus as the window goes).
    m_pStartEdit->disconnect(this);
    m_pDurEdit->disconnect(this);
    for (CVertAxis*& w : m_pAxisWnd) {
        delete w;
        w = nullptr;
    }
}

void CChartWnd::SetNumSweeps(int n)
{
    m_NumSweeps = std::clamp(n, 0, kMaxSweeps);
    for (int i = m_NumSweeps; i < kMaxSweeps; ++i) m_Sweeps[std::size_t(i)] = SSweep();
    // One axis window per sweep slot in use.
    for (int i = 0; i < kMaxSweeps; ++i) {
        CVertAxis*& w = m_pAxisWnd[std::size_t(i)];
        if (i < m_NumSweeps && !w) {
            w = new CVertAxis(&m_AxisBrush, this);
            w->setObjectName(QStringLiteral("VAxis"));
            w->SetDlgCtrlID(6001 + i);
            connect(w, &CVertAxis::VertAxisScaled, this, [this](CVertAxis* a, double*) { OnAxisScaled(a); });
            connect(w, &CVertAxis::VertAxisClicked, this, &CChartWnd::OnAxisClicked);
            connect(w, &CVertAxis::TabInEdit, this, &CChartWnd::OnAxisTab);
        } else if (i >= m_NumSweeps && w) {
            delete w;
            w = nullptr;
        }
    }
    // Tab (in a dialog, where the focus chain decides) runs start, duration, then each axis's
    // maximum and minimum in turn.
    QWidget* previous = m_pDurEdit;
    for (int i = 0; i < m_NumSweeps; ++i) {
        CVertAxis* w = m_pAxisWnd[std::size_t(i)];
        QWidget::setTabOrder(previous, w->MaxEdit());
        QWidget::setTabOrder(w->MaxEdit(), w->MinEdit());
        previous = w->MinEdit();
    }
    SyncAxisWindows();
    update();
}

CVertAxis* CChartWnd::AxisWindow(int axis) const
{
    return axis >= 0 && axis < kMaxSweeps ? m_pAxisWnd[std::size_t(axis)] : nullptr;
}

void CChartWnd::SyncAxisWindows()
{
    const int shown = NumAxes();
    // The limits first: the axis column is as wide as the widest axis window needs for its texts.
    int column = kAxisWidth;
    const int h = PlotRect().height() / std::max(1, shown);
    for (int i = 0; i < std::min(shown, kMaxSweeps); ++i) {
        CVertAxis* w = m_pAxisWnd[std::size_t(i)];
        if (!w) continue;
        const SAxis& a = m_Axes[std::size_t(i)];
        w->m_Max = a.max;
        w->m_Min = a.min;
        w->m_bSelected = a.selected ? 1 : 0;
        if (w->m_Label != a.label) w->SetLabel(a.label);
        w->UpdateData(false);
        column = std::max(column, w->RequiredWidth(h) + kAxisGap);
    }
    if (column != m_AxisColumn) {
        m_AxisColumn = column;
        PlaceEdits();
        update();
    }
    for (int i = 0; i < kMaxSweeps; ++i) {
        CVertAxis* w = m_pAxisWnd[std::size_t(i)];
        if (!w) continue;
        if (i >= shown) {
            w->hide();
            continue;
        }
        w->setGeometry(AxisBand(i));
        w->show();
        w->update();
    }
}

void CChartWnd::OnAxisScaled(CVertAxis* axis)
{
    for (int i = 0; i < m_NumSweeps; ++i)
        if (m_pAxisWnd[std::size_t(i)] == axis) {
            SAxis& a = m_Axes[std::size_t(i)];
            a.max = axis->m_Max;
            a.min = axis->m_Min;
        }
    // The axis column widens for a typed limit's text.
    SyncAxisWindows();
    update();
}

void CChartWnd::OnAxisClicked(CVertAxis* axis, bool ctrl)
{
    for (int i = 0; i < m_NumSweeps; ++i) {
        SAxis& a = m_Axes[std::size_t(i)];
        if (m_pAxisWnd[std::size_t(i)] == axis)
            a.selected = ctrl ? !a.selected : true;
        else if (!ctrl)
            a.selected = false;
    }
    SyncAxisWindows();
}

void CChartWnd::OnAxisTab(int backwards, int id)
{
    // Start, duration, then each axis (its maximum, then its minimum), then back to the start.
    const int shown = NumAxes();
    const int k = id - 6001;
    if (!backwards) {
        if (k + 1 < shown)
            m_pAxisWnd[std::size_t(k + 1)]->SetFocusMax();
        else
            m_pStartEdit->setFocus(Qt::TabFocusReason);
    } else {
        if (k > 0)
            m_pAxisWnd[std::size_t(k - 1)]->SetFocusMin();
        else
            m_pDurEdit->setFocus(Qt::BacktabFocusReason);
    }
}

void CChartWnd::SetAxisRange(int axis, double max, double min)
{
    SAxis& a = m_Axes[std::size_t(axis)];
    a.max = ChartLimit(max);
    a.min = ChartLimit(min);
    SyncAxisWindows();
    update();
}

void CChartWnd::SetSweepLabel(int axis, const QString& label)
{
    m_Axes[std::size_t(axis)].label = label;
    SyncAxisWindows();
    update();
}

void CChartWnd::SetSweepData(int sweep, const CSharedFloatMatrix& values, COLORREF colour, int axis)
{
    SSweep& s = m_Sweeps[std::size_t(sweep)];
    m_Mats[std::size_t(sweep)] = values;
    s.data = values.GetNumRows() > 0 ? std::vector<float>(values.Row(0)) : std::vector<float>();
    s.colour = colour;
    s.axis = axis < 0 ? sweep : axis;
    s.present = true;
    m_NumPoints = int(values.GetNumCols());
    SyncAxisWindows();
    update();
}

void CChartWnd::ClearSweepData()
{
    for (int i = 0; i < kMaxSweeps; ++i) {
        m_Mats[std::size_t(i)].Reset();
        m_Sweeps[std::size_t(i)].data.clear();
    }
    update();
}

void CChartWnd::SetMarks(const std::vector<int>& marks)
{
    m_Marks = marks;
    update();
}

void CChartWnd::AddCursor(float pos, COLORREF colour, int penStyle, int penWidth, bool enabled, bool shown, int axis)
{
    SCursor c;
    c.pos = std::clamp(pos, m_LevelLimits.second, std::max(m_LevelLimits.first, m_LevelLimits.second));
    c.colour = colour;
    c.style = penStyle;
    c.width = penWidth;
    c.enabled = enabled;
    c.shown = shown;
    c.axis = axis;
    m_LevelCursors.push_back(c);
    update();
}

void CChartWnd::AddTimeCursor(float pos, COLORREF colour, int penStyle, int penWidth, bool enabled, bool shown)
{
    SCursor c;
    c.pos = std::clamp(pos, m_TimeLimits.second, std::max(m_TimeLimits.first, m_TimeLimits.second));
    c.colour = colour;
    c.style = penStyle;
    c.width = penWidth;
    c.enabled = enabled;
    c.shown = shown;
    m_TimeCursors.push_back(c);
    update();
}

void CChartWnd::RemoveAllCursors()
{
    m_TimeCursors.clear();
    m_LevelCursors.clear();
    update();
}

void CChartWnd::SetTimeCursorPos(int i, float pos)
{
    if (i < 0 || i >= GetNumTimeCursors()) return;
    m_TimeCursors[std::size_t(i)].pos = std::min(std::max(pos, m_TimeLimits.second), m_TimeLimits.first);
    update();
}

void CChartWnd::SetLevelCursorPos(int i, float pos)
{
    if (i < 0 || i >= GetNumLevelCursors()) return;
    m_LevelCursors[std::size_t(i)].pos = std::min(std::max(pos, m_LevelLimits.second), m_LevelLimits.first);
    update();
}

int CChartWnd::GetTimeCursorPoint(int i) const
{
    return numerics::RoundFloatToInt(float(m_NumPoints - 1) * GetTimeCursorPos(i));
}

void CChartWnd::SetTimeCursorLimits(float upper, float lower)
{
    m_TimeLimits = {upper, lower};
    for (SCursor& c : m_TimeCursors) c.pos = std::min(std::max(c.pos, lower), upper);
}

void CChartWnd::SetCursorLimits(float upper, float lower)
{
    m_LevelLimits = {upper, lower};
    for (SCursor& c : m_LevelCursors) c.pos = std::min(std::max(c.pos, lower), upper);
}

int CChartWnd::TimeCursorX(int i) const
{
    const QRect plot = PlotRect();
    return numerics::RoundFloatToInt(float(plot.left()) + float(plot.width()) * GetTimeCursorPos(i));
}

int CChartWnd::LevelCursorY(int i) const
{
    const QRect plot = PlotRect();
    const SCursor& c = m_LevelCursors.at(std::size_t(i));
    if (c.axis >= 0) return YFromValue(c.axis, c.pos);
    return numerics::RoundFloatToInt((1.0f - c.pos) * float(plot.height() - 1)) + plot.top();
}

bool CChartWnd::LevelCursorInBand(int i) const
{
    // A level beyond its axis's range would land in a neighbouring axis's band: it is not drawn.
    const SCursor& c = m_LevelCursors.at(std::size_t(i));
    if (c.axis < 0) return true;
    const QRect band = AxisBand(c.axis);
    const int y = LevelCursorY(i);
    return y >= band.top() && y <= band.bottom();
}

CChartWnd::SValueMap CChartWnd::ValueMap(int axis) const
{
    const QRect band = AxisBand(axis);
    const SAxis& a = m_Axes[std::size_t(axis)];
    const double top = band.top() + kChartAxisMargin, bottom = band.top() + band.height() - kChartAxisMargin;
    return SValueMap{a.max, (bottom - top) / (a.max - a.min), int(top)};
}

int CChartWnd::YFromValue(int axis, double v) const
{
    return ValueMap(axis).Y(v);
}

float CChartWnd::ValueFromY(int axis, int y) const
{
    const QRect band = AxisBand(axis);
    const SAxis& a = m_Axes[std::size_t(axis)];
    const double top = band.top() + kChartAxisMargin, bottom = band.top() + band.height() - kChartAxisMargin;
    const double scale = (bottom - top) / (a.max - a.min);
    return float(a.max - (y - top) / scale);
}

std::pair<int, int> CChartWnd::GetTraceSweepNearPt(QPoint pt) const
{
    // The values within 3 pixels above and below the point, at the points within 3 pixels of it.
    if (m_NumPoints < 2) return {-1, -1};
    const QRect plot = PlotRect();
    const float p = float(plot.width()) / float(m_NumPoints - 1);
    for (int s = 0; s < m_NumSweeps; ++s) {
        const SSweep& sw = m_Sweeps[std::size_t(s)];
        const CSharedFloatMatrix& mat = m_Mats[std::size_t(s)];
        if (!sw.present || sw.axis < 0 || sw.axis >= NumAxes()) continue;
        const float lo = ValueFromY(sw.axis, pt.y() + 3), hi = ValueFromY(sw.axis, pt.y() - 3);
        const int first = std::max(0, numerics::RoundFloatToInt(float(pt.x() - 3 - plot.left()) / p));
        const int last =
            std::min(int(mat.GetNumCols()) - 1, numerics::RoundFloatToInt(float(pt.x() + 3 - plot.left()) / p));
        for (std::uint32_t r = 0; r < mat.GetNumRows(); ++r) {
            const float* row = mat.ElementAt(r, 0);
            for (int i = first; i <= last; ++i)
                if (row[i] >= lo && row[i] <= hi) return {s, int(r)};
        }
    }
    return {-1, -1};
}

int CChartWnd::TriggerX() const
{
    const QRect plot = PlotRect();
    if (!(m_SweepDur > 0.0f)) return -1;
    const int x0 = numerics::RoundFloatToInt(-float(plot.width()) * m_StartTime / m_SweepDur) + plot.left();
    return x0 >= plot.left() && x0 <= plot.left() + plot.width() ? x0 : -1;
}

void CChartWnd::SelectAxis(int axis)
{
    for (int i = 0; i < kMaxSweeps; ++i) m_Axes[std::size_t(i)].selected = i == axis;
    SyncAxisWindows();
    update();
}

template <class F> void CChartWnd::ForAxes(bool all, F f)
{
    for (int i = 0; i < m_NumSweeps; ++i)
        if (all || m_Axes[std::size_t(i)].selected) f(i, m_Axes[std::size_t(i)]);
    SyncAxisWindows();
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
        // The limits of float samples, kept as the decimals they stand for. A flat sweep (no spread
        // at the scale of its values, however small they are) gets a visible range around it.
        double max = FloatAsDecimal(hi), min = FloatAsDecimal(lo);
        const double size = std::max(std::fabs(max), std::fabs(min));
        if (max - min <= 1e-6 * size) {
            const double pad = size > 0.0 ? size / 10.0 : 0.1;
            max += pad;
            min -= pad;
        }
        a.max = ChartLimit(max);
        a.min = ChartLimit(min);
    });
}

void CChartWnd::ShiftAxesDown(bool all)
{
    ForAxes(all, [](int, SAxis& a) {
        const double step = (a.max - a.min) / 5.0;
        a.max = ChartLimit(a.max - step);
        a.min = ChartLimit(a.min - step);
    });
}

void CChartWnd::ShiftAxesUp(bool all)
{
    ForAxes(all, [](int, SAxis& a) {
        const double step = (a.max - a.min) / 5.0;
        a.max = ChartLimit(a.max + step);
        a.min = ChartLimit(a.min + step);
    });
}

void CChartWnd::ZoomAxesIn(bool all)
{
    ForAxes(all, [](int, SAxis& a) {
        const double d = (a.max - a.min) / 4.0;
        a.max -= d;
        a.min += d;
        ChartRoundOutwards(a.max, a.min);
    });
}

void CChartWnd::ZoomAxesOut(bool all)
{
    ForAxes(all, [](int, SAxis& a) {
        const double d = (a.max - a.min) / 2.0;
        a.max += d;
        a.min -= d;
        ChartRoundOutwards(a.max, a.min);
    });
}

void CChartWnd::SetChartText(const QString& text)
{
    m_Text = text;
    update();
}

QRect CChartWnd::PlotRect() const
{
    return QRect(m_AxisColumn, kTopMargin, std::max(1, width() - m_AxisColumn - kRightMargin),
                 std::max(1, height() - kTopMargin - kEditsHeight));
}

QRect CChartWnd::AxisBand(int axis) const
{
    const QRect plot = PlotRect();
    const int h = plot.height() / std::max(1, NumAxes());
    return QRect(0, plot.top() + axis * h, m_AxisColumn - kAxisGap, h);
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
    // Each time as the shortest decimal that reads back as it (a time left unchanged in the box is
    // taken as it was); each edit takes the width of its text and shows it from its start.
    for (const auto& [edit, value] : {std::pair{m_pStartEdit, m_StartTime}, std::pair{m_pDurEdit, m_SweepDur}}) {
        edit->setText(QString::fromStdString(FormatGeneral(FloatAsDecimal(value), 15)));
        FitEditToText(edit, edit->text());
        edit->setCursorPosition(0);
    }
    PlaceEdits();
}

void CChartWnd::OnEditsChanged()
{
    // A text that is no number, or a duration out of its range, is refused aloud and the edits show
    // the values in force.
    // The start is kept as a count of samples: a start beyond 2e9 samples either way is refused.
    const double startLimit = kMaxStartSamples * double(m_SampleInterval);
    double typedStart = 0, typedDur = 0;
    const bool okStart = ReadTypedNumber(m_pStartEdit, typedStart, -startLimit, startLimit, 6);
    const bool okDur = okStart && ReadTypedNumber(m_pDurEdit, typedDur, 1e-5, 3.4028235e38, 6);
    const float start = float(typedStart), dur = float(typedDur);
    const bool changed = (okStart && start != m_StartTime) || (okDur && dur != m_SweepDur);
    if (okDur && dur != m_SweepDur) SetSweepDur(dur, false);
    if (okStart && start != m_StartTime) SetStartTime(start, false);
    UpdateEdits();
    if (changed) emit NeedData();
}

void CChartWnd::resizeEvent(QResizeEvent*)
{
    SyncAxisWindows();
    PlaceEdits();
}

void CChartWnd::PlaceEdits()
{
    // The start edit at the plot's left and the duration edit at its centre, 25 pixels below it, each
    // label ending 10 pixels before its edit; a plot too near the window's left edge for the label
    // moves both right, so that the label shows whole.
    if (!m_pStartEdit || !m_pDurEdit) return;
    const QRect plot = PlotRect();
    const int y = plot.bottom() + 1 + 25, centre = plot.left() + plot.width() / 2;
    const auto place = [y](QLabel* label, QLineEdit* edit, int x) {
        const int w = label->sizeHint().width();
        x = std::max(x, 5 + w);
        label->setGeometry(x - 5 - w, y - 3, w, 22);
        edit->setGeometry(x + 5, y, std::max(70, edit->minimumWidth()), 22);
    };
    place(findChild<QLabel*>(QStringLiteral("startLabel")), m_pStartEdit, plot.left());
    place(findChild<QLabel*>(QStringLiteral("durLabel")), m_pDurEdit, centre);
}

void CChartWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect plot = PlotRect();
    p.fillRect(plot, Qt::white);
    // A light red frame one pixel outside the plot, and the black time-scale bracket under it.
    p.setPen(QPen(QColor(255, 192, 192), 1));
    p.drawRect(QRect(plot.left() - 1, plot.top() - 1, plot.width() + 1, plot.height() + 1));
    const int below = plot.bottom() + 1;
    p.setPen(QPen(Qt::black, 1));
    const QPoint bracket[] = {
        {plot.left(), below + 20}, {plot.left(), below + 10}, {plot.right(), below + 10}, {plot.right(), below + 20}};
    p.drawPolyline(bracket, 4);
    // The dotted band lines at the axes' margins and the trigger line.
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
    for (int a = 0; a < NumAxes(); ++a) {
        const QRect band = AxisBand(a);
        p.drawLine(plot.left(), band.top() + kChartAxisMargin, plot.right(), band.top() + kChartAxisMargin);
        p.drawLine(plot.left(), band.top() + band.height() - kChartAxisMargin, plot.right(),
                   band.top() + band.height() - kChartAxisMargin);
    }
    if (const int tx = TriggerX(); tx >= 0) p.drawLine(tx, plot.top(), tx, plot.bottom());
    p.setClipRect(plot);
    p.setRenderHint(QPainter::Antialiasing, false);
    // On screen and in images the sweeps are stepped into a raster of the plot's pixels (the same
    // pixels as the painter's lines) and put on the painter once per sweep slot.
    CLineRaster raster(p, plot);
    for (int s = 0; s < m_NumSweeps; ++s) {
        const SSweep& sw = m_Sweeps[std::size_t(s)];
        const CSharedFloatMatrix& mat = m_Mats[std::size_t(s)];
        const int cols = int(mat.GetNumCols());
        if (!sw.present || cols < 1 || sw.axis < 0 || sw.axis >= NumAxes()) continue;
        const SAxis& axis = m_Axes[std::size_t(sw.axis)];
        if (!(axis.max - axis.min > 0)) continue;
        // Whole pixels, rounded as the cursors' mapping (YFromValue) rounds them.
        const float px = cols > 1 ? float(plot.width()) / float(cols - 1) : 0.0f;
        const SValueMap map = ValueMap(sw.axis);
        const QPen pen(ChartColour(sw.colour), 1);
        p.setPen(pen);
        const bool toRaster = raster.Active() && CLineRaster::PenFits(pen);
        raster.SetColour(pen.color().rgb());
        // Each column's pixel, the same for every sweep.
        std::vector<int> columnX(std::size_t(cols), 0);
        for (int i = 0; i < cols; ++i) columnX[std::size_t(i)] = plot.left() + numerics::RoundFloatToInt(float(i) * px);
        std::vector<QPoint> run;
        run.reserve(std::size_t(cols));
        for (std::uint32_t r = 0; r < mat.GetNumRows(); ++r) {
            const float* row = mat.ElementAt(r, 0);
            const auto flush = [&] {
                const int n = int(run.size());
                if (toRaster && n > 1)
                    raster.Polyline(run.data(), n);
                else if (toRaster && n == 1)
                    raster.Point(run[0].x(), run[0].y());
                else if (n > 1)
                    p.drawPolyline(run.data(), n);
                else if (n == 1)
                    p.drawPoint(run[0]);
                run.clear();
            };
            for (int i = 0; i < cols; ++i) {
                const float v = row[i];
                if (!std::isfinite(v)) {
                    flush();
                    continue;
                }
                run.emplace_back(columnX[std::size_t(i)], map.Y(v));
            }
            flush();
        }
        raster.Flush();
    }
    if (!m_Marks.empty() && m_NumPoints > 1) {
        p.setPen(QPen(Qt::black, 1));
        const float px = float(plot.width()) / float(m_NumPoints - 1);
        const int yc = plot.top() + plot.height() / 2;
        for (int m : m_Marks) {
            const int x = plot.left() + numerics::RoundFloatToInt(float(m) * px);
            p.drawLine(x, yc - 5, x, yc + 5);
        }
    }
    DrawCursors(p, plot);
    RecordDrawn();
    if (m_Dragging) {
        p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        p.drawRect(QRect(m_DragStart, m_DragNow).normalized());
    }
    if (!m_Text.isEmpty()) {
        p.setPen(Qt::black);
        p.drawText(plot, Qt::AlignCenter, m_Text);
    }
}

void CChartWnd::RecordDrawn()
{
    SDrawnRecord& drawn = BeginDrawnRecord(this);
    SDrawnAxis& time = drawn.axes.emplace_back();
    time.name = QStringLiteral("time");
    time.min = m_StartTime;
    time.max = double(m_StartTime) + double(m_SweepDur);
    for (const QLineEdit* e : {m_pStartEdit, m_pDurEdit})
        if (e && e->isVisible()) time.labels.push_back(EditLabel(e));
    for (int a = 0; a < NumAxes(); ++a) {
        SDrawnAxis& band = drawn.axes.emplace_back();
        band.name = QStringLiteral("band ") + QString::number(a + 1);
        band.min = m_Axes[std::size_t(a)].min;
        band.max = m_Axes[std::size_t(a)].max;
        if (const CVertAxis* w = AxisWindow(a); w && w->isVisible())
            for (const QLineEdit* e :
                 {static_cast<const QLineEdit*>(w->MinEdit()), static_cast<const QLineEdit*>(w->MaxEdit())})
                if (e && e->isVisible()) band.labels.push_back(EditLabel(e));
    }
    for (int i = 0; i < GetNumTimeCursors(); ++i)
        if (m_TimeCursors[std::size_t(i)].shown)
            drawn.lines.push_back({QStringLiteral("time cursor ") + QString::number(i + 1), true,
                                   i == m_GrabbedTime
                                       ? double(m_CursorDrag.x() - PlotRect().left()) / std::max(1, PlotRect().width())
                                       : double(m_TimeCursors[std::size_t(i)].pos),
                                   QString()});
    for (int i = 0; i < GetNumLevelCursors(); ++i) {
        const SCursor& c = m_LevelCursors[std::size_t(i)];
        if (!c.shown || (i != m_GrabbedLevel && !LevelCursorInBand(i))) continue;
        const bool onAxis = c.axis >= 0 && c.axis < NumAxes();
        const double value =
            i == m_GrabbedLevel && onAxis ? double(ValueFromY(c.axis, m_CursorDrag.y())) : double(c.pos);
        drawn.lines.push_back({QStringLiteral("level ") + QString::number(i + 1), false, value,
                               onAxis ? QStringLiteral("band ") + QString::number(c.axis + 1) : QString()});
    }
    for (int s = 0; s < m_NumSweeps; ++s) {
        const SSweep& sw = m_Sweeps[std::size_t(s)];
        if (sw.present && m_Mats[std::size_t(s)].GetNumCols() > 0 && sw.axis >= 0 && sw.axis < NumAxes())
            drawn.series.push_back(QStringLiteral("sweep ") + QString::number(s + 1) + QStringLiteral(" on band ") +
                                   QString::number(sw.axis + 1));
    }
}

void CChartWnd::DrawCursors(QPainter& p, const QRect& plot) const
{
    for (int i = 0; i < GetNumTimeCursors(); ++i) {
        const SCursor& c = m_TimeCursors[std::size_t(i)];
        if (!c.shown) continue;
        p.setPen(QPen(ChartColour(c.colour), c.width, ChartPenStyle(c.style)));
        const int x = i == m_GrabbedTime ? m_CursorDrag.x() : TimeCursorX(i);
        p.drawLine(x, plot.top(), x, plot.bottom());
    }
    for (int i = 0; i < GetNumLevelCursors(); ++i) {
        const SCursor& c = m_LevelCursors[std::size_t(i)];
        if (!c.shown) continue;
        if (i != m_GrabbedLevel && !LevelCursorInBand(i)) continue;
        p.setPen(QPen(ChartColour(c.colour), c.width, ChartPenStyle(c.style)));
        const int y = i == m_GrabbedLevel ? m_CursorDrag.y() : LevelCursorY(i);
        p.drawLine(plot.left(), y, plot.right(), y);
    }
}

void CChartWnd::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        // The right button cancels a zoom that is armed or being drawn.
        if (m_MouseMode != kModeNone || m_Dragging) {
            m_MouseMode = kModeNone;
            m_Dragging = false;
            m_PickedSlot = -1;
            unsetCursor();
            update();
        }
        return;
    }
    if (m_MouseMode == kModeNone && PlotRect().contains(pos)) {
        // A cursor within 8 pixels is grabbed: time cursors first, the lower-numbered one first.
        for (int i = 0; i < GetNumTimeCursors() && m_GrabbedTime < 0; ++i)
            if (m_TimeCursors[std::size_t(i)].enabled && std::abs(TimeCursorX(i) - pos.x()) < 9) m_GrabbedTime = i;
        for (int i = 0; i < GetNumLevelCursors() && m_GrabbedTime < 0 && m_GrabbedLevel < 0; ++i)
            if (m_LevelCursors[std::size_t(i)].enabled && LevelCursorInBand(i) && std::abs(LevelCursorY(i) - pos.y()) < 9)
                m_GrabbedLevel = i;
        if (m_GrabbedTime >= 0 || m_GrabbedLevel >= 0) {
            m_CursorDrag = pos;
            update();
            return;
        }
        // No cursor: a sweep near the press is picked and follows the mouse up or down.
        if (const int slot = GetTraceSweepNearPt(pos).first; slot >= 0) {
            m_PickedSlot = slot;
            m_PickY = pos.y();
            m_MouseMode = kModeDragSweep;
            setCursor(Qt::SizeVerCursor);
            return;
        }
    }
    if (pos.x() < m_AxisColumn) {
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
    if (m_GrabbedTime >= 0 || m_GrabbedLevel >= 0) {
        // The line follows the mouse within the cursor's limits.
        const QRect plot = PlotRect();
        QPoint p = e->position().toPoint();
        const auto& lim = m_GrabbedTime >= 0 ? m_TimeLimits : m_LevelLimits;
        if (m_GrabbedTime >= 0)
            p.setX(std::clamp(p.x(), plot.left() + numerics::RoundFloatToInt(float(plot.width()) * lim.second),
                              plot.left() + numerics::RoundFloatToInt(float(plot.width()) * lim.first)));
        else if (m_LevelCursors[std::size_t(m_GrabbedLevel)].axis < 0)
            p.setY(std::clamp(p.y(), plot.top() + numerics::RoundFloatToInt((1.0f - lim.first) * float(plot.height())),
                              plot.top() + numerics::RoundFloatToInt((1.0f - lim.second) * float(plot.height()))));
        else
            p.setY(std::clamp(p.y(), plot.top(), plot.bottom()));
        m_CursorDrag = p;
        update();
        return;
    }
    if (m_MouseMode == kModeDragSweep) return;
    if (!m_Dragging) {
        const QPoint p = e->position().toPoint();
        if (m_MouseMode == kModeNone && PlotRect().contains(p) && GetTraceSweepNearPt(p).first >= 0)
            setCursor(Qt::UpArrowCursor);
        else if (m_MouseMode == kModeNone)
            unsetCursor();
        return;
    }
    m_DragNow = e->position().toPoint();
    update();
}

void CChartWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_GrabbedTime >= 0 || m_GrabbedLevel >= 0) {
        mouseMoveEvent(e);
        const QRect plot = PlotRect();
        if (m_GrabbedTime >= 0) {
            const int i = std::exchange(m_GrabbedTime, -1);
            SetTimeCursorPos(i, float(m_CursorDrag.x() - plot.left()) / float(plot.width() - 1));
            emit VCursorChanged(i);
        } else {
            const int i = std::exchange(m_GrabbedLevel, -1);
            const SCursor& c = m_LevelCursors[std::size_t(i)];
            const float pos = c.axis >= 0 ? ValueFromY(c.axis, m_CursorDrag.y())
                                          : 1.0f - float(m_CursorDrag.y() - plot.top()) / float(plot.height() - 1);
            SetLevelCursorPos(i, pos);
            emit VCursor2Changed(i);
        }
        update();
        return;
    }
    if (m_MouseMode == kModeDragSweep) {
        // The picked sweep's axis moves by the values between the press and the release.
        m_MouseMode = kModeNone;
        unsetCursor();
        const int slot = std::exchange(m_PickedSlot, -1);
        const int y = e->position().toPoint().y();
        if (slot >= 0 && y != m_PickY) {
            const int a = m_Sweeps[std::size_t(slot)].axis;
            if (a >= 0 && a < NumAxes()) {
                const float shift = ValueFromY(a, m_PickY) - ValueFromY(a, y);
                m_Axes[std::size_t(a)].max += double(shift);
                m_Axes[std::size_t(a)].min += double(shift);
                SyncAxisWindows();
            }
        }
        update();
        return;
    }
    if (!m_Dragging) return;
    m_Dragging = false;
    m_DragNow = e->position().toPoint();
    const QRect plot = PlotRect();
    const QRect r = QRect(m_DragStart, m_DragNow).normalized();
    update();
    // A zoom is one drag: afterwards the chart is back in its plain mode (cursors can be dragged).
    const int mode = std::exchange(m_MouseMode, int(kModeNone));
    if (mode == kModeZoomTime) {
        // The time range between the ends of the drag, at least two sample intervals wide.
        const float t0 = m_StartTime + float(r.left() - plot.left()) * m_SweepDur / float(plot.width());
        const float t1 = m_StartTime + float(r.right() - plot.left()) * m_SweepDur / float(plot.width());
        const float t2 = t1 - t0 < m_SampleInterval ? t0 + 2.0f * m_SampleInterval : t1;
        SetSweepDur(t2 - t0, false);
        SetStartTime(t0, true);
        return;
    }
    // Vertical zoom: each selected axis takes its values at the rectangle's top and bottom (a flat
    // rectangle would give an empty range and is ignored).
    for (int a = 0; a < NumAxes() && r.height() > 1; ++a) {
        SAxis& axis = m_Axes[std::size_t(a)];
        if (!axis.selected) continue;
        const double hi = ValueFromY(a, r.top()), lo = ValueFromY(a, r.bottom());
        axis.max = hi;
        axis.min = lo;
    }
    SyncAxisWindows();
    update();
}
