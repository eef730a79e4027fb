#pragma once
// CClrButton: a push button painted in a chosen text and background colour, used as a colour swatch
// beside a setting. Disabled, its caption is drawn embossed on the disabled background.
#include <QPushButton>

#include "platform/GdiTypes.h"

class CClrButton : public QPushButton {
    Q_OBJECT
public:
    explicit CClrButton(const QString& caption = {}, QWidget* parent = nullptr);

    // Text and background; the disabled background becomes the button face.
    void SetColour(COLORREF text, COLORREF background);
    void SetColours(COLORREF text, COLORREF background, COLORREF disabledBackground);
    // The background colour.
    COLORREF GetColour() const { return m_Background; }
    COLORREF GetTextColour() const { return m_Text; }
    COLORREF GetDisabledBackground() const { return m_DisabledBackground; }

    static QColor ToQColor(COLORREF c);
    static COLORREF FromQColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    COLORREF m_Text;
    COLORREF m_Background;
    COLORREF m_DisabledBackground;
    COLORREF m_Light;
    COLORREF m_Highlight;
    COLORREF m_Shadow;
    COLORREF m_DarkShadow;
};
