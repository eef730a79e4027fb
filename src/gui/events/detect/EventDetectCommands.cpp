// The commands of event detection: one row per command with its enabling rule, handler and, where
// needed, an update handler (see commands/CommandTable.h). A row without a handler shows its items
// disabled until its command is built.
#include "events/detect/EventDetectCommands.h"

#include "commands/CommandTable.h"

void RegisterEventDetectCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        {ID_EVENT_THRESHOLD, R::TracesGt0},
        {ID_EVENT_ACTIVITY_LEVEL, R::TracesGt0},
    });
}
