#include "view/EventNavigate.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/EventChanEdit.h"

CEventNavigate::CEventNavigate(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Event Navigation"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        tr("Select the event channel you will navigate to when pressing ctrl e or alt e.\nBlank means any channel."),
        this));
    // The channel with its event count and label beside it.
    auto* row = new QGridLayout;
    m_pChan = new CEventChanEdit(this);
    m_pChan->SetDlgCtrlID(1849);
    m_pCount = new CEditEnter(this);
    m_pCount->setReadOnly(true);
    m_pLabel = new CEditEnter(this);
    m_pLabel->setReadOnly(true);
    row->addWidget(new QLabel(tr("Channel"), this), 0, 0);
    row->addWidget(m_pChan, 0, 1);
    row->addWidget(new QLabel(tr("n"), this), 0, 2);
    row->addWidget(m_pCount, 0, 3);
    row->addWidget(new QLabel(tr("Label"), this), 1, 0);
    row->addWidget(m_pLabel, 1, 1, 1, 3);
    layout->addLayout(row);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Accept dialog entries and activate process."));
    AddToolTip(box->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
    AddToolTip(m_pChan, tr("Navigate to next/previous event in this channel. Blank means any channel."));
}

bool CEventNavigate::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_pChan->Init(m_Chan, true);
    m_pChan->AttachCountEdit(m_pCount);
    m_pChan->AttachNameItem(m_pLabel);
    m_pChan->SetChan(m_Chan, false);   // the count and label follow the channel shown
    return true;
}

void CEventNavigate::DoDataExchange(CDataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate) {
        m_pChan->SetChan(m_Chan, false);
        return;
    }
    if (m_pChan->text().trimmed().isEmpty())
        m_Chan = -1;
    else
        m_Chan = m_pChan->GetChan();
}
