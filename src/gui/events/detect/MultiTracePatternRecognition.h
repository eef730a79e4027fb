#pragma once
// CMultiTracePatternRecognition ("Multi_Trace Template Recognition"): templates taken from the first
// event of each listed source channel on that channel's parent trace. The primary template is slid
// along its trace as in single-trace recognition; each of its matches is kept only when every other
// template also matches its own trace at the captured offset, within the search slack. Fixed or
// optimally scaled templates. Modeless, one of its kind; runs go through the event-operation runner.
#include "events/detect/EventWndBaseDlg.h"
#include "kit/DlgForm.h"

class CMultiTracePatternSettings;
class CScope;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CMultiTracePatternRecognition : public CEventWndBaseDlg {
    Q_OBJECT
public:
    explicit CMultiTracePatternRecognition(CDataDoc* doc, QWidget* parent = nullptr);
    ~CMultiTracePatternRecognition() override;
    CMultiTracePatternSettings& Settings() const;

    void OnCapture();
    void OnAnalyse();
    void DrawTemplate();

    CScope* m_pScope = nullptr;
    QLineEdit* m_pSourceChans = nullptr;
    QComboBox* m_pPrimary = nullptr;
    QComboBox* m_pFreqMult = nullptr;
    QLineEdit* m_pSlack = nullptr;
    QCheckBox* m_pScaled = nullptr;
    QLineEdit* m_pMinPk2Pk = nullptr;
    QLineEdit* m_pAllowedError = nullptr;
    QLineEdit* m_pGoodness = nullptr;
    QLineEdit* m_pPrimaryCount = nullptr;
    QPushButton* m_pCaptureButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnSourceChansEdited();
    void OnPrimaryChanged(int index);
    void ClearCapture();
    CFormExchange m_Form;
    std::string m_OldSources;
};
