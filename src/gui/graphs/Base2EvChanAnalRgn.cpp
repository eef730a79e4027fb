/*
 * Adds the region chooser to the channel dialog and gathers the events that fall in the chosen
 * regions. The chooser's existence is the state: while m_pRgnDlg is null the whole file is
 * analysed. Toggling it calls RefreshData, and GatherRegionEvents rebuilds the index lists from
 * the chooser's settings and the view's time span.
 */
#include "graphs/Base2EvChanAnalRgn.h"

#include <QCheckBox>
#include <QGridLayout>
#include <numeric>

#include "doc/DataDoc.h"
#include "graphs/AnalysisRgn.h"
#include "view/Skelmora.h"

CBase2EvChanAnalRgn::CBase2EvChanAnalRgn(const SControls& controls, EAnalysisWnd kind, QWidget* parent)
    : CBase2EvChan(controls, kind, parent)
{
    m_pRegionCheck = new QCheckBox(tr("Select analysis region"), this);
    m_pRegionCheck->setObjectName(QStringLiteral("selectRegion"));
    ChannelGrid()->addWidget(m_pRegionCheck, 1, 5);
    connect(m_pRegionCheck, &QCheckBox::clicked, this, [this] { OnBnClickedSelectRegion(); });
}

CBase2EvChanAnalRgn::~CBase2EvChanAnalRgn()
{
    // The QPointer is null if the chooser has already gone, and deleting null does nothing.
    delete m_pRgnDlg.data();
}

bool CBase2EvChanAnalRgn::OnInitDialog()
{
    CBase2EvChan::OnInitDialog();
    AddToolTip(m_pRegionCheck,
               tr("Show pop-up dialog to select region(s) to analyse within recording, else analyse all"));
    return true;
}

void CBase2EvChanAnalRgn::RefreshData(int)
{
    RetrieveData();
}

int CBase2EvChanAnalRgn::RegionMode() const
{
    return m_pRgnDlg ? m_pRgnDlg->GetMode() : int(kRegionWholeFile);
}

// The pointer decides the direction, not the check box, so the box is set here to match;
// setChecked emits no clicked signal and cannot re-enter.
void CBase2EvChanAnalRgn::OnBnClickedSelectRegion()
{
    if (!m_pRgnDlg) {
        m_pRgnDlg = new CAnalysisRgn(this);
        m_pRgnDlg->show();
        PositionPopup(m_pRgnDlg);
        m_pRgnDlg->SetDataCount(int(m_Events.evIdx1.size()));
        m_pRegionCheck->setChecked(true);
        RefreshData(1);
    } else {
        m_pRgnDlg->hide();
        // Deletion is deferred in case the call comes from the chooser itself, while the pointer
        // is cleared at once so that RefreshData already sees the whole file.
        m_pRgnDlg->deleteLater();
        m_pRgnDlg = nullptr;
        m_pRegionCheck->setChecked(false);
        RefreshData(0);
    }
}

std::vector<SAnalysisRegion> CBase2EvChanAnalRgn::GatherRegionEvents()
{
    std::vector<SAnalysisRegion> regions;
    CDataDoc* doc = GetViewDoc();
    if (!doc) {
        m_Events = {};
        if (m_pRgnDlg) m_pRgnDlg->SetDataCount(0);
        return regions;
    }
    SAnalysisRegionSettings s;
    s.mode = kRegionWholeFile;
    if (m_pRgnDlg) s = m_pRgnDlg->Settings();
    regions = BuildAnalysisRegions(*doc, s, m_pView->GetStartTime(), m_pView->GetEndTime());
    ::GatherRegionEvents(*doc, regions, GetChan1(), GetChan2(), m_Events);
    if (m_pRgnDlg) m_pRgnDlg->SetDataCount(int(m_Events.evIdx1.size()));
    return regions;
}

// Sums the lists region by region, so an event in two regions counts twice.
int CBase2EvChanAnalRgn::GetNumRgnEvents1() const
{
    int n = 0;
    for (const auto& r : m_Events.rgnEvIdx1) n += int(r.size());
    return n;
}

int CBase2EvChanAnalRgn::GetNumRgnEvents2() const
{
    int n = 0;
    for (const auto& r : m_Events.rgnEvIdx2) n += int(r.size());
    return n;
}

// Scrolling matters just for the visible-screen region; the other modes do not follow the screen.
void CBase2EvChanAnalRgn::ViewChangedHorzDisp(ITraceView*)
{
    if (m_pRgnDlg && m_pRgnDlg->GetMode() == kRegionVisible) RetrieveData();
}
