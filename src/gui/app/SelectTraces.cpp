#include "app/SelectTraces.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NumberLists.h"
#include "platform/Host.h"

CSelectTraces::CSelectTraces(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Select Axes"));
    m_pLabel = new QLabel(tr("Axes to select"), this);
    m_pEdit = new QLineEdit(this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setToolTip(tr("Accept dialog entries and activate process."));
    box->button(QDialogButtonBox::Cancel)->setToolTip(tr("Abandon dialog entries and return."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pLabel);
    layout->addWidget(m_pEdit);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &CSelectTraces::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CSelectTraces::accept()
{
    // A text that is no list of numbers is refused aloud (the list reader says why) and the list in
    // force shows again; an empty list selects none.
    std::vector<int> numbers;
    if (!ParseNumberList(numbers, m_pEdit->text().toStdString(), 1, 128, false)) {
        m_pEdit->setText(m_List);
        m_pEdit->setFocus(Qt::OtherFocusReason);
        m_pEdit->selectAll();
        return;
    }
    QDialog::accept();
}

int CSelectTraces::DoModal()
{
    if (m_TracesMode) {
        setWindowTitle(tr("Select traces"));
        m_pLabel->setText(tr("Traces to select"));
        m_pEdit->setToolTip(tr("Enter comma-, space- or hyphen-separated list of traces to process."));
    } else {
        m_pEdit->setToolTip(tr("Enter comma-, space- or hyphen-separated list of axes to process."));
    }
    m_pEdit->setText(m_List);
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (result == IDOK) m_List = m_pEdit->text();
    return result;
}
