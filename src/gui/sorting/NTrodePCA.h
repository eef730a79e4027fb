#pragma once
// CNTrodePCA: "Principal Component Analysis and Clustering (optional multi-trace)", Event analyse >
// Shape classification/clustering > Principal component analysis > N-trode. For the events of one
// channel it joins each event's waveforms from one or more traces (a stereotrode or tetrode) into
// one row, computes the events' principal-component scores by NIPALS and shows the events as points
// of the 3-D scatter graph in their own colours; Cluster colours the events by cluster. It also
// lists the variance explained by each component, copies or saves the weights, removes the
// clusters and partitions the channel by colour. Modeless; it follows the active view.
#include <string>
#include <vector>

#include "graphs/gl/Generic3DSelGraph.h"
#include "numerics/Matrix.h"

class CEditEnter;
class CIntEdit;
class QLabel;

extern const char* const kNTrodeNoViewText;      // "There is no view"
extern const char* const kNTrodeTooFewText;      // "You need at least as many events as your requested ..."
extern const char* const kNTrodeVarTooFewText;   // "You need at least as many events as your request PCs."

class CNTrodePCA : public CGeneric3DSelGraph {
    Q_OBJECT
public:
    explicit CNTrodePCA(QWidget* parent = nullptr);

    void OnBnClickedCalculate();
    void OnBnClickedVariance();
    void ClearPCs();
    void OnBnClickedUncluster();
    void OnBnClickedPartition();
    void OnKillFocusTraces();
    std::string FormatWeights() const;
    // The variance table of "% var" (also shown in a report window).
    std::string VarianceText();

    void RetrieveData() override;

    int GetNumPCsCalculated() const { return m_Scores.GetNumRows(); }
    const std::vector<int>& ListedTraces() const { return m_TraceList; }
    int ValuesPerEvent() const { return m_nValuesPerEvent; }

    CEditEnter* m_pTracesEdit = nullptr;
    CIntEdit* m_pPCsEdit = nullptr;
    CEditEnter* m_pTolEdit = nullptr;
    QLabel* m_pGapsNote = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    bool ParseTraces();
    // rows x (traces x bins) waveforms of the first rows events, row by row (gaps as 0).
    std::vector<float> ReadRows(int rows, int bins);
    void ReadPointColours();

    CMatrix<float> m_Scores;   // PCs x events
    std::vector<COLORREF> m_PointColours;
    int m_Unused = 1;
    std::string m_Traces = "1";
    float m_Tolerance = 0.001f;
    std::vector<int> m_TraceList;   // zero-based
    int m_nValuesPerEvent = 0;
};
