/*
 * Adds a two-way choice and a read-only count to a notice that has a do-not-show-again box. The
 * constructor builds the controls from the settings given; DoModal loads m_Layout into them, runs
 * the notice and stores the answers back only if it was accepted.
 */
#include "formats/EDFAnnotLayout.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Host.h"

// The parameter named layout hides QWidget::layout(), which is why the body calls it through this.
CEDFAnnotLayout::CEDFAnnotLayout(const CEDFAnnotLayoutSettings& layout, QWidget* parent)
    : CNotifyNoShowAgain(QString::fromStdString(layout.m_Text), true, QString::fromStdString(layout.m_Title), parent),
      m_Layout(layout)
{
    m_pChoice[0] = new QRadioButton(tr("Place any subsequent TALs in separate event channels"), this);
    m_pChoice[1] = new QRadioButton(tr("Place any subsequent TALs within the same Annotation signal in the same event "
                                       "channel"),
                                    this);
    m_pChoice[0]->setToolTip(tr("Each TAL will be placed in a separate event channel"));
    m_pChoice[1]->setToolTip(tr("TALs from a single Signal channel will be placed in the same event channel"));
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) group->addButton(m_pChoice[i], i);
    m_pCount = new QLineEdit(this);
    m_pCount->setReadOnly(true);
    auto* count = new QFormLayout;
    count->addRow(tr("Total TAL count (excluding Start time marks): "), m_pCount);
    // Between the message and the box.
    if (auto* box = qobject_cast<QVBoxLayout*>(this->layout())) {
        // The message stays at index 0; the buttons and the count take 1 to 3, pushing what
        // followed it further down.
        box->insertWidget(1, m_pChoice[0]);
        box->insertWidget(2, m_pChoice[1]);
        box->insertLayout(3, count);
    }
}

int CEDFAnnotLayout::DoModal()
{
    // Any stored choice other than 0 selects the second button, so one of the two is checked when
    // the notice opens.
    m_pChoice[m_Layout.m_Choice == 0 ? 0 : 1]->setChecked(true);
    m_pCount->setText(QString::number(m_Layout.m_TalCount));
    m_NoShowAgain = m_Layout.m_NoShowAgain ? 1 : 0;
    const bool ok = RunModal() == QDialog::Accepted;
    if (!ok) {
        // Cleared even if it was set on entry, while m_Choice keeps its earlier value.
        m_Layout.m_NoShowAgain = false;
        return IDCANCEL;
    }
    m_Layout.m_Choice = m_pChoice[0]->isChecked() ? 0 : 1;
    m_Layout.m_NoShowAgain = m_NoShowAgain != 0;
    return IDOK;
}
