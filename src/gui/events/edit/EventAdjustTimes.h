#pragma once
// CEventAdjustTimes ("Adjust Event Start/End Times"): offsets, separate start and end shifts, shifts
// relative to each event's duration, or "Bracket peak" around the parent-trace peak.
#include "events/edit/EventBaseDlg.h"

class CEditEnter;
class CEventAdjustTimesSettings;
class QRadioButton;

class CEventAdjustTimes : public CEventBaseDlg {
    Q_OBJECT
public:
    explicit CEventAdjustTimes(QWidget* parent = nullptr);
    CEventAdjustTimesSettings& Settings() const;

    QRadioButton* m_pMode[4] = {};
    CEditEnter* m_pStartEdit = nullptr;
    CEditEnter* m_pEndEdit = nullptr;
    CEditEnter* m_pSDEdit = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnModeClicked();
    // Captions and enabling of the current mode.
    void ShowMode();

    QLabel* m_pStartCaption = nullptr;
    QLabel* m_pEndCaption = nullptr;
};
