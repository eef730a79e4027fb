// The commands of event editing (event operations, their filter windows, channel show and hide): one
// row per command with its enabling rule, handler and, where needed, an update handler (see
// commands/CommandTable.h). A row without a handler shows its items disabled until its command is
// built.
#include "events/edit/EventEditCommands.h"

#include "commands/CommandTable.h"

void RegisterEventEditCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        {ID_EVENT_DELETE_CHANNEL_LIST, R::Events},
        {ID_EVENT_MERGE_CHANNELS, R::UsedGt1},
        {ID_EVENT_MERGE_OVERLAPPING, R::Events},
        {ID_EVENT_LOGIC_AND, R::Events},
        {ID_EVENT_LOGIC_OR, R::Events},
        {ID_EVENT_LOGIC_XOR, R::Events},
        {ID_EVENT_LOGIC_EQUALS, R::Events},
        {ID_EVENT_LOGIC_NOT, R::Events},
        {ID_EVENT_LOGIC_AND_NOT, R::Events},
        // Filters: new windows of their kind, disabled while one is open.
        SCommand(ID_EVENT_TIME_FILTER, R::Document).Window(kEventTimeFilter),
        SCommand(ID_EVENT_VALUE_FILTER, R::Document).Window(kEventValueFilter),
        SCommand(ID_EVENT_FREQ_FILTER, R::Document).Window(kEventFreqFilter),
        {ID_EVENT_LABEL_FILTER, R::Events},
        // Timing and the rest.
        {ID_EVENT_ADJUST_TIMES, R::Events},
        {ID_EVENT_MAKE_POINT_PROCESS, R::Events},
        {ID_EVENT_SET_DURATION, R::Events},
        {ID_EVENT_ALIGN, R::Events},
        {ID_EVENT_SET_PARENT_TRACE, R::Events},
        {ID_EVENT_FROM_LABEL_TEXT, R::Events},
        {ID_EVENT_HIDE_SHOW_CHANNELS, R::Events},
        {ID_MARKERS_TO_EVENTS, R::Markers},
    });
}
