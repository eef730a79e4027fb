/*
 * Connects menu commands to windows and dialogs whose makers are installed at run time. Two
 * constant tables list the commands, and two maps hold the makers: windows are keyed by slot,
 * dialogs by command id. Registration walks the tables and gives all commands of a kind the same
 * handler, which finds its maker from the command id when it runs. Makers can therefore be
 * installed before or after registration, and the update handlers look them up again each time
 * they are called.
 */
#include "view/AnalysisLaunch.h"

#include <QAction>
#include <map>

#include "app/Globals.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"
#include "view/AnalyseClick.h"
#include "view/MeasureFromFile.h"
#include "view/Skelmora.h"
#include "view/TraceInfo.h"

namespace {

// The slot serves twice: as the window's place in the frame and as the key of its maker in
// LaunchFactories.
struct SModelessLaunch {
    int id;
    EOwnedWnd slot;
};

const SModelessLaunch kModelessLaunches[] = {
    {ID_LAUNCH_TEMPLATE_RECOGNITION, kPatternRecognition},
    {ID_LAUNCH_MULTI_TRACE_TEMPLATE, kMultiTracePatternRecognition},
    {ID_LAUNCH_EVENT_SCATTER_2D, kEventGraph},
    {ID_LAUNCH_EVENT_SCATTER_3D, kEvent3D},
    {ID_LAUNCH_EVENT_HISTOGRAM, kEventHist},
    {ID_LAUNCH_RHYTHM_HELPER, kEventRhythmHelper},
    {ID_LAUNCH_WAVELET_CLASSIFICATION, kEventDWT},
    {ID_LAUNCH_VALUE_AT_TIME, kEventValAtTime},
    {ID_LAUNCH_NTRODE_PCA, kNTrodePCA},
    {ID_LAUNCH_TIME_CONST_RE_EVENTS, kTimeConstLog},
    {ID_LAUNCH_CURVE_FIT, kCurveFit},
    {ID_LAUNCH_EVENT_TRIGGERED_SCOPE, kDrawStack},
    {ID_LAUNCH_MATRIX_VIEW, kArrayView},
    {ID_LAUNCH_CYCLE_VIEW, kCycleView},
};

// The modal dialogs and when each is enabled.
struct SModalLaunch {
    int id;
    ECommandRule rule;
};

// The rule is what the command table is given; conditions that need more than a rule are added in
// UpdateLaunchModal. A new dialog needs a row here and a runner installed under the same id.
const SModalLaunch kModalLaunches[] = {
    {ID_LAUNCH_TRACE_VS_TRACE, ECommandRule::TracesGt1},
    {ID_LAUNCH_DWT_ANALYSIS, ECommandRule::Document},
    {ID_LAUNCH_SPECTROGRAM, ECommandRule::Document},
    {ID_LAUNCH_SPECTRUM, ECommandRule::Document},
    {ID_LAUNCH_INTEGRATE_RE_EVENTS, ECommandRule::Events},
    {ID_LAUNCH_CLUSTER_TRACES, ECommandRule::Document},   // more than 5 traces: the update below
    {ID_LAUNCH_INTERVAL_PREDICTOR, ECommandRule::Document},
    {ID_LAUNCH_PCA_CALCULATE, ECommandRule::Events},
    {ID_LAUNCH_REMOVE_EXP_DROP, ECommandRule::Document},
    {ID_EVENT_LIST_PARAMS, ECommandRule::Events},   // events shown: the update below
};

// A local static is built on first use, so a maker can be installed even while other static
// objects are still being constructed.
std::map<int, AnalysisWindowFactory>& LaunchFactories()
{
    static std::map<int, AnalysisWindowFactory> factories;
    return factories;
}

std::map<int, AnalysisDialogRunner>& LaunchRunners()
{
    static std::map<int, AnalysisDialogRunner> runners;
    return runners;
}

void OnLaunchModeless(SCommandContext& c)
{
    CSkelmora* view = GetActiveSkelmora();
    const EOwnedWnd slot = AnalysisLaunchSlot(c.id);
    // This check must precede the lookup below: operator[] would insert an empty function for a
    // missing slot, and HasAnalysisWindowFactory, which only counts keys, would then report a
    // maker.
    if (!view || !HasAnalysisWindowFactory(slot))
        return;
    // A copy, so replacing the installed maker meanwhile does not affect this call. The lambda
    // holds it by reference and must therefore be run before OpenWindow returns.
    const AnalysisWindowFactory factory = LaunchFactories()[slot];
    c.OpenWindow([&factory, view] { return factory(*view); });
}

void OnLaunchModal(SCommandContext& c)
{
    CSkelmora* view = GetActiveSkelmora();
    if (!view || !HasAnalysisDialogRunner(c.id))
        return;
    // The cursor count is tested here and not in UpdateLaunchModal, so the command stays available
    // and the user is told what to do.
    if (c.id == ID_LAUNCH_INTERVAL_PREDICTOR && view->GetNumVertCursors() < 2) {
        Host().MessageBox("Bracket the events from which the prediction will be made with 2 vertical cursors.",
                          MB_ICONEXCLAMATION);
        return;
    }
    // The copy stays valid if the runner is replaced or removed while its dialog is open.
    const AnalysisDialogRunner runner = LaunchRunners()[c.id];
    runner(*view);
}

void UpdateLaunchModeless(SCommandContext& c, QAction& action)
{
    action.setEnabled(GetActiveSkelmora() && HasAnalysisWindowFactory(AnalysisLaunchSlot(c.id)));
}

void UpdateLaunchModal(SCommandContext& c, QAction& action)
{
    const CSkelmora* view = GetActiveSkelmora();
    // Each later test runs only while on is still true, so view is not null wherever it is used
    // below. The tests can only switch the command off.
    bool on = view && HasAnalysisDialogRunner(c.id);
    if (on && c.id == ID_LAUNCH_CLUSTER_TRACES)
        on = c.Doc().GetNumTraces() > 5;
    if (on && c.id == ID_EVENT_LIST_PARAMS) on = view->HasShownEvents();
    if (on && c.id == ID_LAUNCH_INTERVAL_PREDICTOR) {
        // Events shown in some shown channel, and a channel still free among those in use.
        int used = 0;
        // Counts the channels that hold at least one event. If EventChannelNumber were 8, seven
        // occupied channels would still leave one free, while eight would disable the command.
        for (int ch = 0; ch < kMaxEventChans; ++ch)
            used += c.Doc().GetNumEvents(ch) > 0 ? 1 : 0;
        on = view->HasShownEvents() && used < EventChannelNumber;
    }
    action.setEnabled(on);
}

// The view's own measurement windows (one of each kind) and Traces > Information.
void OnMeasureWindowCommand(SCommandContext& c)
{
    CSkelmora* view = GetActiveSkelmora();
    if (!view)
        return;
    if (c.id == ID_CLICK_AND_LIST) {
        c.OpenWindow([view]() -> QWidget* {
            auto* list = new CAnalyseClick;
            // Bound inside the maker, so this happens only when a window is created; the header is
            // then in the log before the first press.
            list->SetView(view);
            return list;
        });
        return;
    }
    QWidget* w = c.OpenWindow([] { return new CMeasureFromFile; });
    // Both measuring commands share one slot, so the integrate mode is set on whatever window
    // OpenWindow returns and not inside the maker. qobject_cast passes a null result through as
    // null.
    if (auto* measure = qobject_cast<CMeasureFromFile*>(w); measure && c.id == ID_ANALYSE_INTEGRATE)
        measure->SetIntegrate();
}

void OnTraceInformation(SCommandContext& c)
{
    CTraceInfo dlg(c.Doc(), c.host.MainWindow());
    dlg.exec();
}

}   // namespace

void SetAnalysisWindowFactory(EOwnedWnd slot, AnalysisWindowFactory factory)
{
    // An empty function erases the entry instead of being stored, since the Has functions take the
    // presence of a key as proof of a maker.
    if (factory)
        LaunchFactories()[slot] = std::move(factory);
    else
        LaunchFactories().erase(slot);
}

void SetAnalysisDialogRunner(int commandId, AnalysisDialogRunner runner)
{
    if (runner)
        LaunchRunners()[commandId] = std::move(runner);
    else
        LaunchRunners().erase(commandId);
}

bool HasAnalysisWindowFactory(EOwnedWnd slot)
{
    // kNoOwnedWnd is what AnalysisLaunchSlot gives for an id outside its table, so such a command
    // is never taken to have a window.
    return slot != kNoOwnedWnd && LaunchFactories().count(slot) != 0;
}

bool HasAnalysisDialogRunner(int commandId)
{
    return LaunchRunners().count(commandId) != 0;
}

EOwnedWnd AnalysisLaunchSlot(int commandId)
{
    for (const SModelessLaunch& l : kModelessLaunches)
        if (l.id == commandId)
            return l.slot;
    return kNoOwnedWnd;
}

void RegisterAnalysisLaunchCommands(CCommandTable& table)
{
    // Three commands but two slots: click-and-list has its own, the other two open the same
    // window.
    for (const int id : {ID_MEASURE_RE_CURSORS, ID_ANALYSE_INTEGRATE, ID_CLICK_AND_LIST})
        table.Add(SCommand(id, ECommandRule::Document, OnMeasureWindowCommand)
                      .Window(id == ID_CLICK_AND_LIST ? kAnalyseClick : kMeasureFromFile, EWindowRule::RaisesOpen));
    table.Add({ID_TRACE_INFORMATION, ECommandRule::Document, OnTraceInformation});
    for (const SModelessLaunch& l : kModelessLaunches)
        table.Add(SCommand(l.id, ECommandRule::Document, OnLaunchModeless, UpdateLaunchModeless)
                      .Window(l.slot, EWindowRule::RaisesOpen));
    // No window slot is given, as a runner returns nothing to keep.
    for (const SModalLaunch& l : kModalLaunches)
        table.Add({l.id, l.rule, OnLaunchModal, UpdateLaunchModal});
}
