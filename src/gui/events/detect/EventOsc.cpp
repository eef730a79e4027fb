/*
 * Finds rhythmic stretches of a trace by autocorrelation in a sliding window, and previews one
 * such window before the whole run. Edits pass through Read and DoDataExchange into the settings;
 * UpdatePreview then analyses the window at m_nPreviewStart and fills the scope, the correlogram
 * and the rhythm index and period. The paging buttons, Sync and the analysis region all move that
 * one start sample. The maximum lag leads the other times: window and step are derived from it,
 * and m_fMaxLagSet remembers the lag asked for apart from the one a recording forces. Analyse
 * hands the same settings to the detection run.
 */
#include "events/detect/EventOsc.h"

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
#include <climits>
#include <cmath>

#include "doc/DataDoc.h"
#include "events/edit/EventOperationRunner.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "graphs/XYGraphControls.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/NotifyNoShowAgain.h"
#include "kit/TraceEdit.h"
#include "kit/TypedEntry.h"
#include "numerics/ProcessErrors.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "scopes/SimpleScope.h"
#include "view/RadioIndex.h"
#include "view/Skelmora.h"

namespace {
constexpr const char* kOscLagTooLongText = "The analysis window must be at least twice as long as the maximum lag.";
constexpr const char* kOscPastEndText = "You have gone beyond the end of the file.";
constexpr const char* kOscRecalcCaption = "Change a parameter to recalculate correlation";
constexpr const char* kOscEpisodicText = "Your dataset is episodic or has gaps. Make sure that the auto-correlation "
                                         "analysis window does not span across episodes or gaps.";
}   // namespace

// Builds the controls and wires them. Number boxes act when they lose focus, and their handlers go
// on to redraw only if Read accepts the whole dialog, so one refused entry holds back the preview.
CEventOsc::CEventOsc(CDataDoc* doc, QWidget* parent)
    : CEventWndBaseDlg(std::make_unique<CEventOscSettings>(), EAnalysisWnd::EventOsc, parent)
{
    setWindowTitle(tr("Trace Auto-Correlation Rhythm Detect"));
    SetHideCancel(true);
    SetStaysOpen();
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    left->addLayout(AddChannelControls());
    left->addWidget(CreateRegionBox());
    auto* box = new QGroupBox(tr("Rhythm limits"), this);
    auto* grid = new QGridLayout(box);
    const auto edit = [box] { return new CEditEnter(box); };
    const auto readOnly = [box] {
        auto* e = new QLineEdit(box);
        e->setReadOnly(true);
        return e;
    };
    m_pMaxLag = edit();
    m_pMinPeriod = edit();
    m_pMaxFreq = readOnly();
    m_pMinFreq = readOnly();
    grid->addWidget(new QLabel(tr("Max (corr lag)"), box), 0, 1);
    grid->addWidget(new QLabel(tr("Min"), box), 0, 2);
    grid->addWidget(new QLabel(tr("Period (ms)"), box), 1, 0);
    grid->addWidget(m_pMaxLag, 1, 1);
    grid->addWidget(m_pMinPeriod, 1, 2);
    grid->addWidget(new QLabel(tr("Frequency"), box), 2, 0);
    grid->addWidget(m_pMaxFreq, 2, 1);
    grid->addWidget(m_pMinFreq, 2, 2);
    m_pWindow = edit();
    m_pDur = readOnly();
    m_pStep = edit();
    m_pThresh = edit();
    grid->addWidget(new QLabel(tr("Sliding window (ms)"), box), 3, 0);
    grid->addWidget(m_pWindow, 3, 1);
    grid->addWidget(m_pDur, 3, 2);
    grid->addWidget(new QLabel(tr("Step"), box), 4, 0);
    grid->addWidget(m_pStep, 4, 1);
    grid->addWidget(new QLabel(tr("Thresh"), box), 5, 0);
    grid->addWidget(m_pThresh, 5, 1);
    m_pCoeffType[0] = new QRadioButton(tr("Autocovariance"), box);
    m_pCoeffType[1] = new QRadioButton(tr("DSP"), box);
    grid->addWidget(m_pCoeffType[0], 6, 0);
    grid->addWidget(m_pCoeffType[1], 6, 1);
    m_pStorePeriod = new QCheckBox(tr("Store period"), box);
    grid->addWidget(m_pStorePeriod, 6, 2);
    m_pRectify = new QCheckBox(tr("Rectify"), box);
    m_pSmooth = edit();
    m_pReduce = edit();
    grid->addWidget(m_pRectify, 7, 0);
    grid->addWidget(new QLabel(tr("Smooth half wnd (ms)"), box), 8, 0);
    grid->addWidget(m_pSmooth, 8, 1);
    grid->addWidget(new QLabel(tr("Reduce sample rate"), box), 9, 0);
    grid->addWidget(m_pReduce, 9, 1);
    m_pMinAmp = edit();
    m_pMinDur = edit();
    grid->addWidget(new QLabel(tr("Min amp"), box), 10, 0);
    grid->addWidget(m_pMinAmp, 10, 1);
    grid->addWidget(new QLabel(tr("Min dur"), box), 11, 0);
    grid->addWidget(m_pMinDur, 11, 1);
    left->addWidget(box);
    left->addStretch();

    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    m_pScope = new CSimpleScope(this);
    m_pScope->setMinimumSize(320, 80);
    right->addWidget(m_pScope, 1);
    m_pGraph = new CXYGraph(this);
    m_pGraph->setMinimumSize(320, 200);
    m_pGraph->SetXLabel(QStringLiteral("Lag (ms)"));
    m_pGraph->SetYLabel(QStringLiteral("Corr"));
    m_pGraph->SetYMin(-1);
    m_pGraph->SetYMax(1);
    right->addWidget(m_pGraph, 2);
    BuildGraphControls(right);
    auto* startRow = new QHBoxLayout;
    // The helper makes this box a child of the limits group; adding its row to the window's layout
    // below moves it to the window, as Qt layouts reparent their widgets.
    m_pPreviewStart = edit();
    m_pPreviewStart->setMinimumWidth(90);
    m_pSync = new QPushButton(tr("Sync"), this);
    startRow->addWidget(new QLabel(tr("preview start"), this));
    startRow->addWidget(m_pPreviewStart);
    startRow->addWidget(m_pSync);
    right->addLayout(startRow);
    auto* nav = new QHBoxLayout;
    const char* pageTexts[4] = {"<<", "<", ">", ">>"};
    for (int i = 0; i < 4; ++i) {
        m_pPage[i] = new QPushButton(QString::fromLatin1(pageTexts[i]), this);
        nav->addWidget(m_pPage[i]);
    }
    m_pHalve = new QPushButton(tr("<>"), this);
    m_pDouble = new QPushButton(tr("><"), this);
    nav->addWidget(m_pHalve);
    nav->addWidget(m_pDouble);
    right->addLayout(nav);
    auto* rhythm = new QHBoxLayout;
    m_pIndex = new QLineEdit(this);
    m_pPeriod = new QLineEdit(this);
    m_pIndex->setReadOnly(true);
    m_pPeriod->setReadOnly(true);
    m_pIndex->setMinimumWidth(70);
    m_pPeriod->setMinimumWidth(70);
    rhythm->addWidget(new QLabel(tr("Preview rhythmicity: idx"), this));
    rhythm->addWidget(m_pIndex);
    rhythm->addWidget(new QLabel(tr("period"), this));
    rhythm->addWidget(m_pPeriod);
    right->addLayout(rhythm);
    m_pAnalyseButton = new QPushButton(tr("Analyse"), this);
    connect(m_pAnalyseButton, &QPushButton::clicked, this, &CEventOsc::OnBnClickedAnalyse);
    right->addWidget(m_pAnalyseButton);
    right->addLayout(CreateBatchButtonRow());
    // A loaded settings file sets the maximum lag as a user would.
    connect(m_pLoadButton, &QPushButton::clicked, this, [this] { m_fMaxLagSet = Settings().m_fMaxLag; });

    connect(m_pMaxLag, &CEditEnter::KillFocus, this, [this] {
        // The old lag must be taken before Read overwrites it, since OnMaxLagChanged compares the
        // two to tell an edit from a mere loss of focus.
        const float old = Settings().m_fMaxLag;
        if (Read()) OnMaxLagChanged(old);
    });
    connect(m_pMinPeriod, &CEditEnter::KillFocus, this, [this] {
        if (Read()) ShowFrequencies();
    });
    for (CEditEnter* e : {m_pWindow, m_pSmooth, m_pReduce})
        connect(e, &CEditEnter::KillFocus, this, [this] {
            if (!Read()) return;
            ShowFrequencies();
            UpdatePreview();
        });
    // These four are stored in the settings without redrawing the preview.
    for (CEditEnter* e : {m_pStep, m_pThresh, m_pMinAmp, m_pMinDur})
        connect(e, &CEditEnter::KillFocus, this, [this] { Read(); });
    connect(m_pStorePeriod, &QCheckBox::clicked, this, [this] { Read(); });
    connect(m_pRectify, &QCheckBox::clicked, this, [this] {
        if (Read()) UpdatePreview();
    });
    for (QRadioButton* r : m_pCoeffType)
        connect(r, &QRadioButton::clicked, this, [this] {
            if (Read()) UpdatePreview();
        });
    // A typed time from 0 to 1e9 ms goes to the start of its sample; anything else is refused. A
    // sample past the largest int stands at that int, past the end of any recording.
    SetTypedRounding(m_pPreviewStart, tr("the start of its sample"));
    connect(m_pPreviewStart, &CEditEnter::KillFocus, this, [this] {
        if (!GetDoc()) return;
        // At an interval of 0.1 ms, 12.34 ms is 123.4 samples and so starts at sample 123. On a
        // refused entry the box goes back to the start still held.
        double ms = 0;
        if (ReadTypedNumber(m_pPreviewStart, ms, 0.0, 1e9, FLT_DIG))
            SetPreviewStart(numerics::CountToInt(numerics::TruncToCount(ms / GetDoc()->GetSampleInterval())));
        else
            m_pPreviewStart->setText(QString::number(GetDoc()->SampleToTime(m_nPreviewStart), 'f', 1));
    });
    connect(m_pSync, &QPushButton::clicked, this, [this] { Sync(); });
    for (int i = 0; i < 4; ++i)
        connect(m_pPage[i], &QPushButton::clicked, this, [this, i] {
            if (!GetDoc()) return;
            const int w = OscCounts(*GetDoc(), Settings()).window;
            // The outer buttons move by a whole window and the inner ones by half. With a window
            // of 3,000 samples and a start of 1,000, the first button stops at 0 and the third
            // goes to 2,500. Going forward, the sum is tested against INT_MAX before it is made,
            // so it cannot overflow; a start past the end is left for UpdatePreview to refuse.
            const int step = i == 0 || i == 3 ? w : w / 2;
            SetPreviewStart(i < 2                              ? std::max(0, m_nPreviewStart - step)
                            : m_nPreviewStart > INT_MAX - step ? INT_MAX
                                                               : m_nPreviewStart + step);
        });
    connect(m_pDouble, &QPushButton::clicked, this, [this] {
        // The lag is tested before it is doubled, so it may pass the recording's duration once,
        // but not be doubled again from there.
        if (GetDoc() && Settings().m_fMaxLag < GetDoc()->GetDuration()) Scale(2.0f);
    });
    connect(m_pHalve, &QPushButton::clicked, this, [this] {
        // Halving stops once the lag spans 32 samples or fewer, which leaves some points in the
        // correlogram.
        if (GetDoc() && GetDoc()->TimeToSample(Settings().m_fMaxLag) > 32) Scale(0.5f);
    });
    if (m_pTraceEdit)
        connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this] {
            if (Read()) UpdatePreview();
        });
    // Comes last, when the controls that show the recording's values exist.
    UseDocument(doc);
}

CEventOsc::~CEventOsc() = default;

// The static cast relies on the constructor, which gives the base a CEventOscSettings and no other
// kind.
CEventOscSettings& CEventOsc::Settings() const
{
    return static_cast<CEventOscSettings&>(EventSettings());
}

// Brings settings and controls into step for the first time. The order matters: the lag is adapted
// to the recording, pending settings are loaded, the controls are filled, and only then may
// anything read them back.
bool CEventOsc::OnInitDialog()
{
    CEventWndBaseDlg::OnInitDialog();
    AddToolTip(m_pDouble, tr("Increase (x2) duration of Maximum period, Step and Sliding window"));
    AddToolTip(m_pHalve, tr("Reduce (/2) duration of Maximum period, Step and Sliding window"));
    AddToolTip(m_pSmooth, tr("Half-window for 4-pass moving average smoothing [0 = no smoothing]"));
    AddToolTip(m_pReduce, tr("Sample rate reduction factor [1 = no reduction]"));
    AddToolTip(m_pThresh, tr("Normalized height from first trough to next peak must exceed this for region to be "
                             "considered oscillatory."));
    AddToolTip(m_pCoeffType[0], tr("Calculate statistica auto-correlation (de-mean: normalized autocovariance)"));
    AddToolTip(m_pCoeffType[1], tr("Calculate DSP-type auto-correlation (does not de-mean)"));
    if (m_pTraceEdit) m_pTraceEdit->SetAllowNone(false);
    CEventOscSettings& s = Settings();
    CDataDoc* doc = GetDoc();
    // A stored trace number may come from a recording with more traces, so one that does not exist
    // here falls back to the first.
    if (s.m_ParentTrace < 0 || (doc && s.m_ParentTrace >= doc->GetNumTraces())) s.m_ParentTrace = 0;
    // DeriveFromRecording starts from m_fMaxLagSet, so the stored lag must be copied there first
    // or it would be overwritten.
    m_fMaxLagSet = s.m_fMaxLag;
    DeriveFromRecording();
    if (doc && !IsConfigureOnly() && (doc->IsEpisodic() || doc->HasGaps())) {
        CNotifyNoShowAgain notice(QString::fromLatin1(kOscEpisodicText), true, QStringLiteral("Warning"), this);
        notice.ShowOncePerSession(QStringLiteral("CEventOscEpisodic"));
    }
    // Loaded after DeriveFromRecording, which would otherwise replace the window and step. The lag
    // is then noted again, so that a later change of recording starts from the loaded value.
    LoadPendingConfig();
    m_fMaxLagSet = s.m_fMaxLag;
    // Must precede ApplyGraphAppearance, which reads the dialog back and would otherwise take the
    // controls' unset contents for settings.
    UpdateData(false);
    ApplyGraphAppearance();
    ShowFrequencies();
    Sync();
    return true;
}

// Adds the scope buttons and the graph's appearance row. The constructor must have made m_pGraph
// already, since the copy button and the mouse readout are tied to it here.
void CEventOsc::BuildGraphControls(QVBoxLayout* right)
{
    auto* scopeRow = new QHBoxLayout;
    right->addLayout(scopeRow);
    const char* texts[5] = {"Up", "Down", "Gain +", "Gain -", "Auto"};
    const char* tips[5] = {"Move the trace up in the scope.", "Move the trace down in the scope.",
                           "Increase the scope's gain.", "Decrease the scope's gain.", "Autoscale the scope."};
    for (int i = 0; i < 5; ++i) {
        m_pScopeButton[i] = new QPushButton(QString::fromLatin1(texts[i]), this);
        AddToolTip(m_pScopeButton[i], QString::fromLatin1(tips[i]));
        scopeRow->addWidget(m_pScopeButton[i]);
        // The case numbers follow the order of the captions above, so a button added or moved
        // there needs the same change here.
        connect(m_pScopeButton[i], &QPushButton::clicked, this, [this, i] {
            switch (i) {
            case 0: m_pScope->TraceUp(); break;
            case 1: m_pScope->TraceDown(); break;
            case 2: m_pScope->TraceInc(); break;
            case 3: m_pScope->TraceDec(); break;
            default: m_pScope->AutoScale(); break;
            }
            m_pScope->update();
        });
    }
    scopeRow->addStretch(1);
    auto* look = new QHBoxLayout;
    right->addLayout(look);
    m_pAutoY = new QCheckBox(tr("Autoscale Y"), this);
    m_pGrid = new QCheckBox(tr("grid"), this);
    m_pLine = new QCheckBox(tr("line"), this);
    m_pSymbol = new CEditEnter(this);
    m_pSymbolSize = new CEditEnter(this);
    m_pColour = new CClrButton(tr("Colour"), this);
    m_pCopy = new CGraphCopyButton(this, 1223);
    m_pCopy->setText(tr("Copy"));
    m_pCopy->SetGraph(m_pGraph);
    m_pMouseX = new QLineEdit(this);
    m_pMouseY = new QLineEdit(this);
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{m_pSymbol, m_pSymbolSize, m_pMouseX, m_pMouseY})
        e->setMaximumWidth(60);
    m_pMouseX->setReadOnly(true);
    m_pMouseY->setReadOnly(true);
    AddToolTip(m_pSymbol, tr("Symbol type (0 to 9)"));
    AddToolTip(m_pSymbolSize, tr("Symbol size (0 to 9)"));
    AddToolTip(m_pColour, tr("Colour of the coefficients"));
    AddToolTip(m_pCopy, tr("Copy the graph (drop-down offers copy as metafile, text or save)."));
    for (QWidget* w : std::initializer_list<QWidget*>{m_pAutoY, m_pGrid, m_pLine}) look->addWidget(w);
    look->addWidget(new QLabel(tr("Sym"), this));
    look->addWidget(m_pSymbol);
    look->addWidget(new QLabel(tr("size"), this));
    look->addWidget(m_pSymbolSize);
    look->addWidget(m_pColour);
    look->addWidget(m_pCopy);
    look->addWidget(new QLabel(tr("X"), this));
    look->addWidget(m_pMouseX);
    look->addWidget(new QLabel(tr("Y"), this));
    look->addWidget(m_pMouseY);
    ConnectGraphReadout(*m_pGraph, m_pMouseX, m_pMouseY);
    for (QCheckBox* c : {m_pAutoY, m_pGrid, m_pLine})
        connect(c, &QCheckBox::clicked, this, [this] { ApplyGraphAppearance(); });
    for (CEditEnter* e : {m_pSymbol, m_pSymbolSize})
        connect(e, &CEditEnter::KillFocus, this, [this] { ApplyGraphAppearance(); });
    connect(m_pColour, &QPushButton::clicked, this, [this] {
        CChooseColour dlg(this);
        if (dlg.DoModal() != IDOK) return;
        m_SeriesColour = dlg.GetColour();
        ApplyGraphAppearance();
    });
}

// Restyles the curve already drawn without computing it again. It reads the whole dialog, so an
// entry refused anywhere in it leaves the look unchanged.
void CEventOsc::ApplyGraphAppearance()
{
    if (!UpdateData(true)) return;
    // The two colours passed always differ: white goes with a black series, and black with any
    // other.
    m_pColour->SetColour(m_SeriesColour == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0), m_SeriesColour);
    m_pGraph->ShowGrid(m_bGrid);
    m_pGraph->SetAutoScaleY(m_bAutoY);
    // Autoscaling may have moved the axis, so the fixed range of -1 to 1 is put back when it is
    // switched off.
    if (!m_bAutoY) {
        m_pGraph->SetYMin(-1);
        m_pGraph->SetYMax(1);
    }
    // There is no series before the first preview or after a refused one, and then nothing to
    // style; the next preview adds its curve with the values read here.
    if (m_pGraph->GetNumSeries() > 0) {
        m_pGraph->SetSeriesColour(m_SeriesColour, 0);
        m_pGraph->SetSeriesJoined(m_bLine, 0);
        m_pGraph->SetSeriesSymbol(m_nSymbol, 0);
        m_pGraph->SetSeriesSymbolSize(m_nSymbolSize, 0);
    }
    m_pGraph->update();
}

// Carries values both ways: UpdateData(true) reads the controls into the members and settings,
// UpdateData(false) fills the controls from them. Each range check follows the transfer of its own
// box.
void CEventOsc::DoDataExchange(CDataExchange* pDX)
{
    CEventWndBaseDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pAutoY, m_bAutoY);
    DDX_Check(pDX, m_pGrid, m_bGrid);
    DDX_Check(pDX, m_pLine, m_bLine);
    DDX_Text(pDX, m_pSymbol, m_nSymbol);
    DDV_MinMaxInt(pDX, m_pSymbol, m_nSymbol, 0, 9);
    DDX_Text(pDX, m_pSymbolSize, m_nSymbolSize);
    DDV_MinMaxInt(pDX, m_pSymbolSize, m_nSymbolSize, 0, 9);
    CEventOscSettings& s = Settings();
    DDX_Text(pDX, m_pMaxLag, s.m_fMaxLag);
    // The lower limit above zero matters, as ShowFrequencies divides by the lag. The minimum
    // period may be zero, and is tested there instead.
    DDV_MinMaxFloat(pDX, m_pMaxLag, s.m_fMaxLag, 0.0001f, 1e15f);
    DDX_Text(pDX, m_pMinPeriod, s.m_fMinPeriod);
    DDV_MinMaxFloat(pDX, m_pMinPeriod, s.m_fMinPeriod, 0.0f, 1e11f);
    DDX_Text(pDX, m_pWindow, s.m_fWindow);
    DDV_MinMaxFloat(pDX, m_pWindow, s.m_fWindow, 0.1f, 1e11f);
    DDX_Text(pDX, m_pStep, s.m_fStep);
    DDV_MinMaxFloat(pDX, m_pStep, s.m_fStep, 1.0f, 1e11f);
    DDX_Text(pDX, m_pThresh, s.m_fThresh);
    DDV_MinMaxFloat(pDX, m_pThresh, s.m_fThresh, 0.1f, 1.0f);
    DDX_RadioIndex(pDX, m_pCoeffType, 2, s.m_nCoeffType);
    DDX_Check(pDX, m_pStorePeriod, s.m_bStorePeriod);
    DDX_Check(pDX, m_pRectify, s.m_bRectify);
    DDX_Text(pDX, m_pSmooth, s.m_fSmoothHalf);
    DDV_MinMaxFloat(pDX, m_pSmooth, s.m_fSmoothHalf, 0.0f, 1e15f);
    DDX_Text(pDX, m_pReduce, s.m_nReduce);
    // A factor of 1 leaves the sample rate as it is; zero is refused, as it would put every
    // coefficient at lag 0.
    DDV_MinMaxInt(pDX, m_pReduce, s.m_nReduce, 1, 1000);
    DDX_Text(pDX, m_pMinAmp, s.m_fMinAmp);
    DDV_MinMaxFloat(pDX, m_pMinAmp, s.m_fMinAmp, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pMinDur, s.m_fMinDur);
    DDV_MinMaxFloat(pDX, m_pMinDur, s.m_fMinDur, 0.0f, FLT_MAX);
}

// Returns false when an entry is refused; callers then stop instead of working with a value out of
// range.
bool CEventOsc::Read()
{
    return UpdateData(true);
}

// Turns periods in ms into frequencies per second. The box in the Max column belongs to the
// longest period and so shows the lower frequency: a lag of 200 ms gives 5, a minimum period of 20
// ms gives 50. A minimum period of zero has no finite frequency, and its box stays blank.
void CEventOsc::ShowFrequencies()
{
    const CEventOscSettings& s = Settings();
    m_pMaxFreq->setText(QString::number(1000.0 / s.m_fMaxLag, 'f', 3));
    m_pMinFreq->setText(s.m_fMinPeriod > 0.0f ? QString::number(1000.0 / s.m_fMinPeriod, 'f', 3) : QString());
    m_pDur->setText(QString::number(s.m_fWindow, 'f', 3));
}

// Works from the lag asked for, not the current one, so that a floor forced by a coarse recording
// does not stick. With 5 ms asked for and a 1 ms interval, the floor of ten samples gives a lag of
// 10, a window of 30 and a step of 10; a next recording at 0.1 ms goes back to 5, 15 and 5.
void CEventOsc::DeriveFromRecording()
{
    CEventOscSettings& s = Settings();
    s.m_fMaxLag = m_fMaxLagSet;
    if (const CDataDoc* doc = GetDoc()) {
        s.m_fMaxLag = std::max(s.m_fMaxLag, float(10.0 * doc->GetSampleInterval()));
        s.m_dAnalStart = 0.0;
        // The analysis region is reset to the first ten lags, so a lag of 10 ms gives 0 to 100 ms.
        s.m_dAnalEnd = 10.0 * s.m_fMaxLag;
    }
    // Window and step follow the longest period each time the dialog opens or takes a recording.
    s.m_fWindow = 3.0f * s.m_fMaxLag;
    s.m_fStep = s.m_fMaxLag;
    m_pGraph->SetXMin(0);
    m_pGraph->SetXMax(s.m_fMaxLag);
}

void CEventOsc::OnMaxLagChanged(float old)
{
    CEventOscSettings& s = Settings();
    // Leaving the box without an edit must not reach the lines below, which would replace a window
    // and step typed by the user.
    if (std::fabs(s.m_fMaxLag - old) < 1e-7f) return;
    m_fMaxLagSet = s.m_fMaxLag;
    // Three lags satisfy the rule in UpdatePreview that the window must hold at least two.
    s.m_fWindow = 3.0f * s.m_fMaxLag;
    s.m_fStep = s.m_fMaxLag;
    m_pGraph->SetXMax(s.m_fMaxLag);
    UpdateData(false);
    ShowFrequencies();
    UpdatePreview();
}

// Multiplies lag, window and step alike, so the ratios the user chose between them survive, unlike
// after a typed lag. A factor of 2 turns 200, 600 and 200 ms into 400, 1,200 and 400. The new lag
// also counts as the one asked for.
void CEventOsc::Scale(float factor)
{
    CEventOscSettings& s = Settings();
    s.m_fMaxLag *= factor;
    m_fMaxLagSet = s.m_fMaxLag;
    s.m_fWindow *= factor;
    s.m_fStep *= factor;
    m_pGraph->SetXMax(s.m_fMaxLag);
    UpdateData(false);
    ShowFrequencies();
    UpdatePreview();
}

// Starts the preview at the middle of the visible stretch: a view from 1,000 to 3,000 ms at 0.1 ms
// a sample gives sample 20,000. With no view to follow, the start stays where it was and the
// preview is only redrawn.
void CEventOsc::Sync()
{
    CSkelmora* view = GetActiveViewFollowed();
    if (!view || !GetDoc()) {
        UpdatePreview();
        return;
    }
    SetPreviewStart(int((view->GetStartTime() + view->GetEndTime()) / 2.0 / GetDoc()->GetSampleInterval()));
}

// Only the lower bound is enforced here; a start past the end is kept, and UpdatePreview reports
// it.
void CEventOsc::SetPreviewStart(int sample)
{
    m_nPreviewStart = std::max(0, sample);
    UpdatePreview();
}

// Analyses one window from m_nPreviewStart and shows its samples, coefficients and rhythm. The old
// results are cleared before any check, so a refused window cannot leave figures that belong to
// another.
void CEventOsc::UpdatePreview()
{
    CDataDoc* doc = GetDoc();
    if (IsConfigureOnly() || !doc) return;
    CEventOscSettings& s = Settings();
    m_pGraph->SetCaption(QString());
    m_pGraph->RemoveAllSeries();
    m_pIndex->clear();
    m_pPeriod->clear();
    const auto stop = [this](const char* text, bool box) {
        if (box) Host().MessageBox(text, MB_ICONSTOP);
        m_pGraph->SetCaption(QString::fromLatin1(kOscRecalcCaption));
        m_pGraph->update();
    };
    // A lag of 200 ms therefore needs a window of at least 400 ms.
    if (2.0f * s.m_fMaxLag > s.m_fWindow) return stop(kOscLagTooLongText, true);
    if (m_nPreviewStart >= doc->GetNumSamples(0)) return stop(kOscPastEndText, true);
    const int trace = s.GetParentTrace();
    if (trace < 0 || trace >= doc->GetNumTraces()) return;
    m_pPreviewStart->setText(QString::number(doc->SampleToTime(m_nPreviewStart), 'f', 1));
    const cOscCounts c = OscCounts(*doc, s);
    // Near the end the window is cut short: a start of 98,000 in 100,000 samples leaves 2,000 of a
    // 6,000-sample window. The floor of zero covers a trace shorter than trace 0, whose length was
    // the one tested above.
    const int count = std::max(0, std::min(c.window, doc->GetNumSamples(trace) - m_nPreviewStart));
    m_Window = AnalyseOscWindow(*doc, s, c, m_nPreviewStart, count);
    m_ScopeSamples.assign(std::begin(m_Window.samples), std::end(m_Window.samples));
    // Only the first preview gives the scope a vertical range; later ones pass samples alone. The
    // view's axis limits serve only if it shows this recording and has this trace; otherwise the
    // range starts at -1 to 1 and is autoscaled.
    if (!m_bScopeRanged) {
        CSkelmora* view = GetActiveViewFollowed();
        const bool axes = view && view->GetDocument() == doc && trace < view->GetNumTraces();
        m_pScope->SetData(m_ScopeSamples, axes ? float(view->GetTraceAxisMax(trace)) : 1.0f,
                          axes ? float(view->GetTraceAxisMin(trace)) : -1.0f, 0);
        if (!axes) m_pScope->AutoScale();
        m_bScopeRanged = true;
    } else {
        m_pScope->SetData(m_ScopeSamples);
    }
    m_pScope->update();
    // Tested after the scope is drawn, so the samples of a window that could not be analysed are
    // still on show; the graph stays without a curve.
    if (!m_Window.ok) {
        Host().MessageBox(m_Window.message, MB_ICONEXCLAMATION);
        return;
    }
    const double dt = doc->GetSampleInterval();
    m_Coeffs.assign(std::begin(m_Window.acf), std::end(m_Window.acf));
    m_LagTimes.resize(m_Coeffs.size());
    // The first coefficient stands for a lag of one reduced sample, not zero, hence k + 1. With a
    // reduction of 2 and an interval of 0.1 ms, index 49 lies at 50 * 2 * 0.1 = 10 ms.
    for (std::size_t k = 0; k < m_LagTimes.size(); ++k) m_LagTimes[k] = float(double(k + 1) * c.reduce * dt);
    m_pGraph->AddSeriesFloat(m_LagTimes.data(), m_Coeffs.data(), int(m_Coeffs.size()), nullptr, m_SeriesColour, 1,
                             m_nSymbol, m_nSymbolSize, m_bLine, nullptr, 0, true, false);
    // A negative trough means that none was found, and the peak must come after it; failing
    // either, the index and period stay blank. The period uses the same k + 1 rule, so a peak at
    // index 99 with the figures above gives 20 ms.
    if (m_Window.trough >= 0 && m_Window.peak > m_Window.trough) {
        m_pIndex->setText(QString::number(double(m_Window.index), 'f', 3));
        m_pPeriod->setText(QString::number((m_Window.peak + 1) * c.reduce * dt, 'f', 3));
        m_pGraph->AddSeriesTag(0, m_Window.peak, 0, 0x0000FF);
        m_pGraph->AddSeriesTag(0, m_Window.trough, 0, 0xFF0000);
    }
    m_pGraph->update();
}

void CEventOsc::OnActiveViewChanged()
{
    CDataDoc* doc = GetDoc();
    if (!doc) {
        m_pGraph->RemoveAllSeries();
        m_ScopeSamples.clear();
        m_pScope->SetData(m_ScopeSamples);
        return;
    }
    // Traces count from zero, so the highest number is one less than their count.
    if (m_pTraceEdit) m_pTraceEdit->SetMaxTrace(std::max(0, doc->GetNumTraces() - 1));
    // Tested so that going to another view of the same recording keeps the window and step the
    // user has set.
    if (DocumentChanged() && !IsConfigureOnly()) {
        // The lags, windows and times floored by the sample interval follow the recording taken.
        DeriveFromRecording();
        UpdateData(false);
        ShowFrequencies();
    }
    Sync();
    // Follows Sync, which gives the scope the samples to scale to.
    m_pScope->AutoScale();
}

// The preview moves to the start of the new region; without a recording the start is left alone
// and UpdatePreview returns at once.
void CEventOsc::OnAnalysisRegionChanged()
{
    if (GetDoc()) m_nPreviewStart = std::max(0, GetAnalysisRgnSamples().first);
    UpdatePreview();
}

void CEventOsc::OnBnClickedAnalyse()
{
    if (!Read() || !CheckDoc(true) || IsDestChanLocked()) return;
    CDataDoc* doc = GetDoc();
    // The error text is shared beyond this window, so it is emptied before the run; otherwise
    // ShowProcessErrors could repeat messages of an earlier one.
    numerics::ProcessErrorText().clear();
    RunDetection(Settings(), doc->GetFilesToProcess(IsBatchMode()), doc);
    ShowProcessErrors();
    InitFromDoc();
}
