/*
 * Previews and runs threshold detection of spikes on one trace. The visible stretch is read into
 * chart sweep 0, transformed into sweep 1, measured, turned into an upper and a lower threshold,
 * and counted; a change enters this chain at the step it affects and the later steps follow.
 * m_Settings carries the values from step to step and is also what the full run uses. m_pShownDoc
 * tells whether the window still shows the current document, and m_bNoTrace stops the chain when
 * the chosen trace does not exist. While a run is going, m_bKeepDerived prevents a change of
 * document from resetting the time window and the first thresholds.
 */
#include "events/detect/SpikeDetectThresh.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <exception>

#include "doc/DataDoc.h"
#include "events/detect/SpikeThresholdDetection.h"
#include "filters/ThresholdEventDetector.h"
#include "graphs/ChartWnd.h"
#include "kit/DataExchange.h"
#include "kit/DlgForm.h"
#include "kit/EventChanEdit.h"
#include "kit/MessageBox.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "transforms/DataTransform.h"
#include "transforms/TransformRunner.h"
#include "view/Skelmora.h"

namespace {

QLineEdit* SpikeEdit(QWidget* parent, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setMaximumWidth(90);
    e->setReadOnly(readOnly);
    return e;
}

// The position of a button is the value stored in the settings. N is deduced from both arrays, so
// a text without a button does not compile. Each set gets its own QButtonGroup because the sets
// for source and direction share a parent, where automatic exclusivity would treat them as one.
template <int N> void SpikeRadios(QRadioButton* (&radios)[N], const char* const (&texts)[N], QWidget* parent, QBoxLayout* layout)
{
    auto* group = new QButtonGroup(parent);
    for (int i = 0; i < N; ++i) {
        radios[i] = new QRadioButton(QString::fromLatin1(texts[i]), parent);
        group->addButton(radios[i]);
        layout->addWidget(radios[i]);
    }
}

// Returns the current value when no button is checked, so a set not yet filled does not disturb
// the settings.
template <int N> int SpikeChecked(QRadioButton* const (&radios)[N], int current)
{
    for (int i = 0; i < N; ++i)
        if (radios[i]->isChecked()) return i;
    return current;
}

// A value outside the set leaves the buttons as they are.
template <int N> void SpikeCheck(QRadioButton* const (&radios)[N], int value)
{
    if (value >= 0 && value < N) radios[value]->setChecked(true);
}

}  // namespace

// docSource is kept and asked again on each check for a new document; chartStart and chartDur give
// the chart's first time window. The settings get their document and event channel before the
// controls are built.
CSpikeDetectThresh::CSpikeDetectThresh(std::function<CDataDoc*()> docSource, float chartStart, float chartDur, QWidget* parent)
    : CTransformTraceWindowDlg(m_Settings, parent), m_DocSource(std::move(docSource))
{
    setWindowTitle(QStringLiteral("Detect Spikes by Threshold"));
    m_Settings.m_fChartStart = chartStart;
    m_Settings.m_fChartDur = chartDur;
    m_Settings.m_WriteNewFileAllowed = 1;
    CDataDoc* doc = CurrentDoc();
    SetDoc(doc);
    m_Settings.SetDoc(doc);
    // A negative answer, when no channel is free, becomes channel 0.
    if (doc) m_Settings.m_EventChan = std::max(0, doc->EventChans().GetFirstFreeEventChan());

    auto* layout = new QVBoxLayout(this);
    m_pChart = new CChartWnd(this);
    m_pChart->setMinimumSize(560, 240);
    m_pChart->SetStartLabel(QStringLiteral("Start time"));
    layout->addWidget(m_pChart, 1);

    auto* middle = new QHBoxLayout;
    // The transform and its post filter.
    auto* transform = new QGroupBox(QStringLiteral("Transform"), this);
    auto* transformLayout = new QVBoxLayout(transform);
    const char* const transforms[5] = {"None", "Rectify, smooth", "Local power", "Variance", "TEO 1"};
    SpikeRadios(m_pTransform, transforms, transform, transformLayout);
    CreateWindowControls(transformLayout, true);
    auto* post = new QHBoxLayout;
    m_pPostFilter = new QCheckBox(QStringLiteral("Post filter (hi-pass)"), transform);
    m_pCutOff = SpikeEdit(transform);
    post->addWidget(m_pPostFilter);
    post->addWidget(m_pCutOff);
    post->addWidget(new QLabel(QStringLiteral("cut-off (Hz)"), transform));
    transformLayout->addLayout(post);
    middle->addWidget(transform);

    // Statistics of the transformed stretch and the thresholds.
    auto* thresholds = new QGroupBox(QStringLiteral("Threshold"), this);
    m_pMean = SpikeEdit(thresholds, true);
    m_pSD = SpikeEdit(thresholds, true);
    m_pMedian = SpikeEdit(thresholds, true);
    m_pRobustSD = SpikeEdit(thresholds, true);
    CDlgForm stats(*this, thresholds);
    stats.Row({{"Mean", m_pMean}, {"S.D.", m_pSD}}).Row({{"Median", m_pMedian}, {"Robust S.D.", m_pRobustSD}});
    auto* sources = new QVBoxLayout;
    const char* const sourceTexts[4] = {"User", "S.D. x Mult", "Robust S.D. x Mult", "Percentile"};
    SpikeRadios(m_pSource, sourceTexts, thresholds, sources);
    m_pMult = SpikeEdit(thresholds);
    m_pAlpha = SpikeEdit(thresholds);
    m_pLockThresh = new QCheckBox(QStringLiteral("Lock threshold"), thresholds);
    stats.Beside(sources, 0, 2, 4).RowAt(2, {{"Mult", m_pMult}}).RowAt(2, {{"Alpha", m_pAlpha}});
    stats.Span(m_pLockThresh, 2, 2);
    auto* directions = new QHBoxLayout;
    const char* const directionTexts[3] = {"+/-", "+ve", "-ve "};
    SpikeRadios(m_pDirection, directionTexts, thresholds, directions);
    stats.At(6).Span(directions, 0, 4);
    m_pUpper = SpikeEdit(thresholds);
    m_pLower = SpikeEdit(thresholds);
    m_pRefrac = SpikeEdit(thresholds);
    stats.Row({{"upper", m_pUpper}, {"lower", m_pLower}}).Row({{"Refrac (ms)", m_pRefrac}});
    middle->addWidget(thresholds);

    // The count of the chart's stretch, the trace and the destination channel.
    auto* output = new QGroupBox(QStringLiteral("Spikes"), this);
    CDlgForm spikes(*this, output);
    auto* types = new QHBoxLayout;
    // Index 0 is Abs, the value that UpdateThresholds and CountSpikes compare with.
    const char* const typeTexts[2] = {"Abs", "Pk-to-pk"};
    SpikeRadios(m_pDetectType, typeTexts, output, types);
    spikes.Span(types, 0, 2);
    m_pSpikeWnd = SpikeEdit(output);
    spikes.Row({{"Spike wnd (ms)", m_pSpikeWnd}});
    m_pSpikeCount = new QLabel(QStringLiteral("0"), output);
    spikes.Row({{"Spike count", m_pSpikeCount}});
    m_pTraceEdit = new CTraceEdit(output);
    m_pTraceEdit->SetDlgCtrlID(1420);
    spikes.Row({{"Trace", m_pTraceEdit}});
    m_pChanEdit = new CEventChanEdit(output);
    m_pChanEdit->SetDlgCtrlID(1849);
    m_pEventCount = new QLabel(output);
    spikes.Row({{"Event channel", m_pChanEdit}}).Row({{"Events", m_pEventCount}});
    m_pLabel = new QLineEdit(output);
    m_pDescr = new QLineEdit(output);
    spikes.Row({{"Label", m_pLabel}}).Row({{"Description", m_pDescr}});
    m_pAnalyse = new QPushButton(QStringLiteral("Analyse"), output);
    spikes.Span(m_pAnalyse, 0, 2);
    middle->addWidget(output);
    layout->addLayout(middle);

    // Replace or add the transformed trace; the file comment, Write new file, batch and settings files.
    auto* modes = new QHBoxLayout;
    m_pReplace = new QRadioButton(QStringLiteral("Replace trace(s)"), this);
    m_pAdd = new QRadioButton(QStringLiteral("Add trace(s)"), this);
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->addButton(m_pReplace);
    modeGroup->addButton(m_pAdd);
    modes->addWidget(m_pReplace);
    modes->addWidget(m_pAdd);
    modes->addStretch(1);
    layout->addLayout(modes);
    CreateTransformControls(layout, false);

    for (QRadioButton* r : m_pTransform)
        connect(r, &QRadioButton::clicked, this, [this] {
            if (!Read()) return;
            ComputeTransform();
            // The transformed values can be on quite another scale than before, so the chart is
            // scaled again once they are in.
            m_pChart->AutoScale(false);
            EnableTransformControls();
        });
    connect(m_pPostFilter, &QCheckBox::clicked, this, [this] { if (Read()) ComputeTransform(); });
    for (QRadioButton* r : m_pSource)
        connect(r, &QRadioButton::clicked, this, [this] {
            if (!Read()) return;
            // Thresholds first: CountSpikes reads m_fUpper and m_fLower and would otherwise count
            // with the old pair.
            UpdateThresholds();
            CountSpikes();
        });
    for (QRadioButton* r : m_pDirection)
        connect(r, &QRadioButton::clicked, this, [this] {
            if (!Read()) return;
            UpdateThresholds();
            CountSpikes();
        });
    for (QRadioButton* r : m_pDetectType)
        connect(r, &QRadioButton::clicked, this, [this] {
            if (!Read()) return;
            UpdateThresholds();
            CountSpikes();
        });
    connect(m_pLockThresh, &QCheckBox::clicked, this, [this] { if (Read()) UpdateThresholds(); });
    // Edits act when they are left or Return is pressed; a typed threshold moves its line to it.
    for (QLineEdit* e : {m_pUpper, m_pLower})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!Read()) return;
            // The typed pair is already in the settings through Read, so just the lines are moved
            // before counting.
            PlaceCursors();
            CountSpikes();
        });
    for (QLineEdit* e : {m_pRefrac, m_pSpikeWnd})
        connect(e, &QLineEdit::editingFinished, this, [this] { if (Read()) CountSpikes(); });
    for (QLineEdit* e : {m_pMult, m_pAlpha})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!Read()) return;
            // The statistics are taken again with the new Mult and Alpha in the settings, before
            // the thresholds are derived from them.
            GetStats();
            UpdateThresholds();
            CountSpikes();
        });
    connect(m_pCutOff, &QLineEdit::editingFinished, this, [this] { if (Read()) ComputeTransform(); });
    connect(m_pTraceEdit, &CTraceEdit::TraceChanged, this, [this] { OnTraceChanged(); });
    connect(m_pChanEdit, &CEventChanEdit::EventChanChanged, this, [this] { OnEventChanChanged(); });
    // The chart asks for data when its stretch changes. The new start and duration are stored so
    // that the settings describe what is shown.
    connect(m_pChart, &CChartWnd::NeedData, this, [this] {
        RetrieveData();
        m_Settings.m_fChartStart = m_pChart->GetStartTime();
        m_Settings.m_fChartDur = m_pChart->GetSweepDur();
    });
    // Cursor 0 is the upper line and 1 the lower, the order in which PlaceCursors adds them.
    // UpdateThresholds is not called here, as it would remove and add the lines while one is being
    // dragged.
    connect(m_pChart, &CChartWnd::VCursor2Changed, this, [this](int i) {
        (i == 0 ? m_Settings.m_fUpper : m_Settings.m_fLower) = m_pChart->GetLevelCursorPos(i);
        ShowValues();
        CountSpikes();
    });
    connect(m_pAnalyse, &QPushButton::clicked, this, &CSpikeDetectThresh::OnBnClickedAnalyse);
}

CSpikeDetectThresh::~CSpikeDetectThresh()
{
    AnalysisWindows().Unregister(this);
}

// Gives null when no source was supplied, which the rest of the window treats as no active view.
CDataDoc* CSpikeDetectThresh::CurrentDoc() const { return m_DocSource ? m_DocSource() : nullptr; }

// The hub can report before OnInitDialog has set up the chart and the edits, hence the test.
void CSpikeDetectThresh::ViewActivated(ITraceView*)
{
    if (IsInitialised()) CheckChangeView();
}

void CSpikeDetectThresh::EventsChanged(ITraceView*)
{
    if (IsInitialised()) CheckChangeView();
}

// Limits and channel are set up before the pending configuration, names are read after it, and the
// first data follow last. RetrieveData has to precede the thresholds because it fills the median
// and the robust S.D. they are built from.
bool CSpikeDetectThresh::OnInitDialog()
{
    CTransformTraceWindowDlg::OnInitDialog();
    AddToolTip(m_pChanEdit, QStringLiteral("Enter ID a-z (or 1-999 if Option selected) of event channel with which to operate."));
    AddToolTip(m_pEventCount, QStringLiteral("Shows number of events in selected channel."));
    AddToolTip(m_pTraceEdit, QStringLiteral("Trace to analyse"));
    CDataDoc* doc = GetDoc();
    // Trace numbers count from 0 here. Without a document the upper limit is 127, which allows 128
    // traces.
    const int top = doc ? std::max(0, doc->GetNumTraces() - 1) : 127;
    m_pTraceEdit->Init(std::min(m_Settings.m_Trace, top), top, false, QStringLiteral("data"));
    m_pChanEdit->Init(m_Settings.m_EventChan, false);
    m_pChanEdit->AttachCountEdit(m_pEventCount);
    LoadPendingConfig();
    if (doc) {
        m_Settings.m_strChanLabel = doc->GetEventChanName(m_Settings.m_EventChan);
        m_Settings.m_strChanDescr = doc->GetEventChanDescription(m_Settings.m_EventChan);
        m_pChart->SetSampleInterval(doc->GetSampleIntervalF());
    }
    m_pChart->SetStartTime(m_Settings.m_fChartStart, false);
    m_pChart->SetSweepDur(m_Settings.m_fChartDur, false);
    m_pChart->SetNumSweeps(2);
    m_pChart->SetSweepLabel(0, QStringLiteral("Data"));
    m_pChart->SetSweepLabel(1, QStringLiteral("Trnsf"));
    // Marks the document as already shown, so the next activation of the window does not reset
    // what is being set up here.
    m_pShownDoc = doc;
    RetrieveData();
    m_pChart->AutoScale(true);
    // The first thresholds: median +/- Mult x robust S.D., whatever the source.
    m_Settings.m_fUpper = m_Settings.m_fMedian + m_Settings.m_fRobustSD * m_Settings.m_fMult;
    // With median 2, robust S.D. 0.5 and Mult 4 the first pair is 4 and 0.
    m_Settings.m_fLower = m_Settings.m_fMedian - m_Settings.m_fRobustSD * m_Settings.m_fMult;
    UpdateData(false);
    // Now the chosen source and the lock are applied to that first pair, and the lines are placed.
    UpdateThresholds();
    EnableTransformControls();
    CountSpikes();
    if (m_ForceBatch) {
        // Set up for a batch list: nothing to analyse here.
        m_pAnalyse->setEnabled(false);
        // The files of a batch list can have more traces than the open document, so its own limit
        // is lifted.
        m_pTraceEdit->SetMaxTrace(127);
    } else {
        AnalysisWindows().Register(EAnalysisWnd::SpikeDetectThresh, this);
        // Return in an edit applies it and must not close the window.
        m_pOkButton->setText(QStringLiteral("Close"));
        m_pOkButton->setDefault(false);
        m_pOkButton->setAutoDefault(false);
        m_pAnalyse->setAutoDefault(false);
        m_pCancelButton->hide();
    }
    return true;
}

// Radio sets and the two spin edits are moved by hand, the other fields by DDX. When reading, a
// field that fails its limit makes Read return false, and the handlers then stop before computing
// anything.
void CSpikeDetectThresh::DoDataExchange(CDataExchange* pDX)
{
    CTransformTraceWindowDlg::DoDataExchange(pDX);
    CSpikeDetectThreshSettings& s = m_Settings;
    if (pDX->m_bSaveAndValidate) {
        s.m_nTransform = SpikeChecked(m_pTransform, s.m_nTransform);
        s.m_nThreshSource = SpikeChecked(m_pSource, s.m_nThreshSource);
        s.m_nDirection = SpikeChecked(m_pDirection, s.m_nDirection);
        s.m_nDetectType = SpikeChecked(m_pDetectType, s.m_nDetectType);
        // A negative trace or channel means no valid entry, and the settings keep their last valid
        // number.
        if (m_pTraceEdit->GetTrace() >= 0) s.m_Trace = m_pTraceEdit->GetTrace();
        if (m_pChanEdit->GetChan() >= 0) s.m_EventChan = m_pChanEdit->GetChan();
    } else {
        SpikeCheck(m_pTransform, s.m_nTransform);
        SpikeCheck(m_pSource, s.m_nThreshSource);
        SpikeCheck(m_pDirection, s.m_nDirection);
        SpikeCheck(m_pDetectType, s.m_nDetectType);
        // Set only when it differs, so that showing the settings does not disturb an edit that
        // already has the right trace.
        if (m_pTraceEdit->GetTrace() != -2 && s.m_Trace != m_pTraceEdit->GetTrace()) m_pTraceEdit->SetTrace(s.m_Trace, false, false);
        if (m_pChanEdit->GetSpin() && s.m_EventChan != m_pChanEdit->GetChan()) m_pChanEdit->SetChan(s.m_EventChan, false);
    }
    DDX_Check(pDX, m_pPostFilter, s.m_bPostFilter);
    DDX_Check(pDX, m_pLockThresh, s.m_bLockThresh);
    DDX_Text(pDX, m_pCutOff, s.m_fCutOff);
    DDV_MinMaxFloat(pDX, m_pCutOff, s.m_fCutOff, 1e-6f, 3.4028235e38f);
    DDX_Text(pDX, m_pUpper, s.m_fUpper);
    DDX_Text(pDX, m_pLower, s.m_fLower);
    DDX_Text(pDX, m_pRefrac, s.m_fRefrac);
    DDV_MinMaxFloat(pDX, m_pRefrac, s.m_fRefrac, 0.0f, 3.4028235e38f);
    DDX_Text(pDX, m_pSpikeWnd, s.m_fSpikeWnd);
    DDV_MinMaxFloat(pDX, m_pSpikeWnd, s.m_fSpikeWnd, 0.0f, 3.4028235e38f);
    DDX_Text(pDX, m_pMult, s.m_fMult);
    DDV_MinMaxFloat(pDX, m_pMult, s.m_fMult, 0.0001f, 3.4028235e38f);
    DDX_Text(pDX, m_pAlpha, s.m_fAlpha);
    DDV_MinMaxFloat(pDX, m_pAlpha, s.m_fAlpha, 0.0f, 1.0f);
    DDX_Text(pDX, m_pLabel, s.m_strChanLabel);
    DDX_Text(pDX, m_pDescr, s.m_strChanDescr);
    // Comes last so that upper and lower end up in the fixed format of ShowValues and not in that
    // of DDX_Text.
    if (!pDX->m_bSaveAndValidate) ShowValues();
}

// Statistics show 6 significant digits and thresholds 7, which is closer to what a float holds, as
// the threshold texts are read back: 1234.5678 shows as 1234.57 in the first form and 1234.568 in
// the second.
void CSpikeDetectThresh::ShowValues()
{
    const CSpikeDetectThreshSettings& s = m_Settings;
    m_pMean->setText(QString::number(double(s.m_fMean), 'g', 6));
    m_pSD->setText(QString::number(double(s.m_fSD), 'g', 6));
    m_pMedian->setText(QString::number(double(s.m_fMedian), 'g', 6));
    m_pRobustSD->setText(QString::number(double(s.m_fRobustSD), 'g', 6));
    m_pUpper->setText(QString::number(double(s.m_fUpper), 'g', 7));
    m_pLower->setText(QString::number(double(s.m_fLower), 'g', 7));
    for (QLineEdit* e : {m_pMean, m_pSD, m_pMedian, m_pRobustSD, m_pUpper, m_pLower}) FitEditToText(e, e->text());
}

bool CSpikeDetectThresh::Read() { return UpdateData(true); }

// Catches a change of document when the user returns to this window, in addition to the reports
// from the hub.
bool CSpikeDetectThresh::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && IsInitialised()) CheckChangeView();
    return CTransformTraceWindowDlg::event(e);
}

// Compares the current document with the one shown. If they are the same, just the event count is
// refreshed, so typed thresholds and the scrolled stretch survive. Otherwise the window is set up
// for the new document in the order of OnInitDialog: limits, time window, channel, data,
// thresholds.
void CSpikeDetectThresh::CheckChangeView()
{
    CDataDoc* doc = CurrentDoc();
    if (doc == m_pShownDoc) {
        if (doc) m_pEventCount->setText(QString::number(doc->GetNumEvents(m_Settings.m_EventChan)));
        return;
    }
    m_pShownDoc = doc;
    SetDoc(doc);
    m_Settings.SetDoc(doc);
    if (doc) {
        const int top = std::max(0, doc->GetNumTraces() - 1);
        m_pTraceEdit->SetMaxTrace(top);
        // Trace 5 in a recording whose last trace is 3 sets the flag, and RetrieveData then shows
        // "No data trace". The number itself stays in the settings, so the trace comes back with a
        // recording that has it.
        m_bNoTrace = m_Settings.m_Trace > top;
        m_Settings.m_SampleInterval = doc->GetSampleIntervalF();
        m_pChart->SetSampleInterval(doc->GetSampleIntervalF());
        if (!m_bKeepDerived) {
            // The chart's time window comes from the view of the recording taken, and the half window
            // in its samples, as when the window opens on it.
            CSkelmora* view = GetActiveSkelmora();
            // The active view is used only if it shows this document; another recording's position
            // would mean nothing here. Otherwise the chart starts at 0 with a duration of 100. A
            // view at 50 per division gives 8 x 50 = 400.
            const bool shown = view && view->GetDocument() == doc;
            m_Settings.m_fChartStart = shown ? float(view->GetStartTime()) : 0.0f;
            m_Settings.m_fChartDur = shown ? float(8.0 * view->GetTimePerDiv()) : 100.0f;
            m_pChart->SetStartTime(m_Settings.m_fChartStart, false);
            if (m_pHalfSamples)
                m_pHalfSamples->SetIntValue(CTransformTraceWindowSettings::HalfWindowSamples(
                                                m_Settings.m_HalfWindowTime, m_Settings.m_SampleInterval),
                                            false);
        }
        m_pChart->SetSweepDur(m_Settings.m_fChartDur, false);
        // Channel numbers carry over, but label, description and count belong to the new document.
        OnEventChanChanged();
    }
    // Also runs without a document, to empty the chart and say so.
    RetrieveData();
    m_pChart->AutoScale(true);
    if (!doc || m_bNoTrace || m_bKeepDerived) return;
    // The first thresholds from this recording's statistics, as at opening.
    m_Settings.m_fUpper = m_Settings.m_fMedian + m_Settings.m_fRobustSD * m_Settings.m_fMult;
    m_Settings.m_fLower = m_Settings.m_fMedian - m_Settings.m_fRobustSD * m_Settings.m_fMult;
    UpdateThresholds();
    CountSpikes();
}

// Fills the chart from the recording and starts the chain of transform, statistics, thresholds and
// count. Without a document or a trace the chart is cleared and given a message.
void CSpikeDetectThresh::RetrieveData()
{
    CDataDoc* doc = GetDoc();
    if (!doc) {
        m_pChart->ClearSweepData();
        m_pChart->SetChartText(QStringLiteral("No active view"));
        if (m_pAnalyse) m_pAnalyse->setEnabled(false);
        return;
    }
    if (m_bNoTrace || m_Settings.m_Trace >= doc->GetNumTraces()) {
        // Once set, the flag holds until another trace is entered or another document is shown.
        // The later steps test it and leave the earlier values alone.
        m_bNoTrace = true;
        m_pChart->ClearSweepData();
        m_pChart->SetChartText(QStringLiteral("No data trace"));
        return;
    }
    m_pAnalyse->setEnabled(!m_ForceBatch);
    m_pChart->SetChartText(QString());
    LoadRawSweep();
    ComputeTransform();
}

void CSpikeDetectThresh::LoadRawSweep()
{
    CDataDoc* doc = GetDoc();
    // A negative number of points would become a huge size in the conversion to size_t, so it is
    // raised to 0.
    const int n = std::max(0, m_pChart->GetNumPoints());
    std::vector<float> values(static_cast<std::size_t>(n));
    // The position is set once and the loop relies on each GetSample call moving on by one, so
    // nothing else may read from the document in between.
    doc->SetReadPosition(m_pChart->GetStartSample());
    for (float& v : values) v = doc->GetSample(m_Settings.m_Trace);   // past the end: NaN
    CSharedFloatMatrix raw(1, std::uint32_t(n));
    raw.Row(0) = values;
    m_pChart->SetSweepData(0, raw, 0, 0);
}

// Works on sweep 0 as loaded, so changing the transform does not read the recording again. If the
// transform fails or throws, the raw values take its place and the preview goes on.
void CSpikeDetectThresh::ComputeTransform()
{
    CDataDoc* doc = GetDoc();
    if (!doc || m_bNoTrace || !m_pChart) return;
    const std::vector<float> x = m_pChart->GetSweepData(0);
    std::valarray<float> in(x.data(), x.size()), y;
    bool ok = false;
    if (!x.empty()) {
        CDataTransform transform(*doc);
        // Set just around the preview. The catch lies inside, so the flag is cleared after an
        // exception as well and does not leak into a full run.
        m_Settings.m_InPreview = 1;
        try {
            ok = SpikeDetectThreshTransformBlock(transform, m_Settings.m_Trace, nullptr, int(x.size()), m_Settings, in, y);
        } catch (const std::exception&) {
            ok = false;
        }
        m_Settings.m_InPreview = 0;
    }
    if (!ok) y = in;   // a window longer than the stretch, a cut-off beyond Nyquist: the raw data
    CSharedFloatMatrix m(1, std::uint32_t(y.size()));
    m.Row(0) = y;
    m_pChart->SetSweepData(1, m, 255, 1);
    m_pChart->SelectAxis(1);
    // The order matters: the thresholds are derived from these statistics, and the count uses the
    // thresholds.
    GetStats();
    UpdateThresholds();
    CountSpikes();
}

void CSpikeDetectThresh::GetStats()
{
    if (!GetDoc() || m_bNoTrace) return;
    std::vector<float> v = m_pChart->GetSweepData(1);
    // Samples past the end of the recording are NaN, and a single one would turn the mean and S.D.
    // into NaN. They are removed from this copy only; the sweep keeps its length and with it the
    // time axis.
    v.erase(std::remove_if(v.begin(), v.end(), [](float f) { return !std::isfinite(f); }), v.end());
    ComputeSpikeWindowStats(std::valarray<float>(v.data(), v.size()), m_Settings);
    ShowValues();
}

// Derives the pair from the settings and then sets every control that depends on source, lock,
// detection type or direction. Call it after GetStats when the data changed, and before
// CountSpikes.
void CSpikeDetectThresh::UpdateThresholds()
{
    using S = CSpikeDetectThreshSettings;
    const int source = m_Settings.m_nThreshSource;
    const bool locked = m_Settings.m_bLockThresh != 0;
    UpdateSpikeThresholds(m_Settings);
    m_pMult->setEnabled(source == S::kSDMult || source == S::kRobustSDMult);
    m_pMult->setReadOnly(locked);
    m_pAlpha->setEnabled(source == S::kPercentile);
    m_pAlpha->setReadOnly(locked);
    // The thresholds can be typed only for the User source and without the lock. For other sources
    // the next update would replace the typed value.
    m_pUpper->setReadOnly(source != S::kUser || locked);
    m_pLower->setReadOnly(source != S::kUser || locked);
    const bool abs = m_Settings.m_nDetectType == 0;
    // Direction applies to Abs detection, and the spike window to Pk-to-pk.
    for (QRadioButton* r : m_pDirection) r->setEnabled(abs);
    m_pSpikeWnd->setEnabled(!abs);
    m_pUpper->setEnabled(m_Settings.m_nDirection != S::kNegative);
    m_pLower->setEnabled(m_Settings.m_nDirection != S::kPositive);
    ShowValues();
    PlaceCursors();
    EnableTransformControls();
}

// Removes both lines and adds them again from the settings. Upper must be added first, because the
// handler for a moved line tells them apart by index.
void CSpikeDetectThresh::PlaceCursors()
{
    using S = CSpikeDetectThreshSettings;
    // Same condition as for typing: a line can be dragged only where its value is the user's own
    // and not locked.
    const bool drag = m_Settings.m_nThreshSource == S::kUser && !m_Settings.m_bLockThresh;
    m_pChart->RemoveAllCursors();
    // The limits span the whole float range, so a threshold outside the data shown is not held
    // back.
    m_pChart->SetCursorLimits(3.4028235e38f, -3.4028235e38f);
    m_pChart->AddCursor(m_Settings.m_fUpper, 0x0000FF, 0, 1, drag, m_Settings.m_nDirection != S::kNegative, 1);
    m_pChart->AddCursor(m_Settings.m_fLower, 0xFF0000, 0, 1, drag, m_Settings.m_nDirection != S::kPositive, 1);
    m_pChart->update();
}

// Counts in the visible, transformed stretch and marks the spikes; nothing is written to the event
// channel.
void CSpikeDetectThresh::CountSpikes()
{
    CDataDoc* doc = GetDoc();
    if (!doc || m_bNoTrace) return;
    const std::vector<float> x = m_pChart->GetSweepData(1);
    if (m_Settings.m_nDetectType == 0) {
        // Every value beyond: the count and the marks stay as they were.
        ThresholdEventDetector test;
        test.m_Mode = m_Settings.m_nDirection;
        test.m_Upper = m_Settings.m_fUpper;
        test.m_Lower = m_Settings.m_fLower;
        // all_of is true for an empty sweep as well, so without data the earlier count and marks
        // also stay.
        if (std::all_of(x.begin(), x.end(), [&](float v) { return test.IsBeyond(v); })) return;
    }
    // The leading :: picks the free function; without it the member of the same name would hide
    // it.
    ShowCount(::CountSpikes(x.data(), int(x.size()), doc->GetSampleInterval(), m_Settings));
}

void CSpikeDetectThresh::ShowCount(const std::vector<int>& marks)
{
    m_pChart->SetMarks(marks);
    m_pChart->update();
    m_pSpikeCount->setText(QString::number(marks.size()));
}

// No transform means no window to set, and iterations apply to smoothing and TEO alone. The three
// controls are tested for null before use.
void CSpikeDetectThresh::EnableTransformControls()
{
    using S = CSpikeDetectThreshSettings;
    const int t = m_Settings.m_nTransform;
    const bool half = t != S::kNone;
    const bool iterations = t == S::kRectifySmooth || t == S::kTeager;
    if (m_pHalfTime) m_pHalfTime->setEnabled(half);
    if (m_pHalfSamples) m_pHalfSamples->setEnabled(half);
    if (m_pIterations) m_pIterations->setEnabled(iterations);
}

void CSpikeDetectThresh::UpdatePreview()
{
    if (IsInitialised()) ComputeTransform();
}

// Entering a trace the document lacks, such as index 4 with four traces, sets m_bNoTrace and
// leaves the last valid trace in the settings. The flag has to be set or cleared before
// RetrieveData, which tests it first.
void CSpikeDetectThresh::OnTraceChanged()
{
    CDataDoc* doc = GetDoc();
    const int trace = m_pTraceEdit->GetTrace();
    if (!doc) return;
    const bool exists = trace >= 0 && trace < doc->GetNumTraces();
    m_bNoTrace = !exists;
    if (exists) m_Settings.m_Trace = trace;
    RetrieveData();
    if (exists) m_pChart->AutoScale(true);
}

// Takes label, description and count from the newly chosen channel. A negative channel number
// counts as 0.
void CSpikeDetectThresh::OnEventChanChanged()
{
    CDataDoc* doc = GetDoc();
    if (!doc) return;
    m_Settings.m_EventChan = std::max(0, m_pChanEdit->GetChan());
    m_Settings.m_strChanLabel = doc->GetEventChanName(m_Settings.m_EventChan);
    m_Settings.m_strChanDescr = doc->GetEventChanDescription(m_Settings.m_EventChan);
    m_pEventCount->setText(QString::number(doc->GetNumEvents(m_Settings.m_EventChan)));
    // The edits are written too, since the next Read would otherwise carry the old channel's texts
    // back into the settings.
    m_pLabel->setText(QString::fromStdString(m_Settings.m_strChanLabel));
    m_pDescr->setText(QString::fromStdString(m_Settings.m_strChanDescr));
}

// Runs the detection over the whole recording or the batch list with the settings of the preview.
// A missing document or trace, or an entry that fails its limits, ends it before anything is
// written.
void CSpikeDetectThresh::OnBnClickedAnalyse()
{
    // Makes sure the run uses the document now current, even if no activation was reported.
    CheckChangeView();
    CDataDoc* doc = GetDoc();
    if (!doc || m_bNoTrace || !Read()) return;
    // The list is text and counts from 1: trace 0 becomes "1".
    m_Settings.m_TraceList = std::to_string(m_Settings.m_Trace + 1);
    m_Settings.m_WriteNewFileAllowed = 1;
    // The run may close the document and open its output in its place, which activates its view
    // while the run still detects with these settings: the window keeps its time window and
    // thresholds throughout.
    m_bKeepDerived = true;
    try {
        const std::vector<std::string> paths = GetFilesToProcess(*doc, IsBatchMode() != 0);
        RunTransform(doc, m_Settings, paths);
    } catch (const std::exception& e) {
        // The message is shown and the method goes on, so the window is refreshed after a failed
        // run too.
        AfxMessageBox(QString::fromUtf8(e.what()), MB_ICONSTOP);
    }
    // A live document never equals null, so the check below does its full refresh even when the
    // run left the same document open with changed data.
    m_pShownDoc = nullptr;
    CheckChangeView();
    // Cleared after the refresh, so that this one too keeps the time window and does not set first
    // thresholds.
    m_bKeepDerived = false;
}
