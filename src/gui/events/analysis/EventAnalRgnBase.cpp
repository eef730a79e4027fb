#include "events/analysis/EventAnalRgnBase.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <cfloat>

#include "events/edit/EventAnalRgnSettings.h"
#include "kit/EditEnter.h"
#include "view/RadioIndex.h"

CEventAnalRgnBase::CEventAnalRgnBase(std::unique_ptr<CEventAnalRgnSettings> settings, EAnalysisWnd kind, QWidget* parent)
    : CEventBaseNonModalDlg(std::move(settings), kind, parent)
{
}

CEventAnalRgnSettings& CEventAnalRgnBase::RegionSettings() const
{
    return static_cast<CEventAnalRgnSettings&>(EventSettings());
}

QGroupBox* CEventAnalRgnBase::CreateRegionBox()
{
    auto* box = new QGroupBox(tr("Analysis region"), this);
    auto* grid = new QGridLayout(box);
    const QString texts[4] = {tr("Whole file"), tr("Visible screen"), tr("User time"), tr("Gate channel")};
    for (int i = 0; i < 4; ++i) {
        m_pRegion[i] = new QRadioButton(texts[i], box);
        grid->addWidget(m_pRegion[i], i, 0);
    }
    m_pUserStartEdit = new CEditEnter(box);
    m_pUserEndEdit = new CEditEnter(box);
    m_pGateEdit = new CEditEnter(box);
    grid->addWidget(new QLabel(tr("Start"), box), 2, 1);
    grid->addWidget(m_pUserStartEdit, 2, 2);
    grid->addWidget(new QLabel(tr("End"), box), 2, 3);
    grid->addWidget(m_pUserEndEdit, 2, 4);
    grid->addWidget(m_pGateEdit, 3, 1);
    return box;
}

void CEventAnalRgnBase::DoDataExchange(CDataExchange* pDX)
{
    CEventBaseNonModalDlg::DoDataExchange(pDX);
    CEventAnalRgnSettings& s = RegionSettings();
    if (!m_pRegion[0]) return;
    DDX_RadioIndex(pDX, m_pRegion, 4, s.m_Region);
    DDX_Text(pDX, m_pUserStartEdit, s.m_UserStart);
    DDV_MinMaxFloat(pDX, m_pUserStartEdit, s.m_UserStart, 0.0f, FLT_MAX);
    DDX_Text(pDX, m_pUserEndEdit, s.m_UserEnd);
    DDV_MinMaxFloat(pDX, m_pUserEndEdit, s.m_UserEnd, 0.0f, FLT_MAX);
    int gate = s.m_GateChan + 1;   // shown from 1
    DDX_Text(pDX, m_pGateEdit, gate);
    DDV_MinMaxInt(pDX, m_pGateEdit, gate, 1, 999);
    s.m_GateChan = gate - 1;
}

void CEventAnalRgnBase::RetrieveData(int)
{
    if (m_pDoc) RegionSettings().RetrieveData(*m_pDoc);
}
