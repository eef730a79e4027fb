// The commands of spectral analysis and correlation of traces: one row per command with its enabling
// rule, handler and, where needed, an update handler (see commands/CommandTable.h). A row without a
// handler shows its items disabled until its command is built. The analysis windows opened from the
// trace view install their makers in the view's launch table.
#include "frequency/FrequencyCommands.h"

#include "commands/CommandTable.h"
#include "frequency/DWTAnalysis.h"
#include "frequency/EventSpectrum.h"
#include "frequency/Sonogram.h"
#include "frequency/SpectrumAnalDlg.h"
#include "frequency/TraceAutocorr.h"
#include "frequency/TraceCrosscorr.h"
#include "view/AnalysisLaunch.h"
#include "view/Skelmora.h"

void RegisterSpectralCommands(CCommandTable& table)
{
    using R = ECommandRule;
    SetAnalysisDialogRunner(ID_LAUNCH_DWT_ANALYSIS, [](CSkelmora& view) {
        CDWTAnalysis dlg(view.window());
        dlg.m_pView = &view;
        dlg.DoModal();
    });
    SetAnalysisDialogRunner(ID_LAUNCH_SPECTROGRAM, [](CSkelmora& view) {
        CSonogram dlg(view.window());
        dlg.m_pView = &view;
        dlg.DoModal();
    });
    SetAnalysisDialogRunner(ID_LAUNCH_SPECTRUM, [](CSkelmora& view) {
        CSpectrumAnalDlg dlg(view.window());
        dlg.m_pView = &view;
        dlg.DoModal();
    });
    table.Add({
        SCommand(ID_EVENT_FREQUENCY_SPECTRUM, R::Document,
                 [](SCommandContext& c) {
                     CDataDoc* doc = c.doc;
                     c.OpenWindow([doc]() -> QWidget* {
                         auto* dlg = new CEventSpectrum;
                         dlg->SetDoc(doc);
                         return dlg;
                     });
                 })
            .Window(kEventSpectrum, EWindowRule::RaisesOpen),
        // Modal, on the active view's document.
        SCommand(ID_ANALYSE_AUTOCORRELATION, R::TracesGt0,
                 [](SCommandContext&) {
                     CTraceAutocorr dlg(GetActiveSkelmora());
                     dlg.DoModal();
                 }),
        SCommand(ID_ANALYSE_CROSSCORRELATION, R::TracesGt1,
                 [](SCommandContext&) {
                     CTraceCrosscorr dlg(GetActiveSkelmora());
                     dlg.DoModal();
                 }),
    });
}
