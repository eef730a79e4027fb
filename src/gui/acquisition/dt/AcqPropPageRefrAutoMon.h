#pragma once
// CAcqPropPageRefrAutoMon: the "Monitor" page of the refractory-protocol window, present only in
// automatic search. It edits the spike criterion (the monitored trace, the start and end of the
// monitored window, the delta threshold), shows the progress of a run (current trial amplitude and
// delay, the latest delta, the spikes at this delay and in the run; written by the window) and
// reviews stored sweeps: the delta of any sweep against its two predecessors is worked out again.
#include "acquisition/AcqPropPageBase.h"

class CAcqDoc;
class CDTRefrAcqView;
class CNumericEditWithSpin;
class CTraceEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CAcqPropPageRefrAutoMon : public CAcqPropPageBase {
    Q_OBJECT
public:
    // Control ids.
    enum : int {
        IDC_TRACE = 1420,
        IDC_MON_START = 1421,
        IDC_MON_END = 1422,
        IDC_THRESHOLD = 1423,
        IDC_DELTA = 1424,
        IDC_REVIEW_SWEEP = 1425,
        IDC_REVIEW_DELTA = 1426,
        IDC_SWEEP_COUNT = 1427,
        IDC_CUR_AMP = 2968,
        IDC_CUR_DELAY = 2969,
        IDC_RESET_AMP = 2970,
        IDC_RESET_DELAY = 2156,
        IDC_SPIKES_AT_DELAY = 2971,
        IDC_TOTAL_SPIKES = 2972,
        IDC_REVIEW = 2990,
        IDC_LOAD_REC = 2991,
        IDC_REVIEW_SWEEP_LABEL = 3041,
        IDC_SWEEP_COUNT_LABEL = 3042,
        IDC_REVIEW_DELTA_LABEL = 3043,
        IDC_REVIEW_GROUP = 3044,
        IDC_REVIEW_NOTE = 3045
    };

    explicit CAcqPropPageRefrAutoMon(CDTRefrAcqView& view, QWidget* parent = nullptr);
    QString HelpTopic() const override { return QStringLiteral("acq-refr-monitor"); }

    bool Apply() override;
    void EnableControls(bool enable) override;
    void InitFromDoc() override;

    // The monitored window's start or end, as a dragged cursor line sets it.
    void SetMonitorStart(float t);
    void SetMonitorEnd(float t);
    // A run of the automatic search starts (true) or ends.
    void OnProtocolRun(bool starting);
    void OnNumericEditWithSpinChanged(int id);
    void OnTraceChanged(int id);
    void OnBnClickedReview();
    void OnBnClickedLoadRec();

    // The text of one of the fields the window writes (by id), or of any control.
    QWidget* Item(int id) const;
    void SetItemText(int id, const QString& text);
    bool IsReviewing() const { return m_bReview != 0; }

    CTraceEdit* m_pTrace = nullptr;
    CNumericEditWithSpin* m_pStart = nullptr;
    CNumericEditWithSpin* m_pEnd = nullptr;
    CNumericEditWithSpin* m_pThreshold = nullptr;
    CNumericEditWithSpin* m_pReviewSweep = nullptr;
    QCheckBox* m_pReview = nullptr;
    QPushButton* m_pLoadRec = nullptr;
    QGroupBox* m_pReviewGroup = nullptr;
    int m_bReview = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ReviewAgain();
    float SampleInterval() const;

    CDTRefrAcqView& m_View;
    CAcqDoc& m_Doc;
};
