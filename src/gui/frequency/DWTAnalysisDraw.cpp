// The display side of the wavelet dialog: the layout of its client area, the coefficient map with
// its band labels and selection markers, the two line graphs, and the copy menus of the three areas.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "frequency/DWTAnalysis.h"

// Lays the window out in three stacked areas, map, coefficient graph and signal graph, and hangs
// the controls on their edges. DrawMap, CellRect, Draw and OnCopyCommand all read the rectangles
// set here. For cy = 600 and a top block 60 high, the map spans y 98 to 315, the coefficient graph
// 336 to 439 and the signal graph 450 to 554.
void CDWTAnalysis::OnSize(int cx, int cy)
{
    // A resize can arrive before the controls are built. The code below dereferences the other
    // controls untested, so they must exist once m_pTop does.
    if (!m_pTop) return;
    const int topHeight = m_pTop->sizeHint().height();
    m_pTop->setGeometry(10, 8, cx - 20, topHeight);
    // The map's top-left corner: 120 pixels on its left for the band labels, room above it for the
    // position markers and the narrow-map note.
    // The left strip has two columns: the level shown and the copy buttons at the window's edge, then the
    // range boxes (as wide as the longest number they show) with their names and autoscale boxes.
    const int boxWidth = std::max({m_pCoeffTopEdit->minimumWidth(), m_pCoeffBottomEdit->minimumWidth(),
                                   m_pSigTop->minimumWidth(), m_pSigBottom->minimumWidth()});
    const int boxHeight = std::max(20, m_pCoeffTopEdit->sizeHint().height());
    const QSize copy(std::min(52, m_pCopy[1]->sizeHint().width()), m_pCopy[1]->sizeHint().height());
    const int outerWidth = std::max({copy.width(), m_pLevelName->sizeHint().width(), 20});
    const int innerWidth = std::max({boxWidth, m_pAutoCoeff->sizeHint().width(), m_pAutoSignal->sizeHint().width(),
                                     m_pCoeffName->sizeHint().width(), m_pDataName->sizeHint().width()});
    // At least 130 keeps the labels, which DrawMap starts 120 left of the map, 10 pixels inside
    // the window. Otherwise the two columns decide: with outerWidth 52 and innerWidth 70 the map
    // starts at 10 + 52 + 6 + 70 + 4 = 142, and boxLeft becomes 142 - 4 - 70 = 68, 6 pixels past
    // the outer column.
    const QPoint A(std::max(130, 10 + outerWidth + 6 + innerWidth + 4), 8 + topHeight + 30);
    // QRect built from two points includes both corners, hence the - 1 on right and bottom here
    // and in the rectangles below. The 65 is the 20 pixel gap under the map plus the 45 kept free
    // at the bottom; the map takes half of what remains.
    m_MapRect = QRect(QPoint(A.x(), A.y()), QPoint(cx - 15 - 1, A.y() + (cy - A.y() - 65) / 2 - 1));
    m_LevelStrip = QRect(QPoint(m_MapRect.left() - 15, m_MapRect.top()), QPoint(m_MapRect.left() - 2 - 1, m_MapRect.bottom()));
    m_PosStrip = QRect(QPoint(m_MapRect.left(), m_MapRect.top() - 15), QPoint(m_MapRect.right(), m_MapRect.top() - 2 - 1));
    const int ctop = m_MapRect.bottom() + 1 + 20;
    // The 55 is the 10 pixel gap between the graphs plus the 45 at the bottom, so the two graphs
    // come out equally high to within a pixel.
    m_CoeffRect = QRect(QPoint(m_MapRect.left(), ctop), QPoint(cx - 15 - 1, ctop + (cy - ctop - 55) / 2 - 1));
    const int stop = m_CoeffRect.bottom() + 1 + 10;
    m_SignalRect = QRect(QPoint(m_MapRect.left(), stop), QPoint(cx - 15 - 1, cy - 45 - 1));
    const int left = m_MapRect.left();
    const int boxLeft = left - 4 - innerWidth;
    const QSize startLabel = m_pStartLabel->sizeHint();
    m_pStartLabel->setGeometry(left, cy - 33, startLabel.width(), std::max(27, startLabel.height()));
    m_pStartLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pStart->setGeometry(left + startLabel.width() + 6, cy - 35, std::max(60, m_pStart->minimumWidth()), boxHeight);
    const auto placeBeside = [&](QWidget* w, int top) {
        w->setGeometry(boxLeft, top, innerWidth, w->sizeHint().height());
    };
    m_pCoeffTopEdit->setGeometry(boxLeft, m_CoeffRect.top(), boxWidth, boxHeight);
    m_pCoeffBottomEdit->setGeometry(boxLeft, m_CoeffRect.bottom() + 1 - boxHeight - 1, boxWidth, boxHeight);
    placeBeside(m_pCoeffName, m_CoeffRect.top() + boxHeight + 4);
    placeBeside(m_pAutoCoeff, m_CoeffRect.top() + boxHeight + 4 + m_pCoeffName->sizeHint().height());
    m_pCopy[1]->setGeometry(10, m_CoeffRect.top() + 45, copy.width(), copy.height());
    m_pSigTop->setGeometry(boxLeft, m_SignalRect.top(), boxWidth, boxHeight);
    m_pSigBottom->setGeometry(boxLeft, m_SignalRect.bottom() + 1 - boxHeight - 1, boxWidth, boxHeight);
    placeBeside(m_pDataName, m_SignalRect.top() + boxHeight + 4);
    placeBeside(m_pAutoSignal, m_SignalRect.top() + boxHeight + 4 + m_pDataName->sizeHint().height());
    m_pCopy[2]->setGeometry(10, m_SignalRect.top() + 26, copy.width(), copy.height());
    m_pLevelName->setGeometry(10, m_CoeffRect.top(), m_pLevelName->sizeHint().width(),
                              m_pLevelName->sizeHint().height());
    m_pLevelShown->setGeometry(10, m_CoeffRect.top() + 16, outerWidth, 21);
    m_pOK->setGeometry(10, cy - 40, std::max(60, m_pOK->sizeHint().width()), 30);
    // The areas are painted by this window rather than by child widgets, so it has to repaint once
    // their rectangles have moved.
    update();
}

void CDWTAnalysis::paintEvent(QPaintEvent* e)
{
    CResizableDlg::paintEvent(e);
    QPainter p(this);
    Draw(p, -1);
}

// DrawMap calls this for each cell. Squaring drops the sign, so -3 and 3 get the same colour in
// power mode but differ in coefficient mode.
COLORREF CDWTAnalysis::CellColour(float v) const
{
    // Power: v squared on the power range (0 .. largest square when autoscaled); Coeff: v on the coefficient range. Inverted colours run
    // the scale from its top down.
    const bool power = m_nDisplayMode == 0;
    const double lower = power ? m_Range.powerBottom : m_Range.coeffBottom, upper = power ? m_Range.powerTop : m_Range.coeffTop;
    // The product is formed in double, so a large float does not overflow when squared.
    double value = power ? double(v) * v : double(v);
    // Mirrors the value within its range: on 0 to 10, a 3 is looked up as 7.
    if (m_bInvert) value = upper + lower - value;
    return m_HeatMap.GetHeatColour(value, lower, upper, m_bMonochrome != 0);
}

// Levels count from 1 at the top row, and a level outside 1 to m_nLevels gives an empty rectangle;
// k is not checked. Rows share one whole-pixel height, so up to m_nLevels - 1 pixels stay unused
// at the bottom of m_MapRect.
QRect CDWTAnalysis::CellRect(int level, int k) const
{
    if (m_nLevels < 1 || level < 1 || level > m_nLevels) return {};
    const int rowHeight = m_MapRect.height() / m_nLevels;
    const int top = m_MapRect.top() + (level - 1) * rowHeight;
    const double w = double(m_MapRect.width()) / DwtLevelRange(m_nLevels, level).count;
    // Both edges are rounded from the unrounded width, so errors do not add up along the row. With
    // 16 cells over 100 pixels w is 6.25: cell 0 covers pixels 0 to 5 and cell 3 covers 19 to 24,
    // counted from the map's left.
    const int x0 = numerics::RoundToInt(m_MapRect.left() + k * w);
    const int x1 = numerics::RoundToInt(m_MapRect.left() + k * w + w);
    // Cells narrower than a pixel may round to the same edge twice; the max keeps them one pixel
    // wide, and later cells then paint over earlier ones.
    return QRect(QPoint(x0, top), QPoint(std::max(x0, x1 - 1), top + rowHeight - 1));
}

// Paints row by row, with the selection markers drawn as their row or cell comes up. Nothing
// appears, not even the frame, without a transform of two or more levels.
void CDWTAnalysis::DrawMap(QPainter& p) const
{
    const int L = m_nLevels;
    if (L < 2 || !HasTransform() || m_MapRect.width() < 1) return;
    const int rowHeight = m_MapRect.height() / L;
    const QRect drawn(m_MapRect.topLeft(), QSize(m_MapRect.width(), rowHeight * L));
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // drawRect puts its right and bottom lines one pixel beyond the rectangle, so moving just the
    // top-left corner out leaves the frame clear of the cells on all four sides.
    p.drawRect(drawn.adjusted(-1, -1, 0, 0));
    const double fs = SampleRateHz();
    const int selLevel = GetSelectedLevel();
    const auto levelMarker = [&](int middle) {
        const int l = m_LevelStrip.left(), r = m_LevelStrip.right();
        p.drawLine(l, middle, r, middle);
        p.drawLine(r, middle, r - 4, middle - 2);
        p.drawLine(r, middle, r - 4, middle + 2);
    };
    const auto positionMarker = [&](int middle) {
        const int t = m_PosStrip.top(), b = m_PosStrip.bottom();
        p.drawLine(middle, t, middle, b);
        p.drawLine(middle, b, middle - 2, b - 4);
        p.drawLine(middle, b, middle + 2, b - 4);
    };
    bool noted = false;
    for (int level = 1; level <= L; ++level) {
        const auto [start, count] = DwtLevelRange(L, level);
        const double w = double(m_MapRect.width()) / count;
        // Rows differ in cell count, so several may fall below one pixel per cell; the flag keeps
        // the note from being drawn again for each.
        if (w < 1.0 && !noted) {
            p.setPen(Qt::black);
            // drawText takes the baseline, so adding the ascent turns a top edge into the y it
            // expects.
            p.drawText(m_MapRect.left() + 5, m_MapRect.top() - 20 + p.fontMetrics().ascent(),
                       QStringLiteral("Note: view too narrow to show all coefficients"));
            noted = true;
        }
        const int top = m_MapRect.top() + (level - 1) * rowHeight;
        const int middle = top + rowHeight / 2;
        p.setPen(Qt::black);
        p.drawText(m_MapRect.left() - 120, middle - 5 + p.fontMetrics().ascent() / 2,
                   QString::fromStdString(DwtRowLabel(level, L, fs)));
        if (level == selLevel) levelMarker(middle);
        for (int k = 0; k < count; ++k) {
            const QRect cell = CellRect(level, k);
            if (level == selLevel && k == m_nPosition) {
                // The grid leaves the pen grey after the preceding cell, so black is set again for
                // the marker.
                p.setPen(Qt::black);
                positionMarker((cell.left() + cell.right() + 1) / 2);
            }
            p.fillRect(cell, CClrButton::ToQColor(CellColour(m_Coeffs[std::size_t(start + k)])));
            if (m_bShowGrid) {
                p.setPen(QColor(128, 128, 128));
                p.setBrush(Qt::NoBrush);
                // The outline's bottom line lies on the next row's first pixel line, where that
                // row's fills cover it before its own outline draws it again.
                if (level < L) p.drawRect(QRect(cell.left(), top, cell.width(), rowHeight));
            }
        }
        if (level == L && m_bShowGrid) {
            p.setPen(QColor(128, 128, 128));
            // The last row gets no cell outlines: one divider at the right edge of its first cell
            // stands in for them, and the line along its top restores what its fills have just
            // covered.
            const int mid = numerics::RoundToInt(m_MapRect.left() + w);
            p.drawLine(mid, top, mid, top + rowHeight);
            p.drawLine(m_MapRect.left(), top, m_MapRect.right(), top);
        }
    }
}

// Shared by the coefficient and signal graphs. The top and left axis lines lie one pixel outside r
// and are drawn even when there is nothing to plot.
void CDWTAnalysis::DrawLineGraph(QPainter& p, const QRect& r, const float* values, int count, float top,
                                 float bottom) const
{
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawLine(r.left() - 1, r.top() - 1, r.right() + 1, r.top() - 1);
    p.drawLine(r.left() - 1, r.top() - 1, r.left() - 1, r.bottom() + 1);
    // One point would make the step divide by zero, and equal limits would do the same to the
    // scale.
    if (count < 2 || !values || top == bottom) return;
    p.save();
    p.setClipRect(r);
    QPolygon line;
    line.reserve(count);
    // With limits 2 and -2 over 100 pixels the scale is 25 pixels per unit, so a value of 1 lands
    // 25 pixels below the top.
    const double step = double(r.width()) / (count - 1), scale = r.height() / double(top - bottom);
    for (int i = 0; i < count; ++i) {
        // A non-finite value has no pixel position; skipping it joins its neighbours with a
        // straight line.
        if (!std::isfinite(values[i])) continue;
        line << QPoint(numerics::RoundToInt(r.left() + i * step),
                       numerics::RoundToInt(r.top() + (double(top) - values[i]) * scale));
    }
    p.setPen(QColor(0, 0, 160));
    p.drawPolyline(line);
    p.restore();
}

// Part -1 draws all three areas, 0 the map, 1 the coefficient graph and 2 the signal. paintEvent
// and the picture commands share it, so the font is set here for painters that do not start with
// the window's.
void CDWTAnalysis::Draw(QPainter& p, int part) const
{
    p.setFont(font());
    p.setBackgroundMode(Qt::TransparentMode);
    if (part == -1 || part == 0) DrawMap(p);
    if (part == -1 || part == 1) {
        const SDwtLevel r = DwtLevelRange(m_nLevels, GetSelectedLevel());
        // Keeps the pointer below inside m_Coeffs when there is no transform or its size does not
        // match the level.
        if (r.count > 0 && std::size_t(r.start + r.count) <= m_Coeffs.size())
            DrawLineGraph(p, m_CoeffRect, m_Coeffs.data() + r.start, r.count, m_fCoeffTop, m_fCoeffBottom);
    }
    if (part == -1 || part == 2) DrawLineGraph(p, m_SignalRect, m_Signal.data(), int(m_Signal.size()), m_fSignalTop, m_fSignalBottom);
}

// Passes a bare pointer without a length, so m_Coeffs must hold a transform of m_nLevels;
// OnCopyCommand checks HasTransform before it gets here.
std::string CDWTAnalysis::MapText() const
{
    return DwtMapText(m_Coeffs.data(), m_nLevels, m_nDisplayMode == 0, SampleRateHz(), m_fStartTime, m_fDuration);
}

std::string CDWTAnalysis::LevelText() const
{
    // The coefficient graph shows coefficients in either display mode; so does its text.
    return DwtLevelText(m_Coeffs.data(), m_nLevels, GetSelectedLevel(), false, SampleRateHz(), m_fStartTime,
                        m_fDuration);
}

std::string CDWTAnalysis::SignalText() const
{
    return DwtSignalText(m_Signal.data(), int(m_Signal.size()), m_fStartTime, SampleInterval());
}

// Part numbers are those of Draw, and id 0 acts as the bitmap command. The boxes are read first,
// so a copy uses the values typed in them, and a failed read ends the command.
void CDWTAnalysis::OnCopyCommand(int part, int id)
{
    if (!UpdateData(true)) return;
    if (!HasTransform()) return;
    const QRect area = part == 0 ? m_MapRect : part == 1 ? m_CoeffRect : m_SignalRect;
    const auto draw = [this, part](QPainter& dc) { Draw(dc, part); };
    // Built on demand, since the text of a large transform is costly and the picture commands do
    // not need it.
    const auto text = [&] { return part == 0 ? MapText() : part == 1 ? LevelText() : SignalText(); };
    try {
    switch (id) {
    case 0:
    case ID_GRAPH_COPY_BITMAP:
        // grab renders just the area's rectangle, so band labels and markers outside the map are
        // left out; the metafile commands run Draw, which draws them too.
        QApplication::clipboard()->setImage(grab(area).toImage());
        break;
    case ID_GRAPH_COPY_METAFILE:
        CopyPictureToClipboard(this, draw);
        break;
    case ID_GRAPH_COPY_TEXT:
        CopyGraphText(text());
        break;
    case ID_GRAPH_SAVE_BITMAP:
        SaveWindowPng(grab(area).toImage());
        break;
    case ID_GRAPH_SAVE_METAFILE:
        // No path or an empty one means there is nowhere to write, so nothing is saved.
        if (const auto path = Host().ChooseSaveFile(PictureFileSpec()); path && !path->empty())
            WritePictureFile(this, draw, QString::fromStdString(*path));
        break;
    case ID_GRAPH_SAVE_TEXT:
        SaveGraphText(part == 0 ? "Save transform data" : part == 1 ? "Save coefficient data" : "Save data", text());
        break;
    default:
        break;
    }
    } catch (const std::bad_alloc&) {
        ReportNoMemory();   // a text of every coefficient of many levels
    }
}
