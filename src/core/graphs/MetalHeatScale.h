#pragma once
// CMetalHeatScale: the colour scales of the heat-map editor. A polychrome "metal" scale of 1,280
// levels runs black, blue, magenta, red, yellow, white; a monochrome scale of 256 levels runs
// through the lightness of one hue. Values are spread over a chosen part of each scale.
#include "platform/GdiTypes.h"

class CMetalHeatScale {
public:
    COLORREF m_Hue = 0x0080FF;   // red 255, green 128, blue 0; kept at lightness 0.5
    int m_nMetalLow = 226, m_nMetalHigh = 1200;
    int m_nMonoLow = 30, m_nMonoHigh = 240;

    // Level 0..1279 of the metal scale (levels outside are held to the ends).
    static COLORREF GetMetalColour(int level);
    // The hue's hue and saturation with lightness level / 255.
    COLORREF GetHueColour(int level) const;
    // Fraction 0..1 of the used part of the chosen scale.
    COLORREF FractionToColour(float f, bool singleHue) const;
    // The colour of value between lower and upper; outside: the end colours (single hue) or white
    // above and black below (metal). A value equal to a limit is mapped, not clamped.
    COLORREF GetHeatColour(double value, double lower, double upper, bool singleHue) const;
    // White at or above upper, black below lower, else grey level (value - lower) x 255 / (upper - lower).
    static COLORREF GetGreyColour(double value, double lower, double upper);

    // The y of a range line on a colour bar (top, height h) for scale end v of a scale of size levels.
    static int RangeLineY(int v, int levels, int barTop, int h);
    // The scale end that a line at y stands for.
    static int RangeFromLineY(int y, int levels, int barTop, int h);
    // Sets the hue: its hue and saturation with lightness 0.5.
    void SetHue(COLORREF c);
};

// Hue-lightness-saturation conversions (components 0..1).
void RgbToHsl(COLORREF c, double& h, double& s, double& l);
COLORREF HslToRgb(double h, double s, double l);
