// The commands of the filters (pattern T: the dialog runs with its type preset, then the transform
// runner writes the result). A row without a handler shows its items disabled until it is built.
#include "filters/FilterCommands.h"

#include "commands/CommandTable.h"
#include "filters/Debuzz.h"
#include "filters/Derivs.h"
#include "filters/DigitalFIR.h"
#include "filters/FilterRCDlg.h"
#include "filters/GenSmooth.h"
#include "filters/Integrate.h"
#include "filters/LocalEnergy.h"
#include "filters/MultiProcess.h"
#include "filters/NarrowBandDlg.h"
#include "filters/Normalize.h"
#include "filters/RemoveLocalDC.h"
#include "filters/UnitaryTransform.h"
#include "filters/WaveletDenoise.h"
#include "transforms/TransformRun.h"

namespace {

// Pattern T for the dialog class D.
template <class D> void RunFilterDialogCommand(SCommandContext& c)
{
    // The dialog is a local object with the main window as parent: it is destroyed when the
    // handler returns, so nothing of it carries over to the next run of the command.
    D dialog(c.host.MainWindow());
    RunTransformCommand(c.Doc(), dialog);
}

// The type is a template argument, not a run-time one, so each instantiation is a plain function
// taking only the context, and the table can store it as a handler.
template <int Type> void RunSmoothCommand(SCommandContext& c)
{
    CGenSmooth dialog(c.host.MainWindow());
    // Must come before the run: CGenSmooth::OnInitDialog checks the radio button and picks the
    // edits' minimums from this value, so a later call would leave the dialog open on another
    // type.
    dialog.SetSmoothType(Type);
    RunTransformCommand(c.Doc(), dialog);
}

// Works as RunSmoothCommand does, with the range choice as the preset.
template <int Choice> void RunNormalizeCommand(SCommandContext& c)
{
    CNormalize dialog(c.host.MainWindow());
    // Set before the run, so that the choice is in place when the dialog starts.
    dialog.SetRangeChoice(Choice);
    RunTransformCommand(c.Doc(), dialog);
}

}  // namespace

// The rows for normalizing and smoothing share one dialog class each and differ only in the
// constant given to the template. A further preset therefore takes a new row, not a new dialog.
void RegisterFilterCommands(CCommandTable& table)
{
    using R = ECommandRule;
    using S = CGenSmoothSettings;
    // Each row here uses R::Document. The presets are named constants of the settings classes
    // because template arguments must be known at compile time.
    table.Add({
        {ID_FILTER_FIR, R::Document, RunFilterDialogCommand<CDigitalFIR>},
        {ID_FILTER_RC, R::Document, RunFilterDialogCommand<CFilterRCDlg>},
        {ID_FILTER_DEBUZZ, R::Document, RunFilterDialogCommand<CDebuzz>},
        {ID_FILTER_NARROW_BAND, R::Document, RunFilterDialogCommand<CNarrowBandDlg>},
        {ID_FILTER_WAVELET_DENOISE, R::Document, RunFilterDialogCommand<CWaveletDenoise>},
        {ID_FILTER_REMOVE_LOCAL_DC, R::Document, RunFilterDialogCommand<CRemoveLocalDC>},
        {ID_TRANSFORM_INTEGRATE, R::Document, RunFilterDialogCommand<CIntegrate>},
        {ID_TRANSFORM_UNITARY, R::Document, RunFilterDialogCommand<CUnitaryTransform>},
        {ID_TRANSFORM_LOCAL_ENERGY, R::Document, RunFilterDialogCommand<CLocalEnergy>},
        {ID_TRANSFORM_DERIVATIVE, R::Document, RunFilterDialogCommand<CDerivs>},
        {ID_TRANSFORM_MULTI_PROCESS, R::Document, RunFilterDialogCommand<CMultiProcess>},
        {ID_NORMALIZE_MIN_MAX_0_1, R::Document, RunNormalizeCommand<CNormalizeSettings::kZeroOne>},
        {ID_NORMALIZE_MIN_MAX_M1_1, R::Document, RunNormalizeCommand<CNormalizeSettings::kMinusOneOne>},
        {ID_NORMALIZE_0_MAX_0_1, R::Document, RunNormalizeCommand<CNormalizeSettings::kByMax>},
        {ID_NORMALIZE_DELTA_F, R::Document, RunNormalizeCommand<CNormalizeSettings::kDeltaF>},
        {ID_SMOOTH_MOVING_AVERAGE, R::Document, RunSmoothCommand<S::kMovingAverage>},
        {ID_SMOOTH_MOVING_MEDIAN, R::Document, RunSmoothCommand<S::kMovingMedian>},
        {ID_SMOOTH_MOVING_PERCENTILE, R::Document, RunSmoothCommand<S::kMovingPercentile>},
        {ID_SMOOTH_GAUSSIAN, R::Document, RunSmoothCommand<S::kGaussian>},
        {ID_SMOOTH_LOWESS, R::Document, RunSmoothCommand<S::kLowess>},
        {ID_SMOOTH_SAVITZKY_GOLAY, R::Document, RunSmoothCommand<S::kSavitzkyGolay>},
    });
}
