#pragma once
// CEventEvokedCount: the modal "Evoked Events" dialog. Lists, for every event of a base (stimulus)
// channel, how many events of a response channel follow it within the search time; it recomputes
// whenever a channel, the search time or the truncation changes, and changes nothing in the document.
#include "kit/DlgForm.h"
#include "kit/ExTooltipDialog.h"

class CDataDoc;
class CEditEnter;
class CEventChanEdit;
class QCheckBox;
class QPlainTextEdit;

class CEventEvokedCount : public CExTooltipDialog {
    Q_OBJECT
public:
    CEventEvokedCount(CDataDoc& doc, QWidget* parent = nullptr);

    void Compute();
    void OnBnClickedCopy();

    QString m_Result;
    int m_ResponseCount = 0;
    int m_StimulusCount = 0;
    float m_SearchTime = 100.0f;   // ms
    bool m_bTruncate = true;

    CEventChanEdit* m_pResponseChan = nullptr;
    CEventChanEdit* m_pBaseChan = nullptr;
    CEditEnter* m_pResponseCount = nullptr;
    CEditEnter* m_pStimulusCount = nullptr;
    CEditEnter* m_pSearchTime = nullptr;
    QCheckBox* m_pTruncate = nullptr;
    QPlainTextEdit* m_pResult = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CDataDoc& m_Doc;
    CFormExchange m_Form;
};
