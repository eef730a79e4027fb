#pragma once
// CGraphGenXY: a small modal dialog that shows caller-supplied XY series as lines in an XY graph,
// with a title line, axis labels, fixed limits, optional cursors, a mouse read-out and a Copy
// button. It has no data of its own: the creator fills the public members and runs it.
//
//     CGraphGenXY dlg(parent);
//     dlg.m_strTitle = "LogP of bin number";
//     dlg.m_XData.push_back(x.data()); dlg.m_YData.push_back(y.data()); dlg.m_Counts.push_back(n);
//     dlg.m_Cursors.push_back(CDragLine(chosen, true, 0xFF, 0, 1, false, true));
//     dlg.DoModal();
// The arrays must stay valid while the dialog runs. Esc and the close box end it as OK does.
#include <QString>
#include <vector>

#include "kit/DragLine.h"
#include "kit/ResizableDlg.h"

class CXYGraph;
class QLabel;
class QLineEdit;
class QPushButton;

class CGraphGenXY : public CResizableDlg {
    Q_OBJECT
public:
    explicit CGraphGenXY(QWidget* parent = nullptr);

    std::vector<const double*> m_XData;
    std::vector<const double*> m_YData;
    std::vector<int> m_Counts;
    std::vector<CDragLine> m_Cursors;
    QString m_strXLabel = QStringLiteral("X axis");
    QString m_strYLabel = QStringLiteral("Y axis");
    double m_dXMin = 0.0, m_dXMax = 10.0;
    double m_dYMin = 0.0, m_dYMax = 10.0;
    QString m_strTitle = QStringLiteral("Graph");
    QString m_strText;

    CXYGraph* Graph() const { return m_pGraph; }
    QLineEdit* XRead() const { return m_pXRead; }
    QLineEdit* YRead() const { return m_pYRead; }
    QPushButton* CopyButton() const { return m_pCopy; }

    void reject() override { accept(); }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CXYGraph* m_pGraph = nullptr;
    QLabel* m_pText = nullptr;
    QLineEdit* m_pXRead = nullptr;
    QLineEdit* m_pYRead = nullptr;
    QPushButton* m_pCopy = nullptr;
};

// The "LogP of bin number" graph of a histogram's optimal bin search: logP[i] for i + 1 bins, over
// 1..binLimit, with a cursor at the chosen number of bins; runs modally.
void ShowBinNumberLogP(QWidget* parent, std::vector<double> logP, int best, int binLimit);
