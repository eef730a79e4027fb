/*
 * Asks for one timebase value and leaves it in m_Value. The opener sets m_Value and m_UnitText
 * beforehand; OnInitDialog shows both, and DoDataExchange carries the number between member and
 * edit and checks its range.
 */
#include "view/SetTimebase.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "kit/EditEnter.h"

CSetTimebase::CSetTimebase(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Set Timebase"));
    m_pEdit = new CEditEnter(this);
    m_pUnit = new QLabel(QStringLiteral("(ms/div)"), this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Enter the desired timebase:"), this), 0, 0, 1, 2);
    grid->addWidget(m_pEdit, 1, 0);
    grid->addWidget(m_pUnit, 1, 1);
    grid->addWidget(box, 2, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Accept dialog entries and activate process."));
    AddToolTip(box->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
    AddToolTip(m_pEdit, tr("Enter timebase value"));
}

bool CSetTimebase::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // Replaces the constructor's (ms/div), so an empty m_UnitText leaves no unit beside the edit.
    m_pUnit->setText(m_UnitText);
    UpdateData(false);
    return true;
}

void CSetTimebase::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_pEdit, m_Value);
    // Follows the DDX_Text because it checks the m_Value just read, against limits that do not
    // depend on the unit text.
    DDV_MinMaxDouble(pDX, m_pEdit, m_Value, kMinValue, kMaxValue);
}
