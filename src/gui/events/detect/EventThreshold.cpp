/*
 * Lets the user set onset, offset and limit levels for positive- and negative-going events,
 * previews the events a trace would give, and runs the detection on the chosen files. An edit
 * usually goes through Read, which copies the controls into the shared settings object;
 * RecalcStats or OnSettingChanged then derives the levels unless they are user values, and
 * UpdatePreview detects over the visible screen and draws the result in the cloned trace view. The
 * text boxes count as the input at the next Read, so code that changes a boxed setting must call
 * UpdateData(false) first, or the old text comes back. One index from 0 to 5 links the settings,
 * boxes, colour keys and lines of the levels.
 */
#include "events/detect/EventThreshold.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cfloat>
#include <cmath>

#include "doc/DataDoc.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/detect/ThresholdDetection.h"
#include "events/edit/EventOperationRunner.h"
#include "graphs/GraphPaint.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "numerics/ProcessErrors.h"
#include "platform/Host.h"
#include "scopes/TraceViewClone.h"
#include "view/RadioIndex.h"
#include "view/Skelmora.h"

namespace {

using S = CEventThresholdSettings;

// The six level lines: on, off, limit +ve, then on, off, limit -ve.
constexpr COLORREF kLineColours[6] = {0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0xFFFF00, 0x0080FF};

// In the same order as kLineColours: index 0 to 2 are on, off and limit for +ve, 3 to 5 the same
// for -ve. Boxes, keys and lines of the cloned view are all addressed by this index, so reordering
// one list alone would pair a box with the wrong setting.
float S::*const kLevels[6] = {&S::m_fOnPos, &S::m_fOffPos, &S::m_fLimitPos,
                              &S::m_fOnNeg, &S::m_fOffNeg, &S::m_fLimitNeg};

// A COLORREF holds red in its lowest byte and blue in the third, the reverse of the usual web
// notation. 0x0080FF therefore gives rgb(255, 128, 0), an orange and not a blue.
QString KeyStyle(COLORREF c)
{
    return QStringLiteral("background-color: rgb(%1, %2, %3);")
        .arg(c & 0xFF)
        .arg((c >> 8) & 0xFF)
        .arg((c >> 16) & 0xFF);
}

}   // namespace

// Builds three columns: channels, region and time filter on the left, levels and statistics in the
// middle, the cloned view and the run buttons on the right. The level lines are not added here but
// in OnInitDialog, so until then SetCloneLevels finds too few lines and does nothing.
CEventThreshold::CEventThreshold(CDataDoc* doc, QWidget* parent)
    : CEventWndBaseDlg(std::make_unique<CEventThresholdSettings>(), EAnalysisWnd::EventThreshold, parent)
{
    setWindowTitle(tr("Threshold"));
    SetHideCancel(true);
    SetStaysOpen();
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    left->addLayout(AddChannelControls());
    m_pAllTraces = new QCheckBox(tr("Apply to all"), this);
    m_pOnlyClear = new QCheckBox(tr("Only clear"), this);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_pAllTraces);
    checks->addWidget(m_pOnlyClear);
    left->addLayout(checks);
    // These two flags are only stored: neither click redoes the statistics or the preview, which
    // shows a single trace.
    connect(m_pAllTraces, &QCheckBox::clicked, this, [this] { Read(); });
    connect(m_pOnlyClear, &QCheckBox::clicked, this, [this] { Read(); });
    left->addWidget(CreateRegionBox());
    left->addWidget(CreateTimeBox());
    left->addStretch();
    auto* middle = new QVBoxLayout;
    top->addLayout(middle);
    middle->addWidget(CreateLevelBox());
    middle->addWidget(CreateStatsBox());
    middle->addStretch();
    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    m_pTraceView = new CTraceViewClone(this);
    m_pTraceView->setMinimumSize(320, 240);
    right->addWidget(m_pTraceView, 1);
    connect(m_pTraceView, &CTraceViewClone::ScopeCursorChanged, this, &CEventThreshold::OnCurChanged);
    m_pAnalyseButton = new QPushButton(tr("Analyse"), this);
    connect(m_pAnalyseButton, &QPushButton::clicked, this, &CEventThreshold::OnBnClickedAnalyse);
    right->addWidget(m_pAnalyseButton);
    // The row comes before the connection to m_pLoadButton because Qt calls the slots of a signal
    // in the order they were connected. The handler below has to run after the one that loads the
    // file, or it would work on the old settings.
    right->addLayout(CreateBatchButtonRow());
    // After the base has loaded a settings file: statistics, lines and preview of the loaded settings.
    connect(m_pLoadButton, &QPushButton::clicked, this, [this] {
        RecalcStats();
        SetCloneLevels();
        EnableControls();
        UpdatePreview();
    });
    if (m_pTraceEdit) connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this] { OnTraceChanged(); });
    // Handed over last, when the controls that react to a document exist.
    UseDocument(doc);
}

CEventThreshold::~CEventThreshold() = default;

// The cast is valid because the constructor gives the base a CEventThresholdSettings. A settings
// object of another type there would make this undefined behaviour.
CEventThresholdSettings& CEventThreshold::Settings() const
{
    return static_cast<CEventThresholdSettings&>(EventSettings());
}

// Each control stores its value and refreshes through a handler that does no more than the change
// needs: direction and limit rule only redo the preview, while multipliers and percentiles also
// recalculate the levels.
QWidget* CEventThreshold::CreateLevelBox()
{
    auto* box = new QGroupBox(tr("Thresholds"), this);
    auto* grid = new QGridLayout(box);
    // Direction, limit rule and level source share the box: each is a button group of its own.
    auto* dirRow = new QHBoxLayout;
    FormRadios(*this, box, m_pDirection, {"+ve", "-ve", "+/-ve"},
               {"Detect onset with positive slope threshold crossing.",
                "Detect onset with negative slope threshold crossing.",
                "Detect onset with either positive or negative slope threshold crossing."},
               dirRow);
    for (QRadioButton* r : m_pDirection) connect(r, &QRadioButton::clicked, this, [this] { OnSettingChanged(false); });
    grid->addWidget(new QLabel(tr("Onset direction"), box), 0, 0);
    grid->addLayout(dirRow, 0, 1, 1, 4);
    const QString rowTexts[3] = {tr("On"), tr("Off"), tr("Limit")};
    grid->addWidget(new QLabel(tr("+ve"), box), 1, 2);
    grid->addWidget(new QLabel(tr("-ve"), box), 1, 4);
    grid->addWidget(new QLabel(tr("Mult"), box), 1, 5);
    grid->addWidget(new QLabel(tr("Pct"), box), 1, 6);
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rowTexts[r], box), 2 + r, 0);
        for (int side = 0; side < 2; ++side) {
            // Maps row and side to the common level index. Row 1 (Off) on side 1 (-ve) gives 4,
            // which is m_fOffNeg in kLevels, with its key in grid column 3 and its box in column
            // 4.
            const int i = r + 3 * side;
            m_pKey[i] = new QLabel(box);
            m_pKey[i]->setFixedSize(10, 10);
            m_pKey[i]->setStyleSheet(KeyStyle(kLineColours[i]));
            m_pLevel[i] = new CEditEnter(box);
            m_pLevel[i]->setObjectName(QStringLiteral("level%1").arg(i));
            grid->addWidget(m_pKey[i], 2 + r, 1 + 2 * side);
            grid->addWidget(m_pLevel[i], 2 + r, 2 + 2 * side);
            connect(m_pLevel[i], &CEditEnter::KillFocus, this, [this, i] { OnLevelEdited(i); });
        }
        m_pMult[r] = new CEditEnter(box);
        m_pPct[r] = new CEditEnter(box);
        grid->addWidget(m_pMult[r], 2 + r, 5);
        grid->addWidget(m_pPct[r], 2 + r, 6);
        // OnSettingChanged reads the boxes a second time, when the offset box still holds its old
        // text. The result stays right because Read itself applies the Off = On rule after each
        // exchange.
        connect(m_pMult[r], &CEditEnter::KillFocus, this, [this, r] {
            if (!Read()) return;
            if (r == 0) Settings().ApplyOffEqualsOn();
            OnSettingChanged(true);
        });
        connect(m_pPct[r], &CEditEnter::KillFocus, this, [this, r] { OnPercentileEdited(r); });
    }
    m_pOffEqualsOn = new QCheckBox(tr("Off = On"), box);
    m_pApplyLimit = new QCheckBox(tr("Apply limit"), box);
    FormRadios(*this, box, m_pLimitMode, {"must NOT cross", "MUST cross"},
               {"Keep only events whose signal does not cross the limit level.",
                "Keep only events whose signal crosses the limit level."});
    m_pLocCur = new QPushButton(tr("Loc cur"), box);
    grid->addWidget(m_pOffEqualsOn, 5, 0, 1, 2);
    grid->addWidget(m_pApplyLimit, 5, 2, 1, 2);
    grid->addWidget(m_pLimitMode[0], 6, 0, 1, 3);
    grid->addWidget(m_pLimitMode[1], 6, 3, 1, 2);
    grid->addWidget(m_pLocCur, 6, 5, 1, 2);
    // Ticking this changes the offset levels in the settings, so the lines and boxes are refreshed
    // from there. EnableControls then makes the offset boxes read-only and hides their lines.
    connect(m_pOffEqualsOn, &QCheckBox::clicked, this, [this] {
        if (!Read()) return;
        Settings().ApplyOffEqualsOn();
        SetCloneLevels();
        UpdateData(false);
        EnableControls();
        UpdatePreview();
    });
    // The levels are recalculated only when they come from percentiles; with the other sources the
    // click changes which controls and lines are in use and redoes the preview.
    connect(m_pApplyLimit, &QCheckBox::clicked, this,
            [this] { OnSettingChanged(Settings().m_nThreshSource == S::kPercentile); });
    for (QRadioButton* r : m_pLimitMode) connect(r, &QRadioButton::clicked, this, [this] { OnSettingChanged(false); });
    connect(m_pLocCur, &QPushButton::clicked, this, [this] {
        SetLevelsFromView();
        UpdatePreview();
    });
    FormRadios(*this, box, m_pThreshSource,
               {"User value", "Mean +/- sd x mult", "Med +/- rob sd x mult", "Trace percentile"},
               {"Set the threshold levels directly, by typing them or dragging their lines.",
                "Set the levels at the mean plus or minus the standard deviation times the multiplier.",
                "Set the levels at the median plus or minus the robust standard deviation times the multiplier.",
                "Set the levels at percentiles of the trace values (upper and lower)."});
    // The button index doubles as the value of m_nThreshSource, so the order of the texts must
    // follow the constants in the settings class. Buttons fill two columns: index 3 lands in row
    // 8, column 3.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(m_pThreshSource[i], 7 + i / 2, 3 * (i % 2), 1, 3);
        connect(m_pThreshSource[i], &QRadioButton::clicked, this, [this, i] {
            if (!Read()) return;
            EnableControls();
            // Going back to user values skips the calculation, so the levels last derived from
            // statistics stay as the starting point for typing or dragging.
            if (i != S::kUserValue) RecalcStats();
            UpdatePreview();
        });
    }
    return box;
}

// The inputs that belong to a source sit in the row of its button: times in row 2, tag channel and
// label in row 3, window and result in row 4. The four read-only results follow from row 5, and
// ShowStats fills them by the same index 0 to 3.
QWidget* CEventThreshold::CreateStatsBox()
{
    auto* box = new QGroupBox(tr("Statistics from"), this);
    auto* grid = new QGridLayout(box);
    FormRadios(*this, box, m_pStatsSource, {"Whole file", "Visible screen", "User time", "Tagged ev", "Least active"},
               {"Take the statistics from the whole trace.", "Take the statistics from the data visible on screen.",
                "Take the statistics between the start and end times set here.",
                "Take the statistics from the first event with this label in the chosen event channel.",
                "Take the statistics from the least active window of the visible data."});
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(m_pStatsSource[i], i, 0);
        connect(m_pStatsSource[i], &QRadioButton::clicked, this, [this] { OnStatsSourceChanged(); });
    }
    m_pStatsStart = new CEditEnter(box);
    m_pStatsEnd = new CEditEnter(box);
    grid->addWidget(m_pStatsStart, 2, 1);
    grid->addWidget(m_pStatsEnd, 2, 2);
    connect(m_pStatsStart, &CEditEnter::KillFocus, this, [this] { OnStatsTimeEdited(true); });
    connect(m_pStatsEnd, &CEditEnter::KillFocus, this, [this] { OnStatsTimeEdited(false); });
    m_pTagChanEdit = new CEventChanEdit(box);
    // OnEventChanChanged recognises this control by the same number, so the two must be changed
    // together.
    m_pTagChanEdit->SetDlgCtrlID(2754);
    connect(m_pTagChanEdit, &CEventChanEdit::EventChanChanged, this,
            [this](int id, int c) { OnEventChanChanged(id, c); });
    m_pTag = new CEditEnter(box);
    grid->addWidget(m_pTagChanEdit, 3, 1);
    grid->addWidget(m_pTag, 3, 2);
    // Focus also leaves the box when nothing was typed. Read keeps the previous label in m_OldTag
    // before it overwrites the setting, so an unchanged label costs no new calculation.
    connect(m_pTag, &CEditEnter::KillFocus, this, [this] {
        if (!Read() || Settings().m_strTag == m_OldTag) return;
        RecalcStats();
        UpdatePreview();
    });
    m_pWindow = new CEditEnter(box);
    m_pLeastActive = new QLineEdit(box);
    m_pLeastActive->setReadOnly(true);
    grid->addWidget(m_pWindow, 4, 1);
    grid->addWidget(m_pLeastActive, 4, 2);
    // Compared with a small tolerance instead of exactly, as the value is a floating-point number.
    // Moving through the box without a real change does not start the window search again.
    connect(m_pWindow, &CEditEnter::KillFocus, this, [this] {
        if (!Read() || std::fabs(Settings().m_fWindowDur - m_OldWindow) < 1e-7) return;
        RecalcStats();
        UpdatePreview();
    });
    const QString statTexts[4] = {tr("Mean"), tr("S.D."), tr("Median"), tr("Rob S.D.")};
    for (int i = 0; i < 4; ++i) {
        m_pStat[i] = new QLineEdit(box);
        m_pStat[i]->setReadOnly(true);
        m_pStat[i]->setObjectName(QStringLiteral("stat%1").arg(i));
        grid->addWidget(new QLabel(statTexts[i], box), 5 + i, 0);
        grid->addWidget(m_pStat[i], 5 + i, 1);
    }
    return box;
}

// These durations filter the events and do not enter the levels, so an edit redoes the preview
// without touching the statistics.
QWidget* CEventThreshold::CreateTimeBox()
{
    auto* box = new QGroupBox(tr("Time filter (ms)"), this);
    auto* grid = new QGridLayout(box);
    m_pMinOff = new CEditEnter(box);
    m_pMinOn = new CEditEnter(box);
    m_pMaxOn = new CEditEnter(box);
    const QString texts[3] = {tr("Min off"), tr("Min on"), tr("Max on")};
    CEditEnter* edits[3] = {m_pMinOff, m_pMinOn, m_pMaxOn};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(texts[i], box), i, 0);
        grid->addWidget(edits[i], i, 1);
        connect(edits[i], &CEditEnter::KillFocus, this, [this] { OnSettingChanged(false); });
    }
    return box;
}

// The order matters: the six lines must exist before levels are sent to them, and levels placed
// from the view come before LoadPendingConfig so that a loaded configuration has the last word.
// Only then are the boxes filled, the statistics calculated and the preview drawn.
bool CEventThreshold::OnInitDialog()
{
    CEventWndBaseDlg::OnInitDialog();
    CEventThresholdSettings& s = Settings();
    AddToolTip(m_pOffEqualsOn, tr("Set the event offset threshold equal to the onset threshold."));
    AddToolTip(m_pApplyLimit, tr("Apply a limit level that events must, or must not, cross."));
    AddToolTip(m_pAllTraces, tr("Find threshold in all traces using current settings. Store events in separate "
                                "contiguous event channels, 1 per trace, starting with selected."));
    AddToolTip(m_pOnlyClear, tr("Only clear existing events from the selected analysis window, leave existing events "
                                "outside this window in place"));
    AddToolTip(m_pMinOff, tr("Events separated by less than this are merged."));
    AddToolTip(m_pMinOn, tr("Events shorter than this are deleted."));
    AddToolTip(m_pMaxOn, tr("Events longer than this are deleted."));
    AddToolTip(m_pLocCur, tr("Place the levels from the view's axis."));
    AddToolTip(m_pWindow, tr("Duration of the window searched for the least active region."));
    const char* const levelTips[6] = {
        "Onset level for positive-going events: an event starts when the trace rises above it.",
        "Offset level for positive-going events: the event ends when the trace falls below it.",
        "Limit level for positive-going events (see Apply limit).",
        "Onset level for negative-going events: an event starts when the trace falls below it.",
        "Offset level for negative-going events: the event ends when the trace rises above it.",
        "Limit level for negative-going events (see Apply limit)."};
    const char* const multTips[3] = {"Multiplier of the (robust) s.d. for the onset levels.",
                                     "Multiplier of the (robust) s.d. for the offset levels.",
                                     "Multiplier of the (robust) s.d. for the limit levels."};
    const char* const pctTips[3] = {"Percentile of the trace values for the onset levels (0 to 100).",
                                    "Percentile of the trace values for the offset levels (0 to 100).",
                                    "Percentile of the trace values for the limit levels (0 to 100)."};
    for (int i = 0; i < 6; ++i) AddToolTip(m_pLevel[i], QString::fromLatin1(levelTips[i]));
    for (int i = 0; i < 3; ++i) {
        AddToolTip(m_pMult[i], QString::fromLatin1(multTips[i]));
        AddToolTip(m_pPct[i], QString::fromLatin1(pctTips[i]));
    }
    AddToolTip(m_pStatsStart, tr("Start time of the statistics region (ms)."));
    AddToolTip(m_pStatsEnd, tr("End time of the statistics region (ms)."));
    AddToolTip(m_pTagChanEdit, tr("Event channel holding the tagged event."));
    AddToolTip(m_pTag, tr("Label of the tagged event whose data give the statistics."));
    AddToolTip(m_pLeastActive, tr("Start time of the least active window found (ms)."));
    const char* const statTips[4] = {"Mean of the statistics region.", "Standard deviation of the statistics region.",
                                     "Median of the statistics region.",
                                     "Robust standard deviation (1.4826 x MAD) of the statistics region."};
    for (int i = 0; i < 4; ++i) AddToolTip(m_pStat[i], QString::fromLatin1(statTips[i]));
    CDataDoc* doc = GetDoc();
    // A trace number the recording does not have falls back to the first trace: 5 in a recording
    // of four traces becomes 0. In configure-only mode a number that is too high is kept, while a
    // negative one is still reset.
    if (doc && s.m_ParentTrace >= doc->GetNumTraces() && !IsConfigureOnly()) s.m_ParentTrace = 0;
    if (doc && s.m_ParentTrace < 0) s.m_ParentTrace = 0;
    m_pTagChanEdit->Init(s.m_nTagChan, false);
    // Lines are added in kLevels order, which makes the line number equal to the level index.
    // SetCloneLevels, EnableControls and OnCurChanged depend on this. In configure-only mode there
    // are no lines at all.
    if (!IsConfigureOnly()) {
        for (int i = 0; i < 6; ++i)
            m_pTraceView->AddHorzLine(s.*kLevels[i], kLineColours[i], PS_SOLID, 1, true, i == 0);
        SetLevelsFromView();
    }
    if (doc) {
        // The region is kept as a first sample and a count, so the second conversion takes the
        // length and not the end time: 100 to 600 ms converts 500 ms.
        s.m_nStatsFirst = doc->TimeToSample(s.m_dStatsStart);
        s.m_nStatsCount = doc->TimeToSample(s.m_dStatsEnd - s.m_dStatsStart);
    }
    LoadPendingConfig();
    UpdateData(false);
    if (doc && !IsConfigureOnly() && s.m_nThreshSource != S::kUserValue) RecalcStats();
    UpdatePreview();
    EnableControls();
    return true;
}

// Runs in both directions: with m_bSaveAndValidate set it takes the controls into the settings,
// otherwise it shows the settings. Range checks follow directly after the exchange of the box they
// belong to.
void CEventThreshold::DoDataExchange(CDataExchange* pDX)
{
    CEventWndBaseDlg::DoDataExchange(pDX);
    CEventThresholdSettings& s = Settings();
    DDX_RadioIndex(pDX, m_pDirection, 3, s.m_nDirection);
    DDX_RadioIndex(pDX, m_pThreshSource, 4, s.m_nThreshSource);
    DDX_RadioIndex(pDX, m_pStatsSource, 5, s.m_nStatsSource);
    DDX_RadioIndex(pDX, m_pLimitMode, 2, s.m_nLimitMode);
    // The levels have no range check, since a signal level may be negative or of any size.
    for (int i = 0; i < 6; ++i) DDX_Text(pDX, m_pLevel[i], s.*kLevels[i]);
    float* mults[3] = {&s.m_fMultOn, &s.m_fMultOff, &s.m_fMultLimit};
    float* pcts[3] = {&s.m_fPctOn, &s.m_fPctOff, &s.m_fPctLimit};
    for (int i = 0; i < 3; ++i) {
        DDX_Text(pDX, m_pMult[i], *mults[i]);
        DDV_MinMaxFloat(pDX, m_pMult[i], *mults[i], 0.0f, FLT_MAX);
        DDX_Text(pDX, m_pPct[i], *pcts[i]);
        DDV_MinMaxFloat(pDX, m_pPct[i], *pcts[i], 0.0f, 100.0f);
    }
    DDX_DoubleSig(pDX, m_pStatsStart, s.m_dStatsStart, 15);
    DDX_DoubleSig(pDX, m_pStatsEnd, s.m_dStatsEnd, 15);
    DDV_MinMaxDouble(pDX, m_pStatsEnd, s.m_dStatsEnd, 0.0, 9999999999.0);
    const CDataDoc* doc = GetDoc();
    // The longest duration allowed in the time filter shrinks as the sample interval grows; an
    // interval of 100 gives about 21.47 million. Without a document there is no interval to go by,
    // and the three durations are not range-checked.
    const float top = doc ? float(2147483547.0 / doc->GetSampleInterval()) : FLT_MAX;
    for (auto [edit, value] :
         {std::pair{m_pMinOff, &s.m_fMinOff}, std::pair{m_pMinOn, &s.m_fMinOn}, std::pair{m_pMaxOn, &s.m_fMaxOn}}) {
        DDX_Text(pDX, edit, *value);
        if (doc) DDV_MinMaxFloat(pDX, edit, *value, 0.0f, top);
    }
    DDX_Text(pDX, m_pTag, s.m_strTag);
    DDX_Text(pDX, m_pWindow, s.m_fWindowDur);
    DDV_MinMaxFloat(pDX, m_pWindow, s.m_fWindowDur, 1.0f, 1e13f);
    DDX_Check(pDX, m_pApplyLimit, s.m_bApplyLimit);
    DDX_Check(pDX, m_pOffEqualsOn, s.m_bOffEqualsOn);
    DDX_Check(pDX, m_pAllTraces, s.m_bAllTraces);
    DDX_Check(pDX, m_pOnlyClear, s.m_bOnlyClear);
    if (pDX->m_bSaveAndValidate) {
        s.m_nTagChan = m_pTagChanEdit->GetChan();
    } else {
        m_pTagChanEdit->SetChan(s.m_nTagChan, false);
        // The start of the least active window is a result, so it is exchanged only towards the
        // box. The text shown there is never read back into the settings.
        float least = s.m_fLeastActiveStart;
        DDX_Text(pDX, m_pLeastActive, least);
    }
}

// Copies the controls into the settings and keeps the former statistics times, percentiles, window
// and label, so that a handler can tell whether its value really changed. The copies last only
// until the next Read: compare with them before calling anything that reads again. On false the
// exchange failed and callers stop.
bool CEventThreshold::Read()
{
    CEventThresholdSettings& s = Settings();
    m_OldStatsStart = s.m_dStatsStart;
    m_OldStatsEnd = s.m_dStatsEnd;
    m_OldPct[0] = s.m_fPctOn;
    m_OldPct[1] = s.m_fPctOff;
    m_OldPct[2] = s.m_fPctLimit;
    m_OldWindow = s.m_fWindowDur;
    m_OldTag = s.m_strTag;
    if (!UpdateData(true)) return false;
    // The read-only offset boxes still show the values from before an onset edit.
    s.ApplyOffEqualsOn();
    return true;
}

// With recalc set, works out the levels again and shows them, but keeps the present statistics
// region if it belongs to the current trace. RecalcStats is the stronger form, which looks for the
// region each time. User values are left alone in both.
void CEventThreshold::OnSettingChanged(bool recalc)
{
    if (!Read()) return;
    EnableControls();
    if (recalc && GetDoc() && Settings().m_nThreshSource != S::kUserValue) {
        const int trace = Settings().GetParentTrace();
        // OnActiveViewChanged sets m_nStatsTrace to -1, which equals no valid trace, so the region
        // is then found again here.
        if (trace != Settings().m_nStatsTrace) FindStatsRegion(*GetDoc(), Settings(), trace);
        CalcThresholds(*GetDoc(), Settings(), trace);
        ShowStats();
        SetCloneLevels();
        UpdateData(false);
    }
    UpdatePreview();
}

// Handles a typed level. With Off = On and the onset changed from 10 to 12, the offset box still
// says 10; the offset is set to 12 and written to its box.
void CEventThreshold::OnLevelEdited(int index)
{
    if (!Read()) return;
    CEventThresholdSettings& s = Settings();
    if (s.m_bOffEqualsOn) {
        s.m_fOffPos = s.m_fOnPos;
        s.m_fOffNeg = s.m_fOnNeg;
        // UpdatePreview also refreshes the boxes, but it returns early in configure-only mode or
        // without a matching view. The copied offset therefore has to be shown here.
        if (index == 0 || index == 3) UpdateData(false);
    }
    SetCloneLevels();
    UpdatePreview();
}

// A changed percentile first clears its done flag, so that the value is not taken as already
// worked out. Going from 95 to 97 in the onset box clears the onset flag, and the offset flag too
// if Off = On is ticked. An unchanged value only refreshes the lines and the preview.
void CEventThreshold::OnPercentileEdited(int index)
{
    if (!Read()) return;
    CEventThresholdSettings& s = Settings();
    const float now[3] = {s.m_fPctOn, s.m_fPctOff, s.m_fPctLimit};
    if (index == 0) s.ApplyOffEqualsOn();
    // Has to be tested before OnSettingChanged, whose own Read would replace m_OldPct with the new
    // value and make the difference zero.
    if (std::fabs(now[index] - m_OldPct[index]) >= 1e-7) {
        s.m_bStatsDone[std::size_t(S::kPctOnDone + index)] = false;
        if (index == 0 && s.m_bOffEqualsOn) s.m_bStatsDone[S::kPctOffDone] = false;
        OnSettingChanged(true);
        return;
    }
    SetCloneLevels();
    UpdatePreview();
}

void CEventThreshold::OnStatsSourceChanged()
{
    if (!Read()) return;
    // RecalcStats also updates the controls, but not when it returns early, as in configure-only
    // mode. The inputs of the chosen source are therefore enabled first.
    EnableControls();
    RecalcStats();
    UpdatePreview();
}

// Moving the start shifts the whole region: with 100 to 600 ms, a new start of 250 moves the end
// to 750. Editing the end changes the duration; an end before the start is refused and the value
// saved by Read comes back, while an end equal to the start is accepted.
void CEventThreshold::OnStatsTimeEdited(bool start)
{
    if (!Read()) return;
    CEventThresholdSettings& s = Settings();
    if (start) {
        const double moved = s.m_dStatsStart - m_OldStatsStart;
        if (std::fabs(moved) < 1e-7) return;
        s.m_dStatsEnd += moved;   // the duration stays
        UpdateData(false);
    } else {
        if (std::fabs(s.m_dStatsEnd - m_OldStatsEnd) < 1e-7) return;
        if (s.m_dStatsStart > s.m_dStatsEnd) {
            Host().MessageBox(
                "The end analysis point must be after the start analysis point. Restoring original value.",
                MB_OK | MB_ICONERROR);
            s.m_dStatsEnd = m_OldStatsEnd;
            UpdateData(false);
            return;
        }
    }
    RecalcStats();
    UpdatePreview();
}

// Finds the statistics region, derives the levels from it and brings results, lines, boxes and
// controls into line, in that order because each step uses the one before. Does nothing for user
// values, so typed or dragged levels survive every call, nor without a document, in configure-only
// mode or for a trace out of range.
void CEventThreshold::RecalcStats()
{
    CDataDoc* doc = GetDoc();
    CEventThresholdSettings& s = Settings();
    if (!doc || IsConfigureOnly() || s.m_nThreshSource == S::kUserValue) return;
    const int trace = s.GetParentTrace();
    if (trace < 0 || trace >= doc->GetNumTraces()) return;
    FindStatsRegion(*doc, s, trace);
    CalcThresholds(*doc, s, trace);
    ShowStats();
    SetCloneLevels();
    UpdateData(false);
    EnableControls();
}

// Clears all four boxes first, so that results of the former source do not stay beside the new
// ones; with user values or percentiles they remain empty. The two decimals are for display only,
// as these boxes are not part of DoDataExchange: an S.D. of 0.004 reads 0.00 but keeps its value
// in the settings.
void CEventThreshold::ShowStats()
{
    const CEventThresholdSettings& s = Settings();
    for (QLineEdit* e : m_pStat) e->clear();
    if (s.m_nThreshSource == S::kMeanSD) {
        m_pStat[0]->setText(QString::number(s.m_dMean, 'f', 2));
        m_pStat[1]->setText(QString::number(s.m_dSD, 'f', 2));
    } else if (s.m_nThreshSource == S::kMedianRobustSD) {
        m_pStat[2]->setText(QString::number(s.m_dMedian, 'f', 2));
        m_pStat[3]->setText(QString::number(s.m_dRobustSD, 'f', 2));
    }
}

// The followed view may show another document than the one this window works on. Returning null
// then keeps its axis and visible range from being applied to the wrong recording.
CSkelmora* CEventThreshold::PreviewView() const
{
    CSkelmora* view = GetActiveViewFollowed();
    return view && view->GetDocument() == GetDoc() ? view : nullptr;
}

// Detects over the visible screen whatever analysis region is chosen, and collects the events in
// m_chanPreview for display. It ends by writing the settings to the boxes, so a handler for an
// edited control must call Read first or the edit is lost.
void CEventThreshold::UpdatePreview()
{
    CSkelmora* view = PreviewView();
    CDataDoc* doc = GetDoc();
    if (IsConfigureOnly() || !view || !doc) return;
    CEventThresholdSettings& s = Settings();
    const int trace = s.GetParentTrace();
    if (trace < 0 || trace >= doc->GetNumTraces()) return;
    // The base works out samples only for its current region, so the region is switched to the
    // visible screen for one call and put back. Without the restore, Analyse would run on the
    // visible part instead of the user's choice.
    const int region = GetAnalysisRgn();
    SetAnalysisRgn(CEventWndBaseSettings::kVisibleScreen);
    const std::pair<int, int> samples = GetAnalysisRgnSamples();
    SetAnalysisRgn(region);
    DetectThresholdInTrace(*doc, s, trace, m_chanPreview, samples, false);
    // The old window marks are removed on each pass, as otherwise they would pile up. New ones are
    // drawn only where the least active window gives the statistics: a start of 1200 ms with a
    // window of 500 ms is marked at 1200 and 1700.
    m_pTraceView->DeleteVertLines();
    if (s.m_nStatsSource == S::kStatsLeastActive &&
        (s.m_nThreshSource == S::kMeanSD || s.m_nThreshSource == S::kMedianRobustSD)) {
        m_pTraceView->AddVertLine(s.m_fLeastActiveStart, 0xFF0000, PS_DASH, 1, false, true);
        m_pTraceView->AddVertLine(s.m_fLeastActiveStart + s.m_fWindowDur, 0xFF0000, PS_DASH, 1, false, true);
    }
    m_pTraceView->SetView(view, trace, &m_chanPreview);
    SetCloneLevels();
    ShowStats();
    UpdateData(false);
}

void CEventThreshold::SetCloneLevels()
{
    // The lines are missing before OnInitDialog has added them and throughout configure-only mode;
    // callers need not check for that.
    if (m_pTraceView->GetNumLines() < 6) return;
    for (int i = 0; i < 6; ++i) m_pTraceView->SetLineLevel(i, Settings().*kLevels[i]);
}

// Places the levels symmetrically about the middle of the trace's axis. For an axis from 0 to 10
// the middle and the half height are both 5, so on, off and limit are 6.5, 6.25 and 9.5 for +ve
// and 3.5, 3.75 and 0.5 for -ve. Off lies nearer the middle than on, so small ripple around the
// onset level does not end an event. Without a matching view or trace the levels stay as they are.
void CEventThreshold::SetLevelsFromView()
{
    CSkelmora* view = PreviewView();
    CEventThresholdSettings& s = Settings();
    const int trace = s.GetParentTrace();
    if (!view || trace < 0 || trace >= view->GetNumTraces()) return;
    const double max = view->GetTraceAxisMax(trace), min = view->GetTraceAxisMin(trace);
    const double h = (max - min) / 2.0, m = (max + min) / 2.0;
    s.m_fOnPos = float(m + 0.3 * h);
    s.m_fOffPos = float(m + 0.25 * h);
    s.m_fLimitPos = float(m + 0.9 * h);
    s.m_fOnNeg = float(m - 0.3 * h);
    s.m_fOffNeg = float(m - 0.25 * h);
    s.m_fLimitNeg = float(m - 0.9 * h);
    if (s.m_bOffEqualsOn) {
        s.m_fOffPos = s.m_fOnPos;
        s.m_fOffNeg = s.m_fOnNeg;
    }
    UpdateData(false);
    // Taken from the boxes after they are filled, so that LevelsAsPlaced later compares texts
    // formatted in the same way and rounding cannot look like an edit.
    m_PlacedLevels = LevelTexts();
    SetCloneLevels();
}

std::array<QString, 6> CEventThreshold::LevelTexts() const
{
    std::array<QString, 6> texts;
    for (int i = 0; i < 6; ++i)
        if (m_pLevel[i]) texts[i] = m_pLevel[i]->text();
    return texts;
}

// True while all six boxes still read as SetLevelsFromView left them. An empty first text means
// that nothing has been placed yet. Any other change counts as the user's, including levels
// derived from statistics or offsets altered by Off = On.
bool CEventThreshold::LevelsAsPlaced() const
{
    return !m_PlacedLevels[0].isEmpty() && LevelTexts() == m_PlacedLevels;
}

// Brings the controls and lines into line with the settings without changing any of them. It reads
// the settings and not the controls, so Read has to come first after a click.
void CEventThreshold::EnableControls()
{
    const CEventThresholdSettings& s = Settings();
    const bool user = s.m_nThreshSource == S::kUserValue, stats = !user;
    const bool pos = s.m_nDirection != S::kNegative, neg = s.m_nDirection != S::kPositive;
    const bool limit = s.m_bApplyLimit != 0, offOn = s.m_bOffEqualsOn != 0;
    // Two sets are needed for Off = On: the offset box stays enabled but read-only and shows the
    // copied value, while its key and line are hidden because they would lie on those of the
    // onset.
    const bool inUse[6] = {pos, pos && !offOn, pos && limit, neg, neg && !offOn, neg && limit};
    const bool enabled[6] = {pos, pos, pos && limit, neg, neg, neg && limit};
    for (int i = 0; i < 6; ++i) {
        m_pLevel[i]->setEnabled(enabled[i]);
        m_pLevel[i]->setReadOnly(!user || ((i == 1 || i == 4) && offOn));
        m_pKey[i]->setVisible(!IsConfigureOnly() && inUse[i]);
        if (!IsConfigureOnly() && m_pTraceView->GetNumLines() >= 6) {
            m_pTraceView->SetLineVisible(i, inUse[i]);
            // Lines can be moved only for user values; levels from statistics or percentiles would
            // be replaced at the next calculation.
            m_pTraceView->SetLineEnabled(i, user);
        }
    }
    for (int i : {1, 4}) m_pLevel[i]->setReadOnly(m_pLevel[i]->isReadOnly() || offOn);
    m_pMult[1]->setReadOnly(offOn);
    m_pPct[1]->setReadOnly(offOn);
    m_pLocCur->setEnabled(user && !IsConfigureOnly());
    const bool byStats = s.m_nThreshSource == S::kMeanSD || s.m_nThreshSource == S::kMedianRobustSD;
    const bool byPct = s.m_nThreshSource == S::kPercentile;
    m_pMult[0]->setEnabled(byStats);
    m_pMult[1]->setEnabled(byStats);
    m_pMult[2]->setEnabled(byStats && limit);
    m_pPct[0]->setEnabled(byPct);
    m_pPct[1]->setEnabled(byPct);
    m_pPct[2]->setEnabled(byPct && limit);
    m_pStat[0]->setEnabled(s.m_nThreshSource == S::kMeanSD);
    m_pStat[1]->setEnabled(s.m_nThreshSource == S::kMeanSD);
    m_pStat[2]->setEnabled(s.m_nThreshSource == S::kMedianRobustSD);
    m_pStat[3]->setEnabled(s.m_nThreshSource == S::kMedianRobustSD);
    for (QRadioButton* r : m_pLimitMode) r->setEnabled(limit);
    for (QRadioButton* r : m_pStatsSource) r->setEnabled(stats);
    m_pStatsStart->setEnabled(stats && s.m_nStatsSource == S::kStatsUserTime);
    m_pStatsEnd->setEnabled(stats && s.m_nStatsSource == S::kStatsUserTime);
    m_pTagChanEdit->EnableWindow(stats && s.m_nStatsSource == S::kStatsTagged);
    m_pTag->setEnabled(stats && s.m_nStatsSource == S::kStatsTagged);
    // The window inputs also require a mean or median source. With percentiles they stay disabled
    // even if the least active region is selected, matching the marks in UpdatePreview.
    m_pWindow->setEnabled(byStats && s.m_nStatsSource == S::kStatsLeastActive);
    m_pLeastActive->setEnabled(byStats && s.m_nStatsSource == S::kStatsLeastActive);
}

// Takes a level from a moved line, so here the line is the input and the boxes are filled from it
// without a Read. Numbers outside 0 to 5 are not level lines. With Off = On, moving an onset line
// takes the hidden offset line along.
void CEventThreshold::OnCurChanged(int line)
{
    if (line < 0 || line >= 6) return;
    CEventThresholdSettings& s = Settings();
    s.*kLevels[line] = m_pTraceView->GetLineLevel(line);
    if (s.m_bOffEqualsOn && (line == 0 || line == 3)) {
        s.m_fOffPos = s.m_fOnPos;
        s.m_fOffNeg = s.m_fOnNeg;
        SetCloneLevels();
    }
    UpdateData(false);
    UpdatePreview();
}

// Statistics belong to one trace, so they are found again for the new one. For user values
// RecalcStats returns at once and only the preview changes.
void CEventThreshold::OnTraceChanged()
{
    if (IsConfigureOnly() || !Read()) return;
    RecalcStats();
    UpdatePreview();
}

// Only the tag channel control is handled here, as it decides where the statistics come from.
// Changes of other channel controls go on to the base.
void CEventThreshold::OnEventChanChanged(int id, int chan)
{
    if (id == 2754) {
        if (!Read()) return;
        RecalcStats();
        UpdatePreview();
        return;
    }
    CEventWndBaseDlg::OnEventChanChanged(id, chan);
}

// Adapts the window to the view now in front. Without a document the cloned view is emptied and
// the settings stay untouched.
void CEventThreshold::OnActiveViewChanged()
{
    CDataDoc* doc = GetDoc();
    if (!doc) {
        m_pTraceView->SetView(nullptr, -1, -1);
        return;
    }
    // The highest trace number is one less than the count; a recording without traces gives 0
    // instead of -1.
    if (m_pTraceEdit) m_pTraceEdit->SetMaxTrace(std::max(0, doc->GetNumTraces() - 1));
    CEventThresholdSettings& s = Settings();
    if (DocumentChanged() && !IsConfigureOnly()) {
        // Another recording: levels the view placed (not ones the user typed, dragged or loaded) are
        // placed from its view, and the statistics times turned to its samples, as when the window
        // opens on it.
        if (LevelsAsPlaced()) SetLevelsFromView();
        s.m_nStatsFirst = doc->TimeToSample(s.m_dStatsStart);
        s.m_nStatsCount = doc->TimeToSample(s.m_dStatsEnd - s.m_dStatsStart);
    }
    // Marks the statistics as belonging to no trace. This matters when RecalcStats returns early,
    // for instance with user values: a later recalculation then cannot take the former region as
    // current.
    s.m_nStatsTrace = -1;
    RecalcStats();
    UpdatePreview();
}

// Scrolling or zooming in time changes the data behind the visible-screen and least-active
// sources, so only these are recalculated. The preview is redone for every source because it
// covers the visible screen. Other views than the followed one are ignored.
void CEventThreshold::ViewChangedHorzDisp(ITraceView* view)
{
    if (IsConfigureOnly() || !view || view != static_cast<ITraceView*>(GetActiveViewFollowed())) return;
    const int source = Settings().m_nStatsSource;
    if (source == S::kStatsVisible || source == S::kStatsLeastActive) RecalcStats();
    UpdatePreview();
}

void CEventThreshold::ViewChangedVertDisp(ITraceView*)
{
    // A vertical change alters neither levels nor events, so a repaint is enough.
    if (!IsConfigureOnly()) m_pTraceView->update();
}

// Runs the detection with the settings as they stand in the boxes. Invalid input, a failed
// document check, a locked destination channel or a No to the question below each end it before
// the detection starts.
void CEventThreshold::OnBnClickedAnalyse()
{
    if (!Read() || !CheckDoc(true) || IsDestChanLocked()) return;
    CDataDoc* doc = GetDoc();
    const int trace = Settings().GetParentTrace();
    // The question comes only for a single trace that exists in the view but is hidden there. When
    // all traces are analysed, or no view shows this document, the run starts without asking.
    if (CSkelmora* view = PreviewView(); view && !Settings().m_bAllTraces && trace >= 0 &&
                                         trace < view->GetNumTraces() && !view->IsTraceVisible(trace) &&
                                         Host().MessageBox("Note: you are analysing a trace that is not visible in the "
                                                           "main view. Continue?",
                                                           MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    // The error text is shared and not owned by this window, so it is emptied first;
    // ShowProcessErrors then reports this run only.
    numerics::ProcessErrorText().clear();
    RunDetection(Settings(), doc->GetFilesToProcess(IsBatchMode()), doc);
    ShowProcessErrors();
    InitFromDoc();
}
