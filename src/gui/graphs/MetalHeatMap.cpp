/*
 * Lets the user pick the part of a colour scale that values are spread over, by dragging two lines
 * beside a painted bar. The bar holds just the state of the drag; the ranges, the hue and the
 * choice of scale live in the dialog and are read at each paint, so a change there shows after
 * update(). A drag runs from press through moves to EndDrag, which hands the dropped line to
 * SetLineY, where pixel rows become scale levels.
 */
#include "graphs/MetalHeatMap.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "app/Globals.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "numerics/Rounding.h"

namespace {
// A COLORREF has red in its low byte, the reverse of a QRgb, so the channels are taken out one by
// one; passed as a plain number, red and blue would change places.
QColor HeatMapQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
}  // namespace

CHeatScaleBar::CHeatScaleBar(CMetalHeatMap& owner, QWidget* parent) : QWidget(parent), m_Owner(owner)
{
    setFixedWidth(kBarWidth + kLineAreaWidth);
    setMinimumHeight(256);
    // The click that starts a drag also gives the bar the focus, which it needs for Escape to
    // reach keyPressEvent.
    setFocusPolicy(Qt::ClickFocus);
}

// While this line is dragged its place is the mouse row itself; otherwise it is worked out from
// the stored range and the present height, so it follows a resized bar.
int CHeatScaleBar::LowLineY() const
{
    if (m_nDrag == 0) return m_nDragY;
    const bool mono = m_Owner.m_nScaleShown == 1;
    return CMetalHeatScale::RangeLineY(mono ? m_Owner.m_nMonoLow : m_Owner.m_nMetalLow, mono ? 256 : 1280, 0, height());
}

int CHeatScaleBar::HighLineY() const
{
    if (m_nDrag == 1) return m_nDragY;
    const bool mono = m_Owner.m_nScaleShown == 1;
    return CMetalHeatScale::RangeLineY(mono ? m_Owner.m_nMonoHigh : m_Owner.m_nMetalHigh, mono ? 256 : 1280, 0, height());
}

void CHeatScaleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int h = height();
    const bool mono = m_Owner.m_nScaleShown == 1;
    // The whole scale, dark at the bottom.
    for (int i = 0; i < h; ++i) {
        // Row i counts from the bottom. At a height of 256, i = 64 gives f = 0.25, so metal level
        // 320, drawn at y = 191. f stays below 1, so the level passed never exceeds 255 or 1280.
        const float f = float(i) / float(h);
        const COLORREF c = mono ? m_Owner.GetHueColour(numerics::RoundFloatToInt(f * 255.0f))
                                : CMetalHeatScale::GetMetalColour(numerics::RoundFloatToInt(f * 1280.0f));
        p.setPen(HeatMapQColor(c));
        p.drawLine(0, h - 1 - i, kBarWidth - 1, h - 1 - i);
    }
    p.fillRect(LineArea(), Qt::white);
    p.setPen(Qt::black);
    for (int line = 0; line < 2; ++line) {
        const int y = line == 0 ? LowLineY() : HighLineY();
        if (m_nDrag == line) p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        else p.setPen(Qt::black);
        p.drawLine(0, y, kBarWidth + kLineAreaWidth - 1, y);
    }
}

void CHeatScaleBar::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (m_nDrag >= 0) {
        if (e->button() == Qt::RightButton) EndDrag();
        return;
    }
    if (e->button() != Qt::LeftButton || !LineArea().contains(pt)) return QWidget::mousePressEvent(e);
    // The low line is tested first, so where both lie within HitMargin of the press the low one is
    // taken.
    if (std::abs(LowLineY() - pt.y()) <= HitMargin) m_nDrag = 0;
    else if (std::abs(HighLineY() - pt.y()) <= HitMargin) m_nDrag = 1;
    else return QWidget::mousePressEvent(e);
    m_nDragY = pt.y();
    setCursor(Qt::UpArrowCursor);
    // The grab keeps moves coming when the pointer leaves the narrow strip, which is why their y
    // is clamped to the bar's rows.
    grabMouse();
    update();
}

void CHeatScaleBar::mouseMoveEvent(QMouseEvent* e)
{
    if (m_nDrag < 0) return;
    m_nDragY = std::clamp(e->position().toPoint().y(), 0, height() - 1);
    update();
}

void CHeatScaleBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_nDrag >= 0 && e->button() == Qt::LeftButton) {
        m_nDragY = std::clamp(e->position().toPoint().y(), 0, height() - 1);
        EndDrag();
    }
}

// Escape keeps the line where it is rather than undoing the drag, and since the key is not passed
// on, the dialog stays open.
void CHeatScaleBar::keyPressEvent(QKeyEvent* e)
{
    if (m_nDrag < 0) return QWidget::keyPressEvent(e);
    if (e->key() == Qt::Key_Escape) EndDrag();   // other keys are swallowed while dragging
}

void CHeatScaleBar::EndDrag()
{
    const int line = m_nDrag, y = m_nDragY;
    m_nDrag = -1;
    if (QWidget::mouseGrabber() == this) releaseMouse();
    unsetCursor();
    if (line >= 0) m_Owner.SetLineY(line, y);
    update();
}

CMetalHeatMap::CMetalHeatMap(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Heat Map"));
    auto* layout = new QHBoxLayout(this);
    m_pBar = new CHeatScaleBar(*this, this);
    layout->addWidget(m_pBar);
    auto* right = new QVBoxLayout;
    layout->addLayout(right);
    m_pPoly = new QRadioButton(tr("Polychrome"), this);
    m_pMono = new QRadioButton(tr("Monochrome"), this);
    m_pHue = new CClrButton(tr("Hue"), this);
    right->addWidget(m_pPoly);
    right->addWidget(m_pMono);
    right->addWidget(m_pHue);
    auto* grid = new QGridLayout;
    m_pMax = new QLineEdit(this);
    m_pMin = new QLineEdit(this);
    m_pMax->setObjectName(QStringLiteral("max"));
    m_pMin->setObjectName(QStringLiteral("min"));
    grid->addWidget(new QLabel(tr("max"), this), 0, 0);
    grid->addWidget(m_pMax, 0, 1);
    grid->addWidget(new QLabel(tr("min"), this), 1, 0);
    grid->addWidget(m_pMin, 1, 1);
    right->addLayout(grid);
    right->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    right->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMetalHeatMap::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMetalHeatMap::reject);
    for (QRadioButton* r : {m_pPoly, m_pMono})
        connect(r, &QRadioButton::clicked, this, [this] {
            // m_nScaleShown has to be read in first, as EnableHue and the bar's painting go by it.
            // setChecked in DoDataExchange does not emit clicked, so this runs for the user's
            // choice alone.
            UpdateData(true);
            EnableHue();
            m_pBar->update();
        });
    connect(m_pHue, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(HeatMapQColor(m_Hue), this);
        if (c.isValid()) SetHueColour(CClrButton::FromQColor(c));
    });
}

bool CMetalHeatMap::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    m_pHue->SetColour(0, m_Hue);
    EnableHue();
    return true;
}

void CMetalHeatMap::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pMax, m_Upper);
    DDX_Text(pDX, m_pMin, m_Lower);
    if (pDX->m_bSaveAndValidate) m_nScaleShown = m_pMono->isChecked() ? 1 : 0;
    else (m_nScaleShown ? m_pMono : m_pPoly)->setChecked(true);
}

void CMetalHeatMap::EnableHue() { m_pHue->setEnabled(m_nScaleShown == 1); }

void CMetalHeatMap::SetHueColour(COLORREF c)
{
    if (c == m_Hue) return;
    SetHue(c);
    m_pHue->SetColour(0, m_Hue);
    m_pBar->update();
}

// Writes the range of the scale shown and leaves the other scale's range alone. The line that was
// not dragged goes from its stored level to a row and back, with the same height and level count
// both ways.
void CMetalHeatMap::SetLineY(int line, int y)
{
    // Both ends from the two lines' places, the dragged one where it was dropped.
    const bool mono = m_nScaleShown == 1;
    const int levels = mono ? 256 : 1280, h = m_pBar->height();
    const int lowY = line == 0 ? y : m_pBar->LowLineY(), highY = line == 1 ? y : m_pBar->HighLineY();
    const int low = CMetalHeatScale::RangeFromLineY(lowY, levels, 0, h);
    const int high = CMetalHeatScale::RangeFromLineY(highY, levels, 0, h);
    (mono ? m_nMonoLow : m_nMetalLow) = low;
    (mono ? m_nMonoHigh : m_nMetalHigh) = high;
    m_pBar->update();
}
