#include "app/History.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/TabStops.h"
#include "platform/Host.h"

CHistory::CHistory(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Edit and Transform History"));
    setSizeGripEnabled(true);
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setToolTip(tr("Shows history of edits and transforms applied to this file"));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setToolTip(tr("Accept dialog entries and return."));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setToolTip(tr("Abandon dialog entries and return."));
    auto* copy = new QPushButton(tr("Copy"), this);
    copy->setToolTip(tr("Copy the history to the clipboard as text"));
    auto* del = new QPushButton(tr("Del"), this);
    del->setToolTip(tr("Clear the selected history text. Clear all if none selected."));
    for (QPushButton* b : {ok, cancel, copy, del}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(copy);
    buttons->addWidget(del);
    buttons->addStretch();
    TabStops::AddControls(buttons, this, [this] { OnWider(); }, [this] { OnNarrower(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEdit, 1);
    layout->addLayout(buttons);
    resize(560, 300);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this, &CHistory::OnBnClickedCopy);
    connect(del, &QPushButton::clicked, this, &CHistory::OnBnClickedDel);
}

int CHistory::DoModal()
{
    m_pEdit->setPlainText(m_History);
    QTextCursor c = m_pEdit->textCursor();
    c.movePosition(QTextCursor::End);   // no text selected
    m_pEdit->setTextCursor(c);
    TabStops::Apply(m_pEdit, m_TabWidth);
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    if (result == IDOK) m_History = m_pEdit->toPlainText();
    return result;
}

void CHistory::OnBnClickedDel()
{
    QTextCursor c = m_pEdit->textCursor();
    if (c.hasSelection()) {
        c.removeSelectedText();
        m_pEdit->setTextCursor(c);
    } else {
        m_pEdit->clear();
    }
}

void CHistory::OnBnClickedCopy() { CopyEditTextToClipboard(m_pEdit); }

void CHistory::OnWider()
{
    m_TabWidth = TabStops::Wider(m_TabWidth);
    TabStops::Apply(m_pEdit, m_TabWidth);
}

void CHistory::OnNarrower()
{
    m_TabWidth = TabStops::Narrower(m_TabWidth);
    TabStops::Apply(m_pEdit, m_TabWidth);
}
