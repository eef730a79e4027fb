/*
 * Lays out a dialog around one text box and carries a comment between that box and m_Comment.
 * OnInitDialog applies what the caller set after construction and loads the box through
 * DoDataExchange, which also takes the text back when the exchange saves. The opening text is held
 * separately in m_Given, so typing in the box does not change what Copy yields.
 */
#include "kit/FileComment.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "kit/NonSelEdit.h"

CFileComment::CFileComment(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Comment"));
    setSizeGripEnabled(true);
    m_pEdit = new CNonSelEdit(this);
    m_pEdit->setObjectName(QStringLiteral("comment"));
    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    m_pCopy = new QPushButton(tr("Copy"), this);
    // Qt makes push buttons in a dialog auto-default, which would let Enter press one of them.
    for (QPushButton* b : {ok, cancel, m_pCopy}) b->setAutoDefault(false);
    AddToolTip(ok, tr("Accept dialog entries and return."));
    AddToolTip(cancel, tr("Abandon dialog entries and return."));
    AddToolTip(m_pCopy, tr("Copy the comment to the clipboard as text"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_pCopy);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEdit, 1);
    layout->addLayout(buttons);
    resize(460, 240);
    connect(ok, &QPushButton::clicked, this, &CFileComment::accept);
    connect(cancel, &QPushButton::clicked, this, &CFileComment::reject);
    connect(m_pCopy, &QPushButton::clicked, this, &CFileComment::OnBnClickedCopy);
}

bool CFileComment::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    setWindowTitle(m_WindowTitle);
    m_Given = m_Comment;
    m_pEdit->setReadOnly(m_ReadOnly);
    // Loads the text before the cursor is moved below, as the end position depends on the text in
    // the box.
    UpdateData(false);
    QTextCursor c = m_pEdit->textCursor();
    c.movePosition(QTextCursor::End);   // nothing selected
    m_pEdit->setTextCursor(c);
    return true;
}

void CFileComment::DoDataExchange(CDataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate)
        m_Comment = m_pEdit->GetWindowText();
    else
        m_pEdit->SetWindowText(m_Comment);
}

void CFileComment::OnBnClickedCopy() { QApplication::clipboard()->setText(m_Given); }
