#pragma once
// CPatternRecognition ("Template Recognition"): a template captured between two vertical cursors of
// the main view (or taken from the average of the last matches, a channel written by an earlier run,
// a settings or pattern file) is slid along the parent trace; each match becomes an event of the
// destination channel. Fixed, adaptive and optimally scaled/offset templates, a multiplier for the
// sample rate, diagnostic traces and a match-only file. The embedded scope shows the template.
// Modeless, one of its kind; the runs go through the event-operation runner.
#include "events/detect/EventWndBaseDlg.h"
#include "kit/DlgForm.h"

class CPatternRecognitionSettings;
class CScope;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPatternRecognition : public CEventWndBaseDlg {
    Q_OBJECT
public:
    explicit CPatternRecognition(CDataDoc* doc, QWidget* parent = nullptr);
    ~CPatternRecognition() override;
    CPatternRecognitionSettings& Settings() const;

    void OnCapture();
    void OnAnalyse();
    void OnTemplateFromAverage();
    void OnRetrieve();
    void OnListTemplate();
    void OnErrorHist();
    void OnLoad();
    void OnFreqMultChange(int index);
    void DrawTemplate();
    void EnableTypeControls();

    CScope* m_pScope = nullptr;
    QLineEdit* m_pStartCursor = nullptr;
    QLineEdit* m_pEndCursor = nullptr;
    QRadioButton* m_pType[3] = {};
    QLineEdit* m_pAllowedError = nullptr;
    QLineEdit* m_pGoodness = nullptr;
    QLineEdit* m_pAvg = nullptr;
    QLineEdit* m_pMinPk2Pk = nullptr;
    QCheckBox* m_pGoodnessTrace = nullptr;
    QCheckBox* m_pTemplateTrace = nullptr;
    QCheckBox* m_pMatchOnly = nullptr;
    QComboBox* m_pFreqMult = nullptr;
    QLineEdit* m_pCount = nullptr;
    QPushButton* m_pCaptureButton = nullptr;
    QPushButton* m_pFromAvgButton = nullptr;
    QPushButton* m_pRetrieveButton = nullptr;
    QPushButton* m_pListButton = nullptr;
    QPushButton* m_pErrorHistButton = nullptr;
    QPushButton* m_pTemplateLoadButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnActiveViewChanged() override;
    void OnEventChanChanged(int id, int chan) override;

private:
    bool m_bHaveRun = false;   // a run's results (error counts, matches) are current
    void ResultsStale();
    void SelectFreqMult();
    CFormExchange m_Form;
};
