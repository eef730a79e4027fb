/*
 * Saves the new sample interval and, on loading, derives the frequency from it again, so the two
 * agree after a read.
 */
#include "transforms/ChangeTimebaseSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

void CChangeTimebaseSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_SampleInterval;
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_SampleInterval = ar.Get<double>();
    // 0.5 ms gives 2 kHz; an interval of 0 gives 0 instead of dividing by zero.
    m_SampleFrequency = m_SampleInterval != 0.0 ? 1.0 / m_SampleInterval : 0.0;
}

std::string CChangeTimebaseSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + StrFormat("New sample interval:\t%lf\r\n", m_SampleInterval) +
           StrFormat("New sample frequency:\t%lf\r\n", m_SampleFrequency) + GetTransformLogText();
}

bool CChangeTimebaseSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
