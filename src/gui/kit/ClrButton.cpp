/*
 * Draws the whole button itself in paintEvent instead of leaving it to the widget style. The
 * constructor takes face, caption and edge colours from the palette; SetColour and SetColours
 * replace the caption and background colours and ask for a repaint. The four edge colours are set
 * just once, so they do not follow a later palette change.
 */
#include "kit/ClrButton.h"

#include <QPainter>

QColor CClrButton::ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// Alpha is dropped, as a COLORREF has no place for it. Orange, red 255, green 128 and blue 64,
// becomes 0x4080FF.
COLORREF CClrButton::FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

CClrButton::CClrButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    const QPalette pal = palette();
    m_Text = FromQColor(pal.color(QPalette::ButtonText));
    m_Background = FromQColor(pal.color(QPalette::Button));
    m_DisabledBackground = m_Background;
    m_Light = FromQColor(pal.color(QPalette::Midlight));
    m_Highlight = FromQColor(pal.color(QPalette::Light));
    m_Shadow = FromQColor(pal.color(QPalette::Dark));
    m_DarkShadow = FromQColor(pal.color(QPalette::Shadow));
}

void CClrButton::SetColour(COLORREF text, COLORREF background)
{
    SetColours(text, background, FromQColor(palette().color(QPalette::Button)));
}

void CClrButton::SetColours(COLORREF text, COLORREF background, COLORREF disabledBackground)
{
    m_Text = text;
    m_Background = background;
    m_DisabledBackground = disabledBackground;
    update();
}

void CClrButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();   // right and bottom are the last pixels
    // The caption normally sits one pixel up and left of centre; drawn in pressedRect it shifts
    // down and right, so the button seems to sink.
    const QRect textRect = item.translated(-1, -1);
    const QRect pressedRect = item;
    const QRect focusRect = item.adjusted(4, 4, -4, -4);
    const bool disabled = !isEnabled();
    const bool pressed = isDown();
    const bool focused = hasFocus();

    p.fillRect(item, ToQColor(disabled ? m_DisabledBackground : m_Background));

    auto line = [&p](COLORREF c, int x1, int y1, int x2, int y2) {
        p.setPen(ToQColor(c));
        p.drawLine(x1, y1, x2, y2);
    };
    // Draws two nested one-pixel rings, light at top and left, dark at bottom and right. The dark
    // lines come second and so own the corners that both share.
    auto raised = [&](const QRect& r) {
        line(m_Highlight, r.left(), r.top(), r.right(), r.top());
        line(m_Highlight, r.left(), r.top(), r.left(), r.bottom());
        line(m_DarkShadow, r.left(), r.bottom(), r.right(), r.bottom());
        line(m_DarkShadow, r.right(), r.top(), r.right(), r.bottom());
        const QRect in = r.adjusted(1, 1, -1, -1);
        line(m_Light, in.left(), in.top(), in.right(), in.top());
        line(m_Light, in.left(), in.top(), in.left(), in.bottom());
        line(m_Shadow, in.left(), in.bottom(), in.right(), in.bottom());
        line(m_Shadow, in.right(), in.top(), in.right(), in.bottom());
    };
    p.setBrush(Qt::NoBrush);
    if (pressed) {
        p.setPen(ToQColor(m_DarkShadow));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, hence the -1: on a 24 by 24 button the outline runs over pixels 0 to 23.
        p.drawRect(item.adjusted(0, 0, -1, -1));
        p.setPen(ToQColor(m_Shadow));
        p.drawRect(item.adjusted(1, 1, -2, -2));
    } else if (focused || isDefault()) {
        p.setPen(Qt::black);
        p.drawRect(item.adjusted(0, 0, -1, -1));
        // The black frame takes the outermost pixels, so the raised edge moves in by one.
        raised(item.adjusted(1, 1, -1, -1));
    } else {
        raised(item);
    }

    const QString caption = text().left(512);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    if (disabled) {
        // White goes first, one pixel down and right, and grey over it; in the reverse order the
        // white would cover the grey letters.
        p.setPen(QColor(0xFF, 0xFF, 0xFF));
        p.drawText(pressedRect, flags, caption);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(textRect, flags, caption);
    } else {
        p.setPen(ToQColor(m_Text));
        p.drawText(pressed ? pressedRect : textRect, flags, caption);
    }
    if (focused) {
        QPen pen(Qt::black, 1, Qt::DotLine);
        p.setPen(pen);
        // On a 24 by 24 button the dotted frame covers pixels 4 to 19, clear of the edges drawn
        // above.
        p.drawRect(focusRect.adjusted(0, 0, -1, -1));
    }
}
