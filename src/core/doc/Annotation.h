#pragma once
// CAnnotation: a text on one trace (the trace is the list that holds it): the marker's time and label
// are where and what the text is; value is its baseline in the trace's units.
// Record: the marker record, value f32, text colour u32, font (92 bytes from version 35; older files
// hold the face name in single-byte characters, 60 bytes). The store writes the 92-byte form.
#include "doc/Marker.h"
#include "platform/Archive.h"
#include "platform/GdiTypes.h"

class CAnnotationOld;

class CAnnotation : public CMarker {
public:
    CAnnotation() = default;
    CAnnotation(const CAnnotation&) = default;
    CAnnotation& operator=(const CAnnotation&) = default;
    explicit CAnnotation(const CAnnotationOld& old);
    // The default text font of a device with logPixelsY pixels per inch: 8-point "Ms Sans Serif".
    explicit CAnnotation(int logPixelsY);

    void Serialize(CArchive& ar) override;
    void SerializeLegacy(CArchive& ar) { Serialize(ar); }
    const char* GetClassName() const override { return "CAnnotation"; }

    float m_Value = 0.0f;
    LOGFONTW m_Font;
    COLORREF m_Colour = 0;
};
