// The commands of event detection: one row per command with its enabling rule, handler and, where
// needed, an update handler (see commands/CommandTable.h). A row without a handler shows its items
// disabled until its command is built.
#include "events/detect/EventDetectCommands.h"

#include "commands/CommandTable.h"
#include "events/detect/SpikeDetectThresh.h"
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
    host.RunModelessWindow(kSpikeDetectThresh, [&host, start, duration]() -> QWidget* {
        return new CSpikeDetectThresh([&host] { return host.ActiveDataDoc(); }, start, duration);
    });
}

}  // namespace

void RegisterEventDetectCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        {ID_EVENT_THRESHOLD, R::TracesGt0},
        {ID_EVENT_ACTIVITY_LEVEL, R::TracesGt0},
        {ID_SPIKE_DETECT_THRESHOLD, R::Document, OnSpikeDetectThreshold},
    });
}
