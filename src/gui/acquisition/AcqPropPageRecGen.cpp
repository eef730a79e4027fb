// CAcqPropPageRecGen: sweep and save options of the general board recording.
#include "acquisition/AcqPropPageRecGen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/AcqState.h"
#include "acquisition/AcqView.h"
#include "app/FileUtils.h"
#include "kit/DataExchange.h"

namespace {

// The checked button of a group, or -1.
template <std::size_t N>
int RecGenCheckedIndex(const std::array<QRadioButton*, N>& group)
{
    for (std::size_t i = 0; i < N; ++i)
        if (group[i]->isChecked()) return int(i);
    return -1;
}

// The groups are exclusive, so Qt ignores setChecked(false) on the checked button, and the old
// choice goes off only when another is checked. An index outside the group, such as -1, therefore
// leaves the selection as it was.
template <std::size_t N>
void RecGenCheck(const std::array<QRadioButton*, N>& group, int index)
{
    for (std::size_t i = 0; i < N; ++i) group[i]->setChecked(int(i) == index);
}

}   // namespace

CAcqPropPageRecGen::CAcqPropPageRecGen(CAcqView& view, QWidget* parent)
    : CAcqPropPageBase(QStringLiteral("Acquisition"), parent), m_View(view), m_Doc(view.GetAcqDocument())
{
    auto* column = new QVBoxLayout(this);
    auto* sweep = new QGroupBox(QStringLiteral("Sweep"), this);
    auto* sweepCol = new QVBoxLayout(sweep);
    auto* sweepGroup = new QButtonGroup(this);
    // The position of a text is the sweep mode number kept in the document: 0 single, 1 refresh, 2
    // scroll. Changing the order would change what stored modes mean.
    const char* sweepTexts[] = {"Single sweep", "Refresh", "Scroll"};
    for (int i = 0; i < 3; ++i) {
        m_pSweep[std::size_t(i)] = new QRadioButton(QString::fromLatin1(sweepTexts[i]), sweep);
        sweepGroup->addButton(m_pSweep[std::size_t(i)], i);
        sweepCol->addWidget(m_pSweep[std::size_t(i)]);
        connect(m_pSweep[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { OnSweepMode(i); });
    }
    auto* times = new QFormLayout;
    m_pTimeLimit = new QLineEdit(sweep);
    m_pTimeDone = new QLineEdit(sweep);
    m_pTimeDone->setReadOnly(true);
    times->addRow(QStringLiteral("Time limit (s)"), m_pTimeLimit);
    times->addRow(QStringLiteral("Time done (s)"), m_pTimeDone);
    sweepCol->addLayout(times);
    column->addWidget(sweep);

    auto* save = new QGroupBox(QStringLiteral("Save"), this);
    auto* saveCol = new QVBoxLayout(save);
    auto* saveGroup = new QButtonGroup(this);
    // The position is again the stored mode number. The tests for 1 and 2 elsewhere in this class
    // pick out the two append modes, and 2 and 3 are the automatic ones.
    const char* saveTexts[] = {"Manual save, no append", "Manual save + append", "Auto save + append",
                               "Auto save, no append"};
    for (int i = 0; i < 4; ++i) {
        m_pSave[std::size_t(i)] = new QRadioButton(QString::fromLatin1(saveTexts[i]), save);
        saveGroup->addButton(m_pSave[std::size_t(i)], i);
        saveCol->addWidget(m_pSave[std::size_t(i)]);
        connect(m_pSave[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { OnSaveMode(i); });
    }
    m_pSetName = new QPushButton(QStringLiteral("Set name"), save);
    m_pAutoName = new QLineEdit(save);
    m_pAutoName->setReadOnly(true);
    saveCol->addWidget(m_pSetName);
    saveCol->addWidget(m_pAutoName);
    m_pAutoLoad = new QCheckBox(QStringLiteral("Auto-load"), save);
    m_pUsePreset = new QCheckBox(QStringLiteral("Use pre-set filename for next save"), save);
    m_pShowLatest = new QCheckBox(QStringLiteral("Show latest epi"), save);
    for (QWidget* w : {static_cast<QWidget*>(m_pAutoLoad), static_cast<QWidget*>(m_pUsePreset),
                       static_cast<QWidget*>(m_pShowLatest)})
        saveCol->addWidget(w);
    column->addWidget(save);
    m_pTrigScope = new QCheckBox(QStringLiteral("Trig scope"), this);
    column->addWidget(m_pTrigScope);
    m_pMonitor = new QLabel(QStringLiteral("MONITOR MODE"), this);
    m_pMonitor->hide();
    column->addWidget(m_pMonitor);
    column->addStretch(1);

    connect(m_pSetName, &QPushButton::clicked, this, [this] { OnSetName(); });
    connect(m_pUsePreset, &QCheckBox::clicked, this, [this] { OnUsePreset(); });
    // The box is not part of DoDataExchange. m_bAutoLoadCheck keeps the user's own choice apart
    // from the document's flag, which the append modes force to 1.
    connect(m_pAutoLoad, &QCheckBox::clicked, this, [this](bool on) {
        m_bAutoLoadCheck = on ? 1 : 0;
        m_Doc.m_bAutoLoad = m_bAutoLoadCheck;
    });
    // UpdateData reads the whole page, so a time limit out of range also holds back this change.
    connect(m_pShowLatest, &QCheckBox::clicked, this, [this] {
        if (UpdateData(true)) m_Doc.m_bShowLatestEpisode = m_bShowLatest;
    });
    connect(m_pTrigScope, &QCheckBox::clicked, this, [this] {
        if (UpdateData(true)) m_View.ShowScopeDlg(m_bTrigScope != 0);
    });
    connect(m_pTimeLimit, &QLineEdit::editingFinished, this, [this] {
        if (UpdateData(true)) m_Doc.m_dRecordSecs = m_dTimeLimit;
    });
}

// Because the base name is cleared here, the first choice of an automatic mode or of the pre-set
// name asks for one through OnSetName.
bool CAcqPropPageRecGen::OnInitDialog()
{
    AddToolTip(m_pSweep[0], QStringLiteral("Limit recording time to single display duration."));
    AddToolTip(m_pSweep[1], QStringLiteral("Record until reach time limit, restart sweep when reach right-hand edge."));
    AddToolTip(m_pSweep[2], QStringLiteral("Record until reach time limit, scroll sweep when reach right-hand edge."));
    AddToolTip(m_pTimeLimit, QStringLiteral("Set time limit for scroll and refresh sweep modes."));
    AddToolTip(m_pTimeDone, QStringLiteral("Time done in scroll and refresh sweep modes."));
    AddToolTip(m_pSave[0], QStringLiteral("Manual Save recording. Unsaved data are overwritten."));
    AddToolTip(m_pSave[1], QStringLiteral("Manual Save 1st recording, manual Append subsequent recordings to same "
                                          "file. Click Done when finished appending."));
    AddToolTip(m_pSave[2], QStringLiteral("Auto-save 1st recording and auto-append subsequent recordings to same "
                                          "file. Click Done when finished appending."));
    AddToolTip(m_pSave[3],
               QStringLiteral("Auto-save recording to file and increment filename immediately after acquisition."));
    AddToolTip(m_pSetName, QStringLiteral("Set the base filename for auto-save. Filename will increment after each "
                                          "auto-save."));
    AddToolTip(m_pAutoName, QStringLiteral("Shows the filename to which the next acquisition will be auto-saved."));
    AddToolTip(m_pAutoLoad, QStringLiteral("Check to automatically load and display a file after saving it."));
    AddToolTip(m_pUsePreset, QStringLiteral("Use the pre-set name as the filename for the next saved acquisition. It "
                                            "will auto-increment with each save."));
    AddToolTip(m_pShowLatest, QStringLiteral("When checked, the view of saved files will automatically update to "
                                             "show the latest episode."));
    // A new recording window starts without an auto-save name.
    m_Doc.m_strAutoSaveBase.clear();
    return true;
}

void CAcqPropPageRecGen::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, m_pTrigScope, m_bTrigScope);
    DDX_Check(pDX, m_pShowLatest, m_bShowLatest);
    DDX_Text(pDX, m_pTimeLimit, m_dTimeLimit);
    // The limit is in seconds and must lie between 0.01 and 1000000. A value outside makes
    // UpdateData(true) fail, and handlers that depend on it then leave the document alone.
    DDV_MinMaxDouble(pDX, m_pTimeLimit, m_dTimeLimit, 0.01, 1000000.0);
    DDX_Check(pDX, m_pUsePreset, m_bUsePreset);
    if (pDX->m_bSaveAndValidate) {
        m_nSaveMode = RecGenCheckedIndex(m_pSave);
        m_nSweepMode = RecGenCheckedIndex(m_pSweep);
    } else {
        RecGenCheck(m_pSave, m_nSaveMode);
        RecGenCheck(m_pSweep, m_nSweepMode);
    }
}

void CAcqPropPageRecGen::InitFromDoc()
{
    m_bAutoLoadCheck = m_Doc.m_bAutoLoad;
    m_bUsePreset = m_Doc.m_bUsePresetName;
    m_nSweepMode = m_Doc.m_nSweepMode;
    m_nSaveMode = m_Doc.m_nSaveMode;
    m_dTimeLimit = m_Doc.m_dRecordSecs;
    m_bShowLatest = m_Doc.m_bShowLatestEpisode;
    UpdateData(false);
    // Set by hand, since DoDataExchange leaves this box out.
    m_pAutoLoad->setChecked(m_bAutoLoadCheck != 0);
    ShowAutoSaveName();
    // Comes last because the enabling rules read both the members just loaded and the document.
    EnableControls(true);
}

// Copies the page to the document only after the whole page has validated, then lets the button
// bar follow the save mode.
bool CAcqPropPageRecGen::Apply()
{
    if (!UpdateData(true)) return false;
    // Anything other than 0 or 1, including the -1 of a group without a checked button, is stored
    // as 2.
    m_Doc.m_nSweepMode = m_nSweepMode == 0 ? 0 : m_nSweepMode == 1 ? 1 : 2;
    // With no button checked, -1 becomes manual saving without appending.
    m_Doc.m_nSaveMode = std::max(m_nSaveMode, 0);
    // The append modes always load what they saved.
    m_Doc.m_bAutoLoad = m_nSaveMode == 1 || m_nSaveMode == 2 ? 1 : m_bAutoLoadCheck;
    m_Doc.m_bUsePresetName = m_bUsePreset;
    m_Doc.m_dRecordSecs = m_dTimeLimit;
    m_Doc.m_bShowLatestEpisode = m_bShowLatest;
    if (CAcqGenDlgBar* bar = m_View.GetDlgBar()) bar->UpdateControls();
    return true;
}

// The rules mix the document's modes with the page's members, so call this after Apply or
// InitFromDoc, when the two agree.
void CAcqPropPageRecGen::EnableControls(bool e)
{
    m_bControlsEnabled = e ? 1 : 0;
    for (QRadioButton* r : m_pSweep) r->setEnabled(e);
    for (QRadioButton* r : m_pSave) r->setEnabled(e);
    // A single sweep ends with the display, so the time fields apply only to refresh and scroll.
    const bool timed = e && m_Doc.m_nSweepMode != 0;
    m_pTimeLimit->setEnabled(timed);
    m_pTimeDone->setEnabled(timed);
    if (!timed) m_pTimeDone->clear();
    // Does not depend on e: in the append modes this box stays usable while the other controls are
    // greyed.
    m_pShowLatest->setEnabled(m_Doc.m_nSaveMode == 1 || m_Doc.m_nSaveMode == 2);
    // Free only in the modes without appending, because Apply forces auto-load on for modes 1 and
    // 2.
    m_pAutoLoad->setEnabled(e && (m_nSaveMode == 0 || m_nSaveMode == 3));
    // The automatic modes always use the pre-set name, so the box can be changed only in the
    // manual ones.
    m_pUsePreset->setEnabled(e && (m_nSaveMode == 0 || m_nSaveMode == 1));
    m_pSetName->setEnabled(e && m_Doc.m_bUsePresetName);
    m_pAutoName->setEnabled(e && m_Doc.m_bUsePresetName);
}

// A narrower update than EnableControls: it follows the global recording state and touches only
// the sweep controls. The time done stays enabled during a timed recording, while the limit is
// locked.
void CAcqPropPageRecGen::UpdateStateControls()
{
    const bool idle = g_eAcqState == eAcqIdle;
    m_pTimeLimit->setEnabled(m_Doc.m_nSweepMode != 0 && idle);
    m_pTimeDone->setEnabled(m_Doc.m_nSweepMode != 0);
    for (QRadioButton* r : m_pSweep) r->setEnabled(idle);
}

void CAcqPropPageRecGen::ShowAutoSaveName()
{
    m_pAutoName->setText(QString::fromStdString(GetPathFileName(m_Doc.m_strAutoSaveBase)));
}

void CAcqPropPageRecGen::ShowTimeLimit(double secs)
{
    m_dTimeLimit = secs;
    // Exchanges this one field, so edits pending in other controls are not overwritten. Neither
    // the range check nor the document is involved.
    RunDataExchange(this, false, [this](CDataExchange* pDX) { DDX_Text(pDX, m_pTimeLimit, m_dTimeLimit); });
}

void CAcqPropPageRecGen::OnSweepMode(int mode)
{
    (void)mode;
    // The mode argument is not needed, as Apply reads the checked button. Enabling follows because
    // the time fields depend on the mode just stored.
    if (Apply()) EnableControls(true);
}

void CAcqPropPageRecGen::OnSaveMode(int mode)
{
    // The manual modes need no file name, so they finish here and never call OnSetName. That is
    // what lets OnSetName call this method with 0 without looping.
    if (mode <= 1) {
        if (!Apply() || m_nSaveMode != mode) return;
        m_Doc.m_bUsePresetName = m_bUsePreset;
        m_Doc.m_bAutoLoad = mode == 0 ? m_bAutoLoadCheck : 1;
        m_pAutoLoad->setChecked(m_Doc.m_bAutoLoad != 0);
        // Mode 0 gives up the document being appended to, while mode 1 keeps it for further
        // recordings.
        if (mode == 0) m_Doc.SetAppendDoc(nullptr);
        EnableControls(true);
        return;
    }
    // A click on the automatic mode already in force would otherwise ask or warn about the name
    // again.
    if (m_Doc.m_nSaveMode == mode) return;
    // The mode is stored before the name is known, because OnSetName reports a missing name by
    // setting the document back to mode 0. For example, choosing mode 3 and giving no name leaves
    // 0, and the comparison below ends the switch.
    if (!Apply() || m_nSaveMode != mode) return;
    // Automatic saving needs the pre-set name, so its box is ticked on the user's behalf.
    m_bUsePreset = 1;
    UpdateData(false);
    m_Doc.m_bUsePresetName = 1;
    if (m_Doc.m_strAutoSaveBase.empty())
        OnSetName();
    else
        m_Doc.WarnOverwriteAutoSave();
    if (m_Doc.m_nSaveMode != mode) return;   // no name: back to manual saving
    // An automatic mode begins without a document to append to, so one left over from manual
    // appending is dropped.
    m_Doc.SetAppendDoc(nullptr);
    m_Doc.m_bAutoLoad = mode == 2 ? 1 : m_bAutoLoadCheck;
    m_pAutoLoad->setChecked(m_Doc.m_bAutoLoad != 0);
    EnableControls(true);
}

void CAcqPropPageRecGen::OnSetName()
{
    if (!m_Doc.SetAutoSaveFileName()) {
        // No name: manual saving without the pre-set name.
        m_nSaveMode = 0;
        // Moves the radio button to mode 0 before Apply, which reads the buttons back and would
        // otherwise store the old mode again.
        UpdateData(false);
        Apply();
        // Apply has already stored the mode; this call also drops the append document and restores
        // the user's auto-load choice.
        OnSaveMode(0);
        // The box is cleared in the member, the document and the control together, and the name
        // controls are then greyed to match.
        if (m_bUsePreset) {
            m_bUsePreset = 0;
            m_Doc.m_bUsePresetName = 0;
            m_pUsePreset->setChecked(false);
            EnableControls(true);
        }
    }
    ShowAutoSaveName();
    m_Doc.WarnOverwriteAutoSave();
}

void CAcqPropPageRecGen::OnUsePreset()
{
    // Reads just this box instead of calling UpdateData, so a bad time limit cannot block the
    // choice.
    m_bUsePreset = m_pUsePreset->isChecked() ? 1 : 0;
    m_Doc.m_bUsePresetName = m_bUsePreset;
    if (m_bUsePreset) {
        if (m_Doc.m_strAutoSaveBase.empty())
            OnSetName();
        else
            m_Doc.WarnOverwriteAutoSave();
    }
    // Runs last because OnSetName may have cleared the pre-set flag again, and the name controls
    // follow that flag.
    EnableControls(true);
}
