/*
 * Builds and runs a dialog that judges how regular the events of one channel are and helps to
 * repair the outliers. The constructor lays out the controls and connects them, and OnInitDialog
 * binds the dialog to the active view and its document. UpdateEvents is the full reload: it
 * snapshots the channel, has m_Model read the events and fit the trends, then refreshes graphs,
 * histogram, tags and fit metric. RecomputeTrends is the shorter path for changed settings and
 * keeps the events already read. OK leaves the channels as they are, while Cancel puts the
 * snapshots back.
 */
#include "events/analysis/EventRhythmHelper.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "graphs/HistWithCursors.h"
#include "graphs/XYGraph.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

const char* const kRhythmNoViewText = "No active view or document.";
// Tab stops of the Info window, wide enough for a coefficient printed with %g ("-1.23457e-05"), so
// that every column of numbers stays under its heading.
constexpr int kRhythmInfoTabWidth = 64;

// The range has to come before the value: a QSpinBox starts with the range 0 to 99 and setValue
// clamps to the range in force, so a value of 200 set first would end up as 99.
QSpinBox* RhythmSpin(QWidget* parent, int lo, int hi, int value)
{
    auto* s = new QSpinBox(parent);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

// Both trend graphs come from here, so they share the time axis, the lower bounds and the
// auto-scaling, and differ only in the y label. The caption stands until UpdateEvents clears or
// replaces it.
CXYGraph* RhythmGraph(QWidget* parent, const char* yLabel)
{
    auto* g = new CXYGraph(parent);
    g->SetXLabel(QStringLiteral("Time (ms)"));
    g->SetYLabel(QString::fromLatin1(yLabel));
    g->SetHitTestSeries(0);
    g->SetCaption(QStringLiteral("No events"));
    // Times, frequencies and durations are never below 0: nor are the axes, whatever the limit lines;
    // while auto-scaled the y axis starts at 0, so that the points show their size.
    g->SetXLowerBound(0.0);
    g->SetYLowerBound(0.0);
    g->SetYMin(0.0);
    g->LockYMin(1);
    g->SetAutoScaleX(1, 0);
    g->SetAutoScaleY(1);
    g->setMinimumSize(320, 160);
    return g;
}

// The graph keeps the pointers it is given, so x and y must outlive the series (the model's own
// vectors, never a temporary). Points of x from xFrom on pair with those of y from yFrom on.
void RhythmAddSeries(CXYGraph* g, const std::vector<float>& x, const std::vector<float>& y, std::size_t xFrom,
                     std::size_t yFrom, COLORREF colour, bool line)
{
    // This test covers series that do not exist, such as the empty trend of a refused fit. It also
    // protects the unsigned subtractions below, which would wrap to a huge count if an offset were
    // larger than its vector.
    if (x.size() <= xFrom || y.size() <= yFrom) return;
    // The shorter remainder decides the count. With 5 times from index 1 and 4 trend values from
    // index 0, both sides leave 4, so 4 points are drawn.
    const int n = int(std::min(x.size() - xFrom, y.size() - yFrom));
    g->AddSeriesFloat(x.data() + xFrom, y.data() + yFrom, n, nullptr, colour, 1, line ? 0 : 1, line ? 0 : 2,
                      line ? 1 : 0, nullptr, 0, true, false);
}

}   // namespace

CEventRhythmHelper::CEventRhythmHelper(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Rhythm analysis helper"));
    setObjectName(QStringLiteral("CEventRhythmHelper"));
    // Qt deletes the dialog once it is closed, so it must be created with new, and a pointer to it
    // must not be used after OK or Cancel.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);

    // Source mode, its page, the rhythm channel.
    auto* sourceBox = new QGroupBox(QStringLiteral("Source"), this);
    auto* sourceLayout = new QGridLayout(sourceBox);
    auto* sourceGroup = new QButtonGroup(this);
    const char* modes[] = {"Merge/drop filter", "Poisson surprise", "Hill-valley", "Direct"};
    // The button ids 0 to 3 are passed on as the mode by idClicked, so the order of the names must
    // agree with the kRhythm mode constants.
    for (int i = 0; i < 4; ++i) {
        m_pSource[std::size_t(i)] = new QRadioButton(QString::fromLatin1(modes[i]), sourceBox);
        sourceGroup->addButton(m_pSource[std::size_t(i)], i);
        sourceLayout->addWidget(m_pSource[std::size_t(i)], i / 2, i % 2);
    }
    m_pSource[0]->setChecked(true);
    left->addWidget(sourceBox);
    m_pPages = new QStackedWidget(this);
    BuildPages(m_pPages);
    left->addWidget(m_pPages);
    auto* chanRow = new QHBoxLayout;
    m_pRhythmChanEdit = new CEventChanEdit(this);
    m_pRhythmChanEdit->setObjectName(QStringLiteral("rhythmChan"));
    m_pCount = new QLineEdit(this);
    m_pCount->setReadOnly(true);
    chanRow->addWidget(new QLabel(QStringLiteral("Chan"), this));
    chanRow->addWidget(m_pRhythmChanEdit);
    chanRow->addWidget(new QLabel(QStringLiteral("Count"), this));
    chanRow->addWidget(m_pCount);
    left->addLayout(chanRow);

    // Trend settings.
    auto* trendBox = new QGroupBox(QStringLiteral("Trend"), this);
    auto* trend = new QGridLayout(trendBox);
    auto* trendGroup = new QButtonGroup(this);
    m_pTrendMethod = {new QRadioButton(QStringLiteral("Polynomial"), trendBox),
                      new QRadioButton(QStringLiteral("Smooth"), trendBox)};
    m_pTrendMethod[0]->setChecked(true);
    trendGroup->addButton(m_pTrendMethod[0], 0);
    trendGroup->addButton(m_pTrendMethod[1], 1);
    m_pHalfWindow = RhythmSpin(trendBox, 3, 9999, 30);
    // Polynomial is the method checked at the start and the half-window belongs to Smooth, so the
    // box starts disabled. The trendGroup handler switches it from then on.
    m_pHalfWindow->setEnabled(false);
    m_pIterations = RhythmSpin(trendBox, 0, 9999, 2);
    m_pFitOutlierMad = RhythmSpin(trendBox, 2, 20, 6);
    m_pOutlierMad = RhythmSpin(trendBox, 2, 20, 6);
    m_pPolyDegree = RhythmSpin(trendBox, 0, 5, 2);
    m_pFitMetric = new QLineEdit(trendBox);
    m_pFitMetric->setReadOnly(true);
    m_pInfo = new QPushButton(QStringLiteral("Info"), trendBox);
    m_pTag = new QCheckBox(QStringLiteral("Tag"), trendBox);
    m_pTag->setChecked(true);
    trend->addWidget(m_pTrendMethod[0], 0, 0);
    trend->addWidget(m_pTrendMethod[1], 0, 1);
    // Each pair becomes one grid row under the two method buttons. The six pairs fill rows 1 to 6,
    // and r is left at 7 for the Info button and the Tag box.
    const std::pair<const char*, QWidget*> rows[] = {
        {"1/2-wind", m_pHalfWindow},           {"Iterations", m_pIterations},
        {"Fit outlier def", m_pFitOutlierMad}, {"Outlier analysis limits", m_pOutlierMad},
        {"Poly degree", m_pPolyDegree},        {"Fit metric", m_pFitMetric}};
    int r = 1;
    for (const auto& [label, w] : rows) {
        trend->addWidget(new QLabel(QString::fromLatin1(label), trendBox), r, 0);
        trend->addWidget(w, r++, 1);
    }
    trend->addWidget(m_pInfo, r, 0);
    trend->addWidget(m_pTag, r, 1);
    left->addWidget(trendBox);

    // Outliers.
    auto* outBox = new QGroupBox(QStringLiteral("Outliers"), this);
    auto* out = new QGridLayout(outBox);
    auto* typeGroup = new QButtonGroup(this);
    const char* types[] = {"Width", "Low freq", "High freq"};
    for (int i = 0; i < 3; ++i) {
        m_pOutlierType[std::size_t(i)] = new QRadioButton(QString::fromLatin1(types[i]), outBox);
        typeGroup->addButton(m_pOutlierType[std::size_t(i)], i);
        out->addWidget(m_pOutlierType[std::size_t(i)], 0, i);
    }
    m_pOutlierType[0]->setChecked(true);
    auto* fixGroup = new QButtonGroup(this);
    m_pHighFix = {new QRadioButton(QStringLiteral("Del"), outBox), new QRadioButton(QStringLiteral("Merge"), outBox)};
    m_pHighFix[0]->setChecked(true);
    fixGroup->addButton(m_pHighFix[0], 0);
    fixGroup->addButton(m_pHighFix[1], 1);
    out->addWidget(m_pHighFix[0], 1, 0);
    out->addWidget(m_pHighFix[1], 1, 1);
    m_pAutofix = new QPushButton(QStringLiteral("Autofix"), outBox);
    m_pScan = new QPushButton(QStringLiteral("Manual scan"), outBox);
    m_pAccept = new QPushButton(QStringLiteral("Adjust"), outBox);
    m_pSkip = new QPushButton(QStringLiteral("Skip"), outBox);
    m_pPicture = new QLabel(outBox);
    m_pPicture->setObjectName(QStringLiteral("fixPicture"));
    m_pPicture->hide();
    out->addWidget(m_pAutofix, 2, 0);
    out->addWidget(m_pScan, 2, 1);
    out->addWidget(m_pAccept, 3, 0);
    out->addWidget(m_pSkip, 3, 1);
    out->addWidget(m_pPicture, 3, 2);
    left->addWidget(outBox);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    left->addStretch(1);

    // Graphs and histogram.
    m_pFreqGraph = RhythmGraph(this, "Freq (Hz)");
    m_pDurGraph = RhythmGraph(this, "Dur (ms)");
    m_pHist = new CHistWithCursors(this);
    m_pHist->SetXLabel(QStringLiteral("Dur (ms)"));
    // Durations and counts are never below 0: both minima stay at 0 whatever the auto-scaling finds.
    m_pHist->SetXLowerBound(0.0);
    m_pHist->ShowGrid(1);
    m_pHist->SetXMin(0.0);
    m_pHist->LockXMin(1);
    m_pHist->SetYMin(0.0);
    m_pHist->LockYMin(1);
    m_pHist->SetXMax(20.0);
    m_pHist->SetYMax(15.0);
    m_pHist->SetAutoScaleX(1, 0);
    m_pHist->SetAutoScaleY(1);
    // This is the single cursor that SetHistCursor places and hides, addressed there as cursor 0.
    // Dragging it writes its position back to a setting of the current source mode.
    m_pHist->AddVertCursor(0.0, 0x0000FF, 0, 1, true);
    m_pHist->setMinimumSize(320, 140);
    m_pHistType = new QComboBox(this);
    // The position in this list is used directly as the histogram type, so the order must match
    // the type constants. The two hill heights have to stay last, because LoadHistogram and
    // UpdateEvents test for them with >=.
    for (const char* t : {"Off-dur", "On-dur", "Period", "Hill-valley ht", "Abs hill ht"})
        m_pHistType->addItem(QString::fromLatin1(t));
    m_pLogY = new QCheckBox(QStringLiteral("Log Y"), this);
    right->addWidget(m_pFreqGraph, 1);
    right->addLayout(BuildGraphRow(0));
    right->addWidget(m_pDurGraph, 1);
    right->addLayout(BuildGraphRow(1));
    QHBoxLayout* histRow = BuildGraphRow(2);
    histRow->insertWidget(0, new QLabel(QStringLiteral("Type"), this));
    histRow->insertWidget(1, m_pHistType);
    histRow->insertWidget(2, m_pLogY);
    right->addLayout(histRow);
    right->addWidget(m_pHist, 1);
    // OK and Cancel at the bottom right, under the graphs: the column of settings is the taller one.
    buttons->insertStretch(0, 1);
    right->addLayout(buttons);
    ConnectGraphControls();

    // idClicked is emitted for clicks only, not for setChecked, so OnSourceMode can check the
    // button itself without being entered a second time.
    connect(sourceGroup, &QButtonGroup::idClicked, this, [this](int id) { OnSourceMode(id); });
    connect(m_pRhythmChanEdit, &CEventChanEdit::EventChanChanged, this, [this](int, int) { UpdateEvents(); });
    connect(trendGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_pHalfWindow->setEnabled(id == 1);
        RecomputeTrends();
    });
    // editingFinished comes on Enter or when the box loses focus, so typing 120 causes one refit
    // instead of one for 1, 12 and 120.
    for (QSpinBox* s : {m_pHalfWindow, m_pIterations, m_pFitOutlierMad, m_pOutlierMad, m_pPolyDegree})
        connect(s, &QSpinBox::editingFinished, this, [this] { RecomputeTrends(); });
    // activated reports a choice by the user only. When OnSourceMode sets the index from code this
    // handler stays quiet, and OnSourceMode loads the histogram and places the cursor itself.
    connect(m_pHistType, &QComboBox::activated, this, [this](int) {
        LoadHistogram();
        SetHistCursor();
    });
    connect(m_pHist, &CHist::FeedHistogram, this, [this](CHist*) { LoadHistogram(); });
    // This is the reverse of SetHistCursor: the same pairs of source mode and histogram type lead
    // to the same controls, so a new pair has to be added in both places. A pair without a control
    // ignores the drag.
    connect(m_pHist, &CHistWithCursors::HistLineDragged, this, [this](int index) {
        if (index != 1) return;
        const double pos = m_pHist->GetVertCursorPos(0);
        const int type = m_pHistType->currentIndex();
        // The position is held between 0 and 1000000 before it reaches the edit, so a drag to -3
        // sets a minimum off-time of 0.
        if (Mode() == kRhythmMergeDrop && type == kRhythmOffDur)
            m_cMergeDrop.minOff->SetFloatValue(float(std::clamp(pos, 0.0, 1000000.0)), false);
        else if (Mode() == kRhythmMergeDrop && type == kRhythmOnDur)
            m_cMergeDrop.minOn->SetFloatValue(float(std::clamp(pos, 0.0, 1000000.0)), false);
        else if (Mode() == kRhythmMergeDrop && type == kRhythmPeriod)
            m_cMergeDrop.estPeriod->setValue(pos);
        else if (Mode() == kRhythmPoisson && type == kRhythmPeriod)
            m_cPoisson.maxInterval->setValue(pos);
        else if (Mode() == kRhythmHillValley && type == kRhythmHillValleyHt)
            m_cHillValley.molehill->setValue(pos);
        else if (Mode() == kRhythmHillValley && type == kRhythmAbsHillHt)
            m_cHillValley.absThresh->setValue(pos);
    });
    // The minimum is locked against auto-scaling, so it is unlocked for the change and locked
    // again afterwards. On an ln scale a count of 1 lies at ln 1 = 0, and the minimum of -0.5
    // keeps such a bar visible above the bottom of the axis.
    connect(m_pLogY, &QCheckBox::toggled, this, [this](bool on) {
        m_pHist->LockYMin(0);
        m_pHist->SetYMin(on ? -0.5 : 0.0);
        m_pHist->LockYMin(1);
        m_pHist->SetDrawStyle(on ? 1 : 0);
    });
    // Ticking the box tags from the limits the model already holds, without a new fit. Clearing it
    // removes the tags of the whole rhythm channel, not just those set from here; Cancel can bring
    // the earlier ones back from the snapshot.
    connect(m_pTag, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_pDoc) {
            Host().MessageBox(kRhythmNoViewText);
            return;
        }
        if (on)
            m_Model.TagOutliers(*m_pDoc, GetRhythmChan());
        else
            m_pDoc->GetEventChan(GetRhythmChan())->ClearAllTags();
        if (m_pView) m_pView->UpdateEventWindows();
    });
    connect(m_pInfo, &QPushButton::clicked, this, [this] { OnInfo(); });
    connect(typeGroup, &QButtonGroup::idClicked, this, [this](int) { UpdateAcceptLabel(); });
    // The choice between Del and Merge changes the suggested fix, so a scan in progress has to
    // show its current outlier again.
    connect(fixGroup, &QButtonGroup::idClicked, this, [this](int) {
        UpdateAcceptLabel();
        if (m_bScanning) ShowHighFreqFix();
    });
    connect(m_pAutofix, &QPushButton::clicked, this, [this] { OnAutofix(); });
    connect(m_pScan, &QPushButton::clicked, this, [this] { OnManualScan(); });
    connect(m_pAccept, &QPushButton::clicked, this, [this] { OnAccept(); });
    connect(m_pSkip, &QPushButton::clicked, this, [this] { OnSkip(); });
    connect(ok, &QPushButton::clicked, this, &CEventRhythmHelper::accept);
    connect(cancel, &QPushButton::clicked, this, &CEventRhythmHelper::reject);
}

// Finish has already unregistered the dialog after OK or Cancel. The call here covers destruction
// by another route, such as the parent being deleted, which would leave a dangling pointer in the
// list of windows.
CEventRhythmHelper::~CEventRhythmHelper()
{
    AnalysisWindows().Unregister(this);
}

bool CEventRhythmHelper::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pSource[0], tr("Analyse pattern derived using min off/on filter on events in source channel"));
    AddToolTip(m_pSource[1], tr("Analyse pattern derived using Poisson surprise method on events in source channel"));
    AddToolTip(m_pSource[2], tr("Analyse pattern derived using Hill-Valley analysis of data trace"));
    AddToolTip(m_pSource[3], tr("Analyse pattern expressed directly in rhythm channel"));
    AddToolTip(m_pRhythmChanEdit, tr("Event channel for detection/analysis of rhythm"));
    AddToolTip(m_pCount, tr("Shows number of events in selected channel."));
    AddToolTip(m_pFitMetric, tr("Metric showing how well frequency and duration points fit to trendline"));
    AddToolTip(m_pTrendMethod[0], tr("Select robust fitting as operation."));
    AddToolTip(m_pTrendMethod[1], tr("Select robust smoothing as operation."));
    AddToolTip(m_pHalfWindow, tr("Set the half-window for robust local smoothing."));
    AddToolTip(m_pIterations, tr("Specifies the number of iterations reducing outlier influence (increasing "
                                 "robustness). If 0, then no reduction."));
    AddToolTip(m_pFitOutlierMad, tr("Sets the level (*MAD) at which outliers are ignored during robust "
                                    "fitting/smoothing. Lower values means outliers have less influence."));
    AddToolTip(m_pOutlierMad, tr("Set the limits (*MAD) defining outliers for Autofix and Manual scan."));
    AddToolTip(m_pPolyDegree, tr("Set the polynomial degree for robust smoothing/fitting."));
    AddToolTip(m_pInfo, tr("Show information about the fit."));
    AddToolTip(m_pHistType, tr("Show histogram of off-durations (off-to-on times), on-durations (on-to-off times) or "
                               "periods (on-to-on times)"));
    AddToolTip(m_pLogY, tr("Plot Y axis of histogram on ln scale"));
    AddToolTip(m_pOutlierType[0], tr("Examine/fix width outliers"));
    AddToolTip(m_pOutlierType[1], tr("Examine/fix low frequency outliers"));
    AddToolTip(m_pOutlierType[2], tr("Examine/fix high frequency outliers"));
    AddToolTip(m_pAutofix, tr("Autofix outliers of selected type"));
    AddToolTip(m_pScan, tr("Scan through outliers of selected type, offering suggested fix"));
    AddToolTip(m_pAccept, tr("Accept suggested fix"));
    AddToolTip(m_pSkip, tr("Reject selected fix"));
    AddToolTip(m_pTag, tr("Tag all outliers"));
    AddToolTip(m_pHighFix[0], tr("Delete high-frequency outlier"));
    AddToolTip(m_pHighFix[1], tr("Merge high-frequency outlier with best match"));
    // The document must be known before the steps below, since the trace range, the first free
    // channel and the first load all depend on it.
    m_pView = GetActiveSkelmora();
    m_pDoc = m_pView ? m_pView->GetDocument() : nullptr;
    ResetHillTrace();
    // The rhythm channel starts at the first free one, so a detected pattern has an empty channel
    // to go to. Without a document, or with a negative result, channel 0 is used.
    const int free = m_pDoc ? m_pDoc->EventChans().GetFirstFreeEventChan() : 0;
    m_pRhythmChanEdit->Init(std::max(0, free), false);
    m_cMergeDrop.source->Init(0, false);
    m_cPoisson.source->Init(0, false);
    AddGraphToolTips();
    AnalysisWindows().Register(EAnalysisWnd::EventRhythmHelper, this);
    UpdateScanButtons();
    UpdateAcceptLabel();
    // The events are loaded before the mode is set, because OnSourceMode draws the histogram from
    // the model that UpdateEvents fills.
    UpdateEvents();
    OnSourceMode(kRhythmMergeDrop);
    return true;
}

void CEventRhythmHelper::ResetHillTrace()
{
    // The trace box offers the recording's own traces, from the first.
    QSpinBox* trace = m_cHillValley.trace;
    // Changing the range or the value would emit valueChanged and start whatever is connected to
    // the box. With the signals blocked, the need for a new calculation is recorded by hand
    // through m_bRecalc.
    const QSignalBlocker block(trace);
    // The upper end is at least 1, so that without a document or traces the box holds the valid
    // range 1 to 1.
    trace->setRange(1, std::max(1, m_pDoc ? m_pDoc->GetNumTraces() : 1));
    trace->setValue(1);
    m_cHillValley.hills.m_bRecalc = true;
}

int CEventRhythmHelper::GetRhythmChan() const
{
    return m_pRhythmChanEdit->GetChan();
}
int CEventRhythmHelper::SourceChan() const
{
    return m_nSourceChan;
}

int CEventRhythmHelper::OutlierType() const
{
    for (int i = 0; i < 3; ++i)
        if (m_pOutlierType[std::size_t(i)]->isChecked()) return i;
    return 0;
}

// The controls are the only store of these settings. Each call reads them afresh, so take one copy
// and pass it along where several steps must agree, as UpdateEvents does.
cRhythmSettings CEventRhythmHelper::Settings() const
{
    cRhythmSettings s;
    s.trendMethod = m_pTrendMethod[1]->isChecked() ? 1 : 0;
    s.iterations = m_pIterations->value();
    s.halfWindow = m_pHalfWindow->value();
    s.fitOutlierMad = m_pFitOutlierMad->value();
    s.polyDegree = m_pPolyDegree->value();
    s.outlierMad = m_pOutlierMad->value();
    s.tag = m_pTag->isChecked() ? 1 : 0;
    return s;
}

// Dereferences m_pDoc, so a caller must first make sure there is a document. The channels, mode
// and settings are those of the moment of the call.
CRhythmFixer CEventRhythmHelper::Fixer()
{
    return CRhythmFixer(*m_pDoc, GetRhythmChan(), m_nSourceChan, Mode(), m_Model, Settings());
}

void CEventRhythmHelper::ViewActivated(ITraceView*)
{
    FollowActiveView();
}
// Changes the dialog makes itself are announced to it as well. m_bInUpdate holds back the reload
// while such a change is under way.
void CEventRhythmHelper::EventsChanged(ITraceView*)
{
    if (!m_bInUpdate) UpdateEvents();
}
void CEventRhythmHelper::CursorsChanged(ITraceView*)
{
    CursorMoved();
}

void CEventRhythmHelper::FollowActiveView()
{
    CSkelmora* active = GetActiveSkelmora();
    // Activating the same view again must not end a running scan or discard the hills, so nothing
    // is done.
    if (active == m_pView) return;
    // The scan is stopped while m_pView and m_pDoc still point to the view it was started on.
    StopScan();
    m_pView = active;
    m_pDoc = active ? active->GetDocument() : nullptr;
    // The hills were worked out from the previous document's trace and mean nothing in the new
    // one.
    m_cHillValley.hills.Clear();
    m_cHillValley.showHist->setChecked(false);
    if (m_pDoc) ResetHillTrace();
    UpdateEvents();
}

void CEventRhythmHelper::UpdateEvents()
{
    StopScan();
    for (CGraph* g :
         {static_cast<CGraph*>(m_pFreqGraph), static_cast<CGraph*>(m_pDurGraph), static_cast<CGraph*>(m_pHist)})
        g->SetCaption(QString());
    // The graphs hold pointers into the vectors of m_Model. The series must go before the model is
    // replaced or refilled, or a repaint could read freed memory.
    m_pFreqGraph->RemoveAllSeries();
    m_pDurGraph->RemoveAllSeries();
    m_fFitMetric = 0.0f;
    if (!m_pDoc) {
        // An empty model makes HasData false, so later calls such as RecomputeTrends return early
        // and do not work with events of a closed view.
        m_Model = CRhythmModel();
        for (CGraph* g :
             {static_cast<CGraph*>(m_pFreqGraph), static_cast<CGraph*>(m_pDurGraph), static_cast<CGraph*>(m_pHist)})
            g->SetCaption(QStringLiteral("No active view"));
        m_pHist->Clear();
        m_pAutofix->setEnabled(false);
        m_pScan->setEnabled(false);
        m_pCount->setText(QStringLiteral("0"));
        m_pFitMetric->setText(QStringLiteral("0"));
        return;
    }
    const int chan = GetRhythmChan();
    // The copy has to be taken before TagOutliers further down, which already changes the channel.
    // Taken later, it would hold the new tags and Cancel could not undo them.
    Snapshot(chan);
    m_cMergeDrop.count->setText(QString::number(m_pDoc->GetNumEvents(m_cMergeDrop.source->GetChan())));
    m_cPoisson.count->setText(QString::number(m_pDoc->GetNumEvents(m_cPoisson.source->GetChan())));
    m_pCount->setText(QString::number(m_pDoc->GetNumEvents(chan)));
    const cRhythmSettings s = Settings();
    // Two outcomes are kept apart: HasData tells whether there were enough events, and fitted
    // whether the trends could be calculated. With data but no fit, the message appears and the
    // points are still shown.
    const bool fitted = m_Model.Retrieve(*m_pDoc, chan, s);
    if (!m_Model.HasData()) {
        m_pFreqGraph->SetCaption(QStringLiteral("Too few events"));
        m_pDurGraph->SetCaption(QStringLiteral("Too few events"));
        // The hill heights do not come from the rhythm channel's events, so their histogram is
        // still loaded when that channel has too few.
        if (m_pHistType->currentIndex() >= kRhythmHillValleyHt) {
            LoadHistogram();
        } else {
            m_pHist->SetCaption(QStringLiteral("Too few events"));
            m_pHist->Clear();
        }
        m_pAutofix->setEnabled(false);
        m_pScan->setEnabled(false);
        m_pFitMetric->setText(QStringLiteral("0"));
        return;
    }
    if (!fitted) Host().MessageBox(kRhythmHalfWindowText, MB_ICONERROR);
    ShowSeries();
    LoadHistogram();
    // Merge/drop and Poisson derive the rhythm from a source channel and need events there for a
    // fix. Direct and Hill-valley do without one, so m_nSourceChan is not looked at for them.
    const bool canFix =
        Mode() == kRhythmDirect || Mode() == kRhythmHillValley || m_pDoc->GetNumEvents(m_nSourceChan) > 0;
    m_pAutofix->setEnabled(canFix);
    m_pScan->setEnabled(canFix);
    if (s.tag) {
        m_Model.TagOutliers(*m_pDoc, chan);
        if (m_pView) m_pView->update();
    }
    m_fFitMetric = CRhythmModel::FitMetric(*m_pDoc, chan, s);
    m_pFitMetric->setText(QString::number(double(m_fFitMetric), 'g', 6));
}

void CEventRhythmHelper::ShowSeries()
{
    m_pFreqGraph->RemoveAllSeries();
    m_pDurGraph->RemoveAllSeries();
    const CRhythmModel& m = m_Model;
    if (!m.HasData()) return;
    // A frequency belongs to the second event of its interval: times and frequencies from the second
    // event on; the frequency trends hold one value per interval.
    RhythmAddSeries(m_pFreqGraph, m.m_Times, m.m_Freq, 1, 1, 0, false);
    RhythmAddSeries(m_pDurGraph, m.m_Times, m.m_Dur, 0, 0, 0, false);
    // Without a trend line (a refused fit) only the points are drawn.
    RhythmAddSeries(m_pFreqGraph, m.m_Times, m.m_FreqFit, 1, 0, 0x0000FF, true);
    // A COLORREF is laid out as 0x00BBGGRR, so the fit is red and the limits are blue. With 5
    // events, m_Times[1..4] pairs with m_Freq[1..4] but with m_FreqUpper[0..3], hence the
    // different offsets.
    RhythmAddSeries(m_pFreqGraph, m.m_Times, m.m_FreqUpper, 1, 0, 0xFF0000, true);
    RhythmAddSeries(m_pFreqGraph, m.m_Times, m.m_FreqLower, 1, 0, 0xFF0000, true);
    RhythmAddSeries(m_pDurGraph, m.m_Times, m.m_DurFit, 0, 0, 0x0000FF, true);
    RhythmAddSeries(m_pDurGraph, m.m_Times, m.m_DurUpper, 0, 0, 0xFF0000, true);
    RhythmAddSeries(m_pDurGraph, m.m_Times, m.m_DurLower, 0, 0, 0xFF0000, true);
    m_pFreqGraph->update();
    m_pDurGraph->update();
}

// Refits the events already in the model. The duration trend is tried only if the frequency trend
// succeeded. The scan is stopped first because its outliers were found with the old limits.
void CEventRhythmHelper::RecomputeTrends()
{
    if (!m_pDoc || !m_Model.HasData()) return;
    StopScan();
    const cRhythmSettings s = Settings();
    // A refused fit keeps the previous trend line and limits.
    if (!m_Model.CalcFreqTrend(s) || !m_Model.CalcDurTrend(s)) Host().MessageBox(kRhythmHalfWindowText, MB_ICONERROR);
    // The fits rewrite the vectors the graphs point into, so the series are added again with the
    // current pointers and lengths.
    ShowSeries();
    m_fFitMetric = CRhythmModel::FitMetric(*m_pDoc, GetRhythmChan(), s);
    m_pFitMetric->setText(QString::number(double(m_fFitMetric), 'g', 6));
    if (s.tag) m_Model.TagOutliers(*m_pDoc, GetRhythmChan());
    if (m_pView) m_pView->update();
}

void CEventRhythmHelper::LoadHistogram()
{
    if (!m_pDoc) {
        m_pHist->SetCaption(QStringLiteral("No active view"));
        return;
    }
    // Removes a message left by an earlier call; the branches below set a new one where there is
    // nothing to draw.
    m_pHist->SetCaption(QString());
    const int type = m_pHistType->currentIndex();
    if (type >= kRhythmHillValleyHt) {
        if (Mode() == kRhythmHillValley) {
            DrawHillHist();
        } else {
            m_pHist->Clear();
            m_pHist->SetCaption(QStringLiteral("Only use in Hill-Valley analysis"));
        }
        return;
    }
    m_pHist->SetXLabel(QStringLiteral("Dur (ms)"));
    if (!m_Model.HasData()) {
        m_pHist->SetCaption(QStringLiteral("Too few events"));
        return;
    }
    const std::vector<double> v = m_Model.HistValues(type, *m_pDoc, GetRhythmChan());
    // The valarray constructor copies the values, so the local vector may go at the end of the
    // function.
    m_pHist->SetData(std::valarray<double>(v.data(), v.size()));
}

// Shows the setting that belongs to the current mode and histogram type as a cursor. Merge/drop
// with On-dur shows the minimum on-time, while Direct has no such setting and hides the cursor.
// For the hill heights the matching rel or abs button must also be checked.
void CEventRhythmHelper::SetHistCursor()
{
    const int type = m_pHistType->currentIndex();
    double pos = 0.0;
    bool show = true;
    if (Mode() == kRhythmMergeDrop && type == kRhythmOffDur)
        pos = double(m_cMergeDrop.minOff->GetFloatValue());
    else if (Mode() == kRhythmMergeDrop && type == kRhythmOnDur)
        pos = double(m_cMergeDrop.minOn->GetFloatValue());
    else if (Mode() == kRhythmMergeDrop && type == kRhythmPeriod)
        pos = m_cMergeDrop.estPeriod->value();
    else if (Mode() == kRhythmPoisson && type == kRhythmPeriod)
        pos = m_cPoisson.maxInterval->value();
    else if (Mode() == kRhythmHillValley && type == kRhythmHillValleyHt && m_cHillValley.rel->isChecked())
        pos = m_cHillValley.molehill->value();
    else if (Mode() == kRhythmHillValley && type == kRhythmAbsHillHt && m_cHillValley.abs->isChecked())
        pos = m_cHillValley.absThresh->value();
    else
        show = false;
    if (show) m_pHist->SetVertCursorPos(0, pos);
    m_pHist->SetVertCursorVisible(0, show);
    m_pHist->update();
}

void CEventRhythmHelper::OnSourceMode(int mode)
{
    StopScan();
    m_nSource = mode;
    m_pSource[std::size_t(mode)]->setChecked(true);
    // Direct has no settings page. For the other modes the mode number is also the page index, so
    // the pages must be built in the same order.
    m_pPages->setVisible(mode != kRhythmDirect);
    if (mode != kRhythmDirect) m_pPages->setCurrentIndex(mode);
    // Poisson and Direct keep Period. The other two modes replace it with the histogram on which
    // their own threshold can be dragged.
    int type = kRhythmPeriod;
    if (mode == kRhythmMergeDrop) {
        m_nSourceChan = m_cMergeDrop.source->GetChan();
        type = kRhythmOffDur;
    } else if (mode == kRhythmPoisson) {
        m_nSourceChan = m_cPoisson.source->GetChan();
    } else if (mode == kRhythmHillValley) {
        type = m_cHillValley.rel->isChecked() ? kRhythmHillValleyHt : kRhythmAbsHillHt;
    }
    m_pHistType->setCurrentIndex(type);
    LoadHistogram();
    SetHistCursor();
}

void CEventRhythmHelper::OnInfo()
{
    if (!m_pView) {
        Host().MessageBox(kRhythmNoViewText);
        return;
    }
    Host().ShowReport("Rhythm analysis helper", m_Model.InfoText(Settings()), kRhythmInfoTabWidth);
}

// ---- Cancel and OK ----

void CEventRhythmHelper::Snapshot(int chan)
{
    // The copies are stored by channel number alone, which says nothing about the document. They
    // are dropped on a change of document so that they cannot be written into another recording.
    if (m_pSnapshotDoc != m_pDoc) {
        m_Snapshots.clear();
        m_pSnapshotDoc = m_pDoc;
    }
    // Only the first visit to a channel makes a copy. Going from channel 5 to 6 and back to 5
    // keeps the first copy of 5, so Cancel returns to the state before the work and not to one in
    // between.
    if (!m_pDoc || chan < 0 || m_Snapshots.count(chan)) return;
    auto copy = std::make_unique<CEventChan>();
    copy->Copy(*m_pDoc->GetEventChan(chan));
    m_Snapshots[chan] = std::move(copy);
}

void CEventRhythmHelper::RestoreSnapshots()
{
    if (!m_pDoc || m_pSnapshotDoc != m_pDoc) return;
    bool changed = false;
    for (auto& [chan, copy] : m_Snapshots) {
        CEventChan& ch = *m_pDoc->GetEventChan(chan);
        // Starts, ends and tags are compared first, so a channel that was only looked at is not
        // rewritten and causes no notification.
        bool same = ch.GetNumEvents() == copy->GetNumEvents();
        for (int i = 0; same && i < ch.GetNumEvents(); ++i)
            same = ch.GetEventStart(i) == copy->GetEventStart(i) && ch.GetEventEnd(i) == copy->GetEventEnd(i) &&
                   ch.GetEventTag(i) == copy->GetEventTag(i);
        if (same) continue;
        // The restore must stand to the left of the ||. With changed first, short-circuiting would
        // skip every channel after the first one restored.
        changed = (ch.Reset() && ch.Copy(*copy)) || changed;
    }
    m_Snapshots.clear();
    if (changed) {
        // The notification would otherwise lead through EventsChanged to UpdateEvents, which would
        // take new snapshots and tag the outliers again in the channels just restored.
        m_bInUpdate = true;
        m_pDoc->OnEventChansChanged();
        m_bInUpdate = false;
    }
}

// Shared by OK and Cancel. Unregistering before the dialog closes stops notifications from views
// from reaching it while it waits to be deleted.
void CEventRhythmHelper::Finish()
{
    StopScan();
    AnalysisWindows().Unregister(this);
}

// The events and tags stay as they are now. The snapshots are not used and are freed with the
// dialog.
void CEventRhythmHelper::accept()
{
    Finish();
    CExTooltipDialog::accept();
}

// Escape and the window's close button also end here, as QDialog sends both to reject, so they
// undo the changes just as Cancel does.
void CEventRhythmHelper::reject()
{
    Finish();
    // The rhythm channels go back to what they held before the helper worked on them.
    RestoreSnapshots();
    CExTooltipDialog::reject();
}
