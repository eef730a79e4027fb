#pragma once
// CGeneric3DSelGraph: any number of parallel data sets (dimensions) of equal length as a 3-D point
// cloud. The user picks the data set of each axis, selects points with the lasso and paints them
// in a target colour, and clusters the points (all data sets or the three shown) through the
// program's cluster dialog, which colours the points and numbers their clusters.
#include <functional>
#include <vector>

#include "graphs/gl/Base3DSelGraphDlg.h"

class CNumericEditWithSpin;
class QLabel;
class QLineEdit;

// How the Cluster button clusters: rows x cols values (row-major), the event channel to colour (-1
// none), the point colours it writes, whether to cluster at once, the dialog's parent; fills the
// cluster number of each point and returns true on OK. The program's cluster dialog unless a test
// sets another; setting none restores the dialog.
using Cluster3DRunner = std::function<bool(const std::vector<double>& values, int rows, int cols, int eventChan,
                                           COLORREF* colours, bool clusterAtOnce, QWidget* parent,
                                           std::vector<int>& clusterNumbers)>;
void SetCluster3DRunner(Cluster3DRunner runner);
// The installed cluster dialog (empty when none is).
const Cluster3DRunner& GetCluster3DRunner();

extern const char* const kNoPointsSelected3D;   // "No data points selected."
extern const char* const kClusterNeedsTen;      // "You need at least 10 values to cluster."

class CGeneric3DSelGraph : public CBase3DSelGraphDlg {
    Q_OBJECT
public:
    explicit CGeneric3DSelGraph(QWidget* parent = nullptr);
    ~CGeneric3DSelGraph() override;

    // The owner's protocol before the dialog runs.
    QString m_Caption = QStringLiteral("3D Graph");
    std::vector<const float*> m_DataSets;   // one pointer per data set, point-count values each
    COLORREF* m_pPointColours = nullptr;    // one colour per point
    bool m_bClusterAtOnce = false;
    // Called whenever the point colours change (each clustering result, colouring a selection), so
    // that the owner can show them at once.
    std::function<void()> m_PointColoursChanged;
    int m_bColourEvents = 0;
    void SetNumPoints(int n) { m_nPoints = n; }
    int GetNumPoints() const { return m_nPoints; }
    void ShowDataSetControls(bool show);
    void ShowClusterDimControls(bool show);
    // Re-reads the data-set list after the owner changed it.
    void UpdateDataSets();
    const std::vector<int>& ClusterNumbers() const { return m_ClusterNumbers; }
    COLORREF GetTargetColour() const { return m_TargetColour; }
    void SetTargetColour(COLORREF c);

    // Handlers.
    void OnCluster();
    void OnColourSel();
    void OnDataSetChanged();
    void OnSelToggle() override;
    void OnDoneSelecting() override;

    CNumericEditWithSpin* DataSetEdit(int axis) const { return m_pSetEdit[axis]; }
    QLabel* DataSetLabel(int axis) const { return m_pSetLabel[axis]; }
    // The three data-set edits and their labels, enabled or greyed together.
    void EnableDataSetEdits(bool enable);
    QPushButton* ClusterButton() const { return m_pCluster; }
    QPushButton* ColourSelButton() const { return m_pColourSel; }
    QCheckBox* InvertCheck() const { return m_pInvert; }
    QRadioButton* ClusterDimRadio(int i) const { return m_pDims[i]; }
    int GetDataSetCount() const { return m_nDataSets; }

protected:
    // With the channel controls and hub slot of a window that shows the events of a channel.
    CGeneric3DSelGraph(const SControls& controls, EAnalysisWnd kind, QWidget* parent);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void BindChosenDataSets();

    int m_nPoints = 0;
    int m_nDataSets = 0;
    std::vector<int> m_ClusterNumbers;

private:
    void ShowCounts();

    COLORREF m_TargetColour = RGB(255, 0, 0);
    int m_bInvert = 0;
    int m_nClusterDims = 0;
    bool m_bShowDataSets = true;
    bool m_bShowClusterDims = true;
    CNumericEditWithSpin* m_pSetEdit[3] = {};
    QLabel* m_pSetLabel[3] = {};
    QWidget* m_pSetBox = nullptr;
    QWidget* m_pDimBox = nullptr;
    QRadioButton* m_pDims[2] = {};
    QPushButton* m_pCluster = nullptr;
    QPushButton* m_pColourSel = nullptr;
    CClrButton* m_pTarget = nullptr;
    QCheckBox* m_pInvert = nullptr;
    QLineEdit* m_pSetCount = nullptr;
    QLineEdit* m_pPointCount = nullptr;
};
