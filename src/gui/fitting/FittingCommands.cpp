// The commands that open the curve-fitting and statistics windows: one row per command with its
// enabling rule and handler (see commands/CommandTable.h).
#include "fitting/FittingCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "fitting/CurveFit.h"
#include "fitting/CurveFitGen.h"
#include "fitting/GeneralHist.h"
#include "fitting/RemoveExpDrift.h"
#include "fitting/RobustFitGen.h"
#include "fitting/TimeConstLog.h"
#include "view/AnalysisLaunch.h"
#include "view/Skelmora.h"

void RegisterFittingCommands(CCommandTable& table)
{
    using R = ECommandRule;
    SetAnalysisWindowFactory(kCurveFit, [](CSkelmora&) -> QWidget* { return new CCurveFit; });
    SetAnalysisWindowFactory(kTimeConstLog, [](CSkelmora&) -> QWidget* { return new CTimeConstLog; });
    SetAnalysisDialogRunner(ID_LAUNCH_REMOVE_EXP_DROP, [](CSkelmora& view) {
        if (!CRemoveExpDrift::CanRun(*view.GetDocument())) return;
        CRemoveExpDrift dlg(view, view.window());
        dlg.DoModal();
    });
    table.Add({
        // A new window each time; it needs no document.
        {ID_EXT_HISTOGRAM, R::Always,
         [](SCommandContext& c) { c.host.OpenModelessWindow(kGeneralHist, [] { return new CGeneralHist; }); }},
        {ID_EXT_CURVE_FIT, R::Always,
         [](SCommandContext& c) { c.host.OpenModelessWindow(kCurveFitGen, [] { return new CCurveFitGen; }); }},
        {ID_EXT_ROBUST_FIT, R::Always,
         [](SCommandContext& c) { c.host.OpenModelessWindow(kRobustFitGen, [] { return new CRobustFitGen; }); }},
    });
}
