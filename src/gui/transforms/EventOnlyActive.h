#pragma once
// CEventOnlyActive: the "Make Event Data Active/Inactive" dialog: the event channel, whether only
// the data within its events stay active or they become inactive, and all traces or a list.
#include "transforms/EventOnlyActiveSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class CEventChanEdit;
class QCheckBox;
class QLabel;
class QRadioButton;

class CEventOnlyActive : public CTransformDlg {
    Q_OBJECT
public:
    explicit CEventOnlyActive(QWidget* parent = nullptr);

    CEventOnlyActiveSettings m_Settings;
    CEventChanEdit* m_pChannel = nullptr;
    QLabel* m_pCount = nullptr;
    QCheckBox* m_pAll = nullptr;
    CEditEnter* m_pTraceList = nullptr;
    QRadioButton* m_pActive = nullptr;
    QRadioButton* m_pInactive = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void accept() override;
};
