/*
 * Keeps two buffers of m_nN = 2^m_nLevels floats in step: m_Signal, read from the document, and
 * m_Coeffs, its wavelet transform. Data flows forward through ReadData, Transform and
 * UpdateSelectedValue, and back from an edited coefficient to the signal through Recompute with
 * direction -1. Changing the number of levels has to go through Allocate first, because the other
 * steps do nothing while the buffer sizes disagree with m_nN. Settings live in fields that
 * DoDataExchange copies to and from the controls, so handlers read the controls first, then change
 * state, then refresh and repaint. Reading the document again replaces any edited coefficients and
 * rebuilt signal.
 */
#include "frequency/DWTAnalysis.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <new>

#include "doc/DataDoc.h"
#include "frequency/DWTMassEdit.h"
#include "frequency/MassEditDWT.h"
#include "frequency/ShowWavelet.h"
#include "frequency/WaveletTransform.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/gl/ColumnGraphDlg.h"
#include "kit/DataExchange.h"
#include "kit/IntEdit.h"
#include "kit/MessageBox.h"
#include "kit/SpinButton.h"
#include "kit/TraceEdit.h"
#include "kit/TypedEntry.h"
#include "platform/Host.h"
#include "transforms/NewFileFromClipboard.h"
#include "view/Skelmora.h"

namespace {
constexpr const char* kDwtNoMemory =
    "Unable to allocate enough memory to perform DWT on these data. Reduce duration of main view.";
// Caps the span the spin button or a typed duration can ask for: 1 << 28 is 268,435,456 samples,
// which still fits an int, and the two float buffers then take 1 GiB each.
constexpr int kDwtMaxLevels = 28;

// The parent widget owns the returned edit, so the pointers kept by the dialog need no delete. The
// object name lets the control be found by name.
CEditEnter* DwtEdit(QWidget* parent, const char* name, int width)
{
    auto* e = new CEditEnter(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    return e;
}
} // namespace

// The view pointer is still null here, so whatever depends on the document (trace limits, time
// window, buffers) waits for OnInitDialog.
CDWTAnalysis::CDWTAnalysis(QWidget* parent) : CResizableDlg(parent), m_HeatMap(this)
{
    setWindowTitle(tr("Discrete Wavelet Transform"));
    BuildControls();
    // The range boxes take the longest number they show (6 significant digits); the dialog is never
    // narrower than its top rows.
    for (QLineEdit* e : {m_pCoeffTopEdit, m_pCoeffBottomEdit, m_pSigTop, m_pSigBottom})
        FitEditToText(e, QStringLiteral("-0.000888888"));
    setMinimumWidth(m_pTop->minimumSizeHint().width() + 20);
    resize(std::max(900, minimumWidth()), 720);
}

CDWTAnalysis::~CDWTAnalysis() = default;

// Creates the controls without connecting them; the connections follow in OnInitDialog, so filling
// the boxes here starts no transform.
void CDWTAnalysis::BuildControls()
{
    // Two rows of their own (a shared grid would squeeze the labels of one row to the other's columns).
    m_pTop = new QWidget(this);
    auto* rows = new QVBoxLayout(m_pTop);
    rows->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row[2] = {new QHBoxLayout, new QHBoxLayout};
    for (QHBoxLayout* r : row) rows->addLayout(r);
    const auto add = [&](QWidget* w, int r) { row[r]->addWidget(w); };
    // Row 0: the data and the transform.
    m_pTrace = new CTraceEdit(m_pTop);
    m_pTrace->setObjectName(QStringLiteral("trace"));
    m_pTrace->setFixedWidth(50);
    add(new QLabel(tr("Trace"), m_pTop), 0);
    add(m_pTrace, 0);
    m_pWavelet = new QComboBox(m_pTop);
    m_pWavelet->setObjectName(QStringLiteral("wavelet"));
    // Items are added in type order, so the combo index is the wavelet type number.
    // DoDataExchange, OnSaveSig and Recompute rely on that match.
    for (int type = 0; type < kWaveletTypes; ++type)
        m_pWavelet->addItem(QString::fromStdString(WaveletDisplayName(type)));
    add(new QLabel(tr("Wavelet"), m_pTop), 0);
    add(m_pWavelet, 0);
    m_pDuration = DwtEdit(m_pTop, "duration", 80);
    // Attached to the duration box, but a step changes the level count, so the duration doubles or
    // halves.
    m_pLevelsSpin = new CSpinButton(m_pDuration);
    add(new QLabel(tr("Duration (ms)"), m_pTop), 0);
    add(m_pDuration, 0);
    // The index of each radio button is the value of m_nDisplayMode: 0 power, 1 raw coefficients.
    // Sharing the parent m_pTop makes the two exclude each other.
    m_pMode[0] = new QRadioButton(tr("Power"), m_pTop);
    m_pMode[1] = new QRadioButton(tr("Coeff"), m_pTop);
    add(m_pMode[0], 0);
    add(m_pMode[1], 0);
    m_pGrid = new QCheckBox(tr("Grid"), m_pTop);
    m_pMono = new QCheckBox(tr("Mono"), m_pTop);
    m_pInvert = new QCheckBox(tr("Invert"), m_pTop);
    add(m_pGrid, 0);
    add(m_pMono, 0);
    add(m_pInvert, 0);
    // Row 1: the selected coefficient, the colours and the other views.
    m_pLevelEdit = new CIntEdit(m_pTop);
    m_pLevelEdit->setObjectName(QStringLiteral("level"));
    m_pLevelEdit->setFixedWidth(50);
    add(new QLabel(tr("Level"), m_pTop), 1);
    add(m_pLevelEdit, 1);
    m_pRelStart = DwtEdit(m_pTop, "relStart", 80);
    m_pPosSpin = new CSpinButton(m_pRelStart);
    add(new QLabel(tr("Rel. start (ms)"), m_pTop), 1);
    add(m_pRelStart, 1);
    m_pSpan = DwtEdit(m_pTop, "span", 80);
    // The span follows from the duration and the level, so it is not typed; DoDataExchange writes
    // it and does not read it back.
    m_pSpan->setReadOnly(true);
    add(new QLabel(tr("Span (ms)"), m_pTop), 1);
    add(m_pSpan, 1);
    m_pCoeffLabel = new QLabel(m_pTop);
    m_pCoeffLabel->setObjectName(QStringLiteral("coeffLabel"));
    m_pCoeffLabel->setMinimumWidth(50);
    add(m_pCoeffLabel, 1);
    m_pValue = DwtEdit(m_pTop, "value", 80);
    add(m_pValue, 1);
    m_pColTable = new QPushButton(tr("Col table"), m_pTop);
    m_pAutoColour = new QCheckBox(tr("Autoscl"), m_pTop);
    m_p3D = new QPushButton(tr("3D"), m_pTop);
    m_pCopy[0] = new CGraphCopyButton(m_pTop);
    m_pCopy[0]->setText(tr("Copy map"));
    add(m_pColTable, 1);
    add(m_pAutoColour, 1);
    add(m_p3D, 1);
    add(m_pCopy[0], 1);
    m_pSaveSig = new QPushButton(tr("Save sig"), m_pTop);
    add(m_pSaveSig, 1);
    m_pMassEdit = new QPushButton(tr("Mass edit"), m_pTop);
    m_pViewButton = new QPushButton(tr("View"), m_pTop);
    add(m_pMassEdit, 1);
    add(m_pViewButton, 1);
    // The trailing stretch takes the spare width, so the controls stay packed to the left when the
    // dialog widens.
    for (QHBoxLayout* r : row) r->addStretch(1);

    // The controls beside the line graphs and at the bottom, placed by OnSize.
    m_pCoeffTopEdit = DwtEdit(this, "coeffTop", 64);
    m_pCoeffBottomEdit = DwtEdit(this, "coeffBottom", 64);
    m_pSigTop = DwtEdit(this, "signalTop", 64);
    m_pSigBottom = DwtEdit(this, "signalBottom", 64);
    m_pCoeffName = new QLabel(tr("Coeff"), this);
    m_pDataName = new QLabel(tr("Data"), this);
    m_pAutoCoeff = new QCheckBox(tr("Autoscl"), this);
    m_pAutoSignal = new QCheckBox(tr("Autoscl"), this);
    m_pCopy[1] = new CGraphCopyButton(this);
    m_pCopy[2] = new CGraphCopyButton(this);
    m_pLevelName = new QLabel(tr("Level"), this);
    m_pLevelShown = new QLabel(this);
    m_pLevelShown->setObjectName(QStringLiteral("levelShown"));
    m_pStart = DwtEdit(this, "start", 60);
    m_pStartLabel = new QLabel(tr("Start time (ms):"), this);
    m_pOK = new QPushButton(tr("OK"), this);
    m_pOK->setDefault(true);
    // Puts the label at the bottom of the stacking order, so where it overlaps a neighbouring
    // control the control stays visible.
    m_pStartLabel->lower();
}

// Runs in both directions: UpdateData(true) reads the controls into the fields and checks them,
// UpdateData(false) shows the fields. The start time comes before the duration, so the start is
// checked against the duration held before this exchange, and the duration against the start just
// read.
void CDWTAnalysis::DoDataExchange(CDataExchange* pDX)
{
    CResizableDlg::DoDataExchange(pDX);
    DDX_Text(pDX, m_pStart, m_fStartTime);
    // The duration's samples from the start must lie in the recording (the duration's own check below).
    const double lastStart = m_pDoc ? m_pDoc->GetDuration() + SampleInterval() - m_fDuration : 1e9;
    // With a 1000 ms recording at 1 ms and a 256 ms duration, the last start allowed is 1000 + 1 -
    // 256 = 745 ms. The clamp keeps the limit at 0 when the duration exceeds the recording.
    DDV_MinMaxFloat(pDX, m_pStart, m_fStartTime, 0.0f, float(std::clamp(lastStart, 0.0, 1e9)));
    // The upper limit set below does not fall under four sample intervals, the smallest span that
    // Transform handles, even when the start lies at the very end of the recording.
    DDX_DoubleDigits(pDX, m_pDuration, m_fDuration, 2);
    // The analysis reads the recording's samples from its start time on: a longer duration has none
    // to analyse (and would ask for memory and drawing without bound).
    if (m_pDoc)
        DDV_MinMaxDouble(
            pDX, m_pDuration, m_fDuration, 0.0,
            std::max(m_pDoc->GetDuration() + SampleInterval() - double(m_fStartTime), 4 * SampleInterval()));
    DDX_Text(pDX, m_pSigTop, m_fSignalTop);
    DDX_Text(pDX, m_pCoeffTopEdit, m_fCoeffTop);
    DDX_Text(pDX, m_pSigBottom, m_fSignalBottom);
    DDX_Text(pDX, m_pCoeffBottomEdit, m_fCoeffBottom);
    DDX_Check(pDX, m_pGrid, m_bShowGrid);
    DDX_Check(pDX, m_pMono, m_bMonochrome);
    DDX_Check(pDX, m_pInvert, m_bInvert);
    DDX_Check(pDX, m_pAutoColour, m_bAutoColour);
    DDX_Check(pDX, m_pAutoCoeff, m_bAutoCoeff);
    DDX_Check(pDX, m_pAutoSignal, m_bAutoSignal);
    // The radio pair and the combo are exchanged by hand, with m_nDisplayMode used directly as an
    // index into m_pMode; it must stay 0 or 1.
    if (pDX->m_bSaveAndValidate) {
        m_nDisplayMode = m_pMode[1]->isChecked() ? 1 : 0;
        m_nWaveletType = m_pWavelet->currentIndex();
    } else {
        m_pMode[m_nDisplayMode]->setChecked(true);
        m_pWavelet->setCurrentIndex(m_nWaveletType);
    }
    DDX_Text(pDX, m_pRelStart, m_fRelStart);
    if (!pDX->m_bSaveAndValidate) DDX_Text(pDX, m_pSpan, m_fCoeffSpan);   // shown only
    DDX_FloatDigits(pDX, m_pValue, m_fCoeffValue, 2);
}

// In milliseconds. Without a document it is 1 ms, so durations and divisions still work on the
// zero signal that ReadData supplies.
double CDWTAnalysis::SampleInterval() const { return m_pDoc ? m_pDoc->GetSampleInterval() : 1.0; }
// Converts a millisecond interval to hertz: 0.05 ms gives 20000 Hz.
double CDWTAnalysis::SampleRateHz() const { return 1000.0 / SampleInterval(); }

// Order matters here: the document and time window fix the level count, that fixes m_nN and the
// selection, and only then are the buffers allocated, filled and transformed.
bool CDWTAnalysis::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    AddToolTip(m_pWavelet, tr("Select the desired wavelet type from the drop-down list."));
    AddToolTip(m_pTrace, tr("Enter ID of trace on which to operate."));
    AddToolTip(m_pMode[0], tr("Show power of wavelet coefficients in map."));
    AddToolTip(m_pMode[1], tr("Show raw wavelet coefficients in map."));
    AddToolTip(m_pMono, tr("Use grayscale not colours in display."));
    AddToolTip(m_pInvert, tr("Invert colour table mapping."));
    AddToolTip(m_pGrid, tr("Show grid on display."));
    AddToolTip(m_pColTable, tr("Set colour table mapping."));
    AddToolTip(m_pAutoColour, tr("Normalise (autoscale) colour map."));
    AddToolTip(m_p3D, tr("Display a rotatable 3D surface graph of the coefficient map."));
    AddToolTip(m_pLevelEdit, tr("Set row level (frequency range) of DWT parameters shown in the graph below the "
                                "colour map and in Coeff edit box. "));
    AddToolTip(m_pRelStart, tr("Set relative start time (column location) of the numerical coefficient shown in "
                               "the Coeff edit box. "));
    AddToolTip(m_pSpan, tr("Shows the duration of raw data which the selected coefficient spans. "));
    AddToolTip(m_pValue, tr("Show/edit value of coefficient at selected level and time."));
    AddToolTip(m_pLevelShown, tr("Shows selected level (frequency range) of coefficients displayed in line graph."));
    AddToolTip(m_pCoeffTopEdit, tr("Show/edit top scale of coefficient line graph."));
    AddToolTip(m_pCoeffBottomEdit, tr("Show/edit bottom scale of coefficient line graph."));
    AddToolTip(m_pAutoCoeff, tr("Autoscale coefficient line graph."));
    AddToolTip(m_pSigTop, tr("Show/edit top scale of raw signal raw line graph."));
    AddToolTip(m_pSigBottom, tr("Show/edit bottom scale of raw signal line graph."));
    AddToolTip(m_pAutoSignal, tr("Autoscale raw signal line graph."));
    AddToolTip(m_pStart, tr("Enter start time of DWT analysis."));
    AddToolTip(m_pDuration, tr("Shows duration of DWT analysis (adjust with spin button)."));
    AddToolTip(m_pLevelsSpin, tr("Adjust duration of DWT analysis (power-of-two changes only)."));
    AddToolTip(m_pPosSpin, tr("Adjust relative start time (column location) of the numerical coefficient shown in "
                              "the Coeff edit box. "));
    AddToolTip(m_pSaveSig, tr("Save raw data signal as skmr-dat file (useful after inverse DWT)."));
    AddToolTip(m_pMassEdit, tr("Global editing of coefficients and de-noising."));
    AddToolTip(m_pViewButton, tr("View/explore properties of mother wavelet."));
    AddToolTip(m_pOK, tr("Close dialog."));
    AddToolTip(m_pCopy[0], tr("Copy the map image to clipboard (drop-down offers copy as metafile, text or save)."));
    AddToolTip(m_pCopy[1], tr("Copy coefficient line graph image to clipboard (drop-down offers copy as metafile, "
                              "text or save)."));
    AddToolTip(m_pCopy[2], tr("Copy raw signal line graph image to clipboard (drop-down offers copy as metafile or "
                              "save)."));

    // With no view the document stays null, and the dialog works on a signal of zeros.
    if (m_pView) m_pDoc = m_pView->GetDocument();
    const int traces = m_pDoc ? m_pDoc->GetNumTraces() : 1;
    m_pTrace->Init(0, std::max(0, traces - 1), false, QString());

    // The time window: between the first two vertical cursors, from the only one to the end of the
    // display, or the display.
    double a = 0.0, b = 0.0;
    if (m_pView) {
        a = m_pView->GetStartTime();
        b = m_pView->GetEndTime();
        const int cursors = m_pView->GetNumVertCursors();
        // The two cursors may stand in either order, so the earlier one becomes the start.
        if (cursors >= 2) {
            const double c0 = m_pView->GetVertCursorTime(0), c1 = m_pView->GetVertCursorTime(1);
            a = std::min(c0, c1);
            b = std::max(c0, c1);
        } else if (cursors == 1) {
            a = m_pView->GetVertCursorTime(0);
        }
    }
    m_fStartTime = float(std::max(0.0, a));
    // At least two levels, because Transform skips fewer than four samples. Ten levels at 0.1 ms
    // give m_nN = 1024 and a duration of 102.4 ms.
    m_nLevels = std::max(2, DwtLevelsFromWindow(a, b, SampleInterval()));
    m_nN = 1 << m_nLevels;
    m_fDuration = m_nN * SampleInterval();
    m_pLevelEdit->Init(1, m_nLevels, 1);
    m_pLevelShown->setText(QStringLiteral("1"));
    m_nPosition = 0;
    // Level 1 is selected at first and holds half as many coefficients as there are samples: 512
    // for 1024 samples, each spanning 102.4 / 512 = 0.2 ms.
    m_nLevelCount = m_nN / 2;
    m_fCoeffSpan = float(m_fDuration / m_nLevelCount);
    // Starting scale from the axis of trace 0 plus a fifteenth of its height at both ends: -10 to
    // 5 becomes -11 to 6. Signal autoscaling is on by default and replaces it at the first
    // transform.
    if (m_pView && m_pDoc && m_pDoc->GetNumTraces() > 0) {
        const double top = m_pView->GetTraceAxisMax(0), bottom = m_pView->GetTraceAxisMin(0);
        const double margin = (top - bottom) / 15.0;
        m_fSignalTop = float(top + margin);
        m_fSignalBottom = float(bottom - margin);
    }

    connect(m_pStart, &CEditEnter::KillFocus, this, [this](int) { OnStartTimeChanged(); });
    connect(m_pWavelet, &QComboBox::activated, this, [this](int) { OnWaveletChanged(); });
    // A typed duration snaps down to a power-of-two number of samples, a relative start to the start
    // of the coefficient that holds it.
    SetTypedRounding(m_pDuration, tr("a power-of-two number of samples, rounded down"));
    SetTypedRounding(m_pRelStart, tr("the start of the coefficient that holds it"));
    connect(m_pDuration, &CEditEnter::KillFocus, this, [this](int) { OnDurationTyped(); });
    // Uses just the sign of the step, so one event changes the span by a single factor of two
    // however large d is.
    connect(m_pLevelsSpin, &CSpinButton::DeltaPos, this, [this](int d) {
        ChangeLevels(std::clamp(m_nLevels + (d > 0 ? 1 : -1), 2, kDwtMaxLevels));
    });
    // Here the size of d counts. The clamp keeps the position inside the level, which SetCoeffPos
    // does not do for the upper end.
    connect(m_pPosSpin, &CSpinButton::DeltaPos, this, [this](int d) {
        SelectPosition(std::clamp(m_nPosition + d, 0, std::max(0, m_nLevelCount - 1)));
    });
    connect(m_pLevelEdit, &CIntEdit::IntEditChanged, this, [this](int, int level) { SelectLevel(level); });
    // The span is unchanged, so the buffers are reused without Allocate; ReadData takes the new
    // trace from the control itself.
    connect(m_pTrace, &CTraceEdit::TraceChanged, this, [this](int, int) {
        ReadData();
        Transform();
        UpdateSelectedValue();
    });
    for (CEditEnter* e : {m_pSigTop, m_pSigBottom, m_pCoeffTopEdit, m_pCoeffBottomEdit})
        connect(e, &CEditEnter::KillFocus, this, [this](int) { OnGraphScaleTyped(); });
    connect(m_pValue, &CEditEnter::KillFocus, this, [this](int) { OnValueTyped(); });
    connect(m_pRelStart, &CEditEnter::KillFocus, this, [this](int) { OnRelativeStartTyped(); });
    // The casts give the check boxes and radio buttons one common type, which the braced list
    // needs. These settings change how the map is drawn, not the coefficients, so a repaint of its
    // area is enough.
    for (QAbstractButton* c : {static_cast<QAbstractButton*>(m_pGrid), static_cast<QAbstractButton*>(m_pMono),
                               static_cast<QAbstractButton*>(m_pInvert), static_cast<QAbstractButton*>(m_pMode[0]),
                               static_cast<QAbstractButton*>(m_pMode[1])})
        connect(c, &QAbstractButton::clicked, this, [this] {
            UpdateData(true);
            update(m_MapRect.adjusted(-1, -1, 1, 1));
        });
    // Switching autoscaling off leaves the present colour range in place. AutoscaleColour does not
    // repaint, unlike the two graph autoscalers below, so the map is updated here.
    connect(m_pAutoColour, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        if (m_bAutoColour) {
            AutoscaleColour();
            update(m_MapRect.adjusted(-1, -1, 1, 1));
        }
    });
    connect(m_pAutoCoeff, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        if (m_bAutoCoeff) AutoscaleCoeffGraph();
    });
    connect(m_pAutoSignal, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        if (m_bAutoSignal) AutoscaleSignalGraph();
    });
    connect(m_pColTable, &QPushButton::clicked, this, &CDWTAnalysis::OnColTable);
    connect(m_p3D, &QPushButton::clicked, this, &CDWTAnalysis::On3D);
    connect(m_pSaveSig, &QPushButton::clicked, this, &CDWTAnalysis::OnSaveSig);
    connect(m_pMassEdit, &QPushButton::clicked, this, &CDWTAnalysis::OnMassEdit);
    connect(m_pViewButton, &QPushButton::clicked, this, &CDWTAnalysis::OnViewWavelet);
    connect(m_pOK, &QPushButton::clicked, this, &QDialog::accept);
    // Captures part by value, since the connection outlives the loop. The numbers are those of
    // Draw: 0 map, 1 coefficients, 2 signal.
    for (int part = 0; part < 3; ++part)
        connect(m_pCopy[part], &CGraphCopyButton::CopyCommand, this, [this, part](int id) { OnCopyCommand(part, id); });

    OnSize(width(), height());
    // A failed allocation does not stop the dialog from opening: the settings are shown over empty
    // buffers, and choosing another duration tries again through ChangeLevels.
    if (!Allocate()) {
        UpdateData(false);
        return true;
    }
    ReadData();
    Transform();
    UpdateSelectedValue();
    return true;
}

void CDWTAnalysis::ReportNoMemory()
{
    AfxMessageBox(QString::fromLatin1(kDwtNoMemory), MB_ICONEXCLAMATION);
}

// Succeeds for both buffers or leaves both empty. The first assign may succeed before the second
// throws, so both are cleared; the size mismatch with m_nN then makes ReadData, Transform and On3D
// return early. On success the buffers hold zeros, so ReadData must follow.
bool CDWTAnalysis::Allocate()
{
    try {
        m_Coeffs.assign(std::size_t(m_nN), 0.0f);
        m_Signal.assign(std::size_t(m_nN), 0.0f);
        return true;
    } catch (const std::bad_alloc&) {
        m_Coeffs = {};
        m_Signal = {};
        ReportNoMemory();
        return false;
    }
}

// Fills the existing buffer and does not resize it; a buffer of the wrong size, as after a failed
// allocation, is left alone.
void CDWTAnalysis::ReadData()
{
    if (m_Signal.size() != std::size_t(m_nN)) return;
    if (!m_pDoc) {
        std::fill(m_Signal.begin(), m_Signal.end(), 0.0f);
        return;
    }
    // The inner max keeps the upper bound at 0 or above for a document without traces, as
    // std::clamp requires.
    const int trace = std::clamp(m_pTrace->GetTrace(), 0, std::max(0, m_pDoc->GetNumTraces() - 1));
    m_pDoc->ReadSamples(trace, m_pDoc->TimeToSample(m_fStartTime), m_nN, m_Signal.data());
}

// Forward direction, from signal to coefficients. Callers follow it with UpdateSelectedValue,
// since the selected coefficient's value has changed too.
void CDWTAnalysis::Transform()
{
    if (m_Signal.size() != std::size_t(m_nN) || m_nN < 4) return;
    Recompute(m_Signal, m_Coeffs, 1);
}

void CDWTAnalysis::Recompute(const std::vector<float>& from, std::vector<float>& to, int direction)
{
    // The transform works in place on a copy, so the source buffer keeps its values. Both buffers
    // hold m_nN floats, the length passed on below.
    to = from;
    CWaveletTransform w;
    w.Set(m_nWaveletType);
    w.Transform(to.data(), unsigned(m_nN), direction);
    // Scaling comes after the transform because it reads the new values, and before the refresh so
    // that the edit boxes show the new limits.
    if (m_bAutoColour) AutoscaleColour();
    if (m_bAutoCoeff) AutoscaleCoeffGraph();
    if (m_bAutoSignal) AutoscaleSignalGraph();
    RepaintAll();
    RefreshControls();
}

// The selected level is held by the edit control, not by a field. Code that changes the level must
// set the control before anything that scales or indexes by it.
int CDWTAnalysis::GetSelectedLevel() const { return m_pLevelEdit->GetValue(); }

// Turns level and position into an index in m_Coeffs: position 3 on a level starting at index 512
// gives 515. OnValueTyped writes to that index, so this must run after a change of level, position
// or coefficients. An index outside the buffer leaves the previous value.
void CDWTAnalysis::UpdateSelectedValue()
{
    const int level = GetSelectedLevel();
    const SDwtLevel r = DwtLevelRange(m_nLevels, level);
    m_nSelIndex = r.start + m_nPosition;
    if (m_nSelIndex >= 0 && std::size_t(m_nSelIndex) < m_Coeffs.size()) m_fCoeffValue = m_Coeffs[std::size_t(m_nSelIndex)];
    m_pCoeffLabel->setText(QString::fromStdString(DwtCoeffLabel(level, m_nLevels, m_nPosition)));
    RefreshControls();
}

// Updates the count, span and position of the level but not m_nSelIndex or the value; SelectLevel
// adds those. The position index is kept where the new level has it: 300 becomes 255 on a level of
// 256 coefficients.
void CDWTAnalysis::SetLevel(int level)
{
    level = std::clamp(level, 1, m_nLevels);
    m_nLevelCount = DwtLevelRange(m_nLevels, level).count;
    m_fCoeffSpan = float(m_fDuration / m_nLevelCount);
    // Must follow the new span, from which the relative start is computed: position 255 at 0.4 ms
    // per coefficient gives 102 ms.
    SetCoeffPos(std::min(m_nPosition, m_nLevelCount - 1));
    update(m_LevelStrip.adjusted(-1, -1, 1, 1));
    if (m_bAutoCoeff) AutoscaleCoeffGraph();
    update(m_CoeffRect.adjusted(-1, -1, 1, 1));
    m_pLevelShown->setText(QString::number(level));
    RefreshControls();
}

// Bounds the position below only; callers limit it to m_nLevelCount - 1. The relative start is
// recomputed from the position, so the box shows the start of the coefficient and not the typed
// time.
void CDWTAnalysis::SetCoeffPos(int position)
{
    m_nPosition = std::max(0, position);
    m_fRelStart = float(m_nPosition * double(m_fCoeffSpan));
    update(m_PosStrip.adjusted(-1, -1, 1, 1));
    RefreshControls();
}

// The full change of level: SetLevel alone would leave the index and value of the old selection,
// and the next typed value would go to the wrong coefficient.
void CDWTAnalysis::SelectLevel(int level)
{
    SetLevel(level);
    UpdateSelectedValue();
}

void CDWTAnalysis::SelectPosition(int position)
{
    SetCoeffPos(position);
    UpdateSelectedValue();
}

// A value typed but not yet applied is committed first, while m_nSelIndex still points to the
// coefficient it was typed for.
void CDWTAnalysis::SelectByClick(const QPoint& pt)
{
    OnValueTyped();
    if (m_MapRect.width() < 1 || m_MapRect.height() < 1) return;
    const double fx = double(pt.x() - m_MapRect.left()) / m_MapRect.width();
    const double fy = double(pt.y() - m_MapRect.top()) / m_MapRect.height();
    // A click a quarter of the way down a map of 10 levels gives int(2.5) + 1 = level 3. The clamp
    // covers rounding at the edges.
    const int level = std::clamp(int(m_nLevels * fy) + 1, 1, m_nLevels);
    // The control is set before SelectLevel, because autoscaling and UpdateSelectedValue read the
    // level from it.
    m_pLevelEdit->SetValue(level, false);
    SelectLevel(level);
    // Needs the count that SelectLevel has just set: a quarter across a level of 128 coefficients
    // is position 32.
    SelectPosition(std::clamp(int(m_nLevelCount * fx), 0, m_nLevelCount - 1));
}

// Resizes the analysis to 2^L samples and reads them afresh from the document, so edits made to
// the coefficients are dropped. An unchanged L skips all this and just refreshes the selection and
// the controls.
void CDWTAnalysis::ChangeLevels(int L)
{
    L = std::clamp(L, 2, kDwtMaxLevels);
    if (L != m_nLevels) {
        const int oldL = m_nLevels, oldN = m_nN;
        m_nLevels = L;
        m_nN = 1 << L;
        m_fDuration = m_nN * SampleInterval();
        if (!Allocate()) {
            // Goes back to the previous size and fills the buffers again, as the failed attempt
            // emptied them both.
            m_nLevels = oldL;
            m_nN = oldN;
            m_fDuration = m_nN * SampleInterval();
            (void)Allocate();
            ReadData();
            Transform();
            UpdateSelectedValue();
            return;
        }
        ReadData();
        Transform();
        // Shrinking the span can remove the selected level, so it is limited to L before the
        // control gets its new range. SelectLevel then recomputes count, span and position, which
        // all depend on m_nN.
        const int level = std::min(m_pLevelEdit->GetValue(), L);
        m_pLevelEdit->Init(level, L, 1);
        SelectLevel(level);
        RepaintAll();
    }
    UpdateSelectedValue();
}

// Sets the colour range without repainting; callers update the map themselves.
void CDWTAnalysis::AutoscaleColour()
{
    DwtAutoscaleColour(m_Coeffs.data(), int(m_Coeffs.size()), m_Range);
}

// Scales to the selected level alone, so the graph limits change with the level. A range that does
// not fit the buffer is skipped, as after a failed allocation.
void CDWTAnalysis::AutoscaleCoeffGraph()
{
    const SDwtLevel r = DwtLevelRange(m_nLevels, GetSelectedLevel());
    if (r.count < 1 || std::size_t(r.start + r.count) > m_Coeffs.size()) return;
    DwtAutoscaleGraph(m_Coeffs.data() + r.start, r.count, m_fCoeffTop, m_fCoeffBottom);
    update(m_CoeffRect.adjusted(-1, -1, 1, 1));
    RefreshControls();
}

void CDWTAnalysis::AutoscaleSignalGraph()
{
    DwtAutoscaleGraph(m_Signal.data(), int(m_Signal.size()), m_fSignalTop, m_fSignalBottom);
    update(m_SignalRect.adjusted(-1, -1, 1, 1));
    RefreshControls();
}

// Writes the fields over the controls, so text not yet read into a field is replaced. Does nothing
// until the dialog is initialised.
void CDWTAnalysis::RefreshControls()
{
    if (!IsInitialised()) return;
    UpdateData(false);
}

void CDWTAnalysis::RepaintAll() { update(); }

void CDWTAnalysis::OnStartTimeChanged()
{
    const float old = m_fStartTime;
    if (!UpdateData(true)) {
        // Refused: the analysis keeps the start its samples were read from.
        m_fStartTime = old;
        UpdateData(false);
        return;
    }
    // Leaving the box without a change must not read the recording again, since that would discard
    // edited coefficients.
    if (m_fStartTime == old) return;
    ReadData();
    Transform();
    UpdateSelectedValue();
}

// Transforms the signal already in memory and does not read the document, so a signal rebuilt from
// edited coefficients is kept and analysed with the new wavelet.
void CDWTAnalysis::OnWaveletChanged()
{
    if (!UpdateData(true)) return;
    Transform();
    UpdateSelectedValue();
}

void CDWTAnalysis::OnDurationTyped()
{
    const double old = m_fDuration;
    if (!UpdateData(true)) return;
    if (m_fDuration == old) return;
    const int L = std::clamp(DwtLevelsFromWindow(m_fStartTime, m_fStartTime + m_fDuration, SampleInterval()), 2,
                             kDwtMaxLevels);
    // Restores the true duration of the current span, because ChangeLevels leaves it alone when L
    // is unchanged. With 1024 samples at 0.1 ms, a typed 150 ms is 1500 samples, which rounds down
    // to 1024, and the box returns to 102.4.
    m_fDuration = (1 << m_nLevels) * SampleInterval();
    ChangeLevels(L);
    RefreshControls();
}

void CDWTAnalysis::OnValueTyped()
{
    // The value shown has two decimals: only what the user typed edits the coefficient (a small
    // coefficient shown as 0.00 can still be typed as 0).
    if (!m_pValue->isModified()) return;
    // Cleared before the text is read, so a later loss of focus or a map click does not apply the
    // same entry again.
    m_pValue->setModified(false);
    const float old = m_fCoeffValue;
    double number = 0;
    // Text that is not a number is replaced by the current value.
    if (!ReadTypedNumber(m_pValue, number)) {
        RefreshControls();
        return;
    }
    const float typed = float(number);
    if (std::fabs(typed - old) < 1e-7f) return;
    if (m_nSelIndex < 0 || std::size_t(m_nSelIndex) >= m_Coeffs.size()) return;
    m_fCoeffValue = typed;
    m_Coeffs[std::size_t(m_nSelIndex)] = typed;
    // The inverse transform rebuilds the whole signal from the edited coefficients. The recording
    // itself is not changed.
    Recompute(m_Coeffs, m_Signal, -1);
}

void CDWTAnalysis::OnRelativeStartTyped()
{
    const float old = m_fRelStart;
    if (!UpdateData(true)) return;
    // Ignores a loss of focus without a change, and a span of zero, which is divided by below.
    if (std::fabs(m_fRelStart - old) < 1e-7f || m_fCoeffSpan <= 0.0f) return;
    // A time at the start of a coefficient, typed as shown, selects it: 2.6 / 0.2 in single precision
    // is 12.99999..., so the quotient is taken with a margin far below one span.
    const double q = double(m_fRelStart) / double(m_fCoeffSpan);
    // With a span of 0.2 ms, a typed 0.5 gives 2.5 and selects position 2, so the box then shows
    // 0.4. A quotient of 12.99999 plus its margin of 0.00013 passes 13 and selects position 13.
    SelectPosition(int(std::clamp(std::floor(q + 1e-5 * std::max(1.0, q)), 0.0, double(m_nLevelCount - 1))));
}

// The autoscale boxes stay as they are, so a typed limit lasts until the next transform if
// autoscaling is on.
void CDWTAnalysis::OnGraphScaleTyped()
{
    if (!UpdateData(true)) return;
    update(m_CoeffRect.adjusted(-1, -1, 1, 1));
    update(m_SignalRect.adjusted(-1, -1, 1, 1));
}

// Power and raw coefficients have separate colour limits; those of the displayed mode are lent to
// the colour table dialog and copied back on OK.
void CDWTAnalysis::OnColTable()
{
    const bool power = m_nDisplayMode == 0;
    m_HeatMap.m_Upper = power ? m_Range.powerTop : m_Range.coeffTop;
    m_HeatMap.m_Lower = power ? m_Range.powerBottom : m_Range.coeffBottom;
    if (m_HeatMap.DoModal() != IDOK) return;
    (power ? m_Range.powerTop : m_Range.coeffTop) = m_HeatMap.m_Upper;
    (power ? m_Range.powerBottom : m_Range.coeffBottom) = m_HeatMap.m_Lower;
    // Autoscaling is switched off, or the next transform would overwrite the limits just chosen.
    m_bAutoColour = 0;
    RefreshControls();
    update(m_MapRect.adjusted(-1, -1, 1, 1));
}

void CDWTAnalysis::On3D()
{
    if (!HasTransform()) return;
    const bool power = m_nDisplayMode == 0;
    C3DColumnGraphDlg dlg(this);
    dlg.SetTitle(tr("3D DWT Surface Graph"));
    // Passes the address of this dialog's own colour table, which outlives the local modal dialog.
    dlg.SetHeatMap(&m_HeatMap);
    dlg.SetGreyscale(m_bMonochrome != 0);
    dlg.SetInvertColours(m_bInvert != 0);
    dlg.SetXLabel(QStringLiteral("time"));
    dlg.SetZLabel(QStringLiteral("freq"));
    dlg.SetYLabel(power ? QStringLiteral("power") : QStringLiteral("coeff"));
    try {
        dlg.SetColumns(DwtColumnRecords(m_Coeffs.data(), m_nLevels, power));
    } catch (const std::bad_alloc&) {
        ReportNoMemory();   // one column per coefficient
        return;
    }
    dlg.DoModal();
}

void CDWTAnalysis::mousePressEvent(QMouseEvent* e)
{
    // Left clicks inside the map select a coefficient; other presses go to the base class.
    if (e->button() == Qt::LeftButton && m_MapRect.contains(e->position().toPoint())) {
        SelectByClick(e->position().toPoint());
        return;
    }
    CResizableDlg::mousePressEvent(e);
}

// Writes m_Signal as it stands, including a signal rebuilt after edits. The vertical range comes
// from trace 0, or is -1 to 1 without one.
void CDWTAnalysis::OnSaveSig()
{
    if (m_Signal.size() != std::size_t(m_nN) || m_nN < 1) return;
    const std::string name = m_pWavelet->itemText(m_nWaveletType).toStdString();
    const double top = m_pDoc && m_pDoc->GetNumTraces() > 0 ? m_pDoc->GetTraceMax(0) : 1.0;
    const double bottom = m_pDoc && m_pDoc->GetNumTraces() > 0 ? m_pDoc->GetTraceMin(0) : -1.0;
    const std::string comment = m_pDoc ? m_pDoc->GetFileComment() : std::string();
    CreateAndOpenNewDataFile(
        [&](CFile& file) {
            WriteDwtSignalFile(file, m_Signal.data(), m_nN, SampleInterval(), top, bottom, name, comment);
            return true;
        },
        m_pDoc ? m_pDoc->GetPathName() : std::string());
}

// MassEditDWT receives both buffers, so Recompute is not called; its autoscaling and repainting
// are repeated here instead. Both buffers must be present and equally long.
void CDWTAnalysis::OnMassEdit()
{
    if (!HasTransform() || m_Signal.size() != m_Coeffs.size()) return;
    CMassEditDWT dlg(this);
    if (dlg.DoModal() != IDOK) return;
    const SMassEditResult r =
        MassEditDWT(dlg.m_Edit, m_Coeffs, m_Signal, m_nLevels, GetSelectedLevel(), m_nWaveletType);
    if (!r.trace.empty()) Host().Trace(r.trace);
    if (m_bAutoColour) AutoscaleColour();
    if (m_bAutoCoeff) AutoscaleCoeffGraph();
    if (m_bAutoSignal) AutoscaleSignalGraph();
    RepaintAll();
    // Comes last so that the value box shows the selected coefficient after the edit.
    UpdateSelectedValue();
}

// The wavelet type is handed over one way: nothing is read back when the dialog closes, so this
// analysis keeps its own choice.
void CDWTAnalysis::OnViewWavelet()
{
    CShowWavelet dlg(this);
    dlg.m_nWaveletType = m_nWaveletType;
    dlg.DoModal();
}
