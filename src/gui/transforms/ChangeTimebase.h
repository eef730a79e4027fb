#pragma once
// CChangeTimebase: the "Change Timebase" dialog: a new nominal sample interval (ms) or frequency
// (kHz); leaving either edit sets the other to its reciprocal.
#include "transforms/ChangeTimebaseSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;

class CChangeTimebase : public CTransformDlg {
    Q_OBJECT
public:
    explicit CChangeTimebase(QWidget* parent = nullptr);

    void OnKillFocusInterval();
    void OnKillFocusFrequency();

    CChangeTimebaseSettings m_Settings;
    CEditEnter* m_pFrequency = nullptr;
    CEditEnter* m_pInterval = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
