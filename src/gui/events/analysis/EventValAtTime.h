#pragma once
// CEventValAtTime ("Value-at-Time Classification"): the parent trace around each event of a channel
// as superimposed sweeps in the sweep window, drawn in their events' colours, with cursors A, B, C
// (and extras) at points of the sweep; a histogram of the sweep values at the tracked cursor; and
// colouring of events by clicking a sweep, by drawing round sweeps or by clustering the values at
// every cursor. "Partition" writes each colour into its own channel.
#include <vector>

#include "graphs/Base2EvChan.h"
#include "platform/GdiTypes.h"

class CClrButton;
class CGraphCopyButton;
class CHist;
class CNumericEditWithSpin;
class CScopeWnd;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class CEditEnter;

class CEventValAtTime : public CBase2EvChan {
    Q_OBJECT
public:
    explicit CEventValAtTime(QWidget* parent = nullptr);
    ~CEventValAtTime() override;

    void RetrieveData() override;
    // The parent-trace value of event ev of the channel at cursor (0 A, 1 B, 2 C, then extras); 0
    // with nothing loaded.
    double GetValueAtCursor(int ev, int cursor) const;
    double GetValAtTimeA(int ev) const { return GetValueAtCursor(ev, 0); }
    double GetValAtTimeB(int ev) const { return GetValueAtCursor(ev, 1); }
    double GetValAtTimeC(int ev) const { return GetValueAtCursor(ev, 2); }
    void OnCursorMoved(int index);
    // Turns the window to chan (0-based) with notification, so that it re-reads (a window collecting
    // measures 42-44 for its channel).
    void SetEvChan(int chan);
    // Tells the open histogram and scatter graphs showing measures 42-44 to follow this window.
    void UpdateExternalGraphs();
    void RebuildHistogram();
    void RebuildCursorList();
    void OnSweepClick(QPoint p);
    // Colours every event whose sweep passes through the drawn outline; with events given, those.
    void ColourEvents(std::vector<int> events);
    void OnBnClickedCluster();
    void AddExtraCursor();
    void DeleteExtraCursors();
    void OnBnClickedSel();
    void SetTargetColour(COLORREF c);

    CScopeWnd* SweepWnd() const { return m_pSweeps; }
    CHist* Histogram() const { return m_pHist; }
    QListWidget* CursorList() const { return m_pCursorList; }
    CNumericEditWithSpin* SampleEdit() const { return m_pSampleEdit; }
    CNumericEditWithSpin* StartEventEdit() const { return m_pStartEdit; }
    CEditEnter* CountEdit() const { return m_pCountEdit; }
    QComboBox* OnClickCombo() const { return m_pOnClick; }
    QPushButton* ClusterButton() const { return m_pCluster; }
    COLORREF TargetColour() const { return m_Target; }

    int m_nCount = 25;
    int m_nOnClick = 0;
    int m_nTrack = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // A press on the window itself while a selection is being drawn says where to draw it.
    void mousePressEvent(QMouseEvent* e) override;

private:
    void EndSelecting();

    CScopeWnd* m_pSweeps = nullptr;
    CHist* m_pHist = nullptr;
    CNumericEditWithSpin* m_pBinsEdit = nullptr;
    CNumericEditWithSpin* m_pSampleEdit = nullptr;
    CNumericEditWithSpin* m_pStartEdit = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    QComboBox* m_pOnClick = nullptr;
    CClrButton* m_pTargetButton = nullptr;
    QListWidget* m_pCursorList = nullptr;
    QRadioButton* m_pTrack[3] = {};
    QPushButton* m_pCluster = nullptr;
    QPushButton* m_pSel = nullptr;
    QPushButton* m_pZoom = nullptr;
    QPushButton* m_pColourSel = nullptr;
    QPushButton* m_pAddCursor = nullptr;
    QPushButton* m_pDelCursors = nullptr;
    QPushButton* m_pPartition = nullptr;
    CGraphCopyButton* m_pCopy = nullptr;
    QLabel* m_pGapsNote = nullptr;
    COLORREF m_Target = 0x0000FF;
    bool m_bSelecting = false;
};
