/*
 * Fits one or two exponentials to the drift of a trace and writes the trace with that curve
 * divided or subtracted out, for the selected trace or a list of traces. RetrieveData loads the
 * samples into m_Waveform, OnGuess and the fit routines set m_Params, and MakeDriftFreeTrace
 * combines the two for both the preview and the written result. A batch repeats load, guess and
 * fit for each listed trace and collects the results, so that the document changes once, in Write.
 * Write may close the document, after which m_pDoc and m_pView are looked up again and can be
 * null.
 */
#include "fitting/RemoveExpDrift.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <valarray>

#include "app/NumberLists.h"
#include "app/NumberText.h"
#include "doc/DataDoc.h"
#include "fitting/FittedTraceFile.h"
#include "kit/EditEnter.h"
#include "kit/WindowPlacement.h"
#include "platform/Host.h"
#include "transforms/TransformRunner.h"
#include "view/Skelmora.h"

const char* const kDriftTooLongText =
    "Unable to proceed. This transform only works with records containing <100000 samples per trace.";
const char* const kDriftGapsText = "Unable to proceed. This transform only works with non-episodic and gap-free data.";
const char* const kDriftAvgTooLongText = "Time to average is greater than the fit region, so setting to 0.";

namespace {

constexpr int kDriftMaxSamples = 100000;

const char* DriftModeText(int mode)
{
    return mode == 1 ? "add trace mode" : "replace trace mode";
}

}   // namespace

// The trace count is tested first, so the sample count is not asked of an absent trace 0. The
// dialog relies on at least one trace: its clamps to 0..count-1 need a non-empty range.
bool CRemoveExpDrift::CanRun(CDataDoc& doc)
{
    if (doc.GetNumTraces() < 1 || doc.GetNumSamples(0) > kDriftMaxSamples) {
        Host().MessageBox(kDriftTooLongText, MB_ICONEXCLAMATION);
        return false;
    }
    if (doc.IsEpisodic() || doc.HasGaps()) {
        Host().MessageBox(kDriftGapsText, MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

CRemoveExpDrift::CRemoveExpDrift(CSkelmora& view, QWidget* parent) : CFitTimeConstBase(true, parent)
{
    setWindowTitle(tr("Estimate and Remove Exponential Drop"));
    m_pView = &view;
    m_pDoc = view.GetDocument();
    auto* box = new QGroupBox(tr("Transform"), this);
    m_pBatchList = new CEditEnter(box);
    m_pAvgTime = new CEditEnter(box);
    m_pWriteNew = new QCheckBox(tr("Write new file"), box);
    QRadioButton* mode[2] = {};
    QRadioButton* type[2] = {};
    FormRadios(
        *this, box, mode, {"Replace trace(s)", "Add trace(s)"},
        {"Replace the selected trace(s) with transformed traces.", "Add transformed trace below each selected trace."});
    FormRadios(*this, box, type, {"Proportional (1st * raw/fit)", "Linear (1st + raw - fit)"},
               {"Transform by dividing raw data by fitted curve, then multiplying by first datum to restore scale.",
                "Transform by subtracting fitted curve from raw data, then adding first datum to restore scale."});
    m_pReplace = mode[0];
    m_pAdd = mode[1];
    m_pProportional = type[0];
    m_pLinear = type[1];
    CDlgForm(*this, box, &m_Form)
        .Row({{"Batch list", m_pBatchList,
               "List of traces to batch fit and transform. If empty, just operate on selected trace with current fit "
               "parameters.",
               FormText(m_strBatchList), 3},
              {"Avg time (ms)", m_pAvgTime, "Time to average before Fit end time to estimate final value",
               FormFloat(m_FitEndAvg, 0.0f, 3.4028235e38f)}})
        .Row({{nullptr, m_pReplace}, {nullptr, m_pAdd}, {nullptr, m_pProportional}, {nullptr, m_pLinear}})
        .Row({{nullptr, m_pWriteNew, "Write transformed data as a new file.", FormCheck(m_bWriteNewFile)}});
    Controls()->addWidget(box);
    FormButtonRow(*this, this, ButtonRow(),
                  {FormButton("Guess", "Automatically estimate reasonable initial parameters for the fit process.",
                              [this] { OnGuess(); }),
                   FormButton("Curve fit", "Click to start curve fitting process.", [this] { OnCurveFit(); }),
                   FormButton("Preview", "Preview transform of source trace with current fit parameters.",
                              [this] { OnPreview(); }),
                   FormButton("Transform",
                              "Transform the source trace with current fit parameters OR fit and transform the traces "
                              "in the batch list below.",
                              [this] { OnTransform(); }),
                   FormButton("Close", "Close dialog.", [this] { reject(); })});
    // The transform type alters the previewed values, so it redraws at once. The replace or add
    // choice matters only when writing.
    for (QRadioButton* r : {m_pProportional, m_pLinear})
        connect(r, &QRadioButton::clicked, this, [this] {
            UpdateData(true);
            UpdatePreview();
        });
    // Filling or emptying the list switches between batch and single-trace use, which changes the
    // controls that apply.
    connect(m_pBatchList, &CEditEnter::KillFocus, this, [this] {
        UpdateData(true);
        EnableBatchControls();
    });
    connect(m_pAvgTime, &CEditEnter::KillFocus, this, [this] {
        const float old = m_FitEndAvg;
        if (!UpdateData(true) || old == m_FitEndAvg) return;
        // The averaged stretch ends at Fit end, so a longer time would begin before the start of
        // the record. With Fit end at 450, an entry of 500 is set to 0.
        if (m_FitEndAvg > m_Fit.fitEnd) {
            Host().MessageBox(kDriftAvgTooLongText, MB_ICONEXCLAMATION);
            m_FitEndAvg = 0.0f;
            UpdateData(false);
        }
        m_pFitArea->update();
    });
}

bool CRemoveExpDrift::OnInitDialog()
{
    CFitTimeConstBase::OnInitDialog();
    const int n = m_pDoc->GetNumSamples(0);
    const double dt = SampleInterval();
    // The second time constant starts at one sample interval, the same start that TransformBatch
    // uses.
    m_Params.tau1 = float(dt);
    m_Fit.step = 0.1;
    // The fit leaves out the last tenth of the record. For 1000 samples at an interval of 0.5 it
    // ends at 0.5 * (1000 - 100) = 450; under 10 samples the integer division gives 0 and the
    // whole record is used.
    m_Fit.fitEnd = FloatAsDecimal(float(dt * (n - n / 10)));
    m_Waveform.assign(std::size_t(n), 0.0f);
    // Must come before OnGuess, which starts by reading the controls and would otherwise overwrite
    // the new Fit end with old text.
    UpdateData(false);
    RetrieveData();
    OnGuess();
    EnableBatchControls();
    return true;
}

void CRemoveExpDrift::DoDataExchange(CDataExchange* pDX)
{
    CFitTimeConstBase::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        // One button of each pair is read; if it is not ticked, the mode is replace and the type
        // proportional.
        m_nTraceMode = m_pAdd->isChecked() ? 1 : 0;
        m_nTransformType = m_pLinear->isChecked() ? 1 : 0;
    } else {
        (m_nTraceMode == 1 ? m_pAdd : m_pReplace)->setChecked(true);
        (m_nTransformType == 1 ? m_pLinear : m_pProportional)->setChecked(true);
    }
}

// Loads the selected trace and refreshes what depends on it. m_Trace counts from 1 and the
// document from 0, so 1 reads trace 0, and numbers out of range go to the nearest trace. Without a
// document, as can happen after Write, nothing is done.
void CRemoveExpDrift::RetrieveData()
{
    if (!m_pDoc) return;
    const int t = std::clamp(m_Trace - 1, 0, m_pDoc->GetNumTraces() - 1);
    m_Waveform.assign(std::size_t(m_pDoc->GetNumSamples(0)), 0.0f);
    if (!m_Waveform.empty()) m_pDoc->ReadSamples(t, 0, int(m_Waveform.size()), m_Waveform.data());
    m_DisplayStart = 0.0;
    Redraw();
    // Without a preview, UpdatePreview still has to run because it also refreshes the BIC box.
    if (CTransformPreview* preview = GetPreview(); preview && preview->GetTrace() != t)
        preview->SetTrace(t);   // which asks for the transformed trace
    else
        UpdatePreview();
}

void CRemoveExpDrift::UpdatePreview()
{
    const double bic = CalcBIC();
    // A BIC that is infinite or not a number shows as an empty box.
    m_pBIC->setText(std::isfinite(bic) ? QString::number(bic, 'f', 0) : QString());
    CTransformPreview* preview = GetPreview();
    if (!preview || m_bPreviewBusy) return;
    // While this is set, a call that comes back from within SetTransformedData stops after the
    // BIC, so the two cannot call each other without end.
    m_bPreviewBusy = true;
    // The preview's stretch of the whole transformed trace (NaN past its end).
    const std::vector<float> out = MakeDriftFreeTrace();
    // The preview may reach past either end of the trace. With 1000 samples, a start of 900 and
    // 200 points, the first 100 points take samples 900 to 999 and the rest stay NaN.
    const int start = preview->GetStartSample(), n = std::max(preview->GetNumPoints(), 0);
    std::valarray<float> shown(std::nanf(""), std::size_t(n));
    for (int i = 0; i < n; ++i)
        if (start + i >= 0 && start + i < int(out.size())) shown[std::size_t(i)] = out[std::size_t(start + i)];
    preview->SetTransformedData(shown);
    m_bPreviewBusy = false;
}

void CRemoveExpDrift::OnPreview()
{
    if (!UpdateData(true) || GetPreview()) return;
    auto* preview = new CTransformPreview(*this, this, m_pView);
    preview->m_NavigationAllowed = 0;
    // The preview must be registered before SetTrace below, which asks this dialog for data;
    // UpdatePreview finds the window through GetPreview.
    SetPreview(preview);
    preview->show();
    PlaceWindowBeside(preview, this);
    preview->SetTrace(std::clamp(m_Trace - 1, 0, m_pDoc->GetNumTraces() - 1));
}

// With a batch list, the trace, model, time constants, weights and iteration limit are set by the
// batch itself, so their controls are disabled. The boxes that fix V0 and Vinf are left alone
// because the batch reads them.
void CRemoveExpDrift::EnableBatchControls()
{
    const bool single = m_strBatchList.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{m_pTrace, m_pModel[0], m_pModel[1], m_pTau0, m_pMaxIter})
        w->setEnabled(single);
    if (single)
        EnableModelEdits();
    else
        for (QWidget* w : std::initializer_list<QWidget*>{m_pTau1, m_pWt0, m_pWt1}) w->setEnabled(false);
}

void CRemoveExpDrift::OnGuess()
{
    if (!UpdateData(true)) return;
    // A false result only brings up the message; the parameters are shown and drawn either way.
    if (!GuessDriftParams(m_Params, m_Waveform.data(), int(m_Waveform.size()), SampleInterval(), m_Fit.fitEnd,
                          m_FitEndAvg))
        Host().MessageBox(kDriftAvgTooLongText, MB_ICONEXCLAMATION);
    ResetIterStuff();
    UpdateData(false);
    EnableModelEdits();
    Redraw();
    UpdatePreview();
}

// Runs one fit and puts the components in a fixed order, so that reports and later code can take
// tau 0 as the slower one.
SFitOutcome CRemoveExpDrift::RunDriftFit(bool interactive, IProgressLog* log)
{
    const SFitOutcome out = RunFit(interactive, log);
    // Of two exponentials fitted, component 0 is the slower one. A single exponential keeps its own:
    // tau 1 was not fitted then and must not replace it.
    if (out.result != EFitResult::Failed && m_Params.model == 1 && m_Params.tau1 > m_Params.tau0) {
        // The weight belongs to component 0 and the other has the remainder, so swapping leaves
        // the curve as it was. tau0 = 20, tau1 = 300, wt0 = 0.7 becomes tau0 = 300, tau1 = 20, wt0
        // = 0.3.
        std::swap(m_Params.tau0, m_Params.tau1);
        m_Params.wt0 = 1.0f - m_Params.wt0;
        UpdateData(false);
        Redraw();
        UpdatePreview();
    }
    return out;
}

// Repeats a failed fit with a step ten times smaller while the step is above 0.001. From 0.1 it
// tries 0.1 and then 0.01. A step that starts at 0.001 or less gets no try and returns Failed.
SFitOutcome CRemoveExpDrift::FitWithRetries(IProgressLog* log)
{
    const double step = m_Fit.step;
    SFitOutcome out;
    out.result = EFitResult::Failed;
    while (out.result == EFitResult::Failed && float(m_Fit.step) > 0.001f) {
        out = RunDriftFit(false, log);
        m_Fit.step = double(float(m_Fit.step) * 0.1f);
    }
    // The loop shrinks the step even after a success, so the user's value is put back for the next
    // trace.
    m_Fit.step = step;
    return out;
}

void CRemoveExpDrift::OnCurveFit()
{
    if (!UpdateData(true)) return;
    const SFitOutcome out = RunDriftFit(true, nullptr);
    if (out.result == EFitResult::Failed) Host().MessageBox(out.error, MB_ICONEXCLAMATION);
}

// Works on the whole record, not just the fitted stretch. By the formulas on the buttons, a first
// datum of 100, raw 45 and fit 50 give 100 * 45 / 50 = 90 for proportional and 100 + 45 - 50 = 95
// for linear.
std::vector<float> CRemoveExpDrift::MakeDriftFreeTrace() const
{
    std::vector<float> out(m_Waveform.size());
    RemoveDrift(m_Params, m_Waveform.data(), int(m_Waveform.size()), SampleInterval(), m_nTransformType == 0,
                out.data());
    return out;
}

void CRemoveExpDrift::OnTransform()
{
    if (!UpdateData(true)) return;
    // An empty list means the selected trace with the parameters as they stand; no fit is run.
    if (m_strBatchList.empty()) {
        TransformSelectedTrace();
        return;
    }
    std::vector<int> traces;
    if (!ParseSortedUniqueNumberList(traces, m_strBatchList, 1, m_pDoc->GetNumTraces(), true)) return;
    if (traces.empty()) {
        Host().MessageBox("The trace list is empty or its contents are out of range", MB_ICONEXCLAMATION);
        return;
    }
    // Before any fit runs: the added traces must fit in the document.
    if (!CheckFittedTraceCount(m_pDoc->GetNumTraces(), int(traces.size()), m_nTraceMode == 1)) return;
    TransformBatch(traces);
}

// The map is keyed by trace number from 0. Callers must test m_pDoc before using it again.
void CRemoveExpDrift::Write(std::map<int, std::vector<float>> traces, const std::string& history, bool batch)
{
    CFittedTracesSettings settings("CRemoveExpDrift", "Remove exponential drift");
    settings.m_Traces = std::move(traces);
    settings.m_AddMode = m_nTraceMode == 1;
    settings.m_WriteNewFile = m_bWriteNewFile;
    // A batch that replaces its traces appends the words without a space.
    settings.m_LabelSuffix = batch && !settings.m_AddMode ? "minus exp drift" : " minus exp drift";
    settings.m_SetDisplayRange = true;
    settings.m_History = history;
    settings.m_AskComment = true;
    // The local pointer carries the document into the run, since the members are cleared before it
    // starts.
    CDataDoc* doc = m_pDoc;
    delete GetPreview();   // it shows the document that the run may close
    m_pDoc = nullptr;      // the run may close the document
    m_pView = nullptr;
    RunTransform(doc, settings, {doc->GetPathName()});
    // The run may have left another document active, or none.
    m_pView = GetActiveSkelmora();
    m_pDoc = m_pView ? m_pView->GetDocument() : nullptr;
}

void CRemoveExpDrift::TransformSelectedTrace()
{
    if (!CheckFittedTraceCount(m_pDoc->GetNumTraces(), 1, m_nTraceMode == 1)) return;
    const int t = std::clamp(m_Trace - 1, 0, m_pDoc->GetNumTraces() - 1);
    std::string history = StrFormat("Remove Exponential Drift: trace %d, %s\r\n", t + 1, DriftModeText(m_nTraceMode));
    // The history counts components from 1: its tau1, w1 and tau2 are the members tau0, wt0 and
    // tau1.
    history += m_Params.model == 0
                   ? StrFormat("Single exponential. V0 =%f, Vinf = %f, tau = %f\r\n", m_Params.v0, m_Params.vinf,
                               m_Params.tau0)
                   : StrFormat("Double exponential. V0 =%f, Vinf = %f, tau1 = %f, w1 = %f, tau2 = %f\r\n", m_Params.v0,
                               m_Params.vinf, m_Params.tau0, m_Params.wt0, m_Params.tau1);
    Write({{t, MakeDriftFreeTrace()}}, history, false);
    if (!m_pDoc) {
        reject();
        return;
    }
    // The document, or the samples of the trace, may now be different, so the waveform is read
    // again.
    RetrieveData();
}

void CRemoveExpDrift::TransformBatch(const std::vector<int>& traces)
{
    const int maxIter = m_Fit.maxIter;
    // The limit is raised to at least 1000 for the batch and put back after the loop, on the
    // cancelled path too.
    m_Fit.maxIter = std::max(maxIter, 1000);
    std::unique_ptr<IProgressLog> log = Host().BeginProgressLog("Remove exponential drift");
    m_BatchTable = "Trace\tBIC 1\titer\tBIC 2\titer\ttransform\r\n";
    log->AddText(m_BatchTable);
    auto add = [&](const std::string& s) {
        m_BatchTable += s;
        log->AddText(s);
    };
    std::map<int, std::vector<float>> done;
    std::string report;
    bool cancelled = false;
    for (int n : traces) {
        m_Trace = n;
        add(StrFormat("%d\t", n));
        RetrieveData();
        m_Params.fixV0 = m_pFixV0->isChecked();
        m_Params.fixVinf = m_pFixVinf->isChecked();
        // The guess may overwrite V0 and Vinf, so values that the user fixed are saved here and
        // put back after it.
        const float fixedV0 = m_Params.v0, fixedVinf = m_Params.vinf;
        GuessDriftParams(m_Params, m_Waveform.data(), int(m_Waveform.size()), SampleInterval(), m_Fit.fitEnd,
                         m_FitEndAvg);
        if (m_Params.fixV0) m_Params.v0 = fixedV0;
        if (m_Params.fixVinf) m_Params.vinf = fixedVinf;
        const SFitOutcome single = FitWithRetries(log.get());
        // A press of 2 ends the batch and 1 skips this trace. Both are tested before the fit
        // result, so a stopped fit is not reported as one that failed to converge.
        if (m_nLogPress == 2) {
            cancelled = true;
            break;
        }
        if (m_nLogPress == 1) {
            add("user skipped\r\n");
            continue;
        }
        if (single.result == EFitResult::Failed) {
            add("failed to converge\r\n");
            continue;
        }
        const double bic1 = CalcBIC();
        // "max" before the count marks a fit that used up its iterations, for example "max 1000".
        add(StrFormat("%.2lf\t%s%d\t", bic1, m_State.iterDone == m_Fit.maxIter ? "max " : "", m_State.iterDone));
        // Saved before the second fit overwrites the parameters, to go back to if two exponentials
        // are no better.
        const SExpParams kept = m_Params;
        m_Params.model = 1;
        // The second fit goes on from the first result: tau 0 keeps its fitted value, and a
        // component of one sample interval joins it at a weight of 1 - 0.7 = 0.3.
        m_Params.tau1 = float(SampleInterval());
        m_Params.wt0 = 0.7f;
        const SFitOutcome two = FitWithRetries(log.get());
        if (m_nLogPress == 2) {
            cancelled = true;
            break;
        }
        if (m_nLogPress == 1) {   // the trace is left as it is
            add("user skipped\r\n");
            continue;
        }
        double bic2 = 0.0;
        if (two.result == EFitResult::Failed) {
            add("failed to converge\t\t");
        } else {
            bic2 = CalcBIC();
            add(StrFormat("%.2lf\t%s%d\t", bic2, m_State.iterDone == m_Fit.maxIter ? "max " : "", m_State.iterDone));
        }
        // The lower BIC wins. With 5210 for the first fit, a second at 5204 is kept and one at
        // 5216 is dropped. After a failed second fit, bic2 is just its initial 0 and is not
        // compared.
        if (two.result == EFitResult::Failed || bic2 > bic1) m_Params = kept;   // a tie keeps two exponentials
        // Results wait here until the loop ends, so a cancelled batch leaves the document
        // unchanged. List numbers start at 1 and the keys at 0.
        done[n - 1] = MakeDriftFreeTrace();
        add(StrFormat("exp %d\r\n", m_Params.model == 1 ? 2 : 1));
        report +=
            m_Params.model == 1
                ? StrFormat("Trace %d: double exponential\r\n\tV0 = %f\tVinf = %f\ttau1 = %f\tw1 = %f\ttau2 = %f\r\n",
                            n, m_Params.v0, m_Params.vinf, m_Params.tau0, m_Params.wt0, m_Params.tau1)
                : StrFormat("Trace %d: single exponential\r\n\tV0 = %f\tVinf = %f\ttau = %f\r\n", n, m_Params.v0,
                            m_Params.vinf, m_Params.tau0);
    }
    m_Fit.maxIter = maxIter;
    UpdateData(false);
    if (cancelled) return;   // nothing is written
    // The log stays up for reading until the user closes it, and is destroyed before the write
    // begins.
    log->WaitForClose();
    log.reset();
    // If no trace was fitted, the dialog stays open.
    if (done.empty()) return;
    Write(std::move(done),
          StrFormat("Remove Exponential Drift: %s\r\nFit Start time\t%f\tFit End time\t%f\r\n",
                    DriftModeText(m_nTraceMode), m_Fit.fitStart, m_Fit.fitEnd) +
              report,
          true);
    accept();
}
