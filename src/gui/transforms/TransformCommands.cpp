// The commands of the trace transforms (pattern T: the dialog runs, then the transform runner writes
// the result) and the equation calculator: one row per command with its enabling rule, handler and,
// where needed, an update handler (see commands/CommandTable.h). A row without a handler shows its
// items disabled until its command is built.
#include "transforms/TransformCommands.h"

#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "transforms/ArbitraryArith.h"
#include "transforms/ChangeTimebase.h"
#include "transforms/ConcatGaps.h"
#include "transforms/EventOnlyActive.h"
#include "transforms/FileAppend.h"
#include "transforms/Interpolate.h"
#include "transforms/Reduce.h"
#include "transforms/Shorten.h"
#include "transforms/SubtractTrace.h"
#include "transforms/TraceAlign.h"
#include "transforms/TraceDelete.h"
#include "view/Skelmora.h"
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
        {ID_FILE_CONCAT_GAPS, R::GapsData,
         [](SCommandContext& c) {
             if (c.Doc().EventChans().GetFirstFreeEventChan() == -1) {
                 Host().MessageBox("There are no empty event channels in which to write episode markers. Delete an "
                                   "event channel and try again.",
                                   MB_ICONEXCLAMATION);
                 return;
             }
             RunTransformDialogCommand<CConcatGaps>(c);
         }},
        {ID_FILE_APPEND, R::Document, RunTransformDialogCommand<CFileAppend>},
        {ID_FILE_EXTRACT_SUBFILES, R::Document, RunTransformDialogCommand<CShorten>},
        {ID_TRANSFORM_REDUCE_FREQUENCY, R::Document, RunTransformDialogCommand<CReduce>},
        {ID_TRANSFORM_INCREASE_FREQUENCY, R::Document, RunTransformDialogCommand<CInterpolate>},
        {ID_TRANSFORM_CHANGE_TIMEBASE, R::Document, RunTransformDialogCommand<CChangeTimebase>},
        {ID_TRANSFORM_DELETE_TRACE, R::TracesGt1, RunTransformDialogCommand<CTraceDelete>},
        {ID_TRANSFORM_IMPORT_TRACE, R::TracesLt128},
        {ID_TRANSFORM_SUBTRACT_TRACE, R::TracesGt1, RunTransformDialogCommand<CSubtractTrace>},
        {ID_TRANSFORM_AVERAGE_TRACES, R::TracesGt1},
        {ID_TRANSFORM_AVERAGE_TRACES_COLOUR, R::TracesGt1},
        {ID_TRANSFORM_ALIGN_BASELINES, R::TracesGt1,
         [](SCommandContext& c) {
             RunTraceAlignCommand(c.Doc(), dynamic_cast<CSkelmora*>(c.host.ActiveMainView()), c.host.MainWindow());
         }},
        {ID_TRANSFORM_SET_VALUE_IN_EVENTS, R::Events},
        {ID_TRANSFORM_EVENTS_TO_DATA, R::Events},
        {ID_TRANSFORM_EVENT_DATA_ACTIVE, R::Events, RunTransformDialogCommand<CEventOnlyActive>},
    });
}
