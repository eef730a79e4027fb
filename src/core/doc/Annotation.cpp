#include "doc/Annotation.h"

#include "doc/AnnotationOld.h"

CAnnotation::CAnnotation(const CAnnotationOld& old)
    : CMarker(old), m_Value(old.m_Value), m_Font(old.m_Font), m_Colour(old.m_Colour)
{
}

CAnnotation::CAnnotation(int logPixelsY)
{
    // -MulDiv(8, logPixelsY, 72): rounded to the nearest, halves away from zero.
    const long long num = 8LL * logPixelsY;
    const long long q = (num >= 0 ? num + 36 : num - 36) / 72;
    m_Font.lfHeight = -int(q);
    m_Font.lfWeight = 400;
    m_Font.lfOutPrecision = 1;
    m_Font.lfClipPrecision = 2;
    m_Font.lfQuality = 1;
    m_Font.lfPitchAndFamily = 32;
    m_Font.SetFaceName("Ms Sans Serif");
}

void CAnnotation::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CMarker::Serialize(ar);
        ar << m_Value << std::uint32_t(m_Colour);
        ar.WriteFont(m_Font);
        return;
    }
    CMarker marker;
    marker.Serialize(ar);
    const float value = ar.Get<float>();
    const COLORREF colour = ar.Get<std::uint32_t>();
    // From version 35 the 92-byte form (written field by field before 42: the same bytes).
    const LOGFONTW font = ar.GetLoadVersion() >= 35 ? ar.ReadFont() : ar.ReadFontNarrow();
    m_Time = marker.m_Time;
    m_Label = marker.m_Label;
    m_Value = value;
    m_Colour = colour;
    m_Font = font;
}

