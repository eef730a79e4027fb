/*
 * Two parallel rows of controls, one for gaps and one for valid data, edit the dialog's own
 * m_Settings. OnInitDialog points the channel edits at the stored channels and then fills the
 * check boxes through DoDataExchange, which also carries the values back. OK takes the same path
 * in reverse: accept() pulls the controls into m_Settings, tests the combination there, and passes
 * control to CBatchBaseDlg::accept() only if it makes sense.
 */
#include "events/edit/MarkGapsNoGaps.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/DataExchange.h"
#include "kit/EventChanEdit.h"
#include "platform/Host.h"

// m_Settings is a member, so it is constructed after the base class that receives it here. The
// base constructor may keep the reference but must not read the settings yet.
CMarkGapsNoGaps::CMarkGapsNoGaps(QWidget* parent) : CBatchBaseDlg(m_Settings, parent)
{
    setWindowTitle(QStringLiteral("Mark Data Gaps/No Gaps"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pGaps = new QCheckBox(QStringLiteral("Gaps"), this);
    m_pGapsChan = new CEventChanEdit(this);
    m_pGapsCount = new QLabel(this);
    m_pNoGaps = new QCheckBox(QStringLiteral("No gaps"), this);
    m_pNoGapsChan = new CEventChanEdit(this);
    m_pNoGapsCount = new QLabel(this);
    grid->addWidget(m_pGaps, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Event channel"), this), 0, 1);
    grid->addWidget(m_pGapsChan, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("n"), this), 0, 3);
    grid->addWidget(m_pGapsCount, 0, 4);
    grid->addWidget(m_pNoGaps, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Event channel"), this), 1, 1);
    grid->addWidget(m_pNoGapsChan, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("n"), this), 1, 3);
    grid->addWidget(m_pNoGapsCount, 1, 4);
    layout->addLayout(grid);
    layout->addLayout(CreateBatchButtonRow());
}

bool CMarkGapsNoGaps::OnInitDialog()
{
    CBatchBaseDlg::OnInitDialog();
    m_pGapsChan->AttachCountEdit(m_pGapsCount);
    m_pGapsChan->Init(m_Settings.m_GapsChan, false);
    m_pNoGapsChan->AttachCountEdit(m_pNoGapsCount);
    m_pNoGapsChan->Init(m_Settings.m_NoGapsChan, false);
    AddToolTip(m_pGaps, QStringLiteral("Mark each stretch where a trace has a gap with an event."));
    AddToolTip(m_pNoGaps, QStringLiteral("Mark each stretch where every trace holds valid data with an event."));
    AddToolTip(m_pGapsChan, QStringLiteral("Event channel to receive the gap events (its events are replaced)."));
    AddToolTip(m_pNoGapsChan, QStringLiteral("Event channel to receive the valid-data events (its events are replaced)."));
    UpdateData(false);
    LoadPendingConfig();
    return true;
}

void CMarkGapsNoGaps::DoDataExchange(CDataExchange* pDX)
{
    CBatchBaseDlg::DoDataExchange(pDX);
    DDX_Check(pDX, m_pGaps, m_Settings.m_Gaps);
    DDX_Check(pDX, m_pNoGaps, m_Settings.m_NoGaps);
    // The channel edits have no DDX call, so their values are copied by hand in both directions.
    if (pDX->m_bSaveAndValidate) {
        m_Settings.m_GapsChan = m_pGapsChan->GetChan();
        m_Settings.m_NoGapsChan = m_pNoGapsChan->GetChan();
        return;
    }
    // A channel is set only where it differs. On opening, Init has just put the same channels in
    // the edits, so this refresh leaves them alone.
    if (m_pGapsChan->GetChan() != m_Settings.m_GapsChan) m_pGapsChan->SetChan(m_Settings.m_GapsChan, false);
    if (m_pNoGapsChan->GetChan() != m_Settings.m_NoGapsChan) m_pNoGapsChan->SetChan(m_Settings.m_NoGapsChan, false);
}

void CMarkGapsNoGaps::accept()
{
    if (!UpdateData(true)) return;
    // The tests read m_Settings, which UpdateData has just filled. A refused OK therefore keeps
    // the new values and leaves the dialog open.
    if (!m_Settings.m_Gaps && !m_Settings.m_NoGaps) {
        Host().MessageBox("Choose the gaps, the valid data or both to mark.", MB_ICONEXCLAMATION);
        return;
    }
    // Marking replaces the events of the receiving channel, so two results in one channel would
    // not both survive. Equal channels matter only when both boxes are ticked; with gaps alone,
    // both edits may show the same channel.
    if (m_Settings.m_Gaps && m_Settings.m_NoGaps && m_Settings.m_GapsChan == m_Settings.m_NoGapsChan) {
        Host().MessageBox("Gaps and valid data must be marked in two different event channels.", MB_ICONEXCLAMATION);
        return;
    }
    CBatchBaseDlg::accept();
}
