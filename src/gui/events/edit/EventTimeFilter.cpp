/*
 * Edits the three duration limits of a filter dialog that stays open. The limits live in the
 * settings object made by the constructor; SetLimits writes them from code and DoDataExchange
 * moves them to and from the edits. The filtering is not done here.
 */
#include "events/edit/EventTimeFilter.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cfloat>

#include "events/edit/EventTimeFilterSettings.h"
#include "kit/EditEnter.h"

CEventTimeFilter::CEventTimeFilter(QWidget* parent)
    : CEventBaseNonModalDlg(std::make_unique<CEventTimeFilterSettings>(), EAnalysisWnd::EventTimeFilter, parent)
{
    setWindowTitle(tr("Time Filter"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    auto* grid = new QGridLayout;
    m_pMinOffEdit = new CEditEnter(this);
    m_pMinOnEdit = new CEditEnter(this);
    m_pMaxOnEdit = new CEditEnter(this);
    grid->addWidget(new QLabel(tr("Min off-time"), this), 0, 0);
    grid->addWidget(m_pMinOffEdit, 0, 1);
    grid->addWidget(new QLabel(tr("Min on-time"), this), 1, 0);
    grid->addWidget(m_pMinOnEdit, 1, 1);
    grid->addWidget(new QLabel(tr("Max on-time"), this), 2, 0);
    grid->addWidget(m_pMaxOnEdit, 2, 1);
    layout->addLayout(grid);
    layout->addLayout(CreateApplyButtonRow());
}

CEventTimeFilterSettings& CEventTimeFilter::Settings() const
{
    // The cast holds because the constructor created the settings as this type.
    return static_cast<CEventTimeFilterSettings&>(EventSettings());
}

// Changes the settings only. If the dialog is already showing, the edits keep their old texts
// until the next UpdateData(false), and a saving exchange before that would write those texts back
// over the new limits.
void CEventTimeFilter::SetLimits(float minOffTime, float minOnTime, float maxOnTime)
{
    CEventTimeFilterSettings& s = Settings();
    s.m_MinOffTime = minOffTime;
    s.m_MinOnTime = minOnTime;
    s.m_MaxOnTime = maxOnTime;
}

bool CEventTimeFilter::OnInitDialog()
{
    CEventBaseNonModalDlg::OnInitDialog();
    AddToolTip(m_pMinOffEdit, tr("There must be AT LEAST this gap between events else adjacent events merged."));
    AddToolTip(m_pMinOnEdit, tr("Event must be AT LEAST this long for it to be accepted."));
    AddToolTip(m_pMaxOnEdit, tr("Event must be SHORTER than this for it to be accepted."));
    // Comes after the base has set up the dialog, so that a waiting configuration is applied to
    // controls that are ready for it.
    LoadPendingConfig();
    return true;
}

void CEventTimeFilter::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseNonModalDlg::DoDataExchange(pDX);
    CEventTimeFilterSettings& s = Settings();
    DDX_Text(pDX, m_pMinOffEdit, s.m_MinOffTime);
    DDV_MinMaxFloat(pDX, m_pMinOffEdit, s.m_MinOffTime, 0.0f, 1e9f);
    DDX_Text(pDX, m_pMinOnEdit, s.m_MinOnTime);
    DDV_MinMaxFloat(pDX, m_pMinOnEdit, s.m_MinOnTime, 0.0f, 1e9f);
    DDX_Text(pDX, m_pMaxOnEdit, s.m_MaxOnTime);
    // The bound is FLT_MAX rather than the 1e9 of the other two, because the largest float stands
    // for no upper limit. A bound of 1e9 would put that value out of range.
    DDV_MinMaxFloat(pDX, m_pMaxOnEdit, s.m_MaxOnTime, 0.0f, FLT_MAX);
}
