/*
 * Carries a channel choice from CurrentEventChan into an edit and back. SetPrompt and SetCount
 * only store their values, which OnInitDialog puts in the controls, so they must be called before
 * the dialog is shown. Cancel leaves CurrentEventChan as it was.
 */
#include "events/edit/SetEvChan.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"

CSetEvChan::CSetEvChan(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Set Event Channel"));
    m_pPrompt = new QLabel(this);
    m_pPrompt->setWordWrap(true);
    m_pChan = new CEventChanEdit(this);
    m_pChan->setObjectName(QStringLiteral("channel"));
    m_pCount = new CEditEnter(this);
    m_pCount->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(tr("Event channel"), m_pChan);
    form->addRow(tr("Count"), m_pCount);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Accept dialog entries and return."));
    AddToolTip(box->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPrompt);
    layout->addLayout(form);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &CSetEvChan::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CSetEvChan::reject);
}

bool CSetEvChan::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_pPrompt->setText(m_Prompt);
    m_pChan->Init(CurrentEventChan, false);
    // kNoCount is the lowest int, so a given count of 0 is still displayed as a count. A given
    // count stays fixed while the user changes the channel.
    if (m_Count != kNoCount)
        m_pCount->setText(QString::number(m_Count));
    else
        m_pChan->AttachCountEdit(m_pCount);   // follows the chosen channel
    return true;
}

void CSetEvChan::accept()
{
    // Returning here keeps the dialog open and CurrentEventChan unchanged.
    if (CEditEnter::HasPendingRefusal(this)) return;   // the message of a refused entry is still to come
    CurrentEventChan = m_pChan->GetChan();
    CExTooltipDialog::accept();
}
