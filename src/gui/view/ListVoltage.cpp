#include "view/ListVoltage.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "view/MeasureTexts.h"
#include "view/Skelmora.h"

CListVoltage::CListVoltage(CSkelmora& view, QWidget* parent) : QDialog(parent), m_View(view)
{
    setWindowTitle(QStringLiteral("Trace Data Values"));
    setObjectName(QStringLiteral("CListVoltage"));
    auto* form = new QFormLayout(this);
    m_pCount = new QSpinBox(this);
    m_pCount->setRange(10, 1000000000);
    form->addRow(QStringLiteral("Sample count"), m_pCount);
    m_pStart = new QDoubleSpinBox(this);
    m_pStart->setRange(0.0, 1e14);
    m_pStart->setDecimals(4);
    form->addRow(QStringLiteral("Start time (ms)"), m_pStart);
    m_pTraces = new QLineEdit(this);
    form->addRow(QStringLiteral("Traces"), m_pTraces);
    auto* row = new QHBoxLayout;
    m_pList = new QPushButton(QStringLiteral("List"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    row->addWidget(m_pList);
    row->addWidget(close);
    form->addRow(row);
    connect(m_pList, &QPushButton::clicked, this, [this] {
        // A box left with a value it refused (a count below 10): its message comes next, nothing is
        // listed.
        if (CEditEnter::HasPendingRefusal(this)) return;
        const std::string text = ListText();
        if (!text.empty())
            Host().ShowReport("Results", text);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

int CListVoltage::DoModal()
{
    m_pCount->setValue(m_Count);
    m_pStart->setValue(double(m_StartTime));
    m_pTraces->setText(m_TraceList);
    return exec() == QDialog::Accepted ? 1 : 2;
}

std::string CListVoltage::ListText()
{
    m_Count = m_pCount->value();
    m_StartTime = float(m_pStart->value());
    m_TraceList = m_pTraces->text();
    std::vector<int> traces;
    if (!ParseSortedNumberList(traces, m_TraceList.toStdString(), 1, std::min(m_View.GetNumTraces(), 128), true))
        return {};
    return ListValuesText(*m_View.GetDocument(), double(m_StartTime), m_Count, traces);
}
