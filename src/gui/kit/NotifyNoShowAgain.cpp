/*
 * Shows a notice unless its key is already in SuppressedNotices, the set that every instance
 * shares and that both entry points check before opening anything. Both run the dialog through
 * RunModal, which fills the widgets from the public fields, waits, then copies the tick box back.
 * They differ in when they add the key: one after OK with the box ticked, the other after any
 * close.
 */
#include "kit/NotifyNoShowAgain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Globals.h"

CNotifyNoShowAgain::CNotifyNoShowAgain(const QString& text, bool hideCancel, const QString& title, QWidget* parent)
    : QDialog(parent), m_Text(text), m_Title(title), m_HideCancel(hideCancel ? 1 : 0)
{
    m_pText = new QLabel(this);
    m_pText->setWordWrap(true);
    m_pText->setMinimumSize(440, 150);
    m_pText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pCheck = new QCheckBox(tr("Do not show again this session"), this);
    m_pNote = new QLabel(tr("NOTE: this message will not show again in this Skelmora session"), this);
    m_pNote->hide();
    auto* box = new QDialogButtonBox(this);
    box->addButton(QDialogButtonBox::Ok);
    m_pCancel = box->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText, 1);
    layout->addWidget(m_pCheck);
    layout->addWidget(m_pNote);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CNotifyNoShowAgain::OnInitDialog()
{
    m_pCheck->setToolTip(tr("Check this box to prevent this message showing again in similar circumstances. "
                            "Choice persists throughout this Skelmora session."));
    m_pText->setText(m_Text);
    m_pCheck->setChecked(m_NoShowAgain != 0);
    setWindowTitle(m_Title);
    m_pCancel->setVisible(!m_HideCancel);
    if (m_ShowOnce) {
        m_pNote->show();
        m_pCheck->hide();
    }
}

// Calls OnInitDialog itself, as QDialog has no such hook; fields changed after construction
// therefore still count if set before this call.
int CNotifyNoShowAgain::RunModal()
{
    OnInitDialog();
    const int result = exec();
    m_NoShowAgain = m_pCheck->isChecked() ? 1 : 0;
    return result;
}

int CNotifyNoShowAgain::DoModalUnlessSuppressed(const QString& key)
{
    const std::string k = key.toStdString();
    if (SuppressedNotices.count(k)) return 1;
    // Cancel leaves before the insert, so a box ticked on a refused notice silences nothing and
    // the next call asks again.
    if (RunModal() != QDialog::Accepted) return 0;
    if (m_NoShowAgain) SuppressedNotices.insert(k);
    return 1;
}

void CNotifyNoShowAgain::ShowOncePerSession(const QString& key)
{
    const std::string k = key.toStdString();
    if (SuppressedNotices.count(k)) return;
    // Must be set before RunModal, where OnInitDialog swaps the box for the note.
    m_ShowOnce = 1;
    RunModal();
    SuppressedNotices.insert(k);
}
