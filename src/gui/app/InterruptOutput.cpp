#include "app/InterruptOutput.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cstdarg>
#include <cstdio>

#include "kit/TabStops.h"

CInterruptOutput::CInterruptOutput(QWidget* owner) : CResizableDlg(owner)
{
    if (!owner) return;
    setWindowTitle(tr("Progress"));
    setWindowModality(Qt::WindowModal);
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setReadOnly(true);
    m_pClose = new QPushButton(tr("Close"), this);
    m_pClose->setDefault(true);
    m_pClose->hide();
    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pSkip = new QPushButton(tr("Skip"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pClose);
    buttons->addWidget(m_pCancel);
    buttons->addWidget(m_pSkip);
    buttons->addStretch();
    TabStops::AddControls(buttons, this, [this] { OnWider(); }, [this] { OnNarrower(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEdit, 1);
    layout->addLayout(buttons);
    resize(620, 300);
    connect(m_pClose, &QPushButton::clicked, this, &CInterruptOutput::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &CInterruptOutput::OnBnClickedCancel);
    connect(m_pSkip, &QPushButton::clicked, this, &CInterruptOutput::OnBnClickedSkip);
    TabStops::Apply(m_pEdit, m_TabWidth);
    m_bCreated = true;
    show();
}

CInterruptOutput::~CInterruptOutput() { Finish(); }

void CInterruptOutput::AddText(const QString& text)
{
    m_LogText += text;
    if (!m_bCreated) return;
    SetEditTextAtEnd(m_pEdit, m_LogText);
}

void CInterruptOutput::AddTextF(const char* format, ...)
{
    char buf[999];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    AddText(QString::fromUtf8(buf));
}

void CInterruptOutput::Pump()
{
    if (m_bCreated) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool CInterruptOutput::CheckInterrupt()
{
    Pump();
    return m_bCancel;
}

int CInterruptOutput::CheckSkipOrCancel()
{
    Pump();
    if (m_bSkip) {
        m_bSkip = false;
        return 1;
    }
    if (m_bCancel) {
        m_bCancel = false;
        return 2;
    }
    return 0;
}

void CInterruptOutput::WaitForClose()
{
    if (m_bCreated) {
        m_pClose->show();
        m_pSkip->hide();
        m_pCancel->hide();
        m_bClosed = false;
        while (!m_bClosed && m_bCreated) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    Finish();
}

void CInterruptOutput::Finish()
{
    if (!m_bCreated) return;
    m_bCreated = false;
    hide();
}

void CInterruptOutput::SetTabWidth(int width)
{
    m_TabWidth = width;
    if (m_bCreated) TabStops::Apply(m_pEdit, width);
}

void CInterruptOutput::OnNarrower() { SetTabWidth(TabStops::Narrower(m_TabWidth)); }

void CInterruptOutput::closeEvent(QCloseEvent* e)
{
    if (m_bCreated) {
        if (m_pClose->isVisible()) OnOK();
        else OnBnClickedCancel();
        e->ignore();
    } else {
        e->accept();
    }
}

void CInterruptOutput::OnWider() { SetTabWidth(TabStops::Wider(m_TabWidth)); }
