#pragma once
// CNewTrace: the "New Trace" dialog of Transform > New trace: the expression of the trace added after
// the others. OK evaluates it once and stays open on a parse error (its message) or NaN; "Test Calc"
// opens the test calculator with the expression.
#include "transforms/NewTraceSettings.h"
#include "transforms/TransformDlg.h"

class CEditEnter;
class QPushButton;

class CNewTrace : public CTransformDlg {
    Q_OBJECT
public:
    explicit CNewTrace(QWidget* parent = nullptr);

    void accept() override;
    void OnBnClickedTestCalc();

    CNewTraceSettings m_Settings;
    CEditEnter* m_pExpression = nullptr;
    QPushButton* m_pTestCalc = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
