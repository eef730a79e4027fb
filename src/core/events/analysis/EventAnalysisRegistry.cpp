/*
 * Registers the event list's settings class, then its operation row: one lambda reads the
 * list-mode flag, the other passes document, settings and file to WriteEventList.
 */
#include "events/analysis/EventAnalysisRegistry.h"

#include "app/SettingsRegistry.h"
#include "events/analysis/EventParamList.h"
#include "events/edit/EventOperationRunner.h"

void RegisterEventAnalysisClasses(CSettingsRegistry& registry)
{
    registry.Add<CEventListSettings>();
    CEventOperationTable::Instance().RegisterEventList<CEventListSettings>(
        [](const CEventListSettings& s) { return s.m_bListMode; },
        [](CDataDoc& doc, CEventListSettings& s, CStdioFile* file) { return WriteEventList(doc, s, file); });
}
