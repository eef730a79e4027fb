/*
 * Runs a modeless window that computes an averaged power spectrum over the events of one channel
 * and shows it as a graph, a table and a carrier frequency. The choices are gathered in m_Set;
 * OnAnalyse hands them with the document to AnalyseEventSpectrum and keeps the answer in m_Result,
 * from which DrawGraph draws. A new window type, overlap, padding or bin count repeats an analysis
 * already shown, whereas a new channel, trace or document discards it. While code fills the
 * controls, m_bUpdating keeps several of their handlers from treating that as user input. The
 * controls must be built before they are filled, as OnInitDialog does.
 */
#include "frequency/EventSpectrum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/EventChans.h"
#include "doc/EventFunctions.h"
#include "events/edit/EventOperationRunner.h"
#include "frequency/PowerAccumulator.h"
#include "frequency/SpectrumGraphPanel.h"
#include "graphs/XYGraph.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TabStops.h"
#include "kit/TraceEdit.h"
#include "kit/TypedEntry.h"
#include "numerics/ProcessErrors.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

// Picks the starting channel before any control exists; OnInitDialog later shows it. If no channel
// holds events, or there is no document, the default in m_Set stands.
CEventSpectrum::CEventSpectrum(QWidget* parent) : CBatchBaseDlg(m_Set, parent)
{
    setWindowTitle(tr("Event Spectrum Analysis"));
    setModal(false);
    // Qt deletes the window after it closes, so it must be created with new, and a pointer to it
    // must not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // The first channel that holds events.
    if (CDataDoc* doc = GetDoc())
        for (int c = 0; c < CEventChanSet::kNumEventChans; ++c)
            if (doc->GetNumEvents(c) > 0) {
                m_Set.m_nChan = c;
                break;
            }
}

// closeEvent unregisters too; doing it here covers a window destroyed without being closed, such
// as with its parent.
CEventSpectrum::~CEventSpectrum()
{
    AnalysisWindows().Unregister(this);
}

// Qt can send more than one show event in a window's life, for instance on restoring it, so
// Register may run repeatedly for the same window.
void CEventSpectrum::showEvent(QShowEvent* e)
{
    CBatchBaseDlg::showEvent(e);
    AnalysisWindows().Register(EAnalysisWnd::EventSpectrum, this);
}

void CEventSpectrum::closeEvent(QCloseEvent* e)
{
    AnalysisWindows().Unregister(this);
    CBatchBaseDlg::closeEvent(e);
}

// Creates the controls on the left as a two-column grid, the graph and table on the right, and the
// batch row below, then connects them. It fills in no settings; DoDataExchange does that
// afterwards.
void CEventSpectrum::BuildControls()
{
    auto* top = new QHBoxLayout;
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    int row = 0;
    // Places a label and its control and moves on to the next row. Check boxes carry their own
    // text, so they are added directly across both columns and must advance row themselves.
    const auto add = [&](const char* label, QWidget* w, const char* tip = nullptr) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(w, row++, 1);
        if (tip) w->setToolTip(QString::fromLatin1(tip));
    };
    m_pChan = new CEventChanEdit(this);
    m_pChan->setFixedWidth(60);
    add("Event channel", m_pChan, "Enter ID of source event channel.");
    m_pN = SpectralReadOnlyEdit(this, "Shows number of events in selected channel.");
    add("n", m_pN);
    m_pTrace = new CTraceEdit(this);
    m_pTrace->setFixedWidth(50);
    add("Parent trace", m_pTrace,
        "The parent trace of the event channel. Event-based analysis/measurement applies to this trace.");
    m_pMedian = SpectralReadOnlyEdit(this, "Median duration of events");
    add("Median dur", m_pMedian);
    m_pQ1 = SpectralReadOnlyEdit(this, "1st quartile duration of events");
    add("Q1", m_pQ1);
    m_pQ3 = SpectralReadOnlyEdit(this, "3rd quartile duration of events");
    add("Q3", m_pQ3);
    m_pNyquist = SpectralReadOnlyEdit(this, "Shows the Nyquist frequency (half the sample frequency). No signal "
                                            "frequency should exceed this.");
    add("Nyquist frequency (Hz)", m_pNyquist);
    m_pBins = new CEditEnter(this);
    m_pBins->setFixedWidth(80);
    add("Bins", m_pBins, "Edit the number of bins in available frequency range. Must be a power of 2.");
    m_pBinsSpin = new QSpinBox(this);
    // The exponents match the limits in SetBins: 2^3 is 8 and 2^16 is 65536.
    m_pBinsSpin->setRange(3, 16);
    add("log2 bins", m_pBinsSpin, "Adjust number of bins in available frequency range.");
    m_pRes = SpectralReadOnlyEdit(this, "Shows frequency resolution of spectral analysis.");
    add("Hz", m_pRes);
    m_pFftDur = SpectralReadOnlyEdit(this, "Length of data segment passed for FFT analysis");
    add("FFT dur (ms)", m_pFftDur);
    m_pWindow = new QComboBox(this);
    // The item's index is what m_nWindowType stores, so the list has to keep the order of
    // kTypeNames.
    for (const char* name : CFFTWindow::kTypeNames) m_pWindow->addItem(QString::fromLatin1(name));
    add("FFT window", m_pWindow);
    m_pOverlap = new QComboBox(this);
    // m_nOverlap holds the index into this list, not the percentage: 2 stands for 75.
    m_pOverlap->addItems({QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("87.5")});
    add("Percentage overlap", m_pOverlap, "Select percentage overlap between successive FFT episodes.");
    m_pPad = new QCheckBox(tr("Pad fragments"), this);
    m_pPad->setToolTip(tr("Include 0-filled event fragments in analysis"));
    grid->addWidget(m_pPad, row++, 0, 1, 2);
    m_pStartId = new CNumericEditWithSpin(this);
    m_pStartId->InitInt(1, 2147483647, 1, QStringLiteral("%d"), 1);
    add("Start ID", m_pStartId, "Enter the ID of the event to start averaging from to obtain spectrum.");
    m_pCount = new CEditEnter(this);
    m_pCount->setFixedWidth(80);
    add("Count", m_pCount, "Enter the number of events to average to obtain spectrum. -1 means to the end.");
    m_pTrack = new QCheckBox(tr("Track events"), this);
    m_pTrack->setToolTip(tr("Check to centre the start event in the main view."));
    grid->addWidget(m_pTrack, row++, 0, 1, 2);
    m_pSegDone = SpectralReadOnlyEdit(this, "Number of FFT segments analysed");
    add("FFT seg done", m_pSegDone);
    m_pCarrier = SpectralReadOnlyEdit(this, "Shows the carrier frequency (frequency band with most power).");
    add("Carrier (Hz)", m_pCarrier);
    m_pCarrierOnly = new QCheckBox(tr("Carrier only"), this);
    grid->addWidget(m_pCarrierOnly, row++, 0, 1, 2);
    m_pAnalyse = new QPushButton(tr("Analyse"), this);
    m_pScan = new QPushButton(tr("Scan events"), this);
    m_pScan->setToolTip(tr("Click to store the carrier frequency of each event in that event variable."));
    grid->addWidget(m_pAnalyse, row, 0);
    grid->addWidget(m_pScan, row++, 1);
    m_pGapsNote = new QLabel(tr("Note: gaps in parent trace report as 0-value"), this);
    m_pGapsNote->hide();
    grid->addWidget(m_pGapsNote, row++, 0, 1, 2);
    // The empty row after the last takes the spare height, which keeps the controls together at
    // the top.
    grid->setRowStretch(row, 1);

    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    m_pGraph = new CXYGraph(this);
    m_pGraph->setObjectName(QStringLiteral("GraphWnd"));
    m_pGraph->setMinimumSize(360, 260);
    m_pGraph->SetXLabel(tr("Freq"));
    m_pGraph->SetYLabel(tr("Power"));
    // The graph starts as its boxes: both axes auto-scaled, no grid.
    m_pGraph->SetAutoScaleX(1, 0);
    m_pGraph->SetAutoScaleY(1);
    m_pGraph->ShowGrid(0);
    right->addWidget(m_pGraph, 1);
    auto* display = new QHBoxLayout;
    right->addLayout(display);
    // The button index is the value of m_nLogDisplay, so 0 means logarithmic and 1 linear.
    m_pDisplay[0] = new QRadioButton(tr("Log"), this);
    m_pDisplay[0]->setToolTip(tr("Show result as logarithmic display."));
    m_pDisplay[1] = new QRadioButton(tr("Linear"), this);
    m_pDisplay[1]->setToolTip(tr("Show result as linear display."));
    m_pGrid = new QCheckBox(tr("grid"), this);
    m_pGrid->setToolTip(tr("Show grid on display."));
    auto* copy = new QPushButton(tr("Copy"), this);
    copy->setToolTip(tr("Copy display as bitmap or (control-click) metafile or (alt-click) text."));
    m_pLineColour = new CClrButton(tr("Line col"), this);
    m_pLineColour->SetColour(0, m_LineColour);
    m_pLineColour->setObjectName(QStringLiteral("lineColour"));
    m_pLineColour->setToolTip(tr("Colour of the spectrum's line"));
    QPushButton* zoom[2] = {new QPushButton(tr("zoom X"), this), new QPushButton(tr("zoom Y"), this)};
    zoom[0]->setObjectName(QStringLiteral("zoomX"));
    zoom[1]->setObjectName(QStringLiteral("zoomY"));
    zoom[0]->setToolTip(tr("Drag within the graph to magnify horizontally"));
    zoom[1]->setToolTip(tr("Drag within the graph to magnify vertically"));
    m_pAutoScale[0] = new QCheckBox(tr("Autoscale X"), this);
    m_pAutoScale[1] = new QCheckBox(tr("Autoscale Y"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pDisplay[0], m_pDisplay[1], m_pGrid, m_pAutoScale[0],
                                                      m_pAutoScale[1], zoom[0], zoom[1], m_pLineColour, copy})
        display->addWidget(w);
    for (int i = 0; i < 2; ++i) {
        m_pAutoScale[i]->setChecked(true);
        connect(zoom[i], &QPushButton::clicked, this, [this, i] { OnZoom(i == 1); });
        // clicked comes from the user and not from setChecked, so when OnZoom clears the box this
        // handler does not run and the zoomed limits stay.
        connect(m_pAutoScale[i], &QCheckBox::clicked, this, [this, i](bool on) {
            if (i == 0)
                m_pGraph->SetAutoScaleX(on ? 1 : 0, 1);
            else
                m_pGraph->SetAutoScaleY(on ? 1 : 0);
            m_pGraph->update();
        });
    }
    // The last spectrum as a table, one tab stop of 70.
    m_pResult = new QPlainTextEdit(this);
    m_pResult->setObjectName(QStringLiteral("resultText"));
    m_pResult->setReadOnly(true);
    m_pResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pResult->setMinimumHeight(90);
    TabStops::Apply(m_pResult, 70);
    right->addWidget(m_pResult);
    connect(m_pLineColour, &QPushButton::clicked, this, &CEventSpectrum::OnLineColour);
    // Must come before the code below that uses m_pOkButton, m_pCancelButton and m_pBatchCheck.
    outer->addLayout(CreateBatchButtonRow());
    if (m_pOkButton) m_pOkButton->setText(tr("Close"));
    if (m_pCancelButton) m_pCancelButton->hide();

    connect(copy, &QPushButton::clicked, this, [this] { m_pGraph->OnCopy(); });
    connect(m_pAnalyse, &QPushButton::clicked, this, &CEventSpectrum::OnAnalyse);
    connect(m_pScan, &QPushButton::clicked, this, &CEventSpectrum::OnScanEvents);
    connect(m_pChan, &CEventChanEdit::EventChanChanged, this, [this](int, int c) {
        if (m_bUpdating) return;
        m_Set.m_nChan = c;
        OnEventsChanged();
    });
    // A spectrum of the former trace no longer applies, so it is cleared at once. The gaps note
    // appears when the new trace has more than one segment; the trace number is tested first,
    // since it may exceed what the document holds.
    connect(m_pTrace, &CTraceEdit::TraceChanged, this, [this](int, int t) {
        m_Set.m_nTrace = t;
        ClearResult();
        CDataDoc* doc = GetDoc();
        m_pGapsNote->setVisible(doc && t < doc->GetNumTraces() && doc->GetTraceSegments(t).size() > 1);
    });
    SetTypedRounding(m_pBins, tr("a power of two, rounded down"));
    connect(m_pBins, &CEditEnter::KillFocus, this, [this](int) {
        if (m_bUpdating) return;
        bool valid = false;
        const int v = m_pBins->text().toInt(&valid);
        // A rejected entry leaves m_Set alone, and UpdateResolution writes the current number back
        // into the box. A valid one need not be a power of two, as SetBins rounds it.
        if (!valid || v < 8 || v > 65536) {
            Host().MessageBox("Please enter an integer between 8 and 65536.", MB_OK | MB_ICONEXCLAMATION);
            UpdateResolution();
            return;
        }
        SetBins(unsigned(v));
    });
    connect(m_pBinsSpin, &QSpinBox::valueChanged, this, [this](int e) {
        // valueChanged also fires when UpdateResolution sets the spin box, and without the test
        // that would call SetBins again from inside its own update. An exponent of 10 gives 1024
        // bins.
        if (!m_bUpdating) SetBins(1u << e);
    });
    // activated reports user choices alone, so setCurrentIndex in DoDataExchange starts no
    // analysis and no m_bUpdating test is needed.
    connect(m_pWindow, &QComboBox::activated, this, [this](int i) {
        m_Set.m_nWindowType = i;
        Reanalyse();
    });
    connect(m_pOverlap, &QComboBox::activated, this, [this](int i) {
        m_Set.m_nOverlap = i;
        Reanalyse();
    });
    connect(m_pPad, &QCheckBox::clicked, this, [this](bool on) {
        m_Set.m_bPadFragments = on;
        Reanalyse();
    });
    // Just stored: the box is enabled in batch mode alone, and changing it does not touch the
    // spectrum on show.
    connect(m_pCarrierOnly, &QCheckBox::clicked, this, [this](bool on) { m_Set.m_bCarrierOnly = on; });
    connect(m_pStartId, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        const int id = m_pStartId->GetIntValue();
        if (m_bUpdating) return;
        m_Set.m_nStartId = id;
        OnAnalyse();
        CSkelmora* view = GetActiveSkelmora();
        // IDs count from 1 and event indexes from 0, so ID 1 centres event 0; an ID past the
        // channel's last event moves nothing.
        if (m_pTrack->isChecked() && view && id - 1 < GetDoc()->GetNumEvents(m_Set.m_nChan))
            view->CentreOnAndHighlightEvent(m_Set.m_nChan, id - 1);
    });
    connect(m_pCount, &CEditEnter::KillFocus, this, [this](int) {
        if (m_bUpdating) return;
        int count = 0;
        // Text that is not a number is replaced by the count still in force.
        if (!ReadTypedInt(m_pCount, count)) {
            m_pCount->setText(QString::number(m_Set.m_nCount));
            return;
        }
        // Merely leaving the box would otherwise repeat the analysis. A count that OnAnalyse has
        // already read through UpdateData also compares equal here.
        if (count == m_Set.m_nCount) return;
        m_Set.m_nCount = count;
        OnAnalyse();
    });
    for (int i = 0; i < 2; ++i)
        connect(m_pDisplay[i], &QRadioButton::clicked, this, [this, i] {
            m_nLogDisplay = i;
            // The result holds both linear and logarithmic power, so switching the display redraws
            // without analysing again.
            if (m_Result.segments > 0 || !m_Result.power.empty()) DrawGraph();
        });
    connect(m_pGrid, &QCheckBox::clicked, this, [this](bool on) {
        m_pGraph->ShowGrid(on);
        m_pGraph->update();
    });
    connect(m_pBatchCheck, &QCheckBox::clicked, this, [this](bool on) { m_pCarrierOnly->setEnabled(on); });
}

// The order matters: controls are built, given their limits, then filled from m_Set, and
// LoadPendingConfig comes last so that the defaults do not overwrite what it loads.
bool CEventSpectrum::OnInitDialog()
{
    CBatchBaseDlg::OnInitDialog();
    BuildControls();
    // The window opens at the size its controls need.
    layout()->activate();
    // expandedTo lets the window grow to fit its controls but never shrink below its present size.
    resize(sizeHint().expandedTo(size()));
    CDataDoc* doc = GetDoc();
    m_pChan->Init(m_Set.m_nChan, false);
    // Without a document there is no trace count to take the limit from, so 127 stands in.
    m_pTrace->Init(m_Set.m_nTrace, doc ? doc->GetNumTraces() - 1 : 127, false, QString());
    UpdateData(false);
    UpdateEventStats();
    UpdateResolution();
    ShowEmptyAxes();
    m_pCarrierOnly->setEnabled(IsBatchMode());
    m_pSegDone->setText(QStringLiteral("0"));
    LoadPendingConfig();
    return true;
}

// Saving reads the channel, trace, start ID and count, because the other settings are stored by
// their handlers as they change. Loading writes all of them to the controls. Testing m_pChan lets
// it be called before BuildControls has run.
void CEventSpectrum::DoDataExchange(CDataExchange* pDX)
{
    CBatchBaseDlg::DoDataExchange(pDX);
    if (!m_pChan || !pDX || pDX->m_bSaveAndValidate) {
        if (m_pChan && pDX && pDX->m_bSaveAndValidate) {
            m_Set.m_nChan = m_pChan->GetChan();
            m_Set.m_nTrace = m_pTrace->GetTrace();
            m_Set.m_nStartId = m_pStartId->GetIntValue();
            DDX_Text(pDX, m_pCount, m_Set.m_nCount);
        }
        return;
    }
    // Setting the controls must not look like user input, or filling the window could start an
    // analysis or clear a result.
    m_bUpdating = true;
    m_pChan->SetChan(m_Set.m_nChan, false);
    m_pTrace->SetTrace(m_Set.m_nTrace, false, false);
    m_pWindow->setCurrentIndex(m_Set.m_nWindowType);
    m_pOverlap->setCurrentIndex(m_Set.m_nOverlap);
    m_pPad->setChecked(m_Set.m_bPadFragments);
    m_pCarrierOnly->setChecked(m_Set.m_bCarrierOnly);
    m_pStartId->SetIntValue(m_Set.m_nStartId, false);
    m_pCount->setText(QString::number(m_Set.m_nCount));
    m_pDisplay[m_nLogDisplay]->setChecked(true);
    m_bUpdating = false;
    // Called after the flag is cleared because it sets and clears m_bUpdating itself; called
    // earlier, it would end the protected stretch too soon.
    UpdateResolution();
}

// Shows the bin count, as number and exponent, with the figures that follow from it and the sample
// interval; without a document an interval of 1 is used. It leaves m_bUpdating false, whatever it
// was before.
void CEventSpectrum::UpdateResolution()
{
    m_bUpdating = true;
    const double si = GetDoc() ? GetDoc()->GetSampleInterval() : 1.0;
    // Finds the largest e for which 2^e does not exceed the bin count: 1024 gives 10.
    int e = 0;
    while ((1u << (e + 1)) <= m_Set.m_nFreqBins) ++e;
    m_pBins->setText(QString::number(m_Set.m_nFreqBins));
    m_pBinsSpin->setValue(e);
    const std::vector<double> f = EventSpectrumFrequencies(m_Set.m_nFreqBins, si);
    // A segment holds two samples per bin. At an interval of 0.1 ms, 1024 bins take 2048 samples,
    // or 204.8 ms.
    m_pFftDur->setText(QString::number(2.0 * m_Set.m_nFreqBins * si, 'f', 3));
    m_pRes->setText(QString::number(f.size() > 1 ? f[1] : 0.0, 'f', 3));
    // Half the sample rate with the interval in milliseconds: 0.1 ms gives 5000 Hz.
    m_pNyquist->setText(QString::number(500.0 / si, 'f', 3));
    m_bUpdating = false;
}

// Depends on the document and channel but not on the trace or spectrum settings, so it runs when
// either of those or the events change.
void CEventSpectrum::UpdateEventStats()
{
    CDataDoc* doc = GetDoc();
    if (!doc) {
        for (QLineEdit* e : {m_pN, m_pMedian, m_pQ1, m_pQ3, m_pNyquist, m_pFftDur, m_pRes}) e->setText("0");
        return;
    }
    const CEventChan& chan = *doc->GetEventChan(m_Set.m_nChan);
    m_pN->setText(QString::number(chan.GetNumEvents()));
    const std::vector<int> q = GetEventDurationQuartiles(chan);
    const double si = doc->GetSampleInterval();
    QLineEdit* edits[] = {m_pQ1, m_pMedian, m_pQ3};
    for (int i = 0; i < 3; ++i)
        edits[i]->setText(q.size() > std::size_t(i) ? QString::number(q[std::size_t(i)] * si, 'f', 1) : QString("0"));
}

// Rounds down to a power of two between 8 and 65536, so 1000 becomes 512 and anything below 16
// becomes 8.
void CEventSpectrum::SetBins(unsigned bins)
{
    unsigned b = 8;
    while (b < 65536 && b * 2 <= bins) b *= 2;
    if (b == m_Set.m_nFreqBins) {
        // The count is unchanged, but the box may still hold what was typed, such as 1000 for 512,
        // so the text is restored.
        UpdateResolution();
        return;
    }
    m_Set.m_nFreqBins = b;
    UpdateResolution();
    Reanalyse();
}

// Before the first analysis, or after ClearResult, changing an option just stores it; work starts
// when Analyse is pressed or a start ID or count is entered.
void CEventSpectrum::Reanalyse()
{
    if (!m_Result.power.empty()) OnAnalyse();
}

// Drops the numbers together with everything that displays them, so no output outlives its result.
// The pointer tests allow a call before BuildControls; the segment box is created ahead of the
// graph and so shares its test.
void CEventSpectrum::ClearResult()
{
    m_Result = SEventSpectrum();
    m_Text.clear();
    if (m_pResult) m_pResult->clear();
    if (m_pCarrier) m_pCarrier->clear();
    if (m_pGraph) {
        m_pGraph->RemoveAllSeries();
        ShowEmptyAxes();
        m_pGraph->update();
        m_pSegDone->setText(QStringLiteral("0"));
    }
}

void CEventSpectrum::ShowEmptyAxes()
{
    // Nothing analysed: the auto-scaled axes keep nothing of an earlier spectrum (or recording); the
    // frequency axis spans the bands of the recording shown, as a spectrum of it would.
    if (m_pGraph->IsAutoScaleY()) m_pGraph->SetAutoScaleY(1);
    // Limits the user has zoomed to are kept, so the next spectrum appears over the same
    // frequencies.
    if (!m_pGraph->IsAutoScaleX()) return;
    m_pGraph->SetAutoScaleX(1, 0);
    if (CDataDoc* doc = GetDoc()) {
        m_pGraph->SetXMin(0.0);
        m_pGraph->SetXMax(numerics::RoundUpSignificant(500.0 / doc->GetSampleInterval(), 2));
    }
}

// Reads the controls, optionally runs the batch, then analyses the open document in either case,
// so the window shows its spectrum after a batch too.
void CEventSpectrum::OnAnalyse()
{
    UpdateData(true);
    if (!CheckDoc(true)) return;
    CDataDoc& doc = *GetDoc();
    if (IsBatchMode()) {
        // Emptied first so that the errors shown afterwards belong to this run.
        numerics::ProcessErrorText().clear();
        const std::vector<std::string> files = doc.GetFilesToProcess(1);
        if (!files.empty()) RunEventOperation(m_Set, files, &doc);
        ShowProcessErrors();
    }
    m_Result = AnalyseEventSpectrum(doc, m_Set);
    m_pCarrier->setText(QString::number(m_Result.GetCarrier().first, 'f', 3));
    m_pSegDone->setText(QString::number(m_Result.segments));
    m_Text = QString::fromStdString(m_Result.GetTableText());
    // m_Text keeps its CR LF line ends; the replacement works on a copy, made just for the text
    // box.
    m_pResult->setPlainText(QString(m_Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    DrawGraph();
}

// Draws from m_Result without recomputing. The old series goes first, so an empty result leaves a
// bare graph.
void CEventSpectrum::DrawGraph()
{
    m_pGraph->RemoveAllSeries();
    if (m_Result.power.empty() || m_Result.logPower.empty() || m_Result.frequencies.empty()) return;
    // Zero has no finite logarithm, so one zero bin rules out the log display. The switch to
    // linear stays in force for later spectra until Log is chosen again.
    if (m_nLogDisplay == 0 && std::find(m_Result.power.begin(), m_Result.power.end(), 0.0) != m_Result.power.end()) {
        Host().MessageBox("Power contains 0 values. Switching to linear display.", MB_OK | MB_ICONEXCLAMATION);
        m_nLogDisplay = 1;
        // setChecked does not emit clicked, so the button's handler does not call DrawGraph a
        // second time.
        m_pDisplay[1]->setChecked(true);
    }
    const std::vector<double>& y = m_nLogDisplay == 0 ? m_Result.logPower : m_Result.power;
    // The point count is taken from the power values, so frequencies must be at least as long.
    m_pGraph->AddSeriesDouble(m_Result.frequencies.data(), y.data(), int(y.size()), nullptr, m_LineColour, 1, 0, 0, 1,
                              nullptr, 0, true, false);
    m_pGraph->update();
}

// Takes the range dragged in the graph as fixed limits for one axis and leaves the other axis as
// it was.
void CEventSpectrum::OnZoom(bool vertical)
{
    const auto [from, to] = vertical ? m_pGraph->TrackDataLineVert() : m_pGraph->TrackDataLine();
    // An empty range would collapse the axis, so a click without a drag changes nothing.
    if (from == to) return;
    if (vertical) {
        m_pGraph->SetAutoScaleY(0);
        m_pGraph->SetYMin(from);
        m_pGraph->SetYMax(to);
    } else {
        m_pGraph->SetAutoScaleX(0, 0);
        m_pGraph->SetXMin(from);
        m_pGraph->SetXMax(to);
    }
    m_pAutoScale[vertical ? 1 : 0]->setChecked(false);
    m_pGraph->update();
}

// The colour is kept in m_LineColour as well as applied to the graph, because DrawGraph removes
// the series and adds it again in that colour.
void CEventSpectrum::OnLineColour()
{
    CChooseColour dlg(this);
    if (dlg.DoModal() != IDOK) return;
    m_LineColour = dlg.GetColour();
    m_pLineColour->SetColour(0, m_LineColour);
    m_pGraph->SetSeriesColour(m_LineColour, -1);
    m_pGraph->update();
}

void CEventSpectrum::OnScanEvents()
{
    UpdateData(true);
    if (!CheckDoc(true)) return;
    m_Result = ScanEventCarriers(*GetDoc(), m_Set);
    // The scan works on the events of the open document, so windows that show event data are
    // refreshed to pick up the change.
    if (CSkelmora* view = GetActiveSkelmora()) view->UpdateEventWindows();
}

// Follows the active view and returns true if the document differs from the one held. For the same
// document it returns at once, keeping the result. With no view the document becomes null, which
// the methods called here accept.
bool CEventSpectrum::CheckChangeView()
{
    CSkelmora* view = GetActiveSkelmora();
    CDataDoc* doc = view ? view->GetDocument() : nullptr;
    if (doc == GetDoc()) return false;
    // Comes before the clearing and updating, since ShowEmptyAxes, UpdateEventStats and
    // UpdateResolution take their figures from GetDoc.
    SetDoc(doc);
    ClearResult();
    if (doc) m_pTrace->SetMaxTrace(doc->GetNumTraces() - 1);
    UpdateEventStats();
    UpdateResolution();
    return true;
}

// A spectrum averaged over the former events is out of date, so it is cleared rather than
// recomputed. The channel box uses this too, after storing the new channel that the figures are
// read from.
void CEventSpectrum::OnEventsChanged()
{
    if (!GetDoc()) return;
    UpdateEventStats();
    ClearResult();
}
