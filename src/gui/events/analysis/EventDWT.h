#pragma once
// CEventDWT: "Wavelet Classification", Event analyse > Shape classification/clustering > Wavelet.
// For every event of one channel it cuts N = 2^p samples of the parent trace (from the sweep
// window's start relative to the event), takes their discrete wavelet transform and shows the
// coefficients of the displayed events as curves over the bins. The bins are ranked by how far their
// distribution across all events departs from a normal one; cursors A, B, C (and any added) sit on
// the least normal bins, the histogram shows one bin's values, and the user selects, colours and
// clusters the events on the cursor bins and partitions the channel by colour. Modeless; it follows
// the active view.
#include <vector>

#include "graphs/Base2EvChan.h"
#include "platform/GdiTypes.h"
#include "scopes/ScopeGeometry.h"

class CClrButton;
class CEditEnter;
class CHist;
class CNumericEditWithSpin;
class CScopeWnd;
class CXYGraph;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

extern const char* const kDWTNeedEventsText;      // "Analysis needs some events"
extern const char* const kDWTNeedParentText;      // "Analysis needs a parent trace"
extern const char* const kDWTNoEventsSaveText;    // "There are no events in the selected event channel."
extern const char* const kDWTClusterNoDataText;   // "You need some data to cluster."
extern const char* const kDWTClickTraceText;      // "To take an action click the DWT display, not the trace display."

class CEventDWT : public CBase2EvChan {
    Q_OBJECT
public:
    explicit CEventDWT(QWidget* parent = nullptr);
    ~CEventDWT() override;

    void RetrieveData() override;
    // The coefficient of event e (of the analysed channel) at the bin of list entry 0, 1 or 2; 0 when
    // nothing was computed or e is outside the rows.
    double GetDWTValA(int e) const { return GetCoefficient(e, 0); }
    double GetDWTValB(int e) const { return GetCoefficient(e, 1); }
    double GetDWTValC(int e) const { return GetCoefficient(e, 2); }
    double GetCoefficient(int e, int entry) const;
    // chan is 0-based, as every event window counts channels.
    void SetEventChan(int chan);
    void OnViewVertDispChanged();

    // The controls' handlers.
    void OnWaveletChanged();
    void OnBinExponent(int exponent);
    void OnScopeNeedData();
    void OnAutoSel();
    void OnAddCursor();
    void OnDelCursors();
    void OnCursorMoved(int index);
    void OnLocFreqChanged();
    void OnTrackChanged(int cursor);
    void OnSel();
    void OnColourSel();
    void OnZoom();
    void OnCluster();
    void OnPartition();
    void OnSaveDWT();
    void OnGraphClick(CPoint p);
    void ShiftX(int direction);   // -1 left, 1 right by 4 bins
    void ExpandX();
    void CompressX();
    void ShowAllX();
    // The y range moved a fifth (the curves up or down) or narrowed or widened (gain up or down).
    void StepY(EScopeRangeStep step);
    void AutoScaleY();

    int GetN() const { return m_nBins; }
    const std::vector<float>& Coefficients() const { return m_Coefs; }
    const std::vector<int>& RankedBins() const { return m_RankedBins; }
    const std::vector<int>& DisplayedEvents() const { return m_Events; }
    std::vector<int> ListedBins() const;   // 1-based, in cursor order
    COLORREF GetTargetColour() const { return m_TargetColour; }
    void SetTargetColour(COLORREF c);
    int GetOnClickAction() const { return m_OnClickAction; }

    CXYGraph* DWTGraph() const { return m_pDWTGraph; }
    CHist* Histogram() const { return m_pHist; }
    CScopeWnd* Scope() const { return m_pScope; }
    QComboBox* TypeCombo() const { return m_pTypeCombo; }
    QComboBox* OnClickCombo() const { return m_pOnClickCombo; }
    QSpinBox* BinSpin() const { return m_pBinSpin; }
    CNumericEditWithSpin* StartEdit() const { return m_pStartEdit; }
    CNumericEditWithSpin* LocFreqEdit() const { return m_pLocFreqEdit; }
    CNumericEditWithSpin* NumBinsEdit() const { return m_pNumBinsEdit; }
    CEditEnter* CountEdit() const { return m_pCountEdit; }
    QListWidget* BinList() const { return m_pBinList; }
    QRadioButton* TrackRadio(int i) const { return m_pTrack[i]; }
    QPushButton* SelButton() const { return m_pSel; }
    QLabel* GapNote() const { return m_pGapNote; }
    // The DWT display's caption: empty, or why there is nothing to show.
    QString GetCaption() const { return m_Caption; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void BuildControls();
    void CalcDWT();
    void CursorsToRankedBins();
    void RefreshBinList();
    void LocFreqFromTrackedCursor();
    void RefreshHistogram();
    void AfterCursorChange();
    void RecolourCurves();
    void CancelSelection();
    void SetCaption(const QString& text);
    int StartEvent() const;
    void ColourEventsLike(COLORREF colour);

    CScopeWnd* m_pScope = nullptr;
    CXYGraph* m_pDWTGraph = nullptr;
    CHist* m_pHist = nullptr;
    QComboBox* m_pTypeCombo = nullptr;
    QComboBox* m_pOnClickCombo = nullptr;
    QSpinBox* m_pBinSpin = nullptr;
    QLabel* m_pBinCount = nullptr;
    CNumericEditWithSpin* m_pStartEdit = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    CNumericEditWithSpin* m_pLocFreqEdit = nullptr;
    CNumericEditWithSpin* m_pNumBinsEdit = nullptr;
    QListWidget* m_pBinList = nullptr;
    QRadioButton* m_pTrack[3] = {};
    CClrButton* m_pTargetButton = nullptr;
    QPushButton* m_pSel = nullptr;
    QPushButton* m_pColourSel = nullptr;
    QPushButton* m_pZoom = nullptr;
    QLabel* m_pGapNote = nullptr;

    int m_nBinExp = 6;
    int m_nBins = 64;
    int m_OnClickAction = 0;
    int m_DWTType = 2;
    int m_bClustering = 0;
    int m_nCount = 25;
    int m_TrackCursor = 0;
    COLORREF m_TargetColour = 0x0000FF;
    std::vector<float> m_Coefs;   // events x N, row by row
    int m_nRows = 0;
    std::vector<float> m_BinX;
    std::vector<int> m_RankedBins;
    std::vector<int> m_Events;
    QString m_Caption;
};
