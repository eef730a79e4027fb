#include "events/edit/ShowHideEvents.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "doc/DataDoc.h"

CShowHideEvents::CShowHideEvents(CDataDoc* doc, QWidget* parent) : CExTooltipDialog(parent), m_pDoc(doc)
{
    setWindowTitle(tr("Hide/Show Events"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("visible"), this), 0, 0);
    grid->addWidget(new QLabel(tr("n"), this), 0, 1);
    grid->addWidget(new QLabel(tr("label"), this), 0, 2);
    for (int c = 0; c < 26; ++c) {
        m_pShown[std::size_t(c)] = new QCheckBox(QString(QChar('a' + c)), this);
        m_pShown[std::size_t(c)]->setChecked(doc->IsEventChanShown(c) != 0);
        auto* count = new QLineEdit(QString::number(doc->GetNumEvents(c)), this);
        auto* label = new QLineEdit(QString::fromStdString(doc->GetEventChanName(c)), this);
        count->setReadOnly(true);
        label->setReadOnly(true);
        grid->addWidget(m_pShown[std::size_t(c)], c + 1, 0);
        grid->addWidget(count, c + 1, 1);
        grid->addWidget(label, c + 1, 2);
    }
    auto* hideAll = new QPushButton(tr("Hide all"), this);
    auto* showAll = new QPushButton(tr("Show all"), this);
    grid->addWidget(hideAll, 27, 0);
    grid->addWidget(showAll, 27, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOkButton = box->button(QDialogButtonBox::Ok);
    grid->addWidget(box, 28, 0, 1, 3);
    connect(box, &QDialogButtonBox::accepted, this, &CShowHideEvents::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CShowHideEvents::reject);
    connect(hideAll, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : m_pShown) b->setChecked(false);
    });
    connect(showAll, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : m_pShown) b->setChecked(true);
    });
}

void CShowHideEvents::accept()
{
    for (int c = 0; c < 26; ++c) m_pDoc->SetEventChanShown(c, m_pShown[std::size_t(c)]->isChecked() ? 1 : 0);
    CExTooltipDialog::accept();
}
