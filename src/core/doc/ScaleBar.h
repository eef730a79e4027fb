#pragma once
// The scale-bar records of a document (one horizontal bar or none, and any number of vertical bars,
// for the main view and again for the event-triggered scope view), placed by fractions of the view's
// data area. The document takes them as its nested cHorzScaleBar and cVertScaleBar.
#include <string>

#include "platform/GdiTypes.h"
#include "platform/Geometry.h"

struct cHorzScaleBar {
    cHorzScaleBar() = default;
    cHorzScaleBar(int showValue, float duration, float xFraction, float yFraction, int thickness, LOGFONTW font,
                  COLORREF colour)
        : m_ShowValue(showValue), m_Duration(duration), m_XFraction(xFraction), m_YFraction(yFraction),
          m_Thickness(thickness), m_Font(font), m_Colour(colour) {}

    int m_ShowValue = 1;        // non-zero: the value is written beside the bar
    float m_Duration = 0.0f;    // ms
    float m_XFraction = 0.0f;   // left end, fraction of the data area's width from its left
    float m_YFraction = 0.0f;   // fraction of the data area's height from its top
    int m_Thickness = 1;        // pen width in pixels (1-99)
    CRect m_HitRect;            // where it was last drawn
    LOGFONTW m_Font;
    COLORREF m_Colour = 0;
};

struct cVertScaleBar {
    cVertScaleBar() = default;
    cVertScaleBar(int showValue, float amplitude, int trace, float xFraction, float yFraction, int thickness,
                  LOGFONTW font, COLORREF colour, const std::string& units)
        : m_ShowValue(showValue), m_Amplitude(amplitude), m_Trace(trace), m_XFraction(xFraction),
          m_YFraction(yFraction), m_Thickness(thickness), m_Font(font), m_Colour(colour), m_Units(units) {}

    int m_ShowValue = 1;
    float m_Amplitude = 0.0f;   // in the units of its trace
    int m_Trace = 0;            // zero-based; its vertical scaling gives the bar its length
    float m_XFraction = 0.0f;
    float m_YFraction = 0.0f;   // top of the bar
    int m_Thickness = 1;
    CRect m_HitRect;
    LOGFONTW m_Font;
    COLORREF m_Colour = 0;
    std::string m_Units;
};
