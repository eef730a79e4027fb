/*
 * Lets the user set up burst detection on an event channel, with the method, limits and filters
 * beside a histogram of the region's intervals. A cursor in the histogram stands for the maximum
 * in-burst interval, which can be typed, dragged or taken from a percentile; each way updates the
 * shared settings and then the other displays. Handlers read the controls with UpdateData(true)
 * before using the settings and show changes with UpdateData(false). RetrieveData lets the base
 * collect the region's events, then fills m_Intervals, in log10 if chosen, for the graph. Analyse
 * checks the input and passes on to the base's apply step.
 */
#include "events/analysis/EventBurstDetect.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventCollation.h"
#include "events/edit/EventBurstDetectSettings.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "platform/Host.h"
#include "view/RadioIndex.h"

namespace {
// One edit serves two meanings, depending on the method; EnableByMethod swaps these tips together
// with the label.
const char* const kBurstTipSurprise =
    "Maximum interval that could possibly be within a burst detected by Poisson or rank surprise method";
const char* const kBurstTipManual = "Maximum interval that will trigger the start of a burst detected manually";
}   // namespace

// The settings object created here is what Settings() later casts to, so its type must stay
// CEventBurstDetectSettings or a class derived from it.
CEventBurstDetect::CEventBurstDetect(QWidget* parent)
    : CEventAnalRgnBase(std::make_unique<CEventBurstDetectSettings>(), EAnalysisWnd::EventBurstDetect, parent)
{
    setWindowTitle(tr("Burst Detect"));
    auto* top = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    top->addLayout(layout);
    layout->addLayout(AddChannelControls(tr("Source chan"), tr("Source 2"), tr("Burst chan")));
    layout->addWidget(CreateRegionBox());
    auto* methods = new QHBoxLayout;
    // One exclusive choice of its own: the dialog's other radios share its parent.
    FormRadios(*this, this, m_pMethod, {"Poisson", "Rank", "Manual"},
               {"Use Poisson surprise method", "Use Rank surprise method", "Use Manual method"}, methods);
    for (int i = 0; i < 3; ++i) {
        connect(m_pMethod[i], &QRadioButton::clicked, this, [this] {
            // EnableByMethod looks at the settings and not at the radios, so the new choice has to
            // be read first.
            UpdateData(true);
            EnableByMethod();
        });
    }
    layout->addLayout(methods);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds a labelled edit in the next grid row and moves row on; the label is returned so that it
    // can be greyed together with its edit.
    auto edit = [&](CEditEnter*& e, const QString& text) {
        e = new CEditEnter(this);
        auto* label = new QLabel(text, this);
        grid->addWidget(label, row, 0);
        grid->addWidget(e, row++, 1);
        return label;
    };
    QLabel* surpriseLabel = edit(m_pSurpriseEdit, tr("Surprise value"));
    edit(m_pPercentileEdit, tr("In-burst interval %tile"));
    m_pSetButton = new QPushButton(tr("Set"), this);
    // The helper has already moved row on: the percentile edit went into row 1 and row is now 2,
    // so row - 1 puts the button beside that edit.
    grid->addWidget(m_pSetButton, row - 1, 2);
    m_pMaxLabel = edit(m_pMaxInBurstEdit, tr("Max in-burst interval (ms)"));
    QLabel* contLabel = edit(m_pMaxContinuingEdit, tr("Max continuing in-burst interval (ms)"));
    auto* filtersLabel = new QLabel(tr("Filters"), this);
    grid->addWidget(filtersLabel, row++, 0);
    QLabel* l1 = edit(m_pMinInterBurstEdit, tr("Min inter-burst interval (ms)"));
    QLabel* l2 = edit(m_pMinDurationEdit, tr("Min burst duration (ms)"));
    QLabel* l3 = edit(m_pMinCountEdit, tr("Min event count"));
    m_pFilterCheck = new QCheckBox(tr("Filter"), this);
    m_pLogCheck = new QCheckBox(tr("Log intervals"), this);
    m_pRetrieveButton = new QPushButton(tr("Retrieve"), this);
    grid->addWidget(m_pFilterCheck, row, 0);
    grid->addWidget(m_pLogCheck, row, 1);
    grid->addWidget(m_pRetrieveButton, row++, 2);
    layout->addLayout(grid);
    layout->addLayout(CreateApplyButtonRow());
    m_pApplyButton->setText(tr("Analyse"));

    auto* right = new QVBoxLayout;
    m_pGraph = new CHistCursorsCurves(this);
    m_pGraph->setMinimumSize(320, 220);
    right->addWidget(m_pGraph, 1);
    auto* histRow = new QHBoxLayout;
    histRow->addWidget(new QLabel(tr("Bin num"), this));
    m_pBinsEdit = new CNumericEditWithSpin(this);
    m_pBinsEdit->setObjectName(QStringLiteral("binNum"));
    histRow->addWidget(m_pBinsEdit);
    histRow->addWidget(new QLabel(tr("Autoscale"), this));
    m_pAutoYCheck = new QCheckBox(tr("Y"), this);
    m_pAutoXCheck = new QCheckBox(tr("X"), this);
    histRow->addWidget(m_pAutoYCheck);
    histRow->addWidget(m_pAutoXCheck);
    histRow->addWidget(new QLabel(tr("X"), this));
    m_pXReadout = new QLineEdit(this);
    m_pXReadout->setReadOnly(true);
    m_pXReadout->setObjectName(QStringLiteral("xReadout"));
    histRow->addWidget(m_pXReadout);
    right->addLayout(histRow);
    top->addLayout(right, 1);

    // Widgets in a group are enabled or greyed together by EnableByMethod. The percentile, Set and
    // the maximum in-burst edit are in no group because they serve every method. A new label must
    // join the group of its edit, or it stays active alone.
    m_SurpriseOnly = {surpriseLabel, m_pSurpriseEdit, m_pRetrieveButton, m_pFilterCheck};
    m_ManualOnly = {contLabel, m_pMaxContinuingEdit};
    m_Filters = {filtersLabel, l1, l2, l3, m_pMinInterBurstEdit, m_pMinDurationEdit, m_pMinCountEdit};

    connect(m_pFilterCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        EnableByMethod();
    });
    connect(m_pSetButton, &QPushButton::clicked, this, [this] { OnBnClickedSet(); });
    connect(m_pRetrieveButton, &QPushButton::clicked, this, [this] { OnBnClickedRetrieve(); });
    connect(m_pLogCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        // The scale of the axis changes, so the intervals are rebuilt first and the cursor is then
        // moved to the same interval in the new units: 100 ms stands at 100 on the linear axis and
        // at 2 on the log axis.
        RetrieveData(kRetrieveView);
        SetCursorFromMaxInterval();
    });
    connect(m_pAutoYCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetAutoScaleY(Settings().m_AutoScaleY);
    });
    connect(m_pAutoXCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_pGraph->SetAutoScaleX(Settings().m_AutoScaleX, 1);
    });
    connect(m_pMaxInBurstEdit, &CEditEnter::KillFocus, this, [this] {
        CEventBurstDetectSettings& s = Settings();
        // The old value is kept because UpdateData overwrites it, and just leaving the field must
        // not count as a change. With a maximum of 20 and a continuing limit of 35, leaving the
        // field at 20 keeps the 35, while typing 25 sets both to 25 and ends the link to the
        // percentile.
        const float old = s.m_MaxInBurst;
        if (!UpdateData(true)) return;
        if (std::fabs(s.m_MaxInBurst - old) >= 1e-7f) {
            s.m_FromPercentile = false;
            SetCursorFromMaxInterval();
            s.m_MaxContinuing = s.m_MaxInBurst;
            UpdateData(false);
        }
    });
    // When the graph asks for its data it gets the stored intervals again, already in log10 if
    // that is on, so they must not be converted a second time.
    connect(m_pGraph, &CHist::FeedHistogram, this, [this](CHist*) { m_pGraph->SetData(m_Intervals); });
    connect(m_pGraph, &CHistWithCursors::HistLineDragged, this, [this](int index) {
        // The line index counts from 1 while cursor positions count from 0: index 1 is the
        // maximum-interval cursor at position 0. Lower indexes are ignored.
        if (index >= 1) OnHistCursorMoved(m_pGraph->GetVertCursorPos(index - 1));
    });
    connect(m_pBinsEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        Settings().m_NumBins = m_pBinsEdit->GetIntValue();
        m_pGraph->SetNumBins(Settings().m_NumBins, true);
    });
    connect(m_pGraph, &CGraph::GraphMousePos, this, [this](CGraph*, CPoint p) {
        double x = m_pGraph->ClientToData(p).first;
        // The log axis holds exponents, so the read-out converts back to milliseconds: 1.5 shows
        // as 31.623.
        if (Settings().m_LogIntervals) x = std::pow(10.0, x);
        m_pXReadout->setText(QString::number(x, 'f', 3));
    });
}

CEventBurstDetectSettings& CEventBurstDetect::Settings() const
{
    // The cast is unchecked and relies on the constructor having handed this settings type to the
    // base.
    return static_cast<CEventBurstDetectSettings&>(EventSettings());
}

// Sets up the graph in steps that depend on each other: limits and bins, then the stored
// configuration, then the data, and last the cursor.
bool CEventBurstDetect::OnInitDialog()
{
    CEventAnalRgnBase::OnInitDialog();
    CEventBurstDetectSettings& s = Settings();
    AddToolTip(m_pSurpriseEdit, tr("Enter minimum Poisson surprise value for burst detection."));
    AddToolTip(m_pRetrieveButton, tr("Retrieve parameters for Poisson surprise from existing event channel."));
    if (m_pApplyButton) AddToolTip(m_pApplyButton, tr("Initiate Poisson surprise burst analysis."));
    AddToolTip(m_pSetButton, tr("Set the maximum in-burst interval to the specified percentile"));
    AddToolTip(m_pMaxContinuingEdit, tr("Maximum interval allowed within a burst detected manually"));
    AddToolTip(m_pMinInterBurstEdit, tr("Minimum inter-burst interval; bursts closer together are merged"));
    AddToolTip(m_pMinDurationEdit, tr("Minimum burst duration; shorter bursts are eliminated"));
    AddToolTip(m_pMinCountEdit, tr("Minimum number of source events within a burst; bursts with fewer are eliminated"));
    AddToolTip(m_pXReadout, tr("Shows mouse X location in parameter units."));
    if (IsBatchMode() && m_pApplyButton) m_pApplyButton->setEnabled(false);
    m_pBinsEdit->InitInt(5, 50, 1, QStringLiteral("%2d"), s.m_NumBins);
    m_pGraph->SetAutoScaleX(s.m_AutoScaleX, 0);
    m_pGraph->SetYMin(0.0);
    m_pGraph->LockYMin(1);
    m_pGraph->SetAutoScaleY(s.m_AutoScaleY);
    m_pGraph->SetNumBins(s.m_NumBins, false);
    m_pGraph->SetYLabel(tr("count"));
    // Loading may change the settings, so it comes before the method, the histogram and the cursor
    // are set from them. The bin control was initialised earlier and is therefore set again in the
    // next line.
    LoadPendingConfig();
    m_pBinsEdit->SetIntValue(s.m_NumBins, true);
    EnableByMethod();
    RetrieveData(kRetrieveView);
    // SetCursorFromMaxInterval does nothing while the graph has no cursor, so the cursor is first
    // added at 0 and then moved to the maximum.
    m_pGraph->AddVertCursor(0.0, 0x0000FF, 0, 1, true);
    SetCursorFromMaxInterval();
    return true;
}

// Serves both directions: UpdateData(true) reads the controls into the settings and
// UpdateData(false) writes them back. Each range check directly follows the transfer of its own
// value, as in MFC, where a failed check refers to the control just exchanged.
void CEventBurstDetect::DoDataExchange(CDataExchange* pDX)
{
    CEventAnalRgnBase::DoDataExchange(pDX);
    CEventBurstDetectSettings& s = Settings();
    DDX_Text(pDX, m_pSurpriseEdit, s.m_Surprise);
    DDV_MinMaxFloat(pDX, m_pSurpriseEdit, s.m_Surprise, 0.0f, 1000.0f);
    DDX_RadioIndex(pDX, m_pMethod, 3, s.m_Method);
    DDX_Text(pDX, m_pPercentileEdit, s.m_Percentile);
    DDV_MinMaxFloat(pDX, m_pPercentileEdit, s.m_Percentile, 0.0f, 100.0f);
    DDX_Text(pDX, m_pMaxInBurstEdit, s.m_MaxInBurst);
    // The upper bound is the largest float, so in effect this check just refuses negative
    // intervals; the three interval and duration limits below work alike.
    DDV_MinMaxFloat(pDX, m_pMaxInBurstEdit, s.m_MaxInBurst, 0.0f, 3.4028235e38f);
    DDX_Text(pDX, m_pMaxContinuingEdit, s.m_MaxContinuing);
    DDV_MinMaxFloat(pDX, m_pMaxContinuingEdit, s.m_MaxContinuing, 0.0f, 3.4028235e38f);
    DDX_Text(pDX, m_pMinInterBurstEdit, s.m_MinInterBurst);
    DDV_MinMaxFloat(pDX, m_pMinInterBurstEdit, s.m_MinInterBurst, 0.0f, 3.4028235e38f);
    DDX_Text(pDX, m_pMinDurationEdit, s.m_MinDuration);
    DDV_MinMaxFloat(pDX, m_pMinDurationEdit, s.m_MinDuration, 0.0f, 3.4028235e38f);
    DDX_Text(pDX, m_pMinCountEdit, s.m_MinEventCount);
    // A burst needs at least one interval, hence two events.
    DDV_MinMaxInt(pDX, m_pMinCountEdit, s.m_MinEventCount, 2, INT_MAX);
    DDX_Check(pDX, m_pFilterCheck, s.m_Filter);
    DDX_Check(pDX, m_pLogCheck, s.m_LogIntervals);
    DDX_Check(pDX, m_pAutoYCheck, s.m_AutoScaleY);
    DDX_Check(pDX, m_pAutoXCheck, s.m_AutoScaleX);
}

// Works from the settings, so callers bring them up to date first. It must run after every change
// of the method or the Filter box, whether by click, loaded configuration or retrieval.
void CEventBurstDetect::EnableByMethod()
{
    const CEventBurstDetectSettings& s = Settings();
    const bool surprise = s.m_Method != CEventBurstDetectSettings::kManual;
    for (QWidget* w : m_SurpriseOnly) w->setEnabled(surprise);
    for (QWidget* w : m_ManualOnly) w->setEnabled(!surprise);
    // The manual method has its filter fields active whatever the Filter box says; the surprise
    // methods need the box ticked. Poisson with Filter off greys them, Manual with Filter off does
    // not.
    for (QWidget* w : m_Filters) w->setEnabled(!surprise || s.m_Filter);
    m_pMaxLabel->setText(surprise ? tr("Max in-burst interval (ms)") : tr("Max start interval (ms)"));
    m_pMaxInBurstEdit->setToolTip(QString::fromLatin1(surprise ? kBurstTipSurprise : kBurstTipManual));
}

std::vector<float> CEventBurstDetect::RegionIntervals() const
{
    std::vector<float> v;
    CollateEventData(10, GetEventBlock(), v);
    // NaN entries stand for no usable interval. They would upset the size test and the percentile
    // index, and nth_element needs values that can be ordered.
    v.erase(std::remove_if(v.begin(), v.end(), [](float x) { return std::isnan(x); }), v.end());
    return v;
}

// The base goes first because the intervals come from the event block it refreshes.
void CEventBurstDetect::RetrieveData(int reason)
{
    CEventAnalRgnBase::RetrieveData(reason);
    // The graph is created late in the constructor, so a call before that ends after the base's
    // part.
    if (!m_pGraph) return;
    // Cleared before the document test, so that a window without a document does not keep feeding
    // the graph the intervals of the last one.
    m_Intervals.clear();
    if (!GetDoc()) {
        m_pGraph->Clear();
        m_pGraph->SetCaption(tr("No active view"));
        return;
    }
    const bool log = Settings().m_LogIntervals != 0;
    m_pGraph->SetCaption(QString());
    m_pGraph->SetXLabel(log ? tr("log interval (ms)") : tr("interval (ms)"));
    m_pGraph->SetXDecimals(-1);
    m_Intervals = RegionIntervals();
    if (log) {
        // Zero and negative values have no finite logarithm, so they go before the conversion. The
        // intervals 0, 10 and 100 bring up the message and leave 1 and 2 for the graph; without a
        // dropped value no message appears.
        const auto end = std::remove_if(m_Intervals.begin(), m_Intervals.end(), [](float x) { return x <= 0.0f; });
        const bool removed = end != m_Intervals.end();
        m_Intervals.erase(end, m_Intervals.end());
        if (removed)
            Host().MessageBox("Bins whose range is <= 0 will be discarded in the Log(X) display mode.",
                              MB_OK | MB_ICONEXCLAMATION);
        for (float& x : m_Intervals) x = std::log10(x);
        m_pGraph->SetXDecimals(2);
    }
    m_pGraph->SetData(m_Intervals);
}

// Carries the maximum from the settings to the graph, in the units of the axis: 50 ms stands at
// 50, or at about 1.7 with log intervals. OnHistCursorMoved is the way back.
void CEventBurstDetect::SetCursorFromMaxInterval()
{
    if (!m_pGraph || m_pGraph->GetNumVertCursors() == 0) return;
    const double v = Settings().m_MaxInBurst;
    m_pGraph->SetVertCursorPos(0, Settings().m_LogIntervals ? std::log10(v) : v);
}

void CEventBurstDetect::OnHistCursorMoved(double position)
{
    CEventBurstDetectSettings& s = Settings();
    // The position comes in axis units: on the log axis 2 means 100 ms, and -1 is a valid 0.1 ms.
    const double v = s.m_LogIntervals ? std::pow(10.0, position) : position;
    s.m_MaxInBurst = float(std::max(0.0, v));
    s.m_MaxContinuing = s.m_MaxInBurst;
    // Negative positions make no sense on the linear axis alone: a drag to -5 stores 0, and the
    // cursor is put back to 0 to agree with it.
    if (position < 0.0 && !s.m_LogIntervals) m_pGraph->SetVertCursorPos(0, 0.0);
    UpdateData(false);
}

void CEventBurstDetect::OnBnClickedSet()
{
    if (!UpdateData(true)) return;
    CEventBurstDetectSettings& s = Settings();
    // Too few events in the block stops with a message, while too few usable intervals further
    // down just changes the caption. Both leave the settings' maximum as it was.
    if (GetEventBlock().GetNumEvs1() < 2) {
        Host().MessageBox("You need at least 2 events in the source channel", MB_OK | MB_ICONSTOP);
        return;
    }
    // Collects the intervals afresh and not from m_Intervals, which may hold logarithms; the
    // maximum is kept in milliseconds. The copy may also be reordered freely.
    std::vector<float> v = RegionIntervals();
    if (v.size() < 3) {
        m_pGraph->SetCaption(tr("Not enough events within the analysis region"));
        return;
    }
    m_pGraph->SetCaption(QString());
    // The percentile 100 would index one past the last interval: it takes the largest.
    const std::size_t k = std::min(v.size() - 1, std::size_t(std::floor(double(v.size()) * s.m_Percentile / 100.0)));
    // Puts the value that belongs at index k there without sorting the rest. With 40 intervals and
    // a percentile of 90, k is 36, so the maximum becomes the 37th smallest interval.
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    s.m_MaxInBurst = s.m_MaxContinuing = v[k];
    UpdateData(false);
    SetCursorFromMaxInterval();
    // Marks the maximum as taken from the percentile, until a different value is typed into its
    // edit.
    s.m_FromPercentile = true;
}

// Takes the parameters stored with the burst channel back into the dialog, so that an earlier
// detection can be looked at or repeated.
void CEventBurstDetect::OnBnClickedRetrieve()
{
    CDataDoc* doc = GetDoc();
    if (!doc) {
        Host().MessageBox("No active view or document", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The destination channel is read from the settings below, so the controls are taken over
    // first.
    UpdateData(true);
    CEventBurstDetectSettings& s = Settings();
    const int dest = s.GetDestChan();
    if (dest < 0) return;
    const CEventChan& ch = *doc->GetEventChan(dest);
    s.m_Surprise = float(ch.GetDetection().m_SurpriseThreshold);
    const int source = ch.GetDetection().m_SourceChan;
    // The stored source is taken if it is a valid channel number and differs from the burst
    // channel; otherwise the present source stays.
    if (source >= 0 && source < kMaxEventChans && source != dest) s.m_SourceChan = source;
    // Type 5 selects Poisson and type 6 Rank; any other type leaves the method as chosen.
    if (ch.GetType() == 5)
        s.m_Method = CEventBurstDetectSettings::kPoisson;
    else if (ch.GetType() == 6)
        s.m_Method = CEventBurstDetectSettings::kRank;
    // The controls are filled before the histogram is rebuilt, so that both show the retrieved
    // source.
    UpdateData(false);
    EnableByMethod();
    RetrieveData(kRetrieveEventChans);   // the histogram follows the source channel taken back
}

void CEventBurstDetect::accept()
{
    // Modeless, OK only closes the window: the detection runs from "Analyse" alone.
    if (isModal())
        CEventAnalRgnBase::accept();
    else
        reject();
}

void CEventBurstDetect::OnBnClickedApply()
{
    if (!GetDoc()) {
        Host().MessageBox("No active view or document", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The controls are read before the channels are checked, and a value that fails its range
    // check ends the call before CheckChannels runs.
    if (!UpdateData(true) || !CheckChannels()) return;
    // The range check accepts 0, so a maximum that has not been set is caught here, before the
    // base's apply step.
    if (Settings().m_MaxInBurst == 0.0f) {
        Host().MessageBox(
            "Please set the maximum interval you expect to occur within a burst to some reasonable value.",
            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CEventAnalRgnBase::OnBnClickedApply();
}
