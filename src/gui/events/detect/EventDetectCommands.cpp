// The commands of event detection: one row per command with its enabling rule, handler and, where
// needed, an update handler (see commands/CommandTable.h). A row without a handler shows its items
// disabled until its command is built.
#include "events/detect/EventDetectCommands.h"

#include "commands/CommandTable.h"
#include "doc/TraceView.h"
#include "events/detect/ActivityDetection.h"
#include "events/detect/EventActivity.h"
#include "events/detect/EventHillAnalysis.h"
#include "events/detect/EventOsc.h"
#include "events/detect/EventOutlierDetect.h"
#include "events/detect/EventRhythmDetect.h"
#include "events/detect/EventThreshold.h"
#include "events/detect/MultiTracePatternRecognition.h"
#include "events/detect/PatternRecognition.h"
#include "events/detect/SpikeDetectPk2Pk.h"
#include "events/detect/SpikeDetectThresh.h"
#include "events/edit/EventDialogRun.h"
#include "view/AnalysisLaunch.h"
#include "view/Skelmora.h"

namespace {

// The spike-detection window over the active view's time window (8 divisions from its start).
void OnSpikeDetectThreshold(SCommandContext& c)
{
    CCommandHost& host = c.host;
    float start = 0.0f, duration = 100.0f;
    if (auto* view = qobject_cast<CSkelmora*>(host.ActiveMainView())) {
        start = float(view->GetStartTime());
        duration = float(8.0 * view->GetTimePerDiv());
    }
    // The window follows the document of the active trace view, as the view's activation tells it.
    c.OpenWindow([start, duration]() -> QWidget* {
        return new CSpikeDetectThresh([] { return GetActiveDataDoc(); }, start, duration);
    });
}

// The window of type T on the active document, opened as the command's row has it.
template <typename T>
SCommand::Handler DetectWindowCommand()
{
    return [](SCommandContext& c) {
        CDataDoc* doc = c.doc;
        c.OpenWindow([doc]() -> QWidget* { return new T(doc); });
    };
}

// E: modal, then the event-operation runner.
void OnEventActivityLevel(SCommandContext& c)
{
    CEventActivity dlg(c.host.MainWindow());
    dlg.Settings().SetAllowSameSourceDest(true);
    dlg.Settings().SetNeedParentTrace(true);
    RunEventDialog(dlg, c.Doc());
}

}  // namespace

void RegisterEventDetectCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        SCommand(ID_EVENT_THRESHOLD, R::TracesGt0, DetectWindowCommand<CEventThreshold>())
            .Window(kEventThreshold, EWindowRule::RaisesOpen),
        {ID_EVENT_ACTIVITY_LEVEL, R::TracesGt0, OnEventActivityLevel},
        SCommand(ID_EVENT_HILL_VALLEY, R::TracesGt0, DetectWindowCommand<CEventHillAnalysis>())
            .Window(kEventHillAnalysis, EWindowRule::RaisesOpen),
        SCommand(ID_EVENT_RHYTHM_IN_DATA, R::TracesGt0, DetectWindowCommand<CEventOsc>())
            .Window(kEventOsc, EWindowRule::RaisesOpen),
        SCommand(ID_EVENT_RHYTHM_IN_EVENTS, R::Document, DetectWindowCommand<CEventRhythmDetect>())
            .Window(kEventRhythmDetect, EWindowRule::RaisesOpen),
        // Outlier detection opens a new window at each use.
        SCommand(ID_EVENT_OUTLIER_DETECT, R::TracesGt0, DetectWindowCommand<CEventOutlierDetect>())
            .Window(kEventOutlierDetect, EWindowRule::NewEachUse),
        SCommand(ID_SPIKE_DETECT_THRESHOLD, R::Document, OnSpikeDetectThreshold)
            .Window(kSpikeDetectThresh, EWindowRule::RaisesOpen),
        SCommand(ID_SPIKE_DETECT_PEAK_TO_PEAK, R::TracesGt0, DetectWindowCommand<CSpikeDetectPk2Pk>())
            .Window(kSpikeDetectPk2Pk, EWindowRule::RaisesOpen),
    });
    // The view's template commands (Event edit > Template recognition, Multi-Trace Template).
    SetAnalysisWindowFactory(kPatternRecognition,
                             [](CSkelmora& view) -> QWidget* { return new CPatternRecognition(view.GetDocument()); });
    SetAnalysisWindowFactory(kMultiTracePatternRecognition, [](CSkelmora& view) -> QWidget* {
        return new CMultiTracePatternRecognition(view.GetDocument());
    });
}
