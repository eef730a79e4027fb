#include "doc/AnnotationOld.h"

void CAnnotationOld::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        throw CArchiveException(CArchiveException::generic, "Old annotations are read, never written.");
    CMarker::Serialize(ar);
    m_Trace = ar.Get<std::int32_t>();
    m_Value = ar.Get<float>();
    m_Colour = ar.Get<std::uint32_t>();
    m_Font = ar.ReadFontNarrow();
}
