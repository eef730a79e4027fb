/*
 * Shows a histogram of the open or closed durations in one event channel and lays a mixture of one
 * to four exponentials over it. Load takes the durations from the document, stores their mean and
 * fills the graph; DrawCurveAndStats then works out the curve and the likelihood figures from
 * m_Mix and the graph's current bins. The parameters in m_Mix come from the edit boxes, from a
 * fit, from the backup taken before it, or from a reset to one exponential. A mean sojourn of 0.0
 * marks that there is nothing to analyse and stops both drawing and fitting. Load does nothing
 * until OnInitDialog has raised m_bCreated.
 */
#include "events/analysis/EventSojournAnalysis.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "doc/DataDoc.h"
#include "events/analysis/SojournCalc.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/DataExchange.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TypedEntry.h"
#include "platform/Host.h"
#include "view/RadioIndex.h"

namespace {
// Makes a read-only box for a figure. The parent widget owns it, so callers need not delete it.
QLineEdit* SojournReadout(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(90);
    return e;
}
}   // namespace

// Builds the controls and connects them, but loads no data; that waits for OnInitDialog.
CEventSojournAnalysis::CEventSojournAnalysis(CDataDoc* doc, QWidget* parent) : CFixMinSizeDlg(parent), m_pDoc(doc)
{
    setWindowTitle(tr("Sojourn Analysis"));
    setObjectName(QStringLiteral("CEventSojournAnalysis"));
    m_Mix.m_Type = kMixExponential;
    m_Mix.m_m[0] = m_Mix.m_m[1] = m_Mix.m_m[2] = m_Mix.m_m[3] = 0.0;
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    auto* grid = new QGridLayout;
    left->addLayout(grid);
    int row = 0;
    m_pChan = new CEventChanEdit(this);
    m_pTotal = SojournReadout(this, "total");
    grid->addWidget(new QLabel(tr("Event channel"), this), row, 0);
    grid->addWidget(m_pChan, row, 1);
    grid->addWidget(new QLabel(tr("Counts      total:"), this), row, 2);
    grid->addWidget(m_pTotal, row++, 3);
    m_pAbove = SojournReadout(this, "above");
    m_pBelow = SojournReadout(this, "below");
    grid->addWidget(new QLabel(tr("above:"), this), row, 0);
    grid->addWidget(m_pAbove, row, 1);
    grid->addWidget(new QLabel(tr("below:"), this), row, 2);
    grid->addWidget(m_pBelow, row++, 3);
    m_pBinsEdit = new CEditEnter(this);
    m_pBinsEdit->setObjectName(QStringLiteral("bins"));
    grid->addWidget(new QLabel(tr("Bin number"), this), row, 0);
    grid->addWidget(m_pBinsEdit, row++, 1);
    // The display and the sojourn type share the dialog: each is a button group of its own.
    FormRadios(*this, this, m_pDisplay, {"Normal", "Ln Y", "Log X"});
    FormRadios(*this, this, m_pType, {"Open time", "Closed time"});
    grid->addWidget(new QLabel(tr("Display"), this), row, 0);
    for (int i = 0; i < 3; ++i) grid->addWidget(m_pDisplay[i], row, i + 1);
    ++row;
    grid->addWidget(new QLabel(tr("Sojourn type"), this), row, 0);
    grid->addWidget(m_pType[0], row, 1);
    grid->addWidget(m_pType[1], row++, 2);
    grid->addWidget(new QLabel(tr("Autoscale"), this), row, 0);
    m_pAutoY = new QCheckBox(tr("Y"), this);
    m_pAutoX = new QCheckBox(tr("X"), this);
    grid->addWidget(m_pAutoY, row, 1);
    grid->addWidget(m_pAutoX, row++, 2);
    m_pNumExp = new CNumericEditWithSpin(this);
    m_pNumExp->setObjectName(QStringLiteral("numExp"));
    grid->addWidget(new QLabel(tr("Num exponentials"), this), row, 0);
    grid->addWidget(m_pNumExp, row++, 1);
    grid->addWidget(new QLabel(tr("Prop"), this), row, 1);
    grid->addWidget(new QLabel(tr("Mean"), this), row++, 2);
    // All four component rows are created once. SetNumExponentials enables or disables them rather
    // than adding and removing widgets.
    for (int i = 0; i < 4; ++i) {
        m_pProp[i] = new CEditEnter(this);
        m_pProp[i]->setObjectName(QStringLiteral("prop%1").arg(i));
        m_pMean[i] = new CEditEnter(this);
        m_pMean[i]->setObjectName(QStringLiteral("mean%1").arg(i));
        grid->addWidget(new QLabel(QString::number(i + 1), this), row, 0);
        grid->addWidget(m_pProp[i], row, 1);
        grid->addWidget(m_pMean[i], row++, 2);
    }
    auto* buttons = new QHBoxLayout;
    auto* update1 = new QPushButton(tr("Update 1"), this);
    m_pFit = new QPushButton(tr("Fit"), this);
    m_pBack = new QPushButton(tr("Back"), this);
    auto* copy = new QPushButton(tr("Copy"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    for (QPushButton* b : {update1, m_pFit, m_pBack, copy, ok}) buttons->addWidget(b);
    left->addLayout(buttons);
    auto* figures = new QGridLayout;
    m_pLL = SojournReadout(this, "logLikelihood");
    m_pRelLL = SojournReadout(this, "logRelLikelihood");
    m_pBIC = SojournReadout(this, "bic");
    m_pX = SojournReadout(this, "x");
    m_pY = SojournReadout(this, "y");
    figures->addWidget(new QLabel(tr("log likelihood"), this), 0, 0);
    figures->addWidget(m_pLL, 0, 1);
    figures->addWidget(new QLabel(tr("log rel likelihood"), this), 1, 0);
    figures->addWidget(m_pRelLL, 1, 1);
    figures->addWidget(new QLabel(tr("BIC"), this), 2, 0);
    figures->addWidget(m_pBIC, 2, 1);
    figures->addWidget(new QLabel(tr("X"), this), 3, 0);
    figures->addWidget(m_pX, 3, 1);
    figures->addWidget(new QLabel(tr("Y"), this), 4, 0);
    figures->addWidget(m_pY, 4, 1);
    left->addLayout(figures);
    left->addStretch(1);
    m_pGraph = new CHistCursorsCurves(this);
    m_pGraph->setMinimumSize(420, 320);
    top->addWidget(m_pGraph, 1);

    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(copy, &QPushButton::clicked, this, [this] { m_pGraph->OnCopy(); });
    connect(update1, &QPushButton::clicked, this, [this] { OneExponentialReset(); });
    connect(m_pFit, &QPushButton::clicked, this, [this] { OnBnClickedFit(); });
    connect(m_pBack, &QPushButton::clicked, this, [this] { OnBnClickedBack(); });
    // Load has to run before the reset, which takes the new channel's mean sojourn as the mean of
    // its single exponential.
    connect(m_pChan, &CEventChanEdit::EventChanChanged, this, [this] {
        m_Mix.m_m[0] = 0.0;
        Load();
        OneExponentialReset();
    });
    connect(m_pBinsEdit, &CEditEnter::KillFocus, this, [this] {
        // UpdateData overwrites m_nBins, so the old number is saved first. The graph is rebinned
        // only if the entry was accepted and really differs.
        const int old = m_nBins;
        if (UpdateData(true) && m_nBins != old) m_pGraph->SetNumBins(m_nBins, true);
    });
    for (QRadioButton* r : m_pDisplay)
        connect(r, &QRadioButton::clicked, this, [this] {
            if (!m_bAutoY) m_pGraph->SetAutoScaleY(1);
            if (!m_bAutoX) m_pGraph->SetAutoScaleX(1, 0);
            m_bAutoX = m_bAutoY = 1;
            UpdateData(true);
            Load();
        });
    for (QRadioButton* r : m_pType)
        connect(r, &QRadioButton::clicked, this, [this] {
            // Load reads m_nType to choose open or closed times, so the radio state has to be
            // fetched first.
            UpdateData(true);
            Load();
        });
    connect(m_pAutoY, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetAutoScaleY(m_bAutoY);
    });
    connect(m_pAutoX, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetAutoScaleX(m_bAutoX, 1);
    });
    connect(m_pNumExp, &CNumericEditWithSpin::NumericEditChanged, this,
            [this] { SetNumExponentials(m_pNumExp->GetIntValue()); });
    // Qt emits textEdited for typing but not for setText, so ShowParams does not raise m_bEdited.
    // Leaving an untouched box therefore reads nothing back, which matters because the boxes show
    // three decimals: a stored 12.3456 would return as 12.346.
    for (int i = 0; i < 4; ++i) {
        connect(m_pProp[i], &QLineEdit::textEdited, this, [this] { m_bEdited = true; });
        connect(m_pMean[i], &QLineEdit::textEdited, this, [this] { m_bEdited = true; });
        connect(m_pProp[i], &CEditEnter::KillFocus, this, [this] {
            if (!m_bEdited) return;
            // A changed proportion affects the balance of the others, so this handler normalises;
            // the one for the means does not need to.
            ReadParams(true, true);
            DrawCurveAndStats();
            m_bEdited = false;
        });
        connect(m_pMean[i], &CEditEnter::KillFocus, this, [this] {
            if (!m_bEdited) return;
            ReadParams(false, true);
            DrawCurveAndStats();
            m_bEdited = false;
        });
    }
    connect(m_pGraph, &CHist::FeedHistogram, this, [this](CHist*) { OnFeedHistogram(); });
    connect(m_pGraph, &CGraph::GraphMousePos, this, [this](CGraph*, CPoint p) {
        const auto [x, y] = m_pGraph->ClientToData(p);
        m_pX->setText(QString::number(x, 'f', 3));
        m_pY->setText(QString::number(y, 'f', 3));
    });
}

CEventSojournAnalysis::~CEventSojournAnalysis() = default;

// The order at the end matters: the controls and graph are set up first, then m_bCreated is
// raised, then Load finds the mean, and last the reset uses it.
bool CEventSojournAnalysis::OnInitDialog()
{
    CFixMinSizeDlg::OnInitDialog();
    AddToolTip(m_pChan, tr("ID of source event channel."));
    AddToolTip(m_pBinsEdit, tr("Enter number of bins in histogram."));
    AddToolTip(m_pDisplay[0], tr("Plot bin counts against sojourn durations"));
    AddToolTip(m_pDisplay[1], tr("Plot ln(bin counts) against sojourn durations"));
    AddToolTip(m_pDisplay[2], tr("Plot sqrt(counts) against log(sojourn duration)"));
    AddToolTip(m_pAutoY, tr("Autoscale Y axis."));
    AddToolTip(m_pX, tr("Shows mouse X location in parameter units."));
    AddToolTip(m_pY, tr("Shows mouse Y location in parameter units."));
    AddToolTip(m_pTotal, tr("Total number of data points supplied to histogram (including counts shown, counts above "
                            "and counts below)"));
    AddToolTip(m_pAbove, tr("Counts not shown because above the X axis scale limit"));
    AddToolTip(m_pBelow, tr("Counts not shown because below the X axis scale limit"));
    for (int i = 0; i < 4; ++i) {
        AddToolTip(m_pProp[i], tr("Set the proportion of the mixture which has the adjacent parameters."));
        AddToolTip(m_pMean[i], tr("Set the mean value of this proportion of the mixture."));
    }
    AddToolTip(m_pFit, tr("Initiate a fit by maximizing likelihood using the current parameters as the starting "
                          "values"));
    AddToolTip(m_pBack, tr("Reset parameters to value before last fit"));
    AddToolTip(m_pBIC, tr("BIC = Bayesian (Schwartz) information criterion"));
    // A negative answer from the document, or having no document at all, falls back to channel 0.
    const int first = m_pDoc ? std::max(0, m_pDoc->EventChans().GetFirstUsedEventChan()) : 0;
    m_pChan->Init(first, false);
    m_pGraph->SetAutoScaleX(1, 0);
    m_pGraph->SetAutoScaleY(1);
    m_pGraph->SetAxes(0.0, 100.0, 0.0, 1.0, tr("log(ms)"), tr("sqrt(n)"));
    m_pGraph->SetNumBins(m_nBins, false);
    m_pNumExp->InitInt(1, 4, 1, QStringLiteral("%1d"), 1);
    m_pBack->setEnabled(false);
    UpdateData(false);
    // Must precede Load, which returns at once while the flag is down. Requests for data from the
    // graph during the setup above are ignored for the same reason.
    m_bCreated = true;
    Load();
    OneExponentialReset();
    return true;
}

void CEventSojournAnalysis::DoDataExchange(CDataExchange* pDX)
{
    CFixMinSizeDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pBinsEdit, m_nBins);
    // The range check follows the transfer of the same box. UpdateData(true) fails for a bin
    // number outside 20 to 500, and the handler of that box then leaves the graph's bins alone.
    DDV_MinMaxInt(pDX, m_pBinsEdit, m_nBins, 20, 500);
    DDX_RadioIndex(pDX, m_pDisplay, 3, m_nDisplay);
    DDX_RadioIndex(pDX, m_pType, 2, m_nType);
    DDX_Check(pDX, m_pAutoY, m_bAutoY);
    DDX_Check(pDX, m_pAutoX, m_bAutoX);
}

// The graph signals when it wants its data supplied, and the whole load is then repeated.
void CEventSojournAnalysis::OnFeedHistogram()
{
    if (m_bCreated) Load();
}

// Refills the histogram from the document and redraws the curve. It leaves m_Mix alone, so
// changing the display or the sojourn type keeps the user's parameters.
void CEventSojournAnalysis::Load()
{
    if (!m_bCreated || !m_pDoc) return;
    const int chan = m_pChan->GetChan();
    // A negative channel counts as having no events and so ends in the branch for too few.
    const int n = chan >= 0 ? m_pDoc->GetNumEvents(chan) : 0;
    m_pTotal->setText(QString::number(n));
    if (n < kMinSojournEvents) {
        // The zero mean is the sign for "no data" that DrawCurveAndStats and the fit test, so no
        // curve or figures are worked out from an empty histogram.
        m_MeanSojourn = 0.0;
        m_pGraph->ClearCounts();
        m_pGraph->RemoveAllCurves();
        m_pGraph->SetCaption(tr("Need at least 20 events for this analysis"));
        m_pGraph->update();
        return;
    }
    m_pGraph->SetCaption(QString());
    const std::vector<float> times = SojournTimes(*m_pDoc, chan, m_nType == 1);
    m_MeanSojourn = MeanSojourn(times);
    // Only Log X changes the values given to the histogram. Normal and Ln Y supply the same
    // durations and differ in draw style and label.
    const bool logX = m_nDisplay == 2;
    if (logX) {
        m_pGraph->SetDrawStyle(4);
        m_pGraph->SetYLabel(tr("sqrt(n)"));
        m_pGraph->SetXLabel(tr("log(ms)"));
        m_pGraph->SetXDecimals(2);
    } else {
        m_pGraph->SetXLabel(tr("ms"));
        m_pGraph->SetXDecimals(-1);
        m_pGraph->SetDrawStyle(m_nDisplay == 1 ? 1 : 0);
        m_pGraph->SetYLabel(m_nDisplay == 1 ? tr("ln(n)") : tr("n"));
    }
    m_pGraph->SetData(SojournHistValues(times, logX));
    // Comes after SetData because the curve and figures are computed from the bins the graph has
    // just filled.
    DrawCurveAndStats();
}

// Takes a snapshot of the graph's present binning for the calculations. m_bLog must agree with the
// values last loaded, which is why a change of display is followed by Load.
SHistBinsView CEventSojournAnalysis::Bins() const
{
    SHistBinsView b;
    for (int i = 0; i < m_pGraph->GetNumBins(); ++i) {
        b.m_Edges.push_back(m_pGraph->GetBinBounds(i));
        b.m_Centres.push_back(m_pGraph->GetBinCentre(i));
    }
    b.m_Counts = m_pGraph->GetCounts();
    b.m_XMin = m_pGraph->GetXMin();
    b.m_XMax = m_pGraph->GetXMax();
    b.m_nInRange = m_pGraph->GetTotal();
    b.m_bLog = m_nDisplay == 2;
    return b;
}

void CEventSojournAnalysis::DrawCurveAndStats()
{
    // No usable data: the curve, the likelihood figures and the two counts stay as they are.
    if (m_MeanSojourn == 0.0) return;
    m_pGraph->RemoveAllCurves();
    const SHistBinsView bins = Bins();
    std::valarray<float> x, y;
    // Expected counts of every sojourn supplied, those outside the x range included.
    const int supplied = m_pGraph->GetTotal() + m_pGraph->GetCountAbove() + m_pGraph->GetCountBelow();
    SojournMixtureCurve(m_Mix, bins, supplied, x, y);
    m_pGraph->AddCurve(x, y, 0x0000FF, 0, 1, true);
    const SSojournFigures f = SojournFigures(m_Mix, bins);
    m_pLL->setText(QString::number(f.m_LL, 'f', 3));
    m_pRelLL->setText(QString::number(f.m_RelLL, 'f', 3));
    m_pBIC->setText(QString::number(f.m_BIC, 'f', 3));
    m_pAbove->setText(QString::number(m_pGraph->GetCountAbove()));
    m_pBelow->setText(QString::number(m_pGraph->GetCountBelow()));
}

// Writes all four rows, unused ones included. The text is rounded to three decimals while m_Mix
// keeps its full precision.
void CEventSojournAnalysis::ShowParams()
{
    for (int i = 0; i < 4; ++i) {
        m_pProp[i]->setText(QString::number(m_Mix.m_p[i], 'f', 3));
        m_pMean[i]->setText(QString::number(m_Mix.m_m[i], 'f', 3));
    }
}

// Moves the boxes into m_Mix and then rewrites them, so a rejected entry is replaced by the value
// still in force.
void CEventSojournAnalysis::ReadParams(bool normalise, bool sayWhy)
{
    // An entry out of range or no number keeps the old value; where the user left a box or asked for
    // a fit it is refused aloud (the first one).
    bool refused = false;
    const auto read = [&refused, sayWhy](CEditEnter* box, double& value, double max) {
        // Boxes of unused components are disabled and skipped. After one refusal the remaining
        // boxes are not read, so the user gets a single message.
        if (refused || !box->isEnabled()) return;
        if (!sayWhy) {
            bool ok = false;
            // The quiet path parses in the C locale, with a point as the decimal sign whatever the
            // system's setting.
            const double v = QLocale::c().toDouble(box->text().trimmed(), &ok);
            if (ok && v >= 0.0 && v <= max) value = v;
            return;
        }
        double v = 0;
        if (ReadTypedNumber(box, v, 0.0, max))
            value = v;
        else
            refused = true;
    };
    for (int i = 0; i < m_Mix.m_n; ++i) {
        read(m_pProp[i], m_Mix.m_p[i], 1.0);
        read(m_pMean[i], m_Mix.m_m[i], 9999999999999.0);
    }
    if (normalise) NormaliseMixProportions(m_Mix.m_p, m_Mix.m_n);
    ShowParams();
}

void CEventSojournAnalysis::SetNumExponentials(int m)
{
    // Picks up entries still in the boxes before the rows change. It runs with the old component
    // count, so only rows that were in use are read, and bad entries are passed over silently.
    ReadParams(false);
    m_Mix.m_n = std::clamp(m, 1, 4);
    for (int i = 0; i < 4; ++i) {
        const bool on = i < m_Mix.m_n;
        m_pProp[i]->setEnabled(on);
        m_pMean[i]->setEnabled(on);
        // The last proportion in use cannot be typed. With three components, rows 1 and 2 are open
        // to editing and row 3 is read-only.
        m_pProp[i]->setReadOnly(i == m_Mix.m_n - 1);
        // Components dropped here lose their values, so raising the count again brings them back
        // with a mean of 0 and not their earlier one.
        if (!on) m_Mix.m_p[i] = m_Mix.m_m[i] = 0.0;
    }
    NormaliseMixProportions(m_Mix.m_p, m_Mix.m_n);
    ShowParams();
    DrawCurveAndStats();
    // Fitting is offered from two components upwards; for a single one, OneExponentialReset
    // supplies the sample mean directly.
    m_pFit->setEnabled(m_Mix.m_n >= 2);
}

void CEventSojournAnalysis::OneExponentialReset()
{
    m_pNumExp->SetIntValue(1, true);
    SetNumExponentials(1);
    // These values are set after SetNumExponentials, which reads the boxes into m_Mix and would
    // otherwise put the old entries back over them.
    m_Mix.m_p[0] = 1.0;
    m_Mix.m_m[0] = m_MeanSojourn;
    ShowParams();
    DrawCurveAndStats();
}

void CEventSojournAnalysis::OnBnClickedFit()
{
    ReadParams(true, true);
    if (m_MeanSojourn == 0.0) return;
    // The backup is taken after the boxes are read and before the fit changes m_Mix, so Back
    // returns to the exact starting values of this fit.
    m_Backup = PackHistMixture(m_Mix);
    const std::string error = FitSojournMixture(m_Mix, Bins());
    // On failure the message is shown and the boxes, the curve and the state of the Back button
    // stay as they were.
    if (!error.empty()) {
        Host().MessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ShowParams();
    m_pBack->setEnabled(true);
    DrawCurveAndStats();
}

// A backup holds two numbers per component, so three components give 6. If the user has since gone
// down to two, 4 are expected, the sizes differ, and the dialog resets to one exponential.
void CEventSojournAnalysis::OnBnClickedBack()
{
    // The backup is used only while it holds as many components as are shown.
    if (m_Backup.size() <= 1 || int(m_Backup.size()) != 2 * m_Mix.m_n) {
        OneExponentialReset();
        return;
    }
    UnpackHistMixture(m_Mix, m_Backup);
    ShowParams();
    DrawCurveAndStats();
}
