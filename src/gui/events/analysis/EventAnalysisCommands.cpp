// The commands of event analysis: one row per command with its enabling rule, handler and, where
// needed, an update handler (see commands/CommandTable.h). A row without a handler shows its items
// disabled until its command is built.
#include "events/analysis/EventAnalysisCommands.h"

#include <QPointer>

#include "commands/CommandTable.h"
#include "events/analysis/DetectEventLatencyPhaseGroups.h"
#include "events/analysis/Event3D.h"
#include "events/analysis/EventBurstDetect.h"
#include "events/analysis/EventCorrelIdx.h"
#include "events/analysis/EventDWT.h"
#include "events/analysis/EventEvokedCount.h"
#include "events/analysis/EventGraph.h"
#include "events/analysis/EventHist.h"
#include "events/analysis/EventIntegrate.h"
#include "events/analysis/EventIntervalPredictor.h"
#include "events/analysis/EventList.h"
#include "events/analysis/EventLorenzPlot.h"
#include "events/analysis/EventMultiChanPattern.h"
#include "events/analysis/EventRhythmHelper.h"
#include "events/analysis/EventSojournAnalysis.h"
#include "events/analysis/EventValAtTime.h"
#include "events/analysis/JPSTH.h"
#include "events/analysis/StimRespRaster.h"
#include "events/analysis/WindowFedMeasures.h"
#include "view/AnalysisLaunch.h"
#include "view/Skelmora.h"

namespace {

// The window of type T on the active document, opened as the command's row has it.
template <typename T>
SCommand::Handler AnalysisWindowCommand()
{
    // The handler captures nothing; T needs a default constructor and UseDocument.
    return [](SCommandContext& c) {
        CDataDoc* doc = c.doc;
        // Captures the document pointer by value, so the factory does not depend on the command
        // context c.
        auto create = [doc]() -> QWidget* {
            auto* dlg = new T;
            dlg->UseDocument(doc);
            return dlg;
        };
        // Passes the factory and not a finished window: nothing is constructed until OpenWindow
        // calls it, and the document is set before the window is handed back.
        c.OpenWindow(create);
    };
}

// The event parameter list on doc, run modally; nothing is done with its result.
void RunEventList(CDataDoc& doc, QWidget* parent)
{
    // The dialog lives on the stack for the length of the modal run; it needs its document before
    // DoModal starts.
    CEventList dlg(parent);
    dlg.UseDocument(&doc);
    dlg.DoModal();
}

}  // namespace

// Registers two things: runners and factories through which a view launches a dialog (keyed by
// command) or a window (keyed by window slot), and the table rows with their rules and handlers. A
// new analysis may need an entry in both.
void RegisterEventAnalysisCommands(CCommandTable& table)
{
    using R = ECommandRule;
    SetAnalysisDialogRunner(ID_LAUNCH_INTERVAL_PREDICTOR, RunIntervalPredictor);
    // The document is dereferenced at once, so the view must have one. The table row for measuring
    // events further down shares RunEventList, so both ways open the same dialog.
    SetAnalysisDialogRunner(ID_EVENT_LIST_PARAMS,
                            [](CSkelmora& view) { RunEventList(*view.GetDocument(), view.window()); });
    // These factories ignore the view and return the window without calling UseDocument, unlike
    // AnalysisWindowCommand.
    SetAnalysisWindowFactory(kEvent3D, [](CSkelmora&) -> QWidget* { return new CEvent3D; });
    SetAnalysisWindowFactory(kEventValAtTime, [](CSkelmora&) -> QWidget* { return new CEventValAtTime; });
    SetAnalysisWindowFactory(kEventHist, [](CSkelmora&) -> QWidget* { return new CEventHist; });
    SetAnalysisWindowFactory(kEventGraph, [](CSkelmora&) -> QWidget* { return new CEventGraph; });
    SetAnalysisWindowFactory(kEventDWT, [](CSkelmora&) -> QWidget* { return new CEventDWT; });
    // A histogram or scatter graph asking for measures 42-47 opens their window as its menu item does.
    SetFedMeasureWindowOpener([t = QPointer<CCommandTable>(&table)](EOwnedWnd slot) {
        // The opener can outlive the table: the QPointer turns null when the table is destroyed,
        // and a later request then does nothing. Every slot other than kEventDWT leads to the
        // value-at-time command.
        if (t) t->Execute(slot == kEventDWT ? ID_LAUNCH_WAVELET_CLASSIFICATION : ID_LAUNCH_VALUE_AT_TIME);
    });
    SetAnalysisWindowFactory(kEventRhythmHelper, [](CSkelmora&) -> QWidget* { return new CEventRhythmHelper; });
    // This dialog takes the view itself in its constructor, where the event list takes a document.
    SetAnalysisDialogRunner(ID_LAUNCH_INTEGRATE_RE_EVENTS, [](CSkelmora& view) {
        CEventIntegrate dlg(view, view.window());
        dlg.DoModal();
    });
    // Rows with .Window name the slot of a window that may stay open and say what happens while it
    // is open. The brace rows carry no slot; their handlers run a dialog or call a Run function
    // directly.
    table.Add({
        SCommand(ID_EVENT_BURST_DETECT, R::Events, AnalysisWindowCommand<CEventBurstDetect>())
            .Window(kEventBurstDetect, EWindowRule::DisabledWhileOpen),
        SCommand(ID_LAUNCH_LATENCY_PHASE_DETECT, R::Document, AnalysisWindowCommand<CDetectEventLatencyPhaseGroups>())
            .Window(kDetectEventLatencyPhaseGroups, EWindowRule::RaisesOpen),
        {ID_EVENT_EVOKED_COUNTS, R::UsedGt1,
         [](SCommandContext& c) {
             // Doc() gives the document as a reference, while c.doc is the pointer; each row uses
             // the form its dialog takes.
             CEventEvokedCount dlg(c.Doc(), c.host.MainWindow());
             dlg.DoModal();
         }},
        {ID_EVENT_LORENZ_PLOT, R::UsedGt0,
         [](SCommandContext& c) {
             // The row hands this dialog no document, just its parent window.
             CEventLorenzPlot dlg(c.host.MainWindow());
             dlg.DoModal();
         }},
        {ID_EVENT_SOJOURN, R::Events,
         [](SCommandContext& c) {
             CEventSojournAnalysis dlg(c.doc, c.host.MainWindow());
             dlg.DoModal();
         }},
        SCommand(ID_EVENT_STIM_RESPONSE_RASTER, R::Document,
                 [](SCommandContext& c) { c.OpenWindow([]() -> QWidget* { return new CStimRespRaster; }); })
            .Window(kStimRespRaster, EWindowRule::RaisesOpen),
        {ID_EVENT_JPSTH, R::UsedGe3, [](SCommandContext& c) { RunJPSTH(c.Doc(), c.host.MainWindow()); }},
        {ID_EVENT_MULTI_CHAN_LATENCY, R::FirstUsed,
         [](SCommandContext& c) {
             CEventMultiChanPattern dlg(c.host.MainWindow());
             // The document has to be set before DoModal, which does not return until the dialog
             // closes.
             dlg.UseDocument(c.doc);
             dlg.DoModal();
         }},
        {ID_EVENT_CORRELATION_INDEX, R::UsedGt1,
         [](SCommandContext& c) {
             CEventCorrelIdx dlg(c.host.MainWindow());
             dlg.UseDocument(c.doc);
             dlg.DoModal();
         }},
        {ID_ANALYSE_MEASURE_RE_EVENTS, R::Events,
         [](SCommandContext& c) { RunEventList(c.Doc(), c.host.MainWindow()); }},
    });
}
