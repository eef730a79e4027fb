/*
 * Shows a histogram of one chosen event parameter, with its statistics, expected levels and
 * companion windows. Changes to the controls mostly end in RetrieveData, which reads the controls
 * and hands over to one of three builders: time bins, stimulus latencies or plain values. The
 * builders set the bin number, range and scale factor on the graph before the counts, and the
 * latter two keep the raw values in m_Values. The rug plot, density estimate and mixture window
 * work from that same vector. No data are read until OnInitDialog has set m_bCreated.
 */
#include "events/analysis/EventHist.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <memory>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventCollation.h"
#include "doc/EventMeasures.h"
#include "events/analysis/EventHistPartition.h"
#include "events/analysis/WindowFedMeasures.h"
#include "events/edit/EventAnalRgnSettings.h"
#include "events/edit/EventPCA.h"
#include "events/edit/PCANipals.h"
#include "fitting/FitHistMixtures.h"
#include "fitting/HistogramStats.h"
#include "fitting/KernelDensityEstimation.h"
#include "graphs/CircularPlot.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphGenXY.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/MessageBox.h"
#include "kit/TraceEdit.h"
#include "numerics/Random.h"
#include "numerics/Statistics.h"
#include "platform/Host.h"

// Set while the principal component dialog is open. That dialog runs its own message loop, so
// other events can ask for data meanwhile; RetrieveData returns at once as long as this is true.
// Being static, it holds back every histogram window, not just the one that opened the dialog.
bool CEventHist::s_bInPCA = false;

namespace {

// One entry of the Y scaling box: the text shown, the draw style given to the graph, and the Y
// axis title that goes with it.
struct SEventHistDisplay {
    const char* item;
    int style;
    const char* title;   // null: unchanged
};
// The position in this table is the combo index and the value of m_nDisplay; the style is a
// separate number. "Ln(Y)", for example, is index 3 but draw style 1. Reordering the rows means
// changing the index constants below and the literal 3 tested for the frequency parameter.
constexpr SEventHistDisplay kEventHistDisplays[] = {
    {"Normal", 0, "count"},          {"%age Y", 2, "% (n)"},     {"Density", 3, "density"}, {"Ln(Y)", 1, "ln(n)"},
    {"Rate Y (pdf)", 5, "PDF (Hz)"}, {"Sqrt(Y)", 4, "sqrt (n)"}, {"Avg PSTH", 0, nullptr},
};
constexpr int kEvHistDensityDisplay = 2, kEvHistRateDisplay = 4, kEvHistAvgPsth = 6;
// Curve numbers on the graph, which follow the order of the two AddCurve calls in OnInitDialog.
constexpr int kEvHistMixCurve = 0, kEvHistKdeCurve = 1;

// Gives the X axis title for a parameter code, with the unit the values are in. Codes without a
// title give an empty string, so the label is then blank or, with logs shown, just the "log "
// prefix.
const char* EventHistXTitle(int code)
{
    switch (code) {
    case 6: return "event dur (ms)";
    case 7: return "gap dur (ms)";
    case 8: return "event freq (Hz)";
    case 9:
    case 37: return "time (ms)";
    case 10: return "interval (ms)";
    case 11: return "duty cycle";
    case 12: return "event variable";
    case 13: return "pk2pk amp (mV)";
    case 14: return "pk2pk dur (ms)";
    case 15: return "MaxT-MinT (ms)";
    case 16: return "max amp (mV)";
    case 17: return "min amp (mV)";
    case 18: return "average (mV)";
    case 19: return "s.d.";
    case 20: return "median (mV)";
    case 21: return "MAD (mV)";
    case 22: return "robust s.d.";
    case 23: return "area (mV.ms)";
    case 24: return "area re base (mV.ms)";
    case 25: return "slope (mV/s)";
    case 26: return "RMS (mV)";
    case 27: return "Energy (mJ/r)";
    case 28:
    case 29: return "phase";
    case 30:
    case 31:
    case 32:
    case 33: return "latency (ms)";
    case 35:
    case 36:
    case 38: return "counts in bin";
    case 39: return "prin comp 1";
    case 40: return "prin comp 2";
    case 41: return "prin comp 3";
    case 42: return "Val at A";
    case 43: return "Val at B";
    case 44: return "Val at C";
    case 45: return "DWT at A";
    case 46: return "DWT at B";
    case 47: return "DWT at C";
    case 48: return "auto-correlogram (ms)";
    case 49: return "cross-correlogram (ms)";
    case 50: return "A rhythm idx";
    case 51: return "A rhythm period";
    default: return "";
    }
}

// Tells whether the bin number may be optimised for this parameter. Among the codes from 6 up, it
// refuses 9, 29, 34, 37 and 38.
bool EventHistOptAllowed(int code)
{
    return (code >= 6 && code <= 8) || (code >= 10 && code <= 28) || (code >= 30 && code <= 33) || code == 35 ||
           code == 36 || code >= 39;
}

// Tells whether log10 of the values may be shown. It is stricter than the test above: phases (28,
// 29), counts (35, 36, 38) and both correlograms (48, 49) are refused, as is 30, whose latencies
// are plotted on an axis that starts below zero.
bool EventHistLogAllowed(int code)
{
    return (code >= 6 && code <= 8) || (code >= 10 && code <= 27) || (code >= 31 && code <= 33) ||
           (code >= 39 && code <= 47);
}

// The three parameters for which an expected count per bin and its limits can be drawn as
// horizontal lines.
bool EventHistHasExpected(int code)
{
    return code == kEvHistPsth || code == kEvHistAutoCorr || code == kEvHistCrossCorr;
}

}   // namespace

// The codes handed to the parameter box, in the order wanted there rather than by number. They
// cover 6 to 51 except 34. The vector is built on the first call and shared after that, so the
// returned reference stays valid.
const std::vector<int>& CEventHist::OfferedParams()
{
    static const std::vector<int> codes = {10, 11, 6,  7,  8,  9,  13, 14, 15, 16, 17, 18, 19, 20, 21,
                                           22, 23, 24, 25, 26, 27, 50, 51, 28, 29, 31, 32, 33, 30, 35,
                                           36, 37, 38, 48, 49, 12, 39, 40, 41, 42, 43, 44, 45, 46, 47};
    return codes;
}

CEventHist::CEventHist(QWidget* parent)
    : CEventAnalRgnBase(std::make_unique<CEventAnalRgnSettings>(), EAnalysisWnd::EventHist, parent)
{
    setWindowTitle(tr("Event Parameter Histogram"));
    setObjectName(QStringLiteral("CEventHist"));
    EventSettings().m_HasSecondSource = true;
    EventSettings().m_HasDest = false;
    EventSettings().m_HasParentTrace = true;
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 1);
    left->addLayout(AddChannelControls(tr("Target"), tr("Ref")));
    left->addWidget(CreateRegionBox());
    m_pGraph = new CHistCursorsCurves(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(460, 300);
    left->addWidget(m_pGraph, 1);
    m_pGapsNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    m_pGapsNote->hide();
    left->addWidget(m_pGapsNote);
    auto* readRow = new QHBoxLayout;
    m_pXRead = new CEditEnter(this);
    m_pYRead = new CEditEnter(this);
    for (QLineEdit* e : {m_pXRead, m_pYRead}) {
        e->setReadOnly(true);
        e->setMaximumWidth(90);
    }
    m_pCopy = new CGraphCopyButton(this);
    auto* list = new QPushButton(tr("List"), this);
    auto* close = new QPushButton(tr("Close"), this);
    readRow->addWidget(new QLabel(tr("X"), this));
    readRow->addWidget(m_pXRead);
    readRow->addWidget(new QLabel(tr("Y"), this));
    readRow->addWidget(m_pYRead);
    readRow->addStretch(1);
    readRow->addWidget(list);
    readRow->addWidget(m_pCopy);
    readRow->addWidget(close);
    left->addLayout(readRow);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    auto labelled = [&](const QString& text, QWidget* w) {
        grid->addWidget(new QLabel(text, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    auto check = [&](const QString& text) {
        auto* c = new QCheckBox(text, this);
        grid->addWidget(c, row++, 0, 1, 2);
        return c;
    };
    m_pParam = new CEvParamCombo(this);
    m_pParam->setObjectName(QStringLiteral("parameter"));
    labelled(tr("Parameter"), m_pParam);
    m_pDisplay = new QComboBox(this);
    for (const SEventHistDisplay& d : kEventHistDisplays) m_pDisplay->addItem(QString::fromLatin1(d.item));
    labelled(tr("Y axis scaling"), m_pDisplay);
    // Return in an edit moves on to the next control, as elsewhere, instead of pressing a button.
    m_pBins = new CEditEnter(this);
    labelled(tr("Bin number"), m_pBins);
    m_pOpt = new QPushButton(tr("Opt"), this);
    m_pShowGraph = new QCheckBox(tr("show graph"), this);
    grid->addWidget(m_pOpt, row, 0);
    grid->addWidget(m_pShowGraph, row++, 1);
    m_pBinWidth = new CEditEnter(this);
    labelled(tr("Bin width (ms)"), m_pBinWidth);
    m_pDistribBin = new CEditEnter(this);
    m_pDistribLabel = new QLabel(tr("Distrib bin (ms)"), this);
    grid->addWidget(m_pDistribLabel, row, 0);
    grid->addWidget(m_pDistribBin, row++, 1);
    m_pAutoX = new QCheckBox(tr("X"), this);
    m_pAutoY = new QCheckBox(tr("Y"), this);
    grid->addWidget(new QLabel(tr("Autoscale"), this), row++, 0, 1, 2);
    grid->addWidget(m_pAutoX, row, 0);
    grid->addWidget(m_pAutoY, row++, 1);
    m_pGrid = check(tr("Grid"));
    m_pDrawExpected = check(tr("Draw expected +/- 99% confidence"));
    m_pPreStim = new QCheckBox(tr("use pre-stim"), this);
    m_pBootstrap = new QCheckBox(tr("bootstrap"), this);
    grid->addWidget(m_pPreStim, row, 0);
    grid->addWidget(m_pBootstrap, row++, 1);
    m_pCircBtn = new QPushButton(tr("Show circular plot"), this);
    m_pCircBtn->setCheckable(true);
    grid->addWidget(m_pCircBtn, row++, 0, 1, 2);
    m_pLog = check(tr("Log  data"));
    m_pRug = new QCheckBox(tr("Rug plot"), this);
    m_pRugColour = new CClrButton(QString(), this);
    m_pRugColour->setMaximumWidth(30);
    grid->addWidget(m_pRug, row, 0);
    grid->addWidget(m_pRugColour, row++, 1);
    m_pBarColour = new CClrButton(tr("Bar colour"), this);
    grid->addWidget(m_pBarColour, row++, 0, 1, 2);
    m_pShowHist = check(tr("Show histogram"));
    m_pKdeCheck = check(tr("Kernel density estimation"));
    m_pMixCheck = check(tr("Show/Fit PDF mix"));
    m_pPartitionBtn = new QPushButton(tr("Partition"), this);
    m_pPartitionBtn->setCheckable(true);
    grid->addWidget(m_pPartitionBtn, row++, 0, 1, 2);
    m_pStats = new QPlainTextEdit(this);
    m_pStats->setReadOnly(true);
    m_pStats->setMaximumWidth(260);
    grid->addWidget(new QLabel(tr("Descriptive statistics"), this), row++, 0, 1, 2);
    grid->addWidget(m_pStats, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(list, &QPushButton::clicked, this, &CEventHist::OnList);
    connect(m_pParam, &QComboBox::activated, this, [this] { OnParamChanged(); });
    connect(m_pDisplay, QOverload<int>::of(&QComboBox::activated), this, &CEventHist::OnDisplayChanged);
    connect(m_pBins, &QLineEdit::editingFinished, this, &CEventHist::OnBinsChanged);
    connect(m_pBinWidth, &QLineEdit::editingFinished, this, &CEventHist::OnBinWidthChanged);
    // The edit also reports when it merely loses focus, so the data are read again only if the
    // value really moved. The small tolerance suits a float that has been through text.
    connect(m_pDistribBin, &QLineEdit::editingFinished, this, [this] {
        const float old = m_DistribBin;
        if (UpdateData(true) && std::fabs(m_DistribBin - old) > 1e-7f) RetrieveData(kRetrieveView);
    });
    connect(m_pOpt, &QPushButton::clicked, this, &CEventHist::OptimiseBinNumber);
    connect(m_pShowGraph, &QCheckBox::clicked, this, [this] { UpdateData(true); });
    connect(m_pGrid, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->ShowGrid(m_bGrid);
    });
    // The user's own choice is remembered apart from m_bAutoX, because some parameters force X
    // autoscaling off and EnableForParam needs the choice back afterwards.
    connect(m_pAutoX, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_bSavedAutoX = m_bAutoX;
        m_pGraph->SetAutoScaleX(m_bAutoX, 1);
    });
    connect(m_pAutoY, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetAutoScaleY(m_bAutoY);
        if (m_pCircPlot) m_pCircPlot->SetScaleMax(float(m_pGraph->GetYMaxInCounts()));
    });
    connect(m_pDrawExpected, &QCheckBox::clicked, this, &CEventHist::OnDrawExpected);
    connect(m_pPreStim, &QCheckBox::clicked, this, &CEventHist::OnUsePreStim);
    connect(m_pBootstrap, &QCheckBox::clicked, this, &CEventHist::OnBootstrap);
    connect(m_pCircBtn, &QPushButton::clicked, this, &CEventHist::OnBnClickedCircPlot);
    connect(m_pLog, &QCheckBox::clicked, this, &CEventHist::OnLogData);
    // The graph is given the address of m_Values, not a copy made here, and a null pointer takes
    // the rug away.
    connect(m_pRug, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetMarkerValues(m_bRugPlot ? &m_Values : nullptr);
        m_pGraph->update();
    });
    // The message is only a hint for a graph left with neither bars nor a curve; the bars are
    // hidden all the same.
    connect(m_pShowHist, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        if (!m_bShowHist && !m_pKDE && !m_pFitMix)
            AfxMessageBox(tr("Presumably you want to show something in the graph, so suggest activate Kernel Density "
                             "Estimate or Show/Fit PDF Mix."),
                          MB_ICONINFORMATION);
        m_pGraph->SetDrawBars(m_bShowHist != 0);
        m_pGraph->update();
    });
    connect(m_pRugColour, &QPushButton::clicked, this, [this] { ChooseColour(m_pRugColour, m_RugColour, false); });
    connect(m_pBarColour, &QPushButton::clicked, this, [this] { ChooseColour(m_pBarColour, m_BarColour, true); });
    connect(m_pKdeCheck, &QCheckBox::clicked, this, &CEventHist::OnKernelDensity);
    connect(m_pMixCheck, &QCheckBox::clicked, this, &CEventHist::OnShowFitMix);
    connect(m_pPartitionBtn, &QPushButton::clicked, this, &CEventHist::OnPartition);
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, &CEventHist::OnCopy);
    // Queued, so the read runs from the event loop after the graph has finished the work that sent
    // the signal. RetrieveData changes the same graph's range, bins and counts and should not do
    // so in the middle of that work.
    connect(
        m_pGraph, &CHist::FeedHistogram, this, [this] { RetrieveData(kRetrieveView); }, Qt::QueuedConnection);
    connect(m_pGraph, &CHist::VertAxisScaled, this, [this] {
        if (m_pCircPlot) m_pCircPlot->SetScaleMax(float(m_pGraph->GetYMaxInCounts()));
    });
    connect(m_pGraph, &CHistWithCursors::HistLineDragged, this, [this](int index) {
        if (m_pPartition && index > 0) m_pPartition->SelectCursor(index - 1);
    });
    // With logs shown the axis holds log10 values, so the reading is turned back into parameter
    // units: a mouse position of 2 on the axis reads 100.
    connect(m_pGraph, &CGraph::GraphMousePos, this, [this](CGraph* g, CPoint p) {
        auto [x, y] = g->ClientToData(p);
        if (m_bLogData) x = std::pow(10.0, x);
        m_pXRead->setText(QString::number(x, 'f', 3));
        m_pYRead->setText(QString::number(y, 'f', 3));
    });
}

// Members are destroyed before the base class deletes the child widgets, so the graph must let go
// of its pointer to m_Values here, while the vector still exists. Clearing m_bCreated first turns
// away any request for data that comes while the companions close.
CEventHist::~CEventHist()
{
    m_bCreated = false;
    m_pGraph->SetMarkerValues(nullptr);
    CloseCompanions();
}

// Sets up the graph from the members, fills the parameter box and only then allows data to be
// read. Requests made before m_bCreated is set, such as from the base class start-up, do nothing,
// so the RetrieveData call at the end makes the first histogram.
bool CEventHist::OnInitDialog()
{
    CEventAnalRgnBase::OnInitDialog();
    s_bInPCA = false;
    AddToolTip(m_pBins, tr("Enter number of bins in histogram."));
    AddToolTip(m_pBinWidth, tr("Shows width of each histogram bin."));
    AddToolTip(m_pStats, tr("Shows statistical properties of histogram."));
    AddToolTip(m_pAutoX, tr("Autoscale X axis."));
    AddToolTip(m_pAutoY, tr("Autoscale Y axis."));
    AddToolTip(m_pGrid, tr("Show grid on display."));
    AddToolTip(m_pParam, tr("Select the parameter you wish to display on the histogram from the drop-down list box."));
    AddToolTip(m_pXRead, tr("Shows mouse X location in parameter units."));
    AddToolTip(m_pYRead, tr("Shows mouse Y location in parameter units."));
    AddToolTip(m_pDisplay, tr("Select scaling for Y axis (normal is usually just raw counts)."));
    AddToolTip(m_pDrawExpected, tr("Show expected level of correlation as horizontal line."));
    AddToolTip(m_pPreStim, tr("Calculate mean and confidence limits from pre-stimulus data only"));
    AddToolTip(m_pBootstrap, tr("Calculate mean and confidence limits from bootstrap"));
    AddToolTip(m_pCircBtn, tr("Show circular (rose) phase plot"));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."));
    AddToolTip(m_pMixCheck, tr("Show and optionally fit a mixture of up to 4 normal or exponential distributions to "
                               "histogram."));
    AddToolTip(m_pLog, tr("Construct histogram from log10 of parameter values."));
    AddToolTip(m_pPartitionBtn, tr("Partition events using cursor-defined histogram regions."));
    AddToolTip(m_pOpt, tr("Set histogram bin number to optimal value using Knuth's Bayesian algorithm ."));
    AddToolTip(m_pShowGraph, tr("Show graph of likelihood metric during bin number optimization."));
    AddToolTip(m_pDistribBin, tr("Bin width for measuring count distribution."));
    AddToolTip(m_pKdeCheck, tr("Show Kernel Density Estimate for histogram data"));
    AddToolTip(m_pRug, tr("Show a rug plot of raw histogram data"));
    AddToolTip(m_pRugColour, tr("Set the colour for the rug plot markers"));
    AddToolTip(m_pBarColour, tr("Set the colour for the histogram bins"));
    AddToolTip(m_pShowHist, tr("Show the histogram itself"));
    m_pGraph->ShowGrid(m_bGrid);
    m_pGraph->SetAutoScaleX(m_bAutoX, 0);
    // Counts start at zero, so the lower end of the Y axis is fixed there and autoscaling moves
    // only the top.
    m_pGraph->SetYMin(0.0);
    m_pGraph->LockYMin(1);
    m_pGraph->SetAutoScaleY(m_bAutoY);
    m_pGraph->SetNumBins(m_nBins, false);
    m_pGraph->SetYLabel(QStringLiteral("count"));
    // These two empty curves are filled later by the companions. The first is the mixture's and
    // the second the density estimate's, so their order must match the curve constants.
    m_pGraph->AddCurve({}, {}, 0x0000FF, 0, 1, true);
    m_pGraph->AddCurve({}, {}, 0xFF0000, 0, 1, true);
    m_pGraph->SetBarColour(m_BarColour);
    m_pGraph->SetMarkerColour(m_RugColour);
    m_BinWidth = m_pGraph->GetBinWidth();
    m_pRugColour->SetColour(0, m_RugColour);
    m_pBarColour->SetColour(0, m_BarColour);
    m_pParam->Init(OfferedParams(), GetEvParamName);
    m_pParam->SelectParam(m_nParam, GetEvParamName);
    if (m_pSourceEdit) m_pSourceEdit->LinkEvParamCombo(m_pParam);
    m_bCreated = true;
    EnableForParam();
    RetrieveData(kRetrieveView);
    return true;
}

// Exchanges the members with the controls. A bin number outside 1 to kMaxBins or a width below
// 0.0001 fails the check, and callers then give up before using any data.
void CEventHist::DoDataExchange(CDataExchange* pDX)
{
    CEventAnalRgnBase::DoDataExchange(pDX);
    DDX_Text(pDX, m_pBins, m_nBins);
    DDV_MinMaxInt(pDX, m_pBins, m_nBins, 1, kMaxBins);
    DDX_Text(pDX, m_pBinWidth, m_BinWidth);
    DDV_MinMaxDouble(pDX, m_pBinWidth, m_BinWidth, 0.0001, DBL_MAX);
    DDX_Check(pDX, m_pGrid, m_bGrid);
    DDX_Check(pDX, m_pAutoX, m_bAutoX);
    DDX_Check(pDX, m_pAutoY, m_bAutoY);
    DDX_Check(pDX, m_pDrawExpected, m_bDrawExpected);
    DDX_Check(pDX, m_pPreStim, m_bUsePreStim);
    DDX_Check(pDX, m_pBootstrap, m_bBootstrap);
    DDX_Check(pDX, m_pShowGraph, m_bShowOptGraph);
    DDX_Check(pDX, m_pLog, m_bLogData);
    DDX_Text(pDX, m_pDistribBin, m_DistribBin);
    DDX_Check(pDX, m_pRug, m_bRugPlot);
    DDX_Check(pDX, m_pShowHist, m_bShowHist);
    // The display choice only goes out to its box and is not read back here. OnDisplayChanged
    // relies on that: m_nDisplay must still hold the previous choice so that it can be compared
    // and restored.
    if (!pDX->m_bSaveAndValidate) {
        m_pDisplay->setCurrentIndex(m_nDisplay);
        m_pStats->setPlainText(m_strStats);
        m_pCircBtn->setChecked(m_pCircPlot != nullptr);
    }
}

void CEventHist::closeEvent(QCloseEvent* e)
{
    CloseCompanions();
    CEventAnalRgnBase::closeEvent(e);
}

// The caption is kept as a dynamic property beside the one drawn on the graph, so it can be asked
// for without going through the graph. Code that sets one has to set both.
QString CEventHist::Caption() const
{
    return property("caption").toString();
}

// Replaces the histogram with a message. The graph is cleared first so that the message does not
// stand over old bars.
void CEventHist::ShowProblem(const QString& caption)
{
    m_pGraph->Clear();
    m_pGraph->SetCaption(caption);
    setProperty("caption", caption);
}

// The central refresh. It wipes what the last histogram left behind, lets the base class take in
// the channel and region settings unless the reason is kRetrieveOwn, reads the controls, and picks
// one builder by parameter. The closing UpdateData(false) matters: the builders change the bin
// number, bin width and statistics, and the boxes show this only then. It does nothing before
// start-up is finished or while the component dialog is open.
void CEventHist::RetrieveData(int reason)
{
    if (!m_bCreated || s_bInPCA) return;
    m_pGraph->SetCaption(QString());
    setProperty("caption", QString());
    m_pGraph->SetShowErrorBars(false);
    m_pGraph->RemoveAllHorzCursors();
    m_strStats.clear();
    if (reason != kRetrieveOwn) CEventAnalRgnBase::RetrieveData(kRetrieveView);
    m_Values.clear();
    m_pGapsNote->hide();
    CDataDoc* doc = GetDoc();
    // Without a view or document there is nothing to measure. The controls are still refreshed, so
    // the statistics box is emptied along with the graph, and an open circular plot loses its data
    // too.
    if (!GetView() || !doc) {
        if (m_pCircPlot) m_pCircPlot->ClearData();
        UpdateData(false);
        return ShowProblem(tr("No active view"));
    }
    if (!UpdateData(true)) return;
    const int trace = GetParentTrace();
    // A parameter measured from a trace needs to know which trace, and a negative index means that
    // none is set.
    if (trace < 0 && IsEvParamTraceBased(m_nParam)) {
        UpdateData(false);
        return ShowProblem(tr("You need to set a parent trace for the target event channel"));
    }
    // More than one segment means the recording of this trace has gaps; the note warns that they
    // show up as zero values.
    if (trace >= 0 && trace < doc->GetNumTraces() && doc->GetNumSegments(trace) > 1) m_pGapsNote->show();
    SetXLabelForParam();
    m_pGraph->SetXDecimals(-1);
    if (IsEventTimeBinCode(m_nParam))
        TimeBinHistogram();
    else if (m_nParam == kEvHistPsth)
        PsthHistogram();
    else
        ValueHistogram();
    UpdateData(false);
}

// Plots against time through the analysis region instead of binning a list of values. The user may
// fix either the number of bins or their width; m_bBinWidthSet tells the calculation which was
// typed last, and both are then replaced by the values actually used.
void CEventHist::TimeBinHistogram()
{
    const CEventBlock& block = GetEventBlock();
    if (block.GetNumBlocks() > 1)
        AfxMessageBox(tr("Gate channel with more than 1 event not supported with X axis as continuous time. Analysing "
                         "first event only."));
    SEventTimeBinHist h;
    double minDur = 0.0;
    // Failure means the region is too short, and minDur comes back as the shortest length that
    // would do. The bin members keep their old values in that case.
    if (!CalcEventTimeBinHist(block, m_nParam, m_nBins, m_BinWidth, m_bBinWidthSet != 0, h, minDur)) {
        AfxMessageBox(QString::asprintf("The duration of the analysis region must be at least %.2lf ms.", minDur),
                      MB_ICONEXCLAMATION);
        m_pGraph->Clear();
        return;
    }
    m_nBins = h.nBins;
    m_BinWidth = h.binWidth;
    // EnableForParam locks this box on a change of parameter, so it opens only here, once it holds
    // a real time bin width.
    m_pBinWidth->setReadOnly(false);   // a time bin width the user may type
    m_pGraph->SetNumBins(h.nBins, false);
    m_pGraph->SetXMin(h.start);
    m_pGraph->SetXMax(h.end);
    if (m_nParam == kEvHistFreqInBin) m_pGraph->SetYLabel(m_nDisplay == 0 ? tr("Hz") : tr("ln(Hz)"));
    // The scale factor uses the bin width, so this must come after m_BinWidth is set and before
    // the counts are handed over.
    SetRateScale();
    m_pGraph->SetCounts(h.counts);
    m_strStats = QString::fromStdString(h.stats);
}

// Handles parameters that give one list of numbers: correlation lags, values computed per event,
// or the count distribution. The list goes through CalcEventValueHist, which returns the range,
// bin number and width to use along with the counts. Those are put on the graph first, then the
// counts, then whatever depends on them: rug, circular plot, expected lines and companions.
void CEventHist::ValueHistogram()
{
    CDataDoc* doc = GetDoc();
    const CEventBlock& block = GetEventBlock();
    const int chan = GetEvChan1();
    const bool correl = m_nParam == kEvHistAutoCorr || m_nParam == kEvHistCrossCorr;
    std::vector<float> values;
    // Lags are gathered only within the graph's present X range, which is why autoscaling is
    // turned off for correlograms further down.
    if (correl) {
        values = CalcEventCorrelLags(block, m_nParam, m_pGraph->GetXMin(), m_pGraph->GetXMax());
    } else {
        // The component scores are kept with the channel as extra values. If it has none, the user
        // is offered the analysis that makes them, with this window's reads held off until the
        // dialog is done.
        if (m_nParam >= 39 && m_nParam <= 41 && chan >= 0 && !doc->GetEventChan(chan)->HasExtraValues()) {
            s_bInPCA = true;
            cPCANipalsSettings settings;
            settings.m_Chan = chan;
            settings.m_Trace = GetParentTrace() + 1;
            settings.m_NumEvents = doc->GetNumEvents(chan);
            CPCANipals dlg(*doc, settings, this);
            if (dlg.DoModal() == IDOK) CalcEventPCA(*doc, settings);
            // Must be cleared before SetParam below, which reads the data again and would
            // otherwise be turned away, leaving an empty graph.
            s_bInPCA = false;
            // Cancelling, or an analysis that stored nothing, leaves no scores to plot, so the
            // window falls back to the interval histogram. SetParam has already done a complete
            // read by the time it comes back, hence the return.
            if (!doc->GetEventChan(chan)->HasExtraValues()) {
                m_pGraph->Clear();
                SetParam(kEvHistInterval);
                return;
            }
        }
        // The value-at-time and wavelet measures come from their windows, turned to this channel.
        PrepareFedMeasure(m_nParam, chan);
        if (m_nParam == kEvHistDistrib) {
            // A counting bin cannot be shorter than one sample. With samples 0.1 ms apart, a typed
            // 0.05 becomes 0.1, and the box shows this when RetrieveData refreshes the controls.
            if (m_DistribBin < float(doc->GetSampleInterval())) m_DistribBin = float(doc->GetSampleInterval());
            CalcEventDistrib(block, values, m_DistribBin);
        } else {
            values.reserve(std::size_t(block.GetNumEvents1()));
            CollateEventData(m_nParam, block, values);
        }
    }
    SEventValueHistInput in;
    in.code = m_nParam;
    in.nBins = m_nBins;
    // Asks the graph rather than m_bAutoX, because OptimiseBinNumber switches autoscaling on in
    // the graph alone for one read.
    in.autoX = !correl && m_pGraph->IsAutoScaleX() != 0;
    in.xmin = m_pGraph->GetXMin();
    in.xmax = m_pGraph->GetXMax();
    in.logData = m_bLogData != 0;
    SEventValueHist h = CalcEventValueHist(std::move(values), in);
    m_nValues = h.nValues;
    if (h.nValues == 0) {
        // Nothing to show: the axis and bin width of a histogram that never had values, not those of
        // the values (or recording) shown before.
        m_pGraph->ClearToStart();
        m_BinWidth = m_pGraph->GetBinWidth();
        return;
    }
    if (h.droppedNonPositive)
        AfxMessageBox(tr("Bins whose range is <= 0 will be discarded in the Log(X) display mode."), MB_ICONEXCLAMATION);
    if (m_bLogData) m_pGraph->SetXDecimals(2);
    m_nBins = h.nBins;
    m_pGraph->SetNumBins(h.nBins, false);
    m_pGraph->SetXMin(h.xmin);
    m_pGraph->SetXMax(h.xmax);
    m_BinWidth = h.binWidth;
    // These are the values as plotted, so with logs shown they are log10 values. Code that needs
    // parameter units has to raise 10 to them.
    m_Values = std::move(h.values);
    SetRateScale();
    m_pGraph->SetCounts(std::vector<float>(std::begin(h.bins.GetCounts()), std::end(h.bins.GetCounts())));
    m_pGraph->SetMarkerValues(m_bRugPlot ? &m_Values : nullptr);
    // The plot takes its counts and limits from the graph, so it can be fed only after SetCounts
    // and the new range.
    FeedCircularPlot();
    if (correl) {
        const SEventHistExpected e = CalcEventHistExpected(m_nParam, block, m_BinWidth);
        m_strStats = QString::fromStdString(EventHistCorrelStatsText(m_nParam, block, h.nValues, e));
        DrawExpectedLines();
    } else {
        m_strStats = QString::fromStdString(h.stats);
    }
    AfterValues();
}

// Counts responses around each stimulus over the X range set on the graph. The width follows from
// the range: -50 to 200 ms in 50 bins gives 5 ms each. The average display shows the mean and
// standard deviation per bin, while the others bin the raw latencies. Expected levels come from a
// Poisson estimate or, if asked for, a bootstrap.
void CEventHist::PsthHistogram()
{
    const CEventBlock& block = GetEventBlock();
    const double xmin = m_pGraph->GetXMin(), xmax = m_pGraph->GetXMax();
    m_BinWidth = (xmax - xmin) / std::max(1, m_nBins);
    SEventPsth p = CalcEventPsth(block, xmin, xmax, m_nBins);
    m_nNegLatencies = p.negLatencies;
    m_nValues = int(p.latencies.size());
    SetRateScale();
    // The same standard deviation serves as upper and lower error. RetrieveData hides the error
    // bars at the start of each read, so other displays do not inherit them.
    if (m_nDisplay == kEvHistAvgPsth) {
        m_pGraph->SetCounts(p.binMean);
        m_pGraph->SetUpperErrors(std::valarray<float>(p.binSD.data(), p.binSD.size()));
        m_pGraph->SetLowerErrors(std::valarray<float>(p.binSD.data(), p.binSD.size()));
        m_pGraph->SetShowErrorBars(true);
    } else {
        SEventValueHistInput in;
        in.code = kEvHistPsth;
        in.nBins = m_nBins;
        in.autoX = false;
        in.xmin = xmin;
        in.xmax = xmax;
        // The latencies are passed as a copy here because they are still needed for m_Values
        // below.
        const SEventValueHist h = CalcEventValueHist(p.latencies, in);
        m_pGraph->SetCounts(std::vector<float>(std::begin(h.bins.GetCounts()), std::end(h.bins.GetCounts())));
    }
    m_Values = p.latencies;
    // If stimuli come closer together than the range is wide, their windows overlap: with a 250 ms
    // range and stimuli 200 ms apart, the last 50 ms of one window is also the start of the next.
    // The expected levels are then left out and the warning takes the place of the statistics.
    if (p.minStimInterval < xmax - xmin) {
        m_strStats = QString::asprintf("WARNING: the minimum time between stimuli is %.1f\r\nwhich is less than the "
                                       "histogram range of %.1f\r\nThe results will be distored. Decrease histogram "
                                       "width.",
                                       p.minStimInterval, xmax - xmin);
        m_pGraph->SetCaption(tr("See message in Descriptive Statistics."));
        setProperty("caption", tr("See message in Descriptive Statistics."));
        return;
    }
    if (m_nDisplay == kEvHistAvgPsth) {
        m_strStats = tr("Histogram shows average counts/bin/stimulus +/- s.d.");
        return;
    }
    // A negative rate asks for the estimate from the whole analysis region. The pre-stimulus rate
    // itself also comes back negative when there is no time before the stimulus to measure.
    const double rate = m_bUsePreStim ? EventPsthPreStimRate(block, m_nNegLatencies, xmin) : -1.0;
    const SEventHistExpected e = CalcEventHistExpected(kEvHistPsth, block, m_BinWidth, rate);
    const double dur = std::max(0, block.GetNumSamples()) * GetDoc()->GetSampleInterval() / 1000.0;
    m_strStats =
        QString::asprintf("Analysis dur: %.4lf s, counts: %d\r\nPoisson:\r\nExpected counts/bin if no "
                          "stimulus effect: %.2lf\r\n99%% confidence limits:\r\n\tlower: %.2lf\tupper: %.2lf\r\n",
                          dur, m_nValues, e.expected, e.lower, e.upper);
    // The order of the tests matters: the bootstrap can be slow and runs only if the lines are
    // wanted and the box is ticked. If the user cancels it, the Poisson lines are drawn instead.
    if (m_bDrawExpected && m_bBootstrap && !(m_LastBootstrap = RunBootstrap(block, xmin, xmax)).cancelled) {
        m_strStats += QString::fromStdString(EventBootstrapText(m_LastBootstrap, false));
        SetExpectedLines(m_LastBootstrap.mean, m_LastBootstrap.lower, m_LastBootstrap.upper);
    } else {
        DrawExpectedLines();
    }
    AfterValues();
}

// Brings the open companions up to date with m_Values, so it must come after the new values and
// counts are in place.
void CEventHist::AfterValues()
{
    if (m_pKDE) m_pKDE->LoadDataAndDraw();
    if (m_pFitMix) m_pFitMix->UpdatePdfLine();
}

// Earlier lines are removed first, so repeated calls do not pile them up. The mean is drawn in red
// and the two limits in a darker red.
void CEventHist::SetExpectedLines(double expected, double lower, double upper)
{
    m_pGraph->RemoveAllHorzCursors();
    m_pGraph->AddHorzCursor(expected, 0x0000FF, 0, 1, false);
    m_pGraph->AddHorzCursor(lower, 0x000080, 0, 1, false);
    m_pGraph->AddHorzCursor(upper, 0x000080, 0, 1, false);
    m_pGraph->update();
}

// Draws the Poisson levels for the current parameter, or just clears the lines if they are
// switched off or the parameter has none. It works from the stored bin width and count of negative
// latencies, so the histogram must have been built before.
void CEventHist::DrawExpectedLines()
{
    m_pGraph->RemoveAllHorzCursors();
    if (!m_bDrawExpected || !EventHistHasExpected(m_nParam)) return m_pGraph->update();
    const CEventBlock& block = GetEventBlock();
    double rate = -1.0;
    if (m_nParam == kEvHistPsth && m_bUsePreStim) {
        rate = EventPsthPreStimRate(block, m_nNegLatencies, m_pGraph->GetXMin());
        if (rate < 0.0) {
            AfxMessageBox(tr("Need some pre-stimulus time to calculate a pre-stimulus rate. Using whole analysis "
                             "region."),
                          MB_ICONEXCLAMATION);
            // Switching the option off as well as falling back to the whole region means the same
            // message does not come up again at the next redraw.
            m_bUsePreStim = 0;
            m_pPreStim->setChecked(false);
        }
    }
    const SEventHistExpected e = CalcEventHistExpected(m_nParam, block, m_BinWidth, rate);
    SetExpectedLines(e.expected, e.lower, e.upper);
}

// The choice is also saved for the next parameter that has expected levels. Bootstrap limits make
// sense only with the lines shown, so switching the lines off clears and disables that option too.
void CEventHist::OnDrawExpected()
{
    UpdateData(true);
    m_bSavedDrawExpected = m_bDrawExpected;
    if (!GetView()) return;
    m_pBootstrap->setEnabled(m_bDrawExpected != 0);
    if (!m_bDrawExpected) {
        m_bBootstrap = 0;
        m_pBootstrap->setChecked(false);
        m_pGraph->RemoveAllHorzCursors();
        m_pGraph->update();
        return;
    }
    DrawExpectedLines();
}

void CEventHist::OnUsePreStim()
{
    UpdateData(true);
    if (GetView()) DrawExpectedLines();
}

namespace {

// A progress window that opens only once the work has gone on for half a second: most bootstraps end
// sooner, and a window flashing up for them would only distract.
class CLateProgress final : public IProgress {
public:
    // The step count given here becomes the range of the window, which is why the calls to SetText
    // and SetRange can be ignored.
    CLateProgress(std::string title, std::int64_t steps) : m_Title(std::move(title)), m_Steps(steps) {}
    void SetText(const std::string&) override {}
    void SetRange(std::int64_t, std::int64_t) override {}
    // Only remembers the position; the window learns of it at the next call to Cancelled.
    void SetPos(std::int64_t pos) override { m_Pos = pos; }
    // Does the work of the class, since it is the call that is repeated during the job. For the
    // first 500 ms it answers false without a window, so the job cannot be stopped in that time.
    // After that it opens the window once, and each later call passes on the position and asks
    // whether the user has cancelled.
    bool Cancelled() override
    {
        if (!m_Window && std::chrono::steady_clock::now() - m_Start < std::chrono::milliseconds(500)) return false;
        if (!m_Window) {
            m_Window = Host().BeginProgress(m_Title, true);
            m_Window->SetRange(0, m_Steps);
        }
        m_Window->SetPos(m_Pos);
        return m_Window->Cancelled();
    }

private:
    std::string m_Title;
    std::int64_t m_Steps, m_Pos = 0;
    // The half second is counted from construction, so the object should be made right before the
    // work starts.
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
    std::unique_ptr<IProgress> m_Window;
};

}   // namespace

// Resamples with the current bin number and the program's shared random engine, so limits can
// differ a little from run to run. The caller must look at cancelled before using the result.
SEventBootstrap CEventHist::RunBootstrap(const CEventBlock& block, double xmin, double xmax)
{
    CLateProgress progress("Bootstrap", BootstrapReps);
    return EventPsthBootstrap(block, xmin, xmax, m_nBins, BootstrapReps, numerics::g_RandomEngine, &progress);
}

// Switching the option off, or cancelling the run, puts the Poisson lines back. Otherwise the
// result is added to the statistics already shown, and the box is written directly because no full
// refresh follows.
void CEventHist::OnBootstrap()
{
    UpdateData(true);
    if (!GetView()) return;
    if (!m_bBootstrap) return DrawExpectedLines();
    m_LastBootstrap = RunBootstrap(GetEventBlock(), m_pGraph->GetXMin(), m_pGraph->GetXMax());
    if (m_LastBootstrap.cancelled) return DrawExpectedLines();
    m_strStats += QString::fromStdString(EventBootstrapText(m_LastBootstrap, true));
    m_pStats->setPlainText(m_strStats);
    SetExpectedLines(m_LastBootstrap.mean, m_LastBootstrap.lower, m_LastBootstrap.upper);
}

// Turns counts into a rate for the "Rate Y" display by dividing by the number of reference events
// and the bin width in seconds. With 50 events and 10 ms bins the factor is 1 / (50 * 10 / 1000) =
// 2, so a count of 10 shows as 20 Hz. Interval and auto-correlation divide by the events of the
// first channel, other parameters by those of the second. With no events or no width the factor
// stays 1, which avoids a division by zero.
void CEventHist::SetRateScale()
{
    float factor = 1.0f;
    if (m_nDisplay == kEvHistRateDisplay && m_BinWidth > 0.0) {
        const CEventBlock& block = GetEventBlock();
        const int n = (m_nParam == kEvHistInterval || m_nParam == kEvHistAutoCorr) ? block.GetNumEvents1()
                                                                                   : std::max(0, block.GetNumEvs2());
        if (n > 0) factor = float(1.0 / (n * m_BinWidth / 1000.0));
    }
    m_pGraph->SetScaleFactor(factor);
}

void CEventHist::SetXLabelForParam()
{
    m_pGraph->SetXLabel((m_bLogData ? QStringLiteral("log ") : QString()) +
                        QString::fromLatin1(EventHistXTitle(m_nParam)));
}

// Names the channel edits after their role in the current parameter. A trace-based parameter is
// tested first and takes precedence over the code lists, and a parameter with one channel leaves
// the second label empty.
void CEventHist::SetChanLabels()
{
    QString first = tr("Target"), second;
    const int c = m_nParam;
    if (IsEvParamTraceBased(c))
        first = tr("Trace marker");
    else if (c == 28 || c == 31 || c == 32 || c == 33 || c == 37 || c == 49)
        second = tr("Ref");
    else if (c == 30)
        first = tr("Resp"), second = tr("Stim");
    else if (c == 29 || c == 34 || c == 35 || c == 36)
        first = tr("Chan 1"), second = tr("Chan 2");
    if (m_pSourceLabel) m_pSourceLabel->setText(first);
    if (m_pSecondLabel) m_pSecondLabel->setText(second);
}

// Passes the graph's counts on to the circular plot, if it is open. A full turn is one cycle, so
// bins outside 0 to 1, or outside -0.5 to 0.5 for the nearest phase, cannot be placed on it; the
// plot is then cleared and the reason shown.
void CEventHist::FeedCircularPlot()
{
    if (!m_pCircPlot) return;
    m_pCircPlot->SetScaleMax(float(m_pGraph->GetYMaxInCounts()));
    const double lo = m_pGraph->GetXMin(), hi = m_pGraph->GetXMax();
    if (m_nParam == kEvHistPhaseIn && (lo < 0.0 || hi > 1.0)) {
        AfxMessageBox(tr("The circular phase plot is only appropriate for histograms where the bins are in the range "
                         "0 : 1."),
                      MB_ICONEXCLAMATION);
        return m_pCircPlot->ClearData();
    }
    if (m_nParam == kEvHistPhaseNear && (lo < -0.5 || hi > 0.5)) {
        AfxMessageBox(tr("The circular nearest-phase plot is only appropriate for histograms where the bins are in "
                         "the range -0.5 : +0.5"),
                      MB_ICONEXCLAMATION);
        return m_pCircPlot->ClearData();
    }
    m_pCircPlot->SetPlotData(float(lo), float(hi), m_pGraph->GetCounts(), m_nParam == kEvHistPhaseIn);
}

// Changes the parameter from code. Selecting an entry this way does not send the combo's activated
// signal, so the handler is called directly.
void CEventHist::SetParam(int code)
{
    m_pParam->SelectParam(code, GetEvParamName);
    OnParamChanged();
}

// Adapts controls and axes to the parameter in m_nParam. It first returns to a common state, with
// the optional controls hidden and the limits open, and then makes the exceptions for each group.
// RetrieveData should follow, since the histogram itself is not rebuilt here.
void CEventHist::EnableForParam()
{
    const int c = m_nParam;
    if (m_pPartition) m_pPartition->ResetCursors();
    // The handler works as a toggle, so calling it while the plot is open closes it. The new
    // parameter may have no phase to show.
    if (m_pCircPlot) OnBnClickedCircPlot();
    for (QWidget* w : {static_cast<QWidget*>(m_pDrawExpected), static_cast<QWidget*>(m_pPreStim),
                       static_cast<QWidget*>(m_pBootstrap), static_cast<QWidget*>(m_pCircBtn)})
        w->hide();
    m_pGraph->SetYLabel(QStringLiteral("count"));
    m_pOpt->setEnabled(!m_bLogData && EventHistOptAllowed(c));
    m_pShowGraph->setEnabled(!m_bLogData && EventHistOptAllowed(c));
    m_bLogData = 0;
    m_pLog->setEnabled(EventHistLogAllowed(c));
    m_pDistribLabel->hide();
    m_pDistribBin->hide();
    m_pBinWidth->setReadOnly(true);
    m_pAutoX->setEnabled(true);
    if (m_pSecondEdit) m_pSecondEdit->EnableWindow(IsEvParamTwoChan(c));
    m_pGraph->SetXLowerBound(-DBL_MAX);
    m_pGraph->SetXUpperBound(DBL_MAX);
    // These three give whole-number counts, so the bin box is locked for them and the X axis is
    // rounded differently.
    const bool counts = c == kEvHistCountIn || c == kEvHistCountFrom || c == kEvHistDistrib;
    m_pGraph->SetXRounding(counts ? 3 : 0);
    m_pBins->setReadOnly(counts);
    m_pGraph->SetXMinEditReadOnly(0);
    m_pGraph->SetXMaxEditReadOnly(0);
    // Turns X autoscaling off for a parameter with a range of its own. It leaves m_bSavedAutoX
    // alone, so the user's choice comes back with the next ordinary parameter. With disable set,
    // the check box is locked as well.
    const auto forceXOff = [this](bool disable) {
        m_bAutoX = 0;
        m_pGraph->SetAutoScaleX(0, 0);
        if (disable) m_pAutoX->setEnabled(false);
    };
    if (IsEventTimeBinCode(c)) {
        forceXOff(true);
        m_pGraph->SetXMinEditReadOnly(1);
        m_pGraph->SetXMaxEditReadOnly(1);
        // The bin width box stays the window's until the time bins have given it their width (it
        // shows the last measure's, in that measure's units, which is no time bin width).
    } else if (c == kEvHistPhaseIn || c == kEvHistPhaseNear) {
        forceXOff(false);
        // The starting range comes from the parameter, but the autoscale box stays usable here,
        // which is why FeedCircularPlot has to check the limits again.
        const auto [lo, hi] = EventHistXLimits(c, 0.0, 1.0);
        m_pGraph->SetXMin(lo);
        m_pGraph->SetXMax(hi);
        m_pCircBtn->show();
    } else if (c == kEvHistPsth) {
        forceXOff(true);
        // Starts with 50 ms before and 200 ms after the stimulus. The negative part provides the
        // pre-stimulus time needed for the pre-stimulus rate.
        m_pGraph->SetXMin(-50.0);
        m_pGraph->SetXMax(200.0);
        m_pDrawExpected->setEnabled(true);
        m_pDrawExpected->show();
        m_pPreStim->show();
        m_pBootstrap->show();
        m_pBootstrap->setEnabled(m_bDrawExpected != 0);
    } else if (c == kEvHistAutoCorr || c == kEvHistCrossCorr) {
        forceXOff(true);
        // The present axis limits are passed in, so the correlogram's range is worked out from
        // what the graph showed before.
        const auto [lo, hi] = EventHistXLimits(c, m_pGraph->GetXMin(), m_pGraph->GetXMax());
        m_pGraph->SetXMin(lo);
        m_pGraph->SetXMax(hi);
        m_bDrawExpected = m_bSavedDrawExpected;
        m_pDrawExpected->show();
    } else {
        if (c == kEvHistDistrib) {
            m_pDistribLabel->show();
            m_pDistribBin->show();
        }
        m_bAutoX = m_bSavedAutoX;
        m_pGraph->SetAutoScaleX(m_bAutoX, 0);
        m_bDrawExpected = 0;
    }
    // Needed before the next read: RetrieveData starts by taking the check boxes into the members,
    // and would undo the changes made above if the boxes still showed the old state.
    UpdateData(false);
    SetChanLabels();
}

// Switches to the parameter chosen in the box. Nothing happens if a typed value is out of range,
// no entry is selected or the parameter is the same. The Y scaling goes back to "Normal", since
// the previous one may not be allowed for the new parameter. The channel and region settings have
// not changed, so the data are read with kRetrieveOwn.
void CEventHist::OnParamChanged()
{
    if (!UpdateData(true)) return;
    const int code = m_pParam->GetSelParam();
    if (code == CEvParamCombo::CB_ERR || code == m_nParam) return;
    // Measures that force the x scaling or the expected lines keep the user's choices for later.
    if (!EventHistHasExpected(m_nParam) && !IsEventTimeBinCode(m_nParam) && m_nParam != kEvHistPhaseIn &&
        m_nParam != kEvHistPhaseNear)
        m_bSavedAutoX = m_bAutoX;
    if (EventHistHasExpected(m_nParam)) m_bSavedDrawExpected = m_bDrawExpected;
    m_nParam = code;
    m_nDisplay = 0;
    m_pGraph->SetDrawStyle(0);
    EnableForParam();
    RetrieveData(kRetrieveOwn);
    // Repeated here because AfterValues is not reached for time bins, for an empty list or after
    // the early returns of the PSTH.
    if (m_pFitMix) m_pFitMix->UpdatePdfLine();
}

// Checks a Y scaling against a parameter and tells the user about the first rule that fails; true
// means refused. "Rate Y" is accepted only for codes 10, 30, 48 and 49, for instance. The last
// rule concerns the mixture window, not the scaling: type 3, the Poisson, needs one of the count
// parameters.
bool CEventHist::IsDisplayTypeInvalid(int display, int code)
{
    QString text;
    if (display == kEvHistAvgPsth && code != kEvHistPsth)
        text = tr("The 'Avg PSTH' option is only appropriate for PSTH analysis.");
    else if (code == kEvHistFreqInBin && display != 0 && display != 3)
        text = tr("Only Normal or Ln(Y) display type allowed for Frequency in Time Bin option.");
    else if (display == kEvHistRateDisplay && code != 10 && code != 48 && code != 49 && code != 30)
        text = tr("NOTE: the 'probability density' Y display option is only appropriate for interval or correlation "
                  "parameters.");
    else if (m_pFitMix && m_pFitMix->GetType() == 3 && code != 35 && code != 36 && code != 38)
        text =
            tr("The Poisson PDF is only appropriate for the 'Count in', 'Count after' and 'Count distrib' (and 'From "
               "File') parameter types");
    if (text.isEmpty()) return false;
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    return true;
}

// Applies a new Y scaling. If it is refused, the combo is put back to m_nDisplay, which still
// holds the previous choice; setting it from code does not call this handler again. The data are
// read anew because the rate factor and the averaged PSTH are worked out during the read.
void CEventHist::OnDisplayChanged(int index)
{
    if (index == m_nDisplay || index < 0 || index >= int(std::size(kEventHistDisplays))) return;
    m_pDrawExpected->setEnabled(true);
    if (IsDisplayTypeInvalid(index, m_nParam)) {
        m_pDisplay->setCurrentIndex(m_nDisplay);
        return;
    }
    if (index == kEvHistDensityDisplay && m_bLogData) {
        AfxMessageBox(tr("Density plot is not available for displays showing the Log of data."), MB_ICONEXCLAMATION);
        m_pDisplay->setCurrentIndex(m_nDisplay);
        return;
    }
    m_nDisplay = index;
    const SEventHistDisplay& d = kEventHistDisplays[index];
    m_pGraph->SetDrawStyle(d.style);
    // A null title leaves the axis label as it is. For the frequency parameter the bars are rates
    // already, so the two scalings it allows have their count titles replaced by Hz and ln(Hz).
    if (d.title) {
        QString title = QString::fromLatin1(d.title);
        if (m_nParam == kEvHistFreqInBin && index == 0) title = tr("Hz");
        if (m_nParam == kEvHistFreqInBin && index == 3) title = tr("ln(Hz)");
        m_pGraph->SetYLabel(title);
    }
    if (index == kEvHistAvgPsth) {
        m_bDrawExpected = 0;
        m_pDrawExpected->setEnabled(false);
    }
    RetrieveData(kRetrieveView);
}

// A typed bin number overrides a width typed earlier, so the flag is cleared before the time bins
// are worked out again. Other parameters leave the change to the graph.
void CEventHist::OnBinsChanged()
{
    const int old = m_nBins;
    if (!UpdateData(true) || m_nBins == old) return;
    m_bBinWidthSet = 0;
    if (IsEventTimeBinCode(m_nParam))
        RetrieveData(kRetrieveView);
    else
        m_pGraph->SetNumBins(m_nBins, true);
    if (m_pFitMix) m_pFitMix->UpdatePdfLine();
}

// The counterpart of OnBinsChanged: the flag makes the typed width decide and the bin number
// follow from it. The box can be typed into only while time bins are shown.
void CEventHist::OnBinWidthChanged()
{
    const double old = m_BinWidth;
    if (!UpdateData(true) || m_BinWidth == old) return;
    m_bBinWidthSet = 1;
    RetrieveData(kRetrieveView);
}

// Logs go neither with a fitted Poisson, which describes whole counts, nor with the density
// display. In both cases the flag and the box are put back and the histogram stays as it was.
// OnDisplayChanged refuses the density combination from the other side. Bin optimisation is
// available only without logs, so its controls are updated last.
void CEventHist::OnLogData()
{
    UpdateData(true);
    if (m_bLogData && m_pFitMix && m_pFitMix->GetType() == 3) {
        AfxMessageBox(tr("You cannot take the Log of data to which a Poisson PDF is currently fitted."),
                      MB_ICONEXCLAMATION);
        m_bLogData = 0;
        m_pLog->setChecked(false);
        return;
    }
    if (m_bLogData && m_nDisplay == kEvHistDensityDisplay) {
        AfxMessageBox(tr("You cannot use the Log of data with a Density display."), MB_ICONEXCLAMATION);
        m_bLogData = 0;
        m_pLog->setChecked(false);
        return;
    }
    RetrieveData(kRetrieveView);
    m_pOpt->setEnabled(!m_bLogData && EventHistOptAllowed(m_nParam));
    m_pShowGraph->setEnabled(!m_bLogData && EventHistOptAllowed(m_nParam));
}

// Looks for the best bin number for the values now shown. A result outside 1 to kMaxBins is
// refused and the old number kept. Otherwise the histogram is rebuilt with the new number, and the
// likelihood curve is shown if wanted.
void CEventHist::OptimiseBinNumber()
{
    if (!UpdateData(true)) return;
    const int old = m_nBins;
    std::vector<double> logP;
    const int best = OptimalHistBinCount(m_Values, old, logP);
    if (best < 1 || best > kMaxBins) {
        m_nBins = old;
        UpdateData(false);
        AfxMessageBox(tr("Histogram bin optimization has returned an out of range value. Please inform the author."),
                      MB_ICONSTOP);
        return;
    }
    // The read below should span the full range of the data, so autoscaling is switched on in the
    // graph only. m_bAutoX keeps the user's choice, from which the last line restores the graph.
    m_pGraph->SetAutoScaleX(1, 0);
    m_nBins = best;
    m_pGraph->SetNumBins(best, false);
    UpdateData(false);   // the re-read takes the bin number from its box
    RetrieveData(kRetrieveView);
    if (m_pFitMix) m_pFitMix->UpdatePdfLine();
    if (m_bShowOptGraph) ShowBinNumberLogP(this, std::move(logP), best, kMaxBins);
    if (!m_bAutoX) m_pGraph->SetAutoScaleX(0, 0);
}

// Opens the plot, or closes it if it is open. The plot's own close handler calls this too, so the
// widget is released with deleteLater and not deleted while its code is still running. The button
// is set at the end because a close from the plot does not go through it.
void CEventHist::OnBnClickedCircPlot()
{
    if (!m_pCircPlot) {
        m_pCircPlot = new CCircularPlot(this);
        m_pCircPlot->SetCloseHandler([this] { OnBnClickedCircPlot(); });
        FeedCircularPlot();
        m_pCircPlot->show();
    } else {
        m_pCircPlot->hide();
        m_pCircPlot->deleteLater();
        m_pCircPlot = nullptr;
    }
    m_pCircBtn->setChecked(m_pCircPlot != nullptr);
}

// Opens the density window, or closes it if it is open. The window gets its values through a
// function that returns m_Values by reference, so after each read it sees the current data and
// only has to be told to redraw.
void CEventHist::OnKernelDensity()
{
    if (m_pKDE) return CloseKernelDensity();
    CKernelDensityEstimation::SOwner owner;
    owner.graph = m_pGraph;
    owner.curve = kEvHistKdeCurve;
    owner.values = [this]() -> const std::vector<float>& { return m_Values; };
    owner.close = [this] { CloseKernelDensity(); };
    m_pKDE = new CKernelDensityEstimation(std::move(owner), this);
    m_pKDE->m_PlaceRect = frameGeometry();
    m_pKDE->show();
    m_pKdeCheck->setChecked(true);
}

// Also called with no window open, when it merely clears the curve and the check box. The window
// is hidden at once but deleted later, since the call may come from the window itself.
void CEventHist::CloseKernelDensity()
{
    m_pGraph->ClearCurveData(kEvHistKdeCurve);
    if (m_pKDE) {
        m_pKDE->hide();
        m_pKDE->deleteLater();
        m_pKDE = nullptr;
    }
    m_pKdeCheck->setChecked(false);
}

// Opens the mixture window, or closes it if it is open. The window reaches the data through
// functions that look at the current state each time, so a later change of parameter or of the log
// setting needs no new window.
void CEventHist::OnShowFitMix()
{
    if (m_pFitMix) return CloseMixture();
    CFitHistMixtures::SOwner owner;
    owner.graph = m_pGraph;
    owner.curve = kEvHistMixCurve;
    owner.logX = [this] { return m_bLogData != 0; };
    // The mixture is kept in the units of the raw values, whose scale the likelihood turns log bin
    // edges back to; with logs shown the values are log10 values.
    owner.meanVariance = [this] {
        // Works on a copy, so m_Values stays as plotted. With logs shown, a stored 2 goes into the
        // mean and variance as 100.
        std::vector<float> raw = m_Values;
        if (m_bLogData)
            for (float& v : raw) v = float(std::pow(10.0, double(v)));
        const numerics::MeanVariance mv = numerics::MeanAndVariance(std::span<const float>(raw));
        return std::pair<double, double>(mv.mean, mv.variance);
    };
    // Unlike the mean and variance above, these are the values as plotted, in log10 form when logs
    // are shown.
    owner.clusterValues = [this] { return std::vector<double>(m_Values.begin(), m_Values.end()); };
    owner.close = [this] { CloseMixture(); };
    m_pFitMix = new CFitHistMixtures(std::move(owner), this);
    m_pFitMix->m_PlaceRect = frameGeometry();
    m_pFitMix->show();
    m_pMixCheck->setChecked(true);
}

void CEventHist::CloseMixture()
{
    m_pGraph->ClearCurveData(kEvHistMixCurve);
    if (m_pFitMix) {
        m_pFitMix->hide();
        m_pFitMix->deleteLater();
        m_pFitMix = nullptr;
    }
    m_pMixCheck->setChecked(false);
}

void CEventHist::OnPartition()
{
    if (m_pPartition) return ClosePartition();
    m_pPartition = new CEventHistPartition(this);
    m_pPartition->show();
    m_pPartitionBtn->setChecked(true);
}

// The graph's cursors are reset with the window, after which the expected lines are drawn again if
// they are switched on. Without a window only the button is corrected.
void CEventHist::ClosePartition()
{
    if (m_pPartition) {
        m_pGraph->ResetCursors();
        m_pPartition->hide();
        m_pPartition->deleteLater();
        m_pPartition = nullptr;
        DrawExpectedLines();
    }
    m_pPartitionBtn->setChecked(false);
}

// The circular plot needs the test because its handler is a toggle and would otherwise open one.
// The other three can be called whether or not their window is open.
void CEventHist::CloseCompanions()
{
    if (m_pCircPlot) OnBnClickedCircPlot();
    CloseKernelDensity();
    CloseMixture();
    ClosePartition();
}

// Lists the histogram as text, one row per bin with its upper edge: from 0 with a width of 5 the
// first row reads 5 and holds the values from 0 up to but not including 5. Counts outside the
// range are given at the top. The edges are in axis units, so they are log10 values when logs are
// shown.
QString CEventHist::ListText() const
{
    QString text = QString::asprintf("Counts above histogram = %d\r\nCounts below histogram = %d\r\nBin width = "
                                     "%lf\r\nupper bound\tcount (>= lower, < upper)\r\n",
                                     m_pGraph->GetCountAbove(), m_pGraph->GetCountBelow(), m_BinWidth);
    const double lo = m_pGraph->GetXMin();
    for (int i = 1; i <= m_pGraph->GetNumBins(); ++i)
        text += QString::asprintf("%lf\t%f\r\n", lo + i * m_BinWidth, double(m_pGraph->GetCount(i - 1)));
    return text;
}

void CEventHist::OnList()
{
    Host().ShowReport("Results", ListText().toStdString());
}

// The background setting is changed only for the duration of the copy, so the second call must
// follow the command whatever the id was.
void CEventHist::OnCopy(int id)
{
    m_pGraph->SetEditsDefaultBackground(false);
    RunGraphCopyCommand(*m_pGraph, id);
    m_pGraph->SetEditsDefaultBackground(true);
}

// The colour is taken by reference, so the caller's member changes together with the button and
// the graph. Cancelling leaves all three as they were.
void CEventHist::ChooseColour(CClrButton* button, COLORREF& colour, bool bars)
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    colour = dlg.GetColour();
    button->SetColour(0, colour);
    if (bars)
        m_pGraph->SetBarColour(colour);
    else
        m_pGraph->SetMarkerColour(colour);
    m_pGraph->update();
}
