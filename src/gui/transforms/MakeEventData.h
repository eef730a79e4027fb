#pragma once
// CMakeEventData: the "Make Event Data" dialog of Transform > Make events into data: the event
// channel whose events become 1 (and the rest 0) in a trace added after the others.
#include "transforms/MakeEventDataSettings.h"
#include "transforms/TransformDlg.h"

class CEventChanEdit;

class CMakeEventData : public CTransformDlg {
    Q_OBJECT
public:
    explicit CMakeEventData(QWidget* parent = nullptr);

    CMakeEventDataSettings m_Settings;
    CEventChanEdit* m_pChannel = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
