// CAcqPropPageTrig: the start of each recording cycle of the general board recording.
#include "acquisition/AcqPropPageTrig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/dt/DTAcqView.h"
#include "kit/DataExchange.h"
#include "platform/Host.h"

// The page reads and writes its controls through member variables: InitFromDoc fills them from the
// document, DoDataExchange moves them to and from the widgets, and Apply stores them back. The
// index of a radio in m_pMode is also its button id and its value in m_nTrigMode, so the order of
// the texts below must not change.
CAcqPropPageTrig::CAcqPropPageTrig(CDTAcqView& view, QWidget* parent)
    : CAcqPropPageBase(QStringLiteral("Trigger"), parent), m_View(view), m_Doc(view.GetAcqDocument()),
      m_Host(view.GetHost())
{
    auto* column = new QVBoxLayout(this);
    const char* texts[] = {"Manual single-shot", "Timer repeat", "External trigger", "Internal"};
    // One group of their own: the page's other radios (the slope pair) would otherwise share it, and a
    // click on the chosen mode would clear it.
    auto* modes = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_pMode[std::size_t(i)] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        modes->addButton(m_pMode[std::size_t(i)], i);
        column->addWidget(m_pMode[std::size_t(i)]);
        // The signal is clicked, which a setChecked call does not emit, so filling the page from
        // the document does not run OnTrigMode with its message boxes.
        connect(m_pMode[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { OnTrigMode(i); });
    }
    // The fourth radio is hidden but still created, because the loops in DoDataExchange go over
    // all four entries without a null check.
    m_pMode[3]->hide();
    m_pMode[3]->setEnabled(false);
    auto* group = new QGroupBox(QStringLiteral("Trigger parameters"), this);
    auto* grid = new QGridLayout(group);
    m_pInterval = new QLineEdit(group);
    m_pCount = new QLineEdit(group);
    grid->addWidget(new QLabel(QStringLiteral("Interval (s)"), group), 0, 0);
    grid->addWidget(m_pInterval, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Count"), group), 1, 0);
    grid->addWidget(m_pCount, 1, 1);
    m_pDigOut = new QCheckBox(QStringLiteral("Use d/o + ext trig"), group);
    m_pAutoRearm = new QCheckBox(QStringLiteral("Auto re-arm"), group);
    grid->addWidget(m_pDigOut, 2, 0, 1, 2);
    grid->addWidget(m_pAutoRearm, 3, 0, 1, 2);
    m_pADOnly = new QLabel(QStringLiteral("AD only, external trigger not supported for DA"), group);
    grid->addWidget(m_pADOnly, 4, 0, 1, 2);
    // The internal trigger: hidden.
    m_pChannel = new QLineEdit(group);
    m_pChannelSpin = new QSpinBox(group);
    m_pChannelSpin->setRange(1, 16);
    m_pSlope = {new QRadioButton(QStringLiteral("positive"), group),
                new QRadioButton(QStringLiteral("negative"), group)};
    m_pLevel = new QLineEdit(group);
    // These controls still take part in DoDataExchange, so their contents must stay readable: the
    // channel is checked against 1 to 16 even though nobody can see it.
    for (QWidget* w :
         {static_cast<QWidget*>(m_pChannel), static_cast<QWidget*>(m_pChannelSpin), static_cast<QWidget*>(m_pSlope[0]),
          static_cast<QWidget*>(m_pSlope[1]), static_cast<QWidget*>(m_pLevel)}) {
        w->hide();
        w->setEnabled(false);
    }
    column->addWidget(group);
    column->addStretch(1);
    // These three belong to particular modes and start disabled; EnableControls switches them on
    // once the mode is known.
    m_pInterval->setEnabled(false);
    m_pCount->setEnabled(false);
    m_pAutoRearm->setEnabled(false);
    // editingFinished comes on Return as well as on loss of focus, also when the text has not
    // changed, so the handler has to compare the counts itself.
    connect(m_pCount, &QLineEdit::editingFinished, this, [this] { OnCountLostFocus(); });
    connect(m_pAutoRearm, &QCheckBox::clicked, this, [this] { OnAutoRearm(); });
    connect(m_pDigOut, &QCheckBox::clicked, this, [this] { Apply(); });
}

bool CAcqPropPageTrig::OnInitDialog()
{
    AddToolTip(m_pMode[0], QStringLiteral("Start single recording cycle immediately Start button is clicked."));
    AddToolTip(m_pMode[1], QStringLiteral("Start repetitive recording cycles at user-determined interval (will set "
                                          "Auto-Save). Initiate by clicking Start button."));
    AddToolTip(m_pMode[2], QStringLiteral("Start single recording cycle with external trigger after arming by "
                                          "clicking Start button."));
    AddToolTip(m_pMode[3], QStringLiteral("Start single recording cycle when data input reaches criterion (internal "
                                          "trigger)."));
    AddToolTip(m_pInterval, QStringLiteral("Episode interval (s)for repetitive recording."));
    AddToolTip(m_pCount, QStringLiteral("Number of episodes of repetitive recording."));
    AddToolTip(m_pDigOut, QStringLiteral("Use o/p from digital chan 0 to trigger simultaneous acquisition/stimulus. "
                                         "Requires wiring DIO to ext trig."));
    AddToolTip(m_pAutoRearm, QStringLiteral("Re-arm trigger for next recording as soon as acquistion stops. Use with "
                                            "AUTOSAVE options."));
    AddToolTip(m_pChannel, QStringLiteral("Data channel for internal trigger."));
    AddToolTip(m_pSlope[0], QStringLiteral("Internal trigger on positive slope data."));
    AddToolTip(m_pSlope[1], QStringLiteral("Internal trigger on negative slope data."));
    AddToolTip(m_pLevel, QStringLiteral("Voltage level (mV) for internal trigger."));
    return true;
}

// The radios are read before any text can be refused, so m_nTrigMode takes the clicked mode even
// when UpdateData then returns false. Each range check follows the transfer of its own field,
// because it tests the number that was just read.
void CAcqPropPageTrig::DoDataExchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) {
        for (int i = 0; i < 4; ++i)
            if (m_pMode[std::size_t(i)]->isChecked()) m_nTrigMode = i;
        m_nSlope = m_pSlope[1]->isChecked() ? 1 : 0;
    } else {
        // In an exclusive group the checked radio cannot be unchecked directly. Going from mode 0
        // to mode 2, the false for radio 0 has no effect, and radio 0 clears when radio 2 is
        // checked.
        for (int i = 0; i < 4; ++i) m_pMode[std::size_t(i)]->setChecked(m_nTrigMode == i);
        m_pSlope[std::size_t(m_nSlope == 1 ? 1 : 0)]->setChecked(true);
    }
    DDX_Text(pDX, m_pChannel, m_nChannel);
    DDV_MinMaxInt(pDX, m_pChannel, m_nChannel, 1, 16);
    DDX_Text(pDX, m_pLevel, m_fLevel);
    DDX_Text(pDX, m_pCount, m_nEpisodeCount);
    DDV_MinMaxInt(pDX, m_pCount, m_nEpisodeCount, 1, 999999999);
    DDX_Check(pDX, m_pDigOut, m_bDigOutTrigger);
    DDX_Text(pDX, m_pInterval, m_nEpisodeInterval);
    DDV_MinMaxInt(pDX, m_pInterval, m_nEpisodeInterval, 1, 9999);
    DDX_Check(pDX, m_pAutoRearm, m_bAutoRearm);
}

// It is all or nothing: a refused field returns false before the document is touched. The internal
// trigger's channel, slope and level are read but stay on the page.
bool CAcqPropPageTrig::Apply()
{
    if (!UpdateData(true)) return false;
    m_Doc.m_nTrigMode = m_nTrigMode;
    m_Doc.m_bAutoRearm = m_bAutoRearm;
    m_Doc.m_nEpisodeInterval = m_nEpisodeInterval;
    m_Doc.m_nEpisodeCount = m_nEpisodeCount;
    m_Doc.m_bDigOutTrigger = m_bDigOutTrigger != 0 ? 1 : 0;
    if (CAcqGenDlgBar* bar = m_View.GetDlgBar()) bar->UpdateControls();
    return true;
}

// Which controls are usable depends on the page's own m_nTrigMode, so the member must be current
// before this call. With enable true, mode 1 opens the interval and count, mode 2 opens only the
// re-arm box, and mode 0 opens neither. The fourth radio is left out and so stays disabled.
void CAcqPropPageTrig::EnableControls(bool enable)
{
    // Kept so that InitFromDoc can restore the same state after it reloads the page.
    m_bControlsEnabled = enable ? 1 : 0;
    m_pMode[0]->setEnabled(enable);
    m_pMode[1]->setEnabled(enable);
    m_pMode[2]->setEnabled(enable && m_Host.CanTriggerADC());
    m_pInterval->setEnabled(enable && m_nTrigMode == 1);
    m_pCount->setEnabled(enable && m_nTrigMode == 1);
    m_pAutoRearm->setEnabled(enable && m_nTrigMode == 2);
    m_pDigOut->setEnabled(enable && m_Doc.m_bBoardDigOut && (m_nTrigMode == 0 || m_nTrigMode == 1));
}

void CAcqPropPageTrig::InitFromDoc()
{
    m_pMode[2]->setEnabled(m_Host.CanTriggerADC());
    // The note disappears only when both input and output can be triggered; a board that triggers
    // its ADC but not its DAC still shows it.
    m_pADOnly->setVisible(!(m_Host.CanTriggerADC() && m_Host.CanTriggerDAC()));
    m_nTrigMode = m_Doc.m_nTrigMode;
    m_nEpisodeInterval = m_Doc.m_nEpisodeInterval;
    m_nEpisodeCount = m_Doc.m_nEpisodeCount;
    m_bDigOutTrigger = m_Doc.m_bDigOutTrigger;
    m_bAutoRearm = m_Doc.m_bAutoRearm;
    m_pDigOut->setEnabled(m_Host.m_bDigitalOut && m_Host.CanTriggerDAC());
    UpdateData(false);
    // This comes last because it needs the mode just loaded. Passing the remembered flag keeps a
    // reload from opening a page that was disabled.
    EnableControls(m_bControlsEnabled != 0);
}

// Apply runs first, so the trace, the advice and the overwrite check all work with a mode the
// document has already taken. If a field is refused, none of them happens.
void CAcqPropPageTrig::OnTrigMode(int mode)
{
    if (!Apply()) return;
    // The trace names each mode's own handler number: Timer repeat's is 2, External trigger's 1.
    static constexpr int kHandler[] = {0, 2, 1, 3};
    m_Host.Trace(QString::asprintf("In CAcqPropPageTrig::OnBnClickedTrigMode%d(), trig mode = %d\n",
                                   kHandler[std::size_t(mode)], m_nTrigMode)
                     .toStdString());
    // The advice does not stop the change: the timer mode is already stored and stays chosen
    // whatever the save mode is.
    if (mode == 1 && m_Doc.m_nSaveMode != 2 && m_Doc.m_nSaveMode != 3)
        Host().MessageBox("Consider setting the Save mode (Acquisition tab) to Auto save or Auto append. \nIf you do "
                          "not you will have to save/append manually after each timed recording.",
                          MB_OK);
    EnableControls(true);
    if (mode == 1) m_Doc.WarnOverwriteAutoSave();
}

// UpdateData overwrites m_nEpisodeCount, so the previous count is saved first for comparison.
// Going from 5 to 8 stores 8 and runs the overwrite check, since a longer series needs more names;
// leaving the field at 5 does neither.
void CAcqPropPageTrig::OnCountLostFocus()
{
    const int old = m_nEpisodeCount;
    if (!UpdateData(true)) {
        // A refused count is not the page's count: the next one typed is compared with the last
        // one taken.
        m_nEpisodeCount = old;
        return;
    }
    if (m_nEpisodeCount <= old) return;
    m_Doc.m_nEpisodeCount = m_nEpisodeCount;
    m_Doc.WarnOverwriteAutoSave();
}

void CAcqPropPageTrig::OnAutoRearm()
{
    if (m_Doc.m_nSaveMode != 2 && m_Doc.m_nSaveMode != 3)
        Host().MessageBox("You may want to set an Autosave mode, since re-arming the trigger immediately deletes "
                          "unsaved data at the end of the sweep.",
                          MB_ICONINFORMATION);
    // The message is only advice, so the setting is stored in either case.
    Apply();
}
