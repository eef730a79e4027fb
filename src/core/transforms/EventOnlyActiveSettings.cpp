/*
 * Stores, restores and logs the event channel, the traces and the active or inactive choice.
 * Serialize runs the base level first in both directions, because this level follows it in the
 * archive.
 */
#include "transforms/EventOnlyActiveSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

void CEventOnlyActiveSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(2) << std::int32_t(m_Channel) << std::int32_t(m_MakeActive) << std::int32_t(m_AllTraces);
        ar.WriteString(m_TraceListText);
        return;
    }
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    m_Channel = ar.Get<std::int32_t>();
    // A version 1 level ends after the channel, so the fields below keep the values they had;
    // reading them anyway would consume bytes that belong to whatever follows.
    if (version > 1) {
        m_MakeActive = ar.Get<std::int32_t>();
        m_AllTraces = ar.Get<std::int32_t>();
        m_TraceListText = ar.ReadString();
    }
}

std::string CEventOnlyActiveSettings::GetLogHeader() const
{
    return CTransformSettings::GetLogHeader() + StrFormat("Event channel: %d\r\n", m_Channel) +
           (m_AllTraces ? std::string("All traces\r\n") : StrFormat("Traces: %s\r\n", m_TraceListText.c_str())) +
           "Make data within events: " + (m_MakeActive ? "Active" : "Inactive") + "\r\n";
}

bool CEventOnlyActiveSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
