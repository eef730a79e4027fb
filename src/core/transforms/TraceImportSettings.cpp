/*
 * Builds the log header and answers the class test for a trace import; with no source document the
 * path is logged as an empty string.
 */
#include "transforms/TraceImportSettings.h"

#include "doc/DataDoc.h"
#include "platform/Host.h"

std::string CTraceImportSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + "Trace source document: " +
           (m_pSource ? m_pSource->GetPathName() : std::string()) + "\r\n" +
           StrFormat("Traces list to import: %s\r\n", m_TraceList.c_str()) + GetTransformLogText();
}

bool CTraceImportSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
