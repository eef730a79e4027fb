#include "events/analysis/EventBurstDetect.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <climits>

#include "events/edit/EventBurstDetectSettings.h"
#include "kit/EditEnter.h"
#include "view/RadioIndex.h"

CEventBurstDetect::CEventBurstDetect(QWidget* parent)
    : CEventAnalRgnBase(std::make_unique<CEventBurstDetectSettings>(), EAnalysisWnd::EventBurstDetect, parent)
{
    setWindowTitle(tr("Burst Detect"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls(tr("Source chan"), tr("Source 2"), tr("Burst chan")));
    layout->addWidget(CreateRegionBox());
    auto* methods = new QHBoxLayout;
    const QString names[3] = {tr("Poisson"), tr("Rank"), tr("Manual")};
    for (int i = 0; i < 3; ++i) {
        m_pMethod[i] = new QRadioButton(names[i], this);
        methods->addWidget(m_pMethod[i]);
    }
    layout->addLayout(methods);
    auto* grid = new QGridLayout;
    int row = 0;
    auto edit = [&](CEditEnter*& e, const QString& text) {
        e = new CEditEnter(this);
        grid->addWidget(new QLabel(text, this), row, 0);
        grid->addWidget(e, row++, 1);
    };
    edit(m_pSurpriseEdit, tr("Surprise value"));
    edit(m_pPercentileEdit, tr("In-burst interval percentile"));
    edit(m_pMaxInBurstEdit, tr("Max in-burst interval (ms)"));
    edit(m_pMaxContinuingEdit, tr("Max continuing in-burst interval (ms)"));
    edit(m_pMinInterBurstEdit, tr("Min inter-burst interval (ms)"));
    edit(m_pMinDurationEdit, tr("Min burst duration (ms)"));
    edit(m_pMinCountEdit, tr("Min event count"));
    m_pFilterCheck = new QCheckBox(tr("Filter"), this);
    m_pLogCheck = new QCheckBox(tr("Log intervals"), this);
    grid->addWidget(m_pFilterCheck, row, 0);
    grid->addWidget(m_pLogCheck, row, 1);
    layout->addLayout(grid);
    layout->addLayout(CreateApplyButtonRow());
}

CEventBurstDetectSettings& CEventBurstDetect::Settings() const
{
    return static_cast<CEventBurstDetectSettings&>(EventSettings());
}

bool CEventBurstDetect::OnInitDialog()
{
    CEventAnalRgnBase::OnInitDialog();
    LoadPendingConfig();
    RetrieveData(kRetrieveView);
    return true;
}

void CEventBurstDetect::DoDataExchange(CDataExchange* pDX)
{
    CEventAnalRgnBase::DoDataExchange(pDX);
    CEventBurstDetectSettings& s = Settings();
    DDX_Text(pDX, m_pSurpriseEdit, s.m_Surprise);
    DDV_MinMaxFloat(pDX, m_pSurpriseEdit, s.m_Surprise, 0.0f, 1000.0f);
    DDX_RadioIndex(pDX, m_pMethod, 3, s.m_Method);
    DDX_Text(pDX, m_pPercentileEdit, s.m_Percentile);
    DDV_MinMaxFloat(pDX, m_pPercentileEdit, s.m_Percentile, 0.0f, 100.0f);
    DDX_Text(pDX, m_pMaxInBurstEdit, s.m_MaxInBurst);
    DDX_Text(pDX, m_pMaxContinuingEdit, s.m_MaxContinuing);
    DDX_Text(pDX, m_pMinInterBurstEdit, s.m_MinInterBurst);
    DDX_Text(pDX, m_pMinDurationEdit, s.m_MinDuration);
    DDX_Text(pDX, m_pMinCountEdit, s.m_MinEventCount);
    DDV_MinMaxInt(pDX, m_pMinCountEdit, s.m_MinEventCount, 2, INT_MAX);
    DDX_Check(pDX, m_pFilterCheck, s.m_Filter);
    DDX_Check(pDX, m_pLogCheck, s.m_LogIntervals);
}
