/*
 * Builds the log text of an append from the batch header, transform text and chosen titles, and
 * matches a dialog class name against this class, then its base.
 */
#include "transforms/FileAppendSettings.h"

std::string CFileAppendSettings::GetLogHeader() const
{
    std::string text = CBatchBaseSettings::GetLogHeader() + GetTransformLogText() + "Append file list:\r\n" +
                       m_SelectedText;
    if (m_SetEventMarkers) text += "Event in Channel 0 marks boundaries between source files\r\n";
    return text;
}

bool CFileAppendSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
