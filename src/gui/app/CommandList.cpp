// Every subsystem's command table joins the program here, with one line (and its header). A
// subsystem keeps its table in its own gui folder (src/gui/<subsystem>/<Name>Commands.cpp, see
// commands/CommandTable.h); the menu layout is in MainFrameActions.cpp.
#include "app/CommandList.h"

#include "app/AcqRecordCommands.h"
#include "app/DocCommands.h"
#include "app/FileCommands.h"
#include "app/MultiBatch.h"
#include "app/Shell.h"
#include "app/ShellCommands.h"
#include "events/analysis/EventAnalysisCommands.h"
#include "events/detect/EventDetectCommands.h"
#include "events/edit/EventEditCommands.h"
#include "filters/FilterCommands.h"
#include "fitting/FittingCommands.h"
#include "frequency/FrequencyCommands.h"
#include "graphs/GraphCommands.h"
#include "graphs/gl/Gl3DCommands.h"
#include "scopes/ScopeCommands.h"
#include "sorting/SortingCommands.h"
#include "transforms/TransformCommands.h"
#include "view/AnalysisLaunch.h"
#include "view/ViewCommands.h"
#include "view/export/ExportCommands.h"

void RegisterProgramCommands(CCommandTable& table, CShellCommands& shell)
{
    shell.Register(table);
    if (CShell* program = CShell::Current()) RegisterAcqRecordCommands(table, *program);
    RegisterDocCommands(table);
    RegisterDocFileCommands(table);
    RegisterViewCommands(table);
    RegisterAnalysisLaunchCommands(table);
    RegisterScopeCommands(table);
    RegisterViewExportCommands(table);
    RegisterTransformCommands(table);
    RegisterFilterCommands(table);
    RegisterEventEditCommands(table);
    RegisterEventDetectCommands(table);
    RegisterEventAnalysisCommands(table);
    RegisterSpectralCommands(table);
    RegisterGraphCommands(table);
    RegisterGl3DCommands(table);
    RegisterFittingCommands(table);
    RegisterSortingCommands(table);
    RegisterBatchCommands(table);
}
