/*
 * Runs the dialog's controls, keeps its times in whole samples and whole bins, and carries results
 * from m_Calc to the matrix and the four histograms. The focus-loss handlers turn typed values
 * into m_Set and write rounded times back to the edits. A change of channel, bin number, bin width
 * or pre-stimulus time drops the results, while the band and smoothing redo only the coincidence
 * histograms. Analyse reads the form, calculates the matrices first, then the coincidence
 * histograms and correlograms, and ends in ShowResults. One index, m_nDisplay, picks the matrix,
 * coincidence histogram and correlogram together, so changing the display needs no new
 * calculation.
 */
#include "events/analysis/JPSTH.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "graphs/ColourMatrix.h"
#include "graphs/ColourMatrixData.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/GraphExportFiles.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/ColourMap.h"
#include "kit/DataExchange.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/TypedEntry.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

namespace {

QString JpsthNum(double v, int decimals) { return QString::number(v, 'f', decimals); }

}  // namespace

CJPSTH::CJPSTH(CDataDoc& doc, QWidget* parent) : CResizableDlg(parent), m_Doc(doc)
{
    setWindowTitle(QStringLiteral("JPSTH"));
    setObjectName(QStringLiteral("CJPSTH"));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // The stretch factors repeat the minimum widths of the matrix (236) and of the histograms
    // (246), so both columns keep that ratio as the dialog grows.
    top->addLayout(left, 236);
    top->addLayout(right, 246);

    // Input: three channels with their event counts.
    auto* input = new QGroupBox(QStringLiteral("Input"), this);
    CDlgForm inputForm(*this, input);
    const char* chanNames[3] = {"Stim chan", "Target (X) chan", "Ref (Y) chan"};
    const char* chanTips[3] = {"Set event channel marking stimulus", "Set event channel marking spikes in target trace",
                               "Set event channel marking spikes in reference trace"};
    // The index fixes the role: 0 is the stimulus, 1 the target and 2 the reference. ResetDisplay
    // reads the edits by the same index.
    for (int i = 0; i < 3; ++i) {
        m_pChans[std::size_t(i)] = new CEventChanEdit(input);
        m_pChans[std::size_t(i)]->setObjectName(QStringLiteral("chan%1").arg(i));
        m_pCounts[std::size_t(i)] = new QLineEdit(input);
        m_pCounts[std::size_t(i)]->setReadOnly(true);
        inputForm.Row({{chanNames[i], m_pChans[std::size_t(i)], chanTips[i]},
                       {"n", m_pCounts[std::size_t(i)], "Number of events in channel"}});
        connect(m_pChans[std::size_t(i)], &CEventChanEdit::EventChanChanged, this, [this] { OnEventChanChanged(); });
    }

    // Bin definition.
    auto* bins = new QGroupBox(QStringLiteral("Bin definition"), this);
    auto edit = [](QWidget* box, const char* name) {
        auto* e = new CEditEnter(box);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_pBinNumber = edit(bins, "binNumber");
    m_pBinWidth = edit(bins, "binWidth");
    m_pPreStim = edit(bins, "preStim");
    m_pPostStim = new QLineEdit(bins);
    m_pPostStim->setObjectName(QStringLiteral("postStim"));
    m_pPostStim->setReadOnly(true);
    // Given m_Form, the form registers these edits with their ranges, and DoDataExchange runs them
    // later. The input group has no such link, as the channels are read straight from their edits.
    CDlgForm(*this, bins, &m_Form)
        .Row({{"Bin number", m_pBinNumber, "Set number of bins in analysis matrix and histograms",
               FormInt(m_Set.bins, 5, 1000)},
              {"Bin width (ms)", m_pBinWidth,
               "Set width (ms) of each bin in analysis. Will adjust to nearest allowed value.", FormFloat(m_BinWidth)}})
        .Row({{"Pre-stim (ms)", m_pPreStim,
               "Set pre-stimulus time to include in analysis. Will adjust to nearest allowed value.",
               FormFloat(m_PreStim, 0.0f, 1e16f)},
              {"Post-stim (ms)", m_pPostStim,
               "Shows post-stimulus time (determined by bin number, bin width and pre-stim time)"}});

    // Coincidence histogram band and smoothing.
    auto* coinc = new QGroupBox(QStringLiteral("Coincidence histogram"), this);
    m_pUpper = edit(coinc, "upperDiag");
    m_pLower = edit(coinc, "lowerDiag");
    m_pSmooth = edit(coinc, "smooth");
    CDlgForm(*this, coinc, &m_Form)
        .Row({{"Upper diag", m_pUpper, "Set upper diagonal for inclusion in coincidence histogram (>=0)",
               FormInt(m_Set.upperDiag)},
              {"Lower diag", m_pLower, "Set lower diagonal for inclusion in coincidence histogram (<=0)",
               FormInt(m_Set.lowerDiag)},
              {"Smooth half-wnd", m_pSmooth,
               "Set number of bins over which to smooth coincidence histogram (4 iterations of moving average)",
               FormInt(m_Set.smoothHalf, 0, 99999999)}});

    // Display choice and the matrix's colouring.
    auto* display = new QGroupBox(QStringLiteral("Display"), this);
    // The radio order is the index order of m_Calc's matrices, coincidence histograms and
    // correlograms, so it can't change here alone.
    FormRadios(*this, display, m_pDisplay.data(), {"Raw", "Predictor", "Corrected", "Normalized", "Surprise"},
               {"Show raw analysis", "Show shuffled predictor analysis", "Show corrected (raw-predictor) analysis",
                "Show normalized (corrected/SD) analysis", "Show probability (Poisson)"});
    // Qt emits clicked for a user's click but not for setChecked, so writing the radios in
    // DoDataExchange does not start another redraw.
    for (QRadioButton* r : m_pDisplay) connect(r, &QRadioButton::clicked, this, [this] { OnBnClickedDisplay(); });
    m_pNormByStim = new QCheckBox(QStringLiteral("Norm by stim"), display);
    m_pGrayscale = new QCheckBox(QStringLiteral("grayscale"), display);
    auto* colourMap = new QPushButton(QStringLiteral("Colour map"), display);
    CDlgForm(*this, display, &m_Form)
        .Row({{nullptr, m_pDisplay[0]},
              {nullptr, m_pDisplay[1]},
              {nullptr, m_pDisplay[2]},
              {nullptr, m_pDisplay[3]},
              {nullptr, m_pDisplay[4]}})
        .Row({{nullptr, m_pNormByStim, "Check to normalize spike counts by dividing by stimulus count",
               FormCheck(m_Set.normByStim), 2},
              {nullptr, m_pGrayscale, "Check to display scatter matrix in grayscale", FormCheck(m_bGrayscale)},
              {nullptr, colourMap, "Show/edit the colour map for the scatter matrix", {}, 2}});
    connect(m_pNormByStim, &QCheckBox::clicked, this, [this] { OnBnClickedNormByStim(); });
    connect(m_pGrayscale, &QCheckBox::clicked, this, [this] { OnBnClickedGrayscale(); });
    connect(colourMap, &QPushButton::clicked, this, [this] { OnBnClickedColourMap(); });

    // Buttons and the value under the mouse.
    auto* buttons = new QHBoxLayout;
    FormButtonRow(*this, this, buttons,
                  {FormButton("Analyse", "Analyse data with current settings", [this] { OnBnClickedAnalyse(); }),
                   FormWidget([this](QWidget* p) { return m_pCopy = new CGraphCopyButton(p); },
                              "Copy current selection to clipboard as image (drop-down offers copy as metafile, text "
                              "or save)."),
                   FormButton("Autoscl", "Autoscale histograms vertically", [this] { AutoscaleHists(); }),
                   FormWidget([](QWidget* p) { return new QLabel(QStringLiteral("val"), p); }),
                   FormWidget(
                       [this](QWidget* p) {
                           m_pValue = new QLineEdit(p);
                           m_pValue->setObjectName(QStringLiteral("val"));
                           m_pValue->setReadOnly(true);
                           return m_pValue;
                       },
                       "Shows value of graphic under mouse"),
                   FormButton("OK", nullptr, [this] { accept(); })});
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, [this](int id) { OnBnClickedCopy(id); });

    // The five windows, each under its copy-target choice.
    FormRadios(*this, this, m_pCopyTargets.data(),
               {"Coincidence matrix", "Target PSTH", "Reference PSTH", "Coincidence", "Correlogram"},
               {"Select joint-PST scatter matrix as target for Copy button",
                "Select Target PST histogram as target for Copy button",
                "Select Reference PST histogram as target for Copy button",
                "Select PST Coincidence histogram as target for Copy button",
                "Select Cross-Correlation histogramas target for Copy button"});
    m_pMatrix = new CColourMatrix(this);
    m_pMatrix->setMinimumSize(236, 211);
    connect(m_pMatrix, &CColourMatrix::GraphMousePos, this, [this](CColourMatrix*, CPoint p) {
        m_pValue->setText(JpsthNum(double(m_pMatrix->GetValueAt(p.x, p.y)), 3));
    });
    for (int i = 0; i < kNumHists; ++i) {
        auto* h = new CHistCursorsCurves(this);
        h->setMinimumSize(246, 86);
        m_pHists[std::size_t(i)] = h;
        connect(h, &CGraph::GraphMousePos, this, [this, h](CGraph*, CPoint p) {
            // Outside the plot area there is no bin to read, so the value is emptied instead of
            // keeping the last count.
            m_pValue->setText(h->IsInPlotArea(p) ? JpsthNum(double(h->GetCountAtPoint(p)), 3) : QString());
        });
    }
    left->addWidget(input);
    left->addWidget(bins);
    left->addWidget(coinc);
    left->addWidget(display);
    left->addLayout(buttons);
    m_pOverlap = new QLabel(this);
    m_pOverlap->setWordWrap(true);
    left->addWidget(m_pOverlap);
    left->addWidget(m_pCopyTargets[0]);
    left->addWidget(m_pMatrix, 1);
    // Choice 0 belongs to the matrix in the left column, so histogram i stands under choice i + 1.
    // OnBnClickedCopy takes the same 1 off again.
    for (int i = 0; i < kNumHists; ++i) {
        right->addWidget(m_pCopyTargets[std::size_t(i + 1)]);
        right->addWidget(m_pHists[std::size_t(i)], 1);
    }

    connect(m_pUpper, &CEditEnter::KillFocus, this, [this] { OnEnKillfocusDiagOrSmooth(); });
    connect(m_pLower, &CEditEnter::KillFocus, this, [this] { OnEnKillfocusDiagOrSmooth(); });
    connect(m_pSmooth, &CEditEnter::KillFocus, this, [this] { OnEnKillfocusDiagOrSmooth(); });
    connect(m_pBinNumber, &CEditEnter::KillFocus, this, [this] { OnEnKillfocusBinNumber(); });
    connect(m_pBinWidth, &CEditEnter::KillFocus, this, [this] { OnEnKillfocusBinWidth(); });
    SetTypedRounding(m_pPreStim, tr("the nearest whole number of bins"));
    SetTypedRounding(m_pBinWidth, tr("the nearest whole number of samples"));
    connect(m_pPreStim, &CEditEnter::KillFocus, this, [this] { OnEnKillfocusPreStim(); });
    // Without tracking, Qt sends move events only while a mouse button is down, and mouseMoveEvent
    // could not clear the value as the pointer passes over the dialog itself.
    setMouseTracking(true);
}

CJPSTH::~CJPSTH() = default;

// Milliseconds per sample: widths in ms are divided by it to get samples and multiplied by it to
// get back.
float CJPSTH::SampleInterval() const { return m_Doc.GetSampleIntervalF(); }

bool CJPSTH::OnInitDialog()
{
    CResizableDlg::OnInitDialog();
    for (int i = 0; i < 3; ++i) m_pChans[std::size_t(i)]->Init(i, false);
    const float dt = SampleInterval();
    // The starting width is moved to whole samples before the edits are filled: 4 ms at 0.3 ms per
    // sample is 13.33, so 13 samples and a width of 3.9 ms. An interval above 8 ms would round to
    // 0 samples, hence the minimum of 1.
    m_Set.binSamples = std::max(1, numerics::RoundFloatToInt(m_BinWidth / dt));
    m_BinWidth = float(m_Set.binSamples) * dt;
    m_Set.preBins = 0;
    m_PreStim = 0.0f;
    UpdateData(false);
    ShowEventCounts();
    ShowPostStim();
    m_pMatrix->SetMatrix(&m_Calc.m_Matrices[CJPSTHCalc::kRaw]);
    m_pHists[kCoincidence]->SetDrawStyle(6);
    m_pHists[kCorrelogram]->SetDrawStyle(6);
    // The PSTHs hold counts, so their Y axis is held at 0. The other two histograms stay free,
    // because corrected values (raw minus predictor) can fall below zero.
    for (int i : {kTargetPsth, kRefPsth}) {
        m_pHists[std::size_t(i)]->SetYMin(0.0);
        m_pHists[std::size_t(i)]->LockYMin(1);
    }
    // Comes after the channel edits are initialised, because it copies their channels into m_Set.
    ResetDisplay();
    return true;
}

namespace {

// Whole bins of b samples in a pre-stimulus time: rounded, never negative, and small enough that
// the window start stays in range (a huge time must not wrap to a negative count).
int JpsthPreBins(double preMs, double dt, int b)
{
    // For example, 10 ms at 0.25 ms per sample is 40 samples; with 16 samples per bin that is 2.5
    // bins, and std::round takes halves away from zero, giving 3 bins or 12 ms.
    const double bins = std::round(preMs / dt / double(std::max(b, 1)));
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(bins > 0.0)) return 0;
    // The cap is applied while the value is still a double, since converting one too large for an
    // int is undefined. With b = 40 the cap is 53687091 bins, or 2147483640 samples, which still
    // fits an int.
    return int(std::min(bins, double(INT_MAX / std::max(b, 1))));
}

}  // namespace

// Moves values between controls and members in the direction pDX gives. m_Form handles the edits
// and checks; the two radio groups are handled here by index.
void CJPSTH::DoDataExchange(CDataExchange* pDX)
{
    m_Form.Run(pDX);
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 5; ++i) {
            if (m_pDisplay[std::size_t(i)]->isChecked()) m_nDisplay = i;
            if (m_pCopyTargets[std::size_t(i)]->isChecked()) m_nCopyTarget = i;
        }
    } else {
        // Both indices are public members, so they are clamped before they index the arrays.
        m_pDisplay[std::size_t(std::clamp(m_nDisplay, 0, 4))]->setChecked(true);
        m_pCopyTargets[std::size_t(std::clamp(m_nCopyTarget, 0, 4))]->setChecked(true);
    }
}

void CJPSTH::ShowEventCounts()
{
    for (int i = 0; i < 3; ++i) {
        const int chan = m_pChans[std::size_t(i)]->GetChan();
        // A negative channel means none is chosen; it shows 0 without asking the document.
        m_pCounts[std::size_t(i)]->setText(QString::number(chan >= 0 ? m_Doc.GetNumEvents(chan) : 0));
    }
}

void CJPSTH::ShowPostStim()
{
    // The window is all bins together, and the pre-stimulus part is taken out of it: 100 bins of
    // 16 samples at 0.25 ms span 400 ms, so 48 ms before the stimulus leaves 352 ms after it. The
    // first factor is a double so that the product can't overflow an int.
    const double post = double(m_Set.bins) * m_Set.binSamples * double(SampleInterval()) - m_PreStim;
    m_pPostStim->setText(JpsthNum(post, 3));
}

// Drops the results, empties the graphs and shows the prompt again. It is also where the class
// copies the chosen channels into m_Set, so a channel change has to pass through here before the
// next analysis.
void CJPSTH::ResetDisplay()
{
    for (CHistCursorsCurves* h : m_pHists) h->Clear();
    m_Calc.Clear();
    if (m_pOverlap) m_pOverlap->clear();
    m_pMatrix->SetMessage(QStringLiteral("Set params and click Analyse"));
    m_pMatrix->update();
    m_Set.stimChan = m_pChans[0]->GetChan();
    m_Set.targetChan = m_pChans[1]->GetChan();
    m_Set.refChan = m_pChans[2]->GetChan();
}

void CJPSTH::OnEventChanChanged()
{
    ShowEventCounts();
    ResetDisplay();
}

// Serves all three edits: whichever loses focus, each is read again. Text that is no integer
// leaves its setting as it was.
void CJPSTH::OnEnKillfocusDiagOrSmooth()
{
    // Kept for the comparison below, so that merely leaving an edit recalculates nothing.
    const SJPSTHSettings old = m_Set;
    bool ok = false;
    const int upper = m_pUpper->text().toInt(&ok);
    if (ok) m_Set.upperDiag = upper;
    const int lower = m_pLower->text().toInt(&ok);
    if (ok) m_Set.lowerDiag = lower;
    const int smooth = m_pSmooth->text().toInt(&ok);
    if (ok && smooth >= 0 && smooth <= 99999999) m_Set.smoothHalf = smooth;
    const bool changed = old.upperDiag != m_Set.upperDiag || old.lowerDiag != m_Set.lowerDiag || old.smoothHalf != m_Set.smoothHalf;
    // The matrices and correlograms are kept, as only the coincidence histograms are redone for a
    // new band or smoothing. ShowResults then also moves the band's diagonals. Without results the
    // new settings simply wait for Analyse.
    if (changed && m_Calc.HasResults()) {
        CalcCoincidenceHists();
        ShowResults();
    }
}

void CJPSTH::OnEnKillfocusBinNumber()
{
    bool ok = false;
    const int n = m_pBinNumber->text().toInt(&ok);
    // An unchanged number must return here, because ResetDisplay would otherwise throw away the
    // results each time the user tabs through the edit.
    if (!ok || n == m_Set.bins || n < 5 || n > 1000) return;
    m_Set.bins = n;
    ShowPostStim();
    ResetDisplay();
}

// Rounds the typed width to whole samples, refits the pre-stimulus time to the new bins and drops
// the results, which were made with the old bins.
void CJPSTH::OnEnKillfocusBinWidth()
{
    double typed = 0;
    if (!ReadTypedNumber(m_pBinWidth, typed)) {
        m_pBinWidth->setText(QString::number(double(m_BinWidth)));
        return;
    }
    const float width = float(typed);
    // A width that is the same within 1e-7 ms keeps the results.
    if (std::fabs(width - m_BinWidth) < 1e-7f) return;
    const float dt = SampleInterval();
    // For example, 3.9 ms at 0.25 ms per sample is 15.6, which becomes 16 samples, and the edit
    // then shows 4 ms.
    int b = numerics::RoundFloatToInt(width / dt);
    if (b < 1) {
        MessageBoxF(MB_ICONEXCLAMATION, "Bin width must be at least %f. Restoring previous value.", double(dt));
        // There is no return here: the previous width's sample count goes through the steps below,
        // which puts the old width back into the edit.
        b = std::max(1, numerics::RoundFloatToInt(m_BinWidth / dt));
    }
    m_Set.binSamples = b;
    m_BinWidth = float(b) * dt;
    m_pBinWidth->setText(QString::number(double(m_BinWidth)));
    // The pre-stimulus time keeps its value as near as the new bins allow.
    m_Set.preBins = JpsthPreBins(m_PreStim, dt, b);
    // For example, 12 ms held 3 bins of 4 ms; with 5 ms bins it is 2.4, so 2 bins remain and the
    // time becomes 10 ms.
    m_PreStim = float(m_Set.preBins) * float(b) * dt;
    m_pPreStim->setText(QString::number(double(m_PreStim)));
    ShowPostStim();
    ResetDisplay();
}

void CJPSTH::OnEnKillfocusPreStim()
{
    double typed = 0;
    if (!ReadTypedNumber(m_pPreStim, typed) || typed < 0.0 || typed > 1e16) {
        // The message is for numbers outside the range. In either case of refusal the last
        // accepted time returns to the edit.
        if (typed < 0.0 || typed > 1e16)
            RefuseEntryLater(m_pPreStim, QStringLiteral("Please enter a number between 0 and 1e+16."));
        m_pPreStim->setText(QString::number(double(m_PreStim)));
        return;
    }
    const float pre = float(typed);
    if (std::fabs(pre - m_PreStim) < 1e-7f) return;
    const float dt = SampleInterval();
    // Rounds to whole bins of the current width, so binSamples must already be up to date. The
    // total window stays the same, and ShowPostStim shows what is left after the stimulus.
    m_Set.preBins = JpsthPreBins(pre, dt, m_Set.binSamples);
    m_PreStim = float(m_Set.preBins) * float(m_Set.binSamples) * dt;
    m_pPreStim->setText(QString::number(double(m_PreStim)));
    ShowPostStim();
    ResetDisplay();
}

// Fills m_Calc's matrices and shows the overlap notice. A failure is reported here but not
// returned, so the caller has to check HasResults.
void CJPSTH::CalcMatrices()
{
    if (!m_Calc.CalcMatrices(m_Doc, m_Set)) Host().MessageBox("The stimulus channel holds no events.", MB_ICONEXCLAMATION);
    m_pOverlap->setText(QString::fromStdString(m_Calc.OverlapNotice()));
    // The notice's lines would take their room from the matrix: the window grows to hold both.
    if (QLayout* l = layout()) {
        // Makes the layout take in the label's new text now; the height asked for next would
        // otherwise be the one from before.
        l->activate();
        // The notice wraps, so the height needed depends on the current width.
        const int need = l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalMinimumSize().height();
        // Only grows the window: a height the user has chosen is not reduced when the notice gets
        // shorter.
        if (need > height()) resize(width(), need);
    }
}

void CJPSTH::CalcCoincidenceHists() { m_Calc.CalcCoincidenceHists(m_Set); }

// Takes no settings, so it works from what CalcMatrices left in m_Calc and must run after it.
void CJPSTH::CalcCorrelograms() { m_Calc.CalcCorrelograms(); }

// Full run: read the form, round the times, check the span, calculate, show. Each early return
// leaves out the calculation.
void CJPSTH::OnBnClickedAnalyse()
{
    if (!UpdateData(true)) return;
    // Typed values that did not leave their edit yet: whole samples and whole bins.
    const float dt = SampleInterval();
    const int b = numerics::RoundFloatToInt(m_BinWidth / dt);
    // A width that rounds to 0 samples keeps the previous count, and the next line derives the
    // width from it again.
    if (b >= 1) m_Set.binSamples = b;
    m_BinWidth = float(m_Set.binSamples) * dt;
    m_Set.preBins = JpsthPreBins(m_PreStim, dt, m_Set.binSamples);
    m_PreStim = float(m_Set.preBins) * float(m_Set.binSamples) * dt;
    // Tested as doubles, since 1000 bins of 3000000 samples would already overflow an int. With
    // both products below 1e9, even their sum stays under the int limit of 2147483647.
    if (double(m_Set.bins) * m_Set.binSamples >= 1e9 || double(m_Set.preBins) * m_Set.binSamples >= 1e9) {
        Host().MessageBox("The bins span too many samples.", MB_ICONEXCLAMATION);
        return;
    }
    // Writes the rounded times back, so the edits show what the analysis really uses.
    UpdateData(false);
    ShowPostStim();
    CalcMatrices();
    if (!m_Calc.HasResults()) {
        // Brings back the prompt and clears whatever an earlier run had left on the graphs.
        ResetDisplay();
        return;
    }
    CalcCoincidenceHists();
    CalcCorrelograms();
    ShowResults();
}

void CJPSTH::OnBnClickedNormByStim()
{
    // The division by the stimulus count is part of the calculation, so the results are made anew.
    // Analyse itself reads the check into m_Set.
    OnBnClickedAnalyse();
}

void CJPSTH::OnBnClickedDisplay()
{
    if (!UpdateData(true)) return;
    // All five kinds are already calculated; this only picks another index. Before the first
    // analysis ShowResults returns at once.
    ShowResults();
}

void CJPSTH::OnBnClickedGrayscale()
{
    if (!UpdateData(true)) return;
    m_pMatrix->m_bGreyScale = m_bGrayscale;
    m_pMatrix->update();
}

void CJPSTH::OnBnClickedColourMap()
{
    CProgramColourMap shown;
    for (int i = 0; i < kProgramColourMapSize; ++i)
        shown[std::size_t(i)] = LevelColour(i, m_bGrayscale, false);
    CColourMap dlg(this);
    // The dialog edits the local copy through this pointer, so shown has to outlive dlg. The
    // shared table is replaced only on OK, and Cancel drops the copy.
    dlg.m_pTable = shown.data();
    dlg.m_ShowValues = 0;
    dlg.m_Label.clear();
    dlg.m_TextUnderTop = QStringLiteral("Max");
    dlg.m_TextOverBottom = QStringLiteral("Min");
    if (dlg.DoModal() != IDOK) return;
    ProgramColourMap = shown;
    m_pMatrix->update();
}

// Switching autoscale on fits the Y range to the present counts; switching it off at once keeps
// that range fixed afterwards.
void CJPSTH::AutoscaleHists()
{
    for (CHistCursorsCurves* h : m_pHists) {
        h->SetAutoScaleY(1);
        h->SetAutoScaleY(0);
    }
}

// Puts the results for m_nDisplay on the graphs. It calculates nothing, so m_Set must still hold
// the settings the results were made with.
void CJPSTH::ShowResults()
{
    if (!m_Calc.HasResults()) return;
    const int N = m_Set.bins;
    const double xMin = 0.0 - double(m_PreStim);   // +0 rather than -0 without a pre-stimulus time
    const double xMax = double(N) * m_Set.binSamples * double(SampleInterval()) - m_PreStim;
    // An earlier call left the X limits locked. They are released for the new range and locked
    // again once it is set.
    for (CHistCursorsCurves* h : m_pHists) {
        h->LockXMin(0);
        h->LockXMax(0);
    }
    m_pHists[kTargetPsth]->SetCounts(m_Calc.m_PsthTarget);
    m_pHists[kRefPsth]->SetCounts(m_Calc.m_PsthRef);
    for (int i : {kTargetPsth, kRefPsth, kCoincidence}) {
        m_pHists[std::size_t(i)]->SetXMax(xMax);
        m_pHists[std::size_t(i)]->SetXMin(xMin);
    }
    const int d = std::clamp(m_nDisplay, 0, 4);
    m_pHists[kCoincidence]->SetCounts(m_Calc.m_Coincidence[std::size_t(d)]);
    m_pHists[kCorrelogram]->SetCounts(m_Calc.m_Correlogram[std::size_t(d)]);
    const double lag = double(m_BinWidth);
    // The lag axis reaches N / 2 - 1 bins to each side: 100 bins of 4 ms give -196 to 196 ms. An
    // odd N is rounded down, so 101 bins give the same range.
    m_pHists[kCorrelogram]->SetXMax(double(N / 2 - 1) * lag);
    m_pHists[kCorrelogram]->SetXMin(double(1 - N / 2) * lag);
    for (CHistCursorsCurves* h : m_pHists) {
        h->LockXMin(1);
        h->LockXMax(1);
    }
    m_pMatrix->SetMatrix(&m_Calc.m_Matrices[std::size_t(d)]);
    // Surprise gets fixed limits, so a colour means the same value in every run; the other kinds
    // are scaled to their own data.
    if (d == CJPSTHCalc::kSurprise) m_pMatrix->SetScaleLimits(4.6f, -3.0f);
    else m_pMatrix->SetAutoScale();
    // Each call adds four diagonals, so the old ones must go first or they would pile up.
    m_pMatrix->ClearDiagonals();
    m_pMatrix->AddDiagonal(m_Set.upperDiag, 0xFFFFFF);
    m_pMatrix->AddDiagonal(m_Set.lowerDiag, 0xFFFFFF);
    // This pair lies one bin beyond the last lag on the correlogram's axis, in another colour than
    // the coincidence band.
    m_pMatrix->AddDiagonal(N / 2, 0x0000FF);
    m_pMatrix->AddDiagonal(-(N / 2), 0x0000FF);
    m_pMatrix->update();
    // Comes last, because the fit needs the counts set above.
    AutoscaleHists();
}

void CJPSTH::OnBnClickedCopy(int id)
{
    // Brings m_nCopyTarget up to date from the radios before it is used.
    if (!UpdateData(true)) return;
    if (m_nCopyTarget > 0) {
        RunGraphCopyCommand(*m_pHists[std::size_t(m_nCopyTarget - 1)], id);
        return;
    }
    switch (id) {
    case ID_GRAPH_COPY_METAFILE: m_pMatrix->CopyAsMetafile(QString()); break;
    case ID_GRAPH_COPY_TEXT: CopyGraphText(m_pMatrix->GetDataAsText()); break;
    case ID_GRAPH_SAVE_BITMAP: SaveWindowPng(m_pMatrix->grab().toImage()); break;
    case ID_GRAPH_SAVE_METAFILE:
        // No path or an empty one means that no file was chosen, and nothing is written.
        if (const auto path = Host().ChooseSaveFile(PictureFileSpec()); path && !path->empty())
            m_pMatrix->CopyAsMetafile(QString::fromStdString(*path));
        break;
    case ID_GRAPH_SAVE_TEXT: SaveGraphText("Save graph data", m_pMatrix->GetDataAsText()); break;
    // Any other id copies the matrix to the clipboard as a picture.
    default: QApplication::clipboard()->setImage(m_pMatrix->grab().toImage()); break;
    }
}

QString CJPSTH::ValueText() const { return m_pValue->text(); }

void CJPSTH::mouseMoveEvent(QMouseEvent* e)
{
    // This event reaches the dialog when the pointer is not over a graph, so the last value no
    // longer applies.
    m_pValue->clear();
    CResizableDlg::mouseMoveEvent(e);
}

// Returns when the dialog closes. The dialog keeps a reference to doc, which must stay alive until
// then.
void RunJPSTH(CDataDoc& doc, QWidget* parent)
{
    CJPSTH dlg(doc, parent);
    dlg.DoModal();
}
