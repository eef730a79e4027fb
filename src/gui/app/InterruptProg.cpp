#include "app/InterruptProg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Skelmora32App.h"

CInterruptProg::CInterruptProg(QWidget* owner, const QString& text, bool showBar, int lower, int upper, bool enableCancel)
    : QDialog(owner)
{
    if (!owner) return;
    Create(owner, Qt::WindowModal, text, showBar, lower, upper);
    m_pCancel->setEnabled(enableCancel);
}

CInterruptProg::CInterruptProg(const QString& text, bool showBar, int lower, int upper, bool showCancel)
    : QDialog(GetMainWindow())
{
    Create(parentWidget(), Qt::ApplicationModal, text, showBar, lower, upper);
    m_pCancel->setVisible(showCancel);
}

CInterruptProg::~CInterruptProg() { Finish(); }

void CInterruptProg::Create(QWidget*, Qt::WindowModality modality, const QString& text, bool showBar, int lower, int upper)
{
    setWindowTitle(tr("Progress ..."));
    setWindowModality(modality);
    m_pText1 = new QLabel(text, this);
    m_pText1->setWordWrap(true);
    m_pText1->setMinimumHeight(3 * fontMetrics().lineSpacing());
    m_pText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setRange(lower, upper);
    m_pProgress->setValue(lower);
    m_pProgress->setVisible(showBar);
    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pText2 = new QLabel(tr("Click Cancel to abandon process"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText1);
    layout->addWidget(m_pProgress);
    layout->addWidget(m_pCancel, 0, Qt::AlignHCenter);
    layout->addWidget(m_pText2);
    setFixedSize(QSize(340, 170));
    connect(m_pCancel, &QPushButton::clicked, this, &CInterruptProg::OnBnClickedCancel);
    m_bCreated = true;
    show();
}

void CInterruptProg::SetText1(const QString& text)
{
    if (m_bCreated) m_pText1->setText(text);
}

void CInterruptProg::SetText2(const QString& text)
{
    if (m_bCreated) m_pText2->setText(text);
}

QString CInterruptProg::Text1() const { return m_bCreated ? m_pText1->text() : QString(); }
QString CInterruptProg::Text2() const { return m_bCreated ? m_pText2->text() : QString(); }

bool CInterruptProg::CheckInterrupt()
{
    if (m_bCreated) QCoreApplication::processEvents(QEventLoop::AllEvents);   // never waits
    return m_bInterrupted;
}

bool CInterruptProg::UpdateText(const QString& text)
{
    SetText2(text);
    return CheckInterrupt();
}

bool CInterruptProg::UpdateProgress(int pos, const QString& text)
{
    if (m_bCreated) m_pProgress->setValue(pos);
    return UpdateText(text);
}

bool CInterruptProg::SetProgressPos(int pos)
{
    if (m_bCreated) m_pProgress->setValue(pos);
    return CheckInterrupt();
}

void CInterruptProg::Finish()
{
    if (!m_bCreated) return;
    m_bCreated = false;
    hide();
}

void CInterruptProg::closeEvent(QCloseEvent* e)
{
    if (m_bCreated) {
        OnBnClickedCancel();
        e->ignore();
    } else {
        e->accept();
    }
}
