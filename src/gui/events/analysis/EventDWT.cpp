/*
 * Turns the stretch of parent trace at each event into wavelet coefficients, plots a curve for
 * each event shown and lets cursors pick the bins used for clustering and event measures.
 * RetrieveData is the main path: it picks the events, loads the scope, has CalcDWT fill m_Coefs,
 * ranks the bins and puts the cursors on the best ones. The cursors fill the bin list, through
 * which GetCoefficient finds its values. m_Coefs holds rows for the whole channel, while the
 * curves cover the shown events, so a series number must be shifted by the start event to get an
 * event index.
 */
#include "events/analysis/EventDWT.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "app/GeneralUtils.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventCollation.h"
#include "events/analysis/WindowFedMeasures.h"
#include "events/edit/EventEditColours.h"
#include "frequency/EventDWT.h"
#include "frequency/WaveletTransform.h"
#include "graphs/ClusterCtrl.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/Hist.h"
#include "graphs/XYGraph.h"
#include "graphs/XYGraphControls.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/DlgForm.h"
#include "kit/DoubleEdit.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TypedEntry.h"
#include "platform/Host.h"
#include "scopes/ScopeGeometry.h"
#include "scopes/ScopeWnd.h"
#include "view/Skelmora.h"

const char* const kDWTNeedEventsText = "Analysis needs some events";
const char* const kDWTNeedParentText = "Analysis needs a parent trace";
const char* const kDWTNoEventsSaveText = "There are no events in the selected event channel.";
const char* const kDWTClusterNoDataText = "You need some data to cluster.";
const char* const kDWTClickTraceText = "To take an action click the DWT display, not the trace display.";

namespace {
// A COLORREF keeps red in its lowest byte, so these are red, green and blue, in the order of
// cursors A, B and C and of their track buttons.
constexpr COLORREF kEventDWTCursorColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
// Cursor positions are real numbers, bins are whole ones: 7.6 becomes bin 8.
int RoundBin(double x)
{
    return int(std::lround(x));
}
}   // namespace

CEventDWT::CEventDWT(QWidget* parent) : CBase2EvChan(SControls{false, false, true}, EAnalysisWnd::EventDWT, parent)
{
    setWindowTitle(tr("Wavelet Classification"));
    BuildControls();
}

// The measures registered in OnInitDialog capture this window. They are replaced by empty ones
// here, or a later request would call into a destroyed object.
CEventDWT::~CEventDWT()
{
    for (int code = 45; code <= 47; ++code) SetEventWindowMeasure(code, {});
}

void CEventDWT::BuildControls()
{
    auto* top = new QHBoxLayout;
    MainLayout()->addLayout(top, 1);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    auto* plots = new QVBoxLayout;
    top->addLayout(plots, 1);

    // The events shown.
    auto* events = new QGroupBox(tr("Selection"), this);
    left->addWidget(events);
    m_pStartEdit = new CNumericEditWithSpin(events);
    m_pCountEdit = new CEditEnter(events);
    m_pTargetButton = new CClrButton(QString(), events);
    m_pTargetButton->setFixedWidth(30);
    m_pOnClickCombo = new QComboBox(events);
    // The order of the entries is the action code that OnGraphClick tests: 0 centres on the event,
    // 1 picks its colour, 2 recolours.
    m_pOnClickCombo->addItems({tr("go to"), tr("pick col"), tr("swap col")});
    CDlgForm(*this, events)
        .Row({{"Start at event number", m_pStartEdit}})
        .Row({{"Count (-1 = to end)", m_pCountEdit}})
        .Row({{"Target col", m_pTargetButton, "Shows target colour. Click to change."}})
        .Row({{"On click", m_pOnClickCombo, "Select action to take when display clicked."}});
    auto* selRow = new QHBoxLayout;
    left->addLayout(selRow);
    FormButtonRow(
        *this, this, selRow,
        {FormButton(
             "Sel",
             "Click-and-drag around responses to select them. Cntrl-click for fixed, alt-click for "
             "editable rectangular selection. Click again to Cancel the selection",
             [this] { OnSel(); }, &m_pSel),
         FormButton(
             "Colour sel", "Colour selected data with target colour.", [this] { OnColourSel(); }, &m_pColourSel),
         FormButton(
             "Zoom", "Zoom display into selection.", [this] { OnZoom(); }, &m_pZoom)});

    // The transform.
    auto* dwt = new QGroupBox(tr("Discrete Wavelet Transform"), this);
    left->addWidget(dwt);
    m_pTypeCombo = new QComboBox(dwt);
    // Entries are added in type order, so the combo's index can serve directly as the wavelet type
    // given to the transform.
    for (int t = 0; t < kWaveletTypes; ++t) m_pTypeCombo->addItem(QString::fromStdString(WaveletDisplayName(t)));
    m_pBinSpin = new QSpinBox(dwt);
    // The spin box holds the exponent: 2 to 12 means 4 to 4096 bins. Its value is set before
    // valueChanged is connected, so this does not start a reload.
    m_pBinSpin->setRange(2, 12);
    m_pBinSpin->setValue(m_nBinExp);
    m_pBinCount = new QLabel(dwt);
    CDlgForm(*this, dwt)
        .Row({{nullptr, m_pTypeCombo, "Select mother wavelet type for DWT."}})
        .Row({{"Bin count\n(pow of 2)", m_pBinSpin, "Adjust number of sample bins in display (power of 2)."},
              {nullptr, m_pBinCount, "Shows number of sample bins in display."}});
    auto* saveRow = new QHBoxLayout;
    left->addLayout(saveRow);
    auto* copy = new CGraphCopyButton(this, 1223);
    copy->setText(tr("Copy"));
    AddToolTip(copy,
               tr("Copy DWT coefficient display to clipboard (drop-down offers copy as metafile, text or save)."));
    FormButtonRow(*this, this, saveRow,
                  {FormButton("Save DWT", "Save DWT coefficients as text file.", [this] { OnSaveDWT(); })});
    saveRow->addWidget(copy);

    // Bins: the cursors' list, the histogram's bin.
    auto* bins = new QGroupBox(tr("Bins"), this);
    left->addWidget(bins);
    auto* binGrid = new QGridLayout(bins);
    m_pBinList = new QListWidget(bins);
    m_pBinList->setMaximumWidth(60);
    AddToolTip(m_pBinList, tr("Shows a list of bins selected as dimensions for clustering."));
    binGrid->addWidget(m_pBinList, 0, 0, 4, 1);
    QPushButton *autoSel = nullptr, *add = nullptr, *del = nullptr;
    auto* binButtons = new QVBoxLayout;
    binGrid->addLayout(binButtons, 0, 1, 4, 1);
    FormButtonRow(
        *this, bins, binButtons,
        {FormButton(
             "Auto sel", "Auto-select the 10 coefficients with the least-normal distributions", [this] { OnAutoSel(); },
             &autoSel),
         FormButton(
             "Add x cur", "Add a cursor at the next least-normal coefficient.", [this] { OnAddCursor(); }, &add),
         FormButton(
             "Del x cur", "Delete the added cursors.", [this] { OnDelCursors(); }, &del)});
    auto* hist = new QGroupBox(tr("Histogram"), this);
    left->addWidget(hist);
    m_pLocFreqEdit = new CNumericEditWithSpin(hist);
    m_pNumBinsEdit = new CNumericEditWithSpin(hist);
    auto* track = new QHBoxLayout;
    FormRadios(*this, hist, m_pTrack, {"A", "B", "C"},
               {"Link coefficient distribution histogram and location/frequency edit value to location of cursor A "
                "(red)in DWT display",
                "Link coefficient distribution histogram and location/frequency edit value to location of cursor B "
                "(green) in DWT display",
                "Link coefficient distribution histogram and location/frequency edit value to location of cursor C "
                "(blue) in DWT display"},
               track);
    const QColor abc[3] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) m_pTrack[i]->setStyleSheet(QStringLiteral("color: %1").arg(abc[i].name()));
    CDlgForm form(*this, hist);
    form.Row({{"Loc/Freq", m_pLocFreqEdit, "Location and frequency of DWT coefficient to show in histogram"},
              {"Num bins", m_pNumBinsEdit, "Number of bins in histogram"}});
    auto* trackLabel = new QLabel(tr("Track"), hist);
    track->insertWidget(0, trackLabel);
    form.Span(track, 0, 4);
    auto* cluster = new QGroupBox(tr("Cluster"), this);
    left->addWidget(cluster);
    auto* clusterRow = new QHBoxLayout(cluster);
    FormButtonRow(
        *this, cluster, clusterRow,
        {FormButton("Cluster", "Cluster data.", [this] { OnCluster(); }),
         FormButton("Partition", "Partition events by writing each colour cluster to separate  (empty) event channel.",
                    [this] { OnPartition(); })});
    m_pGapNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    m_pGapNote->hide();
    left->addWidget(m_pGapNote);
    left->addStretch(1);

    // The DWT display with its scaling buttons, the trace display and the histogram.
    m_pDWTGraph = new CXYGraph(this);
    m_pDWTGraph->setMinimumSize(360, 220);
    plots->addWidget(m_pDWTGraph, 3);
    auto* nav = new QHBoxLayout;
    plots->addLayout(nav);
    FormButtonRow(*this, this, nav,
                  {FormButton("|<>|", "Show all display.", [this] { ShowAllX(); }),
                   FormButton("<", "Shift display left.", [this] { ShiftX(-1); }),
                   FormButton(">", "Shift display right.", [this] { ShiftX(1); }),
                   FormButton("<>", "Expand display.", [this] { ExpandX(); }),
                   FormButton("><", "Compress display.", [this] { CompressX(); }),
                   FormButton("Up", "Shift DWT display up.", [this] { StepY(EScopeRangeStep::Up); }),
                   FormButton("Down", "Shift DWT display down.", [this] { StepY(EScopeRangeStep::Down); }),
                   FormButton("Gain +", "Increase DWT display gain.", [this] { StepY(EScopeRangeStep::Inc); }),
                   FormButton("Gain -", "Decrease DWT display gain.", [this] { StepY(EScopeRangeStep::Dec); }),
                   FormButton("Auto", "Autoscale DWT display gain.", [this] { AutoScaleY(); })});
    auto* lower = new QHBoxLayout;
    plots->addLayout(lower, 2);
    m_pScope = new CScopeWnd(this);
    m_pScope->setMinimumSize(220, 180);
    lower->addWidget(m_pScope, 1);
    m_pHist = new CHist(this);
    m_pHist->setMinimumSize(220, 180);
    lower->addWidget(m_pHist, 1);
    // The copy button was made before the graph existed, so it gets its graph here.
    copy->SetGraph(m_pDWTGraph);

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // loading the combos in DoDataExchange does not trigger a new transform.
    connect(m_pTypeCombo, &QComboBox::activated, this, [this] { OnWaveletChanged(); });
    connect(m_pOnClickCombo, &QComboBox::activated, this, [this] { UpdateData(true); });
    connect(m_pBinSpin, &QSpinBox::valueChanged, this, [this](int v) { OnBinExponent(v); });
    connect(m_pTargetButton, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) SetTargetColour(dlg.GetColour());
    });
    connect(m_pStartEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this] { RetrieveData(); });
    // Losing the focus is no proof of a change, so the count before the exchange is compared with
    // the one after it, and an unchanged or rejected entry causes no reload.
    connect(m_pCountEdit, &CEditEnter::KillFocus, this, [this] {
        const int old = m_nCount;
        if (UpdateData(true) && m_nCount != old) RetrieveData();
    });
    connect(m_pLocFreqEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this] { OnLocFreqChanged(); });
    connect(m_pNumBinsEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        m_pHist->SetNumBins(m_pNumBinsEdit->GetIntValue(), false);
        RefreshHistogram();
    });
    for (int i = 0; i < 3; ++i) connect(m_pTrack[i], &QRadioButton::clicked, this, [this, i] { OnTrackChanged(i); });
    connect(m_pDWTGraph, &CGraph::GraphVCursorMoved, this, [this](int index, CDragLine*) { OnCursorMoved(index); });
    connect(m_pDWTGraph, &CGraph::GraphLButtonDown, this, [this](CGraph*, CPoint p) { OnGraphClick(p); });
    // A duration typed in the trace display becomes that of the next power of two of samples.
    SetTypedRounding(m_pScope->DurationEdit(), tr("the duration of the next power of two of samples"));
    connect(m_pScope, &CScopeWnd::NeedData, this, [this] { OnScopeNeedData(); });
    connect(m_pScope, &CScopeWnd::GraphLButtonDown, this,
            [this](QPoint) { Host().MessageBox(kDWTClickTraceText, MB_ICONEXCLAMATION); });
}

bool CEventDWT::OnInitDialog()
{
    CBase2EvChan::OnInitDialog();
    // The upper limit is kept at 1 or more, so the range stays valid for a channel without events.
    m_pStartEdit->InitInt(1, std::max(1, GetNumEvents1()), 1, QStringLiteral("%d"), 1);
    m_pLocFreqEdit->InitInt(1, m_nBins, 1, QStringLiteral("%d"), 1);
    m_pNumBinsEdit->InitInt(10, 100, 5, QStringLiteral("%d"), 20);
    SetTargetColour(m_TargetColour);
    m_pTrack[0]->setChecked(true);
    m_pScope->SetView(GetView());
    m_pScope->SetSweepLength(m_nBins, false);
    m_pScope->SetColourMode(2);
    m_pDWTGraph->SetAxes(1, m_nBins, -1, 1, tr("Bin"), tr("DWT coef"));
    m_pDWTGraph->SetHitTestSeries(-1);
    m_pDWTGraph->SetXRounding(1);
    m_pDWTGraph->SetXDecimals(0);
    m_pDWTGraph->SetXLowerBound(1.0);
    // Cursors A, B and C start at bins 2, 4 and 6. They must exist before the first RetrieveData,
    // which moves them to the ranked bins and reads the tracked one for the histogram.
    for (int k = 0; k < 3; ++k)
        m_pDWTGraph->AddCursor(true, float(2 * (k + 1)), kEventDWTCursorColours[k], 0, 1, true, true, false);
    m_pHist->SetNumBins(20, false);
    m_pHist->SetAutoScaleY(1);
    m_pHist->SetXLabel(tr("coeff val"));
    m_pHist->SetYLabel(tr("count"));
    UpdateData(false);
    RetrieveData();
    // "DWT A/B/C" of the event measures: the coefficients at the bins of cursors A, B and C, in this
    // window's channel (a window asking for another channel turns this one there first).
    for (int code = 45; code <= 47; ++code)
        SetEventWindowMeasure(code, [this](int c, int chan, int idx) {
            if (chan != GetChan1()) {
                // The quiet guard lasts for the channel switch alone and is gone before the
                // coefficient is read.
                const CFedMeasureQuiet quiet;
                SetEventChan(chan);
            }
            // Codes 45, 46 and 47 become entries 0, 1 and 2 of the bin list, which are cursors A,
            // B and C.
            return float(GetCoefficient(idx, c - 45));
        });
    return true;
}

// The start event is not exchanged here, since StartEvent reads its edit directly. A count of -1
// is valid and means up to the last event. A combo without a selection reports -1, which is raised
// to 0 to keep the type and action usable as indices.
void CEventDWT::DoDataExchange(CDataExchange* pDX)
{
    CBase2EvChan::DoDataExchange(pDX);
    DDX_Text(pDX, m_pCountEdit, m_nCount);
    DDV_MinMaxInt(pDX, m_pCountEdit, m_nCount, -1, INT_MAX);
    if (pDX->m_bSaveAndValidate) {
        m_DWTType = std::max(0, m_pTypeCombo->currentIndex());
        m_OnClickAction = std::max(0, m_pOnClickCombo->currentIndex());
    } else {
        m_pTypeCombo->setCurrentIndex(m_DWTType);
        m_pOnClickCombo->setCurrentIndex(m_OnClickAction);
        m_pBinCount->setText(QString::number(m_nBins));
    }
}

void CEventDWT::SetCaption(const QString& text)
{
    m_Caption = text;
    m_pDWTGraph->SetCaption(text);
}

// Counts from 1 as typed; callers subtract 1 to get an event index.
int CEventDWT::StartEvent() const
{
    return m_pStartEdit->GetIntValue();
}

void CEventDWT::SetTargetColour(COLORREF c)
{
    m_TargetColour = c;
    m_pTargetButton->SetColour(RGB(0, 0, 0), c);
}

// Changes colours on the existing curves without touching data, zoom or cursors. Series k belongs
// to m_Events[k], and the loop ends at the shorter of the two, so it also copes with a graph that
// has no curves.
void CEventDWT::RecolourCurves()
{
    CDataDoc* doc = GetViewDoc();
    if (!doc) return;
    const int chan = GetChan1();
    for (std::size_t k = 0; k < m_Events.size() && int(k) < m_pDWTGraph->GetNumSeries(); ++k)
        m_pDWTGraph->SetSeriesColour(doc->GetEventChan(chan)->GetEventColour(m_Events[k]), int(k));
    m_pDWTGraph->update();
    m_pScope->update();
}

// Reloads everything in a fixed order, as each step uses the one before: events, scope,
// coefficients, bin ranking, cursors, bin list, tracked bin, histogram. Windows fed by the
// measures are told last, when the coefficients and the list agree.
void CEventDWT::RetrieveData()
{
    if (!m_pDWTGraph) return;
    m_pGapNote->hide();
    // While the cluster dialog is open, a refresh takes over the new event colours and nothing
    // else. A full reload would rebuild the curves and put the cursors back on the ranked bins
    // under the running dialog.
    if (m_bClustering) {
        RecolourCurves();
        return;
    }
    CBase2EvChan::RetrieveData();
    m_Events.clear();
    m_pDWTGraph->RemoveAllSeries();
    SetCaption(QString());
    CDataDoc* doc = GetViewDoc();
    const int chan = GetChan1();
    // The scope takes the view followed (its scales and sample interval) whatever it will show.
    m_pScope->SetView(GetView());
    m_pScope->SetSweepLength(m_nBins, false);
    // The tests run from the general to the particular: the channel is checked before its events
    // are counted, and the parent trace is asked for only when there are events.
    QString problem;
    if (!doc)
        problem = tr("No active view");
    else if (chan < 0 || doc->GetNumEvents(chan) < 1)
        problem = QString::fromLatin1(kDWTNeedEventsText);
    else if (doc->GetEventChanParentTrace(chan) < 0)
        problem = QString::fromLatin1(kDWTNeedParentText);
    if (!problem.isEmpty()) {
        SetCaption(problem);
        // Dropping the coefficients and setting m_nRows to 0 makes GetCoefficient return 0 and
        // makes saving and clustering refuse, so nothing of the previous channel is used by
        // mistake.
        m_Coefs.clear();
        m_nRows = 0;
        m_pHist->Clear();
        return;
    }
    const int trace = doc->GetEventChanParentTrace(chan);
    m_pGapNote->setVisible(doc->GetNumSegments(trace) > 1);
    const int count = doc->GetNumEvents(chan);
    m_pStartEdit->SetIntMax(count, false);
    // The channel may now have fewer events than the start number: a start of 50 in a channel of
    // 30 events becomes 30.
    if (m_pStartEdit->GetIntValue() > count) m_pStartEdit->SetIntValue(count, false);
    // With 20 events, start 5 and count 10 give the indices 4 to 13; count -1 gives 4 to 19. The
    // test against count also cuts off a number that reaches past the end.
    int first = StartEvent() - 1;
    const int n = m_nCount == -1 ? count : m_nCount;
    for (int k = 0; k < n && first < count; ++k) m_Events.push_back(first++);
    // The scope shows just the parent trace; a trace number beyond its table leaves all entries
    // off.
    std::array<bool, CScopeWnd::kMaxTraces> shown{};
    if (trace < CScopeWnd::kMaxTraces) shown[std::size_t(trace)] = true;
    // The scope is loaded before the transform because CalcDWT takes the start of the cut from the
    // scope's sweep.
    m_pScope->LoadData(shown, chan, m_Events);
    CalcDWT();
    m_RankedBins = RankDWTBins(m_Coefs, m_nBins);
    CursorsToRankedBins();
    RefreshBinList();
    LocFreqFromTrackedCursor();
    RefreshHistogram();
    m_pHist->update();
    NotifyFedMeasureWindows(this);
}

// Transforms all events of the channel but draws only those in m_Events, so that measures,
// clustering and saving also cover events outside the shown range. The cursors are left where they
// are.
void CEventDWT::CalcDWT()
{
    CDataDoc* doc = GetViewDoc();
    const int chan = GetChan1();
    // A channel without events or parent trace has nothing to cut (the caption says why).
    if (!doc || chan < 0 || doc->GetNumEvents(chan) < 1) return;
    const int trace = doc->GetEventChanParentTrace(chan);
    if (trace < 0 || trace >= doc->GetNumTraces()) return;
    m_BinX.resize(std::size_t(m_nBins));
    for (int j = 0; j < m_nBins; ++j) m_BinX[std::size_t(j)] = float(j + 1);
    // Brings the chosen wavelet type into m_DWTType before the transform uses it.
    UpdateData(true);
    // One flat array, row after row: event e, bin j, both from 0, lies at e * m_nBins + j. With 64
    // bins, event 3 and bin 5 are at 197.
    m_Coefs = EventDWTRows(*doc, chan, trace, m_pScope->GetSweepStartSamples(), m_nBins, m_DWTType);
    m_nRows = doc->GetNumEvents(chan);
    m_pDWTGraph->RemoveAllSeries();
    // Automatic y scaling is on while the curves are added and off again below, so that the ranges
    // set later with the shift and gain buttons stay.
    m_pDWTGraph->SetAutoScaleY(1);
    for (int e : m_Events)
        m_pDWTGraph->AddSeriesFloat(m_BinX.data(), &m_Coefs[std::size_t(e) * std::size_t(m_nBins)], m_nBins, nullptr,
                                    doc->GetEventChan(chan)->GetEventColour(e), 1, 0, 0, 1, nullptr, 0, true, false);
    m_pDWTGraph->SetAutoScaleX(1, 0);
    m_pDWTGraph->SetAutoScaleX(0, 0);
    m_pDWTGraph->SetAutoScaleY(0);
    m_pDWTGraph->update();
}

// Events and bin count are the same, so the transform alone is repeated. The cursors keep their
// bins, and the measures now give the new wavelet's coefficients there.
void CEventDWT::OnWaveletChanged()
{
    UpdateData(true);
    CalcDWT();
    NotifyFedMeasureWindows(this);
}

// An exponent of 6 gives 64 bins. The limits of the bin edit and the cursors follow before the
// reload, which places cursors anywhere from 1 to m_nBins. The row length of m_Coefs changes as
// well, so a full RetrieveData is needed.
void CEventDWT::OnBinExponent(int exponent)
{
    if (exponent == m_nBinExp) return;
    m_nBinExp = exponent;
    m_nBins = 1 << exponent;
    m_pLocFreqEdit->SetIntMax(m_nBins, false);
    if (m_pLocFreqEdit->GetIntValue() > m_nBins) m_pLocFreqEdit->SetIntValue(m_nBins, false);
    m_pDWTGraph->SetVertCursorLimits(float(m_nBins), 1.0f);
    UpdateData(false);
    m_pScope->SetSweepLength(m_nBins, false);
    RetrieveData();
}

// The opposite direction to OnBinExponent: the scope's sweep length decides the bin count. The
// length is then set back on the scope, so that it shows exactly the bins transformed and not the
// length first asked for.
void CEventDWT::OnScopeNeedData()
{
    const int n = DWTBinCountFor(m_pScope->GetSweepLength());
    m_nBinExp = DWTBinExponent(n);
    m_nBins = n;
    {
        // Keeps the spin box from calling OnBinExponent, as this method does the reload itself.
        const QSignalBlocker block(m_pBinSpin);
        m_pBinSpin->setValue(m_nBinExp);
    }
    m_pLocFreqEdit->SetIntMax(m_nBins, false);
    UpdateData(false);
    m_pScope->SetSweepLength(m_nBins, false);
    RetrieveData();
}

// Cursor k goes to the bin of rank k, and cursors beyond the ranking stay put. Ranked bins count
// from 1 like the x axis, so they serve as positions unchanged. The limits are set first, since
// they may still be those of another bin count.
void CEventDWT::CursorsToRankedBins()
{
    m_pDWTGraph->SetVertCursorLimits(float(m_nBins), 1.0f);
    for (int k = 0; k < m_pDWTGraph->GetNumVertCursors() && k < int(m_RankedBins.size()); ++k)
        m_pDWTGraph->SetVertCursorPos(k, float(m_RankedBins[std::size_t(k)]));
}

// One entry per vertical cursor in cursor order, with duplicates kept, so that entry k can be
// traced back to cursor k.
std::vector<int> CEventDWT::ListedBins() const
{
    std::vector<int> bins;
    for (int k = 0; k < m_pDWTGraph->GetNumVertCursors(); ++k)
        bins.push_back(RoundBin(m_pDWTGraph->GetVertCursorPos(k)));
    return bins;
}

void CEventDWT::RefreshBinList()
{
    m_pBinList->clear();
    for (int b : ListedBins()) {
        auto* item = new QListWidgetItem(QString::number(b), m_pBinList);
        // The text counts bins from 1 and the stored value from 0: a cursor at bin 7 is listed as
        // 7 and carries 6, ready for indexing m_Coefs.
        item->setData(Qt::UserRole, b - 1);
    }
}

void CEventDWT::LocFreqFromTrackedCursor()
{
    if (m_TrackCursor < m_pDWTGraph->GetNumVertCursors())
        m_pLocFreqEdit->SetIntValue(RoundBin(m_pDWTGraph->GetVertCursorPos(m_TrackCursor)), false);
}

// Takes its bin from the Loc/Freq edit and its values from the plotted curves, so the distribution
// covers the events shown, not the whole channel. The empty case must leave early, because the
// minimum and maximum of an empty vector cannot be read.
void CEventDWT::RefreshHistogram()
{
    const int bin = m_pLocFreqEdit->GetIntValue() - 1;
    std::vector<float> values;
    for (int k = 0; k < m_pDWTGraph->GetNumSeries(); ++k) values.push_back(float(m_pDWTGraph->GetPointY(k, bin)));
    if (values.empty()) {
        m_pHist->Clear();
        return;
    }
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    m_pHist->SetXRangeFromData(*lo, *hi);
    m_pHist->SetData(values);
}

// The common end of the cursor commands. The bin list is rebuilt first and the other windows are
// told last, since their measures read coefficients through that list.
void CEventDWT::AfterCursorChange()
{
    RefreshBinList();
    LocFreqFromTrackedCursor();
    RefreshHistogram();
    m_pDWTGraph->update();
    NotifyFedMeasureWindows(this);
}

// Places the cursors that exist on the top-ranked bins, one each, and adds none: three cursors
// take the first three ranks.
void CEventDWT::OnAutoSel()
{
    CursorsToRankedBins();
    AfterCursorChange();
}

void CEventDWT::OnAddCursor()
{
    // Each cursor takes the next ranked bin; with a cursor on every bin there is none left.
    const int k = m_pDWTGraph->GetNumVertCursors();
    if (k >= int(m_RankedBins.size())) return;
    // With cursors A, B and C present, k is 3 and the new one takes the fourth rank, wherever the
    // others have been dragged.
    m_pDWTGraph->AddCursor(true, float(m_RankedBins[std::size_t(k)]), RGB(0, 0, 0), 0, 1, true, true, false);
    AfterCursorChange();
}

// Removes from the end, so the indices of cursors A, B and C do not shift.
void CEventDWT::OnDelCursors()
{
    while (m_pDWTGraph->GetNumVertCursors() > 3) m_pDWTGraph->RemoveVertCursor(m_pDWTGraph->GetNumVertCursors() - 1);
    if (m_TrackCursor >= m_pDWTGraph->GetNumVertCursors()) m_TrackCursor = 0;
    AfterCursorChange();
}

// Snaps the dragged cursor to a whole bin, for example 12.4 to 12, so that its position and its
// list entry agree. The histogram is redrawn only when the moved cursor is the tracked one.
void CEventDWT::OnCursorMoved(int index)
{
    if (index < 0 || index >= m_pDWTGraph->GetNumVertCursors()) return;
    m_pDWTGraph->SetVertCursorPos(index, float(RoundBin(m_pDWTGraph->GetVertCursorPos(index))));
    RefreshBinList();
    if (index == m_TrackCursor) {
        LocFreqFromTrackedCursor();
        RefreshHistogram();
    }
    m_pDWTGraph->update();
    NotifyFedMeasureWindows(this);
}

// Here the edit leads and the tracked cursor follows, the reverse of OnCursorMoved. The histogram
// reads the edit itself, so it need not wait for the cursor.
void CEventDWT::OnLocFreqChanged()
{
    RefreshHistogram();
    if (m_TrackCursor < m_pDWTGraph->GetNumVertCursors())
        m_pDWTGraph->SetVertCursorPos(m_TrackCursor, float(m_pLocFreqEdit->GetIntValue()));
    RefreshBinList();
    m_pDWTGraph->update();
    NotifyFedMeasureWindows(this);
}

// Only the choice of cursor changes; no cursor moves, so the bin list and the measures stay valid.
void CEventDWT::OnTrackChanged(int cursor)
{
    m_TrackCursor = cursor;
    LocFreqFromTrackedCursor();
    RefreshHistogram();
}

void CEventDWT::OnSel()
{
    ToggleGraphSelection(*m_pDWTGraph, m_pSel, m_pZoom);
    // Colouring needs a selection just as zooming does, so this button copies the state the toggle
    // gave to Zoom.
    m_pColourSel->setEnabled(m_pZoom->isEnabled());
}

void CEventDWT::CancelSelection()
{
    CancelGraphSelection(*m_pDWTGraph, m_pSel, m_pZoom);
    m_pColourSel->setEnabled(false);
}

void CEventDWT::OnColourSel()
{
    CDataDoc* doc = GetViewDoc();
    const std::vector<int> series = m_pDWTGraph->HasSelOutline() ? m_pDWTGraph->GetSeriesInSel() : std::vector<int>{};
    if (series.empty() || !doc) {
        Host().MessageBox("No data points selected.", MB_ICONEXCLAMATION);
        return;
    }
    const int chan = GetChan1();
    for (int k : series) {
        // Series count from 0 at the start event: with start 5, series 0 is event index 4. The
        // range check below skips numbers that no longer match an event in the channel.
        const int e = k + StartEvent() - 1;
        if (e >= 0 && e < doc->GetNumEvents(chan)) doc->SetEventColour(chan, e, m_TargetColour);
    }
    doc->UpdateAllViews();
    if (CSkelmora* view = GetView()) {
        view->UpdateEventWindows();
        view->AddHistory(StrFormat("Wavelet classification: %d selected events coloured in channel %s\r\n",
                                   int(series.size()), EventChanName(chan).c_str()));
    }
    RecolourCurves();
    if (CancelSelectionAfterAction) CancelSelection();
}

void CEventDWT::OnZoom()
{
    m_pDWTGraph->ZoomToSelection();
    if (CancelSelectionAfterAction) CancelSelection();
}

// Gives m_TargetColour to all events of the channel that have the given colour, including those
// not plotted. The caller must have made sure that there is a document, as it is not tested here.
void CEventDWT::ColourEventsLike(COLORREF colour)
{
    CDataDoc* doc = GetViewDoc();
    const int chan = GetChan1();
    for (int i = 0; i < doc->GetNumEvents(chan); ++i)
        if (doc->GetEventChan(chan)->GetEventColour(i) == colour) doc->SetEventColour(chan, i, m_TargetColour);
    doc->UpdateAllViews();
    if (CSkelmora* view = GetView()) view->UpdateEventWindows();
    RecolourCurves();
}

void CEventDWT::OnGraphClick(CPoint p)
{
    CDataDoc* doc = GetViewDoc();
    if (!doc || m_pDWTGraph->GetNumSeries() == 0) return;
    const auto [series, point] = m_pDWTGraph->GetNearestItem(p.x, p.y);
    (void)point;
    // No curve was found near the click, so there is no event to act on.
    if (series < 0) return;
    const int chan = GetChan1();
    const int e = series + StartEvent() - 1;
    if (e < 0 || e >= doc->GetNumEvents(chan)) return;
    UpdateData(true);
    if (m_OnClickAction == 0) {
        if (CSkelmora* view = GetView()) view->CentreOnAndHighlightEvent(chan, e);
    } else if (m_OnClickAction == 1) {
        SetTargetColour(doc->GetEventChan(chan)->GetEventColour(e));
    } else if (Host().MessageBox("Are you sure that you want to change all points of the same colour that you clicked "
                                 "into the default colour?",
                                 MB_YESNO | MB_ICONQUESTION) == IDYES) {
        ColourEventsLike(doc->GetEventChan(chan)->GetEventColour(e));
    }
}

// Builds a table with a row for each event of the channel and a column for each listed bin. It
// refuses when the number of rows differs from the number of events, as row i would then no longer
// stand for event i.
void CEventDWT::OnCluster()
{
    CDataDoc* doc = GetViewDoc();
    const int chan = GetChan1();
    if (!doc || chan < 0 || doc->GetNumEvents(chan) < 1 || m_nRows != doc->GetNumEvents(chan)) {
        Host().MessageBox(kDWTClusterNoDataText, MB_ICONEXCLAMATION);
        return;
    }
    const std::vector<int> bins = ListedBins();
    CDoubleMatrix table{std::uint32_t(m_nRows), std::uint32_t(bins.size())};
    // The second argument is the position in the bin list, not a bin number; GetCoefficient looks
    // the bin up.
    for (int i = 0; i < m_nRows; ++i)
        for (std::size_t k = 0; k < bins.size(); ++k)
            table[std::uint32_t(i)][std::uint32_t(k)] = GetCoefficient(i, int(k));
    CClusterCtrl dlg(table, chan, static_cast<COLORREF*>(nullptr), this);
    // Set for exactly as long as the dialog runs, which limits RetrieveData to recolouring.
    m_bClustering = 1;
    const int result = dlg.DoModal();
    m_bClustering = 0;
    // Comes before the result is tested, so the curves match the channel's colours after Cancel
    // too. The history is written for OK alone.
    RecolourCurves();
    if (result != IDOK) return;
    std::string history = StrFormat(
        "Wavelet classification: cluster initiated for events in channel %s using %d coefficient bin locations\r\n",
        EventChanName(chan).c_str(), int(bins.size()));
    for (int b : bins) history += StrFormat("\t%d\r\n", b);
    if (CSkelmora* view = GetView()) view->AddHistory(history);
}

void CEventDWT::OnPartition()
{
    if (CDataDoc* doc = GetViewDoc()) PartitionEventsByColour(*doc, GetChan1(), this);
}

// Yes gives a table, No one long column, and Cancel leaves at once. The text holds the
// coefficients of the whole channel, not just the events shown, and names the channel counting
// from 1.
void CEventDWT::OnSaveDWT()
{
    const int answer = Host().MessageBox("Do you want text output in table format (else in one long column)?",
                                         MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    CDataDoc* doc = GetViewDoc();
    if (!doc || GetChan1() < 0 || m_nRows < 1) {
        Host().MessageBox(kDWTNoEventsSaveText, MB_ICONEXCLAMATION);
        return;
    }
    SaveTextToFile({}, FormatEventDWTText(m_Coefs, m_nBins, answer == IDYES, GetChan1() + 1, doc->GetTitle()));
}

// The entry is a row of the bin list, whose item holds the bin from 0. With 64 bins, event 2 and a
// listed bin 7 read element 2 * 64 + 6 = 134. Any index out of range gives 0, including a bin
// still listed from a larger bin count.
double CEventDWT::GetCoefficient(int e, int entry) const
{
    if (m_nRows < 1 || e < 0 || e >= m_nRows || entry < 0 || entry >= m_pBinList->count()) return 0.0;
    const int bin = m_pBinList->item(entry)->data(Qt::UserRole).toInt();
    if (bin < 0 || bin >= m_nBins) return 0.0;
    return double(m_Coefs[std::size_t(e) * std::size_t(m_nBins) + std::size_t(bin)]);
}

// Does nothing when the channel is already chosen, which spares a needless change of the edit.
void CEventDWT::SetEventChan(int chan)
{
    if (chan != Chan1Edit()->GetChan()) Chan1Edit()->SetChan(chan, true);
}

void CEventDWT::OnViewVertDispChanged()
{
    m_pScope->ViewChangedVertDisp();
}

// Scales to the full range once: switching the automatic mode straight off again lets later shifts
// and zooms hold.
void CEventDWT::ShowAllX()
{
    m_pDWTGraph->SetAutoScaleX(1, 0);
    m_pDWTGraph->SetAutoScaleX(0, 0);
    m_pDWTGraph->update();
}

// Moves by 4 bins. The width is measured before the move, and the minimum is read back after it,
// because the axis has a lower bound of 1 and need not accept the value as given; the width is
// kept either way.
void CEventDWT::ShiftX(int direction)
{
    const double width = m_pDWTGraph->GetXMax() - m_pDWTGraph->GetXMin();
    const double lo = m_pDWTGraph->GetXMin() + 4.0 * direction;
    m_pDWTGraph->SetXMin(lo);
    m_pDWTGraph->SetXMax(m_pDWTGraph->GetXMin() + width);
    m_pDWTGraph->update();
}

// Halves the width from the left edge, with 2 as the smallest result: a range of 1 to 65 becomes 1
// to 33, and a width of 3 becomes 2.
void CEventDWT::ExpandX()
{
    const double width = m_pDWTGraph->GetXMax() - m_pDWTGraph->GetXMin();
    m_pDWTGraph->SetXMax(m_pDWTGraph->GetXMin() + std::max(width / 2.0, 2.0));
    m_pDWTGraph->update();
}

// Doubles the right limit, not the width, and leaves the left edge alone: 1 to 33 becomes 1 to 66,
// so this does not exactly undo ExpandX.
void CEventDWT::CompressX()
{
    m_pDWTGraph->SetXMax(2.0 * m_pDWTGraph->GetXMax());
    m_pDWTGraph->update();
}

void CEventDWT::StepY(EScopeRangeStep step)
{
    // The step takes and returns the upper limit first; swapping the two names would turn the axis
    // over.
    const auto [hi, lo] = ScopeRangeStep(step, float(m_pDWTGraph->GetYMax()), float(m_pDWTGraph->GetYMin()));
    m_pDWTGraph->SetYMin(lo);
    m_pDWTGraph->SetYMax(hi);
    m_pDWTGraph->update();
}

// A single fit: the automatic mode is on just for the call, so the gain and shift buttons work
// from the fitted range afterwards.
void CEventDWT::AutoScaleY()
{
    m_pDWTGraph->SetAutoScaleY(1);
    m_pDWTGraph->AutoScaleY();
    m_pDWTGraph->SetAutoScaleY(0);
    m_pDWTGraph->update();
}
