#include "doc/Marker.h"

#include "platform/Archive.h"

void CMarker::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Time;
        ar.WriteString(m_Label);
    } else {
        const double time = ar.Get<double>();
        m_Label = ar.ReadString();
        m_Time = time;
    }
}

