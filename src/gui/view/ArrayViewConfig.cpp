/*
 * Edits the layout of a grid of traces through public members that the caller fills before DoModal
 * and reads after it returns 1. OnInitDialog forces the numbers into range and loads the controls,
 * and DoDataExchange carries values both ways between members and controls. The trace count is for
 * display only and takes no part in that exchange.
 */
#include "view/ArrayViewConfig.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/DataExchange.h"
#include "kit/EditEnter.h"

CArrayViewConfig::CArrayViewConfig(int numTraces, QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(QStringLiteral("Configure Trace Matrix View"));
    setObjectName(QStringLiteral("CArrayViewConfig"));
    FitCaption(this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pRows = new CEditEnter(this);
    m_pCols = new CEditEnter(this);
    m_pStart = new CEditEnter(this);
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
        // clicked comes from the user's action and not from setChecked, so loading a layout with
        // blank corners and starting cell 1 leaves the 1 alone. Clearing the box does not bring
        // the 1 back.
        if (on && m_pStart->text().trimmed() == QStringLiteral("1")) m_pStart->setText(QStringLiteral("2"));
    });
}

int CArrayViewConfig::DoModal()
{
    // Any result other than IDOK counts as Cancel.
    return CExTooltipDialog::DoModal() == IDOK ? 1 : 2;
}

bool CArrayViewConfig::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // The members themselves are corrected, so they stay changed even after Cancel: 0 becomes 1
    // and 250 becomes 100. This has to come before UpdateData(false), which copies them into the
    // edits.
    m_Rows = std::clamp(m_Rows, 1, 100);
    m_Cols = std::clamp(m_Cols, 1, 100);
    m_StartCell = std::clamp(m_StartCell, 1, 100);
    UpdateData(false);
    return true;
}

void CArrayViewConfig::DoDataExchange(CDataExchange* pDX)
{
    // Each range check follows the transfer of its own field, because it tests the member that the
    // transfer has just filled.
    DDX_Text(pDX, m_pRows, m_Rows);
    DDV_MinMaxInt(pDX, m_pRows, m_Rows, 1, 100);
    DDX_Text(pDX, m_pCols, m_Cols);
    DDV_MinMaxInt(pDX, m_pCols, m_Cols, 1, 100);
    // When loading, any order other than 1 selects "by rows", so a stray 5 is saved as 0. The two
    // buttons share a parent, so checking one clears the other.
    if (pDX->m_bSaveAndValidate)
        m_Order = m_pByCols->isChecked() ? 1 : 0;
    else
        (m_Order == 1 ? m_pByCols : m_pByRows)->setChecked(true);
    DDX_Text(pDX, m_pStart, m_StartCell);
    DDV_MinMaxInt(pDX, m_pStart, m_StartCell, 1, 100);
    DDX_Check(pDX, m_pCorners, m_BlankCorners);
}
