#pragma once
// CMakePointProcess ("Make Point Process"): one point event for every event of one or several
// source channels, at a fraction of its length, its centre of gravity or its trace's maximum or
// minimum.
#include "events/edit/EventBaseDlg.h"

class CEditEnter;
class CMakePointProcessSettings;
class QRadioButton;

class CMakePointProcess : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CMakePointProcess(QWidget* parent = nullptr);
    CMakePointProcessSettings& Settings() const;

    CEditEnter* m_pFractionEdit = nullptr;
    QRadioButton* m_pPosition[4] = {};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableControls() override;
};
