#pragma once
// CChooseColour ("Choose Colour"): fifteen fixed colours and one custom colour; one click on a swatch
// chooses it and closes the dialog. "New" picks the custom colour in the system colour dialog.
#include <array>

#include "kit/ExTooltipDialog.h"
#include "platform/GdiTypes.h"

class CClrButton;
class QPushButton;

class CChooseColour : public CExTooltipDialog {
    Q_OBJECT
public:
    static constexpr int kPaletteSize = 15;
    static constexpr COLORREF kDefaultCustom = 0x4080FF;   // orange

    explicit CChooseColour(QWidget* parent = nullptr);

    // The colour chosen; set only when the dialog ended with IDOK.
    COLORREF GetColour() const { return m_Chosen; }
    COLORREF GetCustomColour() const { return m_Custom; }
    // Swatch i of the palette (0 to 14, in the order black, dark red, dark green, dark blue, olive,
    // teal, purple, grey, red, green, blue, yellow, cyan, magenta, white); 15 is the custom swatch.
    CClrButton* GetSwatch(int i) const { return i >= 0 && i <= kPaletteSize ? m_Swatches[i] : nullptr; }
    QPushButton* GetNewButton() const { return m_pNewButton; }

    static const std::array<COLORREF, kPaletteSize>& Palette();

protected:
    bool OnInitDialog() override;

private:
    void OnSwatch(int i);
    void OnNew();

    std::array<COLORREF, kPaletteSize> m_Palette;
    COLORREF m_Custom = kDefaultCustom;
    COLORREF m_Chosen = 0;
    std::array<CClrButton*, kPaletteSize + 1> m_Swatches{};
    QPushButton* m_pNewButton;
    QPushButton* m_pCancelButton;
};
