/*
 * Draws the amplitude histogram of one trace's samples and lays a Gaussian mixture line and a
 * kernel density curve over it. Data run one way: the region choice becomes runs of samples in
 * m_Runs, these are loaded into m_Values, Analyse bins them into m_Hist, and the graph, the counts
 * and the mixture line are made from m_Hist. A change at one stage therefore needs the later
 * stages run again, in that order. The mixture lives in m_Mix; its edits are read into it, the
 * line and fit figures are redrawn from it, and snapshots in m_History serve the Back button.
 */
#include "fitting/HistTraceVal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "doc/DataDoc.h"
#include "doc/EventChans.h"
#include "doc/TraceView.h"
#include "fitting/HistogramStats.h"
#include "fitting/KernelDensityEstimation.h"
#include "graphs/ClusterCtrl.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphGenXY.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/LinkedLimits.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "platform/Host.h"

// Shown by SetParamsFromData when the binned data have an S.D. of exactly 0.
const char* const kHistTraceValNoVariability =
    "The data in this trace have no variability and histogram analysis is inappropriate.\nThe S.D. will be set "
    "to a holding value of 1.";

namespace {
// Curve numbers on the graph. They rely on OnInitDialog adding the mixture line first and the
// density curve second, so a new curve must not be put before these two.
constexpr int kMixCurve = 0, kDensityCurve = 1;
// Wide enough for a number of 9 digits with its sign and point.
constexpr int kNumberEditWidth = 80;
// A COLORREF holds its bytes as 0x00bbggrr, so this is pure blue, not red.
constexpr COLORREF kDensityColour = 0xFF0000;
// Highest bin number accepted from the optimiser, and the range given to the log posterior graph.
// DoDataExchange checks typed bin numbers against its own literal 250, so the two must be changed
// together.
constexpr int kTraceValBinLimit = 250;
// The y-axis scalings: combo text, histogram draw style, y label.
struct STraceValScaling {
    const char* text;
    // The graph's own number for the style, which differs from the row's place in the table.
    int style;
    const char* label;
};
// Row order is the combo box order, and m_nYScaling holds the row. Picking "%age Y" gives row 1,
// for example, which sets draw style 2 and the label "% (n)". New rows need no other change, since
// the combo box and the range check in SetYScaling both work from this table.
constexpr STraceValScaling kTraceValScalings[] = {{"Normal", 0, "count"},
                                                  {"%age Y", 2, "% (n)"},
                                                  {"Density", 3, "density"},
                                                  {"Ln(Y)", 1, "ln(n)"},
                                                  {"Sqrt(Y)", 4, "sqrt (n)"}};

QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMinimumWidth(kNumberEditWidth);
    return e;
}
}   // namespace

// Only builds and connects the widgets; data are first read in OnInitDialog. The two Connect calls
// come last because they use widgets made by both box builders and by the readout row, and
// connecting a null pointer would do nothing useful.
CHistTraceVal::CHistTraceVal(CDataDoc& doc, QWidget* parent) : CExTooltipDialog(parent), m_Doc(doc)
{
    setWindowTitle(QStringLiteral("Trace Amplitude Histogram"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    m_pGraph = new CHistCursorsCurves(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(420, 300);
    top->addWidget(m_pGraph, 1);
    BuildDataBox(left);
    BuildMixtureBox(left);
    auto* readRow = new QHBoxLayout;
    m_pXRead = ReadOnlyEdit(this);
    m_pYRead = ReadOnlyEdit(this);
    m_pCopy = new CGraphCopyButton(this);
    AddToolTip(m_pCopy, QStringLiteral("Copy graph image to clipboard (drop-down offers copy as metafile, text or "
                                       "save)."));
    readRow->addWidget(new QLabel(QStringLiteral("X"), this));
    readRow->addWidget(m_pXRead);
    readRow->addWidget(new QLabel(QStringLiteral("Y"), this));
    readRow->addWidget(m_pYRead);
    readRow->addWidget(m_pCopy);
    left->addLayout(readRow);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    left->addWidget(close);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    ConnectDataControls();
    ConnectMixtureControls();
}

// Makes the trace, region, binning and display controls. Rows are placed through the form helper,
// which goes back to a remembered row so that the counts and the colour controls sit side by side.
void CHistTraceVal::BuildDataBox(QVBoxLayout* left)
{
    auto* dataBox = new QGroupBox(QStringLiteral("Data"), this);
    left->addWidget(dataBox);
    CDlgForm form(*this, dataBox);
    m_pTrace = new CTraceEdit(dataBox);
    form.Row({{"Data trace", m_pTrace}});
    const char* names[4] = {"Whole file", "Visible screen", "User time", "Gate chan"};
    for (int i = 0; i < 4; ++i) {
        m_pRegion[i] = new QRadioButton(QString::fromLatin1(names[i]), dataBox);
        // UpdateData comes first because it sets m_nRegion from the buttons, and the enabling and
        // the runs below depend on it. Qt sends clicked only for a user's click, so the setChecked
        // calls in DoDataExchange do not come back here.
        connect(m_pRegion[i], &QRadioButton::clicked, this, [this] {
            if (!UpdateData(true)) return;
            m_pStart->setEnabled(m_nRegion == 2);
            m_pEnd->setEnabled(m_nRegion == 2);
            m_pGate->EnableWindow(m_nRegion == 3);
            BuildRegionEvents();
            Refresh();
        });
    }
    form.Row({{nullptr, m_pRegion[0]}, {nullptr, m_pRegion[1]}})
        .Row({{nullptr, m_pRegion[2]}, {nullptr, m_pRegion[3]}});
    m_pStart = new CEditEnter(dataBox);
    m_pEnd = new CEditEnter(dataBox);
    m_pGate = new CEventChanEdit(dataBox);
    form.Row({{"Start", m_pStart}}).Row({{"End", m_pEnd}}).Row({{"Gate chan", m_pGate}});
    m_pBins = new CEditEnter(dataBox);
    m_pAutoX = new QCheckBox(QStringLiteral("X"), dataBox);
    m_pAutoY = new QCheckBox(QStringLiteral("Y"), dataBox);
    m_pOpt = new QPushButton(QStringLiteral("Opt"), dataBox);
    // Qt makes push buttons in a dialog auto-default, so without this Enter in an edit box could
    // press Opt.
    m_pOpt->setAutoDefault(false);
    AddToolTip(m_pOpt, QStringLiteral("Set histogram bin number to optimal value using Knuth's Bayesian algorithm"));
    m_pShowGraph = new QCheckBox(QStringLiteral("show graph"), dataBox);
    AddToolTip(m_pShowGraph, QStringLiteral("Show the log posterior probability of each bin number"));
    auto* optRow = new QHBoxLayout;
    optRow->addWidget(m_pOpt);
    optRow->addWidget(m_pShowGraph);
    form.Beside(optRow, 2, 1, 1).Row({{"Bin number", m_pBins}});
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(m_pAutoX);
    autoRow->addWidget(m_pAutoY);
    m_pScaling = new QComboBox(dataBox);
    for (const STraceValScaling& sc : kTraceValScalings) m_pScaling->addItem(QString::fromLatin1(sc.text));
    form.Beside(autoRow, 1, 1, 1).Row({{"Autoscale", nullptr}, {"Y axis scaling", m_pScaling}});
    // Beside the counts: the histogram's and the curves' colours.
    const int counts = form.NextRow();
    m_pShowHist = new QCheckBox(QStringLiteral("Show histogram"), dataBox);
    m_pRug = new QCheckBox(QStringLiteral("Rug plot"), dataBox);
    AddToolTip(m_pRug, QStringLiteral("Show a rug plot of raw histogram data"));
    m_pRugColour = new CClrButton(QString(), dataBox);
    m_pRugColour->setMaximumWidth(30);
    AddToolTip(m_pRugColour, QStringLiteral("Set the colour for the rug plot markers"));
    m_pBinColour = new CClrButton(QStringLiteral("Bin colour"), dataBox);
    m_pLineColour = new CClrButton(QStringLiteral("Line colour"), dataBox);
    auto* rugRow = new QHBoxLayout;
    rugRow->addWidget(m_pRug);
    rugRow->addWidget(m_pRugColour);
    form.RowAt(2, {{nullptr, m_pShowHist}, {nullptr, m_pBinColour, "Set the colour of the histogram bins"}})
        .Beside(rugRow, 2, 1, 1)
        .RowAt(3, {{nullptr, m_pLineColour, "Set the colour of the mixture curve"}});
    m_pAbove = ReadOnlyEdit(dataBox);
    m_pBelow = ReadOnlyEdit(dataBox);
    m_pTotal = ReadOnlyEdit(dataBox);
    m_pKde = new QCheckBox(QStringLiteral("Kernel density estimation"), dataBox);
    // Back to the row remembered before the colour controls were placed, so the counts start level
    // with them.
    form.At(counts)
        .Row({{"above:", m_pAbove}})
        .Row({{"below:", m_pBelow}})
        .Row({{"count     total:", m_pTotal}})
        .Row({{nullptr, m_pKde, "Show a kernel density estimate of the values over the histogram", {}, 2}});
}

// Makes the mixture controls: four rows of proportion, mean and S.D., the action buttons and the
// fit figures. The four rows match the limit of 4 Gaussians in the spin box, in ReadMixture and in
// OnCluster.
void CHistTraceVal::BuildMixtureBox(QVBoxLayout* left)
{
    auto* mix = new QGroupBox(QStringLiteral("Show/Fit PDF mix"), this);
    AddToolTip(mix, QStringLiteral("Show and optionally fit a mixture of up to 4 Gaussian (normal) distributions to "
                                   "histogram."));
    left->addWidget(mix);
    CDlgForm form(*this, mix);
    m_pPdfMix = new QCheckBox(QStringLiteral("PDF (mix)"), mix);
    m_pNumGauss = new CNumericEditWithSpin(mix);
    m_pNumGauss->InitInt(1, 4, 1, QStringLiteral("%1d"), 1);
    m_pEqualSD = new QCheckBox(QStringLiteral("equal SDs"), mix);
    form.Row({{nullptr, m_pPdfMix},
              {"Num Gauss", m_pNumGauss, "Set the number of mixtures you want to fit/show"},
              {nullptr, m_pEqualSD}})
        .Headings(0, {"Prop", "Mean", "S.D."});
    for (int i = 0; i < 4; ++i) {
        m_pProp[i] = new CEditEnter(mix);
        m_pMean[i] = new CEditEnter(mix);
        m_pSD[i] = new CEditEnter(mix);
        for (CEditEnter* e : {m_pProp[i], m_pMean[i], m_pSD[i]}) e->setMinimumWidth(kNumberEditWidth);
        form.Row({{nullptr, m_pProp[i]}, {nullptr, m_pMean[i]}, {nullptr, m_pSD[i]}});
    }
    auto* buttons = new QHBoxLayout;
    form.Span(buttons, 0, 4);
    FormButtonRow(*this, mix, buttons,
                  {FormButton(
                       "Update 1", "Set the number of mixtures to 1, and update parameters from data",
                       [this] { SetParamsFromData(); }, &m_pUpdate1),
                   FormButton(
                       "Fit",
                       "Initiate a fit by maximizing likelihood using the current parameters as the starting "
                       "values",
                       [this] { OnFit(); }, &m_pFit),
                   FormButton(
                       "Back", "Reset parameters to value before last fit", [this] { OnBack(); }, &m_pBack),
                   FormButton(
                       "Cluster", "Fit a Gaussian mixture model to the data using expectation maximization",
                       [this] { OnCluster(); }, &m_pCluster)});
    m_pNegLL = ReadOnlyEdit(mix);
    m_pNegRelLL = ReadOnlyEdit(mix);
    m_pBIC = ReadOnlyEdit(mix);
    const auto label = [mix](const char* text) { return new QLabel(QString::fromLatin1(text), mix); };
    form.Row({{nullptr, label("-ve log likelihood"), nullptr, {}, 2},
              {nullptr, m_pNegLL, "-ve log of the likelihood of the model given these histogram data"}})
        .Row({{nullptr, label("-ve log rel likelihood"), nullptr, {}, 2},
              {nullptr, m_pNegRelLL,
               "-ve log of the ratio of the likelihood of the chosen model vs a \"perfect\" model for these "
               "histogram data"}})
        .Row({{nullptr, label("BIC"), nullptr, {}, 2},
              {nullptr, m_pBIC, "BIC = Bayesian (Schwartz) information criterion"}});
    for (int i = 0; i < 4; ++i) {
        int kind = 0;
        // The list order gives kind its meaning in OnParamKillFocus: 0 proportion, 1 mean, 2 S.D.
        // Each lambda captures kind by value, so it keeps the number it had when connected.
        for (CEditEnter* e : {m_pProp[i], m_pMean[i], m_pSD[i]}) {
            // textEdited is sent for typing but not for setText, so ShowMixture can refill the
            // boxes without marking them as edited.
            connect(e, &QLineEdit::textEdited, this, [this] { m_bEdited = true; });
            connect(e, &CEditEnter::KillFocus, this, [this, kind] { OnParamKillFocus(kind); });
            ++kind;
        }
    }
}

// Connects the data controls to the least work each change needs: a new trace, region or gate
// channel reloads the values, a new bin number only bins them again, and display settings only
// touch the graph.
void CHistTraceVal::ConnectDataControls()
{
    connect(m_pKde, &QCheckBox::clicked, this, [this] { OnKernelDensity(); });
    connect(m_pOpt, &QPushButton::clicked, this, [this] { OnOptimiseBins(); });
    // Just stores the flag; the log posterior graph appears at the next press of Opt.
    connect(m_pShowGraph, &QCheckBox::clicked, this, [this] { UpdateData(true); });
    connect(m_pAutoY, &QCheckBox::clicked, this, [this] {
        if (UpdateData(true)) m_pGraph->SetAutoScaleY(m_bAutoY);
    });
    // activated is sent for a user's choice only, so the setCurrentIndex call in DoDataExchange
    // does not trigger SetYScaling.
    connect(m_pScaling, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { SetYScaling(i); });
    connect(m_pShowHist, &QCheckBox::clicked, this, [this] { OnShowHistogram(); });
    connect(m_pRug, &QCheckBox::clicked, this, [this] { OnRugPlot(); });
    connect(m_pBinColour, &QPushButton::clicked, this, [this] { OnColourButton(0); });
    connect(m_pRugColour, &QPushButton::clicked, this, [this] { OnColourButton(1); });
    connect(m_pLineColour, &QPushButton::clicked, this, [this] { OnColourButton(2); });
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, [this](int id) { OnCopy(id); });
    connect(m_pGraph, &CGraph::GraphMousePos, this, [this](CGraph* g, CPoint p) {
        const auto [x, y] = g->ClientToData(p);
        m_pXRead->setText(QString::number(x, 'f', 3));
        m_pYRead->setText(QString::number(y, 'f', 3));
    });

    // Serves two signals that may both report one change. Comparing with the trace held before the
    // read means the second one finds nothing new and the values are not loaded twice.
    auto traceChanged = [this] {
        const int before = m_nTrace;
        if (UpdateData(true) && m_nTrace != before) Refresh();
    };
    connect(m_pTrace, &CEditEnter::KillFocus, this, traceChanged);
    connect(m_pTrace, &CTraceEdit::TraceChanged, this, traceChanged);
    m_pTimes = new CLinkedLimits(m_pStart, QStringLiteral("Start"), m_pEnd, QStringLiteral("End"),
                                 QStringLiteral("Start time must be before end time."), this);
    auto times = [this] {
        // Crossed times stay as typed and marked until the other one is typed; the histogram keeps
        // the last times in order.
        if (!UpdateData(true) || m_pTimes->IsCrossed()) return;
        // The same steps as Refresh, except that the mixture parameters are left as they are even
        // for a single Gaussian.
        BuildRegionEvents();
        LoadValues(kMaxValues);
        Analyse();
        if (m_pKdeWnd) m_pKdeWnd->LoadDataAndDraw();
    };
    connect(m_pStart, &CEditEnter::KillFocus, this, times);
    connect(m_pEnd, &CEditEnter::KillFocus, this, times);
    // No UpdateData is needed, as BuildRegionEvents asks the gate control for its channel
    // directly.
    connect(m_pGate, &CEventChanEdit::EventChanChanged, this, [this] {
        BuildRegionEvents();
        Refresh();
    });
    // The loaded values do not depend on the bin number, so they are binned again without a
    // reload. Leaving the box with the number unchanged does nothing.
    connect(m_pBins, &CEditEnter::KillFocus, this, [this] {
        const int before = m_nBins;
        if (!UpdateData(true) || m_nBins == before) return;
        Analyse();
        if (m_pKdeWnd) m_pKdeWnd->DrawEstimate();
    });
    // The x limits' edits are read-only while the x range follows the data; switching it on asks
    // the histogram for fresh data.
    connect(m_pAutoX, &QCheckBox::clicked, this, [this] {
        if (UpdateData(true)) m_pGraph->SetAutoScaleX(m_bAutoX, 1);
    });
    // The graph's request for new counts. Analyse blocks the graph's signals while it sets limits
    // and counts, so this cannot call itself in a loop.
    connect(m_pGraph, &CHist::FeedHistogram, this, [this] { Analyse(); });
}

void CHistTraceVal::ConnectMixtureControls()
{
    connect(m_pPdfMix, &QCheckBox::clicked, this, [this] {
        if (!UpdateData(true)) return;
        m_pGraph->SetCurveVisible(kMixCurve, m_bPdfMix);
        EnableMixtureControls();
    });
    // The tick is read with the whole mixture, the S.D.s are made to agree, and a snapshot is
    // saved so that Back can undo the change.
    connect(m_pEqualSD, &QCheckBox::clicked, this, [this] {
        if (!ReadMixture()) return;
        ApplyEqualSDs(m_Mix);
        ShowMixture();
        EnableMixtureControls();
        DrawMixturePdf();
        SaveParamSnapshot();
    });
    // ReadMixture overwrites m_Mix.m_n, so the old number is kept first to tell a real change from
    // a mere loss of focus.
    auto numGauss = [this] {
        const int before = m_Mix.m_n;
        if (ReadMixture() && m_Mix.m_n != before) OnNumGaussChanged();
    };
    connect(m_pNumGauss, &CEditEnter::KillFocus, this, numGauss);
    connect(m_pNumGauss, &CNumericEditWithSpin::NumericEditChanged, this, numGauss);
}

// Sets up the graph and the controls from the members, then runs the first load, binning and
// parameter estimate. The gate control must be initialised before BuildRegionEvents, which reads
// its channel, and both curves must exist before anything is drawn into them.
bool CHistTraceVal::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    if (m_Doc.HasGaps())
        Host().ShowNotice("WarnGapsTraceValueHistogram",
                          "This file contains gaps in the data, during which acquisition was switched off.\n\nGaps "
                          "between data are shown as zero-valued grey data in the main view. Gap data do not "
                          "contribute to the histogram.");
    m_View.m_StartMs = m_Doc.GetActiveViewStartTime();
    m_View.m_EndMs = m_Doc.GetActiveViewEndTime();
    m_pTrace->Init(0, m_Doc.GetNumTraces() - 1, false, {});
    m_pGraph->SetAutoScaleY(m_bAutoY);
    m_pGraph->SetAutoScaleX(m_bAutoX, 0);
    m_pGraph->ShowGrid(1);
    // Starting x limits from the main view's axis. Analyse uses the graph's limits as the binning
    // range when x autoscaling is off.
    if (const ITraceView* view = m_Doc.GetActiveMainView()) {
        m_pGraph->SetXMin(view->GetTraceAxisMin(0));
        m_pGraph->SetXMax(view->GetTraceAxisMax(0));
    }
    m_pGraph->SetYMin(0.0);
    m_pGraph->SetYLabel(QStringLiteral("n"));
    m_pGraph->SetXLabel(QStringLiteral("mV"));
    m_pGraph->SetNumBins(m_nBins, false);
    m_pGraph->AddCurve({}, {}, m_LineColour, 0, 1, m_bPdfMix);
    m_pGraph->AddCurve({}, {}, kDensityColour, 0, 1, true);
    m_pGraph->SetBarColour(m_BinColour);
    m_pGraph->SetMarkerColour(m_RugColour);
    m_pBinColour->SetColour(0, m_BinColour);
    m_pRugColour->SetColour(0, m_RugColour);
    m_pLineColour->SetColour(0, m_LineColour);
    // A negative result means that no event channel is in use. The box then starts at channel 0,
    // and the "Gate chan" button is disabled below so that region 3 cannot be chosen.
    m_pGate->Init(std::max(0, m_Doc.EventChans().GetFirstUsedEventChan()), false);
    m_pGate->EnableWindow(false);
    m_pRegion[3]->setEnabled(m_Doc.EventChans().GetFirstUsedEventChan() >= 0);
    m_pStart->setEnabled(false);
    m_pEnd->setEnabled(false);
    UpdateData(false);
    ShowMixture();
    BuildRegionEvents();
    LoadValues(kMaxValues);
    // Without values there is no mean or S.D. to start the mixture from. SetParamsFromData also
    // saves the snapshot that Back can later return to.
    if (!m_Values.empty()) {
        Analyse();
        SetParamsFromData();
    }
    EnableMixtureControls();
    return true;
}

// Moves the data settings between controls and members. The mixture boxes are left to ReadMixture
// and ShowMixture, so a bad mixture entry does not stop a change of trace or bins.
void CHistTraceVal::DoDataExchange(CDataExchange* pDX)
{
    // The box counts traces from 1 and m_nTrace from 0: trace 3 in the box is m_nTrace 2.
    int trace = m_nTrace + 1;
    DDX_Text(pDX, m_pTrace, trace);
    DDV_MinMaxInt(pDX, m_pTrace, trace, 1, m_Doc.GetNumTraces());
    m_nTrace = trace - 1;
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 4; ++i)
            if (m_pRegion[i]->isChecked()) m_nRegion = i;
    } else {
        for (int i = 0; i < 4; ++i) m_pRegion[i]->setChecked(i == m_nRegion);
    }
    // Kept before DDX_Text overwrites the members, so that Exchange has the earlier pair as well
    // as the new one when start is not before end.
    const double start = m_StartTime, end = m_EndTime;
    DDX_Text(pDX, m_pStart, m_StartTime);
    DDV_MinMaxDouble(pDX, m_pStart, m_StartTime, 0.0, 1.7976931348623157e308);
    DDX_Text(pDX, m_pEnd, m_EndTime);
    DDV_MinMaxDouble(pDX, m_pEnd, m_EndTime, 1.0, 1.7976931348623157e308);
    m_pTimes->Exchange(pDX, m_StartTime, m_EndTime, start, end, m_StartTime < m_EndTime);
    DDX_Text(pDX, m_pBins, m_nBins);
    DDV_MinMaxInt(pDX, m_pBins, m_nBins, 1, 250);
    DDX_Check(pDX, m_pAutoX, m_bAutoX);
    DDX_Check(pDX, m_pAutoY, m_bAutoY);
    DDX_Check(pDX, m_pShowHist, m_bShowHist);
    DDX_Check(pDX, m_pRug, m_bRugPlot);
    DDX_Check(pDX, m_pShowGraph, m_bShowLogGraph);
    // Written to the box but never read from it here. SetYScaling detects a change by comparing
    // the chosen row with m_nYScaling, so it has to be the one that stores it.
    if (!pDX->m_bSaveAndValidate) m_pScaling->setCurrentIndex(m_nYScaling);
    DDX_Check(pDX, m_pPdfMix, m_bPdfMix);
}

// Turns the region choice into m_Runs. It starts from the view times stored in OnInitDialog and
// replaces them with the typed times for region 2 only. Call it before LoadValues whenever the
// region, times or gate channel change; Analyse may also read the document through these runs.
void CHistTraceVal::BuildRegionEvents()
{
    STraceRegion region = m_View;
    region.m_Region = m_nRegion;
    region.m_GateChan = m_pGate->GetChan();
    if (m_nRegion == 2) {
        region.m_StartMs = m_StartTime;
        region.m_EndMs = m_EndTime;
    }
    m_Runs = TraceValueRuns(m_Doc, region);
}

// Fills m_Values with at most maxCount samples and returns whether that was all of them. The
// result stays in m_bAllInMemory, which tells Analyse whether m_Values is enough or the document
// must be streamed. Running out of memory counts as an incomplete load, so the histogram then
// takes the streamed path too.
bool CHistTraceVal::LoadValues(std::size_t maxCount)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_bAllInMemory = LoadTraceValues(m_Doc, m_nTrace, m_Runs, maxCount, m_Values);
    } catch (const std::bad_alloc&) {
        Host().MessageBox("Not enough memory for this operation. Not all data used.", MB_OK | MB_ICONEXCLAMATION);
        m_bAllInMemory = false;
    }
    QApplication::restoreOverrideCursor();
    if (!m_bAllInMemory)
        Host().ShowNotice("HistTraceValNotAllInMemory",
                          StrFormat("Note: Bin count optimization, rug plot and KDE will only use the first %d data "
                                    "values",
                                    int(maxCount)));
    return m_bAllInMemory;
}

// Bins the current values into m_Hist and passes the result to the graph and the count boxes.
// m_Values and m_Runs must belong to the same trace and region, because either may be the source.
void CHistTraceVal::Analyse()
{
    if (m_Values.empty()) {
        m_pGraph->Clear();
        return;
    }
    m_Hist.m_nBins = m_nBins;
    // With x autoscaling off, the graph's limits are an input to the binning. With it on, the
    // limits come back in m_Hist, and both cases then write them to the graph below.
    if (!m_bAutoX) {
        m_Hist.m_XMin = m_pGraph->GetXMin();
        m_Hist.m_XMax = m_pGraph->GetXMax();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A partial m_Values would give counts that are too low, so the samples are then read again
    // from the document in a stream.
    if (m_bAllInMemory)
        BinTraceValues(m_Values, m_bAutoX, m_Hist);
    else
        BinTraceValuesStreamed(m_Doc, m_nTrace, m_Runs, m_bAutoX, m_Hist);
    QApplication::restoreOverrideCursor();
    // Keeps the setters below from sending FeedHistogram, which is connected to this method.
    const QSignalBlocker block(m_pGraph);
    m_pGraph->SetNumBins(m_nBins, false);
    m_pGraph->SetXMin(m_Hist.m_XMin);
    m_pGraph->SetXMax(m_Hist.m_XMax);
    m_pGraph->SetCounts(std::vector<float>(std::begin(m_Hist.m_Counts), std::end(m_Hist.m_Counts)));
    // Must follow the binning, since the line and its fit figures are computed from m_Hist.
    DrawMixturePdf();
    m_pAbove->setText(QString::number(m_Hist.m_nAbove));
    m_pBelow->setText(QString::number(m_Hist.m_nBelow));
    m_pTotal->setText(QString::number(m_Hist.m_nInRange));
}

void CHistTraceVal::Refresh()
{
    LoadValues(kMaxValues);
    Analyse();
    // A first proportion of 1 means a single Gaussian, which is set again from the new data. A
    // mixture such as 0.6 and 0.4 is kept, so a fitted one can be compared across traces. The
    // tolerance allows for rounding.
    if (!m_Values.empty() && std::fabs(m_Mix.m_p[0] - 1.0) < 1e-7) SetParamsFromData();
    if (m_pKdeWnd) m_pKdeWnd->LoadDataAndDraw();
}

// The graph is a child widget, destroyed by the base class after m_Values has gone, so its pointer
// to the values is cleared here. The density window is closed first because its callbacks use this
// object.
CHistTraceVal::~CHistTraceVal()
{
    CloseKernelDensity();
    m_pGraph->SetMarkerValues(nullptr);
}

// Runs the bin number search on m_Values, which may be only the first part of a long region. An
// answer outside 1 to 250 is reported and the old number stays.
void CHistTraceVal::OnOptimiseBins()
{
    if (!UpdateData(true) || m_Values.empty()) return;
    const int old = m_nBins;
    std::vector<double> logP;
    const int best = OptimalHistBinCount(m_Values, old, logP);
    if (best < 1 || best > kTraceValBinLimit) {
        m_nBins = old;
        UpdateData(false);
        Host().MessageBox("Histogram bin optimization has returned an out of range value. Please inform the author.",
                          MB_OK | MB_ICONERROR);
        return;
    }
    m_nBins = best;
    UpdateData(false);
    Analyse();
    if (m_pKdeWnd) m_pKdeWnd->DrawEstimate();
    if (m_bShowLogGraph) ShowBinNumberLogP(this, std::move(logP), best, kTraceValBinLimit);
}

// Stores the row and applies its style and label. An index out of range or equal to the current
// one is ignored; the counts are not binned again, as only their drawing changes.
void CHistTraceVal::SetYScaling(int index)
{
    if (index < 0 || index >= int(std::size(kTraceValScalings)) || index == m_nYScaling) return;
    m_nYScaling = index;
    m_pGraph->SetDrawStyle(kTraceValScalings[index].style);
    m_pGraph->SetYLabel(QString::fromLatin1(kTraceValScalings[index].label));
    m_pGraph->update();
}

void CHistTraceVal::OnShowHistogram()
{
    if (!UpdateData(true)) return;
    // Only advice: the bars are still hidden when neither the density window nor the mixture line
    // is there to replace them.
    if (!m_bShowHist && !m_pKdeWnd && !m_bPdfMix)
        Host().MessageBox("Presumably you want to show something in the graph, so suggest activate Kernel Density "
                          "Estimate or PDF Mix.",
                          MB_OK | MB_ICONINFORMATION);
    m_pGraph->SetDrawBars(m_bShowHist);
    m_pGraph->update();
}

void CHistTraceVal::OnRugPlot()
{
    if (!UpdateData(true)) return;
    // Passes the address of m_Values, not a copy, which is why the destructor has to take it back.
    m_pGraph->SetMarkerValues(m_bRugPlot ? &m_Values : nullptr);
    m_pGraph->update();
}

// The number picks the colour: 0 for bins, 1 for the rug, anything else for the mixture line.
// Cancelling the dialog changes nothing.
void CHistTraceVal::OnColourButton(int which)
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    const COLORREF c = dlg.GetColour();
    if (which == 0) {
        m_BinColour = c;
        m_pBinColour->SetColour(0, c);
        m_pGraph->SetBarColour(c);
    } else if (which == 1) {
        m_RugColour = c;
        m_pRugColour->SetColour(0, c);
        m_pGraph->SetMarkerColour(c);
    } else {
        m_LineColour = c;
        m_pLineColour->SetColour(0, c);
        m_pGraph->SetCurveColour(kMixCurve, c);
    }
    m_pGraph->update();
}

void CHistTraceVal::OnCopy(int id)
{
    // The edits' background is switched only for the copy and must be put back afterwards, so no
    // return may come between these calls.
    m_pGraph->SetEditsDefaultBackground(false);
    RunGraphCopyCommand(*m_pGraph, id);
    m_pGraph->SetEditsDefaultBackground(true);
}

// Works as a toggle on whether the window exists, not on the tick. The window gets the values
// through a function returning a reference, so after a reload it reads the current m_Values.
void CHistTraceVal::OnKernelDensity()
{
    if (m_pKdeWnd) {
        CloseKernelDensity();
        return;
    }
    CKernelDensityEstimation::SOwner owner;
    owner.graph = m_pGraph;
    owner.curve = kDensityCurve;
    owner.values = [this]() -> const std::vector<float>& { return m_Values; };
    owner.close = [this] { CloseKernelDensity(); };
    m_pKdeWnd = new CKernelDensityEstimation(std::move(owner), this);
    m_pKdeWnd->m_PlaceRect = frameGeometry();
    m_pKdeWnd->show();
    m_pKde->setChecked(true);
}

// Can be called with no window open, as the destructor does. deleteLater is used because the
// request may come from the window itself through its close callback, and deleting it at once
// would destroy an object still running. Unticking the box does not send clicked, so
// OnKernelDensity is not entered again.
void CHistTraceVal::CloseKernelDensity()
{
    m_pGraph->ClearCurveData(kDensityCurve);
    if (m_pKdeWnd) {
        m_pKdeWnd->hide();
        m_pKdeWnd->deleteLater();
        m_pKdeWnd = nullptr;
    }
    m_pKde->setChecked(false);
}

void CHistTraceVal::ShowMixture()
{
    m_pNumGauss->SetIntValue(m_Mix.m_n, false);
    m_pEqualSD->setChecked(m_Mix.m_bEqualSD);
    for (int i = 0; i < 4; ++i) {
        m_pProp[i]->setText(QString::number(m_Mix.m_p[i], 'f', 3));
        m_pMean[i]->setText(QString::number(m_Mix.m_m[i], 'g', 8));
        m_pSD[i]->setText(QString::number(m_Mix.m_s[i], 'g', 8));
    }
}

// Reads the mixture boxes into m_Mix, returning false if an entry is refused. The number of
// Gaussians is read first because it sets how many rows follow; unused rows are not checked. The
// lower limit for an S.D. is the smallest normal double, so 0 and negative values are refused.
bool CHistTraceVal::ReadMixture()
{
    return RunDataExchange(this, true, [this](CDataExchange* pDX) {
        DDX_Text(pDX, m_pNumGauss, m_Mix.m_n);
        DDV_MinMaxInt(pDX, m_pNumGauss, m_Mix.m_n, 1, 4);
        for (int i = 0; i < m_Mix.m_n; ++i) {
            DDX_Text(pDX, m_pProp[i], m_Mix.m_p[i]);
            DDV_MinMaxDouble(pDX, m_pProp[i], m_Mix.m_p[i], 0.0, 1.0);
            DDX_Text(pDX, m_pMean[i], m_Mix.m_m[i]);
            DDX_Text(pDX, m_pSD[i], m_Mix.m_s[i]);
            DDV_MinMaxDouble(pDX, m_pSD[i], m_Mix.m_s[i], 2.2250738585072014e-308, 1.7976931348623157e308);
        }
        DDX_Check(pDX, m_pEqualSD, m_Mix.m_bEqualSD);
    });
}

// Sets one Gaussian with the mean and S.D. of the binned data, so m_Hist must be filled first.
// Coming from several Gaussians, OnNumGaussChanged saves a snapshot as well, and two are added to
// the history.
void CHistTraceVal::SetParamsFromData()
{
    if (m_Mix.m_n != 1) {
        m_Mix.m_n = 1;
        OnNumGaussChanged();
    }
    m_Mix.m_p[0] = 1.0;
    m_Mix.m_m[0] = m_Hist.m_Mean;
    // A Gaussian with an S.D. of 0 has no finite density. The value 1 is stored in m_Hist too, so
    // pressing "Update 1" again before the next binning does not repeat the message.
    if (m_Hist.m_SD == 0.0) {
        Host().MessageBox(kHistTraceValNoVariability, MB_OK | MB_ICONERROR);
        m_Hist.m_SD = 1.0;
    }
    m_Mix.m_s[0] = m_Hist.m_SD;
    ShowMixture();
    DrawMixturePdf();
    SaveParamSnapshot();
}

// Redraws the line from m_Mix and m_Hist and updates the fit figures with it. The old line is
// cleared first, so none is left when there are no counts. It is computed even while hidden; the
// "PDF (mix)" box controls only its visibility.
void CHistTraceVal::DrawMixturePdf()
{
    m_pGraph->ClearCurveData(kMixCurve);
    if (m_Hist.m_Counts.size() == 0) return;
    std::valarray<float> x, y;
    MixtureCurve(m_Mix, m_Hist, x, y);
    m_pGraph->SetCurveData(kMixCurve, x, y);
    ShowFitStatistics();
}

void CHistTraceVal::ShowFitStatistics()
{
    m_Figures = MixtureFigures(m_Mix, m_Hist);
    m_pNegLL->setText(QString::number(m_Figures.m_NegLL, 'f', 3));
    m_pNegRelLL->setText(QString::number(m_Figures.m_NegRelLL, 'f', 3));
    m_pBIC->setText(QString::number(m_Figures.m_BIC, 'f', 3));
}

// Adds the present mixture to the history as 14 numbers: proportion, mean and S.D. for Gaussian i
// at 3i, 3i + 1 and 3i + 2, then the count at 12 and the equal S.D. flag at 13. The third
// Gaussian's mean is thus at 7. OnBack reads the same layout, so change both together.
void CHistTraceVal::SaveParamSnapshot()
{
    std::vector<double> s;
    for (int i = 0; i < 4; ++i) s.insert(s.end(), {m_Mix.m_p[i], m_Mix.m_m[i], m_Mix.m_s[i]});
    s.push_back(m_Mix.m_n);
    s.push_back(m_Mix.m_bEqualSD ? 1.0 : 0.0);
    m_History.push_back(std::move(s));
    EnableMixtureControls();
}

// Call it after a change to the number of Gaussians, the equal S.D. flag, the history or the "PDF
// (mix)" tick, since the control states depend on all four.
void CHistTraceVal::EnableMixtureControls()
{
    const bool f = m_bPdfMix;
    const int n = m_Mix.m_n;
    m_pNumGauss->setEnabled(f);
    m_pUpdate1->setEnabled(f);
    m_pCluster->setEnabled(f);
    m_pLineColour->setEnabled(f);
    for (int i = 0; i < 4; ++i) {
        const bool active = i < n;
        m_pProp[i]->setEnabled(active && f);
        // Proportions add up to 1, so the last one follows from the others and cannot be typed.
        // With three Gaussians that is row 2, counting from 0.
        m_pProp[i]->setReadOnly(i == n - 1);
        m_pMean[i]->setEnabled(active && f);
        m_pSD[i]->setEnabled(active && f && (i == 0 || !m_Mix.m_bEqualSD));
    }
    m_pFit->setEnabled(n > 1 && f);
    // The top snapshot is the present state, so going back needs a second one below it.
    m_pBack->setEnabled(m_History.size() > 1 && f);
    m_pEqualSD->setEnabled(f);
    for (QLineEdit* e : {m_pNegLL, m_pNegRelLL, m_pBIC}) e->setEnabled(f);
}

void CHistTraceVal::OnNumGaussChanged()
{
    // Going from 3 Gaussians to 2 resets rows 2 and 3 to 0, 0 and 1. The S.D. is 1 rather than 0
    // so that the row passes the check in ReadMixture if it is used again.
    for (int i = m_Mix.m_n; i < 4; ++i) m_Mix.m_p[i] = 0.0, m_Mix.m_m[i] = 0.0, m_Mix.m_s[i] = 1.0;
    if (m_Mix.m_n == 1) m_Mix.m_p[0] = 1.0;
    ApplyEqualSDs(m_Mix);
    NormaliseProportions(m_Mix);
    ShowMixture();
    DrawMixturePdf();
    SaveParamSnapshot();
}

// Applies a typed parameter. A new proportion needs the others adjusted and a new S.D. may have to
// be shared, while a mean stands alone. No snapshot is saved, so Back also drops values typed
// since the last one.
void CHistTraceVal::OnParamKillFocus(int kind)
{
    if (!ReadMixture() || !m_bEdited) return;
    if (kind == 0) NormaliseProportions(m_Mix);
    if (kind == 2) ApplyEqualSDs(m_Mix);
    ShowMixture();
    DrawMixturePdf();
    m_bEdited = false;
}

void CHistTraceVal::OnFit()
{
    if (m_Mix.m_n < 2 || m_Hist.m_Counts.size() == 0) return;
    // The fit works on a copy, so an exception halfway through leaves m_Mix, the line and the
    // history untouched.
    SNormalMixture trial = m_Mix;
    try {
        FitMixture(trial, m_Hist);
    } catch (const std::exception& e) {
        // The minimiser gave up: the parameters stay as they were.
        Host().MessageBox(std::string("Failed to fit parameters. Try to get closer starting values.\n") + e.what(),
                          MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_Mix = trial;
    ShowMixture();
    DrawMixturePdf();
    SaveParamSnapshot();
}

void CHistTraceVal::OnBack()
{
    if (m_History.size() < 2) return;
    m_History.pop_back();
    // The reference stays valid because nothing called below adds to or removes from m_History.
    const std::vector<double>& s = m_History.back();
    for (int i = 0; i < 4; ++i) m_Mix.m_p[i] = s[3 * i], m_Mix.m_m[i] = s[3 * i + 1], m_Mix.m_s[i] = s[3 * i + 2];
    m_Mix.m_n = int(std::lround(s[12]));
    m_Mix.m_bEqualSD = s[13] > 0.0;
    ShowMixture();
    EnableMixtureControls();
    DrawMixturePdf();
}

// Takes starting parameters from a clustering of points rebuilt from the histogram, not from
// m_Values, so it also works when the values were streamed. Cancelling leaves the mixture as it
// was.
void CHistTraceVal::OnCluster()
{
    const std::vector<double> points = ClusterPointsFromHistogram(m_Hist);
    CDoubleMatrix table{std::uint32_t(points.size()), 1u};
    for (std::size_t i = 0; i < points.size(); ++i) table[std::uint32_t(i)][0] = points[i];
    CClusterCtrl dlg(table, nullptr);
    if (dlg.DoModal() != IDOK) return;
    const int k = dlg.m_K;
    if (k <= 1) {
        Host().MessageBox("Only 1 cluster found. Staying with internal statistics.", MB_OK | MB_ICONINFORMATION);
        SetParamsFromData();
        return;
    }
    if (k > 4) MessageBoxF(MB_OK | MB_ICONINFORMATION, "%d clusters found. Only the first 4 will be used.", k);
    m_Mix.m_n = std::min(k, 4);
    // Clusters have their own spreads, so the equal S.D. option is turned off to keep them.
    m_Mix.m_bEqualSD = false;
    for (int i = 0; i < m_Mix.m_n; ++i) {
        const auto& c = dlg.m_Stats[std::size_t(i)];
        m_Mix.m_p[i] = c.m_Prop;
        m_Mix.m_m[i] = c.m_Mean[0];
        // The data have one column, so the covariance is a single variance; 4 gives an S.D. of 2.
        m_Mix.m_s[i] = std::sqrt(c.m_Covar.At(0, 0));
    }
    // The fourth Gaussian takes the share of the dropped clusters so that the sum stays 1: with
    // 0.4, 0.3 and 0.1 before it, it gets 0.2.
    if (k > 4) m_Mix.m_p[3] = 1.0 - (m_Mix.m_p[0] + m_Mix.m_p[1] + m_Mix.m_p[2]);
    m_nGauss = m_Mix.m_n;
    ShowMixture();
    DrawMixturePdf();
    SaveParamSnapshot();
}
