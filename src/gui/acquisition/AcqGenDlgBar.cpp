#include "acquisition/AcqGenDlgBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqState.h"
#include "acquisition/AcqView.h"

CAcqGenDlgBar::CAcqGenDlgBar(CAcqView& view, QWidget* parent) : QWidget(parent), m_View(view)
{
    setObjectName(QStringLiteral("CAcqGenDlgBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    const auto add = [&](int id, QWidget* w, const char* tip, bool visible) {
        w->setObjectName(QString::number(id));
        if (tip) w->setToolTip(QString::fromUtf8(tip));
        w->setVisible(visible);
        m_Controls[id] = w;
        row->addWidget(w);
        return w;
    };
    const auto button = [&](int id, const char* caption, const char* tip, bool visible) {
        return static_cast<QPushButton*>(add(id, new QPushButton(QString::fromUtf8(caption), this), tip, visible));
    };
    // Arm shares Start's place, the Save push button the Save menu's.
    QPushButton* arm = button(IDC_ARM, "Arm", "Arm/disarm external trigger.", false);
    QPushButton* start = button(IDC_START, "Start", "Start recording (abandon any unsaved data).", true);
    QPushButton* stop = button(IDC_STOP, "Stop", "Stop recording.", true);
    add(IDC_PERCENT, new QLabel(QStringLiteral("%"), this), nullptr, false);
    add(IDC_BLANK, new QLabel(this), nullptr, false);
    m_pSaveMenu = new QToolButton(this);
    m_pSaveMenu->setText(QStringLiteral("Save"));
    m_pSaveMenu->setPopupMode(QToolButton::MenuButtonPopup);
    m_pMenu = new QMenu(m_pSaveMenu);
    QAction* all = m_pMenu->addAction(QStringLiteral("Save all"));
    QAction* visible = m_pMenu->addAction(QStringLiteral("Save visible"));
    m_pSaveMenu->setMenu(m_pMenu);
    add(IDC_SAVE_MENU, m_pSaveMenu,
        "Save recorded data: whole file (default) or just visible screen (drop-down choice).", true);
    QPushButton* save = button(IDC_SAVE, "Save", "Save or append recorded data.", false);
    m_pPause = new QCheckBox(QStringLiteral("Pause"), this);
    add(IDC_PAUSE, m_pPause,
        "Check to pause the display update so data can be reviewed; recording continuous in the background.", true);
    QPushButton* monitor = button(
        IDC_MONITOR, "Monitor",
        "Monitor data without recording anything. Cannot review or save. Use for setup or long-term background demo.",
        true);
    QPushButton* clear = button(IDC_CLEAR, "Clear", nullptr, false);
    QPushButton* done = button(IDC_DONE, "Done", "Finish appending: new data will be saved to a new file.", false);
    add(IDC_SEQ_LABEL, new QLabel(QStringLiteral("Sequence count:"), this), nullptr, false);
    add(IDC_SEQ_COUNT, new QLabel(QStringLiteral("0"), this), nullptr, false);
    add(IDC_MSG, new QLabel(QStringLiteral("msg"), this), nullptr, false);
    button(IDC_PLAY, "Play", nullptr, false);
    row->addStretch(1);
    (void)arm;   // armed recordings belong to the board views, which connect it

    connect(start, &QPushButton::clicked, this, [this] { m_View.StartRecording(false); });
    connect(monitor, &QPushButton::clicked, this, [this] { m_View.StartRecording(true); });
    connect(stop, &QPushButton::clicked, this, [this] { m_View.StopRecording(); });
    connect(clear, &QPushButton::clicked, this, [this] {
        if (g_eAcqState == eAcqIdle) m_View.ClearAcquiredData();
    });
    connect(m_pPause, &QCheckBox::clicked, this, [this] {
        m_View.OnCommand(CAcqView::kPauseCommand);
        RefreshState();
    });
    connect(m_pSaveMenu, &QToolButton::clicked, this, [this] { m_View.SaveFromBar(kSaveAllCommand); });
    connect(all, &QAction::triggered, this, [this] { m_View.SaveFromBar(kSaveAllCommand); });
    connect(visible, &QAction::triggered, this, [this] { m_View.SaveFromBar(kSaveVisibleCommand); });
    connect(save, &QPushButton::clicked, this, [this] { m_View.SaveFromBar(kSaveAllCommand); });
    connect(done, &QPushButton::clicked, this, [this] {
        m_View.GetAcqDocument().SetAppendDoc(nullptr);
        RefreshState();
    });
    RefreshState();
}

QWidget* CAcqGenDlgBar::Control(int id) const
{
    const auto it = m_Controls.find(id);
    return it == m_Controls.end() ? nullptr : it->second;
}

void CAcqGenDlgBar::SetArmText(const QString& text)
{
    if (auto* arm = qobject_cast<QPushButton*>(Control(IDC_ARM))) arm->setText(text);
}

void CAcqGenDlgBar::RefreshState()
{
    CCmdState s;
    m_View.GetCommandState(CAcqView::kPauseCommand, s);
    m_pPause->setChecked(s.checked);
    m_pPause->setEnabled(s.enabled);
    const CAcqDoc& doc = m_View.GetAcqDocument();
    const int state = g_eAcqState;
    const bool idle = state == eAcqIdle, recorded = doc.HasFramesToSave();
    const auto enable = [this](int id, bool on) {
        if (QWidget* w = Control(id)) w->setEnabled(on);
    };
    switch (doc.m_eInterface) {
    case eIfDTGeneral:
        enable(IDC_START, idle);
        enable(IDC_STOP, !idle && state != eAcqArmed);
        enable(IDC_ARM, idle || state == eAcqArmed);
        enable(IDC_MONITOR, idle);
        enable(IDC_SAVE_MENU, idle && recorded);
        enable(IDC_SAVE, idle && recorded);
        enable(IDC_DONE, true);
        break;
    case eIfMicrophone:
    case eIfArduino:
        enable(IDC_START, idle);
        enable(IDC_STOP, !idle);
        enable(IDC_MONITOR, idle);
        for (const int id : {IDC_CLEAR, IDC_PLAY, IDC_SAVE_MENU, IDC_SAVE}) enable(id, idle && recorded);
        break;
    default: break;
    }
}

void CAcqGenDlgBar::UpdateControls()
{
    const CAcqDoc& doc = m_View.GetAcqDocument();
    const int s = doc.m_nSaveMode, t = doc.m_nTrigMode;
    const auto show = [this](int id, bool on) {
        if (QWidget* w = Control(id)) w->setVisible(on);
    };
    switch (doc.m_eInterface) {
    case eIfMicrophone:
    case eIfDTGeneral:
        show(IDC_SAVE_MENU, s == 0);
        show(IDC_SAVE, s == 1);
        show(IDC_DONE, (s == 1 || s == 2) && t != 1);
        show(IDC_MSG, s == 1 || s == 2 || t == 1);
        // A monitor run belongs to a manual save of a manual single shot.
        show(IDC_MONITOR, s == 0 && t == 0);
        show(IDC_ARM, t == 2);
        show(IDC_START, t != 2);
        show(IDC_PERCENT, false);
        show(IDC_BLANK, false);
        // The stimulus sequence count, while a pulse of an output in use steps.
        show(IDC_SEQ_LABEL, doc.IsAnyPulseSequenced());
        show(IDC_SEQ_COUNT, doc.IsAnyPulseSequenced());
        break;
    case eIfDTRefrManual:
    case eIfDTRefrAuto:
        for (const int id :
             {IDC_ARM, IDC_CLEAR, IDC_PAUSE, IDC_SAVE_MENU, IDC_SEQ_COUNT, IDC_SEQ_LABEL, IDC_PERCENT, IDC_BLANK})
            show(id, false);
        for (const int id : {IDC_START, IDC_STOP, IDC_SAVE, IDC_MONITOR, IDC_DONE}) show(id, true);
        break;
    default: break;
    }
    RefreshState();
}
