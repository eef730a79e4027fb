#include "frequency/Sonogram.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/ProgramColourMap.h"
#include "doc/DataDoc.h"
#include "export/AudioOutput.h"
#include "frequency/PowerAccumulator.h"
#include "frequency/SpectrumGraphPanel.h"
#include "frequency/SpectrumResults.h"
#include "graphs/GraphCopyButton.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "kit/TypedEntry.h"
#include "kit/WindowPlacement.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

// The drawing area: the spectrogram above, the envelope of the samples below.
class CSonogramDisplay : public QWidget {
public:
    explicit CSonogramDisplay(CSonogram& owner) : QWidget(&owner), m_Owner(owner)
    {
        setObjectName(QStringLiteral("SonogramDisplay"));
        setMouseTracking(true);
        setMinimumSize(400, 300);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_Owner.DisplayPaint(p);
    }
    void resizeEvent(QResizeEvent*) override { m_Owner.DisplayResized(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) m_Owner.DisplayPress(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override { m_Owner.DisplayMove(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) m_Owner.DisplayRelease(e->position().toPoint());
    }

private:
    CSonogram& m_Owner;
};

CEditEnter* Edit(QWidget* parent, const char* tip)
{
    auto* e = new CEditEnter(parent);
    e->setFixedWidth(80);
    if (tip) e->setToolTip(QString::fromLatin1(tip));
    return e;
}

const char* const kSonogramNoMemory =
    "There is not enough memory for a spectrogram of this size: the previous settings are kept.";

QString Num(double v, int digits)
{
    return QString::number(v, 'g', digits);
}

}   // namespace

CSonogram::CSonogram(QWidget* parent) : CResizableDlg(parent)
{
    setWindowTitle(tr("Spectrogram"));
    m_SoundTimer.setInterval(20);
    connect(&m_SoundTimer, &QTimer::timeout, this, [this] { OnSoundTimer(); });
}

CSonogram::~CSonogram()
{
    // The slice window tells this dialog when it goes: it must go while the dialog is whole.
    delete m_pSpectrum.data();
}

void CSonogram::keyPressEvent(QKeyEvent* e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && qobject_cast<QLineEdit*>(focusWidget())) {
        focusNextChild();
        e->accept();
        return;
    }
    CResizableDlg::keyPressEvent(e);
}

QPushButton* CSonogram::Button(const char* name) const
{
    for (const auto& [n, b] : m_Buttons)
        if (std::string(n) == name) return b;
    return nullptr;
}

QPushButton* CSonogram::AddButton(const char* text, const char* tip, void (CSonogram::*handler)())
{
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    m_Buttons.push_back({text, b});
    connect(b, &QPushButton::clicked, this, handler);
    return b;
}

void CSonogram::BuildControls()
{
    auto* top = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);   // thirty rows that fit a screen 800 pixels high
    top->addLayout(grid);
    auto* right = new QVBoxLayout;
    top->addLayout(right, 1);
    CDlgForm form(*this, grid, this);
    BuildAnalysisRows(form);
    BuildDisplayRows(form);
    grid->setRowStretch(form.NextRow(), 1);
    BuildDisplayPane(right);
    ConnectAnalysisControls();
    ConnectDisplayControls();
}

void CSonogram::BuildAnalysisRows(CDlgForm& form)
{
    m_pTrace = new CTraceEdit(this);
    m_pTrace->setFixedWidth(50);
    form.Row({{"Trace ID", m_pTrace, "Enter ID of data trace."}});
    // The trace's label below, across the grid: the box grows with its text (ShowTraceInfo).
    m_pTraceInfo = SpectralReadOnlyEdit(this, "Text label for this trace.");
    m_pTraceInfo->setMaximumWidth(QWIDGETSIZE_MAX);
    form.Span(m_pTraceInfo, 0, 2);
    m_pNyquist = SpectralReadOnlyEdit(
        this, "Shows the Nyquist frequency (half the sample frequency). No signal frequency should "
              "exceed this.");
    form.Row({{"Nyquist frequency (Hz)", m_pNyquist}});
    m_pBins = Edit(this, "Edit the number of bins in available frequency range. Must be a power of 2.");
    form.Row({{"Bins (+1)", m_pBins}});
    m_pBinsSpin = new QSpinBox(this);
    m_pBinsSpin->setRange(3, 16);
    form.Row({{"log2 bins", m_pBinsSpin, "Adjust number of bins in available frequency range."}});
    m_pFreqRes = SpectralReadOnlyEdit(this, "Shows frequency resolution of spectral analysis.");
    form.Row({{"Hz", m_pFreqRes}});
    m_pSegDur =
        SpectralReadOnlyEdit(this, "Shows the duration of the data segment passed for each FFT analysis episode");
    form.Row({{"FFT segment dur", m_pSegDur}});
    m_pWindow = new QComboBox(this);
    for (const char* name : CFFTWindow::kTypeNames) m_pWindow->addItem(QString::fromLatin1(name));
    form.Row({{"FFT window", m_pWindow, "Select window function for FFT."}});
    m_pAverage = new CNumericEditWithSpin(this);
    m_pAverage->InitInt(1, 2147483647, 1, QStringLiteral("%2d"), 1);
    form.Row({{"Number to average", m_pAverage, "Enter number of FFT episodes to average per time bin."}});
    m_pOverlap = new QComboBox(this);
    m_pOverlap->addItems({QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("75"), QStringLiteral("87.5")});
    form.Row({{"Percentage overlap", m_pOverlap, "Select percentage overlap between successive FFT episodes."}});
    m_pBinDur = SpectralReadOnlyEdit(this, "Shows time resolution (duration of each time bin) in sonogram.");
    form.Row({{"Time bin dur (ms)", m_pBinDur}});
    m_pTimeBins = new CNumericEditWithSpin(this);
    m_pTimeBins->InitInt(1, 2147483647, 1, QStringLiteral("%2d"), 1);
    form.Row({{"Number of time bins", m_pTimeBins, "Edit number of time bins in sonogram."}});
}

void CSonogram::BuildDisplayRows(CDlgForm& form)
{
    m_pLog = new QRadioButton(tr("Log"), this);
    m_pLinear = new QRadioButton(tr("Linear"), this);
    form.Row({{nullptr, m_pLog, "Show result as logarithmic display."},
              {nullptr, m_pLinear, "Show result as linear display."}});
    m_pGreyscale = new QCheckBox(tr("Greyscale"), this);
    m_pInvert = new QCheckBox(tr("Invert colours"), this);
    form.Row({{nullptr, m_pGreyscale, "Use grayscale not colours in display."},
              {nullptr, m_pInvert, "Invert colour table mapping."}});
    m_pAutoscale = new QCheckBox(tr("Autoscale"), this);
    form.Row({{nullptr, m_pAutoscale},
              {nullptr, AddButton("Col table", "Set colour table mapping.", &CSonogram::OnColTable)}});
    m_pSaturate = Edit(this, "Enter saturation level for sonogram display. NOTE: only editable if Autoscale "
                             "de-selected.");
    form.Row({{"Saturate level", m_pSaturate}});
    m_pThresholdEdit = Edit(this, "Enter threshold level for sonogram display. NOTE: only editable if Autoscale "
                                  "de-selected.");
    form.Row({{"Threshold level", m_pThresholdEdit}});
    m_pSmooth = new QCheckBox(tr("Smooth output"), this);
    m_pGrid = new QCheckBox(tr("Show grid"), this);
    form.Row(
        {{nullptr, m_pSmooth, "Smooth display with moving average."}, {nullptr, m_pGrid, "Show grid on display."}});
    m_pUpper = Edit(this, "Enter maximum frequency for sonogram display.");
    form.Row({{"Upper Hz", m_pUpper}});
    m_pLower = Edit(this, "Enter minimum frequency for sonogram display.");
    form.Row({{"Lower Hz", m_pLower}});
    form.Row({{nullptr, AddButton("Zoom", "Click and drag a box in the spectrogram display to zoom in (ESC = cancel)",
                                  &CSonogram::OnZoomButton)},
              {nullptr, AddButton("Full V scl", "Set frequency scale to full range.", &CSonogram::OnFullScale)}});
    m_pSlice = Edit(this, "Enter slice time for spectrum (power vs frequency) display.");
    form.Row({{"Spectrum slice time", m_pSlice}});
    form.Row({{nullptr, AddButton("Play", "Play raw signal as sound.", &CSonogram::OnPlay)},
              {nullptr, AddButton("Stop", "Stop any sound currently playing.", &CSonogram::OnSoundStop)}})
        .Row({{nullptr, AddButton("Spectrum", "Show spectrum (power vs frequency) display at slice time.",
                                  &CSonogram::OnSpectrum)},
              {nullptr, AddButton("3D", "Show sonogram as 3D surface map.", &CSonogram::On3D)}});
    QPushButton* reset = AddButton("Reset", "Restore settings to starting values", &CSonogram::OnReset);
    m_pCopy = new CGraphCopyButton(this);
    m_pCopy->setText(tr("Copy"));
    form.Row({{nullptr, reset},
              {nullptr, m_pCopy, "Copy graph image to clipboard (drop-down offers copy as metafile, text or save)."}});
    m_pReadTime =
        SpectralReadOnlyEdit(this, "Shows time at mouse location in sonogram: click sonogram to freeze/unfreeze.");
    m_pReadFreq =
        SpectralReadOnlyEdit(this, "Shows frequency at mouse location in sonogram: click sonogram to freeze/unfreeze.");
    m_pReadPower =
        SpectralReadOnlyEdit(this, "Shows power at mouse location in sonogram: click sonogram to freeze/unfreeze.");
    form.Row({{"Time", m_pReadTime}}).Row({{"Freq", m_pReadFreq}}).Row({{"(log/lin) Power", m_pReadPower}});
    auto* ok = new QPushButton(tr("OK"), this);
    form.RowAt(1, {{nullptr, ok}});
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void CSonogram::BuildDisplayPane(QVBoxLayout* right)
{
    m_pWarning = new QLabel(tr("WARNING: some rows are too compressed to show"), this);
    m_pWarning->setStyleSheet(QStringLiteral("color: red"));
    m_pWarning->hide();
    right->addWidget(m_pWarning);
    m_pDisplay = new CSonogramDisplay(*this);
    right->addWidget(m_pDisplay, 1);
    auto* bottom = new QHBoxLayout;
    right->addLayout(bottom);
    m_pStart = Edit(this, "Enter analysis start time.");
    m_pEnd = SpectralReadOnlyEdit(this, "Enter analysis end time.");
    bottom->addWidget(new QLabel(tr("Start time (ms)"), this));
    bottom->addWidget(m_pStart);
    bottom->addStretch(1);
    const char* pages[] = {"<<", "<", ">", ">>"};
    const char* pageTips[] = {"Move analysis window one page earlier", "Move analysis window one quarter page earlier",
                              "Move analysis window one quarter page later", "Move analysis window one page later"};
    const int steps[] = {-2, -1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(pages[i]), this);
        b->setFixedWidth(30);
        b->setToolTip(QString::fromLatin1(pageTips[i]));
        m_Buttons.push_back({pages[i], b});
        bottom->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, s = steps[i]] { Page(s); });
    }
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(tr("end time"), this));
    bottom->addWidget(m_pEnd);
}

void CSonogram::ShowTraceInfo(const std::string& info)
{
    // A label that transforms have added to ("Spike detect threshold; ...") shows whole: the box is
    // at least as wide as its text, and the window grows with it.
    const QString text = QString::fromStdString(info);
    m_pTraceInfo->setText(text);
    m_pTraceInfo->setCursorPosition(0);
    const QFontMetrics fm = m_pTraceInfo->fontMetrics();
    QStyleOptionFrame opt;
    opt.initFrom(m_pTraceInfo);
    opt.lineWidth = m_pTraceInfo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, m_pTraceInfo);
    const QMargins margins = m_pTraceInfo->textMargins();
    // The text, the edit's own margin of 2 pixels a side and room for the caret.
    const QSize contents(fm.horizontalAdvance(text) + 4 + margins.left() + margins.right() +
                             fm.horizontalAdvance(QLatin1Char('x')),
                         fm.height());
    const int need = m_pTraceInfo->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, contents, m_pTraceInfo).width();
    m_pTraceInfo->setMinimumWidth(std::max(80, need));
    if (isVisible()) RefreshSizeHints();
}

void CSonogram::ConnectAnalysisControls()
{
    connect(m_pCopy, &CGraphCopyButton::CopyCommand, this, [this](int id) { OnCopyCommand(id); });
    connect(m_pTrace, &CTraceEdit::TraceChanged, this, [this](int, int trace) {
        m_Ana.m_nTrace = trace;
        ShowTraceInfo(m_pView->GetDocument()->GetTraceInfo(trace));
        Recompute();
    });
    SetTypedRounding(m_pBins, tr("a power of two, rounded down"));
    connect(m_pBins, &CEditEnter::KillFocus, this, [this](int) {
        if (m_bUpdating) return;
        bool valid = false;
        const int v = m_pBins->text().toInt(&valid);
        if (!valid || v < 8 || v > 65536) {
            Host().MessageBox("Please enter an integer between 8 and 65536.", MB_OK | MB_ICONEXCLAMATION);
            WriteControls();
            return;
        }
        SetBins(v);
    });
    connect(m_pBinsSpin, &QSpinBox::valueChanged, this, [this](int e) {
        if (m_bUpdating || e == m_Ana.m_nBinExponent) return;
        SetBins(1 << e);
        SetLowerHz(m_LowerHz);
        SetUpperHz(m_UpperHz);
    });
    connect(m_pWindow, &QComboBox::activated, this, [this](int i) {
        m_Ana.m_nWindowType = i;
        CalcSonogram();
    });
    connect(m_pOverlap, &QComboBox::activated, this, [this](int i) {
        m_Ana.m_nOverlap = i;
        Recompute();
    });
    for (CNumericEditWithSpin* s : {m_pAverage, m_pTimeBins})
        connect(s, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
            if (m_bUpdating) return;
            ReadAnalysisControls();
            Recompute();
        });
    connect(m_pStart, &CEditEnter::KillFocus, this, [this](int) {
        if (m_bUpdating) return;
        double typed = 0;
        if (!ReadTypedNumber(m_pStart, typed) || typed < 0 || typed > FLT_MAX) {
            if (typed < 0 || typed > FLT_MAX)
                RefuseEntryLater(m_pStart, QStringLiteral("Please enter a number between 0 and 3.40282e+38."));
            WriteControls();
            return;
        }
        const float t = float(typed);
        if (t == m_Ana.m_StartTime) return;
        m_Ana.m_StartTime = t;
        Recompute();
    });
}

void CSonogram::ConnectDisplayControls()
{
    // The frequencies are taken to the nearest band, a slice time outside the analysed stretch to
    // its start; a text that is no number is refused.
    SetTypedRounding(m_pUpper, tr("the nearest frequency band above the lower frequency"));
    SetTypedRounding(m_pLower, tr("the nearest frequency band below the upper frequency"));
    SetTypedRounding(m_pSlice, tr("the start time, for a time outside the analysed stretch"));
    const auto typed = [this](CEditEnter* box, auto take) {
        if (m_bUpdating) return;
        double v = 0;
        if (ReadTypedNumber(box, v))
            take(v);
        else
            WriteControls();
    };
    connect(m_pSlice, &CEditEnter::KillFocus, this,
            [this, typed](int) { typed(m_pSlice, [this](double v) { SetSliceTime(float(v), false); }); });
    connect(m_pUpper, &CEditEnter::KillFocus, this,
            [this, typed](int) { typed(m_pUpper, [this](double v) { SetUpperHz(v); }); });
    connect(m_pLower, &CEditEnter::KillFocus, this,
            [this, typed](int) { typed(m_pLower, [this](double v) { SetLowerHz(v); }); });
    for (QRadioButton* r : {m_pLog, m_pLinear})
        connect(r, &QRadioButton::clicked, this, [this] {
            m_nLogDisplay = m_pLog->isChecked() ? 1 : 0;
            m_bAutoscale = 1;
            CalcSonogram();
        });
    for (QCheckBox* c : {m_pGreyscale, m_pInvert, m_pSmooth, m_pGrid, m_pAutoscale})
        connect(c, &QCheckBox::clicked, this, [this] {
            m_bGreyscale = m_pGreyscale->isChecked();
            m_bInvert = m_pInvert->isChecked();
            m_bSmooth = m_pSmooth->isChecked();
            m_bShowGrid = m_pGrid->isChecked();
            m_bAutoscale = m_pAutoscale->isChecked();
            WriteControls();
            m_pDisplay->update();
        });
    for (CEditEnter* e : {m_pSaturate, m_pThresholdEdit})
        connect(e, &CEditEnter::KillFocus, this, [this, e](int) {
            if (m_bUpdating || m_bAutoscale) return;
            double v = 0;
            if (!ReadTypedNumber(e, v)) {
                WriteControls();
                return;
            }
            (e == m_pSaturate ? m_Saturate : m_Threshold) = float(v);
            m_pDisplay->update();
        });
}

bool CSonogram::OnInitDialog()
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
    m_pTrace->Init(0, doc->GetNumTraces() - 1, false, QString());
    ShowTraceInfo(doc->GetTraceInfo(0));
    m_Ana.m_Nyquist = 500.0 / doc->GetSampleInterval();
    if (!ResetAnalysis()) {
        QMetaObject::invokeMethod(
            this, [this] { EndDialog(0); }, Qt::QueuedConnection);
        return false;
    }
    return true;
}

bool CSonogram::ResetAnalysis()
{
    CDataDoc& doc = *m_pView->GetDocument();
    m_UpperHz = m_Ana.m_Nyquist;
    m_LowerHz = 0.0;
    double start = m_pView->GetStartTime(), end = m_pView->GetEndTime();
    const int cursors = m_pView->GetNumVertCursors();
    if (cursors >= 2) {
        const double a = m_pView->GetVertCursorTime(0), b = m_pView->GetVertCursorTime(1);
        start = std::min(a, b);
        end = std::max(a, b);
    } else if (cursors == 1) {
        start = m_pView->GetVertCursorTime(0);
    }
    m_Ana.m_nTrace = m_pTrace->GetTrace();
    if (!m_Ana.ResetAnalysis(doc, start, end)) return false;
    m_Good = {m_Ana.m_nFreqBins, m_Ana.m_nBinExponent, m_Ana.m_nAverage, m_Ana.m_nTimeBins, m_Ana.m_StartTime};
    m_Ana.m_SliceTime = m_Ana.m_StartTime;
    GetRawData();
    WriteControls();
    m_pDisplay->update();
    // An open slice window shows the new analysis' column.
    if (m_pSpectrum) m_pSpectrum->FillResults(-1);
    return true;
}

void CSonogram::OnReset()
{
    ResetAnalysis();
}

void CSonogram::WriteControls()
{
    m_bUpdating = true;
    const CSonogramAnalysis& a = m_Ana;
    const double si = m_pView->GetDocument()->GetSampleInterval();
    m_pNyquist->setText(Num(a.m_Nyquist, 15));
    m_pBins->setText(QString::number(a.m_nFreqBins));
    m_pBinsSpin->setValue(a.m_nBinExponent);
    m_pFreqRes->setText(Num(a.m_FreqRes, 6));
    m_pSegDur->setText(QString::number(2.0 * a.m_nFreqBins * si, 'f', 2));
    m_pWindow->setCurrentIndex(a.m_nWindowType);
    m_pOverlap->setCurrentIndex(a.m_nOverlap);
    m_pAverage->SetIntValue(a.m_nAverage, false);
    m_pTimeBins->SetIntValue(a.m_nTimeBins, false);
    m_pBinDur->setText(Num(a.m_TimeBinDur, 6));
    m_pStart->setText(Num(a.m_StartTime, 6));
    m_pEnd->setText(Num(a.m_EndTime, 6));
    m_pSlice->setText(Num(a.m_SliceTime, 6));
    m_pLog->setChecked(m_nLogDisplay == 1);
    m_pLinear->setChecked(m_nLogDisplay == 0);
    m_pGreyscale->setChecked(m_bGreyscale);
    m_pInvert->setChecked(m_bInvert);
    m_pAutoscale->setChecked(m_bAutoscale);
    m_pSmooth->setChecked(m_bSmooth);
    m_pGrid->setChecked(m_bShowGrid);
    m_pSaturate->setText(Num(m_Saturate, 6));
    m_pThresholdEdit->setText(Num(m_Threshold, 6));
    m_pSaturate->setReadOnly(m_bAutoscale);
    m_pThresholdEdit->setReadOnly(m_bAutoscale);
    m_pUpper->setText(Num(m_UpperHz, 15));
    m_pLower->setText(Num(m_LowerHz, 15));
    Button("Stop")->setEnabled(m_bPlaying);
    Button("Play")->setEnabled(!m_bPlaying);
    m_bUpdating = false;
}

void CSonogram::ReadAnalysisControls()
{
    m_Ana.m_nAverage = std::max(1, m_pAverage->GetIntValue());
    m_Ana.m_nTimeBins = std::max(1, m_pTimeBins->GetIntValue());
}

void CSonogram::CalcSonogram()
{
    try {
        m_Ana.CalcSonogram(*m_pView->GetDocument());
        m_Good = {m_Ana.m_nFreqBins, m_Ana.m_nBinExponent, m_Ana.m_nAverage, m_Ana.m_nTimeBins, m_Ana.m_StartTime};
    } catch (const std::bad_alloc&) {
        // Too many time bins (or bands) for memory: the analysis goes back to the last one computed.
        m_Ana.m_nFreqBins = m_Good.bins;
        m_Ana.m_nBinExponent = m_Good.exponent;
        m_Ana.m_nAverage = m_Good.average;
        m_Ana.m_nTimeBins = m_Good.timeBins;
        m_Ana.m_StartTime = m_Good.start;
        m_Ana.CalcSonogram(*m_pView->GetDocument());
        Host().MessageBox(kSonogramNoMemory, MB_OK | MB_ICONEXCLAMATION);
    }
    if (m_Ana.m_SliceTime < m_Ana.m_StartTime || m_Ana.m_SliceTime >= m_Ana.m_EndTime)
        m_Ana.m_SliceTime = m_Ana.m_StartTime;
    WriteControls();
    m_pDisplay->update();
    if (m_pSpectrum) m_pSpectrum->FillResults(-1);
}

void CSonogram::Recompute()
{
    CalcSonogram();
    GetRawData();
}

void CSonogram::SetBins(int bins)
{
    int e = 3;
    while (e < 16 && (2 << e) <= bins) ++e;
    m_Ana.m_nBinExponent = e;
    m_Ana.m_nFreqBins = 1 << e;
    Recompute();
}

void CSonogram::OnFullScale()
{
    SetUpperHz(m_Ana.m_Nyquist);
    SetLowerHz(0.0);
}

void CSonogram::OnZoomButton()
{
    m_bZoomMode = true;
}

void CSonogram::SetUpperHz(double f)
{
    const std::vector<float>& b = m_Ana.BandFrequencies();
    if (b.empty()) return;
    const int i =
        std::min(std::max(m_Ana.NearestBandIndex(f), m_Ana.NearestBandIndex(m_LowerHz) + 1), int(b.size()) - 1);
    m_UpperHz = b[std::size_t(i)];
    WriteControls();
    m_pDisplay->update();
}

void CSonogram::SetLowerHz(double f)
{
    const std::vector<float>& b = m_Ana.BandFrequencies();
    if (b.empty()) return;
    const int i = std::max(std::min(m_Ana.NearestBandIndex(f), m_Ana.NearestBandIndex(m_UpperHz) - 1), 0);
    m_LowerHz = b[std::size_t(i)];
    WriteControls();
    m_pDisplay->update();
}

int CSonogram::LowBand() const
{
    return std::clamp(int(std::lround(m_Ana.m_nFreqBins * m_LowerHz / m_Ana.m_Nyquist)), 0, m_Ana.m_nFreqBins);
}

int CSonogram::HighBand() const
{
    return std::clamp(int(std::lround(m_Ana.m_nFreqBins * m_UpperHz / m_Ana.m_Nyquist)), 0, m_Ana.m_nFreqBins);
}

void CSonogram::Page(int step)
{
    const float d = m_Ana.m_EndTime - m_Ana.m_StartTime;
    float start = m_Ana.m_StartTime;
    if (step == -2)
        start = std::max(start - d, 0.0f);
    else if (step == -1)
        start = std::max(start - d / 4, 0.0f);
    else if (step == 1)
        start += d / 4;
    else
        start += d;
    m_Ana.m_StartTime = start;
    Recompute();
}

void CSonogram::SetSliceTime(float t, bool tellSpectrum)
{
    if (t < m_Ana.m_StartTime || t >= m_Ana.m_EndTime) t = m_Ana.m_StartTime;
    m_Ana.m_SliceTime = t;
    WriteControls();
    m_pDisplay->update();
    if (tellSpectrum && m_pSpectrum) m_pSpectrum->FillResults(-1);
}

void CSonogram::OnSpectrum()
{
    if (m_pSpectrum) return;
    m_pSpectrum = new CSpectrumResults(this);
    m_pSpectrum->setAttribute(Qt::WA_DeleteOnClose);
    m_pSpectrum->show();
    PlaceWindowBeside(m_pSpectrum, this);
    Button("Spectrum")->setEnabled(false);
}

void CSonogram::SpectrumClosed()
{
    m_pSpectrum = nullptr;
    if (QPushButton* b = Button("Spectrum")) b->setEnabled(true);
}

void CSonogram::reject()
{
    if (m_bPlaying) OnSoundStop();
    CResizableDlg::reject();
}

void CSonogram::accept()
{
    if (m_bPlaying) OnSoundStop();
    CResizableDlg::accept();
}
