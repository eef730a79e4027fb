/*
 * Shows a mixture of up to four components as a PDF line over the owner's histogram, and fits it
 * to the bin counts or takes it from clusters of the raw values. The state is held in m_Mix, which
 * the handlers change before they refresh the window. EnableControls clears unused components and
 * sets what can be edited, ShowParams writes the boxes, and UpdatePdfLine computes the line and
 * the likelihood figures. PushHistory then stores the state so that Back can return to it. The
 * histogram is read afresh through Bins whenever a line, a figure or a fit needs it.
 */
#include "fitting/FitHistMixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <tuple>

#include "fitting/TraceValueHist.h"
#include "graphs/ClusterCtrl.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/SpinButton.h"
#include "platform/Host.h"

const char* const kMixFitFailed = "Failed to fit parameters. Try to get closer starting values.";
// A printf format: OnFit passes the one-based number of the mixture and then its mean, and both
// must keep this order and type.
const char* const kMixFitAtEdge =
    "The fit reached the edge of the histogram's range: the mean of mixture %d is held there (%.3f). Try "
    "fewer mixtures, other starting values or a wider histogram range.";

namespace {
// Indexed by m_Mix.m_Type, so the order must agree with the kMix constants and with the radio
// buttons, whose index is passed to SetType.
const char* const kMixTypeNames[4] = {"Gaussian", "exponential", "gamma", "Poisson"};
}   // namespace

CFitHistMixtures::CFitHistMixtures(SOwner owner, QWidget* parent) : CExTooltipDialog(parent), m_Owner(std::move(owner))
{
    setWindowTitle(QStringLiteral("Fit Mixtures"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("Prop"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Mean"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("S.D. or shape"), this), 0, 2);
    for (int k = 0; k < 4; ++k) {
        m_pProp[k] = new CEditEnter(this);
        m_pMean[k] = new CEditEnter(this);
        m_pSD[k] = new CEditEnter(this);
        AddToolTip(m_pProp[k], QStringLiteral("Set the proportion of the mixture which has the adjacent parameters."));
        AddToolTip(m_pMean[k], QStringLiteral("Set the mean value of this proportion of the mixture."));
        AddToolTip(m_pSD[k], QStringLiteral("Set the standard deviation of this proportion of the mixture."));
        // The column number tells OnParamKillFocus which parameter was edited: 0 for the
        // proportion, 1 for the mean, 2 for the SD or shape. The lambda captures it by value, so
        // each box keeps its own number after the increment.
        int kind = 0;
        for (CEditEnter* e : {m_pProp[k], m_pMean[k], m_pSD[k]}) {
            grid->addWidget(e, 1 + k, kind);
            // textEdited is sent when the user types but not by setText, so the values written by
            // ShowParams do not count as changes.
            connect(e, &QLineEdit::textEdited, this, [this] { m_bChanged = true; });
            connect(e, &CEditEnter::KillFocus, this, [this, kind] { OnParamKillFocus(kind); });
            ++kind;
        }
    }
    m_pNum = new CNumericEditWithSpin(this);
    m_pNum->InitInt(1, 4, 1, QStringLiteral("%1d"), 1);
    m_pNum->KeepWithinLimits();   // the mixture holds four components
    AddToolTip(m_pNum, QStringLiteral("Set the number of mixtures you want to fit/show"));
    AddToolTip(m_pNum->GetSpin(), QStringLiteral("Increment or decrement adjacent parameter value."));
    m_pEqualSD = new QCheckBox(QStringLiteral("equal SDs"), this);
    grid->addWidget(new QLabel(QStringLiteral("Number"), this), 5, 0);
    auto* number = new QHBoxLayout;
    number->addWidget(m_pNum);
    number->addWidget(m_pNum->GetSpin());
    grid->addLayout(number, 5, 1);
    grid->addWidget(m_pEqualSD, 5, 2);
    auto* types = new QHBoxLayout;
    top->addLayout(types);
    FormRadios(*this, this, m_pType, {"Gaussian", "Exponential", "Gamma", "Poisson"},
               {"Fit/show a Gaussian (normal) pdf", "Fit/show an exponential pdf", "", "Fit/show a Poisson pdf"},
               types);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    m_pColour = new CClrButton(QString(), this);
    FormButtonRow(
        *this, this, buttons,
        {FormButton(
             "Update 1", "Set the number of mixtures to 1, and update parameters from data",
             [this] { ResetToOneComponent(); }, &m_pUpdate1),
         FormButton(
             "Fit",
             "Fit selected mixture model to histogram bin counts using maximum likelihood, starting from "
             "current parameters",
             [this] { OnFit(); }, &m_pFit),
         FormButton(
             "Back", "Reset parameters to value before last fit", [this] { OnBack(); }, &m_pBack),
         FormButton(
             "Cluster", "Fit Gaussian mixture model to raw data using expectation maximization",
             [this] { OnCluster(); }, &m_pCluster),
         FormButton("Copy", "Copy the XY values of the PDF line to the clipboard", [this] { OnCopy(); }),
         FormWidget([this](QWidget*) { return m_pColour; }, "Click to set the colour of the PDF line in the histogram"),
         FormButton("Close", nullptr, [this] { reject(); })});
    auto* figures = new QGridLayout;
    top->addLayout(figures);
    const char* labels[3] = {"-ve log likelihood", "-ve log rel likelihood", "BIC"};
    QLineEdit** edits[3] = {&m_pNegLL, &m_pNegRelLL, &m_pBIC};
    for (int i = 0; i < 3; ++i) {
        *edits[i] = new QLineEdit(this);
        (*edits[i])->setReadOnly(true);
        figures->addWidget(new QLabel(QString::fromLatin1(labels[i]), this), 0, i);
        figures->addWidget(*edits[i], 1, i);
    }
    AddToolTip(m_pNegLL, QStringLiteral("-ve log of the likelihood of the model given these histogram data"));
    AddToolTip(m_pNegRelLL, QStringLiteral("-ve log of the ratio of the likelihood of the chosen model vs a "
                                           "\"perfect\" model for these histogram data"));
    AddToolTip(m_pBIC, QStringLiteral("BIC = Bayesian (Schwartz) information criterion"));

    // clicked is sent for the user's clicks and not by setChecked, so ShowParams can tick a button
    // without starting SetType again.
    for (int t = 0; t < 4; ++t) connect(m_pType[t], &QRadioButton::clicked, this, [this, t] { SetType(t); });
    // The number takes effect as soon as it is a valid count (typed, stepped by the spin, or left by
    // Tab, Enter or a click), so that "Fit" is enabled before the user reaches for it.
    connect(m_pNum, &CNumericEditWithSpin::NumericEditChanged, this, [this] { SetNumMixtures(m_pNum->GetIntValue()); });
    connect(m_pNum, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        // An empty box, or a number such as 7, is passed over while typing, and the mixture keeps
        // its present count.
        if (ok && n >= 1 && n <= 4) SetNumMixtures(n);
    });
    connect(m_pEqualSD, &QCheckBox::clicked, this, [this](bool on) {
        m_Mix.m_bEqualSD = on;
        // Ticking the box can change the SDs themselves and not just the flag, so the line is
        // drawn again and the new state stored for Back.
        ApplyEqualShapes(m_Mix);
        EnableControls();
        ShowParams();
        UpdatePdfLine();
        PushHistory();
    });
    connect(m_pColour, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() != IDOK) return;
        m_Colour = dlg.GetColour();
        m_pColour->SetColour(0, m_Colour);
        m_Owner.graph->SetCurveColour(m_Owner.curve, m_Colour);
    });
}

bool CFitHistMixtures::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_pColour->SetColour(0, m_Colour);
    m_Owner.graph->SetCurveColour(m_Owner.curve, m_Colour);
    m_pType[0]->setChecked(true);
    // Starts with one component that has the owner's mean and variance. This also stores the first
    // history entry, which Back cannot go beneath.
    ResetToOneComponent();
    return true;
}

// The Close button comes here, as does Escape in a QDialog. An owner that supplies a close
// callback takes over the closing, and the base class is then not called.
void CFitHistMixtures::reject()
{
    if (m_Owner.close)
        m_Owner.close();
    else
        CExTooltipDialog::reject();
}

// Builds a new snapshot of the histogram on each call, so a changed axis or number of bins is
// picked up by the next redraw or fit. Edges and centres are stored in bin order, one entry per
// bin. Without a logX callback the values count as linear.
SHistBinsView CFitHistMixtures::Bins() const
{
    SHistBinsView b;
    const CHistCursorsCurves* g = m_Owner.graph;
    for (int i = 0; i < g->GetNumBins(); ++i) {
        b.m_Edges.push_back(g->GetBinBounds(i));
        b.m_Centres.push_back(g->GetBinCentre(i));
    }
    b.m_Counts = g->GetCounts();
    b.m_XMin = g->GetXMin();
    b.m_XMax = g->GetXMax();
    b.m_nInRange = g->GetTotal();
    b.m_bLog = m_Owner.logX && m_Owner.logX();
    return b;
}

// Writes m_Mix to the controls with three decimals. ReadParams later reads this text back, so
// after an edit the mixture holds the rounded values: 0.33333 becomes 0.333.
void CFitHistMixtures::ShowParams()
{
    m_pNum->SetIntValue(m_Mix.m_n, false);
    m_pEqualSD->setChecked(m_Mix.m_bEqualSD);
    for (int t = 0; t < 4; ++t) m_pType[t]->setChecked(t == m_Mix.m_Type);
    for (int k = 0; k < 4; ++k) {
        m_pProp[k]->setText(QString::number(m_Mix.m_p[k], 'f', 3));
        m_pMean[k]->setText(QString::number(m_Mix.m_m[k], 'f', 3));
        // m_s holds the SD for a gamma component too, but its box shows the shape, which is the
        // squared mean over the variance. A mean of 6 and an SD of 3 show as 36 / 9 = 4.
        const double shown =
            m_Mix.m_Type == kMixGamma ? m_Mix.m_m[k] * m_Mix.m_m[k] / (m_Mix.m_s[k] * m_Mix.m_s[k]) : m_Mix.m_s[k];
        m_pSD[k]->setText(QString::number(shown, 'f', 3));
    }
}

// Reads the rows in use into a copy and takes it over only when the whole exchange succeeds, so
// one bad entry leaves m_Mix as it was.
bool CFitHistMixtures::ReadParams()
{
    SHistMixture mix = m_Mix;
    const bool ok = RunDataExchange(this, true, [&](CDataExchange* pDX) {
        for (int k = 0; k < mix.m_n; ++k) {
            DDX_Text(pDX, m_pProp[k], mix.m_p[k]);
            DDV_MinMaxDouble(pDX, m_pProp[k], mix.m_p[k], 0.0, 1.0);
            DDX_Text(pDX, m_pMean[k], mix.m_m[k]);
            double sd = 0.0;
            DDX_Text(pDX, m_pSD[k], sd);
            // The lower limit is a tiny positive number, so zero and negative entries are refused.
            // A shape of zero would be a divisor in the next statement.
            DDV_MinMaxDouble(pDX, m_pSD[k], sd, 2.2250738585072014e-308, 1.7976931348623157e308);
            // The reverse of the conversion in ShowParams: a shape of 4 with a mean of 6 gives
            // sqrt(36 / 4) = 3. The mean must have been read before this point.
            mix.m_s[k] = mix.m_Type == kMixGamma ? std::sqrt(mix.m_m[k] * mix.m_m[k] / sd) : sd;
        }
    });
    if (ok) m_Mix = mix;
    return ok;
}

// Does nothing unless the user typed something and the boxes are valid. A new proportion bears on
// the other proportions, and a new SD on the others when they are tied, so these are adjusted
// before the boxes and the line are refreshed. A new mean needs neither step.
void CFitHistMixtures::OnParamKillFocus(int kind)
{
    if (!m_bChanged || !ReadParams()) return;
    if (kind == 0) NormaliseMixProportions(m_Mix.m_p, m_Mix.m_n);
    if (kind == 2) ApplyEqualShapes(m_Mix);
    ShowParams();
    UpdatePdfLine();
    m_bChanged = false;
}

// Besides enabling the controls this changes m_Mix: components beyond m_n are set to proportion 0,
// mean 1 and SD 1. It therefore has to run after m_n is set, and a component added later starts
// from these values.
void CFitHistMixtures::EnableControls()
{
    const int n = m_Mix.m_n;
    const bool sd = m_Mix.m_Type == kMixGaussian || m_Mix.m_Type == kMixGamma;
    for (int k = 0; k < 4; ++k) {
        const bool active = k < n;
        if (!active) m_Mix.m_p[k] = 0.0, m_Mix.m_m[k] = 1.0, m_Mix.m_s[k] = 1.0;
        m_pProp[k]->setEnabled(active);
        m_pMean[k]->setEnabled(active);
        m_pSD[k]->setEnabled(active && sd);
        // The proportions of a mixture add up to 1, so the last one in use follows from the others
        // and cannot be typed. With three components, 0.5 and 0.3 leave 0.2.
        m_pProp[k]->setReadOnly(k == n - 1);
        // With equal SDs the first box stands for them all, so the boxes below it are locked.
        m_pSD[k]->setReadOnly(k > 0 && m_Mix.m_bEqualSD);
    }
    m_pEqualSD->setEnabled(sd);
    // A single component gets its values directly from the data's mean and variance, so fitting
    // starts at two. OnFit makes the same test.
    m_pFit->setEnabled(n >= 2);
    m_pBack->setEnabled(m_History.size() > 1);
    m_pCluster->setEnabled(m_Mix.m_Type == kMixGaussian);
}

// Needs no iteration, because the mean and SD come straight from the owner: a variance of 9 gives
// an SD of 3. Without that callback both mean and variance are 1. EnableControls runs once m_n is
// 1, so that the other three components are cleared before the boxes are written.
void CFitHistMixtures::ResetToOneComponent()
{
    m_Mix.m_n = 1;
    m_Mix.m_p[0] = 1.0;
    EnableControls();
    const auto [mean, variance] = m_Owner.meanVariance ? m_Owner.meanVariance() : std::pair<double, double>{1.0, 1.0};
    m_Mix.m_m[0] = float(mean);
    m_Mix.m_s[0] = std::sqrt(float(variance));
    // Equal values throughout have a variance of zero, and no density can be drawn with that SD.
    // The conversion to float can also turn a tiny variance such as 1e-60 into zero, which is
    // caught here too.
    if (m_Mix.m_s[0] == 0.0) {
        Host().MessageBox("S.D. of zero not allowed, setting to 1");
        m_Mix.m_s[0] = 1.0;
    }
    ShowParams();
    UpdatePdfLine();
    PushHistory();
}

void CFitHistMixtures::SetNumMixtures(int n)
{
    // Typing and the spin's signal can both report the same number. Without this test the second
    // report would add a duplicate entry to the history.
    if (n == m_Mix.m_n) return;
    m_Mix.m_n = n;
    // Goes by the new m_n, so it comes after the assignment and before the proportions are
    // normalised. Going from 3 to 2, the third component is cleared first and the remaining two
    // are then normalised.
    EnableControls();
    m_pBack->setEnabled(false);
    NormaliseMixProportions(m_Mix.m_p, n);
    ApplyEqualShapes(m_Mix);
    ShowParams();
    UpdatePdfLine();
    PushHistory();
}

void CFitHistMixtures::SetType(int type)
{
    m_Mix.m_Type = type;
    // The other three distributions need positive means, so a component in use with a mean of zero
    // or below sends the type back to Gaussian.
    if (type != kMixGaussian) {
        for (int k = 0; k < m_Mix.m_n; ++k)
            if (m_Mix.m_m[k] <= 0.0) {
                Host().MessageBox("Means must be > 0 for this distribution type. Resetting to Gaussian.",
                                  MB_OK | MB_ICONWARNING);
                m_Mix.m_Type = kMixGaussian;
            }
    }
    // Exponential and Poisson components are fixed by their mean alone, so there is no separate SD
    // to hold equal. The test uses m_Mix.m_Type and not the argument, because the loop above may
    // have gone back to Gaussian.
    if (m_Mix.m_Type != kMixGaussian && m_Mix.m_Type != kMixGamma) m_Mix.m_bEqualSD = false;
    EnableControls();
    m_pCluster->setEnabled(type == kMixGaussian);
    NormaliseMixProportions(m_Mix.m_p, m_Mix.m_n);
    ShowParams();
    UpdatePdfLine();
    PushHistory();
}

// Turning the restriction off enables the two buttons again but keeps the type that is set.
void CFitHistMixtures::SetExponentialOnly(bool only)
{
    if (only) SetType(kMixExponential);
    m_pType[kMixGaussian]->setEnabled(!only);
    m_pType[kMixGamma]->setEnabled(!only);
}

// Computes the line for m_Mix and hands it to the graph. HistMixtureLine returns an empty text on
// success and otherwise a reason, which selects the message. The old line is cleared first, so a
// refusal does not leave a line that belongs to other parameters.
void CFitHistMixtures::UpdatePdfLine()
{
    m_Owner.graph->ClearCurveData(m_Owner.curve);
    const SHistBinsView bins = Bins();
    const std::string refused = HistMixtureLine(m_Mix, bins, m_X, m_Y);
    if (!refused.empty()) {
        const int type = m_Mix.m_Type;
        if (refused == "bin width")
            Host().MessageBox("For a Poisson distribution the bin width should be an integer value. Adjust axis "
                              "scales or bin count. Resetting to Gaussian",
                              MB_OK | MB_ICONWARNING);
        else if (refused == "values")
            Host().MessageBox("Data values are inappropriate for Poisson PDF. Resetting to Gaussian",
                              MB_OK | MB_ICONWARNING);
        else if (type == kMixGaussian)
            Host().MessageBox("Cannot calculate Gaussian PDF for these data.", MB_OK | MB_ICONSTOP);
        else
            Host().MessageBox(
                StrFormat("Cannot calculate %s PDF for these data. Resetting to Gaussian.", kMixTypeNames[type]),
                MB_OK | MB_ICONWARNING);
        // A refused Gaussian ends here, since there is no simpler type to fall back on. Any other
        // type is changed to Gaussian and tried once more, so the method calls itself at most
        // once.
        if (type == kMixGaussian) return;
        m_Mix.m_Type = kMixGaussian;
        ShowParams();
        EnableControls();
        UpdatePdfLine();
        return;
    }
    m_Owner.graph->SetCurveData(m_Owner.curve, m_X, m_Y);
    ShowLikelihood();
}

// The figures come from the bin counts and not from the raw values, so they depend on how the
// histogram is binned.
void CFitHistMixtures::ShowLikelihood()
{
    m_Figures = HistMixtureFigures(m_Mix, Bins(), true);
    m_pNegLL->setText(QString::number(m_Figures.m_NegLL, 'f', 3));
    m_pNegRelLL->setText(QString::number(m_Figures.m_NegRelLL, 'f', 3));
    m_pBIC->setText(QString::number(m_Figures.m_BIC, 'f', 3));
}

// Stores the state as 15 numbers: proportion, mean and SD for each of the four components, then
// the count, the equal-SD flag and the type. The mean of the third component is at 3 * 2 + 1 = 7
// and the type at 14. OnBack reads the same positions, so the two must be changed together.
void CFitHistMixtures::PushHistory()
{
    std::vector<double> s;
    for (int k = 0; k < 4; ++k) s.insert(s.end(), {m_Mix.m_p[k], m_Mix.m_m[k], m_Mix.m_s[k]});
    s.insert(s.end(), {double(m_Mix.m_n), m_Mix.m_bEqualSD ? 1.0 : 0.0, double(m_Mix.m_Type)});
    m_History.push_back(std::move(s));
    // The last entry is the present state, so Back needs another one beneath it.
    m_pBack->setEnabled(m_History.size() > 1);
}

// Drops the present state and restores the one beneath, which stays on the stack as the new
// present state. Nothing is pushed here, or repeated use of Back would not get further down. m_n
// is restored before EnableControls, which clears the components beyond it.
void CFitHistMixtures::OnBack()
{
    if (m_History.size() < 2) return;
    m_History.pop_back();
    const std::vector<double>& s = m_History.back();
    for (int k = 0; k < 4; ++k) m_Mix.m_p[k] = s[3 * k], m_Mix.m_m[k] = s[3 * k + 1], m_Mix.m_s[k] = s[3 * k + 2];
    m_Mix.m_n = int(s[12]);
    m_Mix.m_bEqualSD = s[13] > 0.0;
    m_Mix.m_Type = int(s[14]);
    EnableControls();
    ShowParams();
    UpdatePdfLine();
}

void CFitHistMixtures::OnFit()
{
    if (m_Mix.m_n < 2) return;
    // The fit works on a copy, so when it throws, the mixture, the line and the history all stay
    // as they were.
    SHistMixture trial = m_Mix;
    int atEdge = -1;
    try {
        atEdge = FitHistMixtureInRange(trial, Bins());
    } catch (const std::exception&) {
        Host().MessageBox(kMixFitFailed, MB_OK | MB_ICONWARNING);
        return;   // the parameters before the fit stay
    }
    m_Mix = trial;
    ShowParams();
    UpdatePdfLine();
    PushHistory();
    // atEdge is the zero-based index of the component held at the edge, or negative when there is
    // none, so index 0 is reported as mixture 1. The message comes last, when the fitted line is
    // already set.
    if (atEdge >= 0) MessageBoxF(MB_OK | MB_ICONWARNING, kMixFitAtEdge, atEdge + 1, m_Mix.m_m[atEdge]);
}

void CFitHistMixtures::OnCluster()
{
    if (m_Mix.m_Type != kMixGaussian || !m_Owner.clusterValues) return;
    // At most kClusterPoints quantile points stand for the values (the engine's posteriors grow with
    // the rows).
    const std::vector<double> values = ClusterPointsFromValues(m_Owner.clusterValues());
    // One row for each value and a single column, so element 0 of a cluster's mean and element (0,
    // 0) of its covariance are its mean and variance.
    CDoubleMatrix table{std::uint32_t(values.size()), 1u};
    for (std::size_t i = 0; i < values.size(); ++i) table[std::uint32_t(i)][0] = values[i];
    CClusterCtrl dlg(table, this);
    if (dlg.DoModal() != IDOK) return;
    const int m = dlg.m_K;
    // A single cluster adds nothing to the overall mean and SD, so the mixture is set from those.
    if (m <= 1) {
        Host().MessageBox("Only 1 cluster found. Staying with internal statistics.", MB_OK | MB_ICONINFORMATION);
        ResetToOneComponent();
        return;
    }
    if (m > 4) MessageBoxF(MB_OK | MB_ICONINFORMATION, "%d clusters found. Only the first 4 will be used.", m);
    // Each cluster brings its own variance, so the SDs can no longer be tied to one another.
    m_Mix.m_bEqualSD = false;
    m_Mix.m_n = std::min(m, 4);
    for (int k = 0; k < m_Mix.m_n; ++k) {
        const auto& c = dlg.m_Stats[std::size_t(k)];
        m_Mix.m_p[k] = c.m_Prop;
        m_Mix.m_m[k] = c.m_Mean[0];
        // The covariance entry is a variance, so its root is the SD: 2.25 gives 1.5.
        m_Mix.m_s[k] = std::sqrt(c.m_Covar.At(0, 0));
        // The values clustered are the histogram's log10 values; the mixture is in raw units.
        if (Bins().m_bLog) std::tie(m_Mix.m_m[k], m_Mix.m_s[k]) = RawMomentsFromLog10(m_Mix.m_m[k], m_Mix.m_s[k]);
    }
    // The fourth component takes over the share of the clusters left out, so that the proportions
    // add up to 1 again. After 0.4, 0.2 and 0.1 it becomes 0.3.
    if (m > 4) m_Mix.m_p[3] = 1.0 - (m_Mix.m_p[0] + m_Mix.m_p[1] + m_Mix.m_p[2]);
    ShowParams();
    EnableControls();
    UpdatePdfLine();
    PushHistory();
    // The boxes have been rewritten from the clusters, so anything typed before no longer waits to
    // be read.
    m_bChanged = false;
}

// Copies the points of the line as last computed, separated by tabs under a heading row. If there
// are none, the heading alone is copied.
void CFitHistMixtures::OnCopy()
{
    QString text = QStringLiteral("x\ty\r\n");
    for (std::size_t i = 0; i < m_X.size(); ++i)
        text += QString::fromStdString(StrFormat("%f\t%f\r\n", double(m_X[i]), double(m_Y[i])));
    QApplication::clipboard()->setText(text);
}
