/*
 * Plots one measure of a channel's events against another as a scatter graph and lets the user
 * edit, colour and cluster the events through their points. RetrieveData is the centre: it reads
 * the controls, checks that the chosen measures can be had, and fills the X, Y, tag and colour
 * vectors, in which index i stands for event i of the event block. The selection commands collect
 * point indices, hand them to an editing function with that block, and finish in AfterEdit, which
 * refreshes the windows and records the history. Setting m_bNoRetrieve stops RetrieveData at its
 * first line, as is done while closing and during the principal component dialog. The measure and
 * trendline windows are created on demand and deleted with this dialog.
 */
#include "events/analysis/EventGraph.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventCollation.h"
#include "doc/EventMeasures.h"
#include "events/analysis/EventColourPartition.h"
#include "events/analysis/EventGraphOps.h"
#include "events/analysis/EventGraphTrendline.h"
#include "events/analysis/WindowFedMeasures.h"
#include "events/edit/EventAnalRgnSettings.h"
#include "events/edit/EventPCA.h"
#include "events/edit/PCANipals.h"
#include "graphs/XYGraph.h"
#include "graphs/gl/Generic3DSelGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/DlgForm.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/MessageBox.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

const char* const kGraphNoSelection = "No data points are selected in the scattergraph. Cancel any empty selection, "
                                      "click the Sel button and drag around the points to select.";

QString EventGraphAxisTitle(int code)
{
    // The codes are the parameter numbers held in m_XParam and m_YParam; a code without a case
    // gives an empty title.
    switch (code) {
    case 2: return QStringLiteral("ID #");
    case 4: return QStringLiteral("time (ms)");
    case 5: return QStringLiteral("el time (ms)");
    case 6: return QStringLiteral("dur (ms)");
    case 7: return QStringLiteral("gap dur (ms)");
    case 8: return QStringLiteral("freq (Hz)");
    case 10:
    case 34: return QStringLiteral("interval (ms)");
    case 11: return QStringLiteral("duty cycle");
    case 12: return QStringLiteral("var");
    case 13: return QStringLiteral("pk2pk (mV)");
    case 14: return QStringLiteral("pk2pk (ms)");
    case 16: return QStringLiteral("max (mV)");
    case 17: return QStringLiteral("min (mV)");
    case 18: return QStringLiteral("avg (mV)");
    case 19: return QStringLiteral("SD");
    case 20: return QStringLiteral("median (mV)");
    case 22: return QStringLiteral("RobSD");
    case 23: return QStringLiteral("area (mV.ms)");
    case 24: return QStringLiteral("area re base (mV.ms)");
    case 25: return QStringLiteral("slope (mV/s)");
    case 26: return QStringLiteral("RMS (mV)");
    case 27: return QStringLiteral("Energy (mJ/r)");
    case 28:
    case 29: return QStringLiteral("phase");
    case 31:
    case 32:
    case 33: return QStringLiteral("lat (ms)");
    case 35:
    case 36: return QStringLiteral("count");
    case 39:
    case 40:
    // Code 39 gives "PC1 wt" (39 - 38 = 1) and code 41 gives "PC3 wt".
    case 41: return QStringLiteral("PC%1 wt").arg(code - 38);
    case 42:
    case 43:
    // Code 42 gives the letter A and code 44 the letter C; the DWT titles below count from 45 in
    // the same way.
    case 44: return QStringLiteral("V at T %1").arg(QChar('A' + code - 42));
    case 45:
    case 46:
    case 47: return QStringLiteral("DWT %1").arg(QChar('A' + code - 45));
    case 50: return QStringLiteral("idx");
    case 51: return QStringLiteral("period (ms)");
    default: return {};
    }
}

// The limits a user may type on an axis showing code.
std::pair<double, double> EventGraphAxisBounds(int code)
{
    switch (code) {
    case 11:
    case 28:
    case 50: return {0.0, 1.0};
    // The signed phase: for interval plots RetrieveData folds phases above a half to negative
    // values, so the axis runs from -0.5 to 0.5 instead of 0 to 1.
    case 29: return {-0.5, 0.5};
    case 12:
    case 13:
    case 16:
    case 17:
    case 18:
    case 20:
    case 23:
    case 24:
    case 25:
    case 32:
    case 33:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    // These measures can be negative, so neither side is limited; the codes left to the default
    // case are held at zero or above.
    case 47: return {-DBL_MAX, DBL_MAX};
    default: return {0.0, DBL_MAX};
    }
}

bool EventGraphIsPC(int code)
{
    // The three component weights, which RetrieveData accepts only when the channel holds extra
    // values.
    return code >= 39 && code <= 41;
}

}   // namespace

const std::vector<int>& CEventGraph::OfferedParams()
{
    // Built once and kept for the life of the program, so the returned reference stays valid; both
    // axis combos are filled from it.
    static const std::vector<int> codes = {2,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 16, 17, 18,
                                           19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 32, 33,
                                           34, 35, 36, 50, 51, 39, 40, 41, 42, 43, 44, 45, 46, 47};
    return codes;
}

CEventGraph::CEventGraph(QWidget* parent)
    : CEventAnalRgnGraphBase(std::make_unique<CEventAnalRgnSettings>(), EAnalysisWnd::EventGraph, parent)
{
    setWindowTitle(tr("2-D Scatter Graph"));
    setObjectName(QStringLiteral("CEventGraph"));
    EventSettings().m_HasSecondSource = true;
    EventSettings().m_HasDest = false;
    EventSettings().m_HasParentTrace = true;
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addLayout(AddChannelControls(tr("Chan 1"), tr("Chan 2")));
    top->addWidget(CreateRegionBox());
    layout->addLayout(top);

    // A grid of the dialog's own layout (not a widget of its own), so that the measures filled in
    // at opening widen the window.
    auto* axes = new QGridLayout;
    m_pXCombo = new CEvParamCombo(this);
    m_pXCombo->setObjectName(QStringLiteral("xParam"));
    m_pYCombo = new CEvParamCombo(this);
    m_pYCombo->setObjectName(QStringLiteral("yParam"));
    for (QComboBox* c : {static_cast<QComboBox*>(m_pXCombo), static_cast<QComboBox*>(m_pYCombo)}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        c->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);   // never narrower than its longest measure
    }
    m_pShow = new QComboBox(this);
    // The order matters: the index is kept in m_Show, goes to the graph as its point filter, and
    // is tested as 1 (tagged) and 2 (not tagged) when deleting.
    m_pShow->addItems({tr("All"), tr("Tagged"), tr("Not tagged")});
    m_pOnClick = new QComboBox(this);
    // The order matters here too: OnSelOnClick and OnGraphClick act on the index, from 0 for "Go
    // to" to 4 for "Swap col".
    m_pOnClick->addItems({tr("Go to"), tr("Measure"), tr("Go to & Measure"), tr("Pick col"), tr("Swap col")});
    m_pTrendCheck = new QCheckBox(tr("Robust/smooth trendline"), this);
    m_pNumPoints = new QLineEdit(this);
    m_pNumPoints->setReadOnly(true);
    // Room for seven digits however crowded the row is.
    m_pNumPoints->setMinimumWidth(m_pNumPoints->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    m_pNumPoints->setMaximumWidth(m_pNumPoints->minimumWidth());
    layout->addLayout(axes);
    CDlgForm form(*this, axes, this);
    form.Row({{"X", m_pXCombo, "Select/show parameter displayed on X axis."},
              {"Y", m_pYCombo, "Select/show parameter displayed on Y axis."},
              {"Show:", m_pShow, "Select to show all, tagged, or non-tagged events."},
              {"On click ...", m_pOnClick, "Show/select what happens when graph clicked."},
              {nullptr, m_pTrendCheck, "Fit a trendline to the scatterplot"},
              {"n Points", m_pNumPoints,
               "The number of data points available for display (fewer may be shown if the graph is zoomed in)"}});
    axes->setColumnStretch(axes->columnCount(), 1);
    layout->addWidget(CreateGraphBox(), 1);

    auto* sel = new QHBoxLayout;
    auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, this);
        sel->addWidget(b);
        return b;
    };
    QPushButton* del = button(tr("Del"));
    QPushButton* crop = button(tr("Crop"));
    QPushButton* copyTo = button(tr("Copy to"));
    m_pTargetEdit = new CEventChanEdit(this);
    sel->addWidget(m_pTargetEdit);
    QPushButton* tag = button(tr("Tag"));
    QPushButton* colour = button(tr("Colour"));
    m_pTargetColour = new CClrButton(tr("Target col"), this);
    sel->addWidget(m_pTargetColour);
    // These buttons are enabled only while a selection is outlined, and OnInitDialog gives them
    // their tooltips by position, so a change of order must be made in both places. Cluster and
    // Partition stay out because they need no selection.
    m_SelButtons = {del, crop, copyTo, tag, colour};
    QPushButton* cluster = button(tr("Cluster"));
    QPushButton* partition = button(tr("Partition"));
    sel->addStretch(1);
    layout->addLayout(sel);

    auto* cursors = new QHBoxLayout;
    m_pVCheck = new QCheckBox(tr("V"), this);
    m_pVPos = new QLineEdit(this);
    m_pHCheck = new QCheckBox(tr("H"), this);
    m_pHPos = new QLineEdit(this);
    m_pRangeLabel = new QLabel(tr("Valid range mark"), this);
    m_pRangeColour = new CClrButton(QString(), this);
    m_pRangeColour->setMaximumWidth(30);
    auto* close = new QPushButton(tr("Close"), this);
    for (QWidget* w :
         {static_cast<QWidget*>(m_pVCheck), static_cast<QWidget*>(m_pVPos), static_cast<QWidget*>(m_pHCheck),
          static_cast<QWidget*>(m_pHPos), static_cast<QWidget*>(m_pRangeLabel), static_cast<QWidget*>(m_pRangeColour)})
        cursors->addWidget(w);
    cursors->addStretch(1);
    cursors->addWidget(close);
    layout->addLayout(cursors);
    m_pGapsNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    m_pGapsNote->hide();
    layout->addWidget(m_pGapsNote);

    connect(m_pXCombo, &QComboBox::activated, this, [this] { OnSelXParam(); });
    connect(m_pYCombo, &QComboBox::activated, this, [this] { OnSelYParam(); });
    connect(m_pShow, &QComboBox::activated, this, [this] { OnSelShow(); });
    connect(m_pOnClick, &QComboBox::activated, this, [this] { OnSelOnClick(); });
    connect(m_pTrendCheck, &QCheckBox::clicked, this, [this] { OnBnClickedTrendline(); });
    connect(del, &QPushButton::clicked, this, [this] { OnBnClickedDelete(); });
    connect(crop, &QPushButton::clicked, this, [this] { OnBnClickedCrop(); });
    connect(copyTo, &QPushButton::clicked, this, [this] { OnBnClickedCopyTo(); });
    connect(tag, &QPushButton::clicked, this, [this] { OnBnClickedTag(); });
    connect(colour, &QPushButton::clicked, this, [this] { OnBnClickedColour(); });
    connect(cluster, &QPushButton::clicked, this, [this] { OnBnClickedCluster(); });
    connect(partition, &QPushButton::clicked, this, [this] { OnBnClickedPartition(); });
    connect(m_pTargetColour, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() != IDOK) return;
        m_TargetColour = dlg.GetColour();
        m_pTargetColour->SetColour(0, m_TargetColour);
    });
    connect(m_pRangeColour, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() != IDOK) return;
        m_RangeMarkColour = dlg.GetColour();
        m_pRangeColour->SetColour(0, m_RangeMarkColour);
        Graph()->SetIntervalMarkColour(m_RangeMarkColour);
        Graph()->update();
    });
    connect(m_pTargetEdit, &CEventChanEdit::EventChanChanged, this, [this](int, int c) { m_TargetChan = c; });
    connect(m_pVCheck, &QCheckBox::clicked, this, [this] { OnBnClickedVCursor(); });
    connect(m_pHCheck, &QCheckBox::clicked, this, [this] { OnBnClickedHCursor(); });
    // A typed position moves the cursor only if the value changed and the cursor is there, since
    // this signal also comes when the field is merely left.
    connect(m_pVPos, &QLineEdit::editingFinished, this, [this] {
        const float old = m_VCursorPos;
        if (UpdateData(true) && m_VCursorPos != old && Graph()->GetNumVertCursors() > 0)
            Graph()->SetVertCursorPos(0, m_VCursorPos);
    });
    connect(m_pHPos, &QLineEdit::editingFinished, this, [this] {
        const float old = m_HCursorPos;
        if (UpdateData(true) && m_HCursorPos != old && Graph()->GetNumHorzCursors() > 0)
            Graph()->SetHorzCursorPos(0, m_HCursorPos);
    });
    // The opposite direction: a dragged cursor writes its position to the member, and UpdateData
    // shows it in the field.
    connect(Graph(), &CGraph::GraphVCursorMoved, this, [this](int, CDragLine* c) {
        m_VCursorPos = c->m_RelPos;
        UpdateData(false);
    });
    // The horizontal cursor's moves arrive through this signal, in spite of the V in its name.
    connect(Graph(), &CGraph::GraphVCursor2Moved, this, [this](int, CDragLine* c, bool) {
        m_HCursorPos = c->m_RelPos;
        UpdateData(false);
    });
    connect(Graph(), &CXYGraph::XYGraphXRescaled, this, [this] { TrendlineRefresh(); });
    connect(Graph(), &CXYGraph::XYGraphYRescaled, this, [this] { TrendlineRefresh(); });
    connect(AutoScaleCheck(0), &QCheckBox::clicked, this, [this] { TrendlineRefresh(); });
    connect(AutoScaleCheck(1), &QCheckBox::clicked, this, [this] { TrendlineRefresh(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The graph's own click handling is replaced by the click actions.
    disconnect(Graph(), &CGraph::GraphLButtonDown, this, nullptr);
    // Connected after the disconnect, which drops every connection from this signal to the dialog;
    // in the reverse order this new one would go as well. The Sel and Zoom buttons below follow
    // the same order.
    connect(Graph(), &CGraph::GraphLButtonDown, this, [this](CGraph*, CPoint p) { OnGraphClick(p); });
    disconnect(SelButton(), &QPushButton::clicked, this, nullptr);
    connect(SelButton(), &QPushButton::clicked, this, [this] { OnBnClickedSel(); });
    disconnect(ZoomButton(), &QPushButton::clicked, this, nullptr);
    connect(ZoomButton(), &QPushButton::clicked, this, [this] { OnBnClickedZoom(); });
}

CEventGraph::~CEventGraph()
{
    // Set first, so that nothing set off by deleting the two windows can start a retrieval in a
    // dialog that is being taken apart.
    m_bNoRetrieve = true;
    delete m_pMeasure;
    delete m_pTrendline;
}

bool CEventGraph::OnInitDialog()
{
    CEventAnalRgnGraphBase::OnInitDialog();
    AddToolTip(m_SelButtons[0], tr("Delete selected events."));
    AddToolTip(m_SelButtons[1], tr("Crop to selected events (delete all non-selected events)."));
    AddToolTip(m_SelButtons[2], tr("Copy selected events to another channel."));
    AddToolTip(m_SelButtons[3], tr("Tag selected events."));
    AddToolTip(m_SelButtons[4], tr("Colour selected data with target colour."));
    AddToolTip(m_pTargetColour, tr("Shows target colour. Click to change."));
    AddToolTip(ZoomButton(), tr("Adjusts scale to zoom in on selected points. Deselects autoscale."));
    AddToolTip(m_pVCheck, tr("Show/hide a draggable vertical cursor"));
    AddToolTip(m_pVPos, tr("Show/set the location value of the vertical cursor"));
    AddToolTip(m_pHCheck, tr("Show/hide a draggable horizontal cursor"));
    AddToolTip(m_pHPos, tr("Show/set the location value of the horizontal cursor"));
    // Cleared before the RetrieveData call at the end, which would otherwise return at its first
    // test.
    m_bNoRetrieve = false;
    m_pTargetEdit->Init(m_TargetChan, false);
    m_pTargetColour->SetColour(0, m_TargetColour);
    m_pRangeColour->SetColour(0, m_RangeMarkColour);
    // Both lists are filled before the current codes are selected in them.
    m_pXCombo->Init(OfferedParams(), GetEvParamName);
    m_pYCombo->Init(OfferedParams(), GetEvParamName);
    m_pXCombo->SelectParam(m_XParam, GetEvParamName);
    m_pYCombo->SelectParam(m_YParam, GetEvParamName);
    if (m_pSourceEdit) {
        m_pSourceEdit->LinkEvParamCombo(m_pXCombo);
        m_pSourceEdit->LinkEvParamCombo(m_pYCombo);
    }
    // The second channel matters only to measures that relate two channels, so its edit is
    // otherwise disabled.
    if (m_pSecondEdit) m_pSecondEdit->EnableWindow(IsEvParamTwoChan(m_XParam) || IsEvParamTwoChan(m_YParam));
    m_pVPos->setEnabled(false);
    m_pHPos->setEnabled(false);
    DisableSelControls();
    RetrieveData(kRetrieveView);
    return true;
}

void CEventGraph::DoDataExchange(CDataExchange* pDX)
{
    CEventAnalRgnGraphBase::DoDataExchange(pDX);
    DDX_Check(pDX, m_pTrendCheck, m_bTrendline);
    DDX_Check(pDX, m_pVCheck, m_bVCursor);
    DDX_Check(pDX, m_pHCheck, m_bHCursor);
    DDX_Text(pDX, m_pVPos, m_VCursorPos);
    DDX_Text(pDX, m_pHPos, m_HCursorPos);
    // The two combos are exchanged by hand as plain indices.
    if (pDX->m_bSaveAndValidate) {
        m_Show = m_pShow->currentIndex();
        m_OnClick = m_pOnClick->currentIndex();
    } else {
        m_pShow->setCurrentIndex(m_Show);
        m_pOnClick->setCurrentIndex(m_OnClick);
    }
}

void CEventGraph::closeEvent(QCloseEvent* e)
{
    // The dialog only closes here and the two windows are only hidden; their deletion is left to
    // the destructor. The flag keeps later events from refilling a closed graph.
    m_bNoRetrieve = true;
    if (m_pMeasure) m_pMeasure->hide();
    if (m_pTrendline) m_pTrendline->hide();
    CEventAnalRgnGraphBase::closeEvent(e);
}

QPushButton* CEventGraph::Button(const QString& text) const
{
    // Finds a button by its exact visible text, which is the translated text where a translation
    // applies. The first match wins, and null means there is none.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void CEventGraph::ShowCaption(const QString& caption)
{
    m_Caption = caption;
    Graph()->SetCaption(caption);
    Graph()->update();
}

// Rebuilds the graph from the current settings. The old points are removed before the checks, so
// each check that fails leaves an empty graph with a caption or message giving the reason, never
// points of an earlier choice. If the controls hold an invalid value nothing is touched.
void CEventGraph::RetrieveData(int reason)
{
    if (m_bNoRetrieve || !Graph() || !UpdateData(true)) return;
    const int region = RegionSettings().m_Region;
    // The range mark has a meaning only when X shows time (4) or event ID (2) and the region is
    // less than the whole file; otherwise its colour controls are disabled.
    const bool rangeMark = (m_XParam == 4 || m_XParam == 2) && region != CEventAnalRgnSettings::kWholeFile;
    m_pRangeColour->setEnabled(rangeMark);
    m_pRangeLabel->setEnabled(rangeMark);
    CEventAnalRgnGraphBase::RetrieveData(reason);
    ShowCaption(QString());
    Graph()->RemoveAllSeries();
    m_pNumPoints->clear();   // counted again below when there are points
    m_pGapsNote->hide();
    // The points go, and the trend line with them: a graph left without points shows no line, and
    // its "Fit" finds nothing to fit.
    m_XValues.clear();
    m_YValues.clear();
    m_Tags.clear();
    m_Colours.clear();
    if (m_pTrendline) m_pTrendline->Fit();
    CDataDoc* doc = GetDoc();
    if (!GetView() || !doc) {
        DisableSelControls();
        return ShowCaption(tr("No active view"));
    }
    const CEventBlock& block = GetEventBlock();
    const int chan = GetEvChan1();
    if (chan < 0 || doc->GetNumEvents(chan) == 0) return ShowCaption(tr("No events in target channel 1"));
    // Code 34, the interval of channel 2, is tested on X alone because a Y axis showing it is
    // turned down further on.
    const bool twoChan = IsEvParamTwoChan(m_XParam) || IsEvParamTwoChan(m_YParam) || m_XParam == 34;
    if (twoChan && block.GetNumEvs2() <= 0) return ShowCaption(tr("No events in reference channel 2"));
    const int trace = GetParentTrace();
    if (trace < 0 && (IsEvParamTraceBased(m_XParam) || IsEvParamTraceBased(m_YParam)))
        return ShowCaption(tr("This analysis needs a parent trace for the event channel 1."));
    // The value-at-time and wavelet measures come from their windows, turned to this channel.
    PrepareFedMeasure(m_XParam, chan);
    PrepareFedMeasure(m_YParam, chan);
    // The component weights exist only after a principal component analysis, so if the channel has
    // no extra values the analysis is offered now.
    if ((EventGraphIsPC(m_XParam) || EventGraphIsPC(m_YParam)) && !doc->GetEventChan(chan)->HasExtraValues()) {
        // The dialog is modal but events are still processed under it, and a retrieval starting
        // then would re-enter this method halfway through; the flag holds it off until the
        // analysis is done.
        m_bNoRetrieve = true;
        cPCANipalsSettings settings;
        settings.m_Chan = chan;
        // The settings take the trace index plus one: trace 0 is passed as 1.
        settings.m_Trace = trace + 1;
        settings.m_NumEvents = doc->GetNumEvents(chan);
        CPCANipals dlg(*doc, settings, this);
        if (dlg.DoModal() == IDOK) CalcEventPCA(*doc, settings);
        m_bNoRetrieve = false;
        // Still no weights, for instance because the dialog was cancelled: the axis goes over to
        // event ID (2), which needs no analysis, and its combo is changed to match.
        if (!doc->GetEventChan(chan)->HasExtraValues()) {
            int& axis = EventGraphIsPC(m_XParam) ? m_XParam : m_YParam;
            axis = 2;
            (&axis == &m_XParam ? m_pXCombo : m_pYCombo)->SelectParam(2, GetEvParamName);
        }
    }
    if (m_YParam == 34) {
        AfxMessageBox(tr("The 'Int 2 pr 1' option selected for the Y axis is intended for latency/phase vs interval "
                         "plots, with the interval on the X axis."),
                      MB_ICONEXCLAMATION);
        return Graph()->update();
    }
    // An interval on X makes sense only against a phase or latency in the same cycle, so the Y
    // codes 28, 29, 31 and 32 are accepted and others leave the graph empty.
    if (m_XParam == 34 && m_YParam != 28 && m_YParam != 29 && m_YParam != 31 && m_YParam != 32) {
        AfxMessageBox(tr("The 'Int 2 pr 1' option selected for the X axis should be paired with a Y axis selection "
                         "of:\n\t'Phase 1 in 2' or\n\t'Lat 1 from prev 2' or\n\t'Lat 1 from near 2'."));
        return Graph()->update();
    }
    const int n = block.GetNumEvents1();
    m_XValues.reserve(std::size_t(n));
    m_YValues.reserve(std::size_t(n));
    // Here one function fills both vectors in a single pass, so that each interval stays paired
    // with the phase or latency of the same event; ordinary measures are collated separately, one
    // axis at a time.
    if (m_XParam == 34) {
        switch (m_YParam) {
        case 28:
        case 29:
            CalcPhaseInCycles(block, &m_XValues, m_YValues, true);
            // Folds a phase in the later half of the cycle to a negative lead: 0.75 becomes -0.25,
            // while 0.5 stays as it is.
            if (m_YParam == 29)
                for (float& v : m_YValues)
                    if (v > 0.5f) v -= 1.0f;
            break;
        case 31: CalcPhaseNear(block, &m_XValues, m_YValues, true); break;
        // Only code 32 gets here, since the pairing test above has removed the others.
        default: CalcLatencyNearWithCycle(block, m_XValues, m_YValues); break;
        }
    } else {
        CollateEventData(m_XParam, block, m_XValues);
        CollateEventData(m_YParam, block, m_YValues);
    }
    // Counts the points that can be drawn. An event without a value on either axis is NaN and is
    // not counted, but it keeps its place in the vectors, so point indices still match the events
    // of the block. Five events with one NaN show as 4.
    int valid = 0;
    for (std::size_t i = 0; i < std::min(m_XValues.size(), m_YValues.size()); ++i)
        if (!std::isnan(m_XValues[i]) && !std::isnan(m_YValues[i])) ++valid;
    m_pNumPoints->setText(QString::number(valid));
    if (m_XValues.empty() || m_YValues.empty()) return ShowCaption(tr("No data in selected time window"));
    m_Tags.resize(std::size_t(n));
    m_Colours.resize(std::size_t(n));
    const CEventChan& events = *doc->GetEventChan(chan);
    // i is the position in the block and e the event's index in the whole channel; tags and
    // colours are looked up by e but stored by i, in step with the values.
    for (int i = 0; i < n; ++i) {
        const int e = block.GetEvIdx1(i);
        m_Tags[std::size_t(i)] = events.GetEventTag(e);
        m_Colours[std::size_t(i)] = events.GetEventColour(e);
    }
    const auto [xlo, xhi] = EventGraphAxisBounds(m_XParam);
    const auto [ylo, yhi] = EventGraphAxisBounds(m_YParam);
    Graph()->SetXLowerBound(xlo);
    Graph()->SetXUpperBound(xhi);
    Graph()->SetYLowerBound(ylo);
    Graph()->SetYUpperBound(yhi);
    // The shortest of the three lengths, so the graph is never told of more points than any of the
    // arrays holds.
    const int count = int(std::min({m_XValues.size(), m_YValues.size(), std::size_t(n)}));
    Graph()->AddSeriesFloat(m_XValues.data(), m_YValues.data(), count, m_Colours.data(), 0x000000, 1, m_SymbolType,
                            m_SymbolSize, m_bJoined, m_Tags.data(), 0, true, false);
    Graph()->SetPointFilter(m_Show);
    Graph()->SetXLabel(EventGraphAxisTitle(m_XParam));
    Graph()->SetYLabel(EventGraphAxisTitle(m_YParam));
    SetValidRangeMark();
    Graph()->update();
    UpdateData(false);
    if (m_pTrendline) m_pTrendline->Fit();
    // A trace in more than one segment has gaps, and the note warns that measures taken there read
    // as zero.
    if (trace >= 0 && trace < doc->GetNumTraces() && doc->GetNumSegments(trace) > 1) m_pGapsNote->show();
}

// Marks on the X axis the stretches that the analysis region covers, one for each block. It
// applies the same two conditions as the enabling of the range colour controls in RetrieveData.
void CEventGraph::SetValidRangeMark()
{
    std::vector<std::pair<double, double>> marks;
    CDataDoc* doc = GetDoc();
    const CEventAnalRgnSettings& s = RegionSettings();
    const CEventBlock& block = GetEventBlock();
    if (doc && (m_XParam == 4 || m_XParam == 2) && s.m_Region != CEventAnalRgnSettings::kWholeFile) {
        const int chan = GetEvChan1();
        for (int b = 0; b < block.GetNumBlocks(); ++b) {
            const double t0 = block.GetBlockStartTime(b), t1 = t0 + block.GetBlockDuration(b);
            // On a time axis a block is marked from its start to its start plus duration. On an ID
            // axis the mark runs from the first event at or after the block's start to the block's
            // last event, and a block without events gets none. Indices 4 and 9 become IDs 5 and
            // 10.
            if (m_XParam == 4) {
                marks.emplace_back(t0, t1);
            } else if (block.GetNumEvsInBlock1(b) > 0) {
                // Event numbers as the ID measure counts them (from 1).
                marks.emplace_back(doc->GetEventChan(chan)->FindEventAtOrAfter(doc->TimeToSample(t0), 0) + 1,
                                   block.GetLastEvInBlock1(b) + 1);
            }
        }
    }
    // Called even when the list is empty, so that marks of an earlier axis or region are not left
    // behind.
    Graph()->SetIntervalMarks(marks, m_RangeMarkColour);
}

void CEventGraph::OnParamChanged(int axis)
{
    if (!UpdateData(true)) return;
    CEvParamCombo* combo = axis == 0 ? m_pXCombo : m_pYCombo;
    const int code = combo->GetSelParam();
    // With nothing selected in the combo the axis keeps its former code.
    if (code != CEvParamCombo::CB_ERR) (axis == 0 ? m_XParam : m_YParam) = code;
    if (m_pSecondEdit)
        m_pSecondEdit->EnableWindow(IsEvParamTwoChan(m_XParam) || IsEvParamTwoChan(m_YParam) || m_XParam == 34);
    // A new measure needs new values, so the whole graph is rebuilt, unlike OnSelShow, which only
    // filters the points already there.
    RetrieveData(kRetrieveView);
}

void CEventGraph::OnSelXParam()
{
    OnParamChanged(0);
}

void CEventGraph::OnSelYParam()
{
    OnParamChanged(1);
}

void CEventGraph::OnSelShow()
{
    UpdateData(true);
    // Only the display changes: filtered points remain in the series and in the vectors, which is
    // why a selection can contain hidden ones.
    Graph()->SetPointFilter(m_Show);
    Graph()->update();
}

void CEventGraph::OnSelOnClick()
{
    UpdateData(true);
    if (m_OnClick == 0) {
        // m_LastOnClick remembers the last lasting mode (0, 1 or 2). "Pick col" and "Swap col" do
        // not set it, because they serve for one click and then fall back to it.
        m_LastOnClick = 0;
        if (m_pMeasure) m_pMeasure->hide();
    } else if (m_OnClick == 1 || m_OnClick == 2) {
        m_LastOnClick = m_OnClick;
        // Created at the first use and afterwards only hidden and shown again.
        if (!m_pMeasure) {
            m_pMeasure = new CEventGraphMeasure(this);
            m_pMeasure->move(pos() - QPoint(30, 0));
        }
        m_pMeasure->show();
    }
}

void CEventGraph::MeasureClosed()
{
    // Both the current and the remembered mode return to "Go to", so that a later colour pick does
    // not fall back to measuring with the window closed.
    m_OnClick = 0;
    m_LastOnClick = 0;
    UpdateData(false);
}

void CEventGraph::OnBnClickedTrendline()
{
    UpdateData(true);
    if (!m_bTrendline) {
        delete m_pTrendline;
        m_pTrendline = nullptr;
        return;
    }
    m_pTrendline = new CEventGraphTrendline(this);
    m_pTrendline->show();
    m_pTrendline->Fit();
}

void CEventGraph::TrendlineClosed()
{
    m_bTrendline = 0;
    m_pTrendCheck->setChecked(false);
    // deleteLater waits until control is back in the event loop, so the window is not destroyed
    // while one of its own functions may still be running. The pointer is cleared at once, which
    // keeps RetrieveData and TrendlineRefresh away from it.
    if (m_pTrendline) m_pTrendline->deleteLater();
    m_pTrendline = nullptr;
}

void CEventGraph::TrendlineRefresh()
{
    if (m_bTrendline && m_pTrendline) m_pTrendline->OnGraphRescaled();
}

void CEventGraph::OnBnClickedVCursor()
{
    UpdateData(true);
    m_pVPos->setEnabled(m_bVCursor != 0);
    if (m_bVCursor) {
        // The cursor starts in the middle of the visible range: an axis from 20 to 60 puts it at
        // 40. The horizontal cursor does the same on Y.
        m_VCursorPos = float((Graph()->GetXMin() + Graph()->GetXMax()) / 2.0);
        Graph()->AddCursor(true, m_VCursorPos, 0x000000, 0, 1, true, true, false);
    } else {
        Graph()->ClearVertCursors();
    }
    UpdateData(false);
    Graph()->update();
}

void CEventGraph::OnBnClickedHCursor()
{
    UpdateData(true);
    m_pHPos->setEnabled(m_bHCursor != 0);
    if (m_bHCursor) {
        m_HCursorPos = float((Graph()->GetYMin() + Graph()->GetYMax()) / 2.0);
        Graph()->AddCursor(false, m_HCursorPos, 0x000000, 0, 1, true, true, false);
    } else {
        Graph()->ClearHorzCursors();
    }
    UpdateData(false);
    Graph()->update();
}

void CEventGraph::DisableSelControls()
{
    // The outline goes together with the buttons that act on it, so no edit can be started without
    // a visible selection.
    CancelSelection();
    for (QPushButton* b : m_SelButtons) b->setEnabled(false);
    m_pTargetEdit->EnableWindow(false);
}

void CEventGraph::OnBnClickedSel()
{
    if (!GetView()) {
        AfxMessageBox(tr("No data points selected."), MB_ICONEXCLAMATION);
        return;
    }
    // The same button makes and cancels a selection; which of the two happened is read afterwards
    // from whether the graph has an outline.
    OnBnClickedMakeCancelSel();
    if (!Graph()->HasSelOutline()) return DisableSelControls();
    for (QPushButton* b : m_SelButtons) b->setEnabled(true);
    m_pTargetEdit->EnableWindow(true);
}

void CEventGraph::OnBnClickedZoom()
{
    // The selected points are brought up to date with the outline before the zoom uses them. The
    // trendline is refreshed last because the axis ranges have changed.
    Graph()->GetPointsInSel();
    ZoomToSelection();
    TrendlineRefresh();
}

// Returns the selected point indices in ascending order. An empty result has already been reported
// to the user with the caller's text, so callers simply return.
std::vector<int> CEventGraph::Selection(const char* noneText, int icon)
{
    Graph()->GetPointsInSel();
    std::vector<int> points;
    for (int i = 0; i < Graph()->GetNumSelected(); ++i) points.push_back(Graph()->GetSelectedPoint(i));
    std::sort(points.begin(), points.end());
    if (points.empty()) AfxMessageBox(QString::fromLatin1(noneText), icon);
    return points;
}

// The common end of the selection edits. The history text doubles as the success signal: the
// editing functions return it filled when something was changed. Windows and views are updated
// before the points are read again, so that both work from the edited document, and the selection
// goes only if the global setting asks for it.
void CEventGraph::AfterEdit(const std::string& history, bool retrieve)
{
    auto* view = dynamic_cast<CSkelmora*>(GetView());
    CDataDoc* doc = GetDoc();
    if (history.empty() || !view || !doc) return;   // refused: nothing changed, no history
    doc->SetModifiedFlag(true);
    view->UpdateEventWindows();
    doc->UpdateAllViews();
    if (retrieve) RetrieveData(kRetrieveView);
    if (CancelSelectionAfterAction) DisableSelControls();
    view->AddHistory(history);
}

void CEventGraph::OnBnClickedDelete()
{
    std::vector<int> points = Selection(kGraphNoSelection, MB_ICONEXCLAMATION);
    CDataDoc* doc = GetDoc();
    if (points.empty() || !doc) return;
    const int count = int(points.size());
    // Looks for selected points that the Show filter keeps out of sight: untagged ones when only
    // tagged events are shown, tagged ones when only untagged are. A point beyond the tag list
    // counts as untagged.
    const bool hidden = std::any_of(points.begin(), points.end(), [this](int p) {
        const int tag = p < int(m_Tags.size()) ? m_Tags[std::size_t(p)] : 0;
        return (m_Show == 1 && tag == 0) || (m_Show == 2 && tag != 0);
    });
    if (hidden) {
        const int answer =
            Host().MessageBox("Selection contains hidden data points (tagged or not-tagged). Do you want "
                              "the operation to apply to these?",
                              MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel drops the command and the selection, No goes on with the visible points alone,
        // and Yes takes the hidden ones too.
        if (answer == IDCANCEL) return DisableSelControls();
        if (answer == IDNO)
            points.erase(std::remove_if(points.begin(), points.end(),
                                        [this](int p) {
                                            const int tag = m_Tags[std::size_t(p)];
                                            return (m_Show == 1 && tag == 0) || (m_Show == 2 && tag != 0);
                                        }),
                         points.end());
    }
    AfterEdit(DeleteGraphEvents(*doc, GetEvChan1(), GetEventBlock(), points, count), true);
}

void CEventGraph::OnBnClickedCrop()
{
    const std::vector<int> points = Selection(kGraphNoSelection, MB_OK);
    CDataDoc* doc = GetDoc();
    if (points.empty() || !doc) return;
    // Cropping removes what is not selected, so events the user cannot see may be lost. The
    // warning comes with any filter other than All, without testing whether hidden points really
    // exist, as deleting does.
    if (m_Show != 0 && Host().MessageBox("Warning: the crop region may contain hidden (tagged or non-tagged) data that "
                                         "will be deleted. To reveal, Cancel, and select Show: All",
                                         MB_OKCANCEL) == IDCANCEL)
        return;
    AfterEdit(CropGraphEvents(*doc, GetEvChan1(), GetEventBlock(), points), false);
}

void CEventGraph::OnBnClickedTag()
{
    const std::vector<int> points = Selection("No events are selected.", MB_OK);
    CDataDoc* doc = GetDoc();
    if (points.empty() || !doc || !GetView()) return;
    AfterEdit(TagGraphEvents(*doc, GetEvChan1(), GetEventBlock(), points), true);
}

void CEventGraph::OnBnClickedCopyTo()
{
    const std::vector<int> points = Selection("No data points selected.", MB_ICONEXCLAMATION);
    CDataDoc* doc = GetDoc();
    if (points.empty()) return;
    // The target is read from the edit at the moment of use, so the channel now shown there
    // counts.
    m_TargetChan = m_pTargetEdit->GetChan();
    if (m_TargetChan == GetEvChan1()) {
        AfxMessageBox(tr("You cannot copy events to the same channel as the source."), MB_ICONSTOP);
        return;
    }
    if (!doc || !GetView()) return;
    AfterEdit(CopyGraphEventsTo(*doc, GetEvChan1(), GetEventBlock(), points, m_TargetChan), false);
}

void CEventGraph::OnBnClickedColour()
{
    const std::vector<int> points = Selection("No events are selected.", MB_OK);
    CDataDoc* doc = GetDoc();
    if (points.empty() || !doc || !GetView()) return;
    AfterEdit(ColourGraphEvents(*doc, GetEvChan1(), GetEventBlock(), points, m_TargetColour), true);
}

void CEventGraph::OnBnClickedCluster()
{
    CDataDoc* doc = GetDoc();
    if (!GetView() || !doc || m_XValues.empty()) {
        AfxMessageBox(tr("You need some data to cluster."), MB_ICONEXCLAMATION);
        return;
    }
    // Entry i of this list is the channel index of the event behind point i.
    const std::vector<int> list = GetEventBlock().GetEvList1();
    // An event ID is only a running number and says nothing about likeness, so with an ID on one
    // axis the clustering uses the other measure alone.
    const int cols = (m_YParam == 2 || m_XParam == 2) ? 1 : 2;
    std::vector<double> values;
    std::vector<int> events;
    for (std::size_t i = 0; i < m_XValues.size() && i < m_YValues.size() && i < list.size(); ++i) {
        const float x = m_XValues[i], y = m_YValues[i];
        // A pair with a missing value is left out of values and events alike, which keeps row i of
        // the table matched to events[i]. Of three points with one NaN, two rows remain, and with
        // two columns that makes four values.
        if (std::isnan(x) || std::isnan(y)) continue;
        // Two-column rows lie one after another as x0, y0, x1, y1.
        if (cols == 2)
            values.insert(values.end(), {double(x), double(y)});
        else
            values.push_back(m_YParam == 2 ? double(x) : double(y));
        events.push_back(list[i]);
    }
    const int rows = int(events.size());
    CEventChan& chan = *doc->GetEventChan(GetEvChan1());
    std::vector<COLORREF> colours(static_cast<std::size_t>(rows));
    // The colours serve as both input and output: the runner gets the present ones, and after it
    // the array is written back to the events.
    for (int i = 0; i < rows; ++i) colours[std::size_t(i)] = chan.GetEventColour(events[std::size_t(i)]);
    std::vector<int> numbers;
    // False means the clustering was not completed; the events then keep their colours and no
    // history is written.
    if (!GetCluster3DRunner()(values, rows, cols, -1, colours.data(), false, this, numbers)) return;
    for (int i = 0; i < rows; ++i) chan.SetEventColour(events[std::size_t(i)], colours[std::size_t(i)]);
    if (auto* view = dynamic_cast<CSkelmora*>(GetView())) {
        view->AddHistory(StrFormat("2-D scatter graph: cluster initiated for events in channel %s\r\n",
                                   EventChanName(GetEvChan1()).c_str()) +
                         "\tX parameter: " + m_pXCombo->currentText().toStdString() + "\r\n" +
                         "\tY parameter: " + m_pYCombo->currentText().toStdString() + "\r\n");
        view->UpdateEventWindows();
    }
}

void CEventGraph::OnBnClickedPartition()
{
    // Only the channel is passed, so the partition is not limited to the analysis region or the
    // selection.
    if (CDataDoc* doc = GetDoc(); doc && GetView()) PartitionEventChanByColour(*doc, GetEvChan1(), this);
}

// Carries out the chosen click action. The controls are read first so that the switch sees the
// mode now shown.
void CEventGraph::OnGraphClick(CPoint p)
{
    CDataDoc* doc = GetDoc();
    if (!GetView() || !doc) return;
    UpdateData(true);
    const int point = Graph()->GetNearestItem(p.x, p.y).first;
    // Guards the vector accesses below: an empty graph, or a click with no point to be found,
    // gives false.
    const bool any = point >= 0 && point < int(m_Colours.size()) && GetEventBlock().GetNumEvents1() > 0;
    switch (m_OnClick) {
    case 0: return OnGraphLButtonDown(p);
    case 1:
    case 2:
        if (any && m_pMeasure) {
            // The row is labelled with the file name without folder and last extension:
            // "cell1.a.dat" gives "cell1.a".
            m_pMeasure->AddPoint(QFileInfo(QString::fromStdString(doc->GetPathName())).completeBaseName(),
                                 m_XValues[std::size_t(point)], m_YValues[std::size_t(point)]);
        }
        // Mode 2 does both: the point is measured and the click then handled as in mode 0.
        if (m_OnClick == 2) OnGraphLButtonDown(p);
        return;
    case 3:
        if (any) {
            m_TargetColour = m_Colours[std::size_t(point)];
            m_pTargetColour->SetColour(0, m_TargetColour);
        }
        // The pick is over after this click, whether or not it hit a point, and the earlier
        // lasting mode returns.
        m_OnClick = m_LastOnClick;
        UpdateData(false);
        return;
    case 4:
        if (any) {
            const COLORREF c = m_Colours[std::size_t(point)];
            if (Host().MessageBox("Are you sure that you want to change all points of the same colour that you "
                                  "clicked into the default colour?",
                                  MB_YESNO | MB_ICONQUESTION) == IDYES) {
                int count = 0;
                const std::string history = SwapGraphEventColour(*doc, GetEvChan1(), c, m_TargetColour, count);
                if (auto* view = dynamic_cast<CSkelmora*>(GetView())) {
                    view->UpdateEventWindows();
                    // The colours in m_Colours date from before the swap, so the points are read
                    // again.
                    RetrieveData(kRetrieveView);
                    view->AddHistory(history);
                }
            }
        }
        // As with picking, the mode falls back after one click, even if the user answered No or no
        // point was found.
        m_OnClick = m_LastOnClick;
        UpdateData(false);
        return;
    default: return;
    }
}
