#pragma once
// CEventDuration ("Event Duration"): gives every event a duration drawn from a Gaussian.
#include "events/edit/EventBaseDlg.h"

class CEditEnter;
class CEventDurationSettings;

class CEventDuration : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventDuration(QWidget* parent = nullptr);
    CEventDurationSettings& Settings() const;

    CEditEnter* m_pDurationEdit = nullptr;
    CEditEnter* m_pSDEdit = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
