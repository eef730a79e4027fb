/*
 * Gathers the direction, method and numbers of an outlier threshold in a form and works the
 * threshold out from the recording on request. One settings object, handed to the base at
 * construction, holds the values, and DoDataExchange moves them between it and the controls.
 * Re-read takes the form into the settings, computes over a time range and shows the result
 * through the same exchange. Accepting and rejecting the dialog end in the same close path.
 */
#include "events/detect/EventOutlierDetect.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cfloat>

#include "doc/DataDoc.h"
#include "events/detect/OutlierDetection.h"
#include "kit/DlgForm.h"
#include "kit/EditEnter.h"
#include "platform/Host.h"
#include "view/RadioIndex.h"

CEventOutlierDetect::CEventOutlierDetect(CDataDoc* doc, QWidget* parent)
    : CEventWndBaseDlg(std::make_unique<CEventOutlierSettings>(), EAnalysisWnd::EventOutlierDetect, parent)
{
    setWindowTitle(tr("Detect Outliers"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(AddChannelControls());
    layout->addWidget(CreateRegionBox());
    auto* box = new QGroupBox(tr("Outlier threshold"), this);
    auto* inner = new QVBoxLayout(box);
    auto* dirRow = new QHBoxLayout;
    FormRadios(*this, box, m_pDirection, {"+/-", "+ve", "-ve "}, {}, dirRow);
    inner->addLayout(dirRow);
    auto* methodRow = new QHBoxLayout;
    FormRadios(*this, box, m_pMethod, {"S.D. x mult", "Robust S.D. x mult", "Percentile"}, {}, methodRow);
    inner->addLayout(methodRow);
    auto* values = new QWidget(box);
    m_pMultEdit = new CEditEnter(values);
    m_pAlphaEdit = new CEditEnter(values);
    m_pThreshEdit = new CEditEnter(values);
    m_pThreshEdit->setObjectName(QStringLiteral("thresh"));
    CDlgForm(*this, values).Row({{"mult", m_pMultEdit}, {"alpha", m_pAlphaEdit}, {"Thresh", m_pThreshEdit}});
    inner->addWidget(values);
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    m_pReReadButton = new QPushButton(tr("Re-read"), this);
    m_pAnalyseButton = new QPushButton(tr("Analyse"), this);
    buttons->addWidget(m_pReReadButton);
    buttons->addWidget(m_pAnalyseButton);
    layout->addLayout(buttons);
    layout->addLayout(CreateBatchButtonRow());
    connect(m_pReReadButton, &QPushButton::clicked, this, &CEventOutlierDetect::OnBnClickedReRead);
    connect(m_pAnalyseButton, &QPushButton::clicked, this, &CEventOutlierDetect::OnBnClickedAnalyse);
    UseDocument(doc);
}

CEventOutlierSettings& CEventOutlierDetect::Settings() const
{
    // The cast is unchecked. It holds because the constructor gives the base a
    // CEventOutlierSettings, so the two types must change together.
    return static_cast<CEventOutlierSettings&>(EventSettings());
}

bool CEventOutlierDetect::OnInitDialog()
{
    CEventWndBaseDlg::OnInitDialog();
    // A negative parent trace means none is chosen; the first trace takes its place before the
    // form is filled.
    if (GetDoc() && Settings().m_ParentTrace < 0) Settings().m_ParentTrace = 0;
    // With no channel of its own the window shows the texts of the first channel that holds events,
    // as it does after it takes another recording.
    TakeTextsFrom(Settings().m_SourceChan);
    UpdateData(false);
    return true;
}

void CEventOutlierDetect::DoDataExchange(CDataExchange* pDX)
{
    CEventWndBaseDlg::DoDataExchange(pDX);
    CEventOutlierSettings& s = Settings();
    // Direction and method are stored as button positions, so the order of the texts in the
    // constructor fixes what a stored number means.
    DDX_RadioIndex(pDX, m_pDirection, 3, s.m_nOutlierDirection);
    DDX_RadioIndex(pDX, m_pMethod, 3, s.m_nOutlierMethod);
    DDX_Text(pDX, m_pMultEdit, s.m_fOutlierMult);
    DDV_MinMaxFloat(pDX, m_pMultEdit, s.m_fOutlierMult, 1e-5f, FLT_MAX);
    DDX_Text(pDX, m_pAlphaEdit, s.m_fOutlierAlpha);
    DDV_MinMaxFloat(pDX, m_pAlphaEdit, s.m_fOutlierAlpha, 0.0f, 100.0f);
    // The threshold has no range check, so a negative level is accepted.
    DDX_Text(pDX, m_pThreshEdit, s.m_fOutlierThresh);
}

void CEventOutlierDetect::OnBnClickedReRead()
{
    CDataDoc* doc = GetDoc();
    // The form is read first so the computation uses what is typed now; a refused value or no
    // document ends here.
    if (!UpdateData(true) || !doc) return;
    std::pair<double, double> w = doc->GetFirstViewTimeRange();
    // Only a pair with both ends at -1 stands for no view range, and the displayed times then
    // serve. A range from -1 to 4 is kept.
    if (w.first == -1.0 && w.second == -1.0) w = {doc->GetDisplayStartTime(), doc->GetDisplayEndTime()};
    // The form is refilled only on success, so a failed computation leaves the shown threshold
    // alone.
    if (ComputeOutlierThreshold(*doc, Settings(), w.first, w.second)) UpdateData(false);
}

void CEventOutlierDetect::OnBnClickedAnalyse()
{
    Host().MessageBox("Routine not written yet", MB_OK);
}

void CEventOutlierDetect::accept()
{
    reject();
}

void CEventOutlierDetect::reject()
{
    CEventWndBaseDlg::reject();
    // deleteLater waits for the event loop, so the object outlives the handler that is closing it.
    if (testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}
