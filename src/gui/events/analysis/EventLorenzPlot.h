#pragma once
// CEventLorenzPlot: the modal "Lorenz (Poincaré) Return Plot" dialog. For one event channel and one
// event measure it plots each event's value against the next event's (n against n + 1), optionally
// coloured by the event's relative time, and shows the same pairs in 3-D with the event time as z.
// It always covers every event of the channel over the whole file.
#include <vector>

#include "graphs/Base2DSelGraphDlg.h"
#include "platform/GdiTypes.h"

class CEvParamCombo;
class QLabel;

class CEventLorenzPlot : public CBase2DSelGraphDlg {
    Q_OBJECT
public:
    explicit CEventLorenzPlot(QWidget* parent = nullptr);

    void RetrieveData() override;
    void OnParamChanged();
    void OnColourTime();
    void OnColourTable();
    void On3D();

    // The measures offered, in combo order.
    static const std::vector<int>& OfferedParams();
    // (first value, pair count) of the pairs plotted for a measure over n events.
    static std::pair<int, int> PairRange(int code, int n);

    const std::vector<float>& Values() const { return m_Values; }
    const std::vector<COLORREF>& TimeColours() const { return m_TimeColours; }
    CEvParamCombo* ParamCombo() const { return m_pParam; }
    QLabel* GapsNote() const { return m_pGapsNote; }

    int m_nParamKind = 6;
    int m_bColourByTime = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Caption and no series: a problem shown in the graph.
    void ShowProblem(const QString& text);

    std::vector<float> m_Values;
    std::vector<COLORREF> m_TimeColours;
    CEvParamCombo* m_pParam = nullptr;
    QCheckBox* m_pColourTime = nullptr;
    QPushButton* m_pColTable = nullptr;
    QPushButton* m_p3D = nullptr;
    QLabel* m_pGapsNote = nullptr;
};
