// The commands of event editing (event operations, their filter windows, channel show and hide): one
// row per command with its enabling rule, handler and, where needed, an update handler (see
// commands/CommandTable.h). A row without a handler shows its items disabled until its command is
// built.
//
// Event operations follow one of two patterns: the dialog runs modally and on OK the event-operation
// runner applies it to the document or the batch files (RunEventDialog); the time and value filters
// open a new window of their kind, which acts through Apply while the command stays disabled.
#include "events/edit/EventEditCommands.h"

#include <functional>

#include "doc/DataDoc.h"

#include "commands/CommandTable.h"
#include "events/edit/ConvertMarkerToEvent.h"
#include "events/edit/EventAdjustTimes.h"
#include "events/edit/EventAlign.h"
#include "events/edit/EventDataAssoc.h"
#include "events/edit/EventDelList.h"
#include "events/edit/EventDialogRun.h"
#include "events/edit/EventDuration.h"
#include "events/edit/EventDurationSettings.h"
#include "events/edit/EventFreqFilter.h"
#include "events/edit/EventFromLabel.h"
#include "events/edit/EventInsertRandomPointProcess.h"
#include "events/edit/EventLabelFilter.h"
#include "events/edit/EventLogic.h"
#include "events/edit/EventLogicSettings.h"
#include "events/edit/EventMergeOverlap.h"
#include "events/edit/EventPointProcessSettings.h"
#include "events/edit/EventShuffleResample.h"
#include "events/edit/EventTimeFilter.h"
#include "events/edit/EventValueFilter.h"
#include "events/edit/MakePointProcess.h"
#include "events/edit/PCANipals.h"
#include "events/edit/MergeEventChannels.h"

namespace {

// E: the dialog of type T, made with args, run modally on the active document.
template <typename T, typename... Args> SCommand::Handler EventDialogCommand(Args... args)
{
    return [args...](SCommandContext& c) {
        T dlg(args..., c.host.MainWindow());
        RunEventDialog(dlg, c.Doc());
    };
}

// N: a new filter window of type T on the active document.
template <typename T> SCommand::Handler FilterWindowCommand(EOwnedWnd slot)
{
    return [slot](SCommandContext& c) {
        CDataDoc* doc = c.doc;
        c.host.OpenModelessWindow(slot, [doc]() -> QWidget* {
            auto* dlg = new T;
            dlg->UseDocument(doc);
            return dlg;
        });
    };
}

SCommand::Handler LogicCommand(int mode) { return EventDialogCommand<CEventLogic>(mode); }

// The intervals of a channel shuffled or resampled (in place when source and destination agree).
void OnEventShuffleResample(SCommandContext& c)
{
    CEventShuffleResample dlg(c.host.MainWindow());
    dlg.UseDocument(&c.Doc());
    if (dlg.DoModal() != IDOK) return;
    ShuffleResampleEvents(c.Doc(), dlg.Settings());
}

}  // namespace

void RegisterEventEditCommands(CCommandTable& table)
{
    using R = ECommandRule;
    InstallPCANipalsRequests();
    table.Add({
        {ID_EVENT_DELETE_CHANNEL_LIST, R::Events, EventDialogCommand<CEventDelList>()},
        {ID_EVENT_MERGE_CHANNELS, R::UsedGt1, EventDialogCommand<CMergeEventChannels>()},
        {ID_EVENT_MERGE_OVERLAPPING, R::Events, EventDialogCommand<CEventMergeOverlap>()},
        {ID_EVENT_LOGIC_AND, R::Events, LogicCommand(CEventLogicSettings::kAnd)},
        {ID_EVENT_LOGIC_OR, R::Events, LogicCommand(CEventLogicSettings::kOr)},
        {ID_EVENT_LOGIC_XOR, R::Events, LogicCommand(CEventLogicSettings::kXor)},
        {ID_EVENT_LOGIC_EQUALS, R::Events, LogicCommand(CEventLogicSettings::kEquals)},
        {ID_EVENT_LOGIC_NOT, R::Events, LogicCommand(CEventLogicSettings::kNot)},
        {ID_EVENT_LOGIC_AND_NOT, R::Events, LogicCommand(CEventLogicSettings::kAndNot)},
        // Filters: new windows of their kind, disabled while one is open.
        SCommand(ID_EVENT_TIME_FILTER, R::Document, FilterWindowCommand<CEventTimeFilter>(kEventTimeFilter))
            .Window(kEventTimeFilter),
        SCommand(ID_EVENT_VALUE_FILTER, R::Document, FilterWindowCommand<CEventValueFilter>(kEventValueFilter))
            .Window(kEventValueFilter),
        SCommand(ID_EVENT_FREQ_FILTER, R::Document, FilterWindowCommand<CEventFreqFilter>(kEventFreqFilter))
            .Window(kEventFreqFilter),
        {ID_EVENT_LABEL_FILTER, R::Events, EventDialogCommand<CEventLabelFilter>()},
        // Timing and the rest.
        {ID_EVENT_ADJUST_TIMES, R::Events, EventDialogCommand<CEventAdjustTimes>()},
        {ID_EVENT_MAKE_POINT_PROCESS, R::Events, EventDialogCommand<CMakePointProcess>()},
        {ID_EVENT_INSERT_POINT_PROCESS, R::Document, EventDialogCommand<CEventInsertRandomPointProcess>()},
        {ID_EVENT_SHUFFLE_INTERVALS, R::Events, OnEventShuffleResample},
        {ID_EVENT_SET_DURATION, R::Events,
         [](SCommandContext& c) {
             CEventDuration dlg(c.host.MainWindow());
             dlg.Settings().m_Duration = 10.0f;   // the command's preset: 10 ms, S.D. 0
             dlg.Settings().m_SD = 0.0f;
             RunEventDialog(dlg, c.Doc());
         }},
        {ID_EVENT_ALIGN, R::Events, EventDialogCommand<CEventAlign>()},
        {ID_EVENT_SET_PARENT_TRACE, R::Events, EventDialogCommand<CEventDataAssoc>()},
        {ID_EVENT_FROM_LABEL_TEXT, R::Events, EventDialogCommand<CEventFromLabel>()},
        {ID_EVENT_HIDE_SHOW_CHANNELS, R::Events},
        {ID_MARKERS_TO_EVENTS, R::Markers, EventDialogCommand<CConvertMarkerToEvent>()},
    });
}
