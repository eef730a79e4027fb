/*
 * Builds the activity dialog and moves its choices between the controls and a settings object that
 * the base class owns. The constructor creates the controls, OnInitDialog fills them from the
 * settings, and DoDataExchange carries values both ways when UpdateData is called. No search
 * happens here; the settings are the result the caller reads.
 */
#include "events/detect/EventActivity.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "events/detect/ActivityDetection.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "view/RadioIndex.h"

CEventActivity::CEventActivity(QWidget* parent)
    : CEventWndBaseDlg(std::make_unique<CEventActivitySettings>(), EAnalysisWnd::Count, parent)
{
    setWindowTitle(tr("Activity Level"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    layout->addWidget(CreateRegionBox());
    auto* box = new QGroupBox(tr("Activity"), this);
    auto* inner = new QVBoxLayout(box);
    auto* windowRow = new QHBoxLayout;
    m_pWindowEdit = new CEditEnter(box);
    m_pWindowEdit->SetDlgCtrlID(2751);
    windowRow->addWidget(new QLabel(tr("Time wnd"), box));
    windowRow->addWidget(m_pWindowEdit);
    inner->addLayout(windowRow);
    auto* typeRow = new QHBoxLayout;
    // Button order is the stored value: DoDataExchange uses the index in m_pType, so Low + high is
    // 0, Low is 1 and High is 2. Reordering the texts would change what a stored setting means.
    FormRadios(*this, box, m_pType, {"Low + high", "Low", "High"},
               {"Identify time of both highest and lowest activity", "Identify time of lowest activity",
                "Identify time of highest activity"},
               typeRow);
    inner->addLayout(typeRow);
    auto* measureRow = new QHBoxLayout;
    FormRadios(*this, box, m_pMeasure, {"SSD", "Sum"},
               {"Use SSD (sum of squared deviations from the mean) as the measure of activity",
                "Use sum of values as the measure of activity"},
               measureRow);
    inner->addLayout(measureRow);
    layout->addWidget(box);
    layout->addLayout(CreateBatchButtonRow());
}

// The cast holds because the constructor hands the base class a CEventActivitySettings.
CEventActivitySettings& CEventActivity::Settings() const
{
    return static_cast<CEventActivitySettings&>(EventSettings());
}

bool CEventActivity::OnInitDialog()
{
    CEventWndBaseDlg::OnInitDialog();
    AddToolTip(m_pWindowEdit, tr("Sliding time window over which to measure activity level"));
    // Set before the pending configuration is loaded, so a trace named there can replace this
    // default.
    Settings().m_ParentTrace = 0;
    LoadPendingConfig();
    UpdateData(false);
    return true;
}

void CEventActivity::DoDataExchange(CDataExchange* pDX)
{
    CEventWndBaseDlg::DoDataExchange(pDX);
    CEventActivitySettings& s = Settings();
    DDX_Text(pDX, m_pWindowEdit, s.m_fActivityWindow);
    DDV_MinMaxFloat(pDX, m_pWindowEdit, s.m_fActivityWindow, 0.1f, 1e11f);
    DDX_RadioIndex(pDX, m_pType, 3, s.m_nActivityType);
    DDX_RadioIndex(pDX, m_pMeasure, 2, s.m_nActivityMeasure);
}
