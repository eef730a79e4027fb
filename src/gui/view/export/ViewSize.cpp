/*
 * Builds a dialog that asks for a width and a height in pixels. The caller sets the two fields
 * before showing it; OnInitDialog then copies them into the edits, and DoDataExchange ties each
 * edit to its field and to the common limits.
 */
#include "view/export/ViewSize.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "kit/EditEnter.h"

CViewSize::CViewSize(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Display Size"));
    m_pHorz = new CEditEnter(this);
    m_pVert = new CEditEnter(this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Horizontal pixels"), this), 0, 0);
    grid->addWidget(m_pHorz, 0, 1);
    grid->addWidget(new QLabel(tr("Vertical pixels"), this), 1, 0);
    grid->addWidget(m_pVert, 1, 1);
    grid->addWidget(box, 2, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AddToolTip(m_pHorz, tr("Enter number of horizontal pixels in display."));
    AddToolTip(m_pVert, tr("Enter number of vertical pixels in display."));
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Accept dialog entries and activate process."));
    AddToolTip(box->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
}

bool CViewSize::OnInitDialog()
{
    // The base class goes first, then the fields are loaded. They start at 0, which is below
    // kMinPixels, so a caller has to set both beforehand.
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    return true;
}

void CViewSize::DoDataExchange(CDataExchange* pDX)
{
    // Each check stays right behind the transfer it belongs to, as it tests the value that
    // transfer has just read.
    DDX_Text(pDX, m_pHorz, m_HorzPixels);
    DDV_MinMaxInt(pDX, m_pHorz, m_HorzPixels, kMinPixels, kMaxPixels);
    DDX_Text(pDX, m_pVert, m_VertPixels);
    DDV_MinMaxInt(pDX, m_pVert, m_VertPixels, kMinPixels, kMaxPixels);
}
