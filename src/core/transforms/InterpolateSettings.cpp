#include "transforms/InterpolateSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

void CInterpolateSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_Multiplier) << std::int32_t(m_Type);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Multiplier = ar.Get<std::int32_t>();
    m_Type = ar.Get<std::int32_t>();
}

std::string CInterpolateSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + GetTransformLogText() +
           StrFormat("Frequency multiplier: %d\r\nType: ", m_Multiplier) +
           (m_Type == kLinear ? "Linear interpolation" : "Filter (specs in following transform)") + "\r\n";
}

bool CInterpolateSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
