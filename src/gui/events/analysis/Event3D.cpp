/*
 * Turns the source channel's events in the analysis region into 3-D points and lets clicks, a
 * lasso or clustering change their colours. RetrieveData is the hub: it takes the event block from
 * the base class, collates one measure per axis into m_Values, reads the colours into m_Colours
 * and passes the raw arrays to the graph. Entry i of the block, of each m_Values array and of
 * m_Colours stands for the same event, and the pick, lasso and cluster handlers rely on that.
 * While m_bBusy is set, RetrieveData does nothing, which holds off refreshes during closing and
 * during the principal-component dialog.
 */
#include "events/analysis/Event3D.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventCollation.h"
#include "doc/EventMeasures.h"
#include "events/analysis/EventColourPartition.h"
#include "events/analysis/WindowFedMeasures.h"
#include "events/edit/EventAnalRgnSettings.h"
#include "events/edit/EventPCA.h"
#include "events/edit/PCANipals.h"
#include "graphs/gl/GLScatterGraph.h"
#include "graphs/gl/Generic3DSelGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/MessageBox.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

// These codes need the channel's extra values, which RetrieveData has calculated on demand.
bool IsPCKind(int code)
{
    return code >= 39 && code <= 41;
}

}   // namespace

// Built on the first call and kept, so the returned reference stays valid. Code 2 has to stay in
// the list, as it is the starting kind of each axis and the one RetrieveData falls back to.
const std::vector<int>& CEvent3D::OfferedParams()
{
    static const std::vector<int> codes = {2,  4,  5,  6,  8,  10, 11, 12, 13, 14, 16, 17, 18, 23, 24, 25, 26,
                                           27, 28, 29, 31, 32, 33, 35, 36, 39, 40, 41, 42, 43, 44, 45, 46, 47};
    return codes;
}

CEvent3D::CEvent3D(QWidget* parent)
    : CEventAnalRgn3DGraphBase(std::make_unique<CEventAnalRgnSettings>(), EAnalysisWnd::Event3D, parent)
{
    setWindowTitle(QStringLiteral("3D Scatter Graph"));
    setObjectName(QStringLiteral("CEvent3D"));
    EventSettings().m_HasSecondSource = true;
    EventSettings().m_HasDest = false;
    EventSettings().m_HasParentTrace = true;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls(QStringLiteral("Event chan 1"), QStringLiteral("Event chan 2")));
    layout->addWidget(CreateRegionBox());

    auto* axes = new QHBoxLayout;
    const char* names[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        m_pAxis[std::size_t(a)] = new CEvParamCombo(this);
        m_pAxis[std::size_t(a)]->setObjectName(QStringLiteral("axis%1").arg(names[a]));
        axes->addWidget(new QLabel(QString::fromLatin1(names[a]), this));
        axes->addWidget(m_pAxis[std::size_t(a)]);
        // The axis number is captured by value, because the loop variable is gone by the time the
        // combo is used.
        connect(m_pAxis[std::size_t(a)], &QComboBox::activated, this, [this, a] { OnAxisChanged(a); });
    }
    layout->addLayout(axes);

    auto* actions = new QHBoxLayout;
    m_pClick = new QComboBox(this);
    m_pClick->addItems(
        {QStringLiteral("ignore"), QStringLiteral("go to"), QStringLiteral("pick col"), QStringLiteral("swap col")});
    m_pTarget = new CClrButton(QStringLiteral("Target"), this);
    m_pColourSel = new QPushButton(QStringLiteral("Colour sel"), this);
    m_pPartition = new QPushButton(QStringLiteral("Partition"), this);
    m_pCluster = new QPushButton(QStringLiteral("Cluster"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    actions->addWidget(new QLabel(QStringLiteral("On click"), this));
    actions->addWidget(m_pClick);
    actions->addWidget(m_pTarget);
    actions->addWidget(m_pColourSel);
    actions->addWidget(m_pPartition);
    actions->addWidget(m_pCluster);
    actions->addStretch(1);
    actions->addWidget(close);
    layout->addLayout(actions);
    m_pMessage = new QLabel(this);
    m_pMessage->setObjectName(QStringLiteral("message"));
    m_pMessage->hide();
    m_pGapsNote = new QLabel(QStringLiteral("Note: gaps in parent trace report as 0-value"), this);
    m_pGapsNote->hide();
    layout->addWidget(m_pMessage);
    layout->addWidget(m_pGapsNote);
    // Has to come before the connections below: until it has run, Graph() is null and Controls3D()
    // has no object to refer to.
    CreateGraph3D(layout);

    connect(m_pClick, &QComboBox::activated, this, [this] { OnClickActionChanged(); });
    connect(m_pTarget, &QPushButton::clicked, this, [this] { OnBnClickedTargetColour(); });
    connect(m_pColourSel, &QPushButton::clicked, this, [this] { OnBnClickedColourSel(); });
    connect(m_pPartition, &QPushButton::clicked, this, [this] { OnBnClickedPartition(); });
    connect(m_pCluster, &QPushButton::clicked, this, [this] { OnBnClickedCluster(); });
    connect(close, &QPushButton::clicked, this, [this] {
        // Set before closing, so that a refresh arriving on the way out finds RetrieveData
        // switched off.
        m_bBusy = true;
        this->close();
    });
    connect(Graph(), &CGLSelectableScatterGraph::GLItemPicked, this, [this](int p) { OnItemPicked(p); });
    // "Sel" and the end of a lasso also switch "Colour sel".
    CGl3DScatterControls& controls = Controls3D();
    // These hooks replace the plain handlers, so each calls the shared handler first and then sets
    // the button. m_bSelecting is read after the toggle and so gives the new state.
    controls.m_SelToggle = [this, &controls] {
        controls.OnSelToggle();
        if (!controls.m_bSelecting) m_pColourSel->setEnabled(false);
    };
    controls.m_DoneSelecting = [this, &controls] {
        controls.OnDoneSelecting();
        m_pColourSel->setEnabled(true);
    };
}

// The graph keeps pointers into m_Values and m_Colours, and these vectors are destroyed before the
// base class part that reaches the graph. ClearData makes it let go of them first.
CEvent3D::~CEvent3D()
{
    m_bBusy = true;
    if (Graph()) Graph()->ClearData();
}

bool CEvent3D::OnInitDialog()
{
    CEventAnalRgn3DGraphBase::OnInitDialog();
    AddToolTip(m_pAxis[0], QStringLiteral("Select/show parameter displayed on X axis."));
    AddToolTip(m_pAxis[1], QStringLiteral("Select/show parameter displayed on Y axis."));
    AddToolTip(m_pAxis[2], QStringLiteral("Select/show parameter displayed on Z axis."));
    AddToolTip(m_pTarget, QStringLiteral("Shows colour that selected points will be displayed with after clicking "
                                         "<b>Colour sel</b> button. Click to change."));
    AddToolTip(m_pColourSel, QStringLiteral("Set selected points to <b>target colour</b>."));
    AddToolTip(m_pPartition,
               QStringLiteral("Partition events by writing each colour cluster to separate  (empty) event channel."));
    AddToolTip(m_pClick, QStringLiteral("Choose what happens when you click on display."));
    AddToolTip(m_pCluster, QStringLiteral("Cluster data."));
    m_pTarget->SetColour(0, m_TargetColour);
    m_pColourSel->setEnabled(false);
    // Must be clear before OnAxisChanged at the end, or the first RetrieveData would return
    // without points.
    m_bBusy = false;
    Graph()->SetShowPoints(true);
    Graph()->SetPointSize(float(Controls3D().m_nPointSize));
    SetBackgroundColour(0xFFFFFF);
    for (int a = 0; a < 3; ++a) {
        // The combo needs its entries before the axis's present kind can be selected in it.
        m_pAxis[std::size_t(a)]->Init(OfferedParams(), GetEvParamName);
        m_pAxis[std::size_t(a)]->SelectParam(m_Kinds[std::size_t(a)], GetEvParamName);
        if (m_pSourceEdit) m_pSourceEdit->LinkEvParamCombo(m_pAxis[std::size_t(a)]);
    }
    // The argument is ignored, so -1 simply runs the common path: read the combos, enable or grey
    // channel 2 and fill the graph.
    OnAxisChanged(-1);
    return true;
}

void CEvent3D::DoDataExchange(CDataExchange* pDX)
{
    CEventAnalRgn3DGraphBase::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        m_nClickAction = m_pClick->currentIndex();
        for (int a = 0; a < 3; ++a) {
            const int code = m_pAxis[std::size_t(a)]->GetSelParam();
            // A combo with no selection gives CB_ERR; the axis then keeps its last kind, and no
            // error code reaches the collation.
            if (code != CEvParamCombo::CB_ERR) m_Kinds[std::size_t(a)] = code;
        }
    } else {
        // The axis combos aren't written in this direction, so code that changes m_Kinds itself
        // must also call SelectParam, or the next save reads the old kind back.
        m_pClick->setCurrentIndex(m_nClickAction);
    }
}

// Gives null when there is no view or it is of another type, so callers test the result.
CSkelmora* CEvent3D::View() const
{
    return dynamic_cast<CSkelmora*>(GetView());
}

QString CEvent3D::MessageText() const
{
    // isVisible is also false while the window itself is hidden, so the text comes back empty then
    // as well.
    return m_pMessage->isVisible() ? m_pMessage->text() : QString();
}

void CEvent3D::ShowMessage(const QString& text)
{
    m_pMessage->setText(text);
    m_pMessage->setVisible(!text.isEmpty());
}

// Rebuilds the points from nothing on each call that gets past the first test. The checks run from
// the general to the particular (view and document, events, channel 2, parent trace), and a failed
// one leaves through empty with no points in the graph. For kRetrieveOwn the base leaves the event
// block as it was, and the points are rebuilt from that block.
void CEvent3D::RetrieveData(int reason)
{
    if (m_bBusy || !Graph()) return;
    CEventAnalRgn3DGraphBase::RetrieveData(reason);
    // The graph has to drop its pointers before the vectors behind them are emptied.
    Graph()->ClearData();
    for (std::vector<float>& v : m_Values) v.clear();
    m_Colours.clear();
    m_pGapsNote->hide();
    // Without points the range edits show the bounds of a graph that never had any, not those of the
    // points shown before (another recording's).
    const auto empty = [this](const QString& message) {
        const SGl3DRanges none;
        CGLSelectableScatterGraph* graph = Graph();
        graph->SetXMin(none.xMin);
        graph->SetXMax(none.xMax);
        graph->SetYMin(none.yMin);
        graph->SetYMax(none.yMax);
        graph->SetZMin(none.zMin);
        graph->SetZMax(none.zMax);
        Controls3D().ReadLimitsFromGraph();
        UpdateData(false);
        if (!message.isEmpty()) ShowMessage(message);
    };
    CDataDoc* doc = GetDoc();
    if (!GetView() || !doc) return empty(QString());
    const CEventBlock& block = GetEventBlock();
    if (block.GetNumEvents1() == 0) return empty(QStringLiteral("No events"));
    const auto any = [this](auto pred) { return std::any_of(m_Kinds.begin(), m_Kinds.end(), pred); };
    // An empty second channel matters only if an axis shows a two-channel measure; the parent
    // trace is tested on the same principle below.
    if (any(IsEvParamTwoChan) && block.GetNumEvs2() <= 0) return empty(QStringLiteral("No events in channel 2"));
    const int trace = GetParentTrace();
    if (trace < 0 && any(IsEvParamTraceBased)) return empty(QStringLiteral("No parent trace"));
    ShowMessage(QString());
    if (trace >= 0 && trace < doc->GetNumTraces() && doc->GetNumSegments(trace) > 1) m_pGapsNote->show();
    // The value-at-time and wavelet measures come from their windows, turned to this channel.
    for (int a = 0; a < 3; ++a) PrepareFedMeasure(m_Kinds[std::size_t(a)], GetEvChan1());
    // Principal-component weights are computed once, when an axis asks for them.
    const int chan = GetEvChan1();
    if (any(IsPCKind) && !doc->GetEventChan(chan)->HasExtraValues()) {
        // The modal dialog runs its own event loop, and the calculation changes the channel, so a
        // notification could re-enter this method while the point arrays are empty. The flag makes
        // such a call return at once.
        m_bBusy = true;
        cPCANipalsSettings settings;
        settings.m_Chan = chan;
        // The settings count traces from one: trace 0 goes in as 1, and -1 as 0.
        settings.m_Trace = trace + 1;
        settings.m_NumEvents = doc->GetNumEvents(chan);
        CPCANipals dlg(*doc, settings, this);
        if (dlg.DoModal() == IDOK) CalcEventPCA(*doc, settings);
        m_bBusy = false;
        // The channel is asked again, which covers both a cancelled dialog and a calculation that
        // left no values.
        if (!doc->GetEventChan(chan)->HasExtraValues()) {
            for (int a = 0; a < 3; ++a)
                if (IsPCKind(m_Kinds[std::size_t(a)])) {
                    m_Kinds[std::size_t(a)] = 2;
                    // The combo must follow m_Kinds here; otherwise the next UpdateData(true)
                    // would restore the principal-component kind and the dialog would open again.
                    m_pAxis[std::size_t(a)]->SelectParam(2, GetEvParamName);
                }
        }
    }
    for (int a = 0; a < 3; ++a) CollateEventData(m_Kinds[std::size_t(a)], block, m_Values[std::size_t(a)]);
    const int n = block.GetNumEvents1();
    m_Colours.resize(std::size_t(n));
    const CEventChan& events = *doc->GetEventChan(chan);
    // Points are numbered by their place in the block, not in the channel: if the block lists
    // events 10, 11 and 12, point 0 takes its colour from event 10.
    for (int i = 0; i < n; ++i) m_Colours[std::size_t(i)] = events.GetEventColour(block.GetEvIdx1(i));
    // The graph reads n values from each array, so a measure that gave fewer is padded. NaN marks
    // the gap, and clustering later skips such rows.
    for (std::vector<float>& v : m_Values) v.resize(std::size_t(n), std::numeric_limits<float>::quiet_NaN());
    // Later recolouring writes into m_Colours in place and calls Invalidate, with no new
    // hand-over, so these vectors mustn't be resized in between.
    Graph()->SetPointArrays(n, m_Values[0].data(), m_Values[1].data(), m_Values[2].data(), m_Colours.data(), nullptr);
    Controls3D().ReadLimitsFromGraph();
    UpdateData(false);   // the range edits show the bounds the graph took from the data
}

void CEvent3D::OnAxisChanged(int axis)
{
    (void)axis;
    if (!UpdateData(true)) return;
    const bool twoChan = std::any_of(m_Kinds.begin(), m_Kinds.end(), IsEvParamTwoChan);
    // Needs the kinds that UpdateData has just read. One two-channel measure on any axis is enough
    // to enable the edit.
    if (m_pSecondEdit) m_pSecondEdit->EnableWindow(twoChan);
    RetrieveData(kRetrieveView);
}

void CEvent3D::OnClickActionChanged()
{
    if (!UpdateData(true)) return;
    CGl3DScatterControls& c = Controls3D();
    if (m_nClickAction != 0) {
        // Switching from one action to another, say 1 to 2, arrives here with the mode already 0.
        // Saving that would lose the mode to be restored when the action goes back to 0.
        if (c.m_nRotationMode != 0) c.m_nSavedRotationMode = c.m_nRotationMode;
        c.m_nRotationMode = 0;
    } else {
        c.m_nRotationMode = c.m_nSavedRotationMode;
    }
    Graph()->SetRotationMode(c.m_nRotationMode);
    UpdateData(false);
}

void CEvent3D::OnItemPicked(int point)
{
    if (!UpdateData(true)) return;
    CDataDoc* doc = GetDoc();
    // The point number is checked against the present arrays before it is used as an index into
    // the block and m_Colours.
    if (!doc || point < 0 || point >= int(m_Colours.size())) return;
    const int chan = GetEvChan1();
    const int e = GetEventBlock().GetEvIdx1(point);
    switch (m_nClickAction) {
    case 1: {
        CSkelmora* view = View();
        if (!view || e < 0) return;
        const double t = doc->GetEventStartTime(chan, e);
        const double w = view->GetEndTime() - view->GetStartTime();
        // Centres the event while keeping the width of the view: with w = 4, an event at 10 gives
        // a start of 8, and one at 1 gives -1, which is raised to 0.
        const double start = std::max(0.0, t - w / 2.0);
        view->SetHighlightedEvent(chan, e);
        view->SetStartTime(start);
        // The view may already stand at 0, so a repaint is asked for directly to bring up the
        // highlight.
        if (start == 0.0) view->update();
        return;
    }
    case 2:
        m_TargetColour = m_Colours[std::size_t(point)];
        m_pTarget->SetColour(0, m_TargetColour);
        // A pick lasts for one click, after which the action returns to ignore.
        m_nClickAction = 0;
        UpdateData(false);
        return;
    case 3: {
        // Copied by value, because the loop below overwrites m_Colours, the clicked point's own
        // entry included; a reference would change the colour being compared halfway through.
        const COLORREF c = m_Colours[std::size_t(point)];
        if (Host().MessageBox("Are you sure that you want to change all points of the same colour that you "
                              "clicked into the default colour?",
                              MB_YESNO | MB_ICONQUESTION) == IDYES) {
            const CEventBlock& block = GetEventBlock();
            CEventChan& events = *doc->GetEventChan(chan);
            int changed = 0;
            // Runs over the block only, so events of the same colour outside the analysis region
            // keep it.
            for (int i = 0; i < block.GetNumEvents1(); ++i) {
                const int idx = block.GetEvIdx1(i);
                if (events.GetEventColour(idx) != c) continue;
                events.SetEventColour(idx, m_TargetColour);
                // The channel and the graph's array each hold a copy of the colour, so both are
                // written.
                m_Colours[std::size_t(i)] = m_TargetColour;
                ++changed;
            }
            Graph()->Invalidate();
            if (CSkelmora* view = View()) {
                view->AddHistory(StrFormat("3-D scatter graph: %d events of one colour recoloured in channel %s\r\n",
                                           changed, GetEvChan1Text().toStdString().c_str()));
                view->UpdateEventWindows();
            }
        }
        m_nClickAction = 0;
        UpdateData(false);
        return;
    }
    default: return;
    }
}

void CEvent3D::OnBnClickedColourSel()
{
    CDataDoc* doc = GetDoc();
    std::vector<int> selected;
    if (!doc || Graph()->GetPointsInSel(selected) == 0) {
        AfxMessageBox(QStringLiteral("No data points selected."), MB_ICONEXCLAMATION);
        return;
    }
    const int chan = GetEvChan1();
    CEventChan& events = *doc->GetEventChan(chan);
    const CEventBlock& block = GetEventBlock();
    // selected holds a flag for each point, not a list of point numbers: {0, 1, 1} means points 1
    // and 2.
    for (std::size_t i = 0; i < selected.size() && i < m_Colours.size(); ++i) {
        if (!selected[i]) continue;
        m_Colours[i] = m_TargetColour;
        events.SetEventColour(block.GetEvIdx1(int(i)), m_TargetColour);
    }
    doc->UpdateAllViews(0);
    Graph()->Invalidate();
    // Called through the hook, not as OnSelToggle, so that the constructor's wrapper also greys
    // the Colour sel button once selecting is off.
    Controls3D().m_SelToggle();
    if (CSkelmora* view = View()) {
        view->AddHistory(StrFormat("3-D scatter graph: selected events coloured in channel %s\r\n",
                                   GetEvChan1Text().toStdString().c_str()));
        view->UpdateEventWindows();
    }
}

void CEvent3D::OnBnClickedPartition()
{
    CDataDoc* doc = GetDoc();
    // The block only tells whether there is anything to do; the call is given the channel and not
    // the region.
    if (!doc || GetEventBlock().GetNumEvents1() == 0) return;
    PartitionEventChanByColour(*doc, GetEvChan1(), this);
}

void CEvent3D::OnBnClickedCluster()
{
    CDataDoc* doc = GetDoc();
    if (!GetView() || !doc || m_Values[0].empty()) {
        AfxMessageBox(QStringLiteral("You need some data to cluster."), MB_ICONEXCLAMATION);
        return;
    }
    const Cluster3DRunner& runner = GetCluster3DRunner();
    // Only complete rows go to the cluster dialog, each with its event.
    const std::vector<int> list = GetEventBlock().GetEvList1();
    std::vector<double> values;
    std::vector<int> events;
    for (std::size_t i = 0; i < m_Values[0].size() && i < list.size(); ++i) {
        const float x = m_Values[0][i], y = m_Values[1][i], z = m_Values[2][i];
        if (std::isnan(x) || std::isnan(y) || std::isnan(z)) continue;
        // Rows lie one after another, three values each, so row k starts at 3k and events[k] names
        // its event. Of five points with a NaN in point 1, four rows remain, and row 1 is then
        // point 2.
        values.insert(values.end(), {double(x), double(y), double(z)});
        events.push_back(list[i]);
    }
    const int rows = int(events.size());
    std::vector<COLORREF> colours(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        colours[std::size_t(i)] = doc->GetEventChan(GetEvChan1())->GetEventColour(events[std::size_t(i)]);
    std::vector<int> numbers;
    // colours goes in with the present colours and is read again afterwards; a false result leaves
    // the events untouched.
    if (!runner(values, rows, 3, -1, colours.data(), false, this, numbers)) return;
    CEventChan& chan = *doc->GetEventChan(GetEvChan1());
    // Written through events, since a row number no longer equals the point number once incomplete
    // rows are dropped. m_Colours takes over the new colours at the next RetrieveData.
    for (int i = 0; i < rows; ++i) chan.SetEventColour(events[std::size_t(i)], colours[std::size_t(i)]);
    if (CSkelmora* view = View()) {
        view->AddHistory(StrFormat("3-D scatter graph: cluster initiated for events in channel %s\r\n",
                                   GetEvChan1Text().toStdString().c_str()) +
                         "\tX parameter: " + m_pAxis[0]->currentText().toStdString() + "\r\n" +
                         "\tY parameter: " + m_pAxis[1]->currentText().toStdString() + "\r\n" +
                         "\tZ parameter: " + m_pAxis[2]->currentText().toStdString() + "\r\n");
        view->UpdateEventWindows();
    }
}

void CEvent3D::OnBnClickedTargetColour()
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    // Affects later recolouring only; no event or point changes colour here.
    m_TargetColour = dlg.GetColour();
    m_pTarget->SetColour(0, m_TargetColour);
}
