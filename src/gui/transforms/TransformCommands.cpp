// The commands of the trace transforms (pattern T: the dialog runs, then the transform runner writes
// the result) and the equation calculator: one row per command with its enabling rule, handler and,
// where needed, an update handler (see commands/CommandTable.h). A row without a handler shows its
// items disabled until its command is built.
#include "transforms/TransformCommands.h"

#include "commands/CommandTable.h"
#include "transforms/ArbitraryArith.h"
#include "transforms/EqnTest.h"
#include "transforms/TraceTimeshift.h"
#include "transforms/TransformRun.h"

namespace {

// Pattern T for the dialog class D.
template <class D> void RunTransformDialogCommand(SCommandContext& c)
{
    D dialog(c.host.MainWindow());
    RunTransformCommand(c.Doc(), dialog);
}

}  // namespace

void RegisterTransformCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        {ID_TRANSFORM_TRACE_ARITHMETIC, R::Document, RunTransformDialogCommand<CArbitraryArith>},
        {ID_TRANSFORM_TIMESHIFT, R::Document, RunTransformDialogCommand<CTraceTimeshift>},
        // A new calculator at every choice (several may be open); the frame's slot keeps the latest.
        {ID_EXT_EQUATION_CALCULATOR, R::Always,
         [](SCommandContext& c) { c.host.OpenModelessWindow(kEqnTest, [] { return new CEqnTest; }); }},
        {ID_FILE_CONCAT_GAPS, R::GapsData},
        {ID_TRANSFORM_DELETE_TRACE, R::TracesGt1},
        {ID_TRANSFORM_IMPORT_TRACE, R::TracesLt128},
        {ID_TRANSFORM_SUBTRACT_TRACE, R::TracesGt1},
        {ID_TRANSFORM_AVERAGE_TRACES, R::TracesGt1},
        {ID_TRANSFORM_AVERAGE_TRACES_COLOUR, R::TracesGt1},
        {ID_TRANSFORM_ALIGN_BASELINES, R::TracesGt1},
        {ID_TRANSFORM_SET_VALUE_IN_EVENTS, R::Events},
        {ID_TRANSFORM_EVENTS_TO_DATA, R::Events},
        {ID_TRANSFORM_EVENT_DATA_ACTIVE, R::Events},
    });
}
