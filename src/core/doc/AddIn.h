#pragma once
// CAddIn: the stored base of markers and annotations. Its position (x, y) is carried by copies and
// written only by its own Serialize, which the derived records do not call.
// Files of versions 3 to 6 hold markers and annotations as class-tagged objects; CreateObject makes
// an empty record from its stored class name.
#include <cstdint>
#include <memory>
#include <string>

class CArchive;

class CAddIn {
public:
    CAddIn() = default;
    CAddIn(const CAddIn&) = default;
    CAddIn& operator=(const CAddIn&) = default;
    virtual ~CAddIn() = default;

    virtual void Serialize(CArchive& ar);
    virtual const char* GetClassName() const { return "CAddIn"; }
    static constexpr int kSchema = 1;
    // "CAddIn", "CMarker", "CAnnotation" or "CAnnotationOld"; null for any other name.
    static std::unique_ptr<CAddIn> CreateObject(const std::string& className);

    std::int32_t m_X = 0;
    std::int32_t m_Y = 0;
};
