#pragma once
// CEventFromLabel ("Define Events from Labels"): events from labelled source events, one per start
// label (point process) or one per start and end pair. Apply works at once on the dialog's document.
#include "events/edit/EventBaseDlg.h"

class CEditEnter;
class CEventFromLabelSettings;
class QCheckBox;
class QPushButton;
class QRadioButton;

class CEventFromLabel : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventFromLabel(QWidget* parent = nullptr);
    CEventFromLabelSettings& Settings() const;

    void OnBnClickedApply();

    QCheckBox* m_pPointCheck = nullptr;
    QCheckBox* m_pCaseCheck = nullptr;
    QRadioButton* m_pMatch[2] = {};
    CEditEnter* m_pStartEdit = nullptr;
    CEditEnter* m_pEndEdit = nullptr;
    QCheckBox* m_pSetAsLabelCheck = nullptr;
    QPushButton* m_pApplyButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableControls() override;
    void accept() override;
};
