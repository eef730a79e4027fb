#include "doc/AddIn.h"

#include "doc/Annotation.h"
#include "doc/AnnotationOld.h"
#include "doc/Marker.h"
#include "platform/Archive.h"

void CAddIn::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_X << m_Y;
    else
        ar >> m_X >> m_Y;
}

std::unique_ptr<CAddIn> CAddIn::CreateObject(const std::string& className)
{
    if (className == "CAddIn")
        return std::make_unique<CAddIn>();
    if (className == "CMarker")
        return std::make_unique<CMarker>();
    if (className == "CAnnotation")
        return std::make_unique<CAnnotation>();
    if (className == "CAnnotationOld")
        return std::make_unique<CAnnotationOld>();
    return nullptr;
}

