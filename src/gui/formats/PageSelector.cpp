/*
 * Translates between a spin edit that counts pages from 1 and callers that count from 0. GetPage
 * and SetPage shift by one, and a change in the edit is passed on as PageChanged with the
 * zero-based page.
 */
#include "formats/PageSelector.h"

#include <QHBoxLayout>
#include <QLabel>

#include "kit/NumericEditWithSpin.h"

CPageSelector::CPageSelector(QWidget* parent) : QWidget(parent)
{
    m_pEdit = new CNumericEditWithSpin(this);
    m_pEdit->setMaximumWidth(70);
    m_pOf = new QLabel(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("Page "), this));
    row->addWidget(m_pEdit);
    row->addWidget(m_pOf);
    row->addStretch(1);
    connect(m_pEdit, &CNumericEditWithSpin::NumericEditChanged, this, [this] { emit PageChanged(GetPage()); });
}

void CPageSelector::Init(int traces)
{
    // A negative count is taken as 0, so there is at least one page. For example, 40 traces give
    // 40 / 16 + 1 = 3.
    m_NumPages = (traces > 0 ? traces : 0) / kRowsPerPage + 1;
    m_pEdit->InitInt(1, m_NumPages, 1, QStringLiteral("%d"), 1);
    m_pEdit->EnableWindow(traces > kRowsPerPage);
    m_pOf->setText(tr("of %1").arg(m_NumPages));
}

int CPageSelector::GetPage() const { return m_pEdit->GetIntValue() - 1; }

void CPageSelector::SetPage(int page) { m_pEdit->SetIntValue(page + 1, true); }
