// CAcqPropPageRefrStim: the stimulus and search settings of the refractory protocol.
#include "acquisition/stimulus/AcqPropPageRefrStim.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "acquisition/AcqDoc.h"
#include "acquisition/dt/DTRefrAcqView.h"
#include "kit/DataExchange.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/SpinButton.h"

// Indexed by EEdit, so the order must match that enum. The ids become the edits' object names and
// control ids, and OnNumericEditWithSpinChanged compares against them: kTrialAmpInit is index 4,
// id 2972, and kDelayInit is index 8, id 2974.
const std::array<int, CAcqPropPageRefrStim::kEdits> CAcqPropPageRefrStim::kEditIds = {
    2275, 2277, 1593, 1594, 2972, 2973, 2976, 2278, 2974, 2978, 2984, 1198};

namespace {

constexpr const char* kRefrSpinTip =
    "Increment or decrement adjacent parameter value. Right-click to adjust props (delta, accelerate, format etc).";

// Tooltips and minima of the twelve edits, in their order.
constexpr std::array<const char*, CAcqPropPageRefrStim::kEdits> kRefrStimTips = {
    "Pre-pulse delay.",
    "Pre-pulse amplitude.",
    "Pre-pulse duration.",
    "Trial pulse duration.",
    "Trial pulse initial amplitude.",
    "Maximum amplitude of trial pulse in Auto search mode.",
    "Amplitude step for trial pulse after each sub-threshold trial (normally positive).",
    "Minimum delay of trial pulse in Auto search mode.",
    "Trial pulse initial delay.",
    "Delay step for trial pulse after Accept supra-threshold trial (normally negative).",
    "Rate at which trial pulses are emitted during Auto search.",
    "Number of times threshold checked at each delay during Auto search."};
// Lower limits by EEdit index. The delay step (index 9) is the one that may go below zero, since
// it normally shortens the delay. The last entry, for kReps, is not read: OnInitDialog gives that
// edit its own integer limits.
constexpr std::array<float, CAcqPropPageRefrStim::kEdits> kRefrStimMin = {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0001f, 0.0001f, 0.0001f, -1000000.0f, 0.0001f, 1.0f};

// Fixed two decimals for the current-value fields: 2.5 is shown as "2.50".
QString RefrTwoDecimals(float v)
{
    return QString::asprintf("%.2f", double(v));
}

}   // namespace

// Creates the controls and wires them, but puts no document values in them; OnInitDialog does
// that. The page keeps references to the view and its document, so both must outlive it.
CAcqPropPageRefrStim::CAcqPropPageRefrStim(CDTRefrAcqView& view, QWidget* parent)
    : CAcqPropPageBase(QStringLiteral("Stim / Rec"), parent), m_View(view), m_Doc(view.GetAcqDocument())
{
    // The edits are made before the layout below, which fetches them through Edit() in an order of
    // its own. They all report to one handler, which tells them apart by control id.
    for (int e = 0; e < kEdits; ++e) {
        auto* edit = new CNumericEditWithSpin(this);
        edit->setObjectName(QString::number(kEditIds[std::size_t(e)]));
        edit->SetDlgCtrlID(kEditIds[std::size_t(e)]);
        edit->setMaximumWidth(80);
        m_pEdit[std::size_t(e)] = edit;
        connect(edit, &CNumericEditWithSpin::NumericEditChanged, this,
                [this](int id) { OnNumericEditWithSpinChanged(id); });
    }
    // These two fields are outputs: they are filled through ShowCurrentAmp and ShowCurrentDelay
    // and are never read back by Apply.
    const auto readOnly = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setReadOnly(true);
        e->setMaximumWidth(80);
        return e;
    };
    m_pCurAmp = readOnly(IDC_CUR_AMP);
    m_pCurDelay = readOnly(IDC_CUR_DELAY);
    const auto label = [this](const char* t) { return new QLabel(QString::fromLatin1(t), this); };

    auto* column = new QVBoxLayout(this);
    auto* stim = new QGroupBox(QStringLiteral("Stimulus"), this);
    auto* sg = new QGridLayout(stim);
    sg->addWidget(label("Delay"), 0, 1);
    sg->addWidget(label("Amp"), 0, 2);
    sg->addWidget(label("Dur"), 0, 3);
    sg->addWidget(label("Pre"), 1, 0);
    sg->addWidget(Edit(kPreDelay), 1, 1);
    sg->addWidget(Edit(kPreAmp), 1, 2);
    sg->addWidget(Edit(kPreDur), 1, 3);
    sg->addWidget(label("Trial"), 2, 0);
    sg->addWidget(Edit(kDelayInit), 2, 1);
    sg->addWidget(Edit(kTrialAmpInit), 2, 2);
    sg->addWidget(Edit(kTrialDur), 2, 3);
    column->addWidget(stim);

    auto* steps = new QGroupBox(QStringLiteral("Trial steps"), this);
    auto* tg = new QGridLayout(steps);
    tg->addWidget(label("Limit"), 0, 1);
    tg->addWidget(label("Step"), 0, 2);
    tg->addWidget(label("Current val"), 0, 3);
    tg->addWidget(label("Amp"), 1, 0);
    tg->addWidget(Edit(kTrialAmpMax), 1, 1);
    tg->addWidget(Edit(kAmpStep), 1, 2);
    tg->addWidget(m_pCurAmp, 1, 3);
    tg->addWidget(label("Delay"), 2, 0);
    tg->addWidget(Edit(kDelayMin), 2, 1);
    tg->addWidget(Edit(kDelayStep), 2, 2);
    tg->addWidget(m_pCurDelay, 2, 3);
    column->addWidget(steps);

    auto* row = new QHBoxLayout;
    auto* manual = new QGroupBox(QStringLiteral("Manual"), this);
    auto* mg = new QVBoxLayout(manual);
    m_pResetAmp = new QPushButton(QStringLiteral("Reset amp"), manual);
    m_pResetAmp->setObjectName(QString::number(IDC_RESET_AMP));
    m_pResetDelay = new QPushButton(QStringLiteral("Reset del"), manual);
    m_pResetDelay->setObjectName(QString::number(IDC_RESET_DELAY));
    m_pAutoIncr = new QCheckBox(QStringLiteral("Auto-incr"), manual);
    m_pAutoIncr->setObjectName(QString::number(IDC_AUTO_INCR));
    mg->addWidget(m_pResetAmp);
    mg->addWidget(m_pResetDelay);
    mg->addWidget(m_pAutoIncr);
    row->addWidget(manual);
    auto* autoBox = new QGroupBox(QStringLiteral("Auto"), this);
    auto* ag = new QGridLayout(autoBox);
    ag->addWidget(new QLabel(QStringLiteral("Rate (Hz)"), autoBox), 0, 0);
    ag->addWidget(Edit(kRate), 0, 1);
    ag->addWidget(new QLabel(QStringLiteral("Amp reps"), autoBox), 1, 0);
    ag->addWidget(Edit(kReps), 1, 1);
    row->addWidget(autoBox);
    column->addLayout(row);

    auto* group = new QButtonGroup(this);
    m_pSearch = {new QRadioButton(QStringLiteral("Manual search"), this),
                 new QRadioButton(QStringLiteral("Auto search"), this)};
    // Index 0 is manual and 1 automatic, the same numbers as m_nSearch, so the index can be passed
    // to OnSearchClicked as it is.
    for (int i = 0; i < 2; ++i) {
        QRadioButton* b = m_pSearch[std::size_t(i)];
        b->setObjectName(QString::number(i == 0 ? IDC_MANUAL : IDC_AUTO));
        group->addButton(b, i);
        column->addWidget(b);
        // clicked comes from the user's action and not from setChecked, so showing the document's
        // choice in DoDataExchange does not call the handler.
        connect(b, &QRadioButton::clicked, this, [this, i] { OnSearchClicked(i); });
    }
    m_pDigOut = new QCheckBox(QStringLiteral("Use d/o + ext trig"), this);
    m_pDigOut->setObjectName(QString::number(IDC_DIG_OUT));
    column->addWidget(m_pDigOut);
    auto* durRow = new QHBoxLayout;
    m_pSweepDur = new QLineEdit(this);
    m_pSweepDur->setObjectName(QString::number(IDC_SWEEP_DUR));
    m_pSweepDur->setMaximumWidth(80);
    durRow->addWidget(label("Sweep dur (ms)"));
    durRow->addWidget(m_pSweepDur);
    durRow->addStretch(1);
    column->addLayout(durRow);
    column->addStretch(1);

    // The reset buttons act on the view's running trial values and change no setting, so they need
    // no Apply.
    connect(m_pResetAmp, &QPushButton::clicked, this, [this] { m_View.ResetTrialAmp(); });
    connect(m_pResetDelay, &QPushButton::clicked, this, [this] { m_View.ResetTrialDelay(); });
    connect(m_pAutoIncr, &QCheckBox::clicked, this, [this] { Apply(); });
    connect(m_pDigOut, &QCheckBox::clicked, this, [this] { Apply(); });
    // The sweep duration has a handler of its own because the view may refuse a new value, unlike
    // the two check boxes above, which go straight through Apply.
    connect(m_pSweepDur, &QLineEdit::editingFinished, this, [this] { OnSweepDurLostFocus(); });
}

// Maps an edit to its document field for both OnInitDialog and InitFromDoc. Apply holds the same
// mapping in the other direction, so a new edit must be added in both places. The repetitions are
// an integer in the document; the two loops treat kReps apart and read that integer directly.
float CAcqPropPageRefrStim::DocValue(EEdit e) const
{
    switch (e) {
    case kPreDelay: return m_Doc.m_fPrePulseDelay;
    case kPreAmp: return m_Doc.m_fPrePulseAmp;
    case kPreDur: return m_Doc.m_fPrePulseDur;
    case kTrialDur: return m_Doc.m_fTrialDur;
    case kTrialAmpInit: return m_Doc.m_fTrialAmpInit;
    case kTrialAmpMax: return m_Doc.m_fTrialAmpMax;
    case kAmpStep: return m_Doc.m_fTrialAmpStep;
    case kDelayMin: return m_Doc.m_fTrialDelayMin;
    case kDelayInit: return m_Doc.m_fTrialDelayInit;
    case kDelayStep: return m_Doc.m_fTrialDelayStep;
    case kRate: return m_Doc.m_fTrialRate;
    case kReps: return float(m_Doc.m_nThresholdReps);
    default: return 0.0f;
    }
}

bool CAcqPropPageRefrStim::OnInitDialog()
{
    for (int e = 0; e < kEdits; ++e) {
        CNumericEditWithSpin* edit = m_pEdit[std::size_t(e)];
        AddToolTip(edit, QString::fromLatin1(kRefrStimTips[std::size_t(e)]));
        // The repetitions are a whole number from 1 to 100; the other edits take floats from their
        // own minimum up to 1000000, in steps of 0.1.
        if (e == kReps)
            edit->InitInt(1, 100, 1, QStringLiteral("%d"), m_Doc.m_nThresholdReps);
        else
            edit->InitFloat(kRefrStimMin[std::size_t(e)], 1000000.0f, 0.1f, QStringLiteral("%.1lf"),
                            DocValue(EEdit(e)));
        // An edit may come without a spin button, hence the test.
        if (CSpinButton* spin = edit->GetSpin()) spin->setToolTip(QString::fromLatin1(kRefrSpinTip));
    }
    AddToolTip(m_pCurAmp, QStringLiteral("Amplitude of most recent trial pulse."));
    AddToolTip(m_pCurDelay, QStringLiteral("Delay of most recent trial pulse."));
    AddToolTip(m_pResetAmp, QStringLiteral("Reset the trial pulse amplitude to its initial (minimum) value."));
    AddToolTip(m_pResetDelay, QStringLiteral("Reset the trial pulse delay to its initial (maximum) value."));
    AddToolTip(m_pAutoIncr, QStringLiteral("Increment the amplitude with each trial and decrement the delay after "
                                           "Accept during Manual search."));
    AddToolTip(m_pSearch[0], QStringLiteral("Manual search. User decides when trial pulse is supra-threshold"));
    AddToolTip(m_pSearch[1],
               QStringLiteral("Automatically detect supra-threshold response as step change in waveform."));
    AddToolTip(m_pDigOut, QStringLiteral("Use o/p from digital chan 0 to trigger simultaneous acquisition/stimulus. "
                                         "Requires wiring DIO to ext trig."));
    AddToolTip(m_pSweepDur, QStringLiteral("Recording duration for each trial sweep."));
    // The members must be loaded before UpdateData(false), which copies them to the controls;
    // otherwise the page would show the defaults from the header, such as 40 ms for the sweep.
    m_bDigOutTrigger = m_Doc.m_bDigOutTrigger;
    m_bAutoIncrement = m_Doc.m_bAutoIncrement;
    m_nSearch = m_Doc.m_eInterface == eIfDTRefrAuto ? 1 : 0;
    m_fSweepDur = m_Doc.m_fSweepDur;
    UpdateData(false);
    EnableControls(true);
    return true;
}

void CAcqPropPageRefrStim::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, m_pDigOut, m_bDigOutTrigger);
    DDX_Check(pDX, m_pAutoIncr, m_bAutoIncrement);
    // The two radio buttons stand for one number. On reading, the second button alone decides; on
    // showing, a value other than 1 selects manual.
    if (pDX->m_bSaveAndValidate)
        m_nSearch = m_pSearch[1]->isChecked() ? 1 : 0;
    else
        m_pSearch[std::size_t(m_nSearch == 1 ? 1 : 0)]->setChecked(true);
    DDX_Text(pDX, m_pSweepDur, m_fSweepDur);
}

// Brings the page back in line with the document after it has changed elsewhere. Limits and
// tooltips stay as OnInitDialog set them; just the values are replaced.
void CAcqPropPageRefrStim::InitFromDoc()
{
    for (int e = 0; e < kEdits; ++e) {
        if (e == kReps)
            m_pEdit[std::size_t(e)]->SetIntValue(m_Doc.m_nThresholdReps, false);
        else
            m_pEdit[std::size_t(e)]->SetFloatValue(DocValue(EEdit(e)), false);
    }
    m_fSweepDur = m_Doc.m_fSweepDur;
    m_bDigOutTrigger = m_Doc.m_bDigOutTrigger;
    // The search choice and the auto-increment are the document's too (a configuration may have
    // changed them): a stale choice would be written back by the next Apply.
    m_bAutoIncrement = m_Doc.m_bAutoIncrement;
    m_nSearch = m_Doc.m_eInterface == eIfDTRefrAuto ? 1 : 0;
    const CDTHost& host = m_View.GetHost();
    // The trigger box needs a board that has a digital output and can also trigger its DAC. If
    // either is missing the box is greyed, but it still shows the document's value.
    m_pDigOut->setEnabled(host.m_bDigitalOut && host.CanTriggerDAC());
    UpdateData(false);
    EnableControls(true);
}

// Copies the page into the document. If the exchange fails it returns false before the first
// assignment, so the document is not left half updated. The sweep duration is not stored here;
// OnSweepDurLostFocus passes it to the view instead.
bool CAcqPropPageRefrStim::Apply()
{
    m_View.GetHost().Trace("In CAcqPropPageRefrStim::Apply()\n");
    // Refreshes m_nSearch and the two check-box members from the controls, which the assignments
    // at the end rely on. The numeric edits are outside this exchange and are read directly.
    if (!UpdateData(true)) return false;
    const auto v = [this](EEdit e) { return m_pEdit[std::size_t(e)]->GetFloatValue(); };
    m_Doc.m_fPrePulseDelay = v(kPreDelay);
    m_Doc.m_fPrePulseAmp = v(kPreAmp);
    m_Doc.m_fPrePulseDur = v(kPreDur);
    m_Doc.m_fTrialDur = v(kTrialDur);
    m_Doc.m_fTrialAmpInit = v(kTrialAmpInit);
    m_Doc.m_fTrialAmpMax = v(kTrialAmpMax);
    m_Doc.m_fTrialAmpStep = v(kAmpStep);
    m_Doc.m_fTrialDelayMin = v(kDelayMin);
    m_Doc.m_fTrialDelayInit = v(kDelayInit);
    m_Doc.m_fTrialDelayStep = v(kDelayStep);
    m_Doc.m_fTrialRate = v(kRate);
    m_Doc.m_nThresholdReps = m_pEdit[kReps]->GetIntValue();
    // Stored as plain 0 or 1, whatever nonzero value the member holds.
    m_Doc.m_bDigOutTrigger = m_bDigOutTrigger != 0 ? 1 : 0;
    m_Doc.m_eInterface = m_nSearch == 1 ? eIfDTRefrAuto : eIfDTRefrManual;
    m_Doc.m_bAutoIncrement = m_bAutoIncrement;
    return true;
}

void CAcqPropPageRefrStim::EnableControls(bool enable)
{
    (void)enable;
    m_View.GetHost().Trace("In CAcqPropPageRefrStim::EnableControls()\n");
}

// Stores the whole page after a change to one edit. A new initial amplitude or delay also restarts
// both running trial values, since the search starts from that pair; changes to limits, steps or
// the pre-pulse leave the running values alone.
void CAcqPropPageRefrStim::OnNumericEditWithSpinChanged(int id)
{
    m_View.GetHost().Trace("CAcqPropPageRefrStim::OnNumericEditWithSpinChanged\n");
    // Comes before the resets so that the document already holds the new initial values when the
    // view is asked to return to them.
    Apply();
    if (id == kEditIds[kTrialAmpInit] || id == kEditIds[kDelayInit]) {
        m_View.ResetTrialAmp();
        m_View.ResetTrialDelay();
    }
}

// Switches between manual and automatic search. The document must hold the new choice before the
// view updates its page and control bar, so Apply comes first.
void CAcqPropPageRefrStim::OnSearchClicked(int search)
{
    // A click moves the radio button but not m_nSearch, which still has the earlier choice here.
    // With manual (0) in force, clicking Auto passes 1 and goes on; clicking Manual again passes 0
    // and returns.
    if (search == m_nSearch) return;
    if (!UpdateData(true)) return;
    Apply();
    m_View.UpdateAutoMonPage();
    m_View.SetupControlBar();
    EnableControls(true);
}

void CAcqPropPageRefrStim::OnSweepDurLostFocus()
{
    // Kept before UpdateData overwrites the member, both to detect a change and to have a value to
    // go back to.
    const float old = m_fSweepDur;
    if (!UpdateData(true)) return;
    // Leaving the field finishes an edit even when the text is the same, so an unchanged value
    // must not reach the view.
    if (std::fabs(m_fSweepDur - old) < 1e-7f) return;
    if (!m_View.SetSweepDuration(m_fSweepDur)) {
        // The view refused the duration, so the earlier one goes back to the member and the field:
        // with 40 in force and 500 refused, the page shows 40 again.
        m_fSweepDur = old;
        UpdateData(false);
    }
}

void CAcqPropPageRefrStim::ShowCurrentAmp(float amp)
{
    m_pCurAmp->setText(RefrTwoDecimals(amp));
}

void CAcqPropPageRefrStim::ShowCurrentDelay(float delay)
{
    m_pCurDelay->setText(RefrTwoDecimals(delay));
}
