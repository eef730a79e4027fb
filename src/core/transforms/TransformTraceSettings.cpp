#include "transforms/TransformTraceSettings.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "platform/Archive.h"
#include "platform/Host.h"

void CTransformTraceSettings::Serialize(CArchive& ar)
{
    CTransformSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1);
        ar.WriteString(m_TraceList);
        ar << std::int32_t(m_AddMode);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_TraceList = ar.ReadString();
    m_AddMode = ar.Get<std::int32_t>();
}

std::string CTransformTraceSettings::GetTraceLogText() const
{
    return StrFormat("Trace list: %s\r\n", m_TraceList.c_str()) +
           (m_AddMode == 1 ? "Add trace mode\r\n" : "Replace trace mode\r\n");
}

std::string CTransformTraceSettings::GetLogHeader() const
{
    return CTransformSettings::GetLogHeader() + GetTraceLogText();
}

void CTransformTraceSettings::AppendParamText()
{
    m_Description += GetLogHeader();
}

bool CTransformTraceSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == "CTransformTraceDlg" || CTransformSettings::IsKindOf(dialogClass);
}

int CTransformTraceSettings::GetFirstListedTrace() const
{
    std::size_t i = 0;
    while (i < m_TraceList.size() && std::isspace(static_cast<unsigned char>(m_TraceList[i]))) ++i;
    if (i >= m_TraceList.size() || !std::isdigit(static_cast<unsigned char>(m_TraceList[i]))) return -1;
    const long n = std::strtol(m_TraceList.c_str() + i, nullptr, 10);
    return n > 0 && n <= 128 ? int(n) - 1 : -1;
}
