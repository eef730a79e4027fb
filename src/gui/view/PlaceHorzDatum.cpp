/*
 * Asks for a value and a trace number and leaves them in m_Value and m_Trace; placing the cursor
 * is up to the opener. The opener sets these members and m_NumTraces before the dialog opens,
 * since OnInitDialog copies them into the edits through DoDataExchange.
 */
#include "view/PlaceHorzDatum.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "kit/EditEnter.h"

CPlaceHorzDatum::CPlaceHorzDatum(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Place Horizontal Cursor"));
    m_pValue = new CEditEnter(this);
    m_pTrace = new CEditEnter(this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Place line at value"), this), 0, 0);
    grid->addWidget(m_pValue, 0, 1);
    grid->addWidget(new QLabel(tr("relative to trace"), this), 1, 0);
    grid->addWidget(m_pTrace, 1, 1);
    grid->addWidget(new QLabel(tr("(Note: ignored if off screen)"), this), 2, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Actual value will be largest value contained within appropriate pixel."), this), 3,
                    0, 1, 2);
    grid->addWidget(box, 4, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AddToolTip(m_pValue, tr("Enter value at which to place horizontal cursor relative to specified trace."));
    AddToolTip(m_pTrace, tr("Enter trace ID which cursor will be placed relative to."));
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Accept dialog entries and activate process."));
    AddToolTip(box->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
}

bool CPlaceHorzDatum::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // False means from members to edits; this has to follow the base class's own initialisation.
    UpdateData(false);
    return true;
}

void CPlaceHorzDatum::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_pValue, m_Value);
    DDX_Text(pDX, m_pTrace, m_Trace);
    // The check uses the m_Trace just read, so it follows its DDX_Text. With m_NumTraces at 4,
    // trace 5 is out of range; left at its default of 1, only trace 1 fits.
    DDV_MinMaxInt(pDX, m_pTrace, m_Trace, 1, m_NumTraces);
}
