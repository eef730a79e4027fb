#include "view/ArrayViewConfig.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/ExTooltipDialog.h"

CArrayViewConfig::CArrayViewConfig(int numTraces, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Configure Trace Matrix View"));
    setObjectName(QStringLiteral("CArrayViewConfig"));
    FitCaption(this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto spin = [this] {
        auto* s = new QSpinBox(this);
        s->setRange(1, 100);
        return s;
    };
    m_pRows = spin();
    m_pCols = spin();
    m_pStart = spin();
    form->addRow(QStringLiteral("Rows"), m_pRows);
    form->addRow(QStringLiteral("Columns"), m_pCols);
    auto* order = new QHBoxLayout;
    m_pByRows = new QRadioButton(QStringLiteral("by rows"), this);
    m_pByCols = new QRadioButton(QStringLiteral("by columns"), this);
    order->addWidget(m_pByRows);
    order->addWidget(m_pByCols);
    form->addRow(QStringLiteral("Trace order"), order);
    form->addRow(QStringLiteral("Starting cell"), m_pStart);
    m_pCorners = new QCheckBox(QStringLiteral("Blank corners"), this);
    form->addRow(QString(), m_pCorners);
    m_pShown = new QLineEdit(QString::number(numTraces), this);
    m_pShown->setReadOnly(true);
    form->addRow(QStringLiteral("Number of traces"), m_pShown);
    m_pRows->setToolTip(QStringLiteral("The number of rows in the array view"));
    m_pCols->setToolTip(QStringLiteral("The number of columns in the array view"));
    m_pShown->setToolTip(QStringLiteral("The number of traces in the recording"));
    m_pByRows->setToolTip(QStringLiteral("Order the traces from left to right by row"));
    m_pByCols->setToolTip(QStringLiteral("Order the traces from top to bottom by column"));
    m_pStart->setToolTip(QStringLiteral("Identify the cell number to hold the first trace"));
    m_pCorners->setToolTip(QStringLiteral("Make corner cells in the rectangle empty"));
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CArrayViewConfig::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CArrayViewConfig::reject);
    // Blank corners set with the first trace in the top-left cell: that corner stays free too.
    connect(m_pCorners, &QCheckBox::clicked, this, [this](bool on) {
        if (on && m_pStart->value() == 1) m_pStart->setValue(2);
    });
}

int CArrayViewConfig::DoModal()
{
    m_pRows->setValue(std::clamp(m_Rows, 1, 100));
    m_pCols->setValue(std::clamp(m_Cols, 1, 100));
    (m_Order == 1 ? m_pByCols : m_pByRows)->setChecked(true);
    m_pStart->setValue(std::clamp(m_StartCell, 1, 100));
    m_pCorners->setChecked(m_BlankCorners);
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CArrayViewConfig::accept()
{
    m_Rows = m_pRows->value();
    m_Cols = m_pCols->value();
    m_Order = m_pByCols->isChecked() ? 1 : 0;
    m_StartCell = m_pStart->value();
    m_BlankCorners = m_pCorners->isChecked();
    QDialog::accept();
}
