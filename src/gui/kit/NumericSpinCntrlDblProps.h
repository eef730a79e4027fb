#pragma once
// CNumericSpinCntrlDblProps ("Spin Control Properties"): step, range, format and acceleration of a
// numeric edit's spin, opened by a right click on the spin. Any numbers are taken; text that is not a
// number is refused and the dialog stays open.
#include "kit/ExTooltipDialog.h"

class QLineEdit;

class CNumericSpinCntrlDblProps : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CNumericSpinCntrlDblProps(QWidget* parent = nullptr);

    double m_Delta = 0.0;
    double m_Max = 0.0;
    double m_Min = 0.0;
    QString m_Format;
    int m_AccelInc = 0;    // "delta (int)"
    int m_AccelTime = 0;   // "after sec"

    QLineEdit* m_pDeltaEdit;
    QLineEdit* m_pMaxEdit;
    QLineEdit* m_pMinEdit;
    QLineEdit* m_pFormatEdit;
    QLineEdit* m_pAccelIncEdit;
    QLineEdit* m_pAccelTimeEdit;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
