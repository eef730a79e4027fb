#pragma once
// CEventInsertRandomPointProcess ("Insert Point-Process Events"): fills one or more channels with a
// regular series or a renewal process of point events. OK inserts (through the runner) and closes;
// Apply inserts into the current document and stays open; Close changes nothing.
#include "events/edit/EventBaseDlg.h"

class CEditEnter;
class CEventInsertRandomPointProcessSettings;
class QRadioButton;

class CEventInsertRandomPointProcess : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventInsertRandomPointProcess(QWidget* parent = nullptr);
    CEventInsertRandomPointProcessSettings& Settings() const;

    // Apply: asks before overwriting channels that hold events, refuses a minimum not below the
    // maximum, and inserts into the dialog's document.
    void OnBnClickedApply();

    CEditEnter* m_pNumChansEdit = nullptr;
    CEditEnter* m_pMeanEdit = nullptr;
    CEditEnter* m_pSDEdit = nullptr;
    CEditEnter* m_pMaxEdit = nullptr;
    CEditEnter* m_pMinEdit = nullptr;
    CEditEnter* m_pStartTimeEdit = nullptr;
    CEditEnter* m_pUserStartEdit = nullptr;
    CEditEnter* m_pUserEndEdit = nullptr;
    CEditEnter* m_pCountEdit = nullptr;
    QRadioButton* m_pWindow[4] = {};
    QRadioButton* m_pFirst[3] = {};
    QRadioButton* m_pDistribution[5] = {};
    QPushButton* m_pApplyButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
    void EnableControls() override;
};
