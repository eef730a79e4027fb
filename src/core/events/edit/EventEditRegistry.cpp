#include "events/edit/EventEditRegistry.h"

#include <memory>

#include "app/SettingsRegistry.h"
#include "events/edit/ConvertMarkerToEventSettings.h"
#include "events/edit/EventAdjustTimesSettings.h"
#include "events/edit/EventAlignSettings.h"
#include "events/edit/EventDataAssocSettings.h"
#include "events/edit/EventDelListSettings.h"
#include "events/edit/EventDurationSettings.h"
#include "events/edit/EventFromLabelSettings.h"
#include "events/edit/EventLabelFilterSettings.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventMergeOverlapSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "events/edit/EventTimeFilterSettings.h"
#include "events/edit/EventValueFilterSettings.h"
#include "events/edit/MergeEventChannelsSettings.h"

namespace {

template <typename T> void RegisterEventSettings()
{
    CSettingsRegistry::Instance().Register(T().GetRuntimeClassName(), [] { return std::make_unique<T>(); });
}

// A routine taking its settings as const, bound to a row.
template <typename T> void RegisterEventRow(EEventOpRow row, bool (*op)(CDataDoc&, const T&))
{
    RegisterEventSettings<T>();
    CEventOperationTable::Instance().Register<T>(row, [op](CDataDoc& doc, T& s) { return op(doc, s); });
}

}  // namespace

void RegisterEventEditClasses()
{
    CEventOperationTable& table = CEventOperationTable::Instance();
    RegisterEventRow<CEventAdjustTimesSettings>(EEventOpRow::AdjustTimes, &AdjustEventTimes);
    RegisterEventRow<CEventDataAssocSettings>(EEventOpRow::DataAssoc, &AssociateEventChan);
    RegisterEventRow<CEventTimeFilterSettings>(EEventOpRow::TimeFilter, &TimeFilterEvents);
    RegisterEventRow<CEventDurationSettings>(EEventOpRow::Duration, &SetEventDurations);
    RegisterEventSettings<CEventValueFilterSettings>();
    table.Register<CEventValueFilterSettings>(EEventOpRow::ValueFilter,
                                              [](CDataDoc& doc, CEventValueFilterSettings& s) { return s.RunFilter(doc); });
    RegisterEventSettings<CEventLogicSettings>();
    table.Register<CEventLogicSettings>(EEventOpRow::Logic, &RunEventLogic);
    RegisterEventRow<CEventDelListSettings>(EEventOpRow::DelList, &DeleteEventChanList);
    RegisterEventRow<CMergeEventChannelsSettings>(EEventOpRow::MergeChannels, &MergeEventChans);
    RegisterEventRow<CEventAlignSettings>(EEventOpRow::Align, &AlignEventsToData);
    RegisterEventRow<CEventLabelFilterSettings>(EEventOpRow::LabelFilter, &FilterEventsByLabel);
    RegisterEventRow<CEventFromLabelSettings>(EEventOpRow::FromLabel, &MakeEventsFromLabels);
    RegisterEventRow<CConvertMarkerToEventSettings>(EEventOpRow::MarkersToEvents, &ConvertMarkersToEvents);
    RegisterEventRow<CEventMergeOverlapSettings>(EEventOpRow::MergeOverlap, &MergeOverlappingEvents);
}
