// The commands of spike sorting, principal components and spike shapes: one row per command with its
// enabling rule, handler and, where needed, an update handler (see commands/CommandTable.h). A row
// without a handler shows its items disabled until its command is built.
#include "sorting/SortingCommands.h"

#include <QApplication>
#include <algorithm>

#include "app/Globals.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "events/edit/EventPCA.h"
#include "events/edit/PCANipals.h"
#include "export/PictureExport.h"
#include "sorting/ClusterTraces.h"
#include "sorting/FindShapes.h"
#include "sorting/NTrodePCA.h"
#include "sorting/PrincipalComponentAnalysis.h"
#include "sorting/SpikeShapeAnal.h"
#include "transforms/AvgTracesColour.h"
#include "transforms/TransformRun.h"
#include "view/AnalysisLaunch.h"
#include "view/Skelmora.h"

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

// Event analyse > ... > Principal component analysis > Quick calculate: the NIPALS settings for the
// first channel with events, then the weights of its events (and the copy, when asked for).
void OnQuickPCA(SCommandContext& c)
{
    CDataDoc& doc = c.Doc();
    cPCANipalsSettings s;
    for (int chan = 0; chan < kMaxEventChans; ++chan)
        if (doc.GetNumEvents(chan) > 0) {
            s.m_Chan = chan;
            break;
        }
    s.m_Trace = std::max(0, doc.GetEventChanParentTrace(s.m_Chan)) + 1;
    s.m_NumEvents = doc.GetNumEvents(s.m_Chan);
    s.m_Tolerance = 0.001f;
    CPCANipals dlg(doc, s, c.host.MainWindow());
    if (dlg.DoModal() != IDOK) return;
    std::string text;
    if (!CalcEventPCA(doc, s, &text)) return;
    if (s.m_Copy && !text.empty()) CopyTextToClipboard(QString::fromStdString(text));
    doc.OnEventChansChanged();
}

// Event analyse > ... > Principal component analysis > Calculate: the covariance dialog on the view.
void RunPrincipalComponentAnalysis(CSkelmora& view)
{
    CPrincipalComponentAnalysis dlg(&view, view.window());
    dlg.DoModal();
}

// Analyse > Cluster traces: after OK the traces can be averaged by their new colours.
void RunClusterTraces(CSkelmora& view)
{
    CClusterTraces dlg(&view, view.window());
    if (dlg.DoModal() != IDOK || !dlg.AverageOnOK()) return;
    CAvgTracesColour average(view.window());
    RunTransformCommand(*view.GetDocument(), average);
}

// Event analyse > Spike sorter wizard: the wizard on the active view.
void OnSpikeSorterWizard(SCommandContext&)
{
    if (CSkelmora* view = GetActiveSkelmora()) RunSpikeSorterWizard(*view);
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
    SetAnalysisDialogRunner(ID_LAUNCH_PCA_CALCULATE, RunPrincipalComponentAnalysis);
    SetAnalysisDialogRunner(ID_LAUNCH_CLUSTER_TRACES, RunClusterTraces);
    SetAnalysisWindowFactory(kNTrodePCA, [](CSkelmora&) -> QWidget* { return new CNTrodePCA; });
    table.Add({
        {ID_EVENT_PCA_QUICK, R::Events, OnQuickPCA},
        {ID_EVENT_PCA_CLEAR, R::PCValues, OnClearPCA},
        {ID_SPIKE_SORTER_WIZARD, R::UsedGt0, OnSpikeSorterWizard},
        {ID_ANALYSE_SPIKE_SHAPE, R::Events, OnAnalyseSpikeShape},
    });
}
