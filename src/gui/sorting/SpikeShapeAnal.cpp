// The dialog's controls, their rules and the commands; drawing, mouse, copy and files are in
// SpikeShapeDraw.cpp.
#include "sorting/SpikeShapeAnal.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "graphs/DrawScope.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DlgForm.h"
#include "kit/EventChanEdit.h"
#include "kit/MessageBox.h"
#include "kit/NotifyNoShowAgain.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "platform/Host.h"

// It stands outside the unnamed namespace below and so has external linkage: code in another
// source file can set it. It starts out empty.
std::string PendingSpikeShapeConfig;

namespace {
using SS = CSpikeShapeAnalSettings;
// The position is the measure's index in the settings: the same k selects the switch, the colour,
// the output channel and the grid row. The order must therefore match the measure constants, such
// as kThreshold and kHalfHeight.
const char* const kSpikeMeasureCaptions[SS::kNumMeasures] = {"Peak",          "Threshold",     "Half ht",     "10-90 rise",
                                                             "Max rise rate", "Max fall rate", "Peak- trough"};
// The position becomes m_S.m_Method when the radio buttons are read, so the order must match the
// method constants, such as kUserVoltage and kMaxD2. The text holds non-ASCII characters and goes
// through fromUtf8.
const char* const kSpikeMethodCaptions[6] = {"User mV",         "User dV/dt",      "Max d\u00B2V/dt\u00B2",
                                             "Max d\u00B3V/dt\u00B3", "Rise inflection", "Phase-plane inflection"};
// The position is the index into m_bShow. The higher-derivative notification depends on entries 2
// and 3 being the second and third derivatives.
const char* const kSpikeShowCaptions[5] = {"raw spike", "dV/dt", "d\u00B2V/dt\u00B2", "d\u00B3V/dt\u00B3", "wave inflection"};
const char* const kSpikeReadoutCaptions[CSpikeShapeAnal::kNumReadouts] = {"Peak", "Threshold", "Pk-trough", "Max rise",
                                                                           "Max fall"};

// Makes a narrow output box that the user can't type into. The Qt parent owns it, so the pointers
// kept in m_pMouse and m_pReadouts need no delete.
CEditEnter* SpikeReadOnly(QWidget* parent)
{
    auto* e = new CEditEnter(parent);
    e->setReadOnly(true);
    e->setMaximumWidth(80);
    return e;
}
}  // namespace

// m_S is set up from the settings inside m_A. The handlers write a setting through m_S and then
// call m_A without passing it along. Only the widgets are built here; their ranges and values wait
// for OnInitDialog, where the document is looked up.
CSpikeShapeAnal::CSpikeShapeAnal(QWidget* parent) : CResizableDlg(parent), m_S(m_A.m_Settings)
{
    setWindowTitle(tr("Spike Shape Analysis"));
    setAcceptDrops(true);
    BuildLayout();
}

CSpikeShapeAnal::~CSpikeShapeAnal() = default;

// Creates the widgets and connects the signals that need no initial values. The check boxes and
// radio buttons are connected through clicked, which Qt emits for a user's click but not for
// setChecked, so filling the controls from the settings starts no handler. The value signals of
// the numeric, trace and source channel edits are connected later, in OnInitDialog.
void CSpikeShapeAnal::BuildLayout()
{
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    main->addLayout(left, 0);
    main->addLayout(right, 1);

    // Source, spike and region.
    auto* src = new QGridLayout;
    m_pSourceEdit = new CEventChanEdit(this);
    m_pSourceEdit->SetDlgCtrlID(1849);
    m_pCount = new QLabel(this);
    m_pTraceEdit = new CTraceEdit(this);
    m_pSpikeIdEdit = new CNumericEditWithSpin(this);
    m_pRoIEdit = new CNumericEditWithSpin(this);
    m_pAverageCheck = new QCheckBox(tr("Average"), this);
    m_pDatumLabel = new QLabel(tr("Datum pt:"), this);
    auto* datum = new QHBoxLayout;
    datum->addWidget(m_pDatumLabel);
    // Button 0 is Peak and button 1 is Thresh. DoDataExchange stores that index as m_S.m_Datum, so
    // the order of the captions matters.
    FormRadios(*this, this, m_pDatumRadios, {"Peak", "Thresh"}, {}, datum);
    CDlgForm(*this, src, this)
        .Row({{"Spike event chan", m_pSourceEdit}, {nullptr, m_pCount}})
        .Row({{"Spike trace", m_pTraceEdit}})
        .Row({{"Spike ID", m_pSpikeIdEdit}})
        .Row({{"Max RoI +/- ms", m_pRoIEdit}})
        .Beside(datum, 1, 2, 1)
        .Row({{nullptr, m_pAverageCheck}});
    left->addLayout(src);

    // Measures: switch, colour, output channel.
    auto* measures = new QGroupBox(tr("Measures"), this);
    auto* mg = new QGridLayout(measures);
    mg->addWidget(new QLabel(tr("Out chan"), this), 0, 2);
    // Row 0 holds the column heading, so measure k sits in row k + 1 and the Write events box
    // takes the row after the last measure.
    for (int k = 0; k < SS::kNumMeasures; ++k) {
        m_pMeasureChecks[k] = new QCheckBox(tr(kSpikeMeasureCaptions[k]), this);
        m_pColourButtons[k] = new CClrButton(QString(), this);
        m_pColourButtons[k]->setFixedSize(22, 18);
        m_pOutEdits[k] = new CEventChanEdit(this);
        mg->addWidget(m_pMeasureChecks[k], k + 1, 0);
        mg->addWidget(m_pColourButtons[k], k + 1, 1);
        mg->addWidget(m_pOutEdits[k], k + 1, 2);
        connect(m_pMeasureChecks[k], &QCheckBox::clicked, this, &CSpikeShapeAnal::OnMeasureCheck);
        // k is captured by value because the click comes long after this loop has ended.
        connect(m_pColourButtons[k], &QPushButton::clicked, this, [this, k] { OnChooseColour(k); });
    }
    m_pWriteCheck = new QCheckBox(tr("Write events"), this);
    mg->addWidget(m_pWriteCheck, SS::kNumMeasures + 1, 0, 1, 3);
    left->addWidget(measures);

    // Threshold method and user level.
    auto* thresh = new QGroupBox(tr("Threshold"), this);
    auto* tg = new QGridLayout(thresh);
    // The group makes the six methods exclude one another, independently of the datum radio
    // buttons elsewhere in the dialog.
    auto* methodGroup = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        m_pMethodRadios[i] = new QRadioButton(QString::fromUtf8(kSpikeMethodCaptions[i]), this);
        methodGroup->addButton(m_pMethodRadios[i], i);
        // The methods fill two columns row by row: method 3 goes to row 1, column 1. Six methods
        // use rows 0 to 2, which leaves row 3 for the user level.
        tg->addWidget(m_pMethodRadios[i], i / 2, i % 2);
        connect(m_pMethodRadios[i], &QRadioButton::clicked, this, [this, i] { OnThresholdMethod(i); });
    }
    m_pUserLevelLabel = new QLabel(tr("User level\n(click grph)"), this);
    m_pUserLevelEdit = new CNumericEditWithSpin(this);
    m_pSetButton = new QPushButton(tr("Set"), this);
    tg->addWidget(m_pUserLevelLabel, 3, 0);
    auto* lvl = new QHBoxLayout;
    lvl->addWidget(m_pUserLevelEdit);
    lvl->addWidget(m_pSetButton);
    tg->addLayout(lvl, 3, 1);
    left->addWidget(thresh);

    // Smoothing and resampling.
    auto* smooth = new QGroupBox(tr("Smoothing"), this);
    m_pWaveCheck = new QCheckBox(tr("Waveform"), this);
    m_pWaveHalf = new CNumericEditWithSpin(this);
    m_pWaveDegree = new CNumericEditWithSpin(this);
    m_pDerivCheck = new QCheckBox(tr("Derivs"), this);
    m_pDerivHalf = new CNumericEditWithSpin(this);
    m_pDerivDegree = new CNumericEditWithSpin(this);
    m_pMultiplier = new QComboBox(this);
    // The items must stay consecutive powers of two starting at 1, because the multiplier is
    // computed as 1 << index: index 3 gives 8.
    for (const char* item : {"1", "2", "4", "8", "16", "32"}) m_pMultiplier->addItem(QString::fromLatin1(item));
    CDlgForm(*this, smooth)
        .Headings(1, {"half-wnd samp", "poly degree"})
        .Row({{nullptr, m_pWaveCheck}, {nullptr, m_pWaveHalf}, {nullptr, m_pWaveDegree}})
        .Row({{nullptr, m_pDerivCheck}, {nullptr, m_pDerivHalf}, {nullptr, m_pDerivDegree}})
        .Row({{nullptr, new QLabel(tr("Frequency multiplier"), this), nullptr, {}, 2}, {nullptr, m_pMultiplier}});
    left->addWidget(smooth);

    auto* buttons = new QGridLayout;
    auto* analyse = new QPushButton(tr("Analyse"), this);
    auto* list = new QPushButton(tr("List"), this);
    auto* save = new QPushButton(tr("Save"), this);
    auto* load = new QPushButton(tr("Load"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    analyse->setObjectName(QStringLiteral("analyse"));
    list->setObjectName(QStringLiteral("list"));
    // Two rows of three, and rows of measures and methods close together: the window fits a
    // screen 800 pixels high.
    buttons->addWidget(analyse, 0, 0);
    buttons->addWidget(list, 0, 1);
    buttons->addWidget(save, 0, 2);
    buttons->addWidget(load, 1, 0);
    buttons->addWidget(ok, 1, 1);
    buttons->addWidget(cancel, 1, 2);
    mg->setVerticalSpacing(2);
    tg->setVerticalSpacing(2);
    left->addLayout(buttons);
    left->addStretch(1);
    connect(analyse, &QPushButton::clicked, this, &CSpikeShapeAnal::OnBnClickedAnalyse);
    connect(list, &QPushButton::clicked, this, &CSpikeShapeAnal::OnBnClickedList);
    connect(save, &QPushButton::clicked, this, &CSpikeShapeAnal::OnBnClickedSave);
    connect(load, &QPushButton::clicked, this, &CSpikeShapeAnal::OnBnClickedLoad);
    connect(ok, &QPushButton::clicked, this, &CSpikeShapeAnal::accept);
    connect(cancel, &QPushButton::clicked, this, &CSpikeShapeAnal::reject);
    ok->setDefault(true);

    // The spike display with its options and read-outs.
    m_pScope = new CDrawScope(this);
    m_pScope->setObjectName(QStringLiteral("GraphWnd"));
    m_pScope->setMinimumSize(360, 220);
    right->addWidget(m_pScope, 1);
    auto* showRow = new QHBoxLayout;
    showRow->addWidget(new QLabel(tr("Show:"), this));
    for (int i = 0; i < 5; ++i) {
        m_pShowChecks[i] = new QCheckBox(QString::fromUtf8(kSpikeShowCaptions[i]), this);
        showRow->addWidget(m_pShowChecks[i]);
        // The controls are read first because the notification looks at the stored flags and
        // settings, not at the widgets. It is considered only when the second or third derivative
        // is being switched on, not when it is switched off.
        connect(m_pShowChecks[i], &QCheckBox::clicked, this, [this, i](bool on) {
            if (!ReadControls()) return;
            if ((i == 2 || i == 3) && on) NotifyHigherDerivatives();
            DrawResults();
        });
    }
    showRow->addStretch(1);
    right->addLayout(showRow);
    auto* scopeRow = new QHBoxLayout;
    m_pSpikeAutoCheck = new QCheckBox(tr("Autoscl"), this);
    m_pAutoButton = new QPushButton(tr("AUTOSCL"), this);
    m_pCopyScope = new CGraphCopyButton(this);
    m_pCopyScope->setText(tr("Copy"));
    // Boxes 2 and 3 follow the mouse on the spike display, in ms and V. Boxes 0 and 1, created
    // further down, belong to the phase plot. OnGraphMousePos and MouseText share this numbering.
    m_pMouse[2] = SpikeReadOnly(this);
    m_pMouse[3] = SpikeReadOnly(this);
    scopeRow->addWidget(m_pSpikeAutoCheck);
    scopeRow->addWidget(m_pAutoButton);
    scopeRow->addWidget(m_pCopyScope);
    scopeRow->addWidget(new QLabel(tr("ms"), this));
    scopeRow->addWidget(m_pMouse[2]);
    scopeRow->addWidget(new QLabel(tr("V"), this));
    scopeRow->addWidget(m_pMouse[3]);
    scopeRow->addStretch(1);
    right->addLayout(scopeRow);

    m_pPhase = new CXYGraph(this);
    m_pPhase->setObjectName(QStringLiteral("GraphWnd"));
    m_pPhase->setMinimumSize(360, 220);
    right->addWidget(m_pPhase, 1);
    auto* phaseRow = new QHBoxLayout;
    m_pPhaseAutoCheck = new QCheckBox(tr("Autoscl"), this);
    m_pCopyPhase = new CGraphCopyButton(this);
    m_pCopyPhase->setText(tr("Copy"));
    m_pMouse[0] = SpikeReadOnly(this);
    m_pMouse[1] = SpikeReadOnly(this);
    phaseRow->addWidget(m_pPhaseAutoCheck);
    phaseRow->addWidget(m_pCopyPhase);
    phaseRow->addWidget(new QLabel(tr("mV"), this));
    phaseRow->addWidget(m_pMouse[0]);
    phaseRow->addWidget(new QLabel(tr("dV/dt"), this));
    phaseRow->addWidget(m_pMouse[1]);
    phaseRow->addStretch(1);
    right->addLayout(phaseRow);

    auto* results = new QHBoxLayout;
    for (int i = 0; i < kNumReadouts; ++i) {
        m_pReadouts[i] = SpikeReadOnly(this);
        results->addWidget(new QLabel(tr(kSpikeReadoutCaptions[i]), this));
        results->addWidget(m_pReadouts[i]);
    }
    results->addStretch(1);
    right->addLayout(results);

    // The flag tells the shared handlers which graph is meant: false for the spike display, true
    // for the phase plot. The mouse connections below use the same convention.
    connect(m_pCopyScope, &CGraphCopyButton::CopyCommand, this, [this](int id) { OnCopyGraph(false, id); });
    connect(m_pCopyPhase, &CGraphCopyButton::CopyCommand, this, [this](int id) { OnCopyGraph(true, id); });
    connect(m_pSetButton, &QPushButton::clicked, this, &CSpikeShapeAnal::OnBnClickedSelUser);
    connect(m_pSpikeAutoCheck, &QCheckBox::clicked, this, &CSpikeShapeAnal::OnSpikeAutoscale);
    // Scales once without touching m_SpikeAutoscale, so the check box keeps its state and the next
    // ApplySpikeRange applies the usual rule again. The guard is needed because an empty spike has
    // no maximum or minimum.
    connect(m_pAutoButton, &QPushButton::clicked, this, [this] {
        if (m_A.HasSpike()) {
            m_pScope->SetYRange(m_A.m_Spike.max(), m_A.m_Spike.min());
            m_pScope->update();
        }
    });
    connect(m_pPhaseAutoCheck, &QCheckBox::clicked, this, [this] {
        if (!ReadControls()) return;
        m_pPhase->SetAutoScaleX(m_S.m_PhaseAutoscale, 0);
        m_pPhase->SetAutoScaleY(m_S.m_PhaseAutoscale);
    });
    // The switch decides whether the output channel boxes can be used. The measurements don't
    // depend on it, so nothing is analysed again here.
    connect(m_pWriteCheck, &QCheckBox::clicked, this, [this] {
        if (ReadControls()) EnableControls();
    });
    // Averaging changes the waveform that is measured, hence the new analysis. EnableControls also
    // swaps the usable controls: the spike ID is off while averaging, and the datum choice is on.
    connect(m_pAverageCheck, &QCheckBox::clicked, this, [this] {
        if (!ReadControls()) return;
        EnableControls();
        RunAnalysis();
    });
    connect(m_pDatumRadios[0], &QRadioButton::clicked, this, [this] {
        if (ReadControls()) RunAnalysis();
    });
    // Aligning on the threshold needs the threshold measure, so it is switched on as well. Both
    // the setting and the check box must change: with the setting alone, the next read of the
    // controls would take the unchecked box and switch it off again. setChecked doesn't emit
    // clicked, so OnMeasureCheck doesn't run in between.
    connect(m_pDatumRadios[1], &QRadioButton::clicked, this, [this] {
        if (!ReadControls()) return;
        m_S.m_Measure[SS::kThreshold] = true;
        m_pMeasureChecks[SS::kThreshold]->setChecked(true);
        EnableControls();
        RunAnalysis();
    });
    for (QCheckBox* box : {m_pWaveCheck, m_pDerivCheck})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (!ReadControls()) return;
            EnableControls();
            RunAnalysis();
        });
    // activated is emitted for a choice made by the user and not for setCurrentIndex, so setting
    // the index from code doesn't start an analysis.
    connect(m_pMultiplier, &QComboBox::activated, this, [this](int) { OnCbnSelendokInterpolate(); });
    connect(m_pScope, &CDrawable::GraphMousePos, this, [this](CDrawable*, CPoint p) { OnGraphMousePos(false, p); });
    connect(m_pPhase, &CGraph::GraphMousePos, this, [this](CGraph*, CPoint p) { OnGraphMousePos(true, p); });
    connect(m_pScope, &CDrawable::GraphLButtonDown, this, [this](CDrawable*, CPoint p) { OnGraphLButtonDown(false, p); });
    connect(m_pPhase, &CGraph::GraphLButtonDown, this, [this](CGraph*, CPoint p) { OnGraphLButtonDown(true, p); });
    connect(m_pScope, &CDrawable::GraphMouseLeave, this, [this](CDrawable*) {
        m_pMouse[2]->clear();
        m_pMouse[3]->clear();
    });
    connect(m_pPhase, &CGraph::GraphMouseLeave, this, [this](CGraph*) {
        m_pMouse[0]->clear();
        m_pMouse[1]->clear();
    });
}

// Finds the document and its first used event channel, gives the edits their ranges and values,
// and connects their change signals last. No analysis is started by the filling, because those
// connections don't exist yet while it goes on.
bool CSpikeShapeAnal::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pMultiplier, tr("Increase sample rate by FFT interpolation. USE WITH CARE. Global Transform: Increase "
                                 "frequency may be better."));
    AddToolTip(m_pAverageCheck, tr("Analyse average waveform of all spikes, rather than individual spikes. Applies any "
                                   "smoothing before averaging."));
    AddToolTip(m_pSetButton, tr("Click, then click on the spike display at the threshold level."));
    AddToolTip(m_pUserLevelEdit, tr("The threshold voltage (User mV) or rate of rise (User dV/dt)."));
    AddToolTip(m_pAutoButton, tr("Scale the spike display to the spike once."));
    // The document comes from the active trace view when there is one. Without a view m_pView
    // stays null while m_pDoc may still be valid, a case ApplySpikeRange allows for.
    m_pView = GetActiveTraceView();
    m_pDoc = m_pView ? m_pView->GetTraceViewDocument() : GetActiveDataDoc();
    const int first = m_pDoc ? m_pDoc->EventChans().GetFirstUsedEventChan() : -1;
    if (!m_pDoc || first < 0) {
        AfxMessageBox(tr("You need to mark spikes with events. There are no events in this file."), MB_ICONERROR);
        // The close is queued so that it runs from the event loop after this function has
        // returned, not in the middle of the dialog's own initialisation. The edits are left
        // unfilled and their change signals unconnected on this path.
        QMetaObject::invokeMethod(this, [this] { EndDialog(IDCANCEL); }, Qt::QueuedConnection);
        return true;
    }
    m_S.m_SourceChan = first;
    // Trace 0 is passed because the channel's parent trace is worked out further down. RunAnalysis
    // calls SetSource again with the trace then held in m_S.
    m_A.SetSource(m_pDoc, m_pDoc->GetEventChan(first), 0);
    m_nSpikeCount = m_pDoc->GetNumEvents(first);
    m_pSourceEdit->Init(first, false);
    m_pCount->setText(QString::number(m_nSpikeCount));
    // An average needs at least two spikes.
    m_pAverageCheck->setEnabled(m_nSpikeCount > 1);
    const int parent = m_pDoc->GetEventChanParentTrace(first);
    // A channel without a parent trace, or with one the document doesn't have, falls back to trace
    // 0: parent 5 in a document of 3 traces gives 0.
    m_S.m_SpikeTrace = parent >= 0 && parent < m_pDoc->GetNumTraces() ? parent : 0;
    m_pTraceEdit->Init(m_S.m_SpikeTrace, std::max(0, m_pDoc->GetNumTraces() - 1), false, QString());
    // The measures start out sharing one output channel, the next free one. A negative answer is
    // turned into channel 0.
    const int next = std::max(0, m_pDoc->EventChans().GetNextFreeEventChan());
    for (int k = 0; k < SS::kNumMeasures; ++k) {
        m_S.m_OutChan[k] = next;
        m_pOutEdits[k]->Init(next, false);
    }
    // Spike IDs count from 1. The upper limit is kept at 1 or more so that the range stays valid
    // for a channel without events.
    m_pSpikeIdEdit->InitInt(1, std::max(1, m_nSpikeCount), 1, QStringLiteral("%d"), 1);
    m_pRoIEdit->InitFloat(1.0f, 500.0f, 1.0f, QStringLiteral("%.1f"), m_S.m_RoIms);
    m_pUserLevelEdit->InitFloat(-10000.0f, 10000.0f, 1.0f, QStringLiteral("%.1f"), m_S.m_UserSlope);
    m_pWaveHalf->InitInt(1, 200, 1, QStringLiteral("%d"), m_S.m_WaveHalf);
    m_pWaveDegree->InitInt(1, 8, 1, QStringLiteral("%d"), m_S.m_WaveDegree);
    m_pDerivHalf->InitInt(1, 200, 1, QStringLiteral("%d"), m_S.m_DerivHalf);
    m_pDerivDegree->InitInt(1, 8, 1, QStringLiteral("%d"), m_S.m_DerivDegree);
    for (int k = 0; k < SS::kNumMeasures; ++k) m_pColourButtons[k]->SetColours(0, m_S.m_Colour[k], 0xD3D3D3);
    SetTitles(tr("Select event channel + spike trace"), tr("Click Analyse"));
    m_pPhase->SetXLabel(QStringLiteral("mV"));
    m_pPhase->SetYLabel(QStringLiteral("dV/dt"));
    m_pPhase->SetAutoScaleX(1, 0);
    m_pPhase->SetAutoScaleY(1);
    m_pMultiplier->setCurrentIndex(0);
    // Puts the switches and radio buttons in line with the settings before anything reads them
    // back. The numeric edits aren't part of this pass, which is why they were filled one by one
    // above.
    UpdateData(false);

    connect(m_pSourceEdit, &CEventChanEdit::EventChanChanged, this, [this](int, int c) { OnSourceChanged(c); });
    connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this](int, int) { OnTraceChanged(); });
    connect(m_pSpikeIdEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this](int) {
        m_A.m_SpikeId = m_pSpikeIdEdit->GetIntValue();
        RunAnalysis();
    });
    // The region is entered in milliseconds but used in samples, so the sample count must be
    // renewed before the analysis runs.
    connect(m_pRoIEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this](int) {
        m_S.m_RoIms = m_pRoIEdit->GetFloatValue();
        m_A.UpdateRoISamples();
        RunAnalysis();
    });
    // The first flag chooses waveform or derivative smoothing, the second says which of the two
    // boxes was edited. OnSmoothingEdited needs the second to know which one to adjust.
    connect(m_pWaveHalf, &CNumericEditWithSpin::NumericEditChanged, this, [this](int) { OnSmoothingEdited(false, false); });
    connect(m_pWaveDegree, &CNumericEditWithSpin::NumericEditChanged, this, [this](int) { OnSmoothingEdited(false, true); });
    connect(m_pDerivHalf, &CNumericEditWithSpin::NumericEditChanged, this, [this](int) { OnSmoothingEdited(true, false); });
    connect(m_pDerivDegree, &CNumericEditWithSpin::NumericEditChanged, this, [this](int) { OnSmoothingEdited(true, true); });
    connect(m_pUserLevelEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this](int) { OnUserLevelEdited(); });

    EnableControls();
    for (CEditEnter* e : m_pReadouts) e->clear();
    // Comes last, when the edits have their ranges and the defaults are in place, so that nothing
    // above can overwrite what it sets.
    ApplyPendingConfig();
    return true;
}

// Moves values between controls and settings. The check boxes and radio buttons go both ways,
// while the edits and colours are only read here. Code that changes one of those members must
// therefore also update its control, as ShowMembers does, or the next read brings back the old
// value. The multiplier and the user level aren't exchanged here at all; their own handlers store
// them.
void CSpikeShapeAnal::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    for (int k = 0; k < SS::kNumMeasures; ++k) DDX_Check(pDX, m_pMeasureChecks[k], m_S.m_Measure[k]);
    DDX_Check(pDX, m_pAverageCheck, m_S.m_Average);
    DDX_Check(pDX, m_pWriteCheck, m_S.m_WriteEvents);
    DDX_Check(pDX, m_pSpikeAutoCheck, m_S.m_SpikeAutoscale);
    DDX_Check(pDX, m_pPhaseAutoCheck, m_S.m_PhaseAutoscale);
    DDX_Check(pDX, m_pWaveCheck, m_S.m_SmoothWave);
    DDX_Check(pDX, m_pDerivCheck, m_S.m_SmoothDerivs);
    for (int i = 0; i < 5; ++i) DDX_Check(pDX, m_pShowChecks[i], m_bShow[i]);
    if (pDX->m_bSaveAndValidate) {
        m_S.m_Datum = m_pDatumRadios[1]->isChecked() ? 1 : 0;
        // With no button checked, the method already stored is kept.
        for (int i = 0; i < 6; ++i)
            if (m_pMethodRadios[i]->isChecked()) m_S.m_Method = i;
        m_S.m_SourceChan = m_pSourceEdit->GetChan();
        m_S.m_SpikeTrace = m_pTraceEdit->GetTrace();
        for (int k = 0; k < SS::kNumMeasures; ++k) m_S.m_OutChan[k] = m_pOutEdits[k]->GetChan();
        m_A.m_SpikeId = m_pSpikeIdEdit->GetIntValue();
        m_S.m_RoIms = m_pRoIEdit->GetFloatValue();
        m_S.m_WaveHalf = m_pWaveHalf->GetIntValue();
        m_S.m_WaveDegree = m_pWaveDegree->GetIntValue();
        m_S.m_DerivHalf = m_pDerivHalf->GetIntValue();
        m_S.m_DerivDegree = m_pDerivDegree->GetIntValue();
        for (int k = 0; k < SS::kNumMeasures; ++k) m_S.m_Colour[k] = m_pColourButtons[k]->GetColour();
        // Must follow the reads above, since it hands the new channel and trace to the analysis.
        if (m_pDoc) m_A.SetSource(m_pDoc, m_pDoc->GetEventChan(m_S.m_SourceChan), m_S.m_SpikeTrace);
    } else {
        // Out-of-range settings still select a button: a datum other than 1 shows Peak, and a
        // method of 9 is clamped to 5.
        m_pDatumRadios[m_S.m_Datum == 1 ? 1 : 0]->setChecked(true);
        m_pMethodRadios[std::clamp(m_S.m_Method, 0, 5)]->setChecked(true);
    }
}

// The settings into the controls after a settings file was read; the edits check what they take.
void CSpikeShapeAnal::ShowMembers()
{
    m_pRoIEdit->SetFloatValue(m_S.m_RoIms, false);
    // Read back so that the setting equals what the edit accepted, for instance when a loaded
    // value lies outside the range of 1 to 500 ms.
    m_S.m_RoIms = m_pRoIEdit->GetFloatValue();
    ShowUserLevel();
    static const int kMultipliers[] = {1, 2, 4, 8, 16, 32};
    for (int i = 0; i < 6; ++i)
        if (kMultipliers[i] == m_S.m_Multiplier) m_pMultiplier->setCurrentIndex(i);
    // A multiplier that isn't in the list matches no entry and leaves the selection alone; the
    // setting then follows the selection. A loaded 3 with index 2 selected becomes 4.
    m_S.m_Multiplier = 1 << m_pMultiplier->currentIndex();
    m_pSourceEdit->SetChan(m_S.m_SourceChan, false);
    m_pTraceEdit->SetTrace(m_S.m_SpikeTrace, false, true);
    for (int k = 0; k < SS::kNumMeasures; ++k) {
        m_pOutEdits[k]->SetChan(m_S.m_OutChan[k], false);
        m_pColourButtons[k]->SetColours(0, m_S.m_Colour[k], 0xD3D3D3);
    }
    m_pWaveHalf->SetIntValue(m_S.m_WaveHalf, false);
    m_pWaveDegree->SetIntValue(m_S.m_WaveDegree, false);
    m_pDerivHalf->SetIntValue(m_S.m_DerivHalf, false);
    m_pDerivDegree->SetIntValue(m_S.m_DerivDegree, false);
    // The write has to come before the read below it: a read first would replace the loaded
    // switches and method with what the controls showed before loading.
    UpdateData(false);
    // Whatever the edits refused stays as they show it.
    UpdateData(true);
    // The count is taken after the read back, because m_SourceChan may by then be the channel the
    // edit kept rather than the one loaded.
    m_nSpikeCount = m_pDoc ? m_pDoc->GetNumEvents(m_S.m_SourceChan) : 0;
    m_pCount->setText(QString::number(m_nSpikeCount));
    m_pSpikeIdEdit->SetIntMax(std::max(1, m_nSpikeCount), false);
    m_A.UpdateRoISamples();
}

// Derives the enabled state of the controls from the settings, not from the widgets, so callers
// must store a change in m_S first. It changes no setting and no check mark.
void CSpikeShapeAnal::EnableControls()
{
    const bool* on = m_S.m_Measure;
    const bool thresh = on[SS::kThreshold];
    for (int k = 0; k < SS::kNumMeasures; ++k) {
        // Half height and 10-90 rise are measured from the threshold, so they count as active only
        // while the threshold measure is on. With Half ht checked and Threshold off, its colour,
        // output channel and check box are disabled, but the check mark stays and takes effect
        // again when Threshold returns.
        const bool needsThreshold = k == SS::kHalfHeight || k == SS::kRise1090;
        const bool active = on[k] && (!needsThreshold || thresh);
        m_pOutEdits[k]->EnableWindow(m_S.m_WriteEvents && active);
        m_pColourButtons[k]->setEnabled(active);
    }
    m_pSpikeIdEdit->setEnabled(!m_S.m_Average);
    m_pWaveHalf->setEnabled(m_S.m_SmoothWave);
    m_pWaveDegree->setEnabled(m_S.m_SmoothWave);
    // The raw spike can differ from the analysed one only after smoothing or interpolation;
    // otherwise there is nothing separate to show.
    m_pShowChecks[0]->setEnabled(m_S.m_SmoothWave || m_S.m_Multiplier >= 2);
    m_pDerivHalf->setEnabled(m_S.m_SmoothDerivs);
    m_pDerivDegree->setEnabled(m_S.m_SmoothDerivs);
    for (QRadioButton* r : m_pMethodRadios) r->setEnabled(thresh);
    m_pMeasureChecks[SS::kHalfHeight]->setEnabled(thresh);
    m_pMeasureChecks[SS::kRise1090]->setEnabled(thresh);
    // The level box serves the two user-defined methods, and those only while the threshold is
    // measured at all.
    const bool user = thresh && (m_S.m_Method == SS::kUserVoltage || m_S.m_Method == SS::kUserSlope);
    m_pUserLevelEdit->setEnabled(user);
    m_pUserLevelLabel->setEnabled(user);
    m_pDatumLabel->setEnabled(m_S.m_Average);
    for (QRadioButton* r : m_pDatumRadios) r->setEnabled(m_S.m_Average);
}

void CSpikeShapeAnal::SetTitles(const QString& first, const QString& second)
{
    m_pScope->SetCentreTitle(first);
    m_pScope->SetBottomTitle(second);
}

// Callers that want a message on the empty display set the titles after this call, so the message
// doesn't depend on what ClearAll removes.
void CSpikeShapeAnal::ClearGraphs()
{
    m_pScope->ClearAll();
    m_pPhase->RemoveAllSeries();
    m_pPhase->ClearCursors();
    m_pScope->update();
}

// Called back by m_A from within its RunAnalysis, through m_OnRawWindow. m_Raw must hold samples,
// since its maximum and minimum set the scale.
void CSpikeShapeAnal::DrawRawWindow()
{
    // The raw window alone, scaled to itself.
    ClearGraphs();
    const std::vector<float> raw(std::begin(m_A.m_Raw), std::end(m_A.m_Raw));
    m_pScope->SetNumPoints(int(raw.size()));
    m_pScope->SetYRange(m_A.m_Raw.max(), m_A.m_Raw.min());
    m_pScope->AddSweep(raw, 0, 1, 0);
    // repaint draws at once, whereas update would wait for the event loop. The analysis is still
    // running when this is called, so the window has to reach the screen before control goes back
    // to it.
    m_pScope->repaint();
}

// Runs the whole analysis from the settings in m_S and shows either the results or the reason for
// the failure. It doesn't read the controls, so handlers must have stored their change beforehand.
// Without a document it does nothing.
void CSpikeShapeAnal::RunAnalysis()
{
    if (!m_pDoc) return;
    m_A.m_OnRawWindow = [this] { DrawRawWindow(); };
    // Repeated for each run because some handlers change only m_S: OnTraceChanged, for example,
    // stores the new trace without telling m_A.
    m_A.SetSource(m_pDoc, m_pDoc->GetEventChan(m_S.m_SourceChan), m_S.m_SpikeTrace);
    // On failure the function stops before DrawResults. If the analysis gives no title and has
    // shown no raw window, the graphs stay as they were.
    if (!m_A.RunAnalysis()) {
        // A raw window the failure concerns has been drawn already (m_OnRawWindow).
        if (!m_A.RawWindowShown() && !m_A.FailureTitle().empty()) {
            ClearGraphs();
            SetTitles(QString::fromStdString(m_A.FailureTitle()), QString::fromStdString(m_A.FailureMessage()));
        }
        return;
    }
    DrawResults();
}

void CSpikeShapeAnal::OnBnClickedAnalyse()
{
    if (!ReadControls()) return;
    // m_nSpikeCount is kept up to date by OnSourceChanged and ShowMembers, so it belongs to the
    // channel just read.
    if (m_nSpikeCount <= 0) {
        AfxMessageBox(tr("No spikes in event channel. Select another channel."), MB_ICONWARNING);
        return;
    }
    RunAnalysis();
}

// Switches to another event channel without analysing it: the graphs are emptied and the user is
// asked to click Analyse. The spike ID and the trace are adjusted to suit the new channel.
void CSpikeShapeAnal::OnSourceChanged(int channel)
{
    ClearGraphs();
    SetTitles(QString(), tr("Click Analyse"));
    m_S.m_SourceChan = channel;
    m_nSpikeCount = m_pDoc ? m_pDoc->GetNumEvents(channel) : 0;
    m_pCount->setText(QString::number(m_nSpikeCount));
    // Drops the previous channel's samples, so that handlers guarded by HasSpike() don't measure
    // or scale them under the new channel.
    m_A.m_Spike.resize(0);
    if (m_pDoc) m_A.SetSource(m_pDoc, m_pDoc->GetEventChan(channel), m_S.m_SpikeTrace);
    if (m_nSpikeCount <= 0) {
        m_pScope->SetCentreTitle(tr("No spikes in Event channel"));
    } else {
        // An ID beyond the new count goes back to the first spike: ID 12 with 5 spikes becomes 1.
        // This is done before the maximum is lowered, so the result doesn't depend on how the edit
        // treats a value above its limit.
        if (m_pSpikeIdEdit->GetIntValue() > m_nSpikeCount) m_pSpikeIdEdit->SetIntValue(1, false);
        m_pSpikeIdEdit->SetIntMax(m_nSpikeCount, false);
        // Copied explicitly so that m_A has the adjusted ID even if the edit sends no change
        // signal.
        m_A.m_SpikeId = m_pSpikeIdEdit->GetIntValue();
    }
    const int parent = m_pDoc ? m_pDoc->GetEventChanParentTrace(channel) : -1;
    // The trace follows the channel's parent if the document has that trace; otherwise the present
    // choice stays. SetSource above still used the earlier trace, and RunAnalysis passes the new
    // one.
    if (parent >= 0 && m_pDoc && parent < m_pDoc->GetNumTraces()) {
        m_pTraceEdit->SetTrace(parent, false, false);
        m_S.m_SpikeTrace = parent;
    }
    m_pScope->update();
}

// Stores the choice and clears the old drawing, but leaves the analysis to the Analyse button, as
// a change of channel does.
void CSpikeShapeAnal::OnTraceChanged()
{
    m_S.m_SpikeTrace = m_pTraceEdit->GetTrace();
    ClearGraphs();
    SetTitles(QString(), tr("Click Analyse"));
}

// Brings half window and degree into agreement, stores both and analyses again. With half window 3
// and degree 5, editing the degree sets it back to 3, while editing the half window raises it to
// 5. The value copied always fits the other box, because a half window below the degree lies
// within 1 to 7 and a degree within 1 to 8.
void CSpikeShapeAnal::OnSmoothingEdited(bool derivs, bool degreeEdited)
{
    CNumericEditWithSpin* half = derivs ? m_pDerivHalf : m_pWaveHalf;
    CNumericEditWithSpin* degree = derivs ? m_pDerivDegree : m_pWaveDegree;
    // The polynomial cannot have a higher degree than its half window: the box just edited follows
    // the other one.
    if (half->GetIntValue() < degree->GetIntValue()) {
        Host().MessageBox("The polynomial degree must be less than or equal to the half-window samples. Adjusting.",
                          MB_ICONWARNING);
        if (degreeEdited)
            degree->SetIntValue(half->GetIntValue(), false);
        else
            half->SetIntValue(degree->GetIntValue(), false);
    }
    (derivs ? m_S.m_DerivHalf : m_S.m_WaveHalf) = half->GetIntValue();
    (derivs ? m_S.m_DerivDegree : m_S.m_WaveDegree) = degree->GetIntValue();
    RunAnalysis();
}

// One edit serves two settings, the voltage and the slope, and the method decides which is shown.
// The other methods leave the box as it is. m_Method must be up to date before this is called.
void CSpikeShapeAnal::ShowUserLevel()
{
    if (m_S.m_Method == SS::kUserVoltage) m_pUserLevelEdit->SetFloatValue(m_S.m_UserVoltage, false);
    else if (m_S.m_Method == SS::kUserSlope) m_pUserLevelEdit->SetFloatValue(m_S.m_UserSlope, false);
}

// Stores the level in the member that belongs to the method, so the voltage and the slope keep
// separate values when the user switches between them.
void CSpikeShapeAnal::OnUserLevelEdited()
{
    if (m_S.m_Method == SS::kUserVoltage) m_S.m_UserVoltage = m_pUserLevelEdit->GetFloatValue();
    else if (m_S.m_Method == SS::kUserSlope) m_S.m_UserSlope = m_pUserLevelEdit->GetFloatValue();
    if (!m_A.HasSpike()) return;
    // The waveform itself hasn't changed, so it is enough to measure the present spike again
    // rather than run the full analysis.
    MeasureSpike();
    DrawResults();
}

// Applies a newly chosen threshold method to the present spike.
void CSpikeShapeAnal::OnThresholdMethod(int method)
{
    // DoDataExchange takes the method from the checked button. A click has checked it already, but
    // a direct call with a method number has not, and the read below would then store the old one.
    m_pMethodRadios[method]->setChecked(true);
    if (!ReadControls()) return;
    // Has to follow the read, which sets m_Method, so that the box shows the level belonging to
    // the new method.
    ShowUserLevel();
    if (method == SS::kMaxD2 || method == SS::kMaxD3) NotifyHigherDerivatives();
    EnableControls();
    if (m_A.HasSpike()) MeasureSpike();
    DrawResults();
}

// Switching a measure on or off redraws from the existing analysis; neither RunAnalysis nor
// MeasureSpike is called here.
void CSpikeShapeAnal::OnMeasureCheck()
{
    if (!ReadControls()) return;
    DrawResults();
    EnableControls();
}

void CSpikeShapeAnal::OnChooseColour(int measure)
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    m_S.m_Colour[measure] = dlg.GetColour();
    // The button needs the colour as well as the setting, because reading the controls copies the
    // button's colour back into m_S.m_Colour and would otherwise undo the choice.
    m_pColourButtons[measure]->SetColours(0, dlg.GetColour(), 0xD3D3D3);
    DrawResults();
}

void CSpikeShapeAnal::OnCbnSelendokInterpolate()
{
    // Index 4 gives a multiplier of 16. An index of -1, Qt's value for no selection, is raised to
    // 0 and gives 1, since a shift by a negative count is undefined.
    m_S.m_Multiplier = 1 << std::max(0, m_pMultiplier->currentIndex());
    // Needed because the raw spike box becomes available from a multiplier of 2 upwards.
    EnableControls();
    RunAnalysis();
}

void CSpikeShapeAnal::OnSpikeAutoscale()
{
    // The controls are read before the spike is tested, so the new autoscale choice is stored even
    // when there is nothing to rescale yet.
    if (!ReadControls() || !m_A.HasSpike()) return;
    ApplySpikeRange();
    m_pScope->update();
}

// Scales to the spike itself when autoscale is on or there is no trace view to ask; otherwise it
// uses the axis limits of the spike's trace in the view. Callers must make sure that a spike
// exists, because the first case takes its maximum and minimum.
void CSpikeShapeAnal::ApplySpikeRange()
{
    if (m_S.m_SpikeAutoscale || !m_pView) m_pScope->SetYRange(m_A.m_Spike.max(), m_A.m_Spike.min());
    else
        m_pScope->SetYRange(float(m_pView->GetTraceAxisMax(m_S.m_SpikeTrace)),
                            float(m_pView->GetTraceAxisMin(m_S.m_SpikeTrace)));
}

// Suggests smoothing when the second or third derivative is shown or used for the threshold. It
// stays silent if the waveform is smoothed or the multiplier isn't 1, so a multiplier of 4 without
// smoothing gives no note. The tests use stored values, and callers therefore read the controls
// first.
void CSpikeShapeAnal::NotifyHigherDerivatives()
{
    if (m_S.m_SmoothWave || m_S.m_Multiplier != 1) return;
    if (!m_bShow[2] && !m_bShow[3] && m_S.m_Method != SS::kMaxD2 && m_S.m_Method != SS::kMaxD3) return;
    CNotifyNoShowAgain note(tr("Analyses or displays using higher-order derivatives may benefit from smoothing the waveform."),
                            true, tr("Notification"), this);
    note.DoModalUnlessSuppressed(QStringLiteral("spike shape analysis smooth higher derivs"));
}

// Gives the text as displayed, in the order of the read-out captions: 0 is the peak and 4 the
// maximum fall. The index must be from 0 to kNumReadouts - 1.
QString CSpikeShapeAnal::ReadoutText(int i) const
{
    return m_pReadouts[i]->text();
}

// Indices 0 and 1 are the phase plot's mV and dV/dt, 2 and 3 the spike display's ms and V. The
// text is empty after the mouse has left the graph concerned.
QString CSpikeShapeAnal::MouseText(int i) const
{
    return m_pMouse[i]->text();
}
