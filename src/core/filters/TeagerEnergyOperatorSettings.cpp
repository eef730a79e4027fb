/*
 * Stores, reloads and describes the k-TEO settings, each method adding its own part to what the
 * base classes write or read.
 */
#include "filters/TeagerEnergyOperatorSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CTeagerEnergyOperatorSettings::CTeagerEnergyOperatorSettings()
{
    m_BatchName = "Teager energy operator";
}

// The base level comes first in both directions. After a load mismatch nothing more is read and k
// keeps its value; otherwise k goes through SetKWindow, so a stored 0 loads as 1.
void CTeagerEnergyOperatorSettings::Serialize(CArchive& ar)
{
    CTransformTraceWindowSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_KWindow);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    SetKWindow(ar.Get<std::int32_t>());
}

std::string CTeagerEnergyOperatorSettings::GetLogHeader() const
{
    // Starts from the batch header, not the direct base's, and adds the window text itself under
    // "Smoothing".
    std::string s = CBatchBaseSettings::GetLogHeader();
    s += "k-Teager Energy Operator transform parameters:\r\n";
    s += GetTransformLogText() + GetTraceLogText();
    s += StrFormat("k-window : samples %d, time %f\r\n", m_KWindow, GetKWindowTime());
    s += "Smoothing:\r\n" + GetWindowLogText();
    return s;
}

void CTeagerEnergyOperatorSettings::AppendParamText()
{
    m_Description += "\r\nk-Teager Energy Operator transform parameters:\r\n";
    m_Description += GetTransformLogText() + GetTraceLogText();
    CTransformTraceWindowSettings::AppendParamText();
    m_Description += "\r\n";
}

bool CTeagerEnergyOperatorSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceWindowSettings::IsKindOf(dialogClass);
}
