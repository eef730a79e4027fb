#pragma once
// CArbitraryArith: the "Trace Arithmetic" dialog: one trace computed from an expression of all
// traces and time, replacing the target trace or added after it. OK tries the expression with
// every value 0 and refuses one that does not parse or gives NaN; "Test Calc" opens the test
// calculator with the expression. The settings and the block routine are in core
// (transforms/ArbitraryArithSettings.h, DataTransform.h).
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/TransformTraceDlg.h"

class QLineEdit;

class CArbitraryArith : public CTransformTraceDlg {
    Q_OBJECT
public:
    explicit CArbitraryArith(QWidget* parent = nullptr);

    void accept() override;
    void UpdatePreview() override;
    void OnBnClickedTestCalc();

    CArbitraryArithSettings m_Settings;
    CEditEnter* m_pExpression = nullptr;
    CEditEnter* m_pTarget = nullptr;
    QPushButton* m_pTestCalc = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int DocTraces() const;
    double DocInterval() const;
};
