/*
 * Shows the stretch of one trace around each event of a channel as overlaid sweeps, and reads the
 * trace value at cursors placed on them. RetrieveData loads the sweeps for the chosen channel,
 * trace and event range, then passes to OnCursorMoved, which rebuilds the cursor list, the
 * histogram of the tracked cursor and the outside graphs. The cursor list is the shared state:
 * measures 42 to 44 and the clustering take their sample numbers from it, so it has to be rebuilt
 * whenever a cursor moves, appears or goes. Sample and event numbers are 1-based in the edits and
 * 0-based in the code. Colours reach the events by a click, a drawn outline or the cluster dialog.
 */
#include "events/analysis/EventValAtTime.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventCollation.h"
#include "events/analysis/ValAtTimeCalc.h"
#include "events/analysis/WindowFedMeasures.h"
#include "events/edit/EventEditColours.h"
#include "export/PictureExport.h"
#include "graphs/ClusterCtrl.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/Hist.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "platform/Host.h"
#include "scopes/ScopeWnd.h"
#include "view/RadioIndex.h"

namespace {
// A COLORREF keeps red in its low byte, so these are red, green and blue, for cursors A, B and C
// in that order.
constexpr COLORREF kValAtTimeCursorColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
}   // namespace

// Builds the controls and wires their signals, but sets no ranges and adds no cursors;
// OnInitDialog does that before the first load.
CEventValAtTime::CEventValAtTime(QWidget* parent)
    : CBase2EvChan(SControls{false, true, true}, EAnalysisWnd::EventValAtTime, parent)
{
    setWindowTitle(tr("Value-at-Time Classification"));
    setObjectName(QStringLiteral("CEventValAtTime"));
    m_pGapsNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    m_pGapsNote->hide();
    MainLayout()->addWidget(m_pGapsNote);
    auto* events = new QHBoxLayout;
    events->addWidget(new QLabel(tr("Start at event number"), this));
    m_pStartEdit = new CNumericEditWithSpin(this);
    m_pStartEdit->setObjectName(QStringLiteral("startEvent"));
    events->addWidget(m_pStartEdit);
    events->addWidget(new QLabel(tr("Count (-1 = to end)"), this));
    m_pCountEdit = new CEditEnter(this);
    m_pCountEdit->setObjectName(QStringLiteral("count"));
    events->addWidget(m_pCountEdit);
    events->addWidget(new QLabel(tr("On click"), this));
    m_pOnClick = new QComboBox(this);
    m_pOnClick->addItems({tr("go to"), tr("pick col"), tr("swap col")});
    events->addWidget(m_pOnClick);
    MainLayout()->addLayout(events);

    auto* body = new QHBoxLayout;
    m_pSweeps = new CScopeWnd(this);
    m_pSweeps->setMinimumSize(360, 260);
    body->addWidget(m_pSweeps, 2);
    auto* side = new QVBoxLayout;
    auto* cursorRow = new QHBoxLayout;
    const char* names[3] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(names[i]), this);
        const COLORREF c = kValAtTimeCursorColours[i];
        // Unpacks the COLORREF from the low byte up: 0x0000FF gives rgb(255,0,0), so the letter A
        // is red like its cursor.
        l->setStyleSheet(
            QStringLiteral("color: rgb(%1,%2,%3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
        cursorRow->addWidget(l);
    }
    side->addLayout(cursorRow);
    side->addWidget(new QLabel(tr("Sample"), this));
    m_pCursorList = new QListWidget(this);
    m_pCursorList->setMaximumWidth(120);
    side->addWidget(m_pCursorList, 1);
    m_pAddCursor = new QPushButton(tr("Add x cur"), this);
    m_pDelCursors = new QPushButton(tr("Del x cur"), this);
    m_pCluster = new QPushButton(tr("Cluster"), this);
    m_pSel = new QPushButton(tr("Sel"), this);
    m_pZoom = new QPushButton(tr("Zoom"), this);
    m_pColourSel = new QPushButton(tr("Colour sel"), this);
    m_pTargetButton = new CClrButton(tr("Target col"), this);
    m_pPartition = new QPushButton(tr("Partition"), this);
    auto* autoSel = new QPushButton(tr("Auto sel"), this);
    m_pCopy = new CGraphCopyButton(this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pAddCursor, m_pDelCursors, m_pCluster, m_pSel, m_pZoom,
                                                      m_pColourSel, m_pTargetButton, m_pPartition, autoSel, m_pCopy})
        side->addWidget(w);
    body->addLayout(side);
    MainLayout()->addLayout(body, 1);

    auto* histRow = new QHBoxLayout;
    m_pHist = new CHist(this);
    m_pHist->setMinimumSize(300, 140);
    histRow->addWidget(m_pHist, 1);
    auto* histSide = new QGridLayout;
    histSide->addWidget(new QLabel(tr("Num bins"), this), 0, 0);
    m_pBinsEdit = new CNumericEditWithSpin(this);
    m_pBinsEdit->setObjectName(QStringLiteral("bins"));
    histSide->addWidget(m_pBinsEdit, 0, 1);
    histSide->addWidget(new QLabel(tr("Sample"), this), 1, 0);
    m_pSampleEdit = new CNumericEditWithSpin(this);
    m_pSampleEdit->setObjectName(QStringLiteral("sample"));
    histSide->addWidget(m_pSampleEdit, 1, 1);
    histSide->addWidget(new QLabel(tr("Track"), this), 2, 0);
    for (int i = 0; i < 3; ++i) {
        m_pTrack[i] = new QRadioButton(QString::fromLatin1(names[i]), this);
        histSide->addWidget(m_pTrack[i], 3 + i, 0);
    }
    histRow->addLayout(histSide);
    MainLayout()->addLayout(histRow);

    connect(m_pSweeps, &CScopeWnd::NeedData, this, [this] { RetrieveData(); });
    connect(m_pSweeps, &CScopeWnd::VCursorChanged, this, [this](int i) { OnCursorMoved(i); });
    connect(m_pSweeps, &CScopeWnd::GraphLButtonDown, this, [this](QPoint p) { OnSweepClick(p); });
    // The outline is complete, so the two buttons that act on it become usable; EndSelecting
    // disables them again.
    connect(m_pSweeps, &CScopeWnd::DoneSelecting, this, [this] {
        if (m_pView) m_pView->ShowStatusText(QString());
        m_pColourSel->setEnabled(true);
        m_pZoom->setEnabled(true);
    });
    connect(m_pSweeps, &CScopeWnd::EscPressed, this, [this] {
        if (m_bSelecting) EndSelecting();
    });
    connect(m_pStartEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this] { RetrieveData(); });
    // The edit drives the tracked cursor. The cursor is moved before the list is rebuilt, because
    // the list is read from the cursors, and the outside graphs come last because their values are
    // looked up through the list. Sample 1 in the edit is cursor sample 0.
    connect(m_pSampleEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        RebuildHistogram();
        if (m_pSweeps->GetSweepLength() > 0) m_pSweeps->SetCursorSample(m_nTrack, m_pSampleEdit->GetIntValue() - 1);
        RebuildCursorList();
        UpdateExternalGraphs();
    });
    connect(m_pBinsEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        m_pHist->SetNumBins(m_pBinsEdit->GetIntValue(), false);
        RebuildHistogram();
    });
    // UpdateData overwrites m_nCount, so the old value is kept to tell whether a reload is needed.
    // The reload by itself refreshes the histogram only when cursor A is tracked; the explicit
    // rebuild covers B and C.
    connect(m_pCountEdit, &CEditEnter::KillFocus, this, [this] {
        const int old = m_nCount;
        if (UpdateData(true) && m_nCount != old) {
            RetrieveData();
            RebuildHistogram();
        }
    });
    connect(m_pOnClick, &QComboBox::activated, this, [this] { UpdateData(true); });
    for (int i = 0; i < 3; ++i)
        connect(m_pTrack[i], &QRadioButton::clicked, this, [this] {
            // Stores the clicked button in m_nTrack first, since the next lines read the position
            // of that cursor.
            UpdateData(true);
            if (m_pSweeps->GetSweepLength() > 0)
                m_pSampleEdit->SetIntValue(m_pSweeps->GetCursorSample(m_nTrack) + 1, true);
        });
    connect(m_pAddCursor, &QPushButton::clicked, this, [this] { AddExtraCursor(); });
    connect(m_pDelCursors, &QPushButton::clicked, this, [this] { DeleteExtraCursors(); });
    connect(m_pCluster, &QPushButton::clicked, this, [this] { OnBnClickedCluster(); });
    connect(m_pSel, &QPushButton::clicked, this, [this] { OnBnClickedSel(); });
    connect(m_pZoom, &QPushButton::clicked, this, [this] {
        // An outline needs at least three points to enclose an area. The zoom must come before
        // EndSelecting, which clears the lasso.
        if (m_pSweeps->GetLasso().size() > 2) m_pSweeps->ZoomToLasso(ParentTraceEdit()->GetTrace());
        EndSelecting();
    });
    // The empty list tells ColourEvents to find the events from the drawn outline.
    connect(m_pColourSel, &QPushButton::clicked, this, [this] { ColourEvents({}); });
    connect(m_pTargetButton, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() == IDOK) SetTargetColour(dlg.GetColour());
    });
    connect(m_pPartition, &QPushButton::clicked, this, [this] {
        if (CDataDoc* doc = GetViewDoc()) PartitionEventsByColour(*doc, GetChan1(), this);
    });
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, [this](int id) {
        UpdateData(true);
        RunPaintedCopyCommand(
            m_pSweeps, m_pSweeps->rect(), [this](QPainter& dc) { m_pSweeps->Draw(dc); }, id,
            [this] { return m_pSweeps->CopyAsText().toStdString(); });
    });
}

// The measure callbacks registered in OnInitDialog capture this window, so the same three codes
// are given empty functions before it goes; otherwise a later request would call into a destroyed
// object.
CEventValAtTime::~CEventValAtTime()
{
    for (int code = 42; code <= 44; ++code) SetEventWindowMeasure(code, {});
}

// Sets ranges, cursors and histogram options before the first load. The order matters:
// RetrieveData reads the start edit and ends in OnCursorMoved(0), which does nothing while there
// is no cursor.
bool CEventValAtTime::OnInitDialog()
{
    CBase2EvChan::OnInitDialog();
    AddToolTip(m_pStartEdit, tr("Enter ID number of first event to trigger off"));
    AddToolTip(m_pCountEdit, tr("Enter count of events to trigger off (-1 for all events from start ID number to last "
                                "event)"));
    AddToolTip(m_pOnClick, tr("Select action to take when display clicked."));
    AddToolTip(m_pCluster, tr("Cluster data."));
    AddToolTip(m_pCursorList, tr("Shows a list of bins selected as dimensions for clustering."));
    AddToolTip(m_pSel, tr("Make or cancel selection. Make by dragging around points to select."));
    AddToolTip(m_pZoom, tr("Adjusts scale to zoom in on selected points. Deselects autoscale."));
    AddToolTip(m_pColourSel, tr("Colour selected data with target colour."));
    AddToolTip(m_pTargetButton, tr("Shows target colour. Click to change."));
    AddToolTip(m_pAddCursor, tr("Add an extra cursor"));
    AddToolTip(m_pDelCursors, tr("Delete extra cursors"));
    AddToolTip(m_pCopy, tr("Copy graph image to clipboard (drop-down offers copy as metafile, text or save)"));
    AddToolTip(m_pPartition, tr("Partition events by writing each colour cluster to separate  (empty) event channel."));
    AddToolTip(m_pBinsEdit, tr("Number of bins in histogram"));
    AddToolTip(m_pSampleEdit, tr("Sample bin to show in histogram"));
    AddToolTip(m_pTrack[0],
               tr("Link value distribution histogram and Sample edit value to location of cursor A (red)in "
                  "value display"));
    AddToolTip(m_pTrack[1],
               tr("Link value distribution histogram and Sample edit value to location of cursor B (green) "
                  "in value display"));
    AddToolTip(m_pTrack[2], tr("Link value distribution histogram and Sample edit value to location of cursor C (blue) "
                               "in value display"));
    // The upper limit is only a placeholder until RetrieveData replaces it with the number of
    // events in the channel.
    m_pStartEdit->InitInt(1, 2147483647, 1, QStringLiteral("%d"), 1);
    m_pBinsEdit->InitInt(10, 100, 5, QStringLiteral("%d"), 20);
    m_pSampleEdit->InitInt(1, 100, 1, QStringLiteral("%d"), 1);
    m_pTargetButton->SetColours(0, m_Target, 0xD3D3D3);
    m_pSweeps->SetColourMode(2);
    // The order of adding fixes the indexes: 0, 1 and 2 are A, B and C, at a quarter, half and
    // three quarters of the sweep. The track buttons and measures 42 to 44 rely on this.
    m_pSweeps->AddCursor(0.25f, kValAtTimeCursorColours[0], 0, 1, true, true);
    m_pSweeps->AddCursor(0.5f, kValAtTimeCursorColours[1], 0, 1, true, true);
    m_pSweeps->AddCursor(0.75f, kValAtTimeCursorColours[2], 0, 1, true, true);
    m_pHist->SetNumBins(20, false);
    m_pHist->SetAutoScaleY(1);
    m_pHist->SetXLabel(tr("val"));
    m_pHist->SetYLabel(tr("count"));
    m_pColourSel->setEnabled(false);
    m_pZoom->setEnabled(false);
    UpdateData(false);
    RetrieveData();
    RebuildHistogram();
    // "Val at time A/B/C" of the event measures: the values at this window's cursors, in its channel
    // (a window asking for another channel moves this one there first).
    for (int code = 42; code <= 44; ++code)
        SetEventWindowMeasure(code, [this](int c, int chan, int idx) {
            if (chan != GetChan1()) {
                // The guard object lives to the end of this block, so it spans just the channel
                // change, whose reload runs on into UpdateExternalGraphs while a graph is still
                // asking for its value.
                const CFedMeasureQuiet quiet;
                SetEvChan(chan);
            }
            // The code gives the cursor index: 42 is cursor 0 (A), 43 is cursor 1 (B) and 44 is
            // cursor 2 (C).
            return float(GetValueAtCursor(idx, c - 42));
        });
    return true;
}

void CEventValAtTime::DoDataExchange(CDataExchange* pDX)
{
    CBase2EvChan::DoDataExchange(pDX);
    DDX_Text(pDX, m_pCountEdit, m_nCount);
    // The combo index is carried by hand in both directions: control to member when saving, member
    // to control otherwise.
    if (pDX->m_bSaveAndValidate)
        m_nOnClick = m_pOnClick->currentIndex();
    else
        m_pOnClick->setCurrentIndex(m_nOnClick);
    DDX_RadioIndex(pDX, m_pTrack, 3, m_nTrack);
}

// Reloads the sweeps from the current channel, trace, start and count. When the view, the events
// or the trace is lacking it leaves a message in the sweep window and returns before loading.
void CEventValAtTime::RetrieveData()
{
    CBase2EvChan::RetrieveData();
    // m_pSweeps stays null until the constructor has created it, so a reload asked for earlier
    // stops here.
    if (!m_pSweeps) return;
    // Hidden first, so that the early returns below don't leave a note about a previous trace on
    // screen.
    m_pGapsNote->hide();
    CDataDoc* doc = GetViewDoc();
    const int chan = GetChan1();
    const int trace = ParentTraceEdit()->GetTrace();
    if (!doc || !m_pView) {
        m_pSweeps->SetView(nullptr);
        m_pSweeps->SetMessage(tr("No active view"));
        return;
    }
    // A negative channel means none is chosen and is treated like a channel without events.
    const int n = chan >= 0 ? doc->GetNumEvents(chan) : 0;
    if (n == 0) {
        m_pSweeps->SetMessage(tr("Analysis needs some events"));
        return;
    }
    if (trace < 0) {
        m_pSweeps->SetMessage(tr("Analysis needs a parent trace"));
        return;
    }
    // More than one segment means the trace has gaps between them, which is when the note applies.
    m_pGapsNote->setVisible(doc->GetNumSegments(trace) > 1);
    m_pSweeps->SetMessage(QString());
    m_pSweeps->SetView(m_pView);
    // The limit is set before the start value is read below, so that the edit already knows the
    // size of this channel.
    m_pStartEdit->SetIntMax(n, false);
    std::array<bool, CScopeWnd::kMaxTraces> mask{};
    mask[std::size_t(trace)] = true;
    // The edit counts events from 1 and the helper from 0, so start number 1 is passed as 0. A
    // count of -1 asks for the events up to the last.
    m_pSweeps->LoadData(mask, chan, ValAtTimeShownEvents(m_pStartEdit->GetIntValue() - 1, m_nCount, n));
    // The edit's minimum is 1, so the maximum is held at 1 or more even when the sweep has no
    // samples.
    m_pSampleEdit->SetIntMax(std::max(1, m_pSweeps->GetSweepLength()), false);
    OnCursorMoved(0);
}

// Takes the sample from the cursor list, not from the cursor itself, and reads the value from the
// document. The event number isn't tied to the start and count shown, so outside graphs can ask
// for events that aren't drawn. A cursor index beyond the list also gives 0.
double CEventValAtTime::GetValueAtCursor(int ev, int cursor) const
{
    CDataDoc* doc = GetViewDoc();
    const int trace = ParentTraceEdit()->GetTrace();
    if (!doc || m_pSweeps->GetSweepLength() == 0 || trace < 0 || cursor < 0 || cursor >= m_pCursorList->count())
        return 0.0;
    const int k = m_pCursorList->item(cursor)->data(Qt::UserRole).toInt();
    const SValAtTimeSweep sweep{m_pSweeps->GetSweepStart(), m_pSweeps->GetSweepDuration()};
    return ValueAtSweepSample(*doc, GetChan1(), trace, ev, sweep, k);
}

// Common path for a dragged cursor and for the end of a reload. The list is rebuilt before the
// outside graphs are told, as their values come through it.
void CEventValAtTime::OnCursorMoved(int index)
{
    if (index < 0 || index >= m_pSweeps->GetNumCursors()) return;
    // Writing back the cursor's own sample number places it on a whole sample, so that its
    // position agrees with the number listed.
    m_pSweeps->SetCursorSample(index, m_pSweeps->GetCursorSample(index));
    if (m_pSweeps->GetSweepLength() == 0) return;
    RebuildCursorList();
    // Only the tracked cursor feeds the sample edit and histogram; moving another one leaves both
    // alone.
    if (index == m_nTrack) {
        m_pSampleEdit->SetIntValue(m_pSweeps->GetCursorSample(index) + 1, false);
        RebuildHistogram();
    }
    UpdateExternalGraphs();
}

void CEventValAtTime::SetEvChan(int chan)
{
    // Asking for the channel already shown does nothing, which spares a reload for each value that
    // a graph collects.
    if (chan != GetChan1()) Chan1Edit()->SetChan(chan, true);
}

void CEventValAtTime::UpdateExternalGraphs()
{
    NotifyFedMeasureWindows(this);
}

void CEventValAtTime::RebuildCursorList()
{
    m_pCursorList->clear();
    for (int i = 0; i < m_pSweeps->GetNumCursors(); ++i) {
        const int s = m_pSweeps->GetCursorSample(i);
        // Giving the list as parent appends the item and hands over its ownership, so the clear()
        // above deletes the old ones.
        auto* item = new QListWidgetItem(QString::number(s + 1), m_pCursorList);
        // The text is for reading and the stored number for computing: sample 9 is shown as 10 but
        // kept as 9.
        item->setData(Qt::UserRole, s);
    }
}

// Collects one value per loaded sweep at the sample in the edit and sets the histogram range from
// their extremes.
void CEventValAtTime::RebuildHistogram()
{
    const int n = m_pSweeps->GetNumEvents();
    // Without sweeps the histogram keeps what it had; the extremes below can't be taken from an
    // empty list.
    if (n == 0) return;
    const int trace = ParentTraceEdit()->GetTrace();
    std::vector<float> values;
    for (int r = 0; r < n; ++r)
        values.push_back(float(m_pSweeps->GetSweepValue(trace, r, m_pSampleEdit->GetIntValue() - 1)));
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    // The histogram's last bin ends before its maximum: the range ends just past the largest value so
    // that every sweep is counted (equal values get a range of 1 around them).
    const double lo = *mn == *mx ? *mn - 0.5 : *mn;
    // Values 1, 2 and 5 give a range from 1 to the next double above 5; if all are 3 it runs from
    // 2.5 to 3.5, so its width is never zero.
    const double hi = *mn == *mx ? *mx + 0.5 : std::nextafter(double(*mx), HUGE_VAL);
    m_pHist->SetXMin(lo);
    m_pHist->SetXMax(hi);
    m_pHist->SetData(values);
}

// Acts on the event whose sweep lies nearest the click: 0 centres the view on it, 1 takes its
// colour as target, and the remaining choice recolours its whole colour group.
void CEventValAtTime::OnSweepClick(QPoint p)
{
    CDataDoc* doc = GetViewDoc();
    if (!doc) return;
    // While an outline is being drawn, presses belong to the lasso and must not trigger the click
    // action.
    if (m_bSelecting) return;
    const int ev = m_pSweeps->FindNearestEvent(p.x(), p.y()).first;
    if (ev < 0) return;
    const int chan = GetChan1();
    if (m_nOnClick == 0) {
        if (m_pView) m_pView->CentreOnAndHighlightEvent(chan, ev);
    } else if (m_nOnClick == 1) {
        SetTargetColour(doc->GetEventChan(chan)->GetEventColour(ev));
    } else {
        if (Host().MessageBox(
                "Are you sure that you want to change all points of the same colour that you clicked into "
                "the default colour?",
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The colour is copied before the loop because the loop recolours the clicked event too;
        // comparing with its live colour would stop matching the rest. The loop covers the whole
        // channel, not just the sweeps shown, and matching events take m_Target.
        const COLORREF from = doc->GetEventChan(chan)->GetEventColour(ev);
        for (int i = 0; i < doc->GetNumEvents(chan); ++i)
            if (doc->GetEventChan(chan)->GetEventColour(i) == from) doc->SetEventColour(chan, i, m_Target);
        doc->UpdateAllViews();
        if (m_pView) m_pView->UpdateEventWindows();
        m_pSweeps->update();
    }
}

// Keeps the stored colour and the one on the button in step, so changes of target should go
// through here.
void CEventValAtTime::SetTargetColour(COLORREF c)
{
    m_Target = c;
    m_pTargetButton->SetColours(0, c, 0xD3D3D3);
}

// One button both starts and cancels a selection; m_bSelecting decides which, and the caption
// follows it.
void CEventValAtTime::OnBnClickedSel()
{
    if (m_bSelecting) {
        EndSelecting();
        return;
    }
    m_bSelecting = true;
    m_pSel->setText(tr("Cancel"));
    m_pSweeps->StartLasso();
    if (m_pView) m_pView->ShowStatusText(tr("click and drag around region to select"));
}

void CEventValAtTime::mousePressEvent(QMouseEvent* e)
{
    CBase2EvChan::mousePressEvent(e);
    if (m_bSelecting && e->button() == Qt::LeftButton)
        Host().MessageBox("Click and drag around traces in the display area to select them. ", MB_ICONEXCLAMATION);
}

// Common end of a selection, whether cancelled, zoomed or coloured. It discards the outline, so
// whatever needs the lasso must run first.
void CEventValAtTime::EndSelecting()
{
    m_bSelecting = false;
    m_pSel->setText(tr("Sel"));
    m_pSweeps->ClearLasso();
    m_pZoom->setEnabled(false);
    m_pColourSel->setEnabled(false);
}

void CEventValAtTime::ColourEvents(std::vector<int> events)
{
    CDataDoc* doc = GetViewDoc();
    if (!doc) return;
    if (events.empty()) events = m_pSweeps->HitTest(ParentTraceEdit()->GetTrace());
    // unique removes only neighbouring duplicates, hence the sort. For 4, 2, 4 the list becomes 2,
    // 4, and the history line reports 2 events.
    std::sort(events.begin(), events.end());
    events.erase(std::unique(events.begin(), events.end()), events.end());
    const int chan = GetChan1();
    for (int ev : events) doc->SetEventColour(chan, ev, m_Target);
    doc->UpdateAllViews();
    if (m_pView) {
        m_pView->UpdateEventWindows();
        m_pView->AddHistory(StrFormat("Value at time: %d selected events coloured in channel %s\r\n",
                                      int(events.size()), EventChanName(chan).c_str()));
    }
    EndSelecting();
}

// Builds a table of the trace values at the listed cursors, extras included, and hands it to the
// cluster dialog. The start and count aren't passed on, so they don't limit the table. Cancelling
// the dialog writes no history.
void CEventValAtTime::OnBnClickedCluster()
{
    CDataDoc* doc = GetViewDoc();
    const int chan = GetChan1();
    const int trace = ParentTraceEdit()->GetTrace();
    // The order of the tests matters: the channel is known to be non-negative before its events
    // are counted.
    if (!doc || !m_pView || chan < 0 || doc->GetNumEvents(chan) == 0 || trace < 0 || m_pSweeps->GetSweepLength() == 0) {
        Host().MessageBox("You need some data to cluster.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::vector<int> samples;
    for (int i = 0; i < m_pCursorList->count(); ++i)
        samples.push_back(m_pCursorList->item(i)->data(Qt::UserRole).toInt());
    const SValAtTimeSweep sweep{m_pSweeps->GetSweepStart(), m_pSweeps->GetSweepDuration()};
    const CDoubleMatrix table = ValAtTimeTable(*doc, chan, trace, sweep, samples);
    CClusterCtrl dlg(table, chan, static_cast<COLORREF*>(nullptr), this);
    if (dlg.DoModal() != IDOK) return;
    std::string history = StrFormat("Value at time: cluster initiated for events in channel %s using %d time/bin "
                                    "locations\r\n",
                                    EventChanName(chan).c_str(), int(samples.size()));
    // The history uses the stored 0-based samples, so the list entry 10 is written as 9.
    for (int s : samples) history += StrFormat("\t%d\r\n", s);
    m_pView->AddHistory(history);
    m_pView->UpdateEventWindows();
}

void CEventValAtTime::AddExtraCursor()
{
    m_pSweeps->AddCursor(0.5f, 0x000000, 0, 1, true, true);
    // The new cursor is the last one; as in OnCursorMoved, it is put on a whole sample before
    // being listed. The outside graphs aren't told, because measures 42 to 44 read only the first
    // three cursors.
    m_pSweeps->SetCursorSample(m_pSweeps->GetNumCursors() - 1,
                               m_pSweeps->GetCursorSample(m_pSweeps->GetNumCursors() - 1));
    RebuildCursorList();
}

// Removes from the end, so the remaining cursors keep indexes 0 to 2 and stay A, B and C. The list
// is rebuilt so that clustering drops the extra samples as well.
void CEventValAtTime::DeleteExtraCursors()
{
    while (m_pSweeps->GetNumCursors() > 3) m_pSweeps->RemoveCursor(m_pSweeps->GetNumCursors() - 1);
    RebuildCursorList();
}
