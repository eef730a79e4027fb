#include "app/Output.h"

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

COutput::COutput(QWidget* parent) : CFixMinSizeDlg(parent)
{
    setWindowTitle(tr("Results"));
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pEdit->setToolTip(tr("Shows output."));
    m_pClose = new QPushButton(tr("Close"), this);
    m_pClose->setToolTip(tr("Close dialog."));
    auto* copy = new QPushButton(tr("Copy"), this);
    copy->setToolTip(tr("Copy text output to clipboard. If any selected text, copy then cancel selected text only."));
    m_pOK = new QPushButton(tr("OK"), this);
    m_pOK->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pOK);
    buttons->addWidget(m_pClose);
    buttons->addWidget(copy);
    buttons->addStretch();
    TabStops::AddControls(buttons, this, [this] { OnWider(); }, [this] { OnNarrower(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEdit, 1);
    layout->addLayout(buttons);
    resize(800, 300);
    connect(m_pOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this, &COutput::OnBnClickedCopy);
}

bool COutput::OnInitDialog()
{
    CFixMinSizeDlg::OnInitDialog();
    m_pEdit->setPlainText(QString(m_OutputText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (!m_Title.isEmpty()) setWindowTitle(m_Title);
    TabStops::Apply(m_pEdit, m_TabWidth);
    m_pEdit->setReadOnly(m_ReadOnly != 0);
    if (m_ShowOK) {
        m_pOK->show();
        m_pOK->setDefault(true);
        m_pClose->setText(tr("Cancel"));
    }
    return true;
}

int COutput::DoModal()
{
    const int result = exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    m_OutputText = m_pEdit->toPlainText();
    return result;
}

void COutput::AddText(const QString& text)
{
    m_OutputText += text;
    SetEditTextAtEnd(m_pEdit, m_OutputText);
}

void COutput::SetTabWidth(int width)
{
    m_TabWidth = width;
    TabStops::Apply(m_pEdit, width);
}

void COutput::OnWider() { SetTabWidth(TabStops::Wider(m_TabWidth)); }
void COutput::OnNarrower() { SetTabWidth(TabStops::Narrower(m_TabWidth)); }

void COutput::OnBnClickedCopy() { CopyEditTextToClipboard(m_pEdit); }
