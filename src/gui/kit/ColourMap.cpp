/*
 * Shows a caller's colour table as a vertical gradient and lets the ramp editor change it in
 * place. The gradient widget keeps no copy: it reads the dialog's table, direction and limits at
 * every paint, so an update() is enough after a change. Painting, filling the editor and writing
 * back all go through TableIndex, which keeps the three in the same direction. Set the public
 * members before opening, because OnInitDialog reads them once to set up the controls.
 */
#include "kit/ColourMap.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "kit/DialogPalette.h"
#include "kit/EditEnter.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

namespace {

// The gradient: 256 bands of equal height in a logical area 20 wide and 510 high, y upwards, each
// band 2 units high (so the top band reaches 2 units past the frame), the bottom colour at the
// bottom, and the zero line.
class CGradientFrame : public QWidget {
public:
    // At the minimum height of 256 pixels a band is just over one pixel high (2 * 256 / 510).
    explicit CGradientFrame(CColourMap* map) : QWidget(map), m_pMap(map) { setMinimumSize(40, 256); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setClipRect(rect());
        const double sy = height() / 510.0;
        // Turns upward logical heights into Qt's downward pixels: in a widget 510 pixels high,
        // band 0 starts at y = 508 and is 2 high.
        auto yOf = [&](double logical) { return height() - logical * sy; };
        // Without a table the bands are left out, but the zero line and the frame are still drawn.
        if (const COLORREF* table = m_pMap->m_pTable) {
            for (int n = 0; n < 256; ++n) {
                const COLORREF c = table[CColourMap::TableIndex(n, m_pMap->m_Reversed != 0)];
                const QRectF band(0, yOf(2.0 * n + 2), width(), 2 * sy);
                p.fillRect(band, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        }
        // Works from the members, not from the text in the edits, so typing alone does not move
        // the line.
        const int h = CColourMap::ZeroLineHeight(m_pMap->m_Bottom, m_pMap->m_Top);
        if (h >= 0) {
            p.setPen(Qt::black);
            p.drawLine(QPointF(0, yOf(h)), QPointF(width(), yOf(h)));
        }
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    CColourMap* m_pMap;
};

} // namespace

CColourMap::CColourMap(QWidget* parent)
    : CExTooltipDialog(parent), m_Label(QStringLiteral("Relative power\n\n(squared DWT coefficient)")),
      m_pBottomEdit(new CEditEnter(this)), m_pTopEdit(new CEditEnter(this)), m_pLabel(new QLabel(this)),
      m_pUnderTop(new QLabel(this)), m_pOverBottom(new QLabel(this)), m_pGradient(new CGradientFrame(this)),
      m_pOkButton(new QPushButton(QStringLiteral("OK"), this)), m_pEditButton(new QPushButton(QStringLiteral("Edit"), this))
{
    setWindowTitle(QStringLiteral("Colour Map"));
    m_pLabel->setWordWrap(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pTopEdit, 0, 0);
    grid->addWidget(m_pUnderTop, 1, 0);
    grid->addWidget(m_pGradient, 2, 0);
    grid->addWidget(m_pLabel, 2, 1);
    grid->addWidget(m_pOverBottom, 3, 0);
    grid->addWidget(m_pBottomEdit, 4, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pEditButton);
    buttons->addWidget(m_pOkButton);
    grid->addLayout(buttons, 5, 0, 1, 2);
    // The gradient's row takes all spare height when the dialog grows.
    grid->setRowStretch(2, 1);
    m_pOkButton->setDefault(true);
    // Keeps Edit from taking over as the default button, so that Enter stays with OK.
    m_pEditButton->setAutoDefault(false);
    connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pEditButton, &QPushButton::clicked, this, &CColourMap::OnEdit);
}

// There is a line only when zero lies strictly between the two values, whichever is larger. With
// bottom -1 and top 3, f is 0.25, the band is 64 and the height 128.
int CColourMap::ZeroLineHeight(float bottom, float top)
{
    // Equal values would make the division below divide by zero.
    if (bottom == 0.0f || top == bottom) return -1;
    const float f = -bottom / (top - bottom);
    // Written as a negated test so that a NaN, which fails both comparisons, also gives -1.
    if (!(f > 0.0f && f < 1.0f)) return -1;
    return 2 * numerics::RoundFloatToInt(256.0f * f);
}

bool CColourMap::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pTopEdit, QStringLiteral("Show/edit value represented by colour at top of map."));
    AddToolTip(m_pBottomEdit, QStringLiteral("Show/edit value represented by colour at bottom of map."));
    AddToolTip(m_pGradient, QStringLiteral("Shows colour gradient map."));
    AddToolTip(m_pEditButton, QStringLiteral("Click to edit colour gradient of map."));
    AddToolTip(m_pOkButton, QStringLiteral("Accept dialog entries and return."));
    m_pBottomEdit->setReadOnly(m_ValuesReadOnly != 0);
    m_pTopEdit->setReadOnly(m_ValuesReadOnly != 0);
    m_pBottomEdit->setVisible(m_ShowValues != 0);
    m_pTopEdit->setVisible(m_ShowValues != 0);
    m_pUnderTop->setText(m_TextUnderTop);
    m_pOverBottom->setText(m_TextOverBottom);
    UpdateData(false);
    return true;
}

void CColourMap::DoDataExchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) m_Label = m_pLabel->text();
    else m_pLabel->setText(m_Label);
    // A refused bottom value throws out of the exchange, so m_Top then keeps its old value.
    DDX_FloatDigits(pDX, m_pBottomEdit, m_Bottom, 2);
    DDX_FloatDigits(pDX, m_pTopEdit, m_Top, 2);
}

void CColourMap::OnEdit()
{
    if (!m_pTable) return;
    CDialogPalette dlg(this);
    const bool reversed = m_Reversed != 0;
    for (int i = 0; i < CColourRamp::kEntries; ++i) {
        // With reversed set, ramp entry 0 comes from table[255]. The mapping is its own inverse,
        // so the loop that writes back uses the same index.
        const COLORREF c = m_pTable[TableIndex(i, reversed)];
        dlg.m_Ramp.m_Red[i] = std::uint8_t(GetRValue(c));
        dlg.m_Ramp.m_Green[i] = std::uint8_t(GetGValue(c));
        dlg.m_Ramp.m_Blue[i] = std::uint8_t(GetBValue(c));
        dlg.m_Ramp.m_Nodes[i] = 0;
    }
    // The table holds colours but no nodes, so every edit starts with this fixed set, both ends
    // included, and nodes set in an earlier edit do not come back.
    for (const int node : {0, 48, 96, 144, 192, 240, 255}) dlg.m_Ramp.m_Nodes[node] = 1;
    // The editor worked on its own copy of the ramp, so leaving here keeps the caller's table
    // unchanged.
    if (dlg.DoModal() != IDOK) return;
    for (int i = 0; i < CColourRamp::kEntries; ++i)
        m_pTable[TableIndex(i, reversed)] = RGB(dlg.m_Ramp.m_Red[i], dlg.m_Ramp.m_Green[i], dlg.m_Ramp.m_Blue[i]);
    m_pGradient->update();
}
