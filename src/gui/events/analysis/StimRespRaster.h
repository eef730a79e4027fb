#pragma once
// CStimRespRaster ("Stimulus-Response Latency Raster"): one row per event of a stimulus channel and
// in it a mark at the latency of every response event assigned to that stimulus (the last stimulus
// whose window, starting at the raster's x minimum, began at or before it). Follows the active view;
// the user reads the trial and latency under the mouse, clicks a mark to centre its response in
// the view, and selects marks to tag, colour or list them.
#include <vector>

#include "graphs/Base2EvChan.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CGraphCopyButton;
class CNumericEditWithSpin;
class CRasterPlot;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CStimRespRaster : public CBase2EvChan {
    Q_OBJECT
public:
    explicit CStimRespRaster(QWidget* parent = nullptr);

    void RetrieveData() override;
    void FillRaster();
    // A click at client point p of the raster: centres the nearest response of the clicked trial.
    void OnRasterClick(CPoint p);
    void OnRasterMouseMove(CPoint p);
    void OnBnClickedMakeCancelSel();
    // With the given (stimulus, response) pairs, or the raster's selection when none are given.
    void TagPairs(const std::vector<std::pair<int, int>>& pairs);
    void ColourPairs(const std::vector<std::pair<int, int>>& pairs);
    QString ListText(const std::vector<std::pair<int, int>>& pairs) const;
    void OnBnClickedListSel();
    void OnBnClickedCopy(int id);
    std::string GetDataAsText() const;
    void SetTargetColour(COLORREF c);

    int StimChan() const { return GetChan1(); }
    int RespChan() const { return GetChan2(); }
    CRasterPlot* Raster() const { return m_pRaster; }
    QLineEdit* StimReadout() const { return m_pStimAt; }
    QLineEdit* LatencyReadout() const { return m_pLatencyAt; }
    QRadioButton* ColourMode(int i) const { return m_pColourMode[i]; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableSelButtons(bool on);
    void AfterEventEdit(const std::string& history);

    CRasterPlot* m_pRaster = nullptr;
    CNumericEditWithSpin* m_pLineSize = nullptr;
    QRadioButton* m_pColourMode[2] = {};
    CClrButton* m_pTarget = nullptr;
    QCheckBox* m_pShowZero = nullptr;
    QCheckBox* m_pShowGrid = nullptr;
    QPushButton* m_pSel = nullptr;
    QPushButton* m_pTag = nullptr;
    QPushButton* m_pColourSel = nullptr;
    QPushButton* m_pListSel = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QLineEdit* m_pStimAt = nullptr;
    QLineEdit* m_pLatencyAt = nullptr;
    int m_nColourMode = 0;
    int m_bShowZero = 1;
    int m_bShowGrid = 1;
    COLORREF m_TargetColour = 0;
};
