/*
 * Builds two small dialogs that ask for the settings of a film and hold them in public fields. In
 * both, the constructor lays out the controls, OnInitDialog loads them from the fields, and
 * DoDataExchange names the field and the limits that belong to each control. A caller can
 * therefore change the defaults between construction and showing the dialog. Both share one helper
 * for the OK and Cancel row.
 */
#include "view/export/VideoProps.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "kit/EditEnter.h"
#include "view/RadioIndex.h"

namespace {

// Both dialogs have three rows of entries, so they pass row 3. The box spans three columns for the
// Y and Z buttons of the first dialog; the second fills only two.
QDialogButtonBox* AddVideoPropsButtons(CExTooltipDialog* dlg, QGridLayout* grid, int row)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    grid->addWidget(box, row, 0, 1, 3);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

} // namespace

CVideoProps::CVideoProps(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Movie Properties"));
    // Qt tabs through children in the order of their creation, so the controls are made in the
    // order of the rows.
    m_pFrames = new CEditEnter(this);
    m_pRate = new CEditEnter(this);
    auto* axes = new QButtonGroup(this);
    // The position in m_pAxis is the value of m_Axis, so swapping the two buttons would swap the
    // meaning of the stored axis.
    m_pAxis[0] = new QRadioButton(tr("Y"), this);
    m_pAxis[1] = new QRadioButton(tr("Z"), this);
    axes->addButton(m_pAxis[0]);
    axes->addButton(m_pAxis[1]);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Frames per 360 degrees"), this), 0, 0);
    grid->addWidget(m_pFrames, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Frame rate per second"), this), 1, 0);
    grid->addWidget(m_pRate, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Rotation axis"), this), 2, 0);
    grid->addWidget(m_pAxis[0], 2, 1);
    grid->addWidget(m_pAxis[1], 2, 2);
    AddVideoPropsButtons(this, grid, 3);
}

bool CVideoProps::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    return true;
}

void CVideoProps::DoDataExchange(CDataExchange* pDX)
{
    // Each limit check directly follows the transfer of its own control, since it tests the value
    // just read. At the defaults, 120 frames at 25 a second make a turn of 4.8 s with 3 degrees a
    // frame.
    DDX_Text(pDX, m_pFrames, m_FramesPer360);
    DDV_MinMaxInt(pDX, m_pFrames, m_FramesPer360, 10, 1440);
    DDX_Text(pDX, m_pRate, m_FrameRate);
    DDV_MinMaxInt(pDX, m_pRate, m_FrameRate, 4, 60);
    DDX_RadioIndex(pDX, m_pAxis, 2, m_Axis);
}

CDrawStackVideoProps::CDrawStackVideoProps(QWidget* parent) : CExTooltipDialog(parent)
{
    setWindowTitle(tr("Video"));
    m_pHeight = new CEditEnter(this);
    m_pRate = new CEditEnter(this);
    m_pWidth = new CEditEnter(this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Frame height (pixels)"), this), 0, 0);
    grid->addWidget(m_pHeight, 0, 1);
    grid->addWidget(new QLabel(tr("Frame rate"), this), 1, 0);
    grid->addWidget(m_pRate, 1, 1);
    grid->addWidget(new QLabel(tr("Frame width (pixels)"), this), 2, 0);
    grid->addWidget(m_pWidth, 2, 1);
    AddVideoPropsButtons(this, grid, 3);
}

bool CDrawStackVideoProps::OnInitDialog()
{
    CExTooltipDialog::OnInitDialog();
    UpdateData(false);
    return true;
}

void CDrawStackVideoProps::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, m_pHeight, m_FrameHeight);
    DDV_MinMaxInt(pDX, m_pHeight, m_FrameHeight, 10, 2000);
    DDX_Text(pDX, m_pRate, m_FrameRate);
    DDV_MinMaxInt(pDX, m_pRate, m_FrameRate, 1, 60);
    DDX_Text(pDX, m_pWidth, m_FrameWidth);
    DDV_MinMaxInt(pDX, m_pWidth, m_FrameWidth, 10, 2000);
}
