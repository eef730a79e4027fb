/*
 * Runs the hill detection window: it holds a copy of the samples the followed view shows, marks
 * the hills found there, and on ANALYSE runs the detection over the document or batch files.
 * Controls, histogram cursors and preview drags change one settings object owned by the base
 * class; UpdatePreview then recomputes the hills and feeds the preview and histogram. Peak
 * statistics are cached in m_Stats and marked invalid when the trace, view or region changes. A
 * handler for typed input must call Read before UpdatePreview, which ends by writing the settings
 * back over the fields.
 */
#include "events/detect/EventHillAnalysis.h"

#include <QApplication>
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
#include "events/detect/EventHillPreviewWnd.h"
#include "events/edit/EventOperationRunner.h"
#include "graphs/HistWithCursors.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/NotifyNoShowAgain.h"
#include "kit/TraceEdit.h"
#include "numerics/ProcessErrors.h"
#include "platform/Host.h"
#include "view/RadioIndex.h"
#include "view/Skelmora.h"

namespace {

using HillS = CEventHillAnalysisSettings;

constexpr COLORREF kHillCursorColours[4] = {RGB(64, 64, 255), RGB(218, 117, 47), RGB(255, 0, 255), RGB(0, 255, 255)};
constexpr const char* kHillPreviewTooBigText =
    "Cannot preview more than 5 million samples. Expand main display if you want to see a preview";
constexpr const char* kHillValleysText =
    "Option deprecated. Please make a new trace that is an inverted copy of this trace,\nand detect Hills in the new "
    "trace.";
constexpr const char* kHillNoStatsText = "You need a data file from which to collect statistics.";

}   // namespace

CEventHillAnalysis::CEventHillAnalysis(CDataDoc* doc, QWidget* parent)
    : CEventWndBaseDlg(std::make_unique<CEventHillAnalysisSettings>(), EAnalysisWnd::EventHillAnalysis, parent)
{
    setWindowTitle(tr("Hill-Valley Analysis"));
    SetHideCancel(true);
    SetStaysOpen();
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    left->addLayout(AddChannelControls());
    left->addWidget(CreateRegionBox());
    left->addWidget(CreateSettingsBox());
    left->addStretch();
    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    m_pPreview = new CEventHillPreviewWnd(this);
    right->addWidget(m_pPreview, 2);
    m_pGapsNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    m_pGapsNote->hide();
    right->addWidget(m_pGapsNote);
    right->addWidget(CreateHistogramBox(), 1);
    m_pAnalyseButton = new QPushButton(tr("ANALYSE"), this);
    connect(m_pAnalyseButton, &QPushButton::clicked, this, &CEventHillAnalysis::OnBnClickedAnalyse);
    right->addWidget(m_pAnalyseButton);
    right->addLayout(CreateBatchButtonRow());
    // Loaded settings may switch s.d. options, so the enabled states are redone and the statistics
    // dropped before the preview is recomputed. Qt runs slots in connection order, so this one
    // comes after those connected to the button earlier.
    connect(m_pLoadButton, &QPushButton::clicked, this, [this] {
        EnableControls();
        m_Stats.valid = false;
        UpdatePreview();
    });
    // The preview receives the addresses of the members, not copies, so UpdatePreview changes the
    // vectors in place and then asks for a repaint. Axis limits and sample interval come through
    // callbacks and are current at each call.
    m_pPreview->SetData(
        &m_fPreviewData, &m_nHillOutline, &m_PreviewEvents, &Settings(), [this] { return AxisLimits(); },
        [this] { return GetDoc() ? GetDoc()->GetSampleInterval() : 1.0; });
    // The handler takes no value from the signal: the preview holds the settings' address, and the
    // threshold found there is shown in its field and used for a new computation.
    connect(m_pPreview, &CEventHillPreviewWnd::AbsLineDragged, this, [this] {
        UpdateData(false);
        UpdatePreview();
    });
    connect(m_pPreview, &CEventHillPreviewWnd::BoxDragged, this, &CEventHillAnalysis::OnBoxDragged);
    if (m_pTraceEdit) connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this] { OnTraceChanged(); });
    UseDocument(doc);
}

CEventHillAnalysis::~CEventHillAnalysis() = default;

CEventHillAnalysisSettings& CEventHillAnalysis::Settings() const
{
    return static_cast<CEventHillAnalysisSettings&>(EventSettings());
}

QWidget* CEventHillAnalysis::CreateSettingsBox()
{
    auto* box = new QGroupBox(tr("Hills"), this);
    auto* grid = new QGridLayout(box);
    const auto edit = [&](int id) {
        auto* e = new CEditEnter(box);
        e->SetDlgCtrlID(id);
        e->setObjectName(QStringLiteral("edit%1").arg(id));
        return e;
    };
    // Direction and measuring point share the box: each is a button group of its own.
    FormRadios(*this, box, m_pDirection, {"detect Hills", "detect Valleys"});
    FormRadios(*this, box, m_pMeasureFrom, {"centre", "edges"});
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(m_pDirection[i], 0, i * 2, 1, 2);
        // Qt emits clicked for user clicks and not for setChecked, so a button set from code does
        // not call the handler again.
        connect(m_pDirection[i], &QRadioButton::clicked, this, [this] { OnDirectionClicked(); });
    }
    m_pUp = edit(2414);
    m_pDown = edit(2415);
    grid->addWidget(new QLabel(tr("Threshold % up"), box), 1, 0);
    grid->addWidget(m_pUp, 1, 1);
    grid->addWidget(new QLabel(tr("down"), box), 1, 2);
    grid->addWidget(m_pDown, 1, 3);
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(m_pMeasureFrom[i], 2, i * 2, 1, 2);
        connect(m_pMeasureFrom[i], &QRadioButton::clicked, this, [this] {
            if (Read()) UpdatePreview();
        });
    }
    m_pMerge = edit(2674);
    m_pMolehill = edit(2675);
    m_pAbs = edit(1626);
    const QString rows[3] = {tr("Merge foothills"), tr("Exclude molehills"), tr("Absolute threshold")};
    CEditEnter* values[3] = {m_pMerge, m_pMolehill, m_pAbs};
    // Rows 0 to 2 are merge, molehill and absolute threshold, the order EnableControls and
    // DoDataExchange also assume for m_pUseSD and m_pMult. The multiplier ids step by two: 2683,
    // 2685, 2687.
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r], box), 3 + r, 0);
        grid->addWidget(values[r], 3 + r, 1);
        m_pUseSD[r] = new QCheckBox(tr("s.d. x"), box);
        m_pMult[r] = edit(2683 + 2 * r);
        grid->addWidget(m_pUseSD[r], 3 + r, 2);
        grid->addWidget(m_pMult[r], 3 + r, 3);
        connect(m_pUseSD[r], &QCheckBox::clicked, this, [this] { OnUseSDClicked(); });
        connect(m_pMult[r], &CEditEnter::KillFocus, this, [this] { OnSDSettingChanged(); });
    }
    // The second argument is the histogram cursor that follows the field, 0 to 3, or -1 for a
    // setting without a cursor.
    connect(m_pMerge, &CEditEnter::KillFocus, this, [this] { OnEditValueChanged(&HillS::m_fMergeFoothills, 0); });
    connect(m_pMolehill, &CEditEnter::KillFocus, this, [this] { OnEditValueChanged(&HillS::m_fExcludeMolehills, 1); });
    connect(m_pAbs, &CEditEnter::KillFocus, this, [this] { OnEditValueChanged(&HillS::m_fAbsThresh, -1); });
    connect(m_pUp, &CEditEnter::KillFocus, this, [this] { OnEditValueChanged(&HillS::m_fUpPct, -1); });
    connect(m_pDown, &CEditEnter::KillFocus, this, [this] { OnEditValueChanged(&HillS::m_fDownPct, -1); });
    m_pPlusMedian = new QCheckBox(tr("plus med"), box);
    m_pRobust = new QCheckBox(tr("robust"), box);
    m_pStats = new QPushButton(tr("Stats"), box);
    m_pDefAbs = new QPushButton(tr("Def"), box);
    grid->addWidget(m_pPlusMedian, 6, 0);
    grid->addWidget(m_pRobust, 6, 1);
    grid->addWidget(m_pStats, 6, 2);
    grid->addWidget(m_pDefAbs, 6, 3);
    connect(m_pPlusMedian, &QCheckBox::clicked, this, [this] { OnSDSettingChanged(); });
    connect(m_pRobust, &QCheckBox::clicked, this, [this] { OnSDSettingChanged(); });
    connect(m_pStats, &QPushButton::clicked, this, &CEventHillAnalysis::OnStats);
    connect(m_pDefAbs, &QPushButton::clicked, this, [this] {
        SetDefaultAbsThreshold();
        UpdatePreview();
    });
    m_pMinDur = edit(2676);
    m_pMaxDur = edit(2677);
    grid->addWidget(new QLabel(tr("Duration (ms) Min"), box), 7, 0);
    grid->addWidget(m_pMinDur, 7, 1);
    grid->addWidget(new QLabel(tr("Max"), box), 7, 2);
    grid->addWidget(m_pMaxDur, 7, 3);
    connect(m_pMinDur, &CEditEnter::KillFocus, this, [this] { OnEditValueChanged(&HillS::m_fMinDur, 2); });
    connect(m_pMaxDur, &CEditEnter::KillFocus, this, [this] { OnEditValueChanged(&HillS::m_fMaxDur, 3); });
    const QString drags[4] = {tr("Drag merge"), tr("Drag molehill"), tr("Drag min dur"), tr("Drag max dur")};
    for (int i = 0; i < 4; ++i) {
        m_pDrag[i] = new QPushButton(drags[i], box);
        // Two buttons to a row, each two columns wide: i = 3 lands in row 9, column 2. The same i
        // goes to BeginDragBox as the kind of box.
        grid->addWidget(m_pDrag[i], 8 + i / 2, (i % 2) * 2, 1, 2);
        connect(m_pDrag[i], &QPushButton::clicked, this, [this, i] { m_pPreview->BeginDragBox(i); });
    }
    const int swatchRows[5] = {3, 4, 5, 7, 7};
    for (int k = 0; k < 5; ++k) {
        m_pSwatch[k] = new QLabel(box);
        m_pSwatch[k]->setFixedSize(14, 14);
        m_pSwatch[k]->setAutoFillBackground(true);
        QPalette palette = m_pSwatch[k]->palette();
        palette.setColor(QPalette::Window, CEventHillPreviewWnd::MarkColour(k));
        m_pSwatch[k]->setPalette(palette);
        grid->addWidget(m_pSwatch[k], swatchRows[k], k == 4 ? 5 : 4);
    }
    return box;
}

QWidget* CEventHillAnalysis::CreateHistogramBox()
{
    auto* box = new QGroupBox(tr("Histogram"), this);
    auto* layout = new QVBoxLayout(box);
    m_pHist = new CHistWithCursors(box);
    m_pHist->setMinimumSize(300, 150);
    layout->addWidget(m_pHist, 1);
    auto* row = new QHBoxLayout;
    const QString texts[3] = {tr("Relative ht (raw)"), tr("Relative ht (merged)"), tr("Duration")};
    for (int i = 0; i < 3; ++i) {
        m_pHistShow[i] = new QRadioButton(texts[i], box);
        row->addWidget(m_pHistShow[i]);
        connect(m_pHistShow[i], &QRadioButton::clicked, this, [this] { OnHistShowChanged(); });
    }
    m_pLnY = new QCheckBox(tr("Ln Y"), box);
    m_pAutoscaleX = new QCheckBox(tr("Autoscale X"), box);
    m_pMouseX = new QLineEdit(box);
    m_pMouseX->setReadOnly(true);
    row->addWidget(m_pLnY);
    row->addWidget(m_pAutoscaleX);
    row->addWidget(new QLabel(tr("X = "), box));
    row->addWidget(m_pMouseX);
    layout->addLayout(row);
    m_pHist->SetAutoScaleX(1, 0);
    m_pHist->SetAutoScaleY(1);
    m_pHist->SetXMin(0);
    m_pHist->LockXMin(1);
    m_pHist->SetYMin(0);
    m_pHist->LockYMin(1);
    m_pHist->SetXMax(20);
    m_pHist->SetYMax(15);
    m_pHist->SetYLabel(QStringLiteral("ln n"));
    m_pHist->SetXLabel(QStringLiteral("Ht (shorter side)"));
    const CEventHillAnalysisSettings& s = Settings();
    const float at[4] = {s.m_fMergeFoothills, s.m_fExcludeMolehills, s.m_fMinDur, s.m_fMaxDur};
    // The order of insertion fixes the cursor indices: 0 merge, 1 molehill, 2 minimum and 3
    // maximum duration. SetHistCursor's callers and OnHistCursorDragged depend on it.
    for (int i = 0; i < 4; ++i) m_pHist->AddVertCursor(at[i], kHillCursorColours[i], 0, 1, true);
    connect(m_pLnY, &QCheckBox::clicked, this, [this] {
        if (!Read()) return;
        // The lock is lifted so the lower end can be changed, then set again. On the log scale a
        // bin with one entry has ln 1 = 0, so a lower end of -0.5 keeps it above the axis.
        m_pHist->LockYMin(0);
        m_pHist->SetYMin(m_bLnY ? -0.5 : 0.0);
        m_pHist->LockYMin(1);
        m_pHist->SetYLabel(m_bLnY ? QStringLiteral("ln n") : QStringLiteral("n"));
        m_pHist->SetDrawStyle(m_bLnY ? 1 : 0);
        m_pHist->update();
    });
    connect(m_pAutoscaleX, &QCheckBox::clicked, this, [this] {
        if (!Read()) return;
        m_pHist->SetAutoScaleX(m_bAutoscaleX, 0);
        OnFeedHistogram();
    });
    connect(m_pHist, &CHist::FeedHistogram, this, [this] { OnFeedHistogram(); });
    connect(m_pHist, &CHistWithCursors::HistLineDragged, this, &CEventHillAnalysis::OnHistCursorDragged);
    connect(m_pHist, &CGraph::GraphMousePos, this,
            [this](CGraph*, CPoint p) { m_pMouseX->setText(QString::number(m_pHist->ClientToData(p).first, 'f', 3)); });
    connect(m_pHist, &CGraph::GraphMouseLeave, this, [this](CGraph*) { m_pMouseX->clear(); });
    return box;
}

bool CEventHillAnalysis::OnInitDialog()
{
    CEventWndBaseDlg::OnInitDialog();
    AddToolTip(m_pDrag[2], tr("Drag a box in the preview to set the minimum duration threshold"));
    AddToolTip(m_pDrag[3], tr("Drag a box in the preview to set the maximum duration ceiling"));
    AddToolTip(m_pDrag[0], tr("Drag a box in the preview to set the merge foothill threshold"));
    AddToolTip(m_pDrag[1], tr("Drag a box in the preview to set the exclude molehill threshold"));
    AddToolTip(m_pDefAbs, tr("Click to set the absolute threshold cursor to its default value"));
    AddToolTip(m_pUp, tr("Threshold for start of hill (0 = preceding trough, 100 = current peak)"));
    AddToolTip(m_pDown, tr("Threshold for end of hill (0 = following trough, 100 = current peak)"));
    AddToolTip(m_pMerge, tr("Trough-peak threshold for merging foothills with adjacent main hill (0 = no merging)."));
    AddToolTip(m_pMolehill, tr("Trough-peak threshold for inclusion (0 = include all)."));
    AddToolTip(m_pUseSD[0], tr("Set the merge foothill threshold as a multiple of the peak-to-trough SD measured from "
                               "data in the preview"));
    AddToolTip(m_pMult[0], tr("The SD multiple used to set the merge foothills threshold"));
    AddToolTip(m_pMeasureFrom[0], tr("Measure the slope fraction defining event start/end from the peak"));
    AddToolTip(m_pMeasureFrom[1],
               tr("Measure the slope fraction defining event start/end from the two valleys surrounding the peak"));
    AddToolTip(m_pUseSD[1], tr("Set the exclude molehills threshold as a multiple of the peak-to-trough SD measured "
                               "from data in the preview."));
    AddToolTip(m_pMult[1], tr("The robust SD multiple used to set the exclude molehills threshold"));
    AddToolTip(m_pAbs, tr("Set the absolute threshold. Peaks or valleys must cross this value."));
    AddToolTip(m_pUseSD[2],
               tr("Set the peak threshold as a multiple of the peak value SD measured from data in the preview."));
    AddToolTip(m_pMult[2], tr("The SD multiple used to set the peak value threshold"));
    AddToolTip(m_pRobust, tr("Use robust statistics (else use normal)"));
    AddToolTip(m_pPlusMedian, tr("Add the mean/median to the SD multiple"));
    AddToolTip(m_pMinDur, tr("Exclude any events with less than this duration."));
    AddToolTip(m_pMaxDur, tr("Exclude any events with more than this duration."));
    AddToolTip(m_pDirection[0], tr("Detect hills in the selected trace (peaks)"));
    AddToolTip(m_pDirection[1], tr("Detect valleys in the selected trace (troughs)"));
    AddToolTip(m_pLnY, tr("Show counts on a natural log scale"));
    AddToolTip(m_pAutoscaleX, tr("Autoscale the maximum bin in the histogram"));
    AddToolTip(m_pHistShow[0], tr("Show histogram of all relative heights (peak-to-trough) of shorter side of "
                                  "hill/valley in RAW data"));
    AddToolTip(m_pHistShow[1], tr("Show histogram of relative heights (peak-to-trough) of shorter side of hill/valley "
                                  "after MERGING foothills"));
    AddToolTip(m_pHistShow[2], tr("Show histogram of event duration before any time filter"));
    if (m_pTraceEdit) m_pTraceEdit->SetAllowNone(false);
    CDataDoc* doc = GetDoc();
    CEventHillAnalysisSettings& s = Settings();
    // A trace number that is negative or beyond the document falls back to 0: number 5 in a
    // document with 4 traces becomes 0. Without a document the upper check is skipped.
    if (s.m_ParentTrace < 0 || (doc && s.m_ParentTrace >= doc->GetNumTraces())) s.m_ParentTrace = 0;
    m_pHist->SetVertCursorPos(2, s.m_fMinDur);
    m_pHist->SetDrawStyle(m_bLnY ? 1 : 0);
    // The default goes in first so that a pending configuration can replace it. UpdateData(false)
    // must come before OnHistShowChanged, whose Read would otherwise put the fields' older
    // contents back over the loaded settings. The samples come last, because loading them computes
    // the hills with the finished settings.
    SetDefaultAbsThreshold();
    LoadPendingConfig();
    UpdateData(false);
    EnableControls();
    OnHistShowChanged();
    LoadPreviewData();
    return true;
}

void CEventHillAnalysis::DoDataExchange(CDataExchange* pDX)
{
    CEventWndBaseDlg::DoDataExchange(pDX);
    CEventHillAnalysisSettings& s = Settings();
    DDX_Text(pDX, m_pUp, s.m_fUpPct);
    DDV_MinMaxFloat(pDX, m_pUp, s.m_fUpPct, 0.0f, 100.0f);
    DDX_Text(pDX, m_pDown, s.m_fDownPct);
    DDV_MinMaxFloat(pDX, m_pDown, s.m_fDownPct, 0.0f, 100.0f);
    DDX_Text(pDX, m_pMerge, s.m_fMergeFoothills);
    DDV_MinMaxFloat(pDX, m_pMerge, s.m_fMergeFoothills, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pMolehill, s.m_fExcludeMolehills);
    DDV_MinMaxFloat(pDX, m_pMolehill, s.m_fExcludeMolehills, 0.0f, FLT_MAX);
    // m_bLnY, m_nHistShow, m_bAutoscaleX and m_nDirection are kept in the window and not in the
    // settings, so they do not reach RunDetection.
    DDX_Check(pDX, m_pLnY, m_bLnY);
    // May be negative, so it has no range check, unlike the heights and durations around it.
    DDX_Text(pDX, m_pAbs, s.m_fAbsThresh);
    DDX_Text(pDX, m_pMinDur, s.m_fMinDur);
    DDV_MinMaxFloat(pDX, m_pMinDur, s.m_fMinDur, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pMaxDur, s.m_fMaxDur);
    DDV_MinMaxFloat(pDX, m_pMaxDur, s.m_fMaxDur, 0.0f, FLT_MAX);
    DDX_RadioIndex(pDX, m_pHistShow, 3, m_nHistShow);
    float* mults[3] = {&s.m_fMergeSDMult, &s.m_fMolehillSDMult, &s.m_fAbsSDMult};
    int* uses[3] = {&s.m_bMergeUseSD, &s.m_bMolehillUseSD, &s.m_bAbsUseSD};
    for (int i = 0; i < 3; ++i) {
        DDX_Text(pDX, m_pMult[i], *mults[i]);
        DDV_MinMaxFloat(pDX, m_pMult[i], *mults[i], 0.0f, 99999.0f);
        DDX_Check(pDX, m_pUseSD[i], *uses[i]);
    }
    DDX_RadioIndex(pDX, m_pMeasureFrom, 2, s.m_nMeasureFrom);
    DDX_Check(pDX, m_pAutoscaleX, m_bAutoscaleX);
    DDX_RadioIndex(pDX, m_pDirection, 2, m_nDirection);
    DDX_Check(pDX, m_pPlusMedian, s.m_bPlusMedian);
    DDX_Check(pDX, m_pRobust, s.m_bRobust);
}

// Takes the controls into the settings and the window's own options. False means a field failed
// its check, and the handlers then stop without recomputing.
bool CEventHillAnalysis::Read()
{
    return UpdateData(true);
}

void CEventHillAnalysis::EnableControls()
{
    const CEventHillAnalysisSettings& s = Settings();
    const int uses[3] = {s.m_bMergeUseSD, s.m_bMolehillUseSD, s.m_bAbsUseSD};
    CEditEnter* values[3] = {m_pMerge, m_pMolehill, m_pAbs};
    QPushButton* drags[3] = {m_pDrag[0], m_pDrag[1], m_pDefAbs};
    for (int i = 0; i < 3; ++i) {
        // A threshold derived from the s.d. is overwritten on each preview, so its field turns
        // read-only and its drag or Def button goes off, while the multiplier becomes editable.
        // With the option off the states are the reverse.
        values[i]->setReadOnly(uses[i] != 0);
        drags[i]->setEnabled(!uses[i]);
        m_pMult[i]->setEnabled(uses[i] != 0);
    }
    m_pPlusMedian->setEnabled(s.IsAnySDThreshold());
    m_pRobust->setEnabled(s.IsAnySDThreshold());
    m_pPreview->SetAbsLineDraggable(!s.m_bAbsUseSD);
}

// Called when a field loses focus, changed or not. The old value is kept before Read replaces it,
// and the hills are recomputed only for a difference of at least 1e-7, so tabbing through the
// fields starts no computation. The member pointer lets one handler serve several fields.
void CEventHillAnalysis::OnEditValueChanged(float CEventHillAnalysisSettings::*member, int cursor)
{
    const float old = Settings().*member;
    if (!Read()) return;
    const float now = Settings().*member;
    if (cursor >= 0) SetHistCursor(cursor, now);
    if (std::fabs(now - old) >= 1e-7f) UpdatePreview();
}

void CEventHillAnalysis::OnUseSDClicked()
{
    if (!Read()) return;
    EnableControls();
    if (Settings().IsAnySDThreshold()) UpdatePreview();
}

void CEventHillAnalysis::OnSDSettingChanged()
{
    if (!Read()) return;
    if (!IsConfigureOnly()) ApplySDThresholds(Settings(), m_Stats);
    UpdateData(false);
    UpdatePreview();
}

void CEventHillAnalysis::OnDirectionClicked()
{
    // Valleys are refused: the message tells the user to invert the trace, and the choice goes
    // back to hills before anything is recomputed.
    if (!Read() || m_nDirection == 0) return;
    Host().MessageBox(kHillValleysText, MB_ICONEXCLAMATION);
    m_nDirection = 0;
    UpdateData(false);
}

// Height is taken as it is, while width is a count of samples and becomes a duration through the
// sample interval: 50 samples at 0.1 give 5. The kind also indexes the array of cursor values, so
// the box kinds must keep the cursor order.
void CEventHillAnalysis::OnBoxDragged(int kind, float height, float width)
{
    CEventHillAnalysisSettings& s = Settings();
    const double dt = GetDoc() ? GetDoc()->GetSampleInterval() : 1.0;
    switch (kind) {
    case kBoxMerge: s.m_fMergeFoothills = height; break;
    case kBoxMolehill: s.m_fExcludeMolehills = height; break;
    case kBoxMinDur: s.m_fMinDur = float(width * dt); break;
    case kBoxMaxDur: s.m_fMaxDur = float(width * dt); break;
    default: return;
    }
    UpdateData(false);
    UpdatePreview();
    const float at[4] = {s.m_fMergeFoothills, s.m_fExcludeMolehills, s.m_fMinDur, s.m_fMaxDur};
    SetHistCursor(kind, at[kind]);
}

void CEventHillAnalysis::OnHistCursorDragged(int index)
{
    // The signal counts cursors from 1 while the histogram's own calls count from 0, so index 3
    // reads cursor 2, the minimum duration. Positions left of zero are stored as 0.
    if (index < 1 || index > 4) return;
    CEventHillAnalysisSettings& s = Settings();
    float* members[4] = {&s.m_fMergeFoothills, &s.m_fExcludeMolehills, &s.m_fMinDur, &s.m_fMaxDur};
    *members[index - 1] = std::max(0.0f, float(m_pHist->GetVertCursorPos(index - 1)));
    UpdateData(false);
    UpdatePreview();
}

void CEventHillAnalysis::SetHistCursor(int i, float value)
{
    if (i >= 0 && i < m_pHist->GetNumVertCursors()) m_pHist->SetVertCursorPos(i, value);
}

void CEventHillAnalysis::OnHistShowChanged()
{
    if (!Read()) return;
    const QString labels[3] = {QStringLiteral("Raw Ht (shorter side)"), QStringLiteral("Merged Ht (shorter side)"),
                               QStringLiteral("Dur (ms)")};
    m_pHist->SetXLabel(labels[std::clamp(m_nHistShow, 0, 2)]);
    OnFeedHistogram();
    // Heights show the merge and molehill cursors, durations the duration cursors.
    const bool heights = m_nHistShow != 2;
    for (int i = 0; i < 4; ++i) m_pHist->SetVertCursorVisible(i, (i < 2) == heights);
    m_pHist->update();
}

void CEventHillAnalysis::OnFeedHistogram()
{
    // Without peaks nothing is drawn, which also keeps out durations left from an earlier run,
    // since ResetResults clears the peaks but not m_fDurations.
    if (m_HillPeaks.empty()) return;
    std::vector<float> values;
    const int n = int(m_fPreviewData.size());
    if (m_nHistShow == 0) {
        // Peak i stands between troughs i and i + 1, so a peak without a following trough is left
        // out. The value is the smaller of the two rises: peak 10 between troughs 1 and 3 gives
        // min(9, 7) = 7.
        for (std::size_t i = 0; i < m_HillPeaks.size() && i + 1 < m_HillTroughs.size(); ++i) {
            const float p = m_HillPeaks[i].second;
            values.push_back(std::min(p - m_HillTroughs[i].second, p - m_HillTroughs[i + 1].second));
        }
    } else if (m_nHistShow == 1) {
        // The outline alternates trough, peak, trough, with neighbouring hills sharing a trough,
        // so peaks sit at odd places. For {0, 5, 9, 14, 20}, j = 1 reads 0, 5, 9 and j = 3 reads
        // 9, 14, 20.
        for (std::size_t j = 1; j + 1 < m_nHillOutline.size(); j += 2) {
            const int o[3] = {m_nHillOutline[j - 1], m_nHillOutline[j], m_nHillOutline[j + 1]};
            if (o[0] < 0 || o[2] >= n) continue;   // outside the held samples
            const float s1 = m_fPreviewData[std::size_t(o[0])], s2 = m_fPreviewData[std::size_t(o[1])],
                        s3 = m_fPreviewData[std::size_t(o[2])];
            values.push_back(std::min(s2 - s1, s2 - s3));
        }
    } else {
        values = m_fDurations;
    }
    m_pHist->SetData(values);
    m_pHist->update();
}

// Null unless the followed view shows this window's document, which keeps another document's time
// range and axes out of the preview.
CSkelmora* CEventHillAnalysis::PreviewView() const
{
    CSkelmora* view = GetActiveViewFollowed();
    return view && view->GetDocument() == GetDoc() ? view : nullptr;
}

std::pair<float, float> CEventHillAnalysis::AxisLimits() const
{
    CSkelmora* view = PreviewView();
    const int t = Settings().GetParentTrace();
    if (!view || t < 0 || t >= view->GetNumTraces()) return {-1.0f, 1.0f};
    return {float(view->GetTraceAxisMin(t)), float(view->GetTraceAxisMax(t))};
}

void CEventHillAnalysis::SetDefaultAbsThreshold()
{
    if (IsConfigureOnly() || !PreviewView()) return;
    const auto [min, max] = AxisLimits();
    // One twentieth of the axis range above its lower end: an axis from -50 to 50 gives -50 + 100
    // / 20 = -45.
    Settings().m_fAbsThresh = min + (max - min) / 20.0f;
    UpdateData(false);
}

// Leaves m_fPreviewData, the outline, the events and the durations alone; callers that need those
// gone clear or replace them themselves.
void CEventHillAnalysis::ResetResults()
{
    m_HillPeaks.clear();
    m_HillTroughs.clear();
    m_pHist->Clear();
}

// Copies the parent trace over the view's time range into m_fPreviewData and recomputes from it.
// On an early return the samples and m_nPreviewFirst stay as they were; the two must change
// together, since UpdatePreview uses them to turn places in the buffer into document samples.
void CEventHillAnalysis::LoadPreviewData()
{
    m_pGapsNote->hide();
    CSkelmora* view = PreviewView();
    CDataDoc* doc = GetDoc();
    if (!view || !doc || IsConfigureOnly()) return;
    const int trace = Settings().GetParentTrace();
    if (trace < 0 || trace >= doc->GetNumTraces()) return;
    m_pGapsNote->setVisible(doc->GetTraceSegments(trace).size() > 1);
    // The range is limited to the trace, and a reversed one counts as empty. A view from sample
    // 1200 to 1500 over a trace of 1000 gives s0 = 1200, s1 = 1000 and n = 0.
    const int s0 = std::max(0, doc->TimeToSample(view->GetStartTime()));
    const int s1 = std::min(doc->GetNumSamples(trace), doc->TimeToSample(view->GetEndTime()));
    const int n = std::max(0, s1 - s0);
    if (n > kMaxPreviewSamples) {
        CNotifyNoShowAgain notice(QString::fromLatin1(kHillPreviewTooBigText), true, QStringLiteral("Warning"), this);
        notice.DoModalUnlessSuppressed(QStringLiteral("CEventHillAnalysisPreviewTooBig"));
        return;   // the preview keeps what it held
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_fPreviewData.resize(std::size_t(n));
    if (n > 0) doc->ReadSamples(trace, s0, n, m_fPreviewData.data());
    m_nPreviewFirst = s0;
    QApplication::restoreOverrideCursor();
    UpdatePreview();
}

void CEventHillAnalysis::UpdatePreview()
{
    CDataDoc* doc = GetDoc();
    if (IsConfigureOnly() || !doc || !PreviewView()) return;
    CEventHillAnalysisSettings& s = Settings();
    const int trace = s.GetParentTrace();
    if (trace < 0 || trace >= doc->GetNumTraces()) return;
    ++m_nPreviewCount;
    // The stretch the preview holds: its hills and events index the held samples.
    const int first = m_nPreviewFirst, end = first + int(m_fPreviewData.size());
    // Thresholds come before the hills: the statistics are collected if the cache is invalid,
    // turned into thresholds in the settings, and ComputeHills is then given those settings. A
    // changed multiplier can reuse the cached statistics.
    if (s.IsAnySDThreshold()) {
        if (!m_Stats.valid) m_Stats = CollectPeakStats(*doc, trace, first, end, nullptr);
        ApplySDThresholds(s, m_Stats);
        // Cursors 0 and 1 move to the thresholds now in force, which also undoes a drag of a
        // cursor whose threshold is derived.
        for (int i = 0; i < 2; ++i) SetHistCursor(i, i == 0 ? s.m_fMergeFoothills : s.m_fExcludeMolehills);
    }
    m_nHillOutline.clear();
    m_PreviewEvents.clear();
    ResetResults();
    // ComputeHills is given the document and sample limits, not the buffer, so its indices are
    // document samples. first is taken off them to index the buffer: with first = 10000, outline
    // sample 10250 becomes 250. An entry before the stretch turns negative, and OnFeedHistogram
    // passes over a hill that starts there.
    cHillResult r = ComputeHills(*doc, trace, first, end, s);
    m_HillPeaks = std::move(r.peaks);
    m_HillTroughs = std::move(r.troughs);
    for (int o : r.outline) m_nHillOutline.push_back(o - first);
    for (const auto& [a, b] : r.events) m_PreviewEvents.emplace_back(a - first, b - first);
    m_fDurations = std::move(r.durations);
    OnFeedHistogram();
    UpdateData(false);
    m_pPreview->update();
}

void CEventHillAnalysis::OnStats()
{
    CDataDoc* doc = GetDoc();
    if (!doc || IsConfigureOnly()) {
        Host().MessageBox(kHillNoStatsText, MB_ICONERROR);
        return;
    }
    // Reuses statistics left by a preview; otherwise they are collected over the held stretch and
    // kept for the next preview.
    if (!m_Stats.valid) {
        const int first = m_nPreviewFirst, end = first + int(m_fPreviewData.size());
        m_Stats = CollectPeakStats(*doc, Settings().GetParentTrace(), first, end, nullptr);
    }
    const auto row = [](const char* name, const std::array<float, 6>& v) {
        return StrFormat("%s\t%f\t%f\t%f\t%f\t%f\t%f\r\n", name, double(v[0]), double(v[1]), double(v[2]), double(v[3]),
                         double(v[4]), double(v[5]));
    };
    Host().ShowReport("Peak statistics", StrFormat("Peak count:\t%d\r\n", m_Stats.count) +
                                             "\tMax\tMin\tMean\tS.D.\tMedian\trobust S.D.\r\n" +
                                             row("Absolute peak height:", m_Stats.abs) +
                                             row("Shorter slope height:", m_Stats.slope));
}

void CEventHillAnalysis::OnTraceChanged()
{
    // Read comes first because the default threshold and the samples both depend on the new trace
    // number. The cache is dropped before loading, since LoadPreviewData ends in UpdatePreview,
    // which would otherwise reuse the old trace's statistics.
    if (IsConfigureOnly() || !Read()) return;
    ResetResults();
    SetDefaultAbsThreshold();
    m_Stats.valid = false;
    LoadPreviewData();
}

// Statistics and results belong to the old view, so they go first. Without a document the marks
// and samples are emptied too; otherwise the trace limit follows the new document, so 4 traces
// allow numbers up to 3.
void CEventHillAnalysis::OnActiveViewChanged()
{
    m_Stats.valid = false;
    ResetResults();
    CDataDoc* doc = GetDoc();
    if (!doc) {
        m_fPreviewData.clear();
        m_nHillOutline.clear();
        m_PreviewEvents.clear();
        m_pPreview->update();
        return;
    }
    if (m_pTraceEdit && !IsConfigureOnly()) m_pTraceEdit->SetMaxTrace(std::max(0, doc->GetNumTraces() - 1));
    SetDefaultAbsThreshold();
    LoadPreviewData();
}

// The held samples do not depend on the region, so the statistics and hills are redone without a
// reload.
void CEventHillAnalysis::OnAnalysisRegionChanged()
{
    m_Stats.valid = false;
    UpdatePreview();
}

void CEventHillAnalysis::ViewChangedHorzDisp(ITraceView* view)
{
    // The statistics cover the held stretch, so a scroll or zoom of the followed view makes them
    // out of date; changes in other views are ignored.
    if (IsConfigureOnly() || !view || view != static_cast<ITraceView*>(GetActiveViewFollowed())) return;
    m_Stats.valid = false;
    LoadPreviewData();
}

void CEventHillAnalysis::ViewChangedVertDisp(ITraceView*)
{
    // A repaint is enough: the samples do not change, and the axis limits come through the
    // callback given to SetData.
    if (!IsConfigureOnly()) m_pPreview->update();
}

// Stops before touching the results when a field is invalid, CheckDoc fails or the destination
// channel is locked. The error text is emptied before the run so that ShowProcessErrors does not
// repeat older messages, and UpdatePreview at the end refills the histogram that ResetResults
// emptied.
void CEventHillAnalysis::OnBnClickedAnalyse()
{
    if (!Read() || !CheckDoc(true) || IsDestChanLocked()) return;
    CDataDoc* doc = GetDoc();
    ResetResults();
    numerics::ProcessErrorText().clear();
    RunDetection(Settings(), doc->GetFilesToProcess(IsBatchMode()), doc);
    ShowProcessErrors();
    InitFromDoc();
    UpdatePreview();
}
