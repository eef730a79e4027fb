/*
 * Asks for an event duration and its standard deviation in a dialog based on CEventBaseDlg, which
 * takes over the settings and supplies the channel and batch controls.
 */
#include "events/edit/EventDuration.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "events/edit/EventDurationSettings.h"
#include "kit/EditEnter.h"

CEventDuration::CEventDuration(QWidget* parent) : CEventBaseDlg(std::make_unique<CEventDurationSettings>(), parent)
{
    setWindowTitle(tr("Event Duration"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Adjusts event off-times to give all events in the channel a fixed duration "
                                    "distribution."),
                                 this));
    layout->addLayout(AddChannelControls());
    auto* grid = new QGridLayout;
    m_pDurationEdit = new CEditEnter(this);
    m_pSDEdit = new CEditEnter(this);
    grid->addWidget(new QLabel(tr("Set duration (ms)"), this), 0, 0);
    grid->addWidget(m_pDurationEdit, 0, 1);
    grid->addWidget(new QLabel(tr("S.D."), this), 1, 0);
    grid->addWidget(m_pSDEdit, 1, 1);
    layout->addLayout(grid);
    layout->addLayout(CreateBatchButtonRow());
}

// The cast holds because the constructor gives the base a CEventDurationSettings; passing another
// settings type there would break it.
CEventDurationSettings& CEventDuration::Settings() const
{
    return static_cast<CEventDurationSettings&>(EventSettings());
}

bool CEventDuration::OnInitDialog()
{
    CEventBaseDlg::OnInitDialog();
    AddToolTip(m_pDurationEdit, tr("Enter event duration."));
    AddToolTip(m_pSDEdit, tr("Set the standard deviation of the duration"));
    return true;
}

// Each value is exchanged first and range-checked after, since the check works on the value just
// read. The duration must be at least 0.001 ms, so 0 is out of range, while a standard deviation
// of 0 is allowed.
void CEventDuration::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseDlg::DoDataExchange(pDX);
    CEventDurationSettings& s = Settings();
    DDX_Text(pDX, m_pDurationEdit, s.m_Duration);
    DDV_MinMaxFloat(pDX, m_pDurationEdit, s.m_Duration, 0.001f, 1e7f);
    DDX_Text(pDX, m_pSDEdit, s.m_SD);
    DDV_MinMaxFloat(pDX, m_pSDEdit, s.m_SD, 0.0f, 1e13f);
}
