/*
 * Saves and loads the expression of a new trace behind the base transform level, and adds it to
 * the log header.
 */
#include "transforms/NewTraceSettings.h"

#include <cstdint>

#include "platform/Archive.h"

void CNewTraceSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1);
        ar.WriteString(m_Expression);
        return;
    }
    // After a mismatch in the base level nothing more is read, and m_Expression keeps its value.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Expression = ar.ReadString();
}

std::string CNewTraceSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Expression: " + m_Expression + "\r\n" + GetTransformLogText();
}

bool CNewTraceSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
