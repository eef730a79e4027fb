/*
 * Keeps the parameters of the integrate transform, moves them to and from an archive, and words
 * them for people. Serialize runs the base level first and then its own fields, in one fixed order
 * for both directions. GetLogHeader returns a new string while AppendParamText adds to
 * m_Description, and both take their wording from ModeText and ScalingText.
 */
#include "filters/IntegrateSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CIntegrateSettings::CIntegrateSettings()
{
    m_BatchName = "Trace integrate";
}

void CIntegrateSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // The casts fix each integer at 32 bits in the archive, and the reads below must follow
        // this same order. The leading 1 is read back but not used.
        ar << std::int32_t(1) << m_BinWidth << std::int32_t(m_ResetType) << std::int32_t(m_Mode) << m_ResetTime
           << m_ResetValue << std::int32_t(m_Scaling);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_BinWidth = ar.Get<double>();
    m_ResetType = ar.Get<std::int32_t>();
    m_Mode = ar.Get<std::int32_t>();
    m_ResetTime = ar.Get<double>();
    m_ResetValue = ar.Get<double>();
    m_Scaling = ar.Get<std::int32_t>();
}

std::string CIntegrateSettings::ModeText(const char* neverReset) const
{
    // Binned mode returns before the reset type is looked at, so a reset setting left over from
    // cumulative mode does not show.
    if (m_Mode == kBinned) return StrFormat("Binned: bin width %lf ms", m_BinWidth);
    std::string text = "Cumulative: ";
    if (m_ResetType == kResetAfterTime) return text + StrFormat("reset after %lf ms", m_ResetTime);
    if (m_ResetType == kResetAfterValue) return text + StrFormat("reset after %lf value", m_ResetValue);
    return text + neverReset;
}

std::string CIntegrateSettings::ScalingText() const
{
    if (m_Scaling == 1) return "Scaling: amp.ms (summed val * sample interval in ms)";
    if (m_Scaling == 2) return "Scaling: amp.s (summed val * sample interval in s)";
    return "Scaling: none (summed val)";
}

std::string CIntegrateSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Integrate transform parameters:\r\n" + GetTransformLogText() +
           ModeText("never reset") + "\r\n" + ScalingText() + "\r\n" + GetTraceLogText();
}

void CIntegrateSettings::AppendParamText()
{
    m_Description += "\r\nIntegrate transform parameters:\r\n";
    CTransformTraceSettings::AppendParamText();
    // The never-reset text brings its own line break, so the next line adds one only for the other
    // wordings. Binned mode needs it even with kNeverReset, because ModeText then ignores this
    // argument.
    m_Description += ModeText("never reset\r\n ");
    if (m_Mode == kBinned || m_ResetType != kNeverReset) m_Description += "\r\n";
    m_Description += ScalingText() + "\r\n";
}

bool CIntegrateSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}
