/*
 * Turns numbers into colours in two steps: a value becomes a fraction of its limits, and the
 * fraction becomes a level within the used part of a scale, which is then looked up as a colour.
 * The single-hue scale goes through HSL, keeping the hue and saturation of m_Hue and varying only
 * the lightness. The two range-line functions convert between scale ends and pixel positions on a
 * colour bar. The m_n fields can be changed at any time, since nothing computed from them is
 * stored.
 */
#include "graphs/MetalHeatScale.h"

#include <algorithm>
#include <cmath>

#include "numerics/Rounding.h"

using numerics::RoundFloatToInt;

COLORREF CMetalHeatScale::GetMetalColour(int level)
{
    level = std::clamp(level, 0, 1279);
    const int s = level / 256, k = level % 256;
    switch (s) {
    case 0: return RGB(0, 0, k);
    case 1: return RGB(k, 0, 255);
    case 2: return RGB(255, 0, 255 - k);
    case 3: return RGB(255, k, 0);
    default: return RGB(255, 255, k);
    }
}

void RgbToHsl(COLORREF c, double& h, double& s, double& l)
{
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    l = (mx + mn) / 2.0;
    if (mx == mn) {
        h = s = 0.0;
        return;
    }
    const double d = mx - mn;
    s = l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
    // Adding 6 when green is below blue keeps the hue from going negative. The default hue (255,
    // 128, 0) gives 0.502 / 6 = 0.084 here, with saturation 1 and lightness 0.5.
    if (mx == r) h = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (mx == g) h = (b - r) / d + 2.0;
    else h = (r - g) / d + 4.0;
    h /= 6.0;
}

static double HeatHueToRgb(double p, double q, double t)
{
    // The callers pass h plus or minus a third, so one turn either way brings t back into 0..1.
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

COLORREF HslToRgb(double h, double s, double l)
{
    auto byte = [](double v) { return std::clamp(int(std::lround(v * 255.0)), 0, 255); };
    if (s == 0.0) return RGB(byte(l), byte(l), byte(l));
    // q is the largest channel value and p the smallest; each channel lies between them according
    // to its distance round the hue circle.
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    return RGB(byte(HeatHueToRgb(p, q, h + 1.0 / 3.0)), byte(HeatHueToRgb(p, q, h)), byte(HeatHueToRgb(p, q, h - 1.0 / 3.0)));
}

COLORREF CMetalHeatScale::GetHueColour(int level) const
{
    double h = 0, s = 0, l = 0;
    RgbToHsl(m_Hue, h, s, l);
    return HslToRgb(h, s, std::clamp(level, 0, 255) / 255.0);
}

void CMetalHeatScale::SetHue(COLORREF c)
{
    double h = 0, s = 0, l = 0;
    RgbToHsl(c, h, s, l);
    m_Hue = HslToRgb(h, s, 0.5);
}

COLORREF CMetalHeatScale::FractionToColour(float f, bool singleHue) const
{
    if (singleHue) {
        // The level is an offset from the low end of the used part: with 30 and 240, f = 0.5 gives
        // 105 + 30 = 135, then index 134.
        const int level = RoundFloatToInt(float(m_nMonoHigh - m_nMonoLow) * f) + m_nMonoLow;
        const float x = float(level) / 256.0f;
        if (x < 0.0f) return 0;
        const int index = int(255.0f * x);
        if (index >= 256) return 0xFFFFFF;
        return GetHueColour(index);
    }
    // With the default ends, f = 0.5 gives level 487 + 226 = 713, index 712 and so RGB(255, 0,
    // 55).
    const int level = RoundFloatToInt(float(m_nMetalHigh - m_nMetalLow) * f) + m_nMetalLow;
    const float x = float(level) / 1280.0f;
    if (x < 0.0f) return 0;
    const int index = int(1279.0f * x);
    if (index >= 1280) return 0xFFFFFF;
    return GetMetalColour(index);
}

COLORREF CMetalHeatScale::GetHeatColour(double value, double lower, double upper, bool singleHue) const
{
    // On the metal scale a value just above upper jumps to white, while upper itself maps to level
    // 1200, a pale yellow.
    if (value > upper) return singleHue ? FractionToColour(1.0f, true) : 0xFFFFFF;
    if (value < lower) return singleHue ? FractionToColour(0.0f, true) : 0;
    return FractionToColour(float((value - lower) / (upper - lower)), singleHue);
}

COLORREF CMetalHeatScale::GetGreyColour(double value, double lower, double upper)
{
    if (value >= upper) return 0xFFFFFF;
    if (value < lower) return 0;
    // For ordinary numbers, passing both tests means lower <= value < upper, so the divisor is
    // positive even if the limits were given equal.
    const int g = std::clamp(int((value - lower) * 255.0 / (upper - lower)), 0, 255);
    return RGB(g, g, g);
}

int CMetalHeatScale::RangeLineY(int v, int levels, int barTop, int h)
{
    return RoundFloatToInt(float(h) * float(levels - v) / float(levels)) + barTop;
}

int CMetalHeatScale::RangeFromLineY(int y, int levels, int barTop, int h)
{
    if (h <= 0) return 0;
    // Inverse of RangeLineY up to rounding: with levels 1280, top 10 and height 256, y = 26 gives
    // 1280 - 80 = 1200. A y outside the bar gives a result outside 0..levels.
    return levels - int((long long)(y - barTop) * levels / h);
}
