#include "app/OptionsDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/Globals.h"
#include "platform/Host.h"

COptionsDlg::COptionsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Options"));
    m_pCancelSel = new QCheckBox(tr("Cancel Sel after action"), this);
    m_pHitMargin = new QLineEdit(this);
    m_pBootstrap = new QLineEdit(this);
    auto* group = new QGroupBox(tr("Event channel ID"), this);
    m_pLetters = new QRadioButton(tr("Use letters (max 26)"), group);
    m_pNumbers = new QRadioButton(tr("Use numbers (max 999)"), group);
    auto* radios = new QVBoxLayout(group);
    radios->addWidget(m_pLetters);
    radios->addWidget(m_pNumbers);
    auto* form = new QFormLayout;
    form->addRow(m_pCancelSel);
    form->addRow(tr("Hit test margin (px)"), m_pHitMargin);
    form->addRow(group);
    form->addRow(tr("Bootstrap repetitions"), m_pBootstrap);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &COptionsDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void COptionsDlg::ToControls()
{
    m_pCancelSel->setChecked(m_CancelSelAfterAction != 0);
    m_pHitMargin->setText(QString::number(m_HitMargin));
    (m_ChanNaming ? m_pNumbers : m_pLetters)->setChecked(true);
    m_pBootstrap->setText(QString::number(m_BootstrapReps));
}

int COptionsDlg::DoModal()
{
    ToControls();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void COptionsDlg::accept()
{
    bool ok = false;
    const int margin = m_pHitMargin->text().trimmed().toInt(&ok);
    if (!ok || margin < 0 || margin > 20) {
        Host().MessageBox(ok ? "Please enter an integer between 0 and 20." : "Please enter an integer.", MB_ICONEXCLAMATION);
        m_pHitMargin->setFocus();
        m_pHitMargin->selectAll();
        return;
    }
    const int reps = m_pBootstrap->text().trimmed().toInt(&ok);
    // A repetition count below 1 leaves the statistics nothing to divide by; each repetition keeps two
    // numbers until the end.
    if (!ok || reps < 1 || reps > kMaxBootstrapReps) {
        Host().MessageBox(
            ok ? StrFormat("Please enter a number of bootstrap repetitions between 1 and %d.", kMaxBootstrapReps)
               : std::string("Please enter an integer."),
            MB_ICONEXCLAMATION);
        m_pBootstrap->setFocus();
        m_pBootstrap->selectAll();
        return;
    }
    m_CancelSelAfterAction = m_pCancelSel->isChecked() ? 1 : 0;
    m_HitMargin = margin;
    m_ChanNaming = m_pNumbers->isChecked() ? 1 : 0;
    m_BootstrapReps = reps;
    QDialog::accept();
}
