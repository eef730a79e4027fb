// The commands of spike sorting, principal components and spike shapes: one row per command with its
// enabling rule, handler and, where needed, an update handler (see commands/CommandTable.h). A row
// without a handler shows its items disabled until its command is built.
#include "sorting/SortingCommands.h"

#include "commands/CommandTable.h"

void RegisterSortingCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        {ID_EVENT_PCA_QUICK, R::Events},
        {ID_EVENT_PCA_CLEAR, R::PCValues},
        {ID_SPIKE_SORTER_WIZARD, R::UsedGt0},
        {ID_ANALYSE_SPIKE_SHAPE, R::Events},
    });
}
