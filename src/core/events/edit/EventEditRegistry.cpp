/*
 * Fills two lookups: the registry passed in, which learns the settings classes, and the shared
 * operation table, which ties a settings class to the routine that runs it. Most operations go
 * through one helper that does both; those whose routine does not take const settings are added by
 * hand, and a few classes enter the registry alone. A prepare step is also added to the table, to
 * refresh region-based settings from the document they are about to run on.
 */
#include "events/edit/EventEditRegistry.h"

#include "app/SettingsRegistry.h"
#include "events/edit/ConvertMarkerToEventSettings.h"
#include "events/edit/EventAdjustTimesSettings.h"
#include "events/edit/EventAlignSettings.h"
#include "events/edit/EventBurstDetectSettings.h"
#include "events/edit/EventDataAssocSettings.h"
#include "events/edit/EventDelListSettings.h"
#include "events/edit/EventDurationSettings.h"
#include "events/edit/EventFreqFilterSettings.h"
#include "events/edit/EventFromLabelSettings.h"
#include "events/edit/EventLatencyPhaseSettings.h"
#include "events/edit/EventLabelFilterSettings.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventMergeOverlapSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "events/edit/EventPointProcessSettings.h"
#include "events/edit/EventTimeFilterSettings.h"
#include "events/edit/EventValueFilterSettings.h"
#include "events/edit/MarkGapsNoGapsSettings.h"
#include "events/edit/MergeEventChannelsSettings.h"

namespace {

// A settings class and its routine (taking the settings as const), bound to a row.
template <typename T> void RegisterEventRow(CSettingsRegistry& registry, EEventOpRow row, bool (*op)(CDataDoc&, const T&))
{
    registry.Add<T>();
    // The table's routines receive the settings as a modifiable reference, while op wants them
    // const, so a small lambda stands between them. It holds op by value, as a plain function
    // pointer, and stays valid after this call returns.
    CEventOperationTable::Instance().Register<T>(row, [op](CDataDoc& doc, T& s) { return op(doc, s); });
}

}  // namespace

void RegisterEventEditClasses(CSettingsRegistry& registry)
{
    CEventOperationTable& table = CEventOperationTable::Instance();
    // Registered as a class only; no operation row is bound to it here.
    registry.Add<CMarkGapsNoGapsSettings>();
    RegisterEventRow<CEventAdjustTimesSettings>(registry, EEventOpRow::AdjustTimes, &AdjustEventTimes);
    RegisterEventRow<CEventDataAssocSettings>(registry, EEventOpRow::DataAssoc, &AssociateEventChan);
    RegisterEventRow<CEventTimeFilterSettings>(registry, EEventOpRow::TimeFilter, &TimeFilterEvents);
    RegisterEventRow<CEventDurationSettings>(registry, EEventOpRow::Duration, &SetEventDurations);
    registry.Add<CEventValueFilterSettings>();
    // The filter is a member function of the settings, not a free function, so it does not fit the
    // helper's op parameter and gets its own lambda.
    table.Register<CEventValueFilterSettings>(EEventOpRow::ValueFilter,
                                              [](CDataDoc& doc, CEventValueFilterSettings& s) { return s.RunFilter(doc); });
    registry.Add<CEventLogicSettings>();
    // Handed to the table directly, without the const wrapper of RegisterEventRow; a routine that
    // alters its settings while running has to be bound this way.
    table.Register<CEventLogicSettings>(EEventOpRow::Logic, &RunEventLogic);
    RegisterEventRow<CEventDelListSettings>(registry, EEventOpRow::DelList, &DeleteEventChanList);
    RegisterEventRow<CMergeEventChannelsSettings>(registry, EEventOpRow::MergeChannels, &MergeEventChans);
    RegisterEventRow<CEventAlignSettings>(registry, EEventOpRow::Align, &AlignEventsToData);
    RegisterEventRow<CEventLabelFilterSettings>(registry, EEventOpRow::LabelFilter, &FilterEventsByLabel);
    RegisterEventRow<CEventFromLabelSettings>(registry, EEventOpRow::FromLabel, &MakeEventsFromLabels);
    RegisterEventRow<CConvertMarkerToEventSettings>(registry, EEventOpRow::MarkersToEvents, &ConvertMarkersToEvents);
    RegisterEventRow<CEventMergeOverlapSettings>(registry, EEventOpRow::MergeOverlap, &MergeOverlappingEvents);
    RegisterEventRow<CMakePointProcessSettings>(registry, EEventOpRow::MakePointProcess, &MakePointProcess);
    RegisterEventRow<CEventInsertRandomPointProcessSettings>(registry, EEventOpRow::InsertPointProcess,
                                                             &InsertRandomPointProcess);
    RegisterEventRow<CEventFreqFilterSettings>(registry, EEventOpRow::FreqFilter, &FreqFilterEvents);
    registry.Add<CEventBurstDetectSettings>();
    table.Register<CEventBurstDetectSettings>(EEventOpRow::BurstDetect, &BurstDetectEvents);
    // Analysis dialogs recollect their region from each file of a batch run.
    table.AddPrepare([](CBatchBaseSettings& s, CDataDoc& doc, IDocView*) {
        // The cast gives null for settings not derived from CEventAnalRgnSettings, and those pass
        // through unchanged. For the others the event block is filled again from the given
        // document; otherwise a batch would carry the events of one file into the next.
        if (auto* region = dynamic_cast<CEventAnalRgnSettings*>(&s)) region->FillEventBlock(doc);
    });
    // These last two classes are added to the registry without a row in the operation table.
    registry.Add<CEventShuffleResampleSettings>();
    registry.Add<CDetectEventLatencyPhaseGroupsSettings>();
}
