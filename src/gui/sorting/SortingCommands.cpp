// The commands of spike sorting, principal components and spike shapes: one row per command with its
// enabling rule, handler and, where needed, an update handler (see commands/CommandTable.h). A row
// without a handler shows its items disabled until its command is built.
#include "sorting/SortingCommands.h"

#include <algorithm>

#include "app/Globals.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "sorting/SpikeShapeAnal.h"

namespace {

// Event analyse > ... > Principal component analysis > Clear: the per-event component values of every
// channel in use are freed.
void OnClearPCA(SCommandContext& c)
{
    CDataDoc& doc = c.Doc();
    const int n = std::clamp(EventChannelNumber, 0, kMaxEventChans);
    for (int chan = 0; chan < n; ++chan) doc.GetEventChan(chan)->FreeExtraValues();
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(0);
}

// Analyse > Spike shape: the modal spike-shape dialog, without a parent.
void OnAnalyseSpikeShape(SCommandContext&)
{
    CSpikeShapeAnal dlg;
    dlg.DoModal();
}

} // namespace

void RegisterSortingCommands(CCommandTable& table)
{
    using R = ECommandRule;
    table.Add({
        {ID_EVENT_PCA_QUICK, R::Events},
        {ID_EVENT_PCA_CLEAR, R::PCValues, OnClearPCA},
        {ID_SPIKE_SORTER_WIZARD, R::UsedGt0},
        {ID_ANALYSE_SPIKE_SHAPE, R::Events, OnAnalyseSpikeShape},
    });
}
