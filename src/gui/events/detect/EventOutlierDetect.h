#pragma once
// CEventOutlierDetect ("Detect Outliers"): an outlier threshold from the noise of the parent trace in
// the stretch the document's first view shows, as a multiple of the standard deviation or of the
// robust standard deviation, or as the 5th percentile. "Re-read" computes it; detecting events with
// it is not offered ("Analyse" says so). Modeless, one of its kind; it follows the active document.
#include "events/detect/EventWndBaseDlg.h"

class CEditEnter;
class CEventOutlierSettings;

class CEventOutlierDetect : public CEventWndBaseDlg {
    Q_OBJECT
public:
    explicit CEventOutlierDetect(CDataDoc* doc, QWidget* parent = nullptr);
    CEventOutlierSettings& Settings() const;

    void OnBnClickedReRead();
    void OnBnClickedAnalyse();

    QRadioButton* m_pDirection[3] = {};
    QRadioButton* m_pMethod[3] = {};
    CEditEnter* m_pMultEdit = nullptr;
    CEditEnter* m_pAlphaEdit = nullptr;
    CEditEnter* m_pThreshEdit = nullptr;
    QPushButton* m_pReReadButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
    void reject() override;
};
