/*
 * Runs a spectral analysis over the part of a recording that a trace view is displaying and keeps
 * its settings, read-only figures and graph in step. User input changes a member such as m_nPower,
 * m_nOverlap or m_nMode, then Calculate() fits segments to the data, rewrites the controls and
 * recomputes the result. ShowSignificance() depends on the mode, overlap and segment count, so it
 * has to run after Calculate() wherever one of these may have changed. Times are in ms and
 * frequencies in Hz, which is where the factors 1000 and 500 come from. m_nFreqBins is kept equal
 * to 1 << m_nPower, so the two must be changed together.
 */
#include "frequency/SpectrumAnalDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "doc/DataDoc.h"
#include "frequency/PowerAccumulator.h"
#include "frequency/SpectrumAccumulator.h"
#include "frequency/SpectrumGraphPanel.h"
#include "graphs/XYGraph.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/MessageBox.h"
#include "kit/TraceEdit.h"
#include "kit/TypedEntry.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

// The %.0lf takes 128 * dt, the length of one segment at the lowest resolution: 64 bins need 2 *
// 64 samples. The text says 65 because the output also has a point at 0 Hz.
const char* const kTooLittleData = "There are not enough data displayed for spectral analysis with the minimum "
                                   "frequency resolution (65 bins).\nIncrease the viewport duration to at least %.0lf "
                                   "ms.";
const char* const kResolutionReduced = "The requested frequency resolution is too high for the amount of data; "
                                       "reducing it.\nIncrease the viewport duration (><) if you want higher "
                                       "frequency resolution.";
const char* const kExpandRefused = "Not enough data for spectral analysis. Cancelling timebase expansion.";

// The view's navigation commands on the dialog's toolbar, in its order.
struct SNav {
    int id;
    const char* text;
    void (CSkelmora::*command)();
};
// The ids tie each button to its command and are what NavButton() and OnNavigate() search for. The
// "><" entry has no command because its click goes to OnExpand(), which must test the data before
// the view changes.
const SNav kNav[] = {
    {33397, "|<", &CSkelmora::OnGoStart},    {33398, "<<", &CSkelmora::OnLeftPage},
    {33408, "<", &CSkelmora::OnLeftPercent}, {33409, ">", &CSkelmora::OnRightPercent},
    {33401, ">>", &CSkelmora::OnRightPage},  {33402, ">|", &CSkelmora::OnGoEnd},
    {33393, "<>", &CSkelmora::OnCompress},   {33394, "><", nullptr},
    {33395, "All", &CSkelmora::OnShowAll},
};

}   // namespace

// Only the title is set here. The controls are built in OnInitDialog(), so the widget accessors
// return null until then, and the opener has time to set m_pView.
CSpectrumAnalDlg::CSpectrumAnalDlg(QWidget* parent) : CResizableDlg(parent)
{
    setWindowTitle(tr("Spectrum, Cross-spectrum, Coherence analysis"));
}

// Sample interval in ms. The fallback of 1.0 keeps divisions by it defined when no view is set.
double CSpectrumAnalDlg::Dt() const
{
    return m_pView ? m_pView->GetDocument()->GetSampleInterval() : 1.0;
}

// Number of whole samples in the viewport; a partial one is dropped, so 10 ms at 0.3 ms per sample
// gives 33.
int CSpectrumAnalDlg::GetSampleCount() const
{
    return int(m_Viewport / Dt());
}

// Linear search by command id; an id that is not on the toolbar gives nullptr.
QPushButton* CSpectrumAnalDlg::NavButton(int id) const
{
    for (const auto& [navId, button] : m_Nav)
        if (navId == id) return button;
    return nullptr;
}

// Creates the widgets and connects them, without giving them the analysis values; WriteControls()
// does that later. It must run once, before anything that touches the widget pointers.
void CSpectrumAnalDlg::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    auto* toolbar = new QHBoxLayout;
    top->addLayout(toolbar);
    for (const SNav& n : kNav) {
        auto* b = new QPushButton(QString::fromLatin1(n.text), this);
        b->setFixedWidth(36);
        m_Nav.push_back({n.id, b});
        toolbar->addWidget(b);
        // Expansion shortens the analysed stretch, so it takes its own path with a check; the
        // other buttons go straight to the view's command.
        connect(b, &QPushButton::clicked, this, [this, id = n.id] { id == 33394 ? OnExpand() : OnNavigate(id); });
    }
    toolbar->addStretch(1);
    m_pPanel = new CSpectrumGraphPanel(this);
    top->addWidget(m_pPanel, 1);
    auto* magnify = new QPushButton(tr("Zoom X"), this);
    magnify->setObjectName(QStringLiteral("magnifier"));
    AddToolTip(magnify, tr("Drag within the graph to magnify horizontally"));
    connect(magnify, &QPushButton::clicked, m_pPanel, &CSpectrumGraphPanel::MagnifyX);
    auto* close = new QPushButton(tr("Close"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(magnify);
    bottom->addStretch(1);
    bottom->addWidget(close);
    top->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    QWidget* box = this;
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);   // its rows fit a screen 800 pixels high
    m_pPanel->ControlsLayout()->addLayout(grid);
    int row = 0;
    // Places a label and its widget on the current grid row, then advances the row. Rows therefore
    // appear in the order of the calls, and code that fills the grid directly must advance the row
    // itself.
    const auto add = [&](const char* label, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), box), row, 0);
        grid->addWidget(w, row++, 1);
    };
    for (int i = 0; i < 2; ++i) {
        m_pTrace[i] = new CTraceEdit(box);
        m_pTrace[i]->setFixedWidth(50);
        m_pTrace[i]->setToolTip(tr("Enter ID of data trace."));
        m_pLabel[i] = SpectralReadOnlyEdit(box, i == 0 ? "The trace label, if any (read only)" : nullptr);
        add(i == 0 ? "Trace A" : "Trace B", m_pTrace[i]);
        grid->addWidget(m_pLabel[i], row++, 1);
    }
    const char* modes[] = {"Spectrum", "Cross spectrum", "Coherence"};
    const char* modeTips[] = {"Analyse the spectrum of a single trace", "Analyse the cross-spectrum of two traces",
                              "Analyse the coherence between two traces"};
    auto* modeBox = new QGroupBox(box);
    auto* modeLayout = new QVBoxLayout(modeBox);
    for (int i = 0; i < 3; ++i) {
        m_pModeRadio[i] = new QRadioButton(QString::fromLatin1(modes[i]), modeBox);
        m_pModeRadio[i]->setToolTip(QString::fromLatin1(modeTips[i]));
        modeLayout->addWidget(m_pModeRadio[i]);
        connect(m_pModeRadio[i], &QRadioButton::clicked, this, [this, i] { SetMode(i); });
    }
    grid->addWidget(modeBox, row++, 0, 1, 2);
    auto* scaleBox = new QGroupBox(box);
    auto* scaleLayout = new QHBoxLayout(scaleBox);
    const char* scaleTips[] = {"Scale the output as power (y^2)", "Scale the output as power density (y^2/Hz)"};
    for (int i = 0; i < 2; ++i) {
        m_pScalingRadio[i] = new QRadioButton(i == 0 ? tr("Power") : tr("Density"), scaleBox);
        m_pScalingRadio[i]->setToolTip(QString::fromLatin1(scaleTips[i]));
        scaleLayout->addWidget(m_pScalingRadio[i]);
        connect(m_pScalingRadio[i], &QRadioButton::clicked, this, [this, i] {
            m_nScaling = i;
            Calculate();
        });
    }
    grid->addWidget(scaleBox, row++, 0, 1, 2);
    m_pNyquist =
        SpectralReadOnlyEdit(box, "Shows the Nyquist frequency (half the sample frequency). No signal frequency should "
                                  "exceed this.");
    add("Nyquist frequency (Hz)", m_pNyquist);
    m_pBins = new CEditEnter(box);
    m_pBins->setFixedWidth(80);
    m_pBins->setToolTip(tr("Edit the number of bins in available frequency range. Must be a power of 2."));
    add("Frequency bins", m_pBins);
    m_pBinsSpin = new QSpinBox(box);
    // These are exponents: 6 gives 64 bins and 16 gives 65536. SetTypedBins() yields the same
    // limits, so a typed value always fits the spin box.
    m_pBinsSpin->setRange(6, 16);
    m_pBinsSpin->setToolTip(tr("Adjust number of bins in available frequency range."));
    add("log2 bins", m_pBinsSpin);
    m_pResolution = SpectralReadOnlyEdit(box, "Shows frequency resolution of spectral analysis.");
    add("Resolution (Hz)", m_pResolution);
    m_pSegDur =
        SpectralReadOnlyEdit(box, "Shows the duration (ms) of the data segment passed for each FFT analysis episode");
    add("FFT segment (ms)", m_pSegDur);
    m_pWindow = new QComboBox(box);
    for (const char* name : CFFTWindow::kTypeNames) m_pWindow->addItem(QString::fromLatin1(name));
    m_pWindow->setToolTip(tr("Select window function for FFT."));
    add("FFT window", m_pWindow);
    m_pOverlap = new QComboBox(box);
    // The index matters, not the text: Calculate() shifts the segment length right by it to get
    // the step. For 128 samples, indexes 0 to 3 give steps of 128, 64, 32 and 16, which are
    // overlaps of 0, 50, 75 and 87.5 percent. Reordering the entries would break this.
    m_pOverlap->addItems({QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("87.5")});
    m_pOverlap->setToolTip(tr("Select percentage overlap between successive FFT episodes."));
    add("Percentage overlap", m_pOverlap);
    m_pToAverage = SpectralReadOnlyEdit(box, "Target number of FFT segments to average");
    add("Number to average", m_pToAverage);
    m_pTimeNeeded = SpectralReadOnlyEdit(box, "Time needed for analysis");
    add("Time needed (ms)", m_pTimeNeeded);
    m_pStart = new CEditEnter(box);
    m_pStart->setFixedWidth(80);
    m_pStart->setToolTip(tr("The start time of the analysis region, and the display viewport"));
    add("Start time (ms)", m_pStart);
    m_pViewport = SpectralReadOnlyEdit(box, "The duration of the analysis region and the display viewport (read only)");
    add("Viewport (ms)", m_pViewport);
    m_pAveraged = SpectralReadOnlyEdit(box, "Number of averages done (user may cancel part way through)");
    add("Number averaged", m_pAveraged);
    m_pMaxFreq = SpectralReadOnlyEdit(box);
    m_pMaxValue = SpectralReadOnlyEdit(box);
    add("Maximum at (Hz)", m_pMaxFreq);
    add("Maximum", m_pMaxValue);
    m_pSignificance = new QCheckBox(tr("Significance"), box);
    m_pSignificance->setToolTip(tr("Show critical coherence level for selected P-value"));
    m_pPValue = new QComboBox(box);
    // ShowSignificance() maps index 0 to 0.01 and any other index to 0.05, so a further entry
    // needs a change there too.
    m_pPValue->addItems({QStringLiteral("0.01"), QStringLiteral(" 0.05")});
    grid->addWidget(m_pSignificance, row, 0);
    grid->addWidget(m_pPValue, row++, 1);
    m_pCritical = SpectralReadOnlyEdit(box);
    add("Critical level", m_pCritical);
    grid->setRowStretch(row, 1);

    SetTypedRounding(m_pBins, tr("a power of two, rounded down"));
    // Typed values are taken when the field loses focus, so half-typed numbers are not analysed.
    connect(m_pBins, &CEditEnter::KillFocus, this, [this](int) { OnBinsTyped(); });
    connect(m_pStart, &CEditEnter::KillFocus, this, [this](int) { OnStartTyped(); });
    connect(m_pBinsSpin, &QSpinBox::valueChanged, this, [this](int p) {
        // valueChanged also fires when WriteControls() sets the spin box. Without this test that
        // would start another calculation from inside the running one.
        if (m_bUpdating || p == m_nPower) return;
        m_nPower = p;
        m_nFreqBins = 1 << p;
        Calculate();
        ShowSignificance();
    });
    // The window does not affect the number of segments, so the critical level stays valid and is
    // not redone. The overlap below does affect it.
    connect(m_pWindow, &QComboBox::activated, this, [this](int i) {
        m_nWindow = i;
        Calculate();
    });
    connect(m_pOverlap, &QComboBox::activated, this, [this](int i) {
        m_nOverlap = i;
        Calculate();
        ShowSignificance();
    });
    for (int i = 0; i < 2; ++i)
        connect(m_pTrace[i], &CTraceEdit::TraceChanged, this, [this](int, int) {
            WriteControls();
            Calculate();
        });
    connect(m_pSignificance, &QCheckBox::clicked, this, [this](bool on) {
        m_bSignificance = on ? 1 : 0;
        ShowSignificance();
    });
    connect(m_pPValue, &QComboBox::activated, this, [this](int i) {
        m_nPValue = i;
        ShowSignificance();
    });
    // The critical level follows the y axis between linear and log.
    connect(m_pPanel->LogY(), &QCheckBox::clicked, this, [this] { ShowSignificance(); });
}

// Needs m_pView set by the opener. Without a document, or with too little data for the lowest
// resolution, it queues EndDialog(0) and returns false, so the dialog closes once events are
// processed rather than in the middle of its initialisation.
bool CSpectrumAnalDlg::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    BuildControls();
    // The window opens at the size its controls need.
    layout()->activate();
    resize(sizeHint().expandedTo(size()));
    CDataDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    if (!doc) {
        QMetaObject::invokeMethod(
            this, [this] { EndDialog(0); }, Qt::QueuedConnection);
        return false;
    }
    const int traces = doc->GetNumTraces();
    m_StartTime = std::max(0.0, m_pView->GetStartTime());
    // The view is taken as 8 divisions wide, with a floor of 10 ms: 5 ms per division gives 40 ms,
    // while 1 ms gives 8 and is raised to 10.
    m_Viewport = std::max(10.0, 8.0 * m_pView->GetTimePerDiv());
    m_pTrace[0]->Init(0, traces - 1, false, QString());
    // Trace B starts on the second trace if there is one. It stays disabled until SetMode() picks
    // a mode that uses two traces.
    m_pTrace[1]->Init(traces > 1 ? 1 : 0, traces - 1, false, QString());
    m_pTrace[1]->setEnabled(false);
    m_pModeRadio[1]->setEnabled(traces > 1);
    m_pModeRadio[2]->setEnabled(traces > 1);
    // A negative power means that no offered resolution fits the displayed data.
    const int power = ChooseInitialSpectrumPower(GetSampleCount(), m_nOverlap);
    if (power < 0) {
        Host().MessageBox((QString::asprintf(kTooLittleData, 128 * Dt())).toStdString(), MB_OK | MB_ICONSTOP);
        QMetaObject::invokeMethod(
            this, [this] { EndDialog(0); }, Qt::QueuedConnection);
        return false;
    }
    m_nPower = power;
    m_nFreqBins = 1 << power;
    m_nSegments = NumSpectrumSegments(GetSampleCount(), power, m_nOverlap);
    WriteControls();
    Calculate();
    ShowSignificance();
    return true;
}

// Copies the members to the controls, with m_bUpdating set so that handlers ignore the changes
// made here. It reads the document without a null test, so m_pView must be set. It is also used to
// put back the valid value after rejected input.
void CSpectrumAnalDlg::WriteControls()
{
    m_bUpdating = true;
    CDataDoc* doc = m_pView->GetDocument();
    const double dt = Dt();
    m_pModeRadio[m_nMode]->setChecked(true);
    m_pScalingRadio[m_nScaling]->setChecked(true);
    // Half the sample rate, with dt in ms: 0.1 ms gives 5000 Hz. At 64 bins the same interval
    // gives a resolution of 10000 / 128 = 78.125 Hz and a segment of 12.8 ms.
    m_pNyquist->setText(QString::number(500.0 / dt, 'f', 0));
    m_pBins->setText(QString::number(m_nFreqBins));
    m_pBinsSpin->setValue(m_nPower);
    m_pResolution->setText(QString::number(1000.0 / dt / (2.0 * m_nFreqBins), 'g', 6));
    m_pSegDur->setText(QString::number(2.0 * m_nFreqBins * dt, 'f', 1));
    m_pWindow->setCurrentIndex(m_nWindow);
    m_pOverlap->setCurrentIndex(m_nOverlap);
    m_pStart->setText(QString::number(m_StartTime, 'g', 10));
    m_pViewport->setText(QString::number(m_Viewport, 'g', 10));
    for (int i = 0; i < 2; ++i)
        m_pLabel[i]->setText(QString::fromStdString(doc->GetTraceInfo(m_pTrace[i]->GetTrace())));
    m_bUpdating = false;
}

// Recomputes everything from the current members, halving the bin count until at least one segment
// fits. The lowered power is stored, so a later, longer viewport does not bring the former
// resolution back. It leaves the critical level to ShowSignificance().
void CSpectrumAnalDlg::Calculate()
{
    if (!m_pView) return;
    CDataDoc& doc = *m_pView->GetDocument();
    const double dt = Dt();
    const int n = GetSampleCount();
    int k = NumSpectrumSegments(n, m_nPower, m_nOverlap);
    bool reduced = false;
    // The coarsest resolution offered is 64 bins; below it the region is too short to analyse.
    while (k == 0 && m_nPower > 6) {
        --m_nPower;
        m_nFreqBins = 1 << m_nPower;
        k = NumSpectrumSegments(n, m_nPower, m_nOverlap);
        reduced = true;
    }
    m_nSegments = k;
    // A segment of l samples yields l / 2 frequency bins, and successive segments start s samples
    // apart.
    const int l = 2 * m_nFreqBins, s = l >> m_nOverlap;
    // Must follow the loop above so that the controls show the bin count really used.
    WriteControls();
    m_pToAverage->setText(QString::number(k));
    // Time covered by k overlapping segments: k - 1 steps plus one full segment. With 64 bins, 50
    // percent overlap and k = 4, that is 4 * 64 + 128 - 64 = 320 samples, or 32 ms at 0.1 ms.
    const double needed = (double(k) * s + l - s) * dt;
    m_pTimeNeeded->setText(QString::number(needed, 'f', 1));
    if (k == 0) {
        // The old result is dropped from both the dialog and the panel, so no curve remains that
        // belongs to another region.
        m_Result.clear();
        m_nAveraged = 0;
        m_pAveraged->setText(QStringLiteral("0"));
        m_pPanel->SetData({}, {}, m_nMode == 2);
        Host().MessageBox((QString::asprintf(kTooLittleData, 128 * dt)).toStdString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (reduced) Host().MessageBox((QString::fromLatin1(kResolutionReduced)).toStdString(), MB_OK | MB_ICONEXCLAMATION);
    // One point more than the bins, as both 0 Hz and the Nyquist frequency are included: i =
    // m_nFreqBins gives 500 / dt.
    m_Frequencies.resize(std::size_t(m_nFreqBins) + 1);
    for (int i = 0; i <= m_nFreqBins; ++i) m_Frequencies[std::size_t(i)] = i * (1000.0 / dt) * 0.5 / m_nFreqBins;

    SSpectrumRegion r;
    r.traceA = m_pTrace[0]->GetTrace();
    r.traceB = m_pTrace[1]->GetTrace();
    r.mode = m_nMode;
    // Coherence has no power or density scaling, so the choice is ignored there but kept for the
    // other modes.
    r.density = m_nMode == 2 ? 0 : m_nScaling;
    r.windowCode = m_nWindow;
    r.overlap = m_nOverlap;
    r.nFreqBins = m_nFreqBins;
    // Rounded rather than truncated, because 0.3 / 0.1 comes out just below 3 in floating point
    // and would otherwise start one sample early.
    r.startSample = int(std::lround(m_StartTime / dt));
    r.segments = k;
    std::unique_ptr<IProgress> progress;
    // The limit is 100 s of recorded data, not computing time. Shorter analyses pass a null
    // progress pointer and cannot be cancelled.
    if (needed > 100000.0) {
        progress = Host().BeginProgress("Averaging FFT", true);
        progress->SetRange(0, k);
        progress->SetText("Click Cancel to truncate analysis.");
    }
    m_Result = CalcRegionSpectrum(doc, r, 1000.0 / dt, m_nAveraged, progress.get());
    progress.reset();
    m_pAveraged->setText(QString::number(m_nAveraged));
    m_pPanel->SetData(m_Frequencies, m_Result, m_nMode == 2);
    // Valid only after SetData(). A negative index means there is no maximum, and both fields are
    // then left empty. The index is applied to the frequencies and the result alike.
    const int best = m_pPanel->MaximumIndex();
    // Significant digits rather than fixed decimals: powers are often far below 0.001 (a trace in
    // volts), which three decimals would show as 0.000.
    const auto show = [](QLineEdit* edit, const QString& text) {
        FitEditToText(edit, text);
        edit->setText(text);
    };
    show(m_pMaxFreq, best >= 0 ? QString::number(m_Frequencies[std::size_t(best)], 'g', 6) : QString());
    show(m_pMaxValue, best >= 0 ? QString::number(m_Result[std::size_t(best)], 'g', 4) : QString());
}

// Removes the old level and line first, so they vanish when the conditions no longer hold. A level
// is offered only for coherence with no overlap and at least 3 segments. The box is disabled
// otherwise but keeps its tick, so the line returns when the conditions do.
void CSpectrumAnalDlg::ShowSignificance()
{
    m_pCritical->clear();
    CXYGraph* graph = m_pPanel->Graph();
    graph->ClearHorzCursors();
    const bool possible = m_nMode == 2 && m_nOverlap == 0 && m_nSegments >= 3;
    m_pSignificance->setEnabled(possible);
    if (possible && m_pSignificance->isChecked()) {
        m_CriticalLevel = CriticalCoherence(m_nSegments, m_nPValue == 0 ? 0.01 : 0.05);
        m_pCritical->setText(QString::number(m_CriticalLevel, 'f', 3));
        // On a log axis the line sits where the curve shows that coherence.
        const double y = m_pPanel->LogY()->isChecked() ? std::log10(m_CriticalLevel) : m_CriticalLevel;
        graph->AddCursor(false, float(y), 0x0000FF, 0, 1, false, true, false);
    }
    graph->update();
}

// Sets which controls apply: trace B for the two-trace modes, scaling for all but coherence. The
// radio button itself is checked through Calculate(), so calling this from code also updates the
// display.
void CSpectrumAnalDlg::SetMode(int mode)
{
    m_nMode = mode;
    m_pTrace[1]->setEnabled(mode != 0);
    for (QRadioButton* b : m_pScalingRadio) b->setEnabled(mode != 2);
    Calculate();
    ShowSignificance();
}

void CSpectrumAnalDlg::SetTypedBins(int bins)
{
    // The clamp matters for direct callers, since OnBinsTyped() has already refused values out of
    // range. The loop then finds the largest power not above the value: 100 gives p = 6, so 64
    // bins, and 100000 gives p = 16, so 65536.
    bins = std::clamp(bins, 64, 100000);
    int p = 0;
    while ((2 << p) <= bins) ++p;
    // Nothing to recompute, but the field may still show the typed 100 and has to return to 64.
    if (p == m_nPower) {
        WriteControls();
        return;
    }
    m_nPower = p;
    m_nFreqBins = 1 << p;
    Calculate();
    ShowSignificance();
}

void CSpectrumAnalDlg::OnBinsTyped()
{
    if (m_bUpdating) return;
    bool ok = false;
    const int v = m_pBins->text().toInt(&ok);
    if (!ok || v < 64 || v > 100000) {
        Host().MessageBox((tr("Please enter an integer between 64 and 100000.")).toStdString(),
                          MB_OK | MB_ICONEXCLAMATION);
        WriteControls();
        return;
    }
    SetTypedBins(v);
}

void CSpectrumAnalDlg::OnStartTyped()
{
    if (m_bUpdating) return;
    bool ok = false;
    const double t = m_pStart->text().toDouble(&ok);
    if (!ok || t < 0.0) {
        Host().MessageBox((tr("Please enter a number not less than 0.")).toStdString(), MB_OK | MB_ICONEXCLAMATION);
        WriteControls();
        return;
    }
    // Leaving the field without a real change ends here and saves a recomputation; the tolerance
    // absorbs rounding in the displayed text.
    if (std::fabs(t - m_StartTime) < 1e-7) return;
    // The view is moved as well, so that it keeps showing the stretch being analysed.
    m_pView->SetStartTime(t);
    m_StartTime = t;
    Calculate();
}

// Takes start and duration from the view with the same lower limits as at opening, then redoes the
// analysis. Call it after the view has changed; m_pView must be set.
void CSpectrumAnalDlg::RefreshFromView()
{
    m_StartTime = std::max(0.0, m_pView->GetStartTime());
    m_Viewport = std::max(10.0, 8.0 * m_pView->GetTimePerDiv());
    WriteControls();
    Calculate();
    ShowSignificance();
}

// An id without a command leaves the view alone, but the analysis is still refreshed.
void CSpectrumAnalDlg::OnNavigate(int id)
{
    for (const SNav& n : kNav)
        if (n.id == id && n.command) (m_pView->*n.command)();
    RefreshFromView();
}

void CSpectrumAnalDlg::OnExpand()
{
    // Tests half the viewport at the present resolution before touching the view. With 20 ms at
    // 0.1 ms per sample, half is 100 samples, fewer than the 128 of a 64-bin segment, so the view
    // stays as it is. Unlike Calculate(), this refuses instead of lowering the resolution.
    if (NumSpectrumSegments(int(m_Viewport / 2.0 / Dt()), m_nPower, m_nOverlap) == 0) {
        Host().MessageBox((QString::fromLatin1(kExpandRefused)).toStdString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_pView->OnExpand();
    RefreshFromView();
}
