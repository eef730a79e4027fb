/*
 * Draws bin counts as wedges round a circle and serves a dialog's copy and save commands from the
 * same drawing. The setters only store values and schedule a repaint; DrawPlot() later reads those
 * values, whether it paints the widget or records a vector picture. The dialog owns the plot
 * widget, passes data to it and turns each menu command into a bitmap, a picture or text. Drawing
 * is not purely a read: it can replace a negative scale with the largest count.
 */
#include "graphs/CircularPlot.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "graphs/CircularPlotGeometry.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

CCircPlotWnd::CCircPlotWnd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GraphWnd"));
    // With this attribute Qt does not erase the background, so paintEvent() has to fill the whole
    // rectangle before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The scale is left alone: a maximum that an earlier drawing worked out still applies to the new
// counts until SetScaleMax() is given a negative value again.
void CCircPlotWnd::SetData(float start, float end, const std::valarray<float>& counts, bool cycles)
{
    m_Start = start;
    m_End = end;
    m_Counts = counts;
    m_bCycles = cycles;
    update();
}

void CCircPlotWnd::SetScaleMax(float scaleMax)
{
    m_ScaleMax = scaleMax;
    update();
}

void CCircPlotWnd::ClearData()
{
    m_Counts.resize(0);
    update();
}

std::string CCircPlotWnd::GetDataAsText() const { return CircularCountsAsText(m_Counts, m_Start, m_End, m_bCycles); }

bool CCircPlotWnd::CopyAsMetafile(const QString& path)
{
    const auto draw = [this](QPainter& dc) { DrawPlot(dc, true); };
    if (path.isEmpty()) return CopyPictureToClipboard(this, draw);
    return WritePictureFile(this, draw, path);
}

void CCircPlotWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    DrawPlot(p);
}

void CCircPlotWnd::DrawPlot(QPainter& dc, bool picture)
{
    (void)picture;
    using numerics::RoundFloatToInt;
    // The layout comes from the widget's size, not the painter's device, so a recorded picture has
    // the same proportions as the screen.
    const SCircleGeometry g = CircleGeometry(width(), height());
    const QPoint c(g.centre.x, g.centre.y);
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(Qt::black, 0));
    // A QRect built from two corner points includes both, hence the - 1: edges 10 and 110 give a
    // box 100 pixels wide.
    dc.drawEllipse(QRect(QPoint(g.square.left, g.square.top), QPoint(g.square.right - 1, g.square.bottom - 1)));
    dc.setPen(QPen(QColor(0x80, 0x80, 0x80), 0, Qt::DotLine));
    for (int k = 0; k < 12; ++k) {
        const double a = k * 2.0 * std::numbers::pi / 12.0;
        // Spokes are 30 degrees apart, starting at 3 o'clock. As y grows downwards, k = 3 (90
        // degrees) gives the offset (0, radius), straight down.
        dc.drawLine(c, c + QPoint(RoundFloatToInt(float(g.radius * std::cos(a))), RoundFloatToInt(float(g.radius * std::sin(a)))));
    }
    const int bins = int(m_Counts.size());
    // An empty plot keeps its circle and spokes. Returning here also protects m_Counts.max()
    // below, which is undefined for an empty valarray.
    if (bins == 0) return;

    // Labels clockwise from the top, like a clock face.
    std::string labels[4];
    CircleLabels(m_Start, m_End, m_bCycles, labels);
    dc.setPen(Qt::black);
    const QFontMetrics fm(dc.font());
    const int r = RoundFloatToInt(g.radius);
    const auto text = [&](const std::string& s) { return QString::fromStdString(s); };
    const QString top = text(labels[0]), right = text(labels[1]), bottom = text(labels[2]), left = text(labels[3]);
    // The y passed to drawText() is the baseline, so subtracting the descent rests the bottom of
    // the text at y = 30.
    dc.drawText(c.x() - fm.horizontalAdvance(top) / 2, 30 - fm.descent(), top);
    dc.drawText(c.x() - fm.horizontalAdvance(bottom) / 2, c.y() + r + 5 + fm.ascent(), bottom);
    dc.drawText(c.x() + r + 5, c.y() + 10 - fm.descent(), right);
    dc.drawText(c.x() - (r + 5) - fm.horizontalAdvance(left), c.y() + 10 - fm.descent(), left);

    if (m_ScaleMax < 0.0f) m_ScaleMax = m_Counts.max();
    dc.setPen(QPen(QColor(0, 0, 0xFF), 0));
    for (int i = 0; i < bins; ++i) {
        CPoint a0, a1;
        WedgePoints(g, i, bins, m_Counts[std::size_t(i)], m_ScaleMax, m_Start, m_End, m_bCycles, a0, a1);
        const QPoint pts[4] = {c, QPoint(a0.x, a0.y), QPoint(a1.x, a1.y), c};
        dc.drawPolyline(pts, 4);
    }
    // With cycles, a thick grey arc over the part of the cycle outside [start, end].
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-7f; };
    // A range of exactly one full turn leaves nothing outside it, so no arc is drawn.
    if (m_bCycles && !(near(m_Start, 0.0f) && near(m_End, 1.0f))) {
        const int half = RoundFloatToInt(g.radius / 2.0f);
        const QRect box(QPoint(g.square.left + half, g.square.top + half), QPoint(g.square.right - half - 1, g.square.bottom - half - 1));
        // Angles are clockwise from the top; Qt's arcs run counter-clockwise from 3 o'clock.
        const double from = 90.0 - double(m_Start) * 360.0, to = 90.0 - double(m_End) * 360.0;
        double span = to - from;   // counter-clockwise from the start's point to the end's point
        span = std::fmod(span, 360.0);
        // fmod() keeps the sign, so a negative span needs a full turn added. For 0 to 0.25 the
        // span is 0 - 90 = -90, which becomes 270: the three quarters outside the range. Equal
        // ends give a whole ring.
        if (span <= 0.0) span += 360.0;
        dc.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 6, Qt::SolidLine, Qt::FlatCap));
        // drawArc() takes sixteenths of a degree, so a span of 270 is passed as 4320.
        dc.drawArc(box, int(std::lround(from * 16.0)), int(std::lround(span * 16.0)));
    }
    dc.setPen(QPen(Qt::black, 0));
}

CCircularPlot::CCircularPlot(QWidget* parent) : CResizableDlg(parent)
{
    setWindowTitle(tr("Circular Plot"));
    auto* layout = new QVBoxLayout(this);
    m_pPlot = new CCircPlotWnd(this);
    m_pPlot->setMinimumSize(260, 260);
    layout->addWidget(m_pPlot, 1);
    auto* row = new QHBoxLayout;
    m_pCopy = new CGraphCopyButton(this);
    auto* close = new QPushButton(tr("Close"), this);
    row->addWidget(m_pCopy);
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, &CCircularPlot::OnCopy);
    connect(close, &QPushButton::clicked, this, &CCircularPlot::reject);
}

bool CCircularPlot::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    return true;
}

void CCircularPlot::reject()
{
    // With a handler set, the dialog does not close itself. The handler must not call reject(),
    // which would lead straight back here.
    if (m_OnClose) m_OnClose();
    else CResizableDlg::reject();
}

void CCircularPlot::OnCopy(int id)
{
    const auto bitmap = [this] {
        // The image is two pixels larger each way than the plot. The plot is rendered at the top
        // left, so the spare right and bottom edges keep the white fill.
        QImage image(m_pPlot->size() + QSize(2, 2), QImage::Format_RGB32);
        image.fill(Qt::white);
        m_pPlot->render(&image);
        return image;
    };
    switch (id) {
    case ID_GRAPH_COPY_METAFILE:
        m_pPlot->CopyAsMetafile(QString());
        break;
    case ID_GRAPH_COPY_TEXT:
        CopyGraphText(m_pPlot->GetDataAsText());
        break;
    case ID_GRAPH_SAVE_BITMAP:
        SaveWindowPng(bitmap());
        break;
    case ID_GRAPH_SAVE_METAFILE:
        // The empty path is excluded because CopyAsMetafile() would take it to mean the clipboard.
        if (const auto path = Host().ChooseSaveFile(PictureFileSpec()); path && !path->empty())
            m_pPlot->CopyAsMetafile(QString::fromStdString(*path));
        break;
    case ID_GRAPH_SAVE_TEXT:
        SaveGraphText("Save graph data", m_pPlot->GetDataAsText());
        break;
    default:
        QApplication::clipboard()->setImage(bitmap());
        break;
    }
}
