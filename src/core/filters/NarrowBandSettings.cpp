/*
 * Keeps the centre frequency and band type of the narrow-band filter, stores them after the base
 * level, and describes them. ParamLines supplies the one line that the log header and the
 * description share, so both word the filter alike.
 */
#include "filters/NarrowBandSettings.h"

#include <cstdint>

#include "platform/Archive.h"
#include "platform/Host.h"

CNarrowBandSettings::CNarrowBandSettings()
{
    m_BatchName = "Narrow band";
}

void CNarrowBandSettings::Serialize(CArchive& ar)
{
    CTransformTraceSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_CentreFrequency << std::int32_t(m_BandType);
        return;
    }
    // On a mismatch nothing of this level is read, and the frequency and band type keep the values
    // they had.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_CentreFrequency = ar.Get<float>();
    m_BandType = ar.Get<std::int32_t>();
}

std::string CNarrowBandSettings::ParamLines() const
{
    // Any non-zero band type reads as band stop, and only 0 as band pass. The text ends with its
    // own line break, so the one added in AppendParamText leaves a blank line.
    return StrFormat(m_BandType ? "Band stop: centre frequency %f\r\n" : "Band pass: centre frequency %f\r\n",
                     double(m_CentreFrequency));
}

std::string CNarrowBandSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Narrow-band filter transform parameters:\r\n" + GetTransformLogText() +
           ParamLines() + GetTraceLogText();
}

void CNarrowBandSettings::AppendParamText()
{
    m_Description += "\r\nNarrow-band filter transform parameters:\r\n";
    CTransformTraceSettings::AppendParamText();
    m_Description += ParamLines() + "\r\n";
}

bool CNarrowBandSettings::IsKindOf(std::string_view dialogClass) const
{
    // The name compared is the dialog's, "CNarrowBandDlg", not the name of this C++ class; names
    // that do not match are passed on to the base.
    return dialogClass == GetRuntimeClassName() || CTransformTraceSettings::IsKindOf(dialogClass);
}
