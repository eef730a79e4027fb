#include "kit/NumericSpinCntrlDblProps.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/NumberText.h"
#include "kit/EditEnter.h"

CNumericSpinCntrlDblProps::CNumericSpinCntrlDblProps(QWidget* parent)
    : CExTooltipDialog(parent), m_pDeltaEdit(new CEditEnter(this)), m_pMaxEdit(new CEditEnter(this)),
      m_pMinEdit(new CEditEnter(this)), m_pFormatEdit(new CEditEnter(this)), m_pAccelIncEdit(new CEditEnter(this)),
      m_pAccelTimeEdit(new CEditEnter(this))
{
    setWindowTitle(QStringLiteral("Spin Control Properties"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("delta"), m_pDeltaEdit);
    form->addRow(QStringLiteral("max"), m_pMaxEdit);
    form->addRow(QStringLiteral("min"), m_pMinEdit);
    form->addRow(QStringLiteral("format"), m_pFormatEdit);
    form->addRow(QStringLiteral("delta (int)"), m_pAccelIncEdit);
    form->addRow(QStringLiteral("after sec"), m_pAccelTimeEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool CNumericSpinCntrlDblProps::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    return true;
}

namespace {
// A bound read back as the dialog shows it (15 significant digits) is the bound itself.
void TakeShownLimit(double& value, double limit)
{
    double shown = 0;
    if (ScanDoubleStrict(FormatDoubleSig(limit, 15), shown) && value == shown) value = limit;
}

// The range bound of edit within [lo, hi].
void ExchangeBound(CDataExchange* pDX, QLineEdit* edit, double& value, double lo, double hi)
{
    DDX_DoubleSig(pDX, edit, value, 15);
    if (pDX->m_bSaveAndValidate) {
        TakeShownLimit(value, lo);
        TakeShownLimit(value, hi);
    }
    DDV_MinMaxDouble(pDX, edit, value, lo, hi);
}
}   // namespace

void CNumericSpinCntrlDblProps::DoDataExchange(CDataExchange* pDX)
{
    DDX_DoubleSig(pDX, m_pDeltaEdit, m_Delta, 15);
    ExchangeBound(pDX, m_pMaxEdit, m_Max, m_LimitMin, m_LimitMax);
    ExchangeBound(pDX, m_pMinEdit, m_Min, m_LimitMin, m_Max);
    DDX_Text(pDX, m_pFormatEdit, m_Format);
    DDX_Text(pDX, m_pAccelIncEdit, m_AccelInc);
    DDX_Text(pDX, m_pAccelTimeEdit, m_AccelTime);
}
