#pragma once
// CPrincipalComponentAnalysis: "Principal Component Analysis (Covariance)", Event analyse > Shape
// classification/clustering > Principal component analysis > Calculate. It computes the principal
// components of the waveforms of a channel's events from a trace and reports the eigenvalues, the
// events' weights and the basis waveforms; the report can be copied or saved, the waveforms rebuilt
// into a file, the weights copied, the events clustered by their weights (which colours them) and
// the channel partitioned by colour. Any change of the settings makes the results stale.
#include "kit/ResizableDlg.h"
#include "sorting/EventWaveformPCA.h"

class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class CIntEdit;
class CSkelmora;
class CTraceEdit;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CPrincipalComponentAnalysis : public CResizableDlg {
    Q_OBJECT
public:
    explicit CPrincipalComponentAnalysis(CSkelmora* view, QWidget* parent = nullptr);

    void OnEventChanChanged();
    void OnParamChanged();
    void OnKillFocusNumToUse();
    void OnBnClickedRescale();
    void OnBnClickedCalculate();
    void OnBnClickedCopy();
    void OnBnClickedReconstruct();
    void OnBnClickedSave();
    void OnBnClickedCopyWts();
    void OnBnClickedCluster();
    void OnBnClickedPartition();
    void EnableControls();

    const cEventPCAResult& Result() const { return m_Result; }
    bool IsStale() const { return m_bStale != 0; }
    QString ReportText() const;
    // False when the dialog closed itself at opening (no channel with two events).
    bool HasChannel() const { return m_bHasChannel; }

    CEventChanEdit* m_pChanEdit = nullptr;
    CTraceEdit* m_pTraceEdit = nullptr;
    CIntEdit* m_pPCsEdit = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    CEditEnter* m_pNumToUseEdit = nullptr;
    QCheckBox* m_pRescale = nullptr;
    QPushButton* m_pCalculate = nullptr;
    QPushButton* m_pReconstruct = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pCopyWts = nullptr;
    QPushButton* m_pCluster = nullptr;
    QPushButton* m_pPartition = nullptr;
    QLabel* m_pGapsNote = nullptr;
    QLabel* m_pLengthNote = nullptr;    // the waveforms' length and where it comes from
    QLabel* m_pClusterNote = nullptr;   // why Cluster is disabled

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void MakeStale(bool clearReport);
    void ShowLengthNote();

    std::string m_Report;
    int m_bRetainDC = 1;
    CDataDoc* m_pDoc = nullptr;
    CSkelmora* m_pView = nullptr;
    int m_Count = 0;
    int m_bStale = 1;
    int m_Chan = 0;
    int m_NumToUse = 500;
    bool m_bHasChannel = false;
    cEventPCAResult m_Result;
    QPlainTextEdit* m_pReport = nullptr;
};
