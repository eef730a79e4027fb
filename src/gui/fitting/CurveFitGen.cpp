/*
 * Fits a typed equation in x to XY points by least squares and draws the points, the fitted values
 * and an optional smooth curve in one graph. UpdateData moves the boxes' text into the members,
 * and the parser is given the parameters from m_Params before it evaluates. ShowFitCurve refills
 * m_YFit and rebuilds the graph, and the BIC and the residual SD are computed from m_YFit as the
 * last redraw left it. A fit first saves the parameters for Revert, then writes them back to the
 * window after each iteration and leaves its figures in m_State.
 */
#include "fitting/CurveFitGen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/NumberText.h"
#include "fitting/EquationFit.h"
#include "fitting/GeneralCurveFit.h"
#include "graphs/XYGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "numerics/EquationParser.h"
#include "platform/Host.h"

// The parser knows every function of the program's equations, "cbrt" and "gamma" among them.
CCurveFitGen::CCurveFitGen(QWidget* parent)
    : CXYGraphDlgBase(parent), m_pParser(std::make_unique<numerics::EquationParser>(8, 1.0, m_Equation))
{
    setWindowTitle(tr("Non_Linear Curve Fit"));
    // One point at the origin gives the first curve and BIC something to work on before data are
    // loaded. With the default equation "a + x" and a = 1 the fitted value there is 1, so the
    // residual is -1.
    m_X = {0.0};
    m_Y = {0.0};
    auto* column = new QVBoxLayout;
    ControlsLayout()->addLayout(column);
    auto* box = new QGroupBox(tr("a - h = parameters to fit (use consecutive tokens), x = x variable in equation "
                                 "y = f(x,a,b...)"),
                              this);
    column->addWidget(box);
    auto edit = [box] { return new CEditEnter(box); };
    // The results show up to 15 significant digits: each box holds the longest such number whole,
    // so that a result after a fit is never cut by the caption beside it.
    auto label = [box] {
        auto* l = new QLabel(box);
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("-8.88888888888888e-888")) + 4);
        return l;
    };
    m_pEquation = edit();
    for (CEditEnter*& e : m_pParams) e = edit();
    m_pDataSD = edit();
    m_pMaxIter = edit();
    m_pStep = edit();
    m_pConv = edit();
    m_pTestX = edit();
    m_pIterDone = label();
    m_pRms = label();
    m_pDelta = label();
    m_pPValue = label();
    m_pBIC = label();
    m_pResidSD = label();
    m_pTestY = label();
    m_pContinuous = new QCheckBox(tr("Continuous fit curve"), box);
    m_pFitCurveColour = new CClrButton(tr("fit col"), box);
    m_pFitCurveColour->SetColour(0, m_FitCurveColour);
    // The form records in m_Form which member belongs to which control, and DoDataExchange runs
    // that list in both directions. Entries without a member are output labels, which the code
    // sets itself.
    CDlgForm form(*this, box, &m_Form);
    form.Row({{"Equation:", m_pEquation, "Equation in x with parameters a, b, c ... to fit", FormText(m_Equation), 7}});
    form.Row({{"a", m_pParams[0], nullptr, FormDouble(m_Params[0])},
              {"b", m_pParams[1], nullptr, FormDouble(m_Params[1])},
              {"c", m_pParams[2], nullptr, FormDouble(m_Params[2])},
              {"d", m_pParams[3], nullptr, FormDouble(m_Params[3])}});
    form.Row({{"e", m_pParams[4], nullptr, FormDouble(m_Params[4])},
              {"f", m_pParams[5], nullptr, FormDouble(m_Params[5])},
              {"g", m_pParams[6], nullptr, FormDouble(m_Params[6])},
              {"h", m_pParams[7], nullptr, FormDouble(m_Params[7])}});
    form.Row({{"Data SD", m_pDataSD, "Standard deviation of the data (weight of every point)",
               FormDouble(m_DataSD, 1e-5, 1e10)},
              {"Max iter", m_pMaxIter, "Maximum number of iterations", FormInt(m_MaxIter, 1, 500)},
              {"Step size", m_pStep, "Fraction of each Gauss-Newton step taken", FormDouble(m_StepSize, 0.001, 1.0)},
              {"Convg crit (%)", m_pConv, "Largest change of any parameter (%) that counts as converged",
               FormDouble(m_ConvCrit, 1e-8, 0.1)}});
    form.Row({{"iter done", m_pIterDone, "Iterations done in the last fit"},
              {"RMS", m_pRms, "RMS error of the last fit"},
              {"delta %", m_pDelta, "Largest change of a parameter in the last iteration (%)"},
              {"p value", m_pPValue, "Goodness-of-fit probability"}});
    form.Row({{"BIC", m_pBIC, "Bayesian Information Criterion; lower values indicate a better relative fit"},
              {"SD re fit", m_pResidSD, "SD of residuals (= SD of data if good fit)"},
              {"Test X", m_pTestX, "X value for the test calculation", FormDouble(m_TestX)},
              {"Y", m_pTestY, "Result of test calculation"}});
    form.Row({{nullptr, m_pContinuous, "Show Y fit as a continuous curve, else just at raw X values",
               FormCheck(m_bContinuous), 2},
              {nullptr, m_pFitCurveColour, "Colour of the continuous fit curve"}});
    auto* buttons = new QHBoxLayout;
    column->addLayout(buttons);
    FormButtonRow(
        *this, this, buttons,
        {FormButton("Curve fit", "Click to start curve fitting process.", [this] { OnCurveFit(); }),
         FormButton("Details", "Show the report of the last fit",
                    [this] { Host().ShowReport("Results", m_State.report); }),
         FormButton("Test calc", "Perform a test calculation with the specified X value", [this] { OnTestCalc(); }),
         FormButton("1s", "Set all parameters to 1", [this] { OnSetParamsToOne(); }),
         FormButton("Revert", "Restore parameter values to those before the most recent attempted Fit",
                    [this] { OnRevert(); })});
    ShowSortButton();
    // The equation is checked when its box is left and not at each keystroke, because a half-typed
    // equation would be refused.
    connect(m_pEquation, &CEditEnter::KillFocus, this, [this] { OnEquationChanged(); });
    for (CEditEnter* e : m_pParams)
        connect(e, &CEditEnter::KillFocus, this, [this] {
            // UpdateData overwrites m_Params, so the old values are kept for comparison. Leaving a
            // box unchanged, or with text that fails validation, must not void the results of the
            // last fit.
            const auto old = m_Params;
            if (!UpdateData(true) || old == m_Params) return;
            m_pTestY->clear();
            ResetFitResults();
            ShowFitCurve();
        });
    // The settings whose change voids the shown result.
    connect(m_pTestX, &CEditEnter::KillFocus, this, [this] {
        // The shown Y belongs to the old X, so it is cleared until the next test calculation. The
        // fit does not depend on this value and its results stay.
        const double old = m_TestX;
        if (UpdateData(true) && m_TestX != old) m_pTestY->clear();
    });
    connect(m_pConv, &CEditEnter::KillFocus, this, [this] {
        const double old = m_ConvCrit;
        if (UpdateData(true) && m_ConvCrit != old) ResetFitResults();
    });
    // The continuous curve spans the graph's x axis: it follows a new x range.
    connect(Graph(), &CXYGraph::XYGraphXRescaled, this, [this](int) {
        if (m_bContinuous) ShowFitCurve();
    });
    connect(AutoScaleXCheck(), &QCheckBox::clicked, this, [this](bool on) {
        // The base has set the graph's x auto-scaling: turned on, the axis goes back to the data.
        if (on && m_bContinuous) ShowFitCurve();
    });
    connect(m_pFitCurveColour, &QPushButton::clicked, this, [this] { OnFitCurveColour(); });
    connect(m_pContinuous, &QCheckBox::clicked, this, [this] {
        // The clicked state reaches m_bContinuous through UpdateData, so this must come before
        // ShowFitCurve tests it.
        UpdateData(true);
        ShowFitCurve();
    });
}

// Defined here because the header only forward-declares the parser, and unique_ptr needs the
// complete type to delete it.
CCurveFitGen::~CCurveFitGen() = default;

bool CCurveFitGen::OnInitDialog()
{
    CXYGraphDlgBase::OnInitDialog();
    // The curve comes before the BIC because CalcBIC compares the data with m_YFit, which
    // ShowFitCurve fills.
    ShowFitCurve();
    m_pBIC->setText(QString::number(CalcBIC(), 'f', 0));
    return true;
}

// The fitted values are matched to the points by index, so after the points change places they are
// worked out again. The parameters are the same, and the results of the fit stay.
void CCurveFitGen::OnBnClickedSort()
{
    SortByX();
    ShowFitCurve();
}

void CCurveFitGen::DoDataExchange(CDataExchange* pDX)
{
    CXYGraphDlgBase::DoDataExchange(pDX);
    m_Form.Run(pDX);
    // The result labels are not bound in m_Form, so they are refreshed here whenever the members
    // are written to the controls. Reading the controls leaves them alone.
    if (!pDX->m_bSaveAndValidate) ShowResults();
}

void CCurveFitGen::ShowResults()
{
    // As the window's other numbers: up to 15 significant digits ("-1" before a fit); the p value is
    // kept in single precision and shows as the decimal that float stands for.
    auto text = [](double v) { return QString::fromStdString(FormatGeneral(v, 15)); };
    m_pIterDone->setText(QString::number(m_State.iterDone));
    m_pRms->setText(text(m_State.rms));
    m_pDelta->setText(text(m_State.deltaPct));
    m_pPValue->setText(text(FloatAsDecimal(float(m_State.pValue))));
}

// Voids the figures of the last fit, which no longer describe the present settings. The BIC is
// recomputed instead of voided, as it needs just m_YFit, the number of points and m_NumParams.
void CCurveFitGen::ResetFitResults()
{
    m_State.Reset();
    ShowResults();
    m_pBIC->setText(QString::number(CalcBIC(), 'f', 0));
}

// Copies all eight parameters into the parser on each call, so a change of m_Params takes effect
// without a further step. The parser's time variable carries the equation's x: for "a + x" with a
// = 1 and x = 2 the result is 3. An error is left in GetError for the caller to test after the
// call.
double CCurveFitGen::Evaluate(double x)
{
    for (int i = 0; i < 8; ++i) m_pParser->m_Values[i] = m_Params[std::size_t(i)];
    m_pParser->m_Time = x;
    return m_pParser->EvaluateAndReport();
}

// Sums the squared residuals, so residuals of 1 and -2 give an rss of 5. The loop stops at the
// shorter of m_X and m_YFit, because new points can be in place before ShowFitCurve has resized
// the fitted values.
double CCurveFitGen::CalcBIC()
{
    double rss = 0.0;
    for (std::size_t i = 0; i < m_X.size() && i < m_YFit.size(); ++i)
        rss += (m_Y[i] - m_YFit[i]) * (m_Y[i] - m_YFit[i]);
    return BayesInformationCriterion(rss, int(m_X.size()), m_NumParams);
}

// Evaluates the equation at each point and rebuilds the graph from nothing. The order in which the
// series are added is fixed: 0 is the data, 1 the fitted values and 2 the continuous curve. The
// colour handlers address the series by these numbers.
void CCurveFitGen::ShowFitCurve()
{
    m_YFit.resize(m_X.size());
    for (std::size_t i = 0; i < m_X.size(); ++i) {
        const double v = Evaluate(m_X[i]);
        if (!m_pParser->GetError().empty()) {
            Host().MessageBox(m_pParser->GetError(), MB_ICONSTOP);
            // Stopping at the first error gives one message instead of one for each point. Entries
            // not reached keep their earlier value, or the zero that resize gave them.
            break;
        }
        m_YFit[i] = v;
    }
    CXYGraph* graph = Graph();
    graph->RemoveAllSeries();
    const int n = int(m_X.size());
    graph->AddSeriesDouble(m_X.data(), m_Y.data(), n, nullptr, 0, 1, m_nSymbol, m_nSymbolSize, m_bLine, nullptr, 0,
                           true, false);
    graph->AddSeriesDouble(m_X.data(), m_YFit.data(), n, nullptr, m_Colour, 1, m_nSymbol, m_nSymbolSize, m_bLine,
                           nullptr, 0, true, false);
    if (m_bContinuous && n > 0) {
        // Over the graph's x axis as it is now (set by the data when auto-scaled, else by the user).
        const double lo = graph->GetXMin(), hi = graph->GetXMax();
        // Members: the graph draws from these arrays until the next redraw.
        m_CurveX.assign(101, 0.0);
        m_CurveY.assign(101, 0.0);
        for (int i = 0; i <= 100; ++i) {
            // The 101 points divide the axis into 100 equal steps and include both ends. For an
            // axis from 0 to 50 the step is 0.5, and i = 30 falls at 15.
            m_CurveX[std::size_t(i)] = lo + i * (hi - lo) / 100.0;
            m_CurveY[std::size_t(i)] = Evaluate(m_CurveX[std::size_t(i)]);
        }
        graph->AddSeriesDouble(m_CurveX.data(), m_CurveY.data(), 101, nullptr, m_FitCurveColour, 1, 0, 0, 1, nullptr, 0,
                               true, false);
    }
    graph->update();
}

// Recolours series 1 in place, with nothing evaluated again. ShowFitCurve draws that series in
// m_Colour too, so the choice outlasts the next redraw. The count is tested because the series
// must exist before it can be recoloured.
void CCurveFitGen::OnBnClickedColour()
{
    if (!ChooseColour()) return;
    if (Graph()->GetNumSeries() > 1) Graph()->SetSeriesColour(m_Colour, 1);
    Graph()->update();
}

// The colour is stored even while no continuous curve is shown, and is used when one is drawn
// later. More than two series means that the curve is present as series 2.
void CCurveFitGen::OnFitCurveColour()
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    m_FitCurveColour = dlg.GetColour();
    m_pFitCurveColour->SetColour(0, m_FitCurveColour);
    if (m_bContinuous && Graph()->GetNumSeries() > 2) {
        Graph()->SetSeriesColour(m_FitCurveColour, 2);
        Graph()->update();
    }
}

// The common end of paste, load and drop. When nothing was loaded, the curve and the results stay
// as they are. Otherwise the curve is drawn first, so that the BIC computed by ResetFitResults
// uses the residuals of the new points.
void CCurveFitGen::AfterLoad(bool loaded)
{
    if (!loaded) return;
    ShowFitCurve();
    ResetFitResults();
}

void CCurveFitGen::OnBnClickedPaste()
{
    AfterLoad(PasteData());
}
void CCurveFitGen::OnBnClickedLoad()
{
    AfterLoad(LoadData());
}
void CCurveFitGen::OnDropFiles(const QStringList& paths)
{
    AfterLoad(DropFiles(paths));
}

// Takes a new equation after three tests: the parser accepts the text, CheckFitEquation accepts
// its parameters, and a trial evaluation raises no error. A refusal puts the old text back into
// the member, the parser and the box together. m_NumParams is set after the last test, so a
// refused equation leaves it matching the old one.
void CCurveFitGen::OnEquationChanged()
{
    const std::string old = m_Equation;
    if (!UpdateData(true) || m_Equation == old) return;
    m_pTestY->clear();
    auto refuse = [&](const std::string& message, unsigned icon) {
        Host().MessageBox(message, icon);
        m_Equation = old;
        m_pParser->SetEquationText(old);
        UpdateData(false);
    };
    std::string message;
    int np = 0;
    // A syntax error ends the condition at its first half, so CheckFitEquation is not run and
    // message stays empty. The branch below relies on this to choose whose text to show.
    if (!m_pParser->SetEquationText(m_Equation) || !CheckFitEquation(*m_pParser, "x", np, message)) {
        // The check's own text, else the parser's (a syntax error it met).
        if (!message.empty())
            refuse(message, MB_ICONEXCLAMATION);
        else
            refuse(m_pParser->GetError(), MB_ICONSTOP);
        return;
    }
    // Evaluated once at the first point: a name the parser does not know is refused here.
    Evaluate(m_X.empty() ? 0.0 : m_X[0]);
    if (!m_pParser->GetError().empty()) {
        refuse(m_pParser->GetError(), MB_ICONSTOP);
        return;
    }
    m_NumParams = np;
    ShowFitCurve();
    ResetFitResults();
}

// Returns to the parameters stored when the last fit began. m_Saved itself is left unchanged, so a
// second Revert gives the same values.
void CCurveFitGen::OnRevert()
{
    m_Params = m_Saved;
    m_pTestY->clear();
    UpdateData(false);
    ShowFitCurve();
    ResetFitResults();
}

void CCurveFitGen::OnSetParamsToOne()
{
    m_Params.fill(1.0);
    // The saved set is overwritten as well, so Revert after this gives ones and not the values
    // from before the last fit.
    m_Saved.fill(1.0);
    UpdateData(false);
    ShowFitCurve();
    ResetFitResults();
}

// Reads the boxes first, so that an X or a parameter just typed is used. For "a + x" with a = 1
// and X = 0.5 the label shows 1.50000.
void CCurveFitGen::OnTestCalc()
{
    if (!UpdateData(true)) return;
    const double y = Evaluate(m_TestX);
    if (!m_pParser->GetError().empty()) Host().MessageBox(m_pParser->GetError(), MB_ICONSTOP);
    m_pTestY->setText(QString::number(y, 'f', 5));
}

void CCurveFitGen::OnCurveFit()
{
    if (!UpdateData(true)) return;
    // Taken after the boxes are read and before the first iteration, so Revert goes back to the
    // starting values as typed.
    m_Saved = m_Params;
    SFitData fitData;
    // fitData holds pointers into m_X and m_Y and no copies, so neither vector may be resized
    // while the fit runs.
    fitData.x = m_X.data();
    fitData.yd = m_Y.data();
    fitData.n = int(m_X.size());
    fitData.sigma = m_DataSD;
    SGeneralFitControl control;
    control.maxIter = m_MaxIter;
    control.step = m_StepSize;
    control.convergencePct = m_ConvCrit;
    control.modelError = [this](const std::string& message) {
        Host().MessageBox(message, MB_ICONSTOP);
        ShowResults();
    };
    // Each iteration is seen: its parameters, its figures and the curve they draw.
    control.afterIteration = [this](int, const std::vector<double>& p) {
        // p holds just the fitted parameters, so the others in m_Params are untouched. The copy
        // comes first because UpdateData shows m_Params and ShowFitCurve evaluates with them.
        std::copy(p.begin(), p.end(), m_Params.begin());
        UpdateData(false);
        ShowFitCurve();
        // repaint draws at once, while update would put the painting off until control returns to
        // the event loop.
        repaint();
    };
    for (int i = 0; i < 8; ++i) m_pParser->m_Values[i] = m_Params[std::size_t(i)];
    // Only the first m_NumParams values take part in the fit. With m_NumParams at 2, a and b are
    // varied and c to h stay as typed.
    std::vector<double> p(m_Params.begin(), m_Params.begin() + m_NumParams);
    if (!RunGeneralCurveFit(MakeEquationModel(*m_pParser, m_NumParams), fitData, p, control, m_State)) {
        Host().MessageBox(kFitNotANumberText, MB_ICONEXCLAMATION);
        // The parameters the failed iteration started from.
        std::copy(p.begin(), p.end(), m_Params.begin());
        ResetFitResults();
        UpdateData(false);
        return;
    }
    // Both figures use the m_YFit that ShowFitCurve filled when it was last called from
    // afterIteration.
    ShowResidualSD();
    m_pBIC->setText(QString::number(CalcBIC(), 'f', 0));
}

void CCurveFitGen::ShowResidualSD()
{
    // The residuals' sample SD: "0" for one point or a curve through every point.
    double mean = 0.0, ss = 0.0;
    const std::size_t n = std::min(m_X.size(), m_YFit.size());
    bool allZero = true;
    for (std::size_t i = 0; i < n; ++i) {
        mean += m_Y[i] - m_YFit[i];
        allZero = allZero && m_Y[i] - m_YFit[i] == 0.0;
    }
    // With no points this is zero divided by zero in floating point, which gives NaN and does not
    // stop the program. The test of n below then shows "0" without using it.
    mean /= double(n);
    // Residuals of 1, 2 and 3 have a mean of 2 and an ss of 2, so the SD is sqrt(2 / 2) and shows
    // as "1.00". The divisor n - 1 is why a single point needs its own case below.
    for (std::size_t i = 0; i < n; ++i) ss += (m_Y[i] - m_YFit[i] - mean) * (m_Y[i] - m_YFit[i] - mean);
    m_pResidSD->setText(n <= 1 || allZero ? QStringLiteral("0")
                                          : QString::number(std::sqrt(ss / double(n - 1)), 'f', 2));
}
