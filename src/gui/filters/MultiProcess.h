#pragma once
// CMultiProcess: the "Multi-Process Transform" dialog: de-mean (mean or median of the whole file,
// the visible screen, user times or an event), rectify (full or half wave) and smooth (the window
// base's half window and iterations).
#include "filters/MultiProcessSettings.h"
#include "transforms/TransformTraceWindowDlg.h"

class CEditEnter;
class CEventChanEdit;
class CEventIdEdit;
class CLinkedLimits;
class QCheckBox;
class QLabel;
class QRadioButton;

class CMultiProcess : public CTransformTraceWindowDlg {
    Q_OBJECT
public:
    explicit CMultiProcess(QWidget* parent = nullptr);

    void EnableControls();
    void OnSettingsLoaded() override { EnableControls(); }
    void OnCheckClicked();
    void OnOptionClicked();
    void OnTimeKillFocus(bool start);
    void accept() override;
    // The datum region first when de-mean is on (a preview stops when it cannot be had).
    void UpdatePreview() override;

    CMultiProcessSettings m_Settings;
    QCheckBox* m_pDeMean = nullptr;
    QCheckBox* m_pRectify = nullptr;
    QCheckBox* m_pSmooth = nullptr;
    QRadioButton* m_pKind[2] = {};
    QRadioButton* m_pWave[2] = {};
    QRadioButton* m_pSource[4] = {};
    CEditEnter* m_pStart = nullptr;
    CEditEnter* m_pEnd = nullptr;
    CEventChanEdit* m_pChannel = nullptr;
    CEventIdEdit* m_pEventId = nullptr;
    bool m_EventRadioAllowed = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    QList<QWidget*> m_SourceLabels, m_TimeLabels, m_EventLabels, m_SmoothLabels;
    CLinkedLimits* m_pTimes = nullptr;
};
