/*
 * Lets the user tune a search for regular event intervals against a graph, then runs the
 * detection. Controls and settings meet in DoDataExchange, and UpdatePreview turns the source
 * channel's events into intervals, a rolling mean and a rolling CV drawn against time. The CV
 * limit is both an edit box and a draggable line on the second axis, and a handler on each side
 * keeps the two in step. Navigation sets the graph's time range before it redraws. Analyse reads
 * the form, runs the detection, then refreshes the window from the document.
 */
#include "events/detect/EventRhythmDetect.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

#include "doc/DataDoc.h"
#include "events/edit/EventOperationRunner.h"
#include "graphs/XYGraph.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "numerics/ProcessErrors.h"
#include "view/Skelmora.h"

namespace {
// COLORREF keeps red in the low byte, so these are red for the intervals, blue for the mean and
// CV, and magenta for the limit line.
constexpr COLORREF kRhythmIntervalColour = 0x0000FF;
constexpr COLORREF kRhythmStatsColour = 0xFF0000;
constexpr COLORREF kRhythmCVLineColour = 0xFF00FF;
}   // namespace

// The settings go to the base before any control is built, so the body can already read Settings()
// for the graph's starting values.
CEventRhythmDetect::CEventRhythmDetect(CDataDoc* doc, QWidget* parent)
    : CEventWndBaseDlg(std::make_unique<CEventRhythmDetectSettings>(), EAnalysisWnd::EventRhythmDetect, parent)
{
    setWindowTitle(tr("Rhythm Detect"));
    SetHideCancel(true);
    SetStaysOpen();
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    left->addLayout(AddChannelControls(QStringLiteral("Source chan"), QStringLiteral("Rhythm chan")));
    left->addWidget(CreateRegionBox());
    auto* box = new QGroupBox(tr("Regularity"), this);
    auto* grid = new QGridLayout(box);
    m_pWindow = new CNumericEditWithSpin(box);
    m_pUseRegularity = new QCheckBox(tr("Use regularity detection"), box);
    m_pUseRegularity->setChecked(true);
    // The box stays ticked and disabled and is absent from DoDataExchange: the regularity search
    // is a fixed part of the detection, not a choice.
    m_pUseRegularity->setEnabled(false);
    m_pMaxCV = new CEditEnter(box);
    m_pUseLimits = new QCheckBox(tr("Use interval limits"), box);
    m_pResetStats = new QCheckBox(tr("Reset rhythm stats"), box);
    m_pSDMult = new CEditEnter(box);
    m_pMinCycles = new CEditEnter(box);
    m_pIntervalMax = new QLineEdit(box);
    m_pIntervalMin = new QLineEdit(box);
    // The two interval limits are results that Analyse fills in, not input.
    m_pIntervalMax->setReadOnly(true);
    m_pIntervalMin->setReadOnly(true);
    m_pMergeGaps = new QCheckBox(tr("Merge gaps"), box);
    m_pAllowedGap = new CEditEnter(box);
    m_pAutoscale = new QCheckBox(tr("Autoscl Y"), box);
    int row = 0;
    // Puts a label and its control on the current row and moves on to the next. Check boxes span
    // both columns, so they are added directly and advance the row themselves.
    const auto add = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, box), row, 0);
        grid->addWidget(w, row++, 1);
    };
    grid->addWidget(m_pUseRegularity, row++, 0, 1, 2);
    add(tr("Min interval count"), m_pWindow);
    add(tr("Max coeff var"), m_pMaxCV);
    grid->addWidget(m_pUseLimits, row++, 0, 1, 2);
    grid->addWidget(m_pResetStats, row++, 0, 1, 2);
    add(tr("Allowed SD mult"), m_pSDMult);
    add(tr("Min cycle count"), m_pMinCycles);
    add(tr("Interval limits: Max "), m_pIntervalMax);
    add(tr("Min"), m_pIntervalMin);
    grid->addWidget(m_pMergeGaps, row++, 0, 1, 2);
    add(tr("Allow gap (as mult of mean)"), m_pAllowedGap);
    grid->addWidget(m_pAutoscale, row++, 0, 1, 2);
    left->addWidget(box);
    left->addStretch();
    // The clicked signal comes from the user's action and not from setChecked, so ticking a box
    // from code does not run these handlers.
    for (QCheckBox* c : {m_pUseLimits, m_pResetStats, m_pMergeGaps})
        connect(c, &QCheckBox::clicked, this, [this] { UpdateControlStates(); });
    // The window length changes the rolling mean and CV, so they are computed again; a refused
    // value leaves the drawn curves in place.
    connect(m_pWindow, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        if (Read()) UpdatePreview();
    });
    // The curves do not depend on the CV limit, so it is enough to move the line.
    connect(m_pMaxCV, &CEditEnter::KillFocus, this, [this] {
        if (!Read()) return;
        m_pGraph->SetY2HorzCursorPos(0, Settings().m_fMaxCV);
        m_pGraph->update();
    });
    connect(m_pAutoscale, &QCheckBox::clicked, this, [this] {
        if (!Read()) return;
        m_pGraph->SetAutoScaleY(Settings().m_bAutoscale);
        m_pGraph->SetAutoScaleY2(Settings().m_bAutoscale);
    });

    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    m_pGraph = new CXYGraph(this);
    m_pGraph->setMinimumSize(360, 240);
    m_pGraph->SetHasY2Axis(1);
    m_pGraph->SetXLabel(QStringLiteral("Time"));
    m_pGraph->SetYLabel(QStringLiteral("Interval"));
    m_pGraph->SetY2Label(QStringLiteral("CV"));
    m_pGraph->SetYMin(0);
    m_pGraph->LockYMin(1);
    m_pGraph->SetY2Min(0);
    m_pGraph->LockY2Min(1);
    // The line's travel, 0 to 10, equals the range DoDataExchange accepts for the CV limit. Change
    // both together, or a dragged value could be refused at the next read.
    m_pGraph->SetHorzCursorLimits(10.0f, 0.0f, true);
    // The limit line is the one cursor added here, and the handlers reach it as index 0.
    m_pGraph->AddCursor(false, Settings().m_fMaxCV, kRhythmCVLineColour, 0, 1, true, true, true);
    // "Autoscl Y" starts ticked: both axes follow the intervals and CVs from the first preview.
    m_pGraph->SetAutoScaleY(Settings().m_bAutoscale);
    m_pGraph->SetAutoScaleY2(Settings().m_bAutoscale);
    // Only moves on the second axis concern the CV limit. The new position goes into the settings
    // first, because UpdateData(false) fills the form from them.
    connect(m_pGraph, &CGraph::GraphVCursor2Moved, this, [this](int, CDragLine*, bool second) {
        if (!second) return;
        Settings().m_fMaxCV = m_pGraph->GetY2HorzCursorPos(0);
        UpdateData(false);
    });
    connect(m_pGraph, &CGraph::GraphMousePos, this, [this](CGraph*, CPoint p) {
        double x = 0, y = 0, y2 = 0;
        m_pGraph->ClientToDataWithY2(&p, &x, &y, &y2);
        m_pMouse[0]->setText(QString::number(x, 'f', 3));
        m_pMouse[1]->setText(QString::number(y, 'f', 3));
        m_pMouse[2]->setText(QString::number(y2, 'f', 3));
    });
    connect(m_pGraph, &CGraph::GraphMouseLeave, this, [this](CGraph*) {
        for (QLineEdit* e : m_pMouse) e->clear();
    });
    right->addWidget(m_pGraph, 1);
    auto* readout = new QHBoxLayout;
    const QString readTexts[3] = {tr("Time"), tr("Interval"), tr("CV")};
    for (int i = 0; i < 3; ++i) {
        m_pMouse[i] = new QLineEdit(this);
        m_pMouse[i]->setReadOnly(true);
        readout->addWidget(new QLabel(readTexts[i], this));
        readout->addWidget(m_pMouse[i]);
    }
    right->addLayout(readout);
    auto* nav = new QHBoxLayout;
    const char* navTexts[10] = {"Match view", "><", "<>", "|<>|", "|<<", "<<", "<", ">", ">>", ">>|"};
    // The button's position is what OnNavigate switches on, so the order of the texts must match
    // its cases. It is captured by value because the loop variable is gone when a click arrives.
    for (int i = 0; i < 10; ++i) {
        m_pNav[i] = new QPushButton(QString::fromLatin1(navTexts[i]), this);
        nav->addWidget(m_pNav[i]);
        connect(m_pNav[i], &QPushButton::clicked, this, [this, i] { OnNavigate(i); });
    }
    right->addLayout(nav);
    m_pAnalyseButton = new QPushButton(tr("Analyse"), this);
    connect(m_pAnalyseButton, &QPushButton::clicked, this, &CEventRhythmDetect::OnBnClickedAnalyse);
    right->addWidget(m_pAnalyseButton);
    right->addLayout(CreateBatchButtonRow());
    // Comes after the graph is built, since UpdatePreview and SetGraphRange use m_pGraph without a
    // null test.
    UseDocument(doc);
}

CEventRhythmDetect::~CEventRhythmDetect() = default;

CEventRhythmDetectSettings& CEventRhythmDetect::Settings() const
{
    return static_cast<CEventRhythmDetectSettings&>(EventSettings());
}

bool CEventRhythmDetect::OnInitDialog()
{
    CEventWndBaseDlg::OnInitDialog();
    // The spin allows up to INT_MAX, but the limit of 99999 in DoDataExchange decides when the
    // form is read.
    m_pWindow->InitInt(2, INT_MAX, 1, QStringLiteral("%d"), Settings().m_nWindow);
    AddToolTip(m_pWindow, tr("Interval count in rolling sample search for cycle period regularity"));
    AddToolTip(m_pMaxCV, tr("Maximum allowed coefficient of variation (s.d./mean) in initial search for cycle period "
                            "regularity"));
    AddToolTip(m_pUseLimits, tr("Check to search for short regions of rhythmicity in the gaps between the episodes "
                                "detected in the first pass"));
    AddToolTip(m_pResetStats, tr("Check to measure mean period locally as opposed to globally"));
    AddToolTip(
        m_pSDMult,
        tr("Set allowed variation in cycle period of short rhythmic episodes as multiple of s.d. of long episodes"));
    AddToolTip(m_pMinCycles, tr("Minimum number of cycles needed to be recognized as an episode of rhythm"));
    AddToolTip(m_pMergeGaps, tr("Merge episodes separated by a relatively short gap"));
    AddToolTip(m_pAllowedGap, tr("Close gaps up to this multiple of the local mean period"));
    LoadPendingConfig();
    // The form must be filled after the pending configuration is loaded and before
    // UpdateControlStates, which reads the form back and would otherwise replace the settings with
    // what the controls held before.
    UpdateData(false);
    UpdateControlStates();
    MatchView();
    UpdatePreview();
    return true;
}

void CEventRhythmDetect::DoDataExchange(CDataExchange* pDX)
{
    CEventWndBaseDlg::DoDataExchange(pDX);
    CEventRhythmDetectSettings& s = Settings();
    if (pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, m_pWindow, s.m_nWindow);
        DDV_MinMaxInt(pDX, m_pWindow, s.m_nWindow, 2, 99999);
    } else {
        // On the way out the window length goes through the spin control's own setter instead of
        // the text exchange.
        m_pWindow->SetIntValue(s.m_nWindow, false);
    }
    DDX_Text(pDX, m_pMaxCV, s.m_fMaxCV);
    DDV_MinMaxFloat(pDX, m_pMaxCV, s.m_fMaxCV, 0.0f, 10.0f);
    DDX_Check(pDX, m_pUseLimits, s.m_bUseLimits);
    DDX_Check(pDX, m_pResetStats, s.m_bResetStats);
    DDX_Text(pDX, m_pSDMult, s.m_fSDMult);
    DDV_MinMaxFloat(pDX, m_pSDMult, s.m_fSDMult, 0.0f, 1e11f);
    DDX_Text(pDX, m_pMinCycles, s.m_nMinCycles);
    DDV_MinMaxInt(pDX, m_pMinCycles, s.m_nMinCycles, 1, 99999999);
    // The limits are exchanged although the user cannot edit them, which is how Analyse gets new
    // ones shown.
    DDX_Text(pDX, m_pIntervalMax, s.m_fIntervalMax);
    DDX_Text(pDX, m_pIntervalMin, s.m_fIntervalMin);
    DDX_Check(pDX, m_pMergeGaps, s.m_bMergeGaps);
    DDX_Text(pDX, m_pAllowedGap, s.m_fAllowedGap);
    DDX_Check(pDX, m_pAutoscale, s.m_bAutoscale);
}

// False means the form was not accepted. Callers then stop, except UpdateControlStates, which
// carries on with the settings as they stand.
bool CEventRhythmDetect::Read()
{
    return UpdateData(true);
}

void CEventRhythmDetect::UpdateControlStates()
{
    Read();
    const CEventRhythmDetectSettings& s = Settings();
    m_pAllowedGap->setEnabled(s.m_bMergeGaps != 0);
    // These fields belong to the second search, for short episodes in the gaps, and follow its
    // check box.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pResetStats, m_pSDMult, m_pMinCycles, m_pIntervalMax, m_pIntervalMin})
        w->setEnabled(s.m_bUseLimits != 0);
}

// Switches no control itself; that is left to UpdateControlStates. It only redraws the preview.
void CEventRhythmDetect::EnableControls()
{
    UpdatePreview();
}

void CEventRhythmDetect::UpdatePreview()
{
    // Clearing comes before the tests, so each early return leaves an empty graph and not the
    // curves of an earlier channel or region.
    m_pGraph->RemoveAllSeries();
    m_pGraph->update();
    CDataDoc* doc = GetDoc();
    const CEventRhythmDetectSettings& s = Settings();
    const int source = s.GetSourceChan();
    // The channel number is checked before it is used to ask for the event count. Three events are
    // the fewest that give two intervals between neighbours.
    if (IsConfigureOnly() || !doc || source < 0 || source >= kMaxEventChans || doc->GetNumEvents(source) < 3) return;
    m_Intervals = CollectRhythmIntervals(*doc, source, GetAnalysisRgnSamples());
    const int n = m_Intervals.Count();
    // There must be more intervals than the window is long: with a window of 8, eight intervals
    // stop here and nine go on.
    if (n < 2 || n - s.m_nWindow < 1) return;
    CalcRollingStats(m_Intervals, s.m_nWindow);
    // This is the number of points in the mean and CV curves. Ten intervals with a window of 4
    // give 6 points beside the 10 interval points.
    const int m = n - s.m_nWindow;
    // Each window is drawn at the end time of its first interval.
    m_pGraph->AddSeriesFloat(m_Intervals.times.data(), m_Intervals.intervals.data(), n, nullptr, kRhythmIntervalColour,
                             1, 1, 2, 0, nullptr, 0, true, false);
    m_pGraph->AddSeriesFloat(m_Intervals.times.data(), m_Intervals.mean.data(), m, nullptr, kRhythmStatsColour, 1, 0, 0,
                             1, nullptr, 0, true, false);
    // The CV is a ratio, so it goes on the second axis, while the mean shares the first axis with
    // the intervals.
    m_pGraph->AddSeriesFloat(m_Intervals.times.data(), m_Intervals.cv.data(), m, nullptr, kRhythmStatsColour, 1, 1, 2,
                             1, nullptr, 0, true, true);
    m_pGraph->update();
}

// Ignores an empty or reversed range and keeps the old one. Written as a negated comparison, the
// test also turns away NaN.
void CEventRhythmDetect::SetGraphRange(double min, double max)
{
    if (!(max > min)) return;
    m_pGraph->SetXMin(min);
    m_pGraph->SetXMax(max);
    m_pGraph->update();
}

void CEventRhythmDetect::MatchView()
{
    CSkelmora* view = GetActiveViewFollowed();
    // With no view to follow, the graph keeps its range.
    if (!view) return;
    SetGraphRange(view->GetStartTime(), view->GetEndTime());
}

// Works out a new time range from the current one and redraws. From a range of 10 to 14, button 1
// gives 10 to 18, button 2 gives 10 to 12, button 5 gives 6 to 10, button 6 gives 9 to 13 and
// button 7 gives 11 to 15. Both zooms hold the left edge.
void CEventRhythmDetect::OnNavigate(int button)
{
    const double lo = m_pGraph->GetXMin(), hi = m_pGraph->GetXMax(), w = hi - lo;
    CDataDoc* doc = GetDoc();
    const int source = Settings().GetSourceChan();
    // Guards the event queries below. Without events the two times are placeholders, and the cases
    // that need them do nothing.
    const bool haveEvents = doc && source >= 0 && source < kMaxEventChans && doc->GetNumEvents(source) > 0;
    const double firstT = haveEvents ? doc->GetEventStartTime(source, 0) : 0.0;
    // The end of an event is a sample number, so it is converted to time; the start is already
    // asked for as a time.
    const double lastT = haveEvents ? doc->SampleToTime(doc->GetEventEnd(source, doc->GetNumEvents(source) - 1)) : 0.0;
    switch (button) {
    case 0: MatchView(); break;
    case 1: SetGraphRange(lo, lo + 2 * w); break;
    case 2: SetGraphRange(lo, lo + w / 2); break;
    case 3:
        if (haveEvents) SetGraphRange(firstT, lastT);
        break;
    case 4:
        // Jumps to the first event with the width kept; button 9 does the same at the end of the
        // last event.
        if (haveEvents) SetGraphRange(firstT, firstT + w);
        break;
    case 5: SetGraphRange(lo - w, lo); break;
    case 6: SetGraphRange(lo - w / 4, lo - w / 4 + w); break;
    case 7: SetGraphRange(hi + w / 4 - w, hi + w / 4); break;
    case 8: SetGraphRange(hi, hi + w); break;
    case 9:
        if (haveEvents) SetGraphRange(lastT - w, lastT);
        break;
    default: return;
    }
    UpdatePreview();
}

void CEventRhythmDetect::OnActiveViewChanged()
{
    // The range is moved to the new view before the curves are redrawn.
    MatchView();
    UpdatePreview();
}

void CEventRhythmDetect::OnBnClickedAnalyse()
{
    // The form is read first, so the run uses the values now on screen. A refused value, a failed
    // document check or a locked destination channel stops it before anything is processed.
    if (!Read() || !CheckDoc(true) || IsDestChanLocked()) return;
    CDataDoc* doc = GetDoc();
    // The error text is shared, so it is emptied to make ShowProcessErrors report this run alone.
    numerics::ProcessErrorText().clear();
    RunDetection(Settings(), doc->GetFilesToProcess(IsBatchMode()), doc);
    ShowProcessErrors();
    InitFromDoc();
    CEventRhythmDetectSettings& s = Settings();
    // A negative upper limit means the settings hold no limits, and the fields keep their values.
    // The document is asked for again, so the null test applies to the one held after the run.
    if (s.m_nLimitUpper >= 0 && GetDoc()) {
        const double dt = GetDoc()->GetSampleInterval();
        // The limits are counted in samples: 500 samples at an interval of 0.001 show as 0.5.
        s.m_fIntervalMax = float(s.m_nLimitUpper * dt);
        s.m_fIntervalMin = float(s.m_nLimitLower * dt);
        UpdateData(false);
    }
    // Three intervals are the fewest that UpdatePreview can draw curves from, at the smallest
    // window of 2; below that the graph's range is left alone.
    if (m_Intervals.Count() >= 3) MatchView();
    UpdatePreview();
}
