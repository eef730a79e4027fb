/*
 * Builds the log header and answers the class test for trace align; the master trace is logged as
 * stored, being one-based already.
 */
#include "transforms/TraceAlignSettings.h"

#include "platform/Host.h"

std::string CTraceAlignSettings::GetLogHeader() const
{
    return CBatchBaseSettings::GetLogHeader() + StrFormat("Master trace: %d\r\nTraces to align: ", m_MasterTrace) +
           m_TraceList + "\r\n" + GetTransformLogText();
}

bool CTraceAlignSettings::IsKindOf(std::string_view dialogClass) const
{
    return dialogClass == GetRuntimeClassName() || CTransformSettings::IsKindOf(dialogClass);
}
