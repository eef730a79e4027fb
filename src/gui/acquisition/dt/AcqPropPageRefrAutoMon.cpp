// CAcqPropPageRefrAutoMon: the spike criterion, the progress of a run and the review of sweeps.
#include "acquisition/dt/AcqPropPageRefrAutoMon.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqState.h"
#include "acquisition/dt/DTRefrAcqView.h"
#include "kit/DataExchange.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"

// Builds the page and its connections only. Ranges and first values come in OnInitDialog, and the
// document's values in InitFromDoc.
CAcqPropPageRefrAutoMon::CAcqPropPageRefrAutoMon(CDTRefrAcqView& view, QWidget* parent)
    : CAcqPropPageBase(QStringLiteral("Monitor"), parent), m_View(view), m_Doc(view.GetAcqDocument())
{
    // The object name is the decimal control id. Item looks controls up by this name, so a control
    // left unnamed cannot be reached by id.
    const auto named = [](QWidget* w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    };
    // These read-only fields have no member pointers: they are written through SetItemText with
    // their id.
    const auto field = [this, &named](int id) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setMaximumWidth(70);
        named(e, id);
        return e;
    };
    // All the number fields share one handler, which tells them apart by the id given here.
    const auto numeric = [this, &named](int id) {
        auto* e = new CNumericEditWithSpin(this);
        e->SetDlgCtrlID(id);
        e->setMaximumWidth(80);
        named(e, id);
        connect(e, &CNumericEditWithSpin::NumericEditChanged, this, [this](int i) { OnNumericEditWithSpinChanged(i); });
        return e;
    };
    // With id 0 a label stays unnamed, which suits the labels that are never enabled or disabled
    // on their own.
    const auto label = [this, &named](const char* text, int id = 0) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        if (id) named(l, id);
        return l;
    };
    m_pTrace = new CTraceEdit(this);
    m_pTrace->SetDlgCtrlID(IDC_TRACE);
    m_pTrace->setMaximumWidth(60);
    named(m_pTrace, IDC_TRACE);
    connect(m_pTrace, &CTraceEdit::TraceChanged, this, [this](int id, int) { OnTraceChanged(id); });
    m_pStart = numeric(IDC_MON_START);
    m_pEnd = numeric(IDC_MON_END);
    m_pThreshold = numeric(IDC_THRESHOLD);
    m_pReviewSweep = numeric(IDC_REVIEW_SWEEP);

    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(label("Trace (rel)"), 0, 0);
    grid->addWidget(m_pTrace, 0, 1);
    grid->addWidget(label("Start time"), 1, 0);
    grid->addWidget(m_pStart, 1, 1);
    grid->addWidget(label("End time"), 2, 0);
    grid->addWidget(m_pEnd, 2, 1);
    grid->addWidget(label("Delta thresh"), 3, 0);
    grid->addWidget(m_pThreshold, 3, 1);
    grid->addWidget(label("Delta"), 4, 0);
    grid->addWidget(field(IDC_DELTA), 4, 1);
    column->addLayout(grid);

    auto* current = new QGroupBox(QStringLiteral("Current"), this);
    auto* cg = new QGridLayout(current);
    cg->addWidget(new QLabel(QStringLiteral("Amp"), current), 0, 0);
    cg->addWidget(field(IDC_CUR_AMP), 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Delay"), current), 1, 0);
    cg->addWidget(field(IDC_CUR_DELAY), 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("Reset"), current), 2, 0);
    auto* resetAmp = new QPushButton(QStringLiteral("amp"), current);
    auto* resetDelay = new QPushButton(QStringLiteral("delay"), current);
    named(resetAmp, IDC_RESET_AMP);
    named(resetDelay, IDC_RESET_DELAY);
    cg->addWidget(resetAmp, 2, 1);
    cg->addWidget(resetDelay, 2, 2);
    column->addWidget(current);

    auto* counts = new QGridLayout;
    counts->addWidget(label("Spikes found at this delay"), 0, 0);
    counts->addWidget(field(IDC_SPIKES_AT_DELAY), 0, 1);
    counts->addWidget(label("Total spikes found"), 1, 0);
    counts->addWidget(field(IDC_TOTAL_SPIKES), 1, 1);
    column->addLayout(counts);

    m_pReviewGroup = new QGroupBox(QStringLiteral("Review"), this);
    named(m_pReviewGroup, IDC_REVIEW_GROUP);
    auto* rg = new QGridLayout(m_pReviewGroup);
    // Made as children of the page, but the group's layout takes the review controls over as
    // children of the group box. Disabling the group therefore disables them too.
    m_pReview = new QCheckBox(QStringLiteral("Review"), this);
    named(m_pReview, IDC_REVIEW);
    m_pLoadRec = new QPushButton(QStringLiteral("Load rec"), this);
    named(m_pLoadRec, IDC_LOAD_REC);
    rg->addWidget(m_pReview, 0, 0);
    rg->addWidget(m_pLoadRec, 0, 1);
    rg->addWidget(label("Review sweep", IDC_REVIEW_SWEEP_LABEL), 1, 0);
    rg->addWidget(m_pReviewSweep, 1, 1);
    rg->addWidget(label("Delta re prev", IDC_REVIEW_DELTA_LABEL), 2, 0);
    rg->addWidget(field(IDC_REVIEW_DELTA), 2, 1);
    rg->addWidget(label("Sweep count", IDC_SWEEP_COUNT_LABEL), 3, 0);
    rg->addWidget(field(IDC_SWEEP_COUNT), 3, 1);
    QLabel* note = label("Note: when reviewing you must adjust the monitor range manually as the delay changes to "
                         "calculate delta.",
                         IDC_REVIEW_NOTE);
    note->setWordWrap(true);
    rg->addWidget(note, 4, 0, 1, 2);
    column->addWidget(m_pReviewGroup);
    column->addStretch(1);

    // The clicked signal comes from the user's action and not from setting the check state in
    // code, so clearing the box when a run starts does not enter OnBnClickedReview.
    connect(m_pReview, &QCheckBox::clicked, this, [this] { OnBnClickedReview(); });
    connect(m_pLoadRec, &QPushButton::clicked, this, [this] { OnBnClickedLoadRec(); });
    // The template's reset buttons act as the stimulus page's do.
    connect(resetAmp, &QPushButton::clicked, this, [this] { m_View.ResetTrialAmp(); });
    connect(resetDelay, &QPushButton::clicked, this, [this] { m_View.ResetTrialDelay(); });
}

float CAcqPropPageRefrAutoMon::SampleInterval() const
{
    return float(m_Doc.GetSampleInterval());
}

QWidget* CAcqPropPageRefrAutoMon::Item(int id) const
{
    // The search goes through nested children as well, so controls inside the group boxes are
    // found. An id that no control carries gives null.
    return findChild<QWidget*>(QString::number(id));
}

void CAcqPropPageRefrAutoMon::SetItemText(int id, const QString& text)
{
    // An id that is unknown, or that belongs to something other than a line edit, is ignored.
    if (auto* edit = qobject_cast<QLineEdit*>(Item(id))) edit->setText(text);
}

bool CAcqPropPageRefrAutoMon::OnInitDialog()
{
    AddToolTip(m_pTrace, QStringLiteral("Trace to monitor for spikes (contiguous numbering - ignores inactive "
                                        "acquisition channels)."));
    AddToolTip(m_pStart, QStringLiteral("Start time of window which will be monitored for spike occurrence."));
    AddToolTip(m_pEnd, QStringLiteral("End time of window which will be monitored for spike occurrence."));
    AddToolTip(m_pThreshold, QStringLiteral("Threshold criterion (delta) for detecting spikes ."));
    AddToolTip(Item(IDC_DELTA), QStringLiteral("Relative waveform change from previous stimulus."));
    AddToolTip(Item(IDC_CUR_AMP), QStringLiteral("Amplitude of current trial stimulus."));
    AddToolTip(Item(IDC_CUR_DELAY), QStringLiteral("Delay of current trial stimulus."));
    AddToolTip(Item(IDC_SPIKES_AT_DELAY), QStringLiteral("Number of spikes found at this trial delay."));
    AddToolTip(Item(IDC_TOTAL_SPIKES), QStringLiteral("Total number of spikes found in this run of the protocol."));
    AddToolTip(m_pReview, QStringLiteral("Review acquired data and recalculate delta values."));
    AddToolTip(m_pLoadRec, QStringLiteral("Load a recorded file for review."));
    AddToolTip(m_pReviewSweep, QStringLiteral("Sweep for which delta is calculated."));
    AddToolTip(Item(IDC_REVIEW_DELTA), QStringLiteral("Delta value of review sweep."));
    AddToolTip(Item(IDC_SWEEP_COUNT), QStringLiteral("Number of sweeps in review data."));
    // One sample interval is the least width of the monitored window. With 0.1 ms sampling and an
    // end at 5 ms, the start may go up to 4.9 ms.
    const float dt = SampleInterval();
    // The highest trace index is one less than the number of active channels, held at 0 when no
    // channel is on.
    m_pTrace->Init(m_Doc.m_nMonitorTrace, std::max(0, m_Doc.GetNumChanOn() - 1), false, QString());
    m_pStart->InitFloat(0.0f, m_Doc.m_fMonitorEnd - dt, 0.1f, QStringLiteral("%.1lf"), m_Doc.m_fMonitorStart);
    m_pEnd->InitFloat(m_Doc.m_fMonitorStart + dt, 1000000.0f, 0.1f, QStringLiteral("%.1lf"), m_Doc.m_fMonitorEnd);
    // The 4.0 is only a first value: InitFromDoc replaces it with the document's threshold.
    m_pThreshold->InitFloat(0.0f, 100.0f, 1.0f, QStringLiteral("%.1lf"), 4.0f);
    // Sweeps are numbered from 1 here. The upper limit stays open until a review or a loaded
    // recording supplies the sweep count.
    m_pReviewSweep->InitInt(1, INT_MAX, 1, QStringLiteral("%d"), 1);
    m_pReviewSweep->setEnabled(false);
    return true;
}

void CAcqPropPageRefrAutoMon::DoDataExchange(CDataExchange* pDX)
{
    // UpdateData(true) brings the check box into m_bReview and UpdateData(false) shows m_bReview
    // in the box. The other controls are read and written directly.
    DDX_Check(pDX, m_pReview, m_bReview);
}

void CAcqPropPageRefrAutoMon::InitFromDoc()
{
    m_pTrace->SetMaxTrace(std::max(0, m_Doc.GetNumChanOn() - 1));
    m_pTrace->SetTrace(m_Doc.m_nMonitorTrace, false, false);
    // The limits first, so that the document's window is inside them.
    const float dt = SampleInterval();
    m_pStart->SetFloatMax(m_Doc.m_fMonitorEnd - dt, false);
    m_pEnd->SetFloatMin(m_Doc.m_fMonitorStart + dt, false);
    m_pStart->SetFloatValue(m_Doc.m_fMonitorStart, false);
    m_pEnd->SetFloatValue(m_Doc.m_fMonitorEnd, false);
    m_pThreshold->SetFloatValue(m_Doc.m_fDeltaThreshold, false);
    // The criterion can be edited only when the document's interface is the automatic refractory
    // search.
    EnableControls(m_Doc.m_eInterface == eIfDTRefrAuto);
}

// Takes the whole criterion into the document. The trace and the window have usually been written
// there already by their change handlers, but an edited threshold reaches the document only here.
bool CAcqPropPageRefrAutoMon::Apply()
{
    m_View.GetHost().Trace("In CAcqPropPageRefrAutoMon::Apply()\n");
    // When the exchange is refused the document is left untouched.
    if (!UpdateData(true)) return false;
    m_Doc.m_nMonitorTrace = m_pTrace->GetTrace();
    m_Doc.m_fMonitorStart = m_pStart->GetFloatValue();
    m_Doc.m_fMonitorEnd = m_pEnd->GetFloatValue();
    m_Doc.m_fDeltaThreshold = m_pThreshold->GetFloatValue();
    return true;
}

// The argument governs only the trace, the window and the threshold. The review controls follow
// m_bReview and the acquisition state, so EnableControls(false) while idle with Review ticked
// still leaves the review sweep usable.
void CAcqPropPageRefrAutoMon::EnableControls(bool enable)
{
    m_bControlsEnabled = enable ? 1 : 0;
    for (QWidget* w : {static_cast<QWidget*>(m_pTrace), static_cast<QWidget*>(m_pStart), static_cast<QWidget*>(m_pEnd),
                       static_cast<QWidget*>(m_pThreshold)})
        w->setEnabled(enable);
    const bool review = m_bReview != 0;
    m_pReviewSweep->setEnabled(review);
    Item(IDC_REVIEW_SWEEP_LABEL)->setEnabled(review);
    // Review is possible only while nothing is being acquired, so the state must already be up to
    // date when this is called.
    const bool idle = g_eAcqState == eAcqIdle;
    m_pReviewGroup->setEnabled(idle);
    m_pReview->setEnabled(idle);
    // The ids are cast to int because they are enumerators of the class, and the loop and Item
    // work with plain ints.
    for (int id : {int(IDC_LOAD_REC), int(IDC_SWEEP_COUNT_LABEL), int(IDC_SWEEP_COUNT), int(IDC_REVIEW_DELTA),
                   int(IDC_REVIEW_DELTA_LABEL), int(IDC_REVIEW_NOTE)})
        Item(id)->setEnabled(review);
}

void CAcqPropPageRefrAutoMon::ReviewAgain()
{
    // The field counts sweeps from 1 and the view from 0: sweep 3 on the page is index 2.
    if (m_bReview) m_View.ReviewSweep(unsigned(m_pReviewSweep->GetIntValue() - 1));
}

void CAcqPropPageRefrAutoMon::OnNumericEditWithSpinChanged(int id)
{
    m_View.GetHost().Trace("CAcqPropPageRefrAutoMon::OnNumericEditWithSpinChanged\n");
    switch (id) {
    // Each setter reviews the reviewed sweep again with the new window.
    case IDC_MON_START: SetMonitorStart(m_pStart->GetFloatValue()); break;
    case IDC_MON_END: SetMonitorEnd(m_pEnd->GetFloatValue()); break;
    case IDC_REVIEW_SWEEP: m_View.ReviewSweep(unsigned(m_pReviewSweep->GetIntValue() - 1)); break;
    default: break;   // the threshold waits for Apply
    }
}

// Called for an edit in the field and for a dragged cursor line, so it updates the control as well
// as the document. The end's lower limit moves along, which keeps the window at least one sample
// wide.
void CAcqPropPageRefrAutoMon::SetMonitorStart(float t)
{
    m_Doc.m_fMonitorStart = t;
    m_pStart->SetFloatValue(t, false);
    m_pEnd->SetFloatMin(t + SampleInterval(), false);
    m_View.UpdateMonitorWindow();
    ReviewAgain();
}

// The new end and the start's new upper limit are set first; SetMonitorStart then finishes the
// work, so the view is updated and the sweep reviewed once. With 0.1 ms sampling, an end of 8
// limits the start to 7.9, and a start of 2 then limits the end to no less than 2.1.
void CAcqPropPageRefrAutoMon::SetMonitorEnd(float t)
{
    m_pEnd->SetFloatValue(t, false);
    m_Doc.m_fMonitorEnd = t;
    m_pStart->SetFloatMax(t - SampleInterval(), false);
    // The start is read back from its control, so the document gets what the control holds under
    // its new limit.
    SetMonitorStart(m_pStart->GetFloatValue());
}

void CAcqPropPageRefrAutoMon::OnTraceChanged(int id)
{
    m_View.GetHost().Trace("CAcqPropPageRefrAutoMon::OnTraceChanged\n");
    if (id != IDC_TRACE) return;
    // The new trace is stored before the redraw and the review, which both come after it.
    m_Doc.m_nMonitorTrace = m_pTrace->GetTrace();
    m_View.InvalidateView();
    ReviewAgain();
}

void CAcqPropPageRefrAutoMon::OnProtocolRun(bool starting)
{
    // A starting run ends any review, and UpdateData(false) clears the box to match. An ending run
    // leaves m_bReview alone.
    if (starting) {
        m_bReview = 0;
        UpdateData(false);
    }
    // Called in both cases, after m_bReview has settled, because EnableControls reads it together
    // with the acquisition state. Passing true keeps the criterion editable during a run.
    EnableControls(true);
}

void CAcqPropPageRefrAutoMon::OnBnClickedReview()
{
    // The box has to be read into m_bReview first, since EnableControls and the test below depend
    // on it.
    UpdateData(true);
    EnableControls(true);
    if (!m_bReview) {
        m_View.InvalidateView();
        return;
    }
    const int n = m_View.GetNumSweeps();
    SetItemText(IDC_SWEEP_COUNT, QString::number(n));
    m_pReviewSweep->SetIntValue(1, false);
    // With no sweeps the range becomes 1 to 1 instead of 1 to 0, and the test below skips the
    // review.
    m_pReviewSweep->SetIntMax(std::max(n, 1), false);
    if (n > 0) m_View.ReviewSweep(unsigned(m_pReviewSweep->GetIntValue() - 1));
    // The trial amplitude, delay and delta describe a run in progress, so they are blanked for a
    // review.
    for (int id : {int(IDC_CUR_AMP), int(IDC_CUR_DELAY), int(IDC_DELTA)}) SetItemText(id, QString());
}

void CAcqPropPageRefrAutoMon::OnBnClickedLoadRec()
{
    // When nothing was loaded, the shown count and the sweep range stay as they were.
    if (!m_View.LoadRecording()) return;
    const int n = m_View.GetNumSweeps();
    SetItemText(IDC_SWEEP_COUNT, QString::number(n));
    m_pReviewSweep->SetIntMax(std::max(n, 1), false);
    m_pReviewSweep->SetIntValue(1, false);
}
