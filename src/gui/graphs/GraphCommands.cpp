// The commands that open the analysis graphs: one row per command with its enabling rule and
// handler (see commands/CommandTable.h).
#include "graphs/GraphCommands.h"

#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "graphs/MovingLineChart.h"
#include "graphs/PhasePlane.h"
#include "graphs/TraceVsTrace.h"
#include "view/AnalysisLaunch.h"
#include "view/Skelmora.h"

void RegisterGraphCommands(CCommandTable& table)
{
    using R = ECommandRule;
    // Trace versus trace is one of the trace view's analysis launches: the view's table owns the
    // command and runs this dialog.
    SetAnalysisDialogRunner(ID_LAUNCH_TRACE_VS_TRACE, [](CSkelmora& view) {
        CTraceVsTrace dlg;
        dlg.SetDocument(view.GetDocument());
        dlg.DoModal();
    });
    table.Add({
        {ID_ANALYSE_PHASE_PLANE, R::TracesGt0,
         [](SCommandContext& c) {
             CPhasePlane dlg;
             dlg.SetDocument(&c.Doc());
             dlg.DoModal();
         }},
        SCommand(ID_EXT_MOVING_LINE_CHART, R::Always,
                 [](SCommandContext& c) { c.OpenWindow([] { return new CMovingLineChart; }); })
            .Window(kMovingLineChart, EWindowRule::DisabledWhileOpen),
    });
}
