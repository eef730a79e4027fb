// The pulse-sequence editor and the choice of stimulus kind on the output page.
#include "acquisition/stimulus/AcqPropPageStimAdv.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/dt/DTAcqView.h"
#include "acquisition/stimulus/AcqPropPageStim.h"
#include "acquisition/stimulus/AcqPropPageStimWav.h"
#include "acquisition/stimulus/PulseSequencer.h"
#include "acquisition/stimulus/StimPreview.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/SpinButton.h"
#include "platform/Host.h"

namespace {

// Put on the spin button of each numeric edit in one loop at the end of the constructor; the edits
// keep their own tips.
constexpr const char* kAdvSpinTip =
    "Increment or decrement adjacent parameter value. Right-click to adjust props (delta, accelerate, format etc).";

// The object name set here identifies the edit within the page. The range, format and start value
// are left to the caller, through InitInt or InitFloat.
CNumericEditWithSpin* AdvEdit(QWidget* parent, const char* name, const char* tip)
{
    auto* e = new CNumericEditWithSpin(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(QString::fromLatin1(tip));
    e->setMaximumWidth(90);
    return e;
}

QLineEdit* AdvCountField(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMaximumWidth(40);
    return e;
}

}   // namespace

// Builds the controls first and connects the numeric edits last, so the ranges and start values
// set here reach no handler and write nothing into the document. The values of the recording come
// in later, through UpdateFromDoc.
cAcqPropPageStimAdv::cAcqPropPageStimAdv(CAcqDoc& doc, QWidget* parent) : QWidget(parent), m_Doc(doc)
{
    setObjectName(QStringLiteral("AdvancedPulse"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    m_pChannel = AdvEdit(this, "Chan", "Set the ID of the DAC channel to edit");
    m_pChanCount = AdvCountField(this);
    m_pDC = AdvEdit(this, "DC", "Set the DC output for the channel");
    m_pPulse = AdvEdit(this, "Pulse", "Set the ID of the pulse to edit. Set to 0 for a new pulse");
    m_pPulseCount = AdvCountField(this);
    m_pDelay = AdvEdit(this, "Delay", "Set the delay to the pulse ");
    m_pRampOn = AdvEdit(this, "RampOn", "Set the duration of the pulse on ramp");
    m_pPlateau = AdvEdit(this, "Plateau", "Set the duration of the pulse plateau");
    m_pRampOff = AdvEdit(this, "RampOff", "Set the duration of the pulse off ramp");
    m_pAmplitude = AdvEdit(this, "Amplitude", "Set the amplitude of the pulse");
    // The board's output range bounds both the DC level and the amplitude, each on its own; their
    // sum is not checked here.
    const float vMin = doc.m_fDACMin, vMax = doc.m_fDACMax;
    // The maximum is held at 1 or more, so the range stays valid (1 to 1) while no output is in
    // use.
    m_pChannel->InitInt(1, std::max(doc.m_nDACsInUse, 1), 1, QStringLiteral("%d"), 1);
    m_pDC->InitFloat(vMin, vMax, 1.0f, QStringLiteral("%.2lf"), 0.0f);
    // The range is 0 to 0 until the length of a pulse list is known. UpdateFromDoc, the channel
    // handler, OnAdd, OnDel and OnDelAll set the maximum to that length again.
    m_pPulse->InitInt(0, 0, 1, QStringLiteral("%d"), 0);
    m_pDelay->InitFloat(0.0f, FLT_MAX, 1.0f, QStringLiteral("%.2lf"), 10.0f);
    m_pRampOn->InitFloat(0.0f, FLT_MAX, 1.0f, QStringLiteral("%.1lf"), 0.0f);
    m_pPlateau->InitFloat(0.0f, FLT_MAX, 1.0f, QStringLiteral("%.2lf"), 10.0f);
    m_pRampOff->InitFloat(0.0f, FLT_MAX, 1.0f, QStringLiteral("%.1lf"), 0.0f);
    m_pAmplitude->InitFloat(vMin, vMax, 1.0f, QStringLiteral("%.2lf"), 1.0f);
    const auto label = [this](const char* t) { return new QLabel(QString::fromLatin1(t), this); };
    grid->addWidget(label("Edit chan:"), 0, 0);
    grid->addWidget(m_pChannel, 0, 1);
    grid->addWidget(label("of"), 0, 2);
    grid->addWidget(m_pChanCount, 0, 3);
    grid->addWidget(label("DC"), 0, 4);
    grid->addWidget(m_pDC, 0, 5);
    grid->addWidget(label("Edit pulse:"), 1, 0);
    grid->addWidget(m_pPulse, 1, 1);
    grid->addWidget(label("of"), 1, 2);
    grid->addWidget(m_pPulseCount, 1, 3);
    grid->addWidget(label("Delay"), 2, 0);
    grid->addWidget(m_pDelay, 2, 1);
    grid->addWidget(label("Pk dur"), 2, 2);
    grid->addWidget(m_pPlateau, 2, 3);
    grid->addWidget(label("Amp (V)"), 2, 4);
    grid->addWidget(m_pAmplitude, 2, 5);
    grid->addWidget(label("Rmp on"), 3, 0);
    grid->addWidget(m_pRampOn, 3, 1);
    grid->addWidget(label("Rmp off"), 3, 2);
    grid->addWidget(m_pRampOff, 3, 3);
    column->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    // Takes a member function pointer, so each button names its slot in the same line as its text
    // and tip.
    const auto button = [&](const char* text, const char* tip, void (cAcqPropPageStimAdv::*slot)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setToolTip(QString::fromLatin1(tip));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("Add", "Add a new pulse with the current set parameters", &cAcqPropPageStimAdv::OnAdd);
    button("Del", "Delete the pulse identified by the pulse edit value", &cAcqPropPageStimAdv::OnDel);
    button("Del all", "Delete all pulses from the selected channel", &cAcqPropPageStimAdv::OnDelAll);
    button("Sequencer", "Set sequence of changes to parameters for selected pulse", &cAcqPropPageStimAdv::OnSequencer);
    button("Reset", "Reset the sequence to starting conditions", &cAcqPropPageStimAdv::OnReset);
    m_pPause = new QCheckBox(QStringLiteral("Pause"), this);
    m_pPause->setToolTip(QStringLiteral("Pause the sequence counter so does not advance on acquisition"));
    // The signal is clicked and not toggled: UpdateFromDoc sets the box from code, and toggled
    // would then run OnPause and shift the sequence index.
    connect(m_pPause, &QCheckBox::clicked, this, &cAcqPropPageStimAdv::OnPause);
    buttons->addWidget(m_pPause);
    column->addLayout(buttons);

    auto* pulses = new QGroupBox(QStringLiteral("Pulses"), this);
    auto* inner = new QVBoxLayout(pulses);
    m_pStrip = new CStimPreviewStrip(doc, true, pulses);
    m_pStrip->setObjectName(QStringLiteral("PulsePreview"));
    // The strip asks for the channel and the pulse through these callbacks, so it keeps no copy of
    // the selection that could fall behind the edits.
    m_pStrip->m_fnChannel = [this] { return CurrentChannel(); };
    m_pStrip->m_fnPulse = [this] { return m_pPulse->GetIntValue(); };
    m_pStrip->m_fnPicked = [this](int p) { OnPreviewClick(p); };
    inner->addWidget(m_pStrip);
    auto* durRow = new QHBoxLayout;
    durRow->addWidget(new QLabel(QStringLiteral("Preview dur"), pulses));
    durRow->addWidget(MakePreviewDurationEdit(doc, m_pStrip, pulses));
    durRow->addStretch(1);
    inner->addLayout(durRow);
    column->addWidget(pulses);

    for (CNumericEditWithSpin* e : findChildren<CNumericEditWithSpin*>())
        if (CSpinButton* spin = e->GetSpin()) spin->setToolTip(QString::fromLatin1(kAdvSpinTip));
    // A DC change goes straight into the document for the shown channel, whether or not a pulse is
    // selected.
    connect(m_pDC, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        m_Doc.m_fDCLevel[std::size_t(CurrentChannel())] = m_pDC->GetFloatValue();
        ResetSequence();
        ComputePreview();
    });
    // The pulse maximum follows the new channel's list before the pulse edits are filled. The
    // pulse number is not set back to 0 here, so the same number on the new channel is shown if
    // its list has one.
    connect(m_pChannel, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
        const auto c = std::size_t(CurrentChannel());
        m_pPulse->SetIntMax(int(m_Doc.m_arOutputPulses[c].size()), false);
        ShowPulseCount();
        m_pDC->SetFloatValue(m_Doc.m_fDCLevel[c], false);
        ChangedPulseToEdit();
        ComputePreview();
    });
    connect(m_pPulse, &CNumericEditWithSpin::NumericEditChanged, this, [this] { ChangedPulseToEdit(); });
    for (CNumericEditWithSpin* e : {m_pDelay, m_pRampOn, m_pPlateau, m_pRampOff, m_pAmplitude})
        connect(e, &CNumericEditWithSpin::NumericEditChanged, this, [this] {
            // With pulse 0 the five edits are only a draft for OnAdd, so typing in them leaves the
            // document alone. From 1 on, each change is written to the selected pulse at once.
            if (m_pPulse->GetIntValue() >= 1) ChangePulse();
        });
}

// Turns the edit's count from 1 into an array index: 1 gives 0. The clamp keeps the result within
// the kDACs entries, so callers index the per-channel arrays without a check of their own.
int cAcqPropPageStimAdv::CurrentChannel() const
{
    return std::clamp(m_pChannel->GetIntValue() - 1, 0, CAcqDoc::kDACs - 1);
}

// Gives -1 for pulse 0, the new pulse. The value is not checked against the list, so a caller must
// do that before indexing; the sequencer dialog does.
int cAcqPropPageStimAdv::CurrentPulse() const
{
    return m_pPulse->GetIntValue() - 1;
}

// With a view attached the reset goes through it, so that its sequence display follows; without
// one only the document's index is set to 0. The pulse edits are not refilled here: a caller that
// needs them to show the values at the start calls RefreshFromPulse afterwards.
void cAcqPropPageStimAdv::ResetSequence()
{
    if (m_pView)
        m_pView->ResetSequence();
    else
        m_Doc.m_nSequenceIndex = 0;
}

void cAcqPropPageStimAdv::ShowPulseCount()
{
    m_pPulseCount->setText(QString::number(m_Doc.m_arOutputPulses[std::size_t(CurrentChannel())].size()));
}

// The parameter order is delay, ramp on, plateau, ramp off, amplitude. All are floats, so the
// compiler does not notice a swapped pair.
void cAcqPropPageStimAdv::SetPulseEdits(float delay, float rampOn, float plateau, float rampOff, float amplitude)
{
    m_pDelay->SetFloatValue(delay, false);
    m_pRampOn->SetFloatValue(rampOn, false);
    m_pPlateau->SetFloatValue(plateau, false);
    m_pRampOff->SetFloatValue(rampOff, false);
    m_pAmplitude->SetFloatValue(amplitude, false);
}

void cAcqPropPageStimAdv::ComputePreview()
{
    m_pStrip->Recompute();
}

// Reads the whole page from the document and goes back to pulse 0, so a pulse selected before is
// no longer selected. The channel maximum is set before the channel is used as an index for the
// count, the DC level and the list.
void cAcqPropPageStimAdv::UpdateFromDoc()
{
    const bool any = m_Doc.m_nDACsInUse > 0;
    // The search covers nested children too, so the strip and the preview duration are enabled or
    // disabled along with the edits.
    for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(any);
    m_pPause->setChecked(m_Doc.m_bSequencePaused != 0);
    m_pChannel->SetIntMax(std::max(m_Doc.m_nDACsInUse, 1), false);
    m_pChanCount->setText(QString::number(m_Doc.m_nDACsInUse));
    ShowPulseCount();
    m_pDC->SetFloatValue(m_Doc.m_fDCLevel[std::size_t(CurrentChannel())], false);
    // The selection goes to 0 before the new maximum is set, because the old number may not exist
    // in the list now shown.
    m_pPulse->SetIntValue(0, true);
    ChangedPulseToEdit();
    m_pPulse->SetIntMax(int(m_Doc.m_arOutputPulses[std::size_t(CurrentChannel())].size()), false);
    ComputePreview();
}

// Fills the pulse edits for a newly selected pulse. They show the pulse as it stands at the
// current sequence index, not its stored base values. Pulse 0, or a number past the end of the
// list, sets all five to zero.
void cAcqPropPageStimAdv::ChangedPulseToEdit()
{
    const int p = m_pPulse->GetIntValue();
    const auto& list = m_Doc.m_arOutputPulses[std::size_t(CurrentChannel())];
    if (p >= 1 && std::size_t(p) <= list.size()) {
        // The pulse number counts from 1 and the list from 0, so pulse 1 is list[0].
        const COutputPulse q = list[std::size_t(p - 1)]->GetSequencePulse(m_Doc.m_nSequenceIndex);
        SetPulseEdits(q.m_fDelay, q.m_fRampOn, q.m_fPlateau, q.m_fRampOff, q.m_fAmplitude);
    } else {
        SetPulseEdits(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // A new selection changes no pulse, so the strip is only repainted and not recomputed.
    m_pStrip->update();
}

// Writes all five edits into the selected pulse, not only the one that changed, along with the
// channel's DC level. The pulse's steps, cycle count and end mode are not touched. If the number
// matches no pulse, only the DC level is stored.
void cAcqPropPageStimAdv::ChangePulse()
{
    const auto c = std::size_t(CurrentChannel());
    const int p = m_pPulse->GetIntValue();
    m_Doc.m_fDCLevel[c] = m_pDC->GetFloatValue();
    auto& list = m_Doc.m_arOutputPulses[c];
    if (p >= 1 && std::size_t(p) <= list.size()) {
        COutputPulse& pulse = *list[std::size_t(p - 1)];
        pulse.m_fAmplitude = m_pAmplitude->GetFloatValue();
        pulse.m_fDelay = m_pDelay->GetFloatValue();
        pulse.m_fRampOn = m_pRampOn->GetFloatValue();
        pulse.m_fRampOff = m_pRampOff->GetFloatValue();
        pulse.m_fPlateau = m_pPlateau->GetFloatValue();
    }
    ResetSequence();
    ComputePreview();
}

// Shows the selected pulse again after the sequence index or the document has changed. Unlike
// ChangedPulseToEdit it leaves the edits as they are when no pulse is selected, so a draft for a
// new pulse survives a reset. It also reads the DC level and recomputes the strip.
void cAcqPropPageStimAdv::RefreshFromPulse()
{
    const int p = m_pPulse->GetIntValue();
    const auto c = std::size_t(CurrentChannel());
    const auto& list = m_Doc.m_arOutputPulses[c];
    if (p >= 1 && std::size_t(p) <= list.size()) {
        const COutputPulse q = list[std::size_t(p - 1)]->GetSequencePulse(m_Doc.m_nSequenceIndex);
        SetPulseEdits(q.m_fDelay, q.m_fRampOn, q.m_fPlateau, q.m_fRampOff, q.m_fAmplitude);
    }
    m_pDC->SetFloatValue(m_Doc.m_fDCLevel[c], false);
    ComputePreview();
}

// Appends a pulse made from the edits to the end of the channel's list. The selection stays where
// it was: with pulse 0 selected, pressing Add twice appends two equal pulses.
void cAcqPropPageStimAdv::OnAdd()
{
    const auto c = std::size_t(CurrentChannel());
    // Ramp off is passed before plateau here, while SetPulseEdits takes plateau before ramp off.
    m_Doc.m_arOutputPulses[c].push_back(std::make_unique<COutputPulse>(
        m_pDelay->GetFloatValue(), m_pRampOn->GetFloatValue(), m_pRampOff->GetFloatValue(), m_pPlateau->GetFloatValue(),
        m_pAmplitude->GetFloatValue()));
    ResetSequence();
    ComputePreview();
    m_pPulse->SetIntMax(int(m_Doc.m_arOutputPulses[c].size()), false);
    ShowPulseCount();
}

// Deletes the selected pulse; the ones after it move down by one. With three pulses and number 2
// selected, the former third pulse becomes number 2 and is shown next.
void cAcqPropPageStimAdv::OnDel()
{
    const int c = CurrentChannel();
    auto& list = m_Doc.m_arOutputPulses[std::size_t(c)];
    const int p = m_pPulse->GetIntValue();
    // An empty list is checked first, so the user is not asked to select a pulse where there is
    // none.
    if (list.empty()) {
        Host().MessageBox("There are no pulses on this channel to delete.", MB_ICONEXCLAMATION);
        return;
    }
    if (p < 1) {
        Host().MessageBox("Please select a pulse (id > 0) to delete.", MB_ICONEXCLAMATION);
        return;
    }
    list.erase(list.begin() + (p - 1));
    ResetSequence();
    // The maximum drops to the new length before the edits are filled again, so they are read with
    // the shortened list already in force.
    m_pPulse->SetIntMax(int(list.size()), false);
    ChangedPulseToEdit();
    ComputePreview();
    RefreshFromPulse();
    ShowPulseCount();
}

// Clears the channel's DC level as well as its pulses, without asking first. Other channels keep
// their pulses, but the sequence index they share goes back to 0.
void cAcqPropPageStimAdv::OnDelAll()
{
    const int c = CurrentChannel();
    m_Doc.DeleteOutputPulses(c);
    m_Doc.m_fDCLevel[std::size_t(c)] = 0.0f;
    m_pPulse->SetIntMax(0, false);
    m_pPulse->SetIntValue(0, true);
    ChangedPulseToEdit();
    ResetSequence();
    RefreshFromPulse();
    ShowPulseCount();
}

// Edits the sequence of an existing pulse, so pulse 0 is refused. The dialog loads the pulse's
// steps itself when it opens, and they are written back only after OK.
void cAcqPropPageStimAdv::OnSequencer()
{
    const int p = m_pPulse->GetIntValue();
    auto& list = m_Doc.m_arOutputPulses[std::size_t(CurrentChannel())];
    if (p < 1 || std::size_t(p) > list.size()) {
        Host().MessageBox("You must select the pulse for which you want to set the sequence.\nSet 'Edit pulse' to "
                          "non-zero",
                          MB_ICONEXCLAMATION);
        return;
    }
    CDTOutputPulseSequencer dlg(this);
    // Must be set before DoModal: the dialog's OnInitDialog reads the channel, the pulse and its
    // steps through this pointer.
    dlg.m_pEditor = this;
    if (dlg.DoModal() != IDOK) return;
    // "Clear all" may have run inside: the pulse is still there (the list is not changed by it).
    COutputPulse& pulse = *list[std::size_t(p - 1)];
    pulse.SetDelayStep(dlg.m_fDelayStep);
    pulse.SetRampOnStep(dlg.m_fRampOnStep);
    pulse.SetPlateauStep(dlg.m_fPlateauStep);
    pulse.SetRampOffStep(dlg.m_fRampOffStep);
    pulse.SetAmplitudeStep(dlg.m_fAmplitudeStep);
    pulse.m_nCycleCount = dlg.m_nCycleCount;
    pulse.m_nEndMode = dlg.m_nEndMode;
    // The control bar is updated only when a view is attached and has one.
    if (m_pView)
        if (CAcqGenDlgBar* bar = m_pView->GetDlgBar()) bar->UpdateControls();
}

// Called from the open sequencer dialog, so the document changes at once and a later Cancel there
// does not bring the sequences back.
void cAcqPropPageStimAdv::ClearAllSequences()
{
    m_Doc.ClearPulseSequences();
    ResetSequence();
    RefreshFromPulse();
}

void cAcqPropPageStimAdv::OnReset()
{
    ResetSequence();
    RefreshFromPulse();
}

// Besides storing the flag, moves a running index by one: pausing at 4 gives 3, and resuming from
// there gives 4 again. An index of 0 is left alone, so it does not go below the start.
void cAcqPropPageStimAdv::OnPause()
{
    m_Doc.m_bSequencePaused = m_pPause->isChecked() ? 1 : 0;
    if (m_Doc.m_nSequenceIndex <= 0) return;
    m_Doc.m_nSequenceIndex += m_Doc.m_bSequencePaused ? -1 : 1;
    if (m_pView)
        m_pView->UpdateSequenceDisplay();
    else
        RefreshFromPulse();
}

void cAcqPropPageStimAdv::OnPreviewClick(int pulse)
{
    // A click on the pulse already selected brings no new number, so the edits are filled directly
    // instead.
    if (pulse != m_pPulse->GetIntValue())
        m_pPulse->SetIntValue(pulse, true);
    else
        ChangedPulseToEdit();
}

// ---------------------------------------------------------------------------------------------------

cAcqPropPageStimAdv* AttachStimKinds(CAcqPropPageStim& page, CAcqDoc& doc)
{
    cAcqPropPageStimSimple* train = page.m_pSimple;
    // If the simple train sits inside another widget of the page, that container is shown and
    // hidden in its place, so no empty frame remains when another kind is chosen.
    QWidget* simple = train->parentWidget() && train->parentWidget() != &page ? train->parentWidget() : train;
    AttachTrainPreview(train, doc, train->m_pChannel);
    auto* column = qobject_cast<QBoxLayout*>(page.layout());
    auto* editor = new cAcqPropPageStimAdv(doc, &page);
    auto* wave = new cAcqPropPageStimWav(doc, page.GetHost(), page, &page);
    page.m_pWave = wave;
    auto* kinds = new QGroupBox(QStringLiteral("Type"), &page);
    kinds->setObjectName(QStringLiteral("StimType"));
    auto* row = new QHBoxLayout(kinds);
    auto* group = new QButtonGroup(kinds);
    const char* const texts[3] = {"Simple pulse", "Advanced pulse", "Waveform"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(texts[i]), kinds);
        // The button id equals the value of m_nOutputType: 0 simple, 1 advanced, 2 waveform. The
        // order of the texts must therefore stay as it is.
        group->addButton(radio, i);
        row->addWidget(radio);
    }
    if (column) {
        column->insertWidget(0, kinds);
        // Each widget is placed relative to the one before, after the kinds row has gone in at the
        // top; this gives the order train, editor, waveform, with one of them visible at a time.
        column->insertWidget(column->indexOf(simple) + 1, editor);
        column->insertWidget(column->indexOf(editor) + 1, wave);
    }
    // Captures the widget pointers by value because the connections and m_OnShowKind keep copies
    // that run after this function has returned. The document and the page are captured by
    // reference and must outlive them.
    const auto show = [simple, train, editor, wave, &doc, &page] {
        const int type = std::clamp(doc.m_nOutputType, 0, 2);
        simple->setVisible(type == 0);
        editor->setVisible(type == 1);
        wave->setVisible(type == 2);
        // Only the visible kind is read from the document; the others are read when they are
        // shown.
        if (type == 1)
            editor->UpdateFromDoc();
        else if (type == 2)
            wave->UpdateFromDoc();
        else
            train->UpdateFromDoc();
        // Runs after the sub-page update, once the kind and the channel count it depends on are
        // settled.
        page.EnableForChannels();
    };
    if (QAbstractButton* b = group->button(std::clamp(doc.m_nOutputType, 0, 2))) b->setChecked(true);
    show();
    QObject::connect(group, &QButtonGroup::idClicked, &page, [&doc, show](int id) {
        // A click on the kind already chosen ends here, so MakePulsesPlain does not touch the
        // pulses without a real change.
        if (id == doc.m_nOutputType) return;
        doc.m_nOutputType = id;
        // Comes before show, so the new sub-page reads the pulses as this call leaves them.
        MakePulsesPlain(doc);
        show();
    });
    // A new channel count, or the page read again, reaches the shown kind too.
    QObject::connect(page.m_pChannels, &CNumericEditWithSpin::NumericEditChanged, editor, [show] { show(); });
    // The radio is set from the document first, since the kind may have changed there without a
    // click. Setting it from code does not send idClicked, so the pulses are not altered.
    page.m_OnShowKind = [group, &doc, show] {
        if (QAbstractButton* b = group->button(std::clamp(doc.m_nOutputType, 0, 2))) b->setChecked(true);
        show();
    };
    return editor;
}
