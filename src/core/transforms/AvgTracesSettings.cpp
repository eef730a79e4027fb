/*
 * Stores the trace list and SD flag behind the transform level and words the log entry from them.
 * Reading must follow the order of writing.
 */
#include "transforms/AvgTracesSettings.h"

#include <cstdint>

#include "doc/DataDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"

void CAvgTracesSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1);
        ar.WriteString(m_TraceList);
        ar << std::int32_t(m_WriteSD);
        return;
    }
    // After a mismatch the list and flag keep their values.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_TraceList = ar.ReadString();
    m_WriteSD = ar.Get<std::int32_t>();
}

std::string CAvgTracesSettings::GetLogHeader() const
{
    // New traces are numbered after the source's: with 4 traces the average is 5 and the SD 6.
    const int traces = m_pDoc ? m_pDoc->GetNumTraces() : 0;
    std::string text = CBatchBaseSettings::GetLogHeader() + "Averaged trace: " + m_TraceList + "\r\n" +
                       StrFormat("Average trace: %d", traces + 1);
    if (m_WriteSD) text += StrFormat("\tSD trace: %d", traces + 2);
    return text + "\r\n" + GetTransformLogText();
}

bool CAvgTracesSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
