/*
 * Shows the visibility of the first 26 event channels as check boxes, with their counts and labels
 * for reference. The constructor copies the flags from the document and accept() writes them back;
 * in between only the boxes change, so Cancel leaves the document untouched. Both use the document
 * pointer without a test, so it must not be null and must outlive the dialog.
 */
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
    // The 26 channels in two halves side by side (a to m, n to z), so that the window fits a low screen.
    constexpr int kRows = 13;
    // Each half takes three grid columns, so the second starts at column 3.
    for (int half = 0; half < 2; ++half) {
        grid->addWidget(new QLabel(tr("visible"), this), 0, half * 3);
        grid->addWidget(new QLabel(tr("n"), this), 0, half * 3 + 1);
        grid->addWidget(new QLabel(tr("label"), this), 0, half * 3 + 2);
    }
    for (int c = 0; c < 26; ++c) {
        m_pShown[std::size_t(c)] = new QCheckBox(QString(QChar('a' + c)), this);
        m_pShown[std::size_t(c)]->setChecked(doc->IsEventChanShown(c) != 0);
        auto* count = new QLineEdit(QString::number(doc->GetNumEvents(c)), this);
        auto* label = new QLineEdit(QString::fromStdString(doc->GetEventChanName(c)), this);
        count->setReadOnly(true);
        label->setReadOnly(true);
        // Row 0 holds the headings, hence the 1 added. Channel m (12) lands in row 13, column 0,
        // and n (13) in row 1, column 3; the integer division must come before the multiplication.
        const int row = c % kRows + 1, col = c / kRows * 3;
        grid->addWidget(m_pShown[std::size_t(c)], row, col);
        grid->addWidget(count, row, col + 1);
        grid->addWidget(label, row, col + 2);
    }
    auto* hideAll = new QPushButton(tr("Hide all"), this);
    auto* showAll = new QPushButton(tr("Show all"), this);
    grid->addWidget(hideAll, kRows + 1, 0);
    grid->addWidget(showAll, kRows + 1, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOkButton = box->button(QDialogButtonBox::Ok);
    grid->addWidget(box, kRows + 2, 0, 1, 6);
    connect(box, &QDialogButtonBox::accepted, this, &CShowHideEvents::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CShowHideEvents::reject);
    connect(hideAll, &QPushButton::clicked, this, [this] {
        // This only clears the ticks; the channels themselves are hidden on OK.
        for (QCheckBox* b : m_pShown) b->setChecked(false);
    });
    connect(showAll, &QPushButton::clicked, this, [this] {
        for (QCheckBox* b : m_pShown) b->setChecked(true);
    });
}

void CShowHideEvents::accept()
{
    // All 26 flags are written, changed or not.
    for (int c = 0; c < 26; ++c) m_pDoc->SetEventChanShown(c, m_pShown[std::size_t(c)]->isChecked() ? 1 : 0);
    CExTooltipDialog::accept();
}
