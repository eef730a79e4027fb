#pragma once
// CMarker: a time marker stored with a document (time in ms from the start of the recording, and a
// label). Record: time f64, label string; the position of CAddIn is not stored.
#include <string>

#include "doc/AddIn.h"

class CMarker : public CAddIn {
public:
    CMarker() = default;
    CMarker(double time, const std::string& label) : m_Time(time), m_Label(label) {}
    CMarker(const CMarker&) = default;
    CMarker& operator=(const CMarker&) = default;

    void Serialize(CArchive& ar) override;
    // The legacy save writes the same bytes as the current record.
    void SerializeLegacy(CArchive& ar) { Serialize(ar); }
    const char* GetClassName() const override { return "CMarker"; }

    double m_Time = 0.0;
    std::string m_Label;
};
