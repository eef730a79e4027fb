/*
 * Builds the controls common to the recording pages and moves their values between widgets,
 * members and document. Loading goes from document to members (LoadCommon) and then to widgets
 * (UpdateData(false)); applying runs the other way, with UpdateData(true) before ApplyCommon. The
 * controls call the virtual Apply and UpdateStateControls, so a derived page's versions run on a
 * click. The scope box alone goes to the view and is not stored in the document.
 */
#include "acquisition/arduino/AcqPropPageRecCommon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqState.h"
#include "acquisition/AcqView.h"
#include "kit/DataExchange.h"
#include "kit/DlgItem.h"

CAcqPropPageRecCommon::CAcqPropPageRecCommon(CAcqView& view, const QString& note, QWidget* parent)
    : CAcqPropPageBase(QStringLiteral("Recording"), parent), m_View(view), m_Doc(view.GetAcqDocument())
{
    auto* column = new QVBoxLayout(this);
    auto* sweepBox = new QGroupBox(QStringLiteral("Sweep"), this);
    auto* sweepColumn = new QVBoxLayout(sweepBox);
    const std::array<const char*, 3> names = {"Single sweep", "Refresh", "Scroll"};
    const std::array<int, 3> ids = {IDC_SINGLE, IDC_REFRESH, IDC_SCROLL};
    const std::array<const char*, 3> tips = {
        "Record a single sweep of data.", "Record up to the time limit, erasing the screen after each sweep.",
        "Record up to the time limit, scrolling the screen as new data are acquired."};
    auto* group = new QButtonGroup(this);
    // The position in these arrays is the sweep mode itself: 0 single sweep, 1 refresh, 2 scroll.
    // DoDataExchange relies on the same order.
    for (std::size_t i = 0; i < 3; ++i) {
        m_pSweep[i] = new QRadioButton(QString::fromUtf8(names[i]), sweepBox);
        m_pSweep[i]->setObjectName(QString::number(ids[i]));
        AddToolTip(m_pSweep[i], QString::fromUtf8(tips[i]));
        group->addButton(m_pSweep[i], int(i));
        sweepColumn->addWidget(m_pSweep[i]);
        // The state update follows because the chosen mode decides whether the time limit and time
        // done fields are enabled.
        connect(m_pSweep[i], &QRadioButton::clicked, this, [this] {
            if (Apply()) UpdateStateControls();
        });
    }
    column->addWidget(sweepBox);
    auto* form = new QFormLayout;
    m_pTimeLimit = new QLineEdit(this);
    m_pTimeLimit->setObjectName(QString::number(IDC_TIME_LIMIT));
    AddToolTip(m_pTimeLimit, QStringLiteral("Set the maximum time that will be recorded."));
    form->addRow(QStringLiteral("Time limit (s)"), m_pTimeLimit);
    m_pTimeDone = new QLineEdit(this);
    m_pTimeDone->setObjectName(QString::number(IDC_TIME_DONE));
    m_pTimeDone->setReadOnly(true);
    AddToolTip(m_pTimeDone, QStringLiteral("Shows elapsed recording time."));
    form->addRow(QStringLiteral("Time done (s)"), m_pTimeDone);
    column->addLayout(form);
    connect(m_pTimeLimit, &QLineEdit::editingFinished, this, [this] {
        if (Apply()) UpdateStateControls();
    });
    m_pTrigScope = new QCheckBox(QStringLiteral("Show triggered Scope"), this);
    m_pTrigScope->setObjectName(QString::number(IDC_TRIG_SCOPE));
    AddToolTip(m_pTrigScope,
               QStringLiteral("Show a scope display, with auto-trigger or trigger from user-set data threshold."));
    column->addWidget(m_pTrigScope);
    // ApplyCommon does not carry this box, so the click exchanges the page's values and tells the
    // view directly.
    connect(m_pTrigScope, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        m_View.ShowScopeDlg(m_bTrigScope != 0);
    });
    m_pAutoLoad = new QCheckBox(QStringLiteral("Auto-load"), this);
    m_pAutoLoad->setObjectName(QString::number(IDC_AUTO_LOAD));
    AddToolTip(m_pAutoLoad, QStringLiteral("Automatically load a saved file and make it appear in the active view."));
    column->addWidget(m_pAutoLoad);
    connect(m_pAutoLoad, &QCheckBox::clicked, this, [this] {
        if (Apply()) UpdateStateControls();
    });
    // Reserved here, between the shared boxes and the note, because a derived constructor runs
    // after this one and could otherwise only append below the stretch.
    m_pExtra = new QVBoxLayout;
    column->addLayout(m_pExtra);
    auto* text = new QLabel(note, this);
    text->setWordWrap(true);
    column->addWidget(text);
    m_pMonitorMode = new QLabel(QStringLiteral("MONITOR MODE"), this);
    m_pMonitorMode->setObjectName(QString::number(IDC_MONITOR_MODE));
    m_pMonitorMode->setVisible(false);
    column->addWidget(m_pMonitorMode);
    column->addStretch(1);
}

// Runs in both directions: with m_bSaveAndValidate set the widgets fill the members, otherwise the
// members fill the widgets.
void CAcqPropPageRecCommon::DoDataExchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) {
        m_nSweepMode = m_pSweep[0]->isChecked() ? 0 : m_pSweep[1]->isChecked() ? 1 : 2;
    } else {
        // The clamp keeps the index inside the three buttons, so a stored mode of 7 checks the
        // third. setChecked does not emit clicked, so loading does not trigger an Apply.
        m_pSweep[std::size_t(std::clamp(m_nSweepMode, 0, 2))]->setChecked(true);
    }
    DDX_Text(pDX, m_pTimeLimit, m_dTimeLimit);
    DDV_MinMaxDouble(pDX, m_pTimeLimit, m_dTimeLimit, 0.01, 1000000.0);
    DDX_Check(pDX, m_pTrigScope, m_bTrigScope);
    DDX_Check(pDX, m_pAutoLoad, m_bAutoLoadCheck);
}

// Fills the members only; the widgets show the old values until UpdateData(false) is called.
void CAcqPropPageRecCommon::LoadCommon()
{
    m_dTimeLimit = m_Doc.m_dRecordSecs;
    m_nSweepMode = m_Doc.m_nSweepMode;
    m_bAutoLoadCheck = m_Doc.m_bAutoLoad;
}

// Call it only after UpdateData(true) has succeeded, or the document receives the members'
// previous values instead of what the page shows.
void CAcqPropPageRecCommon::ApplyCommon()
{
    m_Doc.m_dRecordSecs = m_dTimeLimit;
    m_Doc.m_nSweepMode = m_nSweepMode == 0 ? 0 : m_nSweepMode == 1 ? 1 : 2;
    m_Doc.m_bAutoLoad = m_bAutoLoadCheck;
}

bool CAcqPropPageRecCommon::Apply()
{
    if (!UpdateData(true)) return false;
    ApplyCommon();
    return true;
}

// The members are loaded first because both the exchange and the state update read m_nSweepMode.
void CAcqPropPageRecCommon::InitFromDoc()
{
    LoadCommon();
    UpdateData(false);
    UpdateStateControls();
}

// The time limit needs two conditions: idle, and a mode other than single sweep. Time done depends
// on the mode alone, so it stays enabled while a refresh or scroll recording runs.
void CAcqPropPageRecCommon::UpdateStateControls()
{
    const bool idle = g_eAcqState == eAcqIdle;
    m_pTimeLimit->setEnabled(m_nSweepMode != 0 && idle);
    m_pTimeDone->setEnabled(m_nSweepMode != 0);
    for (QRadioButton* r : m_pSweep) r->setEnabled(idle);
    m_pMonitorMode->setVisible(g_eAcqState == eAcqMonitor);
}

// Changes the member along with the box, so the two agree without an exchange. setChecked does not
// emit clicked, so the view is not asked to switch the scope a second time.
void CAcqPropPageRecCommon::ScopeClosed()
{
    m_bTrigScope = 0;
    m_pTrigScope->setChecked(false);
}

// Exchanges this one field instead of the whole page, so the other controls keep what they show.
// The member is set as well, since a later UpdateData(false) would otherwise bring back the old
// limit. The document is not written.
void CAcqPropPageRecCommon::ShowTimeLimit(double secs)
{
    m_dTimeLimit = secs;
    RunDataExchange(this, false, [this](CDataExchange* pDX) { DDX_Text(pDX, m_pTimeLimit, m_dTimeLimit); });
}

void CAcqPropPageRecCommon::ShowTimeDone(int seconds)
{
    SafeSetDlgItemInt(m_pTimeDone, seconds);
}
