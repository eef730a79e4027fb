/*
 * Fits an equation in t with parameters a to h to one trace of the active view, draws data and
 * curve together, and can subtract the curve from the recording. LoadData takes the region from
 * the view and sizes m_Data, RefreshData fills it, OnCurveFit fits to it and OnSubtract passes the
 * corrected trace to RunTransform. Drawing, residuals, subtraction and copied text share
 * EvaluateAt, which loads m_Params into the parser and counts time from the start of the region.
 * Edits go through UpdateData(true) before use, and new data, equations or parameters clear
 * m_State, whose figures belong to an earlier fit.
 */
#include "fitting/CurveFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "doc/DataDoc.h"
#include "fitting/EquationFit.h"
#include "fitting/FittedTraceFile.h"
#include "graphs/GraphCopyButton.h"
#include "kit/EditEnter.h"
#include "kit/SpinButton.h"
#include "numerics/EquationParser.h"
#include "numerics/Random.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "transforms/TransformRunner.h"
#include "view/Skelmora.h"

const char* const kCurveFitNeedsViewText = "Curve fitting requires an active view.";
const char* const kCurveFitTooFewPointsText = "Not enough data points between cursors";

namespace {

// The drawing area: the dialog paints it.
class CCurveFitArea : public QWidget {
public:
    explicit CCurveFitArea(CCurveFit& dlg) : QWidget(&dlg), m_Dlg(dlg)
    {
        setMinimumSize(360, 180);
        // Without tracking, Qt sends move events only while a button is held, and the X and Y
        // readouts would not follow a plain hover.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_Dlg.DrawGraph(painter, rect());
    }
    void mouseMoveEvent(QMouseEvent* e) override { m_Dlg.ShowMousePos(e->position().toPoint()); }
    // The point (-1, -1) lies outside the plot rectangle, so ShowMousePos clears both readouts.
    void leaveEvent(QEvent*) override { m_Dlg.ShowMousePos(QPoint(-1, -1)); }

private:
    CCurveFit& m_Dlg;
};

QString CurveFitNum(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

}   // namespace

CCurveFit::CCurveFit(QWidget* parent)
    : CExTooltipDialog(parent), m_pParser(std::make_unique<numerics::EquationParser>())
{
    setWindowTitle(tr("Curve Fit"));
    // The dialog deletes itself when closed, so it has to be created on the heap and nobody may
    // keep using a pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Gives the parser a valid state with eight parameters until LoadData supplies the real sample
    // interval and equation.
    m_pParser->SetEquation(8, 1.0, "0");
    auto* top = new QVBoxLayout(this);
    m_pGraph = new CCurveFitArea(*this);
    top->addWidget(m_pGraph, 1);

    auto make = [](QWidget* p) { return new CEditEnter(p); };
    auto label = [](QWidget* p) {
        auto* l = new QLabel(p);
        l->setMinimumWidth(90);
        return l;
    };
    auto* eq = new QGroupBox(tr("Equation (t in ms; parameters a to h)"), this);
    m_pEquation = make(eq);
    // Each row entry joins a caption, a control and a tooltip, plus a binding to a member where
    // the control takes input. The bindings gather in m_Form, and DoDataExchange runs them;
    // entries without one are labels that other methods fill.
    CDlgForm(*this, eq, &m_Form)
        .Row({{"Equation:", m_pEquation, "Enter arithmetic expression defining function to which to fit data. ",
               FormText(m_Equation), 7}});
    auto* params = new QGroupBox(tr("Parameters"), this);
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (int i = 0; i < 8; ++i) m_pParams[std::size_t(i)] = make(params);
    const char* paramTip = "Enter estimate for equation parameter. Updates as fitting progresses.";
    CDlgForm pf(*this, params, &m_Form);
    pf.Row({{names[0], m_pParams[0], paramTip, FormDouble(m_Params[0])},
            {names[1], m_pParams[1], paramTip, FormDouble(m_Params[1])},
            {names[2], m_pParams[2], paramTip, FormDouble(m_Params[2])},
            {names[3], m_pParams[3], paramTip, FormDouble(m_Params[3])}});
    pf.Row({{names[4], m_pParams[4], paramTip, FormDouble(m_Params[4])},
            {names[5], m_pParams[5], paramTip, FormDouble(m_Params[5])},
            {names[6], m_pParams[6], paramTip, FormDouble(m_Params[6])},
            {names[7], m_pParams[7], paramTip, FormDouble(m_Params[7])}});

    auto* settings = new QGroupBox(tr("Fit"), this);
    m_pTrace = make(settings);
    m_pDataSD = make(settings);
    m_pNoise = make(settings);
    m_pMaxIter = make(settings);
    m_pStep = make(settings);
    m_pConv = make(settings);
    m_pTestT = make(settings);
    m_pIterDone = label(settings);
    m_pRms = label(settings);
    m_pPValue = label(settings);
    m_pDelta = label(settings);
    m_pTestResult = label(settings);
    m_pResidSD = label(settings);
    m_pBIC = label(settings);
    m_pNumPoints = label(settings);
    m_pMouseX = label(settings);
    m_pMouseY = label(settings);
    CDlgForm(*this, settings, &m_Form)
        .Row({{"Trace", m_pTrace, "Enter ID of data trace.",
               // 1 to the recording's traces
               [this](CDataExchange* pDX, QWidget* c) {
                   // The limit is read at each exchange because m_NumTraces changes with the
                   // recording. A count of 0 still gives the valid range 1 to 1.
                   DDX_Text(pDX, qobject_cast<QLineEdit*>(c), m_Trace);
                   DDV_MinMaxInt(pDX, c, m_Trace, 1, std::max(1, m_NumTraces));
               }},
              {"Data SD", m_pDataSD, "Enter standard deviation of data. Use 1 if unknown.",
               FormDouble(m_DataSD, 1e-5, 1e10)},
              {"+ noise", m_pNoise, "Add a normally-distributed random number with this SD to each data point",
               FormFloat(m_NoiseSD, 0.0f, 1e10f)},
              {"n pts", m_pNumPoints, "Number of data points in the analysis region"}})
        .Row({{"Max iter", m_pMaxIter,
               "Enter maximum number of iterations that will be performed before process stops to allow review.",
               FormInt(m_MaxIter, 1, 500)},
              {"Step size", m_pStep,
               "Enter relative size of steps taken in fitting equation to data.  Small values work slower but may "
               "ensure convergence.",
               FormDouble(m_StepSize, 0.001, 1.0)},
              {"Convg crit (%)", m_pConv,
               "Enter convergence criterion as maximum allowed percentage change in any parameter between iterations.",
               FormDouble(m_ConvCrit, 1e-8, 0.1)},
              {"iter done", m_pIterDone, "Shows progress (number of iterations) in fit process."}})
        .Row({{"RMS", m_pRms,
               "Shows measure of goodness-of-fit between data and model.  DEPENDS on reasonably accurate estimate of "
               "SD."},
              {"p value", m_pPValue,
               "Shows probability that deviations of data from model could have arisen by chance if model correct"},
              {"delta %", m_pDelta,
               "Tracks progress towards convergence by showing largest percentage change in any parameter between "
               "successive iterations. "},
              {"SD re fit", m_pResidSD, "SD of residuals (= SD of data if good fit)"}})
        .Row({{"Test t", m_pTestT, "t (time) value for test calculation", FormDouble(m_TestT)},
              {"=", m_pTestResult, "Result of test calculation"},
              {"BIC", m_pBIC, "Bayesian Information Criterion; lower values indicate a better relative fit"}})
        .Row({{"X", m_pMouseX, "X (time) value of mouse location within graph"},
              {"Y", m_pMouseY, "Y value of mouse location within graph"}});

    m_pWriteNew = new QCheckBox(tr("Write new file"), this);
    m_pAddTrace = new QCheckBox(tr("Add trace"), this);
    m_Form.Add(m_pWriteNew, FormCheck(m_bWriteNewFile));
    m_Form.Add(m_pAddTrace, FormCheck(m_bAddTrace));
    AddToolTip(m_pWriteNew, tr("After subtracting, write the transformed data to a new file."));
    AddToolTip(m_pAddTrace,
               tr("Check to add the transformed trace as an additional trace below the source, uncheck to replace the "
                  "source."));
    m_pEscNote = new QLabel(tr("ESC to quit"), this);
    m_pEscNote->hide();
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_pWriteNew);
    checks->addWidget(m_pAddTrace);
    checks->addWidget(m_pEscNote);
    checks->addStretch(1);

    auto* buttons = new QHBoxLayout;
    FormButtonRow(
        *this, this, buttons,
        {FormButton("Curve fit", "Click to start curve fitting process.", [this] { OnCurveFit(); }),
         FormButton("Details", "Click for detailed breakdown of parameters of fitted curve. ", [this] { OnDetails(); }),
         FormButton("Test calc", "Calculate the equation for time 'Test t' with the current parameters",
                    [this] { OnTestCalc(); }),
         FormButton("1s", "Set all parameters to 1", [this] { OnSetParamsToOne(); }),
         FormButton("Revert", "Restore parameter values to those before the most recent attempted Fit",
                    [this] { OnRevert(); }),
         FormButton("Reload", "Reload data from file", [this] { LoadData(); }),
         FormButton("Subtract", "Subtract the fitted curve from the data.", [this] { OnSubtract(); }),
         FormButton("OK", "Close dialog.", [this] { accept(); })});
    auto* copy = new CGraphCopyButton(this);
    copy->setObjectName(QStringLiteral("copy"));
    AddToolTip(copy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    connect(copy, &CGraphCopyButton::CopyCommand, this, &CCurveFit::OnCopyMenu);
    // Inserting before the last item puts the copy button ahead of the one that ends the row.
    buttons->insertWidget(buttons->count() - 1, copy);
    auto* spin = new CSpinButton(m_pTrace);
    spin->setObjectName(QStringLiteral("traceSpin"));
    AddToolTip(spin, tr("Increment or decrement ID of data trace."));
    connect(spin, &CSpinButton::DeltaPos, this, &CCurveFit::OnTraceSpin);
    top->addWidget(eq);
    top->addWidget(params);
    top->addWidget(settings);
    top->addLayout(checks);
    top->addLayout(buttons);

    connect(m_pEquation, &CEditEnter::KillFocus, this, [this] { OnEquationChanged(); });
    for (CEditEnter* e : m_pParams) connect(e, &CEditEnter::KillFocus, this, [this] { OnParamChanged(); });
    connect(m_pTrace, &CEditEnter::KillFocus, this, [this] { OnTraceChanged(); });
    connect(m_pNoise, &CEditEnter::KillFocus, this, [this] { OnNoiseChanged(); });
    connect(m_pTestT, &CEditEnter::KillFocus, this, [this] { OnTestTChanged(); });
    // Focus can leave without an edit, so the old criterion is compared with the new one. Only a
    // real change discards the iteration figures; the data and parameters stay.
    connect(m_pConv, &CEditEnter::KillFocus, this, [this] {
        const double old = m_ConvCrit;
        if (UpdateData(true) && old != m_ConvCrit) ResetIterStuff();
    });
}

CCurveFit::~CCurveFit()
{
    // Takes the dialog off the window list so that the list does not keep a pointer to a destroyed
    // object.
    AnalysisWindows().Unregister(this);
}

bool CCurveFit::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AnalysisWindows().Register(EAnalysisWnd::CurveFit, this);
    // Fills the controls from the members before LoadData, so that a later UpdateData(true) reads
    // real values and not empty edits.
    UpdateData(false);
    LoadData();
    std::string message;
    m_pParser->SetEquationText(m_Equation);
    // This check also sets m_NumParams, the number of parameters a fit will vary, so it is needed
    // even for an equation the user never edits.
    if (!CheckFitEquation(*m_pParser, "t", m_NumParams, message) && !message.empty())
        Host().MessageBox(message, MB_ICONEXCLAMATION);
    return true;
}

void CCurveFit::DoDataExchange(CDataExchange* pDX)
{
    m_Form.Run(pDX);
    // The result labels have no form bindings, so every transfer to the controls has to refresh
    // them here.
    if (!pDX->m_bSaveAndValidate) ShowResults();
}

void CCurveFit::ShowResults()
{
    m_pIterDone->setText(QString::number(m_State.iterDone));
    m_pRms->setText(CurveFitNum(m_State.rms, 6));
    m_pPValue->setText(CurveFitNum(m_State.pValue, 6));
    m_pDelta->setText(CurveFitNum(m_State.deltaPct, 6));
    m_pNumPoints->setText(QString::number(m_Data.size()));
}

void CCurveFit::ResetIterStuff()
{
    m_State.Reset();
    ShowResults();
}

// Index 0 is a and index 7 is h, in m_Params as well as in the parser's values.
void CCurveFit::ParamsToParser()
{
    for (int i = 0; i < 8; ++i) m_pParser->m_Values[i] = m_Params[std::size_t(i)];
}

// Copies all eight parameters on each call, so the curve follows m_Params with no separate update
// step. A failed evaluation is reported through the parser's GetError(), which callers must check
// before they trust the number.
double CCurveFit::EvaluateAt(double t)
{
    ParamsToParser();
    m_pParser->m_Time = t;
    return m_pParser->EvaluateAndReport();
}

void CCurveFit::CheckChangeView()
{
    CSkelmora* view = GetActiveSkelmora();
    // Reloading replaces parameter a and clears the fit figures, so activating the view that is
    // already in use must leave everything alone.
    if (view != m_pView) {
        m_pView = view;
        LoadData();
    }
}

void CCurveFit::ViewActivated(ITraceView*)
{
    CheckChangeView();
}

void CCurveFit::ViewChangedHorzDisp(ITraceView*)
{
    // Without two cursors the region is the displayed time window, so scrolling or zooming in time
    // changes which samples are fitted.
    LoadData();
}

void CCurveFit::ViewChangedVertDisp(ITraceView*)
{
    // The vertical range affects only the drawing, which reads the axis limits each time it
    // paints, so the data and the fit can stay.
    m_pGraph->update();
}

void CCurveFit::CursorsChanged(ITraceView*)
{
    LoadData();
}

// Finds the samples to fit as a start index and a count, and returns false for fewer than four
// points. Both outputs are written even then. Cursors win over the displayed window, and they may
// stand in either order, because the smaller time becomes the start.
bool CCurveFit::RegionOfView(CSkelmora& view, int& start, int& n) const
{
    CDataDoc* doc = view.GetDocument();
    int end = 0;
    if (view.GetNumVertCursors() >= 2) {
        const double a = view.GetVertCursorTime(0), b = view.GetVertCursorTime(1);
        start = doc->TimeToSample(std::min(a, b));
        // The end is exclusive here: cursors at samples 100 and 250 give 150 points, 100 to 249.
        end = doc->TimeToSample(std::max(a, b));
    } else {
        const CTimeWindow w = view.GetTimeWindow();
        start = doc->TimeToSample(w.start);
        // The extra 1 takes in the last displayed sample: a window from sample 100 to 250 gives
        // 151 points.
        end = doc->TimeToSample(w.end) + 1;
    }
    start = std::clamp(start, 0, doc->GetNumSamples(0));
    // Using start as the lower bound keeps the count from going negative when the region lies
    // beyond the recording.
    end = std::clamp(end, start, doc->GetNumSamples(0));
    n = end - start;
    return n >= 4;
}

// Starts over from the active view: region, buffer size, sample interval and then the samples
// through RefreshData. With no active view, m_Data stays empty and the graph shows its "no data
// file" text.
void CCurveFit::LoadData()
{
    m_Data.clear();
    m_pView = GetActiveSkelmora();
    if (!m_pView) {
        m_pGraph->update();
        return;
    }
    CDataDoc* doc = m_pView->GetDocument();
    m_NumTraces = doc->GetNumTraces();
    // The newly active recording may have fewer traces than the last one, so an ID that no longer
    // exists falls back to the first trace.
    if (m_Trace > m_NumTraces) m_Trace = 1;
    int n = 0;
    if (!RegionOfView(*m_pView, m_RegionStart, n)) {
        Host().MessageBox(kCurveFitTooFewPointsText, MB_ICONEXCLAMATION);
        // The empty buffer tells callers that nothing was loaded: OnCurveFit tests for it after a
        // reload. close() deletes the dialog through the event loop, so the calling method still
        // gets to return.
        m_Data.clear();
        close();
        return;
    }
    m_Data.resize(std::size_t(n));
    m_pParser->SetEquation(8, doc->GetSampleInterval(), m_Equation);
    RefreshData();
}

// Rereads the samples for the region already set and prepares a fresh start for the fit. LoadData
// must have set m_RegionStart and the size of m_Data before this.
void CCurveFit::RefreshData()
{
    m_pTestResult->clear();
    if (!m_pView) {
        Host().MessageBox(kCurveFitNeedsViewText, MB_ICONSTOP);
        return;
    }
    CDataDoc* doc = m_pView->GetDocument();
    // The dialog counts traces from 1 and the document from 0.
    const int trace = std::clamp(m_Trace - 1, 0, doc->GetNumTraces() - 1);
    if (!m_Data.empty()) doc->ReadSamples(trace, m_RegionStart, int(m_Data.size()), m_Data.data());
    // Noise goes onto samples that were just reread, so repeated calls do not pile it up; each
    // call draws new random values.
    if (m_NoiseSD > 0.0f)
        for (float& v : m_Data) v += m_NoiseSD * numerics::RandomNormalFloat();
    ResetIterStuff();
    // Parameter a starts at the middle of the visible axis: a range of -20 to 100 gives 40. This
    // replaces an entered or fitted a on every refresh, while b to h keep their values.
    m_Params[0] = (m_pView->GetTraceAxisMax(trace) + m_pView->GetTraceAxisMin(trace)) / 2.0;
    UpdateData(false);
    m_pGraph->update();
}

void CCurveFit::OnTraceChanged()
{
    const int old = m_Trace;
    // Leaving the edit without a change must not reload, since that would throw away parameter a
    // and the fit figures.
    if (UpdateData(true) && old != m_Trace) RefreshData();
}

void CCurveFit::OnNoiseChanged()
{
    const float old = m_NoiseSD;
    if (UpdateData(true) && old != m_NoiseSD) RefreshData();
}

// Accepts a new equation only if it both parses and passes the check for fitting; otherwise the
// member, the parser and the edit all go back to the old text.
void CCurveFit::OnEquationChanged()
{
    const std::string old = m_Equation;
    if (!UpdateData(true)) return;
    // Lower case comes before the comparison, so "A*T" typed over "a*t" counts as unchanged and
    // only the edit is rewritten. The unsigned char parameter matters because std::tolower is
    // undefined for negative values.
    std::transform(m_Equation.begin(), m_Equation.end(), m_Equation.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (m_Equation == old) {
        UpdateData(false);
        return;
    }
    m_pTestResult->clear();
    std::string message;
    int np = 0;
    const bool set = m_pParser->SetEquationText(m_Equation);
    if (!set || !CheckFitEquation(*m_pParser, "t", np, message)) {
        // If the text did not parse, the parser holds the reason; if it parsed but cannot be
        // fitted, the check's message does.
        const std::string& error = set ? message : m_pParser->GetError();
        if (!error.empty()) Host().MessageBox(error, set ? MB_ICONEXCLAMATION : MB_ICONSTOP);
        m_Equation = old;
        m_pParser->SetEquationText(old);
        UpdateData(false);
        return;
    }
    // Stored only after acceptance, so a rejected equation leaves the parameter count matching the
    // one still in use.
    m_NumParams = np;
    ResetIterStuff();
    UpdateData(false);
    m_pGraph->update();
}

void CCurveFit::OnParamChanged()
{
    if (!UpdateData(true)) return;
    m_pTestResult->clear();
    // Hand-entered parameters no longer match the RMS, p value and iteration count of the last
    // fit, so those are cleared.
    ResetIterStuff();
    m_pGraph->update();
}

void CCurveFit::OnTestCalc()
{
    if (!UpdateData(true)) return;
    // The entered t is used directly as curve time, so 0 means the start of the fitted region and
    // not the start of the recording.
    const double v = EvaluateAt(m_TestT);
    if (!m_pParser->GetError().empty()) Host().MessageBox(m_pParser->GetError(), MB_ICONSTOP);
    m_pTestResult->setText(CurveFitNum(v, 5));
}

void CCurveFit::OnSetParamsToOne()
{
    m_Params.fill(1.0);
    ResetIterStuff();
    UpdateData(false);
    m_pTestResult->clear();
    m_pGraph->update();
}

void CCurveFit::OnRevert()
{
    // m_Revert is filled when a fit starts, so this brings back the starting values of the latest
    // attempt, whether it converged, was stopped or failed.
    m_Params = m_Revert;
    ResetIterStuff();
    UpdateData(false);
    m_pTestResult->clear();
    m_pGraph->update();
}

void CCurveFit::OnDetails()
{
    Host().ShowReport("Results", m_State.report);
}

void CCurveFit::keyPressEvent(QKeyEvent* e)
{
    // During a fit, Escape only raises the flag that the fit's callback returns. Without the early
    // return, the key would go on to the dialog's ordinary handling.
    if (m_bFitting && e->key() == Qt::Key_Escape) {
        m_bStop = true;
        return;
    }
    CExTooltipDialog::keyPressEvent(e);
}

// Runs the fit in the calling thread and keeps the window alive from a callback after each
// iteration. Since that callback processes events, a second click can arrive while a fit is
// running, and m_bFitting turns it away.
void CCurveFit::OnCurveFit()
{
    if (m_bFitting || !UpdateData(true)) return;
    if (!m_pView) {
        Host().MessageBox(kCurveFitNeedsViewText, MB_ICONSTOP);
        return;
    }
    int start = 0, n = 0;
    // Reloads if the view's region no longer matches the loaded one. This has to precede saving
    // m_Revert, because a reload changes parameter a.
    if (RegionOfView(*m_pView, start, n) && (start != m_RegionStart || n != int(m_Data.size()))) LoadData();
    if (m_Data.empty()) return;
    m_Revert = m_Params;
    const double dt = m_pView->GetDocument()->GetSampleInterval();
    SFitData fitData;
    fitData.y = m_Data.data();
    fitData.n = int(m_Data.size());
    fitData.dt = dt;
    fitData.sigma = m_DataSD;
    ParamsToParser();
    // The fit works on a copy of the leading parameters only: with m_NumParams at 3 it varies a, b
    // and c, and d to h keep their values.
    std::vector<double> p(m_Params.begin(), m_Params.begin() + m_NumParams);
    SFitControl control;
    control.maxIter = m_MaxIter;
    control.convergencePct = m_ConvCrit;
    control.step = m_StepSize;
    QElapsedTimer polled;
    polled.start();
    // p is shared by reference with the running fit, so each iteration's values reach m_Params at
    // once. Redrawing waits until 100 ms have passed: 500 iterations of 1 ms each cause about five
    // redraws, not 500. repaint() draws immediately, and processEvents() lets a pressed Escape
    // reach keyPressEvent.
    control.afterIteration = [&](int) {
        std::copy(p.begin(), p.end(), m_Params.begin());
        if (polled.elapsed() >= 100) {
            polled.restart();
            UpdateData(false);
            m_pGraph->repaint();
            QApplication::processEvents();
        }
        return m_bStop;
    };
    m_bFitting = true;
    // Cleared for each run, or an Escape from an earlier fit would stop this one after its first
    // iteration.
    m_bStop = false;
    m_pEscNote->show();
    const SFitOutcome out =
        RunLeastSquaresFit(MakeEquationModel(*m_pParser, m_NumParams), fitData, p, control, m_State);
    m_pEscNote->hide();
    m_bFitting = false;
    // Takes over the final values, which the residuals below need because EvaluateAt reads
    // m_Params.
    std::copy(p.begin(), p.end(), m_Params.begin());
    // Only a failed fit restores the starting parameters; any other outcome, including a stop by
    // the user, keeps the values reached.
    if (out.result == EFitResult::Failed) {
        m_Params = m_Revert;
        UpdateData(false);
        m_pGraph->update();
        Host().MessageBox(out.error, MB_ICONEXCLAMATION);
        return;
    }
    // Residual SD and the information criterion at the fitted parameters.
    std::vector<float> resid(m_Data.size());
    // ssr sums squares about zero for the information criterion, while var is taken about the mean
    // residual with n - 1 as divisor. Residuals of 1 and 3 give ssr 10, mean 2 and var 2, shown as
    // an SD of 1.41.
    double ssr = 0.0;
    for (std::size_t i = 0; i < m_Data.size(); ++i) {
        resid[i] = float(double(m_Data[i]) - EvaluateAt(double(i) * dt));
        ssr += double(resid[i]) * double(resid[i]);
    }
    double mean = 0.0, var = 0.0;
    for (float r : resid) mean += r;
    mean /= double(resid.size());
    for (float r : resid) var += (r - mean) * (r - mean);
    var = resid.size() > 1 ? var / double(resid.size() - 1) : 0.0;
    m_pResidSD->setText(CurveFitNum(std::sqrt(var), 2));
    m_pBIC->setText(CurveFitNum(BayesInformationCriterion(ssr, int(m_Data.size()), m_NumParams), 0));
    UpdateData(false);
    m_pGraph->update();
}

void CCurveFit::OnSubtract()
{
    if (!UpdateData(true)) return;
    if (!m_pView || m_Data.empty()) {
        Host().MessageBox(kCurveFitNeedsViewText, MB_ICONSTOP);
        return;
    }
    CDataDoc* doc = m_pView->GetDocument();
    const int trace = std::clamp(m_Trace - 1, 0, doc->GetNumTraces() - 1);
    const int total = doc->GetNumSamples(0);
    // The recorded samples less the curve: the test noise of the loaded values stays out of the file.
    std::vector<float> samples(std::size_t(std::max(total, 0)));
    if (total > 0) doc->ReadSamples(trace, 0, total, samples.data());
    const double dt = doc->GetSampleInterval();
    // Point i of the loaded region is sample m_RegionStart + i of the trace, so only the region
    // changes and the rest is written back as read. The test against total keeps the index inside
    // the buffer if the recording is now shorter than the region.
    for (std::size_t i = 0; i < m_Data.size() && m_RegionStart + int(i) < total; ++i) {
        const double f = EvaluateAt(double(i) * dt);
        // An evaluation error ends the whole operation before RunTransform, so no partly
        // subtracted trace is written.
        if (!m_pParser->GetError().empty()) {
            Host().MessageBox(m_pParser->GetError(), MB_ICONSTOP);
            return;
        }
        float& s = samples[std::size_t(m_RegionStart) + i];
        s = s - float(f);
    }
    CFittedTracesSettings settings("CCurveFit", "Subtract fitted curve");
    settings.m_Traces[trace] = std::move(samples);
    settings.m_AddMode = m_bAddTrace != 0;
    settings.m_WriteNewFile = m_bWriteNewFile;
    settings.m_History = "Subtracted fitted curve\r\n";
    m_pView = nullptr;   // the run may close the document and its views
    RunTransform(doc, settings, {doc->GetPathName()});
    // With m_pView now null, any active view counts as a change and is loaded; if none is active,
    // the dialog stays without data.
    CheckChangeView();
}

// Paints the data in black and the curve in red, both for the area on screen and for the copy
// commands. It also records the vertical range for ShowMousePos, so the mouse readout depends on a
// previous paint.
void CCurveFit::DrawGraph(QPainter& painter, const QRect& full)
{
    const QRect r = full.adjusted(1, 1, -2, -2);
    painter.fillRect(full, Qt::white);
    painter.drawRect(r.adjusted(-1, -1, 1, 1));
    if (!m_pView || m_Data.size() < 2) {
        painter.drawText(r.left() + 10, r.top() + 20, QStringLiteral("no data file"));
        return;
    }
    CDataDoc* doc = m_pView->GetDocument();
    const int trace = std::clamp(m_Trace - 1, 0, doc->GetNumTraces() - 1);
    double hi = m_pView->GetTraceAxisMax(trace), lo = m_pView->GetTraceAxisMin(trace);
    // Leaves a fifteenth of the range free above and below: an axis from 0 to 150 is drawn from
    // -10 to 160.
    const double margin = (hi - lo) / 15.0;
    hi += margin;
    lo -= margin;
    m_GraphMax = hi;
    m_GraphMin = lo;
    // Stops before y() would divide by a zero range; written as a negation, it also catches NaN
    // limits.
    if (!(hi > lo)) return;
    painter.setClipRect(r);
    // n points have n - 1 gaps, so 101 points on a width of 500 pixels lie 5 apart. The size test
    // above rules out a division by zero.
    const double xStep = double(r.width()) / double(m_Data.size() - 1);
    // Pixel rows grow downwards, so the value is subtracted from the bottom edge: lo lands on the
    // bottom and hi at the top.
    auto y = [&](double v) { return r.bottom() - numerics::RoundToInt((v - lo) * r.height() / (hi - lo)); };
    QPolygon points, fit;
    const double dt = doc->GetSampleInterval();
    bool fitOk = true;   // a parser error leaves the curve out from there on
    for (std::size_t i = 0; i < m_Data.size(); ++i) {
        const int x = r.left() + numerics::RoundToInt(double(i) * xStep);
        points << QPoint(x, y(m_Data[i]));
        if (!fitOk) continue;
        const double f = EvaluateAt(double(i) * dt);
        fitOk = m_pParser->GetError().empty();
        // Limits far-off values to ten ranges beyond the plot, so the conversion to int cannot
        // overflow; the clip rectangle hides that part anyway. Infinite and NaN values are left
        // out, and the line joins their neighbours.
        if (fitOk && std::isfinite(f)) fit << QPoint(x, y(std::clamp(f, lo - 10 * (hi - lo), hi + 10 * (hi - lo))));
    }
    painter.setPen(Qt::black);
    painter.drawPolyline(points);
    if (fit.size() > 1) {
        painter.setPen(QColor(255, 0, 0));
        painter.drawPolyline(fit);
    }
}

void CCurveFit::OnTraceSpin(int delta)
{
    if (!UpdateData(true)) return;
    const int trace = std::clamp(m_Trace + delta, 1, std::max(m_NumTraces, 1));
    // At either end of the range the step changes nothing, and returning here keeps the current
    // fit.
    if (trace == m_Trace) return;
    m_Trace = trace;
    m_pTestResult->clear();
    RefreshData();
}

void CCurveFit::OnTestTChanged()
{
    // Recalculates only when a result is already showing, so entering a time before the first test
    // calculation displays nothing.
    if (m_pTestResult->text().isEmpty() || !UpdateData(true)) return;
    OnTestCalc();
}

// Turns a mouse position into time and value using the same inset rectangle as DrawGraph. 200
// points at 0.5 ms span 100 ms, so a quarter of the way across reads 25.00. The bottom edge reads
// m_GraphMin from the last paint.
void CCurveFit::ShowMousePos(const QPoint& pos)
{
    const QRect r = m_pGraph->rect().adjusted(1, 1, -2, -2);
    if (!m_pView || m_Data.size() < 2 || !r.contains(pos) || r.width() < 1 || r.height() < 1) {
        m_pMouseX->clear();
        m_pMouseY->clear();
        return;
    }
    const double duration = double(m_Data.size()) * m_pView->GetDocument()->GetSampleInterval();
    m_pMouseX->setText(CurveFitNum(duration * (pos.x() - r.left()) / r.width(), 2));
    m_pMouseY->setText(CurveFitNum(m_GraphMin + (m_GraphMax - m_GraphMin) * (r.bottom() - pos.y()) / r.height(), 3));
}

// Gives one tab-separated line per loaded point with the curve first and the data second. The data
// column comes from m_Data, so it includes any noise added for testing.
std::string CCurveFit::GetGraphDataText()
{
    if (!m_pView) {
        Host().MessageBox(kCurveFitNeedsViewText, MB_ICONSTOP);
        return {};
    }
    const double dt = m_pView->GetDocument()->GetSampleInterval();
    std::string text = "fit\tdata\n";
    for (std::size_t i = 0; i < m_Data.size(); ++i)
        text += StrFormat("%lf\t%f\n", EvaluateAt(double(i) * dt), double(m_Data[i]));
    return text;
}

// Graph and text are passed as callbacks, so each is produced from the current data when the
// chosen command asks for it.
void CCurveFit::OnCopyMenu(int id)
{
    // The area's pixels hold the graph with its frame.
    RunPaintedCopyCommand(
        m_pGraph, m_pGraph->rect(), [this](QPainter& p) { DrawGraph(p, m_pGraph->rect()); }, id,
        [this] { return GetGraphDataText(); });
}
