/*
 * Runs a small floating window in which the user picks the region that its owner takes data from:
 * a mode, a start and duration, or a gate channel. The choices live in m_Settings, and a user
 * change that affects the region calls the owner's RetrieveData. SetMode and SetDataCount work the
 * other way, updating what is shown without asking for data. Closing is left to the owner too,
 * since reject only passes the request on.
 */
#include "graphs/AnalysisRgn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <cfloat>
#include <cmath>

#include "graphs/Base2EvChanAnalRgn.h"
#include "kit/DataExchange.h"
#include "kit/EventChanEdit.h"

// The owner is also the Qt parent, so it destroys this window along with itself. It must not be
// null, because m_pOwner is used without a check.
CAnalysisRgn::CAnalysisRgn(CBase2EvChanAnalRgn* owner) : CExTooltipDialog(owner), m_pOwner(owner)
{
    setWindowTitle(tr("Analysis Region"));
    setWindowFlags(Qt::Tool);
    // Showing the window leaves the keyboard focus where it was, so the user can carry on in the
    // owner.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* grid = new QGridLayout(this);
    m_pMode = new QComboBox(this);
    m_pMode->setObjectName(QStringLiteral("regionMode"));
    // The order of the names sets the mode numbers, since the combo index is stored as
    // m_Settings.mode and compared with kRegionUserTime and kRegionGate.
    for (const char* name : kAnalysisRegionModeNames) m_pMode->addItem(QString::fromLatin1(name));
    grid->addWidget(m_pMode, 0, 0, 1, 2);
    m_pStartLabel = new QLabel(tr("Start (ms)"), this);
    m_pStart = new QLineEdit(this);
    m_pStart->setObjectName(QStringLiteral("regionStart"));
    m_pDurLabel = new QLabel(tr("Dur (ms)"), this);
    m_pDur = new QLineEdit(this);
    m_pDur->setObjectName(QStringLiteral("regionDur"));
    grid->addWidget(m_pStartLabel, 1, 0);
    grid->addWidget(m_pStart, 1, 1);
    grid->addWidget(m_pDurLabel, 2, 0);
    grid->addWidget(m_pDur, 2, 1);
    m_pGateLabel = new QLabel(tr("n Gate"), this);
    m_pGate = new CEventChanEdit(this);
    m_pGate->setObjectName(QStringLiteral("gateChan"));
    m_pGateCount = new QLineEdit(this);
    m_pGateCount->setReadOnly(true);
    grid->addWidget(m_pGate, 3, 0);
    grid->addWidget(m_pGateLabel, 3, 1);
    grid->addWidget(m_pGateCount, 3, 2);
    grid->addWidget(new QLabel(tr("n Data"), this), 4, 0);
    m_pDataCount = new QLineEdit(this);
    m_pDataCount->setReadOnly(true);
    m_pDataCount->setObjectName(QStringLiteral("regionCount"));
    grid->addWidget(m_pDataCount, 4, 1);
    m_pMode->setCurrentIndex(m_Settings.mode);
    // Qt emits activated for a user's choice only, so setCurrentIndex here and in SetMode does not
    // start a gather.
    connect(m_pMode, QOverload<int>::of(&QComboBox::activated), this, &CAnalysisRgn::OnSelEndOkMode);
    connect(m_pStart, &QLineEdit::editingFinished, this, [this] { OnKillFocusTime(m_pStart, m_Settings.start); });
    connect(m_pDur, &QLineEdit::editingFinished, this, [this] { OnKillFocusTime(m_pDur, m_Settings.dur); });
}

bool CAnalysisRgn::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    AddToolTip(m_pMode, tr("Choose analysis region: whole file, visible screen, user time, gate channel"));
    AddToolTip(m_pStart, tr("Enter analysis start time."));
    AddToolTip(m_pDur, tr("Enter analysis end time."));
    AddToolTip(m_pGate, tr("Select the channel to act as a gate; analysis is restricted to times within events in this "
                           "channel."));
    AddToolTip(m_pGateCount, tr("Shows the number of events in the gate channel."));
    AddToolTip(m_pDataCount, tr("Number of XY points in analysis region"));
    m_pGate->AttachCountEdit(m_pGateCount);
    m_pGate->Init(m_Settings.gateChan, false);
    // Connected after Init, so setting the first channel cannot call RetrieveData while the dialog
    // is still being filled.
    connect(m_pGate, &CEventChanEdit::EventChanChanged, this, [this](int, int chan) {
        m_Settings.gateChan = chan;
        m_pOwner->RetrieveData();
    });
    UpdateData(false);
    ShowModeControls();
    return true;
}

void CAnalysisRgn::DoDataExchange(CDataExchange* pDX)
{
    CExTooltipDialog::DoDataExchange(pDX);
    DDX_Text(pDX, m_pStart, m_Settings.start);
    DDV_MinMaxFloat(pDX, m_pStart, m_Settings.start, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pDur, m_Settings.dur);
    DDV_MinMaxFloat(pDX, m_pDur, m_Settings.dur, 0.0f, FLT_MAX);
}

// Controls that do not belong to the mode are hidden, not greyed. Modes other than user time and
// gate show neither group, and the data count stays visible throughout.
void CAnalysisRgn::ShowModeControls()
{
    const bool user = m_Settings.mode == kRegionUserTime, gate = m_Settings.mode == kRegionGate;
    for (QWidget* w : {static_cast<QWidget*>(m_pStart), static_cast<QWidget*>(m_pDur),
                       static_cast<QWidget*>(m_pStartLabel), static_cast<QWidget*>(m_pDurLabel)})
        w->setVisible(user);
    m_pGate->ShowWindow(gate);
    m_pGateLabel->setVisible(gate);
    m_pGateCount->setVisible(gate);
}

// Changes the mode without gathering data, so a caller that needs fresh points must call
// RetrieveData itself. The mode is stored first because ShowModeControls reads it.
void CAnalysisRgn::SetMode(int mode)
{
    if (mode == m_Settings.mode) return;
    m_Settings.mode = mode;
    m_pMode->setCurrentIndex(mode);
    ShowModeControls();
}

void CAnalysisRgn::SetDataCount(int n) { m_pDataCount->setText(QString::number(n)); }

// The field refers to a member of m_Settings that UpdateData overwrites, so the old value has to
// be copied first. In user time, going from 100 to 100.5 gathers again, while leaving the edit at
// 100 does not. In the other modes the new time is only stored, ready for a later switch to user
// time.
void CAnalysisRgn::OnKillFocusTime(QLineEdit*, float& field)
{
    const float old = field;
    if (!UpdateData(true)) return;
    if (std::fabs(field - old) >= 1e-7f && m_Settings.mode == kRegionUserTime) m_pOwner->RetrieveData();
}

// Qt also emits activated when the current item is picked again; comparing with the old mode
// avoids a needless gather.
void CAnalysisRgn::OnSelEndOkMode(int index)
{
    const int old = m_Settings.mode;
    m_Settings.mode = index;
    if (index == old) return;
    ShowModeControls();
    m_pOwner->RetrieveData();
}

// The base reject is not called, so the window stays open until the owner acts. The queued call
// runs once control is back in the event loop, so the owner can close or delete this window
// without doing so from inside its own handler. With the owner as context, Qt drops the call if
// the owner is destroyed first.
void CAnalysisRgn::reject()
{
    // Esc, Cancel or the close box: the owner's toggle closes the chooser and gathers again.
    QMetaObject::invokeMethod(m_pOwner, [o = m_pOwner] { o->OnBnClickedSelectRegion(); }, Qt::QueuedConnection);
}
