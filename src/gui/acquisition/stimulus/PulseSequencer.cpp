// The pulse sequencer dialog.
#include "acquisition/stimulus/PulseSequencer.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <climits>

#include "acquisition/AcqDoc.h"
#include "acquisition/stimulus/AcqPropPageStimAdv.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"

namespace {

constexpr const char* kSeqStepTip = "Amount to change parameter by with each acquisition in cycle";

// Editable fields are CEditEnter, read-only ones plain line edits. The caller adds the field to a
// layout and sets its text.
QLineEdit* SeqEdit(QWidget* parent, bool readOnly = false)
{
    QLineEdit* e = readOnly ? new QLineEdit(parent) : new CEditEnter(parent);
    e->setReadOnly(readOnly);
    e->setMaximumWidth(90);
    return e;
}

}   // namespace

// Only builds and connects the controls. The pulse's values arrive in OnInitDialog, because the
// editor pointer is set after construction.
CDTOutputPulseSequencer::CDTOutputPulseSequencer(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Pulse Sequencer"));
    auto* column = new QVBoxLayout(this);
    auto* which = new QHBoxLayout;
    m_pChan = SeqEdit(this, true);
    m_pPulse = SeqEdit(this, true);
    which->addWidget(new QLabel(QStringLiteral("Chan"), this));
    which->addWidget(m_pChan);
    which->addWidget(new QLabel(QStringLiteral("Pulse"), this));
    which->addWidget(m_pPulse);
    column->addLayout(which);

    auto* delta = new QGroupBox(QStringLiteral("Delta"), this);
    auto* grid = new QVBoxLayout(delta);
    // Takes the member pointer by reference, so the edit made here is stored in the member that
    // DoDataExchange later reads.
    const auto addStep = [&](const char* label, QLineEdit*& edit) {
        auto* row = new QHBoxLayout;
        edit = SeqEdit(delta);
        row->addWidget(new QLabel(QString::fromLatin1(label), delta));
        row->addWidget(edit);
        grid->addLayout(row);
        AddToolTip(edit, QString::fromLatin1(kSeqStepTip));
    };
    addStep("Delay", m_pDelay);
    addStep("Ramp on", m_pRampOn);
    addStep("Peak dur", m_pPlateau);
    addStep("Ramp off", m_pRampOff);
    addStep("Amp (V)", m_pAmplitude);
    column->addWidget(delta);

    auto* countRow = new QHBoxLayout;
    m_pCount = SeqEdit(this);
    countRow->addWidget(new QLabel(QStringLiteral("Sequence count in cycle"), this));
    countRow->addWidget(m_pCount);
    column->addLayout(countRow);

    auto* ends = new QGroupBox(QStringLiteral("At sequence end"), this);
    auto* endColumn = new QVBoxLayout(ends);
    static const char* const kTexts[5] = {"Stick", "Recycle from start", "Reverse and stick", "Reverse and recycle",
                                          "Reset and stick"};
    static const char* const kTips[5] = {"Leave in final state at end of sequence cycle",
                                         "Restart sequence after each cycle",
                                         "Reverse sequence at end of cycle until arrive at starting condition",
                                         "Reverse sequence at end of cycle and then repeat cycle",
                                         "Reset parameters to starting conditions at end of cycle"};
    // The position in the two tables is the value stored in m_nEndMode, so the texts and tips must
    // keep the same order: 0 is "Stick" and 4 is "Reset and stick".
    for (int i = 0; i < 5; ++i) {
        m_pEnd[i] = new QRadioButton(QString::fromLatin1(kTexts[i]), ends);
        endColumn->addWidget(m_pEnd[i]);
        AddToolTip(m_pEnd[i], QString::fromLatin1(kTips[i]));
    }
    column->addWidget(ends);
    column->addWidget(new QLabel(
        QStringLiteral("DON'T FORGET to un-check 'Pause' on the Output tab to enable sequence progression."), this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The reset role neither accepts nor rejects, so the dialog stays open after the sequences are
    // cleared.
    QPushButton* clear = buttons->addButton(QStringLiteral("Clear all"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("ClearAll"));
    AddToolTip(clear, QStringLiteral("Clear all sequences for all pulses in all channels"));
    connect(clear, &QPushButton::clicked, this, &CDTOutputPulseSequencer::OnClearAll);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    AddToolTip(m_pChan, QStringLiteral("Currently-selected output channel"));
    AddToolTip(m_pPulse, QStringLiteral("Currently-selected output pulse"));
    AddToolTip(m_pCount, QStringLiteral("Number of acquisitions in a sequence cycle"));
}

// Copies the selected pulse's sequence into the members, then UpdateData moves them into the
// controls. Without an editor or a matching pulse, the members keep the values they had.
bool CDTOutputPulseSequencer::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    if (m_pEditor) {
        const int chan = m_pEditor->CurrentChannel();
        const int pulse = m_pEditor->CurrentPulse();
        // The editor counts both from 0 and the dialog shows them from 1, so channel index 0 reads
        // "1".
        m_pChan->setText(QString::number(chan + 1));
        m_pPulse->setText(QString::number(pulse + 1));
        const auto& list = m_pEditor->Document().m_arOutputPulses[std::size_t(chan)];
        // The sign is tested before the cast: -1, the new pulse, would otherwise become a huge
        // unsigned number.
        if (pulse >= 0 && std::size_t(pulse) < list.size()) {
            const COutputPulse& p = *list[std::size_t(pulse)];
            m_fDelayStep = p.GetDelayStep();
            m_fRampOnStep = p.GetRampOnStep();
            m_fPlateauStep = p.GetPlateauStep();
            m_fRampOffStep = p.GetRampOffStep();
            m_fAmplitudeStep = p.GetAmplitudeStep();
            m_nCycleCount = p.m_nCycleCount;
            m_nEndMode = p.m_nEndMode;
        }
    }
    UpdateData(false);
    return true;
}

// Runs in both directions: from the members to the controls when the dialog opens, and back when
// its values are saved.
void CDTOutputPulseSequencer::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pDelay, m_fDelayStep);
    DDX_Text(pDX, m_pRampOn, m_fRampOnStep);
    DDX_Text(pDX, m_pPlateau, m_fPlateauStep);
    DDX_Text(pDX, m_pRampOff, m_fRampOffStep);
    DDX_Text(pDX, m_pAmplitude, m_fAmplitudeStep);
    DDX_Text(pDX, m_pCount, m_nCycleCount);
    // Follows the exchange of the same edit, since it checks the number just read. A cycle needs
    // at least one acquisition, so 0 is refused.
    DDV_MinMaxInt(pDX, m_pCount, m_nCycleCount, 1, INT_MAX);
    if (pDX->m_bSaveAndValidate) {
        // If no radio is checked, m_nEndMode keeps its old value.
        for (int i = 0; i < 5; ++i)
            if (m_pEnd[i]->isChecked()) m_nEndMode = i;
    } else if (m_nEndMode >= 0 && m_nEndMode < 5) {
        // Reached only with a mode from 0 to 4, so the array is not read out of bounds; with
        // another value no radio gets checked here.
        m_pEnd[m_nEndMode]->setChecked(true);
    }
}

// Acts on the whole document as soon as the question is answered with yes, without waiting for OK.
// The cycle count and the end mode shown in the dialog stay as they are.
void CDTOutputPulseSequencer::OnClearAll()
{
    if (Host().MessageBox("Are you sure you want to clear all sequences for all pulses for all channels?",
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_fDelayStep = m_fRampOnStep = m_fPlateauStep = m_fRampOffStep = m_fAmplitudeStep = 0.0f;
    // The edits are cleared together with the members, because OK reads the steps back from the
    // edits and would otherwise store the old ones in the selected pulse.
    for (QLineEdit* e : {m_pDelay, m_pRampOn, m_pPlateau, m_pRampOff, m_pAmplitude}) e->setText(QStringLiteral("0"));
    if (m_pEditor) m_pEditor->ClearAllSequences();
}
