/*
 * Stores, loads and describes the settings for subtracting a local mean, leaving the window fields
 * themselves to the base class.
 */
#include "filters/RemoveLocalDCSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CRemoveLocalDCSettings::CRemoveLocalDCSettings()
{
    m_BatchName = "Remove local DC";
    m_HasIterations = false;
}

void CRemoveLocalDCSettings::Serialize(CArchive& ar)
{
    CTransformTraceWindowSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // This level is a bare version number; loading reads and drops it so that the archive
        // stands at whatever follows.
        ar << std::int32_t(1);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
}

std::string CRemoveLocalDCSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Remove local DC transform parameters:\r\n" + GetTransformLogText() +
           GetTraceLogText() + GetWindowLogText();
}

void CRemoveLocalDCSettings::AppendParamText()
{
    m_Description += "\r\nRemove local DC transform parameters:\r\n";
    // Names CTransformTraceSettings directly, so no window-level override runs; the half window is
    // added on the next line instead.
    CTransformTraceSettings::AppendParamText();
    m_Description += StrFormat("Half window: samples %d, time %f\r\n", GetHalfWindowSamples(), double(m_HalfWindowTime));
    m_Description += "\r\n";
}

bool CRemoveLocalDCSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceWindowSettings::IsKindOf(dialogClass);
}
