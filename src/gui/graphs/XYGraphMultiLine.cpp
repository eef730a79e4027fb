/*
 * Shows several XY lines in one white plot with editable axis limits, and turns mouse drags on it
 * into data ranges. m_Limits is the shared state: the edits, the setters and AutoScale change it,
 * and DrawFrame derives m_XScale and m_YScale from it, so DrawFrame has to run before DrawLines.
 * Painting on screen and drawing a picture for export both follow that order. The lines refer to
 * vectors owned elsewhere, which have to outlive them here. While redraw is suspended, lines can
 * be added or removed without a repaint, and the plot area stays blank.
 */
#include "graphs/XYGraphMultiLine.h"

#include "graphs/Graph.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/NumberText.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/GraphGeometry.h"
#include "graphs/GraphPaint.h"
#include "graphs/GraphPolyline.h"
#include "kit/DataExchange.h"
#include "kit/DoubleEdit.h"
#include "kit/LineDragTracker.h"
#include "numerics/Rounding.h"

CXYGraphMultiLine::CXYGraphMultiLine(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMouseTracking(true);
    static const int kIds[] = {IDC_GRAPH_XMAX, IDC_GRAPH_XMIN, IDC_GRAPH_YMAX, IDC_GRAPH_YMIN};
    for (int id : kIds) {
        auto* e = new CDoubleEdit(nullptr, this);
        e->SetDlgCtrlID(id);
        e->setFont(GraphFont());
        e->resize(kGraphEditWidth, kGraphEditHeight);
        e->setAlignment((id == IDC_GRAPH_XMIN ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        connect(e, &CDoubleEdit::EditLostFocus, this, [this](int eid) { OnEditLostFocus(eid); });
        connect(e, &CDoubleEdit::TabInEdit, this, [this](int backwards, int eid) { OnTabInEdit(backwards, eid); });
        // The ids run without a gap from IDC_GRAPH_YMAX to IDC_GRAPH_XMAX, so the offset from the
        // first is the array index; Edit() and EnsureLayout() count on it.
        m_pEdits[std::size_t(id - IDC_GRAPH_YMAX)] = e;
    }
    setTabOrder(Edit(IDC_GRAPH_YMAX), Edit(IDC_GRAPH_YMIN));
    setTabOrder(Edit(IDC_GRAPH_YMIN), Edit(IDC_GRAPH_XMIN));
    setTabOrder(Edit(IDC_GRAPH_XMIN), Edit(IDC_GRAPH_XMAX));
    UpdateData(false);
}

CDoubleEdit* CXYGraphMultiLine::Edit(int id) const
{
    if (id < IDC_GRAPH_YMAX || id > IDC_GRAPH_XMAX) return nullptr;
    return m_pEdits[std::size_t(id - IDC_GRAPH_YMAX)];
}

// Keeps the pointers, not copies of the data. The count is fixed here: with 100 points now,
// vectors grown to 150 still draw 100, and vectors cut to 60 draw 60. Mode 0 draws line and
// markers, 1 the line, 2 the markers. The return value is the new number of lines, so the new
// line's index is one less.
int CXYGraphMultiLine::AddLine(const std::vector<float>* x, const std::vector<float>* y, COLORREF colour, COLORREF firstColour,
                               int penWidth, int markerRadius, int mode)
{
    cXYLine l;
    l.m_pX = x;
    l.m_pY = y;
    l.m_nPoints = x ? unsigned(x->size()) : 0u;
    l.m_Colour = colour;
    l.m_FirstColour = firstColour;
    l.m_nPenWidth = penWidth;
    l.m_nMarkerRadius = markerRadius;
    l.m_nMode = mode;
    m_Lines.push_back(l);
    if (!m_bSuspendRedraw) update();
    return GetNumLines();
}

// i has to lie between 0 and GetNumLines() - 1. Later lines move down by one, so indices a caller
// has kept for them change.
int CXYGraphMultiLine::RemoveLine(int i)
{
    m_Lines.erase(m_Lines.begin() + i);
    if (!m_bSuspendRedraw) update();
    return GetNumLines();
}

void CXYGraphMultiLine::RemoveAllLines()
{
    m_Lines.clear();
    if (!m_bSuspendRedraw) update();
}

void CXYGraphMultiLine::SetLimit(double& field, double v)
{
    field = v;
    UpdateData(false);
    update();
}

void CXYGraphMultiLine::SetShowGrid(bool show)
{
    m_bShowGrid = show;
    if (!m_bSuspendRedraw) update();
}

void CXYGraphMultiLine::SetSuspendRedraw(bool suspend)
{
    m_bSuspendRedraw = suspend;
    if (!suspend) update();
}

void CXYGraphMultiLine::AutoScale()
{
    // Works on a copy, so the limits stay as they are when MultiLineAutoScale returns false.
    SMultiLineLimits l = m_Limits;
    if (!MultiLineAutoScale(m_Lines, l)) return;
    SetXMax(l.xmax);
    SetXMin(l.xmin);
    SetYMax(l.ymax);
    SetYMin(l.ymin);
}

// The number of decimals is worked out from each limit's present value and capped at four: 6
// becomes 4, while 2 stays 2.
void CXYGraphMultiLine::DoDataExchange(CDataExchange* pDX)
{
    DDX_DoubleDigits(pDX, Edit(IDC_GRAPH_XMAX), m_Limits.xmax, std::min(4, numerics::NumDecimalPlaces(m_Limits.xmax)));
    DDX_DoubleDigits(pDX, Edit(IDC_GRAPH_XMIN), m_Limits.xmin, std::min(4, numerics::NumDecimalPlaces(m_Limits.xmin)));
    DDX_DoubleDigits(pDX, Edit(IDC_GRAPH_YMAX), m_Limits.ymax, std::min(4, numerics::NumDecimalPlaces(m_Limits.ymax)));
    DDX_DoubleDigits(pDX, Edit(IDC_GRAPH_YMIN), m_Limits.ymin, std::min(4, numerics::NumDecimalPlaces(m_Limits.ymin)));
}

bool CXYGraphMultiLine::UpdateData(bool saveAndValidate)
{
    return RunDataExchange(this, saveAndValidate, [this](CDataExchange* pDX) { DoDataExchange(pDX); });
}

void CXYGraphMultiLine::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    EnsureLayout();
}

// Called from both resizeEvent and DrawFrame, so the plot rectangle fits the current size even if
// painting comes first. A call at an unchanged size returns at once.
void CXYGraphMultiLine::EnsureLayout()
{
    if (m_LaidOut == size()) return;
    m_LaidOut = size();
    const SGraphLayout g = GraphLayout(width(), height(), false, false);
    m_rcPlot = g.plot;
    for (int id = IDC_GRAPH_YMAX; id <= IDC_GRAPH_XMAX; ++id) {
        const CPoint p = g.edits[std::size_t(id - IDC_GRAPH_YMAX)];
        Edit(id)->setGeometry(p.x, p.y, kGraphEditWidth, kGraphEditHeight);
    }
    m_XLabelPos = g.xLabel;
    m_YLabelPos = g.yLabel;
}

bool CXYGraphMultiLine::IsInPlotArea(int x, int y) const
{
    return x >= m_rcPlot.left && x < m_rcPlot.right && y >= m_rcPlot.top && y < m_rcPlot.bottom;
}

std::pair<double, double> CXYGraphMultiLine::ClientToData(int x, int y) const
{
    return MultiLineClientToData(x, y, width(), height(), m_Limits);
}

void CXYGraphMultiLine::DrawFrame(QPainter& dc)
{
    EnsureLayout();
    const int l = m_rcPlot.left, t = m_rcPlot.top, r = m_rcPlot.right, b = m_rcPlot.bottom;
    const int W = r - l, H = b - t;
    dc.setPen(QPen(Qt::black, 0));
    dc.drawLine(l - 20, t, l - 10, t);
    dc.drawLine(l - 10, t, l - 10, b);
    dc.drawLine(l - 10, b, l - 20, b);
    dc.drawLine(l - 20, t + H / 2, l - 10, t + H / 2);
    dc.drawLine(l, b + 20, l, b + 10);
    dc.drawLine(l, b + 10, r, b + 10);
    dc.drawLine(r, b + 10, r, b + 20);
    dc.drawLine(l + W / 2, b + 10, l + W / 2, b + 20);
    dc.setFont(GraphFont());
    GraphTextCentreTop(dc, m_XLabelPos.x, m_XLabelPos.y, m_XLabel);
    GraphTextCentreTop(dc, m_YLabelPos.x, m_YLabelPos.y, m_YLabel);
    // Pixels per data unit: 400 pixels over limits 0 to 10 give 40. Equal limits divide by zero
    // and give a value that is not finite, which DrawLines tests for.
    m_XScale = W / (m_Limits.xmax - m_Limits.xmin);
    m_YScale = H / (m_Limits.ymax - m_Limits.ymin);
}

void CXYGraphMultiLine::DrawLines(QPainter& dc, int ox, int oy, bool exporting)
{
    const int W = m_rcPlot.Width(), H = m_rcPlot.Height();
    if (m_bShowGrid) {
        dc.setPen(QPen(GraphColour(0xE0C0C0), 0, Qt::DotLine));
        // Multiplying before dividing puts the last grid line exactly on the edge: for W = 402 the
        // steps are 0, 100, 201, 301 and 402, whereas W / 4 * 4 would stop at 400.
        for (int i = 0; i <= 4; ++i) dc.drawLine(ox + W * i / 4, oy, ox + W * i / 4, oy + H);
        for (int j = 0; j <= 4; ++j) dc.drawLine(ox, oy + H * j / 4, ox + W, oy + H * j / 4);
    }
    // A zero range (all values equal and 0) has no scale to draw the lines with.
    if (!std::isfinite(m_XScale) || !std::isfinite(m_YScale)) return;
    const CRect clip(ox - 1, oy - 1, ox + W + 2, oy + H + 2);
    for (const cXYLine& line : m_Lines) {
        if (!line.m_pX || !line.m_pY) continue;
        // The count taken when the line was added, as far as the vectors still reach.
        const std::size_t n = std::min<std::size_t>({line.m_nPoints, line.m_pX->size(), line.m_pY->size()});
        auto px = [&](std::size_t j) { return ox + GraphPixelOffset(((*line.m_pX)[j] - m_Limits.xmin) * m_XScale); };
        // Screen y grows downwards, so the offset is taken from the bottom: with H = 300 and 30
        // pixels per unit, a value 2 above ymin lies at oy + 240.
        auto py = [&](std::size_t j) { return oy + H - GraphPixelOffset(((*line.m_pY)[j] - m_Limits.ymin) * m_YScale); };
        if (line.m_nPenWidth == 0 && !exporting) continue;   // nothing of it on screen
        if (line.m_nMode == 0 || line.m_nMode == 1) {
            CGraphPolyline poly(dc, clip, line.m_nPenWidth + 2);
            poly.SetPen(GraphPen(PS_SOLID, line.m_nPenWidth, line.m_Colour));
            for (std::size_t j = 0; j < n; ++j) {
                if (j == 0) poly.MoveTo(px(j), py(j));
                else poly.LineTo(px(j), py(j));
            }
        }
        if (line.m_nMode == 0 || line.m_nMode == 2) {
            const int rad = line.m_nMarkerRadius;
            for (std::size_t j = 0; j < n; ++j) {
                const COLORREF c = j == 0 ? line.m_FirstColour : line.m_Colour;
                dc.setPen(GraphPen(PS_SOLID, line.m_nPenWidth, c));
                dc.setBrush(GraphColour(c));
                const int x = px(j), y = py(j);
                // A marker is skipped only when it lies wholly outside: with clip.left 59 and
                // radius 3, x = 56 is still drawn and 55 is not.
                if (x < clip.left - rad || x > clip.right + rad || y < clip.top - rad || y > clip.bottom + rad) continue;
                dc.drawEllipse(QRect(x - rad, y - rad, 2 * rad, 2 * rad));
            }
            dc.setBrush(Qt::NoBrush);
        }
    }
}

void CXYGraphMultiLine::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    DrawFrame(dc);
    if (m_bSuspendRedraw) return;
    // The lines are drawn into the plot area (one pixel wider and taller) on white.
    const QRect area(m_rcPlot.left, m_rcPlot.top, m_rcPlot.Width() + 1, m_rcPlot.Height() + 1);
    // Set only after DrawFrame, whose axes and labels lie outside the plot and would be cut off.
    dc.setClipRect(area);
    dc.fillRect(area, Qt::white);
    DrawLines(dc, m_rcPlot.left, m_rcPlot.top, false);
}

void CXYGraphMultiLine::DrawChart(QPainter& dc)
{
    DrawFrame(dc);
    if (IsMetafileDC(dc)) {
        const int l = m_rcPlot.left, t = m_rcPlot.top, r = m_rcPlot.right, b = m_rcPlot.bottom;
        // The edits are child widgets that this painter does not draw, so a metafile gets the
        // limits as text, with the same cap of four decimals.
        auto text = [](double v) { return QString::fromStdString(FormatFixed(v, std::min(4, numerics::NumDecimalPlaces(v)))); };
        GraphTextLeftTop(dc, l, b + 20, text(m_Limits.xmin));
        GraphTextRightTop(dc, r, b + 20, text(m_Limits.xmax));
        GraphTextRightTop(dc, l - 22, t + 5, text(m_Limits.ymax));
        GraphTextRightTop(dc, l - 22, b - 15, text(m_Limits.ymin));
    }
    DrawLines(dc, m_rcPlot.left, m_rcPlot.top, true);
}

void CXYGraphMultiLine::mouseMoveEvent(QMouseEvent* e)
{
    const CPoint p(int(e->position().x()), int(e->position().y()));
    if (IsInPlotArea(p.x, p.y)) emit GraphMousePos(this, p);
    else emit GraphMouseOutside(this, p);
    QWidget::mouseMoveEvent(e);
}

void CXYGraphMultiLine::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    emit GraphMouseLeave(this);
}

void CXYGraphMultiLine::OnEditLostFocus(int)
{
    // UpdateData(true) reads all four edits, whichever lost the focus, so the old limits are kept
    // to compare. Leaving an edit without a change then costs no repaint.
    const SMultiLineLimits before = m_Limits;
    UpdateData(true);
    if (numerics::IsNearlyEqual(before.xmin, m_Limits.xmin, 1e-7) && numerics::IsNearlyEqual(before.xmax, m_Limits.xmax, 1e-7) &&
        numerics::IsNearlyEqual(before.ymin, m_Limits.ymin, 1e-7) && numerics::IsNearlyEqual(before.ymax, m_Limits.ymax, 1e-7))
        return;
    // The axis lines do not depend on the limits, so only the plot and a narrow margin are
    // repainted.
    update(QRect(m_rcPlot.left - 1, m_rcPlot.top - 1, m_rcPlot.Width() + 2, m_rcPlot.Height() + 7));
}

void CXYGraphMultiLine::OnTabInEdit(int backwards, int id)
{
    const int target = GraphTabTarget(id, backwards != 0);
    if (target) {
        Edit(target)->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return;
    }
    TabOutOfGraph(*this, Edit(id), backwards != 0);
}

// The tracker follows the whole drag inside its constructor, so its rectangle is final once it
// exists. Override cursors form a stack shared by the application, so each set needs its restore.
std::pair<double, double> CXYGraphMultiLine::RangeFromBand(int mode)
{
    QApplication::setOverrideCursor(Qt::CrossCursor);
    const CLineDragTracker t(this, m_rcPlot, mode);
    QApplication::restoreOverrideCursor();
    // Gives up only if both sides are empty, unlike TrackRect, which needs a width and a height.
    // The caller sees an empty drag as {0, 0}.
    if (t.m_Rect.Width() <= 0 && t.m_Rect.Height() <= 0) return {0.0, 0.0};
    const auto tl = ClientToData(t.m_Rect.left, t.m_Rect.top);
    const auto br = ClientToData(t.m_Rect.right, t.m_Rect.bottom);
    if (mode == 1) return {tl.first, br.first};
    // The bottom edge has the smaller y value, so it comes first and the pair runs from low to
    // high.
    return {br.second, tl.second};
}

std::pair<double, double> CXYGraphMultiLine::TrackXRange() { return RangeFromBand(1); }
std::pair<double, double> CXYGraphMultiLine::TrackYRange() { return RangeFromBand(0); }

std::vector<double> CXYGraphMultiLine::TrackRect()
{
    QApplication::setOverrideCursor(Qt::CrossCursor);
    const CLineDragTracker t(this, m_rcPlot, 2);
    QApplication::restoreOverrideCursor();
    if (t.m_Rect.Width() <= 0 || t.m_Rect.Height() <= 0) return {0.0, 0.0, 0.0, 0.0};
    const auto tl = ClientToData(t.m_Rect.left, t.m_Rect.top);
    const auto br = ClientToData(t.m_Rect.right, t.m_Rect.bottom);
    return {tl.first, br.first, br.second, tl.second};
}

bool CXYGraphMultiLine::CopyBitmapToClipboard()
{
    // grab() renders the widget with its child edits, so this copy looks as on screen, whereas
    // WriteImage draws through DrawChart.
    QApplication::clipboard()->setImage(grab().toImage());
    return true;
}

bool CXYGraphMultiLine::CopyImageToClipboard() { return WriteImage(QString()); }

// An empty name means the clipboard, any other a file.
bool CXYGraphMultiLine::WriteImage(const QString& name)
{
    const auto draw = [this](QPainter& dc) { DrawChart(dc); };
    if (name.isEmpty()) return CopyPictureToClipboard(this, draw);
    return WritePictureFile(this, draw, name);
}

bool CXYGraphMultiLine::SaveImage()
{
    const auto path = Host().ChooseSaveFile(PictureFileSpec());
    // The empty path is turned away here because WriteImage would take it as a request for the
    // clipboard.
    if (!path || path->empty()) return false;
    return WriteImage(QString::fromStdString(*path));
}

bool CXYGraphMultiLine::SaveImageAsPng() { return SaveWindowPng(grab().toImage()); }
