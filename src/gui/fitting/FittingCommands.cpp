// The commands that open the curve-fitting and statistics windows: one row per command with its
// enabling rule and handler (see commands/CommandTable.h).
#include "fitting/FittingCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "fitting/CurveFit.h"
#include "fitting/CurveFitGen.h"
#include "fitting/GeneralHist.h"
#include "fitting/HistTraceVal.h"
#include "fitting/RemoveExpDrift.h"
#include "fitting/RobustFitGen.h"
#include "fitting/TimeConstLog.h"
#include "fitting/TraceStats.h"
#include "view/AnalysisLaunch.h"
#include "view/Skelmora.h"

// Connects the curve-fitting and statistics windows to the program by two routes. Two windows and
// the drift dialog are registered with the launch layer as factories and a runner, while the
// others become rows of the command table, each with its id, enabling rule and handler. The
// lambdas run when a command is invoked, so no window is built here. External-data windows are
// created with new through OpenWindow, and the document dialogs live on the stack for one modal
// run.
void RegisterFittingCommands(CCommandTable& table)
{
    using R = ECommandRule;
    SetAnalysisWindowFactory(kCurveFit, [](CSkelmora&) -> QWidget* { return new CCurveFit; });
    SetAnalysisWindowFactory(kTimeConstLog, [](CSkelmora&) -> QWidget* { return new CTimeConstLog; });
    SetAnalysisDialogRunner(ID_LAUNCH_REMOVE_EXP_DROP, [](CSkelmora& view) {
        // CanRun judges the document before the dialog exists, so a refusal ends the command with
        // no window built.
        if (!CRemoveExpDrift::CanRun(*view.GetDocument())) return;
        CRemoveExpDrift dlg(view, view.window());
        dlg.DoModal();
    });
    table.Add({
        // The external-data windows need no document: one at a time, the command greyed while it is open.
        SCommand(ID_EXT_HISTOGRAM, R::Always, [](SCommandContext& c) { c.OpenWindow([] { return new CGeneralHist; }); })
            .Window(kGeneralHist, EWindowRule::DisabledWhileOpen),
        SCommand(ID_EXT_CURVE_FIT, R::Always, [](SCommandContext& c) { c.OpenWindow([] { return new CCurveFitGen; }); })
            .Window(kCurveFitGen, EWindowRule::DisabledWhileOpen),
        SCommand(ID_EXT_ROBUST_FIT, R::Always,
                 [](SCommandContext& c) { c.OpenWindow([] { return new CRobustFitGen; }); })
            .Window(kRobustFitGen, EWindowRule::DisabledWhileOpen),
        {ID_ANALYSE_AMPLITUDE_HISTOGRAM, R::Document,
         [](SCommandContext& c) {
             CHistTraceVal dlg(c.Doc(), c.host.MainWindow());
             dlg.DoModal();
         }},
        {ID_ANALYSE_TRACE_STATISTICS, R::Document,
         [](SCommandContext& c) {
             CTraceStats dlg(c.host.MainWindow());
             // The dialog receives its document through this member, so it has to be set before
             // DoModal.
             dlg.m_pDoc = c.doc;
             dlg.DoModal();
         }},
    });
}
