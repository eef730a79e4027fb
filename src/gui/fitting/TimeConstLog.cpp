/*
 * Measures how a trace relaxes after events by fitting exponentials to a stretch of it.
 * RetrieveData is the hub: it reads the controls, takes the active view and its document, has
 * Retrieve fill m_Waveform and redraws. OnGuess then derives start values from that waveform, and
 * OnCurveFit refines m_Params once for the average or event by event for a scan. Since
 * RetrieveData and OnGuess begin by reading the controls, members changed in code must be written
 * to the controls with UpdateData(false) before either is called.
 */
#include "fitting/TimeConstLog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "doc/DataDoc.h"
#include "graphs/GraphCopyButton.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

const char* const kTimeConstNoEventsText = "There are no events in the selected event channel.";

CTimeConstLog::CTimeConstLog(QWidget* parent) : CFitTimeConstBase(false, parent)
{
    setWindowTitle(tr("Estimate Membrane Time Constant"));
    // Qt deletes the window when it closes, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    m_pAveraging = &m_Guess;
    auto* box = new QGroupBox(tr("Events"), this);
    m_pChan = new CEventChanEdit(box);
    m_pStartId = new CEditEnter(box);
    m_pCount = new CEditEnter(box);
    m_pStartRel = new CEditEnter(box);
    m_pWidth = new CEditEnter(box);
    m_pAvgTime = new CEditEnter(box);
    m_pAvgStart = new QCheckBox(tr("Avg start"), box);
    m_pAvgEnd = new QCheckBox(tr("Avg end"), box);
    auto* fixRegion = new QCheckBox(tr("fix region"), box);
    m_pFixSD = new QCheckBox(tr("fix S.D."), box);
    m_pCentre = new QCheckBox(tr("Centre event"), box);
    QRadioButton* mode[2] = {};
    QRadioButton* ref[2] = {};
    FormRadios(*this, box, mode, {"avg", "scan"},
               {"Fit the average of the stretches after n events", "Fit the events one after another"});
    FormRadios(*this, box, ref, {"On time", "Off time"},
               {"Times from each event's start", "Times from each event's end"});
    m_pAvg = mode[0];
    m_pScan = mode[1];
    m_pOn = ref[0];
    m_pOff = ref[1];
    // The displacement's range ends at 0, so a stretch begins at its event or before it; IDs and
    // counts begin at 1.
    CDlgForm(*this, box, &m_Form)
        .Row({{"Event chan", m_pChan, "Event channel whose events the relaxations follow"},
              {"Start ev ID", m_pStartId, "First event to average or fit", FormInt(m_StartId, 1, 9999999)},
              {"num to process", m_pCount, "Events to average (avg) or to fit one by one (scan)",
               FormInt(m_Count, 1, 9999999)}})
        .Row({{"disp (ms)", m_pStartRel, "Start of the stretch relative to the event",
               FormDouble(m_StartRel, -1e8, 0.0)},
              {"width (ms)", m_pWidth, "Length of the stretch", FormDouble(m_Width, 0.0001, 1e9)},
              {"time to avg (ms)", m_pAvgTime, "Time averaged at the start and end for the levels",
               FormDouble(m_Guess.avgTime, 0.0, 1e8)}})
        .Row(
            {{nullptr, m_pAvgStart, "Take the start level as the mean over the time to average",
              FormCheck(m_Guess.avgStart)},
             {nullptr, m_pAvgEnd, "Take the end level as the mean over the time to average", FormCheck(m_Guess.avgEnd)},
             {nullptr, fixRegion, "Keep the fit region when estimating", FormCheck(m_Guess.fixRegion)},
             {nullptr, m_pFixSD, "Keep the data S.D. when estimating", FormCheck(m_Guess.fixSD)}})
        .Row({{nullptr, m_pAvg},
              {nullptr, m_pScan},
              {nullptr, m_pOn},
              {nullptr, m_pOff},
              {nullptr, m_pCentre, "Centre the main view on the start event and highlight it",
               FormCheck(m_bCentreEvent)}});
    Controls()->addWidget(box);
    FormButtonRow(
        *this, this, ButtonRow(),
        {FormButton("Guess param", "Estimate the start values from the stretch", [this] { OnGuess(); }),
         FormButton("Curve fit", "Click to start curve fitting process.", [this] { OnCurveFit(); }),
         FormButton("Prev", "Restore the parameter values from before the most recent fit", [this] { OnPrev(); }),
         FormButton("Details", "Show the report of the last fit",
                    [this] { Host().ShowReport("Results", m_State.report); }),
         FormButton("Add", "Add the current parameters to the text accumulator", [this] { OnAdd(); }),
         FormButton("Show", "Show the text accumulator", [this] { Host().ShowReport("Results", m_Accumulator); }),
         FormButton("OK", "Close dialog.", [this] { accept(); })});
    // The two displays' copy menus.
    for (bool lower : {false, true}) {
        auto* copy = new CGraphCopyButton(this, 1224);
        copy->setText(lower ? tr("Copy lwr") : tr("Copy upr"));
        copy->setObjectName(lower ? QStringLiteral("copyLower") : QStringLiteral("copyUpper"));
        AddToolTip(copy, lower ? tr("Copy the semilog display (drop-down offers copy as metafile or save).")
                               : tr("Copy the trace display (drop-down offers copy as metafile or save)."));
        connect(copy, &CGraphCopyButton::CopyCommand, this, [this, lower](int id) { OnCopyDisplay(lower, id); });
        ButtonRow()->insertWidget(ButtonRow()->count() - 1, copy);
    }
    connect(m_pChan, &CEventChanEdit::EventChanChanged, this, [this] { OnEventChosen(); });
    connect(m_pStartId, &CEditEnter::KillFocus, this, [this] { OnEventChosen(); });
    for (CEditEnter* e : {m_pCount, m_pWidth}) connect(e, &CEditEnter::KillFocus, this, [this] { RetrieveData(); });
    connect(m_pStartRel, &CEditEnter::KillFocus, this, [this] {
        // m_StartRel can be cut when a stretch is read, so the value typed by the user is kept
        // apart for the next recording.
        if (UpdateData(true)) m_StartRelSet = m_StartRel;
        RetrieveData();
    });
    for (QRadioButton* r : {m_pAvg, m_pScan}) connect(r, &QRadioButton::clicked, this, [this] { RetrieveData(); });
    for (QRadioButton* r : {m_pOn, m_pOff}) connect(r, &QRadioButton::clicked, this, [this] { OnReference(); });
    connect(m_pCentre, &QCheckBox::clicked, this, [this] { OnCentreEvent(); });
    // The averaging settings don't enter the stretch itself, so the display is redrawn without
    // reading the trace again.
    for (QCheckBox* c : {m_pAvgStart, m_pAvgEnd})
        connect(c, &QCheckBox::clicked, this, [this] {
            UpdateData(true);
            m_pFitArea->update();
        });
    connect(m_pAvgTime, &CEditEnter::KillFocus, this, [this] {
        if (UpdateData(true)) m_pFitArea->update();
    });
    for (QCheckBox* c : {m_pFixV0, m_pFixVinf})
        connect(c, &QCheckBox::clicked, this, [this] {
            UpdateData(true);
            EnableAverages();
        });
}

void CTimeConstLog::EnableAverages()
{
    m_pAvgStart->setEnabled(!m_Params.fixV0);
    m_pAvgEnd->setEnabled(!m_Params.fixVinf);
}

void CTimeConstLog::OnReference()
{
    if (!UpdateData(true)) return;
    m_Params.fixV0 = m_Params.fixVinf = false;
    m_Guess.fixSD = false;
    m_Params.model = 0;
    UpdateData(false);
    EnableModelEdits();
    EnableAverages();
    RetrieveData();
}

void CTimeConstLog::OnEventChosen()
{
    RetrieveData();
    // Comes after RetrieveData, which sets m_pView and puts a start ID past the last event back to
    // 1. The view counts events from 0, hence ID 1 gives index 0.
    if (m_bCentreEvent && m_pView) m_pView->CentreOnAndHighlightEvent(m_pChan->GetChan(), m_StartId - 1);
}

void CTimeConstLog::OnCentreEvent()
{
    if (!UpdateData(true) || !m_pView) return;
    if (m_bCentreEvent)
        m_pView->CentreOnAndHighlightEvent(m_pChan->GetChan(), m_StartId - 1);
    else
        m_pView->SetHighlightedEvent(-1, -1);
}

CTimeConstLog::~CTimeConstLog()
{
    // Pairs with Register in OnInitDialog, so that the hub isn't left with a pointer to a deleted
    // window.
    AnalysisWindows().Unregister(this);
}

bool CTimeConstLog::OnInitDialog()
{
    CFitTimeConstBase::OnInitDialog();
    m_pChan->Init(0, false);
    AnalysisWindows().Register(EAnalysisWnd::TimeConstLog, this);
    UpdateData(false);
    EnableModelEdits();
    EnableAverages();
    RetrieveData();
    if (!m_Waveform.empty()) OnGuess();
    // Prev, pressed before any fit, returns to this opening estimate.
    m_PrevParams = m_Params;
    m_Accumulator = RelaxationHeader(m_Params.model);
    return true;
}

void CTimeConstLog::DoDataExchange(CDataExchange* pDX)
{
    // The base exchange runs first, so the limit below uses the width just read: 30 ms allows 30 -
    // 30 / 5 = 24 ms of averaging.
    CFitTimeConstBase::DoDataExchange(pDX);
    // The levels are averaged over at most four fifths of the stretch.
    DDV_MinMaxDouble(pDX, m_pAvgTime, m_Guess.avgTime, 0.0, m_Width - m_Width / 5.0);
    if (pDX->m_bSaveAndValidate) {
        m_nMode = m_pScan->isChecked() ? 1 : 0;
        m_nReference = m_pOff->isChecked() ? 1 : 0;
    } else {
        (m_nMode == 1 ? m_pScan : m_pAvg)->setChecked(true);
        (m_nReference == 1 ? m_pOff : m_pOn)->setChecked(true);
    }
}

void CTimeConstLog::ViewActivated(ITraceView*)
{
    CSkelmora* view = GetActiveSkelmora();
    if (view == m_pView) return;
    const CDataDoc* before = m_pDoc;
    // A second view of the same document is re-read but keeps the fitted values; a different
    // document also gets a new estimate at the end.
    if ((view ? view->GetDocument() : nullptr) != before) {
        // The stretch starts where it was set: a start cut at the beginning of the recording left
        // (an event at its first sample) is not carried to another one.
        if (!UpdateData(true)) return;
        m_StartRel = m_StartRelSet;
        UpdateData(false);
    }
    RetrieveData();
    if (m_pDoc != before) EstimateAsOpened();
}

void CTimeConstLog::EstimateAsOpened()
{
    // The levels, time constants, weight, S.D. and fit region belong to the recording they were
    // estimated from: another one starts from the values of a new window and its own estimate.
    const SExpParams none;
    // Just the values are reset here; the chosen model and the fix flags are left as they are.
    m_Params.v0 = none.v0;
    m_Params.vinf = none.vinf;
    m_Params.tau0 = none.tau0;
    m_Params.tau1 = none.tau1;
    m_Params.wt0 = none.wt0;
    const SExpFitSettings noFit;
    m_Fit.sigma = noFit.sigma;
    m_Fit.fitStart = noFit.fitStart;
    m_Fit.fitEnd = noFit.fitEnd;
    // The two weights sum to 1, so a wt0 of 0.75 gives 0.25 here.
    m_Wt1 = 1.0f - m_Params.wt0;
    ResetIterStuff();
    UpdateData(false);
    if (!m_Waveform.empty())
        OnGuess();
    else
        Redraw();
    m_PrevParams = m_Params;
}

void CTimeConstLog::EventsChanged(ITraceView*)
{
    RetrieveData();
}

void CTimeConstLog::ViewChangedVertDisp(ITraceView*)
{
    m_pFitArea->update();
}

// Needs m_pDoc set. Returns false and leaves m_Waveform alone when the channel has no events,
// which is why RetrieveData clears it beforehand.
bool CTimeConstLog::Retrieve(int id, int count, bool report)
{
    const int chan = m_pChan->GetChan();
    m_NumEvents = m_pDoc->GetNumEvents(chan);
    if (m_NumEvents < 1) return false;
    if (id > m_NumEvents) id = m_StartId = 1;
    // Limits the count to the events that are left: with 10 events, ID 8 and count 5 this gives
    // min(5, 10 - 8 + 1) = 3.
    const int reduced = std::min(count, m_NumEvents - id + 1);
    if (reduced < count && report) Host().MessageBox(kRelaxationTooFewEventsText, MB_ICONEXCLAMATION);
    const double dt = m_pDoc->GetSampleInterval();
    // Samples in the stretch, both ends included: 30 ms at 0.5 ms gives 60 + 1 = 61. The cap is
    // applied before the conversion to int, so a huge width can't overflow it; at most 100001
    // samples are asked for.
    const int p = int(std::min(m_Width / dt, 100000.0)) + 1;
    const int trace = std::clamp(m_Trace - 1, 0, m_pDoc->GetNumTraces() - 1);
    m_Waveform = AverageAfterEvents(*m_pDoc, trace, chan, id - 1, reduced, m_nReference == 1, m_StartRel, p);
    // Set after the averaging, so the display also begins at a start that was cut there.
    m_DisplayStart = m_StartRel;
    return true;
}

void CTimeConstLog::RetrieveData()
{
    // Before the dialog is initialised, or when a box holds an invalid value, the last waveform
    // stays.
    if (!IsInitialised() || !UpdateData(true)) return;
    m_Waveform.clear();
    m_pView = GetActiveSkelmora();
    m_pDoc = m_pView ? m_pView->GetDocument() : nullptr;
    if (m_pDoc) {
        if (m_Trace > m_pDoc->GetNumTraces()) m_Trace = 1;
        // avg asks for m_Count events; scan shows the start event alone, so a shortfall of events
        // isn't reported.
        Retrieve(m_StartId, m_nMode == 0 ? m_Count : 1, m_nMode == 0);
    }
    ResetIterStuff();
    // Shows what reading may have corrected: start ID, trace number and displacement.
    UpdateData(false);
    Redraw();
}

void CTimeConstLog::OnGuess()
{
    if (!UpdateData(true) || m_Waveform.empty()) return;
    GuessRelaxation(m_Waveform, SampleInterval(), m_StartRel, m_Guess, m_Params, m_Fit);
    ResetIterStuff();
    UpdateData(false);
    Redraw();
}

// The row carries the start event's ID even when several events were averaged, with the rms and
// iteration count held in m_State.
void CTimeConstLog::OnAdd()
{
    m_Accumulator += RelaxationRow(m_StartId, m_Params, m_State.rms, m_State.iterDone);
}

void CTimeConstLog::OnCurveFit()
{
    if (!m_pDoc || m_pDoc->GetNumEvents(m_pChan->GetChan()) < 1) {
        Host().MessageBox(kTimeConstNoEventsText, MB_ICONEXCLAMATION);
        return;
    }
    if (!UpdateData(true)) return;
    if (m_nMode == 0) {
        m_PrevParams = m_Params;
        const SFitOutcome out = RunFit(true);
        if (out.result == EFitResult::Failed) Host().MessageBox(out.error, MB_ICONEXCLAMATION);
        return;
    }
    // Start ID 3 with count 5 asks for events 3 to 7; with 6 events in the channel the scan ends
    // at 6.
    const int last = std::min(m_StartId + m_Count - 1, m_pDoc->GetNumEvents(m_pChan->GetChan()));
    // The callback hands over the stretch of the event it is asked for. Retrieve also fills
    // m_Waveform, so afterwards the window shows the last event read, and Prev returns to the
    // parameters that event's fit started from.
    m_ScanTable = ScanRelaxations(
        m_StartId, last, m_Params, m_Fit,
        [this](int id, std::vector<float>& w, double& startRel) {
            m_PrevParams = m_Params;   // the parameters this waveform's fit starts from
            Retrieve(id, 1, false);
            w = m_Waveform;
            startRel = m_StartRel;
        },
        SampleInterval());
    UpdateData(false);
    Redraw();
    Host().ShowReport("Results", m_ScanTable);
}

// Copies the five fitted values and leaves the model and the fix flags alone. The saved set isn't
// exchanged with the current one, so a second press changes nothing more.
void CTimeConstLog::OnPrev()
{
    m_Params.v0 = m_PrevParams.v0;
    m_Params.vinf = m_PrevParams.vinf;
    m_Params.tau0 = m_PrevParams.tau0;
    m_Params.tau1 = m_PrevParams.tau1;
    m_Params.wt0 = m_PrevParams.wt0;
    ResetIterStuff();
    UpdateData(false);
    Redraw();
}
