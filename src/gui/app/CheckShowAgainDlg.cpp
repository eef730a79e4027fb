#include "app/CheckShowAgainDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CCheckShowAgainDlg::CCheckShowAgainDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Dialog"));
    m_pText = new QLabel(this);
    m_pText->setWordWrap(true);
    m_pText->setMinimumSize(500, 160);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pCheck = new QCheckBox(tr("Do not show this message again"), this);
    m_pCheck->setToolTip(tr("Check this box to prevent the message showing again"));
    auto* box = new QDialogButtonBox(this);
    box->addButton(QDialogButtonBox::Ok);
    m_pCancel = box->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText, 1);
    layout->addWidget(m_pCheck);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CCheckShowAgainDlg::DoModal()
{
    m_pText->setText(m_Text);
    m_pCheck->setChecked(m_DontShowAgain != 0);
    setWindowTitle(m_Title);
    m_pCancel->setVisible(m_ShowCancel);
    const int result = exec();
    m_DontShowAgain = m_pCheck->isChecked() ? 1 : 0;
    return result;
}
