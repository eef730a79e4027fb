// The commands that open the 3-D graph windows: one row per command with its enabling rule and
// handler (see commands/CommandTable.h).
#include "graphs/gl/Gl3DCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "graphs/gl/FreeForm3D.h"

void RegisterGl3DCommands(CCommandTable& table)
{
    using R = ECommandRule;
    // "3D graph and cluster": each use opens another spreadsheet window.
    table.Add({
        {ID_EXT_3D_GRAPH, R::Always,
         [](SCommandContext& c) { c.host.OpenModelessWindow(kFreeForm3D, [] { return new CFreeForm3D; }); }},
    });
}
