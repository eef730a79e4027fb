/*
 * Stores the zero-based source event channel and turns it into text for the log and for channel
 * names. Serialize keeps the base level ahead of this one, both writing and reading.
 */
#include "transforms/MakeEventDataSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

void CMakeEventDataSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_Channel);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Channel = ar.Get<std::int32_t>();
}

std::string CMakeEventDataSettings::GetLogHeader() const
{
    // Channel 0 is logged as "a (1)" and 25 as "z (26)"; from 26 on the letters run out and only
    // the one-based number is left, "27".
    const std::string channel = m_Channel < 26 ? StrFormat("%c (%d)\r\n", 'a' + m_Channel, m_Channel + 1)
                                               : StrFormat("%d\r\n", m_Channel + 1);
    return CBatchBaseSettings::GetLogHeader() + "Source event channel: " + channel + GetTransformLogText();
}

std::string CMakeEventDataSettings::ChannelName(int channel)
{
    return channel >= 0 && channel < 26 ? std::string(1, char('a' + channel)) : std::to_string(channel + 1);
}

bool CMakeEventDataSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
