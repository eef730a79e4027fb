// The commands of spectral analysis and correlation of traces: one row per command with its enabling
// rule, handler and, where needed, an update handler (see commands/CommandTable.h). A row without a
// handler shows its items disabled until its command is built.
#include "spectral/SpectralCommands.h"

#include "commands/CommandTable.h"

void RegisterSpectralCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        {ID_ANALYSE_AUTOCORRELATION, R::TracesGt0},
        {ID_ANALYSE_CROSSCORRELATION, R::TracesGt1},
    });
}
