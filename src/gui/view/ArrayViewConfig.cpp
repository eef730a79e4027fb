#include "view/ArrayViewConfig.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "view/ViewAnalysisOps.h"

CArrayViewConfig::CArrayViewConfig(int numTraces, QWidget* parent) : QDialog(parent), m_NumTraces(numTraces)
{
    setWindowTitle(QStringLiteral("Configure Trace Matrix View"));
    setObjectName(QStringLiteral("CArrayViewConfig"));
    setMinimumWidth(QFontMetrics(font()).horizontalAdvance(windowTitle()) + 140);   // the whole title shows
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
    m_pShown = new QLineEdit(this);
    m_pShown->setReadOnly(true);
    form->addRow(QStringLiteral("Traces shown"), m_pShown);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CArrayViewConfig::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CArrayViewConfig::reject);
    for (QSpinBox* s : {m_pRows, m_pCols, m_pStart})
        connect(s, &QSpinBox::valueChanged, this, [this] { UpdateTracesShown(); });
    connect(m_pByCols, &QRadioButton::toggled, this, [this] { UpdateTracesShown(); });
    connect(m_pCorners, &QCheckBox::toggled, this, [this] { UpdateTracesShown(); });
}

int CArrayViewConfig::DoModal()
{
    m_pRows->setValue(std::clamp(m_Rows, 1, 100));
    m_pCols->setValue(std::clamp(m_Cols, 1, 100));
    (m_Order == 1 ? m_pByCols : m_pByRows)->setChecked(true);
    m_pStart->setValue(std::clamp(m_StartCell, 1, 100));
    m_pCorners->setChecked(m_BlankCorners);
    UpdateTracesShown();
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

void CArrayViewConfig::UpdateTracesShown()
{
    const std::vector<int> cells = MatrixViewCells(m_pRows->value(), m_pCols->value(), m_pByCols->isChecked(),
                                                   m_pStart->value() - 1, m_pCorners->isChecked(), m_NumTraces);
    m_pShown->setText(QString::number(std::count_if(cells.begin(), cells.end(), [](int t) { return t >= 0; })));
}
