#pragma once
// CAnnotationOld: the annotation of files before version 27, read and converted, never written.
// Record: the marker record, trace i32 (zero-based), value f32, text colour u32, font with a
// single-byte face name (60 bytes).
#include "doc/Marker.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CAnnotationOld : public CMarker {
public:
    void Serialize(CArchive& ar) override;   // load only
    const char* GetClassName() const override { return "CAnnotationOld"; }

    int m_Trace = 0;
    float m_Value = 0.0f;
    COLORREF m_Colour = 0;
    LOGFONTW m_Font;
};
