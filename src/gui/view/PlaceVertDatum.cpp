/*
 * Asks for one time in milliseconds and leaves it in m_Time; the opener places the cursor. A time
 * set before opening appears in the edit, because OnInitDialog sends the member there through
 * DoDataExchange.
 */
#include "view/PlaceVertDatum.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "kit/EditEnter.h"

CPlaceVertDatum::CPlaceVertDatum(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Place Vertical Cursor"));
    m_pTime = new CEditEnter(this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Place line at time (ms)"), this), 0, 0);
    grid->addWidget(m_pTime, 0, 1);
    grid->addWidget(new QLabel(tr("(Note: ignored if off screen)"), this), 1, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Actual value will be earliest time contained within appropriate pixel."), this), 2,
                    0, 1, 2);
    grid->addWidget(box, 3, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AddToolTip(m_pTime, tr("Enter time at which to place vertical cursor."));
    AddToolTip(box->button(QDialogButtonBox::Ok), tr("Accept dialog entries and activate process."));
    AddToolTip(box->button(QDialogButtonBox::Cancel), tr("Abandon dialog entries and return."));
}

bool CPlaceVertDatum::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    // Fills the edit from m_Time, after the base class has initialised the dialog.
    UpdateData(false);
    return true;
}

void CPlaceVertDatum::DoDataExchange(CDataExchange* pDX)
{
    // One line serves both directions, with pDX telling which. No range check follows, so the
    // opener has to deal with a negative or off-screen time.
    DDX_Text(pDX, m_pTime, m_Time);
}
