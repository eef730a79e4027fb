#pragma once
// CTestCalculator: the "Test calculator": an expression tried with chosen values of x1 to x16 and
// xt before it is used. Only the fields of the variables in use (the caller's trace count, at most
// 16) are enabled; OK closes only when the expression gives a number.
#include <array>
#include <string>

#include "kit/ExTooltipDialog.h"
#include "transforms/TestCalculation.h"

class CEditEnter;
class QPushButton;

class CTestCalculator : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CTestCalculator(QWidget* parent = nullptr);

    // The "Test calc" button of the expression dialogs: opens the calculator on expression with
    // numVariables traces in use; on OK the tried expression replaces it and true is returned.
    static bool TryExpression(QWidget* parent, std::string& expression, int numVariables);

    // "Calc": evaluates and shows the result.
    void Calculate();
    void accept() override;

    CTestCalculation m_Calc;
    CEditEnter* m_pResult = nullptr;
    CEditEnter* m_pExpression = nullptr;
    std::array<CEditEnter*, CTestCalculation::kNumFields> m_pX{};
    CEditEnter* m_pXt = nullptr;
    QPushButton* m_pCalc = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
