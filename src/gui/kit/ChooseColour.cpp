/*
 * Offers sixteen swatches whose index carries the meaning: 0 to 14 are palette entries and 15 is
 * the custom colour. The constructor builds and lays out the widgets, and OnInitDialog gives them
 * their colours. A click goes through OnSwatch, which stores the result before ending the dialog,
 * while OnNew only recolours swatch 15 and leaves the dialog open.
 */
#include "kit/ChooseColour.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/ClrButton.h"
#include "platform/Host.h"

const std::array<COLORREF, CChooseColour::kPaletteSize>& CChooseColour::Palette()
{
    // A COLORREF holds red in its lowest byte, so 0x000080 is dark red and 0x800000 dark blue.
    static const std::array<COLORREF, kPaletteSize> palette = {
        0x000000, 0x000080, 0x008000, 0x800000, 0x008080, 0x808000, 0x800080, 0x808080,
        0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF,
    };
    return palette;
}

CChooseColour::CChooseColour(QWidget* parent) : CExTooltipDialog(parent), m_Palette(Palette())
{
    setWindowTitle(QStringLiteral("Choose Colour"));
    // Runs up to and including kPaletteSize, the extra pass making the custom swatch. The lambda
    // captures i by value, so each swatch keeps its own index.
    for (int i = 0; i <= kPaletteSize; ++i) {
        m_Swatches[i] = new CClrButton(QString(), this);
        m_Swatches[i]->setFixedSize(24, 24);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter on a focused
        // swatch would then choose its colour.
        m_Swatches[i]->setAutoDefault(false);
        connect(m_Swatches[i], &QPushButton::clicked, this, [this, i] { OnSwatch(i); });
    }
    m_pNewButton = new QPushButton(QStringLiteral("New"), this);
    m_pCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_pNewButton->setAutoDefault(false);
    connect(m_pNewButton, &QPushButton::clicked, this, &CChooseColour::OnNew);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Upper row: red .. white (palette 8 to 14); lower row: black .. grey (0 to 7).
    auto* grid = new QGridLayout;
    // Entry 8 lands in column 0 and entry 14 in column 6, which leaves the eighth column of this
    // row empty.
    for (int i = 8; i < kPaletteSize; ++i) grid->addWidget(m_Swatches[i], 0, i - 8);
    for (int i = 0; i < 8; ++i) grid->addWidget(m_Swatches[i], 1, i);
    auto* custom = new QGroupBox(QStringLiteral("Custom"), this);
    auto* customRow = new QHBoxLayout(custom);
    customRow->addWidget(m_Swatches[kPaletteSize]);
    customRow->addWidget(m_pNewButton);
    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(custom);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Click a colour to choose it"), this));
    bottom->addStretch(1);
    bottom->addWidget(m_pCancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
}

bool CChooseColour::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    for (CClrButton* s : m_Swatches) AddToolTip(s, QStringLiteral("Click to select this colour."));
    AddToolTip(m_pNewButton, QStringLiteral("Click to create new custom colour."));
    AddToolTip(m_pCancelButton, QStringLiteral("Abandon dialog entries and return."));
    m_Palette = Palette();
    // Each initialisation starts from the default again, so a custom colour made in an earlier run
    // is not kept.
    m_Custom = kDefaultCustom;
    for (int i = 0; i < kPaletteSize; ++i) m_Swatches[i]->SetColour(0x000000, m_Palette[i]);
    m_Swatches[kPaletteSize]->SetColour(0x000000, m_Custom);
    return true;
}

void CChooseColour::OnSwatch(int i)
{
    // Index 14 gives white from the palette; index 15 is past its end and gives the custom colour.
    m_Chosen = i < kPaletteSize ? m_Palette[i] : m_Custom;
    EndDialog(IDOK);
}

void CChooseColour::OnNew()
{
    const QColor c = QColorDialog::getColor(CClrButton::ToQColor(m_Custom), this);
    // Cancelling the system dialog returns an invalid colour, and the custom swatch then stays as
    // it was.
    if (!c.isValid()) return;
    m_Custom = CClrButton::FromQColor(c);
    m_Swatches[kPaletteSize]->SetColour(0x000000, m_Custom);
}
