#pragma once
// CClusterCtrl: the modal "Cluster" dialog that analyses open on a table they measured (one row per
// item, one column per parameter). Cluster runs the Gaussian-mixture engine with the target count
// (0: the engine chooses) and shows the clusters' statistics and colour key. The result goes back as
// the caller asked: the events of an event channel take their cluster's colour, a colour array of
// the caller is filled, ClusterSelChanged is emitted for the parent, and the labels, count and
// statistics stay in the public members for the caller to read after OK. Cancel puts back the
// colours saved when the dialog opened.
#include <valarray>
#include <vector>

#include "kit/ExTooltipDialog.h"
#include "numerics/GaussMixtureModel.h"
#include "platform/GdiTypes.h"

class CDataDoc;
class CEditEnter;
class QLabel;
class QPlainTextEdit;
class QPushButton;

extern const char* const kClusterUnableText;   // "Unable to cluster these data. Perhaps not enough?"
extern const char* const kClusterNotRunText;   // "You have not clicked Cluster. Click Cancel to exit ..."

class CClusterCtrl : public CExTooltipDialog {
    Q_OBJECT
public:
    // Row i is event i of chan (-1: no channel); resultColours (one per row) may be null.
    CClusterCtrl(const CDoubleMatrix& table, int chan, COLORREF* resultColours, QWidget* parent);
    // Row i is event (*events)[i] of chan.
    CClusterCtrl(const CDoubleMatrix& table, int chan, const std::vector<int>* events, QWidget* parent);
    // Data only: no colours change; the caller reads the statistics after OK.
    CClusterCtrl(const CDoubleMatrix& table, QWidget* parent);
    ~CClusterCtrl() override;

    // The result of the last successful run.
    int m_K = 0;
    std::valarray<int> m_Labels;
    std::vector<CGaussMixtureModel::cSubClassStats> m_Stats;
    // Set before DoModal: cluster as soon as the dialog opens.
    int m_bAutoRun = 0;

    void OnBnClickedCluster();
    void OnBnClickedCopy();
    void OnBnClickedWiderTabs();
    void OnBnClickedNarrowerTabs();
    void SetTabWidth(int dialogUnits);
    // Widens the tab stops (never narrows them) so that every field of the statistics keeps its column.
    void FitTabsToStats();

    QString StatsText() const;
    int GetTabWidth() const { return m_TabWidth; }
    int GetNumDims() const { return int(m_Data.GetNumCols()); }
    CEditEnter* TargetEdit() const { return m_pTarget; }
    QPushButton* ClusterButton() const { return m_pCluster; }
    // The colour key: swatch k (from 0) shows cluster k + 1.
    QLabel* KeySwatch(int k) const { return m_pSwatch[k]; }
    QLabel* KeyLabel() const { return m_pKeyLabel; }

signals:
    // After every successful run and, in colour mode, on Cancel after the colours were restored.
    void ClusterSelChanged();

public:
    // OK needs a successful run; Cancel puts the colours back.
    void accept() override;
    void reject() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void Build();
    void GiveBackColours(const std::vector<COLORREF>& colours);
    void ShowKey();

    const std::vector<int>* m_pEventList = nullptr;
    CDataDoc* m_pDoc = nullptr;
    std::vector<COLORREF> m_SavedColours;
    int m_Target = 0;
    int m_Count = 0;
    int m_Dims = 0;
    int m_Found = 0;
    QString m_StatsText;
    CDoubleMatrix m_Data;
    int m_Chan = -1;
    bool m_bClustered = false;
    COLORREF* m_pResultColours = nullptr;
    QWidget* m_pParent = nullptr;
    int m_TabWidth = 48;
    int m_bColourMode = 0;

    CEditEnter* m_pTarget = nullptr;
    QPlainTextEdit* m_pStats = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    CEditEnter* m_pDimsEdit = nullptr;
    QPushButton* m_pCluster = nullptr;
    QLabel* m_pKeyLabel = nullptr;
    QLabel* m_pNumber[20] = {};
    QLabel* m_pSwatch[20] = {};
};
