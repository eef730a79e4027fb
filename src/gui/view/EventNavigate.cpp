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
    m_pChan = new CEventChanEdit(this);
    layout->addWidget(m_pChan);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Accept dialog entries and return."));
    AddToolTip(box->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
}

bool CEventNavigate::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    m_pChan->Init(m_Chan, true);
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
