/*
 * Builds the form for four limits on the intervals between events and ties its edits to a settings
 * object given to the base dialog at construction. The constructor puts the limits between the
 * base class's channel controls and its button row, and OnInitDialog adds the tooltips before it
 * loads a pending configuration. DoDataExchange then carries values between edits and settings and
 * checks the range of each limit. The class does no filtering itself; it only fills the settings.
 */
#include "events/edit/EventFreqFilter.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cfloat>
#include <climits>

#include "events/edit/EventFreqFilterSettings.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"

CEventFreqFilter::CEventFreqFilter(QWidget* parent)
    : CEventBaseNonModalDlg(std::make_unique<CEventFreqFilterSettings>(), EAnalysisWnd::EventFreqFilter, parent)
{
    setWindowTitle(tr("Frequency filter"));
    auto* layout = new QVBoxLayout(this);
    // The titles follow the order source, second, destination. The source channel is the one being
    // filtered, while the second channel only supplies the intervals that are measured.
    layout->addLayout(AddChannelControls(tr("Enclosing"), tr("Filter event"), tr("Dest chan")));
    auto* grid = new QGridLayout;
    m_pMaxCoeffVarEdit = new CEditEnter(this);
    m_pMaxAvgEdit = new CEditEnter(this);
    m_pMinAvgEdit = new CEditEnter(this);
    m_pMinCountEdit = new CEditEnter(this);
    grid->addWidget(new QLabel(tr("Max coeff var (%)"), this), 0, 0);
    grid->addWidget(m_pMaxCoeffVarEdit, 0, 1);
    grid->addWidget(new QLabel(tr("Max avg interval"), this), 1, 0);
    grid->addWidget(m_pMaxAvgEdit, 1, 1);
    grid->addWidget(new QLabel(tr("Min avg interval"), this), 2, 0);
    grid->addWidget(m_pMinAvgEdit, 2, 1);
    grid->addWidget(new QLabel(tr("Min interval count"), this), 3, 0);
    grid->addWidget(m_pMinCountEdit, 3, 1);
    layout->addLayout(grid);
    layout->addLayout(CreateApplyButtonRow());
}

// The cast is unchecked and holds because the constructor gives the base a
// CEventFreqFilterSettings, so the two types must be changed together.
CEventFreqFilterSettings& CEventFreqFilter::Settings() const
{
    return static_cast<CEventFreqFilterSettings&>(EventSettings());
}

bool CEventFreqFilter::OnInitDialog()
{
    CEventBaseNonModalDlg::OnInitDialog();
    AddToolTip(m_pSourceEdit, tr("ID of event channel enclosing events in filter data source channel; enclosing "
                                 "channel will be filtered"));
    AddToolTip(m_pSecondEdit, tr("ID of event channel containg events used as filter data source"));
    AddToolTip(m_pDestEdit, tr("ID of event channel receiving events filtered from enclosing channel"));
    AddToolTip(m_pMinCountEdit, tr("There must be at least this number of intervals in the filter data source channel "
                                   "within enclosing event"));
    AddToolTip(m_pMaxAvgEdit, tr("Maximum average interval allowed in the filter data source channel within enclosing "
                                 "event"));
    AddToolTip(m_pMinAvgEdit, tr("Minimum average interval allowed in filter data source channel within enclosing event"));
    AddToolTip(m_pMaxCoeffVarEdit, tr("Maximum percent coefficient of variation (= s.d./mean) in intervals allowed in "
                                      "filter data source channel within enclosing event (determines level of "
                                      "frequency regularity)"));
    LoadPendingConfig();
    return true;
}

// Each DDV call follows the DDX call for the same edit, because it checks the value that was just
// transferred.
void CEventFreqFilter::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseNonModalDlg::DoDataExchange(pDX);
    CEventFreqFilterSettings& s = Settings();
    DDX_Text(pDX, m_pMaxCoeffVarEdit, s.m_MaxCoeffVar);
    // The limit is a percentage: intervals with mean 0.02 and s.d. 0.002 have a coefficient of 10.
    // Zero lies below the lower bound and is refused.
    DDV_MinMaxFloat(pDX, m_pMaxCoeffVarEdit, s.m_MaxCoeffVar, 1e-5f, FLT_MAX);
    DDX_Text(pDX, m_pMaxAvgEdit, s.m_MaxAvgInterval);
    DDV_MinMaxFloat(pDX, m_pMaxAvgEdit, s.m_MaxAvgInterval, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pMinAvgEdit, s.m_MinAvgInterval);
    DDV_MinMaxFloat(pDX, m_pMinAvgEdit, s.m_MinAvgInterval, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pMinCountEdit, s.m_MinIntervalCount);
    // Four intervals are the least that can be asked for, which takes five events in a row.
    DDV_MinMaxInt(pDX, m_pMinCountEdit, s.m_MinIntervalCount, 4, INT_MAX);
}
