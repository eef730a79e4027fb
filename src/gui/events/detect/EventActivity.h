#pragma once
// CEventActivity ("Activity Level"): where the parent trace is least and most active. A window of
// fixed duration slides over the analysis region; its activity is the sum of squared deviations from
// its mean or the sum of its values; the lowest and (or) highest become "Min" and "Max" events in the
// destination channel. Modal; on OK the event-operation runner does the work.
#include "events/detect/EventWndBaseDlg.h"

class CEditEnter;
class CEventActivitySettings;

class CEventActivity : public CEventWndBaseDlg {
    Q_OBJECT
public:
    explicit CEventActivity(QWidget* parent = nullptr);
    CEventActivitySettings& Settings() const;

    QRadioButton* m_pMeasure[2] = {};
    QRadioButton* m_pType[3] = {};
    CEditEnter* m_pWindowEdit = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
