/*
 * Presents six values as text fields and exchanges them with the public members. The caller fills
 * the members before opening the dialog, OnInitDialog copies them into the edits, and
 * DoDataExchange lists the pairs for both directions. Nothing is applied to the spin here: the
 * caller reads the members after OK and converts them to its own number type.
 */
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
    // False means members to controls; without it the edits would open empty.
    UpdateData(false);
    return true;
}

void CNumericSpinCntrlDblProps::DoDataExchange(CDataExchange* pDX)
{
    // Fifteen significant digits show 0.04 as 0.04, where seventeen would show
    // 0.040000000000000001.
    DDX_DoubleSig(pDX, m_pDeltaEdit, m_Delta, 15);
    DDX_DoubleSig(pDX, m_pMaxEdit, m_Max, 15);
    DDX_DoubleSig(pDX, m_pMinEdit, m_Min, 15);
    DDX_Text(pDX, m_pFormatEdit, m_Format);
    DDX_Text(pDX, m_pAccelIncEdit, m_AccelInc);
    DDX_Text(pDX, m_pAccelTimeEdit, m_AccelTime);
}
