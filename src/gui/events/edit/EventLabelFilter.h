#pragma once
// CEventLabelFilter ("Event Label Filter"): copies the source events whose label contains or matches
// a search text. Apply filters the dialog's document at once and leaves the dialog open.
#include "events/edit/EventBaseDlg.h"

class CEditEnter;
class CEventLabelFilterSettings;
class QCheckBox;
class QPushButton;
class QRadioButton;

class CEventLabelFilter : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventLabelFilter(QWidget* parent = nullptr);
    CEventLabelFilterSettings& Settings() const;

    void OnBnClickedApply();

    QCheckBox* m_pCaseCheck = nullptr;
    QRadioButton* m_pMatch[2] = {};
    CEditEnter* m_pSearchEdit = nullptr;
    QCheckBox* m_pSetAsLabelCheck = nullptr;
    QPushButton* m_pApplyButton = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
};
