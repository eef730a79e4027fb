/*
 * Collects the choice between peak and trough and the number, counted from 1, of the event that
 * serves as template. DoDataExchange moves both into the settings, and accept tests the master
 * event against the document before the base class makes its channel checks and closes the dialog.
 */
#include "events/edit/EventAlign.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "doc/DataDoc.h"
#include "events/edit/EventAlignSettings.h"
#include "kit/EditEnter.h"
#include "view/RadioIndex.h"

CEventAlign::CEventAlign(QWidget* parent) : CEventBaseDlg(std::make_unique<CEventAlignSettings>(), parent)
{
    setWindowTitle(tr("Align Events"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    auto* grid = new QGridLayout;
    m_pAlign[0] = new QRadioButton(tr("Align on data peak"), this);
    m_pAlign[1] = new QRadioButton(tr("Align on data trough"), this);
    m_pMasterEdit = new CEditEnter(this);
    grid->addWidget(m_pAlign[0], 0, 0);
    grid->addWidget(m_pAlign[1], 1, 0);
    grid->addWidget(new QLabel(tr("Master event ID"), this), 2, 0);
    grid->addWidget(m_pMasterEdit, 2, 1);
    layout->addLayout(grid);
    layout->addLayout(CreateBatchButtonRow());
}

CEventAlignSettings& CEventAlign::Settings() const { return static_cast<CEventAlignSettings&>(EventSettings()); }

bool CEventAlign::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    AddToolTip(m_pMasterEdit, tr("Enter ID number of master event (sets template for peak/trough times relative to "
                                 "event)."));
    AddToolTip(m_pAlign[0], tr("Align events so peaks are in same relative position as in master event."));
    AddToolTip(m_pAlign[1], tr("Align events so troughs are in same relative position as in master event."));
    LoadPendingConfig();
    return true;
}

void CEventAlign::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    CEventAlignSettings& s = Settings();
    // The stored alignment is the button index: 0 for peak, 1 for trough.
    DDX_RadioIndex(pDX, m_pAlign, 2, s.m_Alignment);
    DDX_Text(pDX, m_pMasterEdit, s.m_MasterEvent);
    DDV_MinMaxInt(pDX, m_pMasterEdit, s.m_MasterEvent, 1, 999999999);
}

void CEventAlign::accept()
{
    // Stores the fields first, so that ValidateMaster judges the number now typed. Without a
    // document that test is skipped and the base class decides alone.
    if (!UpdateData(true)) return;
    if (m_pDoc && !Settings().ValidateMaster(*m_pDoc)) return;
    CEventBaseDlg::accept();
}
