#pragma once
// CClusterTraces: "Cluster Traces by Principle Components", Analyse > Cluster traces. Each listed
// trace is one item: the traces are read over a common time window, their principal-component
// scores computed by NIPALS and shown as points of the 3-D scatter graph (one data set per PC), and
// Cluster runs the cluster dialog on them. Each trace then takes its cluster's colour in the view;
// Cancel gives every trace its colour from before the dialog opened.
#include <vector>

#include "graphs/gl/Generic3DSelGraph.h"
#include "numerics/Matrix.h"

class CEditEnter;
class CIntEdit;
class CLinkedLimits;
class CSkelmora;
class CTraceListEdit;
class QCheckBox;
class QLabel;
class QRadioButton;

extern const char* const kClusterTracesTooFewText;         // "You need at least as many traces as your ..."
extern const char* const kClusterTracesTimeText;           // "The End time must be greater than the Start ..."
extern const char* const kClusterTracesStartPastEndText;   // a window starting after the recording

class CClusterTraces : public CGeneric3DSelGraph {
    Q_OBJECT
public:
    explicit CClusterTraces(CSkelmora* view, QWidget* parent = nullptr);

    void OnBnClickedCalculate();
    void OnBnClickedCluster();
    void OnBnClickedColourSel();
    // "test": a diagnostic trace with the point count, then the scatter data as text on the clipboard.
    void OnBnClickedTest();
    void OnKillFocusTime();
    void RestoreTraceColours();
    void ColourTracesByCluster();

    // Whether OK should run the averaging of the traces by colour.
    bool AverageOnOK() const { return m_bAverageOnOK != 0; }
    int GetClusterCount() const { return m_nClusters; }
    const std::vector<int>& ListedTraces() const { return m_Traces; }

    CTraceListEdit* m_pTraceList = nullptr;
    CIntEdit* m_pPCsEdit = nullptr;
    CEditEnter* m_pTolEdit = nullptr;
    CEditEnter* m_pStartEdit = nullptr;
    CEditEnter* m_pEndEdit = nullptr;
    CLinkedLimits* m_pTimes = nullptr;
    QLabel* m_pTimeSource = nullptr;
    QPushButton* m_pCalculate = nullptr;
    QRadioButton* m_pDims[4] = {};
    QCheckBox* m_pAverage = nullptr;

    // Cancel gives the traces their colours back.
    void reject() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CSkelmora* m_pView;
    CMatrix<float> m_Scores;   // PCs x traces
    std::vector<COLORREF> m_PointColours;
    double m_Tolerance = 0.001;
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;
    std::vector<COLORREF> m_SavedColours;
    int m_nClusters = 0;
    int m_bAverageOnOK = 1;
    int m_nDims = 0;   // all, X Y Z, X Y, X
    std::vector<int> m_Traces;
};
