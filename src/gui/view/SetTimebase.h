#pragma once
// CSetTimebase ("Set Timebase"): asks for the time per grid division or per viewport. The opener
// sets the value and the unit text ("grid division duration (ms)" ...) and reads the value after OK.
#include <QString>

#include "kit/ExTooltipDialog.h"

class CEditEnter;
class QLabel;

class CSetTimebase : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CSetTimebase(QWidget* parent = nullptr);

    // Limits of the value: the single-precision values of 1e-4 and 1e12.
    static constexpr double kMinValue = 9.999999747378752e-05;
    static constexpr double kMaxValue = 999999995904.0;

    double m_Value = 0.0;
    QString m_UnitText;

    CEditEnter* Edit() const { return m_pEdit; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CEditEnter* m_pEdit = nullptr;
    QLabel* m_pUnit = nullptr;
};
