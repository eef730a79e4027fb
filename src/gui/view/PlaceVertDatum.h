#pragma once
// CPlaceVertDatum ("Place Vertical Cursor"): asks for the time (ms) at which to place a vertical
// cursor line.
#include "kit/ExTooltipDialog.h"

class CEditEnter;

class CPlaceVertDatum : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CPlaceVertDatum(QWidget* parent = nullptr);

    double m_Time = 0.0;
    CEditEnter* TimeEdit() const { return m_pTime; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pTime = nullptr;
};
