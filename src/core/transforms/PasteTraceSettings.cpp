/*
 * Saves and loads the options for pasting a trace behind the base transform level, and describes
 * them in the log header.
 */
#include "transforms/PasteTraceSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

void CPasteTraceSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(2) << std::int32_t(m_TargetTrace) << std::int32_t(m_FirstLineIsLabel)
           << std::int32_t(m_ZeroFill) << std::int32_t(m_Mode);
        return;
    }
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    const int target = ar.Get<std::int32_t>();
    // m_HighestTrace must be set before loading. With 3 as the highest, a stored 4 brings the
    // message and the former target stays, but reading goes on to take up the fields that follow.
    if (target < 0 || target > m_HighestTrace)
        Host().MessageBox("The selected data trace does not exist", MB_ICONEXCLAMATION);   // string 237
    else
        m_TargetTrace = target;
    m_FirstLineIsLabel = ar.Get<std::int32_t>();
    m_ZeroFill = ar.Get<std::int32_t>();
    // Version 1 has no mode field, so m_Mode keeps its present value.
    if (version > 1) m_Mode = ar.Get<std::int32_t>();
}

std::string CPasteTraceSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() +
           StrFormat(m_Mode == 1 ? "Add after trace %d\r\n" : "Replace trace %d\r\n", m_TargetTrace + 1) +
           "Unfilled data: " + (m_ZeroFill ? "Zero fill" : "Mark inactive") + "\r\n" + GetTransformLogText();
}

bool CPasteTraceSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
