#pragma once
// CBase2EvChanAnalRgn: the two-event-channel dialog with analysis regions. A check box opens the
// region chooser; the events of both channels that lie wholly inside the chosen regions are
// gathered into index lists (all together and region by region) for the analyses.
#include <QPointer>
#include <vector>

#include "graphs/AnalysisRegion.h"
#include "graphs/AnalysisRgn.h"
#include "graphs/Base2EvChan.h"

class QCheckBox;

class CBase2EvChanAnalRgn : public CBase2EvChan {
    Q_OBJECT
public:
    CBase2EvChanAnalRgn(const SControls& controls, EAnalysisWnd kind, QWidget* parent = nullptr);
    ~CBase2EvChanAnalRgn() override;

    // Called by the region toggle with 1 after opening the chooser, 0 after closing it; the base
    // gathers again.
    virtual void RefreshData(int opened);
    // Builds the regions of the chooser's mode (the whole file without a chooser) and the index lists
    // for the view's document.
    std::vector<SAnalysisRegion> GatherRegionEvents();

    int GetEvIdx1(int k) const { return m_Events.evIdx1.at(std::size_t(k)); }
    const std::vector<int>& EvIdx1() const { return m_Events.evIdx1; }
    const std::vector<int>& EvIdx2() const { return m_Events.evIdx2; }
    int GetNumRgnEvents1() const;
    int GetNumRgnEvents2() const;
    int GetRgnEvIdx1(int r, int k) const { return m_Events.rgnEvIdx1.at(std::size_t(r)).at(std::size_t(k)); }
    int GetRgnEvIdx2(int r, int k) const { return m_Events.rgnEvIdx2.at(std::size_t(r)).at(std::size_t(k)); }
    CAnalysisRgn* RegionDlg() const { return m_pRgnDlg; }
    QCheckBox* RegionCheck() const { return m_pRegionCheck; }
    // The chooser's mode, or whole file without one.
    int RegionMode() const;

    void ViewChangedHorzDisp(ITraceView* view) override;
    void OnBnClickedSelectRegion();

protected:
    bool OnInitDialog() override;

private:
    SRegionEvents m_Events;
    QPointer<CAnalysisRgn> m_pRgnDlg;
    QCheckBox* m_pRegionCheck = nullptr;
};
