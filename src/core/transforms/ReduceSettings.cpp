/*
 * Stores the reduction's factor and mode after the transform level of a settings archive and words
 * both for the log. Loading reads the values in the order they were stored.
 */
#include "transforms/ReduceSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

void CReduceSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_Factor) << std::int32_t(m_Mode);
        return;
    }
    // With this flag set, nothing more is read and both fields keep their values.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Factor = ar.Get<std::int32_t>();
    m_Mode = ar.Get<std::int32_t>();
}

std::string CReduceSettings::GetLogHeader() const
{
    static const char* const kModes[] = {"Average intervening", "Skip intervening (decimate)", "Keep max and min"};
    // Loading does not check the mode's range, so an unknown mode gives an empty name here.
    const char* mode = m_Mode >= 0 && m_Mode <= 2 ? kModes[m_Mode] : "";
    return CBatchBaseSettings::GetLogHeader() + StrFormat("Frequency divisor factor: %d\r\nMode: ", m_Factor) + mode +
           "\r\n" + GetTransformLogText();
}

bool CReduceSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
