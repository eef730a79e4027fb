#include "view/GetTagLabel.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CGetTagLabel::CGetTagLabel(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Label"));
    setObjectName(QStringLiteral("CGetTagLabel"));
    auto* layout = new QVBoxLayout(this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setMaxLength(25);
    m_pEdit->setToolTip(QStringLiteral("Edit tag label."));
    layout->addWidget(m_pEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Accept dialog entries and activate process."));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Abandon dialog entries and return."));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGetTagLabel::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGetTagLabel::reject);
}

int CGetTagLabel::DoModal()
{
    m_pEdit->setText(m_Label);
    m_pEdit->selectAll();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CGetTagLabel::accept()
{
    m_Label = m_pEdit->text();
    QDialog::accept();
}
