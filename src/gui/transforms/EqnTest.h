#pragma once
// CEqnTest: the "Equation Calculator", a modeless window in which an equation in x and the eight
// parameters a to h is evaluated as it is typed: a changed equation, x or parameter is evaluated
// when its edit loses the focus, "1s" sets them all to 1, "Calc" evaluates now, and the result is
// shown in red with the chosen number of decimals. Several can be open at once.
#include <array>

#include "kit/ExTooltipDialog.h"
#include "transforms/EquationCalculator.h"

class CEditEnter;
class CNumericEditWithSpin;
class QLineEdit;
class QPushButton;

class CEqnTest : public CExTooltipDialog {
    Q_OBJECT
public:
    explicit CEqnTest(QWidget* parent = nullptr);

    // Evaluates and shows the result; a parser error clears the display after its message.
    void Evaluate();
    void ShowResult();
    void OnEquationKillFocus();
    void OnValuesKillFocus();
    void OnBnClicked1s();
    void OnBnClickedCalc();
    int OnDecimalsChanged();

    CEquationCalculator m_Calc;
    CEditEnter* m_pEquation = nullptr;
    CEditEnter* m_pX = nullptr;
    std::array<CEditEnter*, 8> m_pParams{};
    QLineEdit* m_pResult = nullptr;
    CNumericEditWithSpin* m_pDecimals = nullptr;
    QPushButton* m_p1s = nullptr;
    QPushButton* m_pCalc = nullptr;

protected:
    bool OnInitDialog() override;

private:
    // Reads the x and parameter edits; false after an edit's refusal.
    bool ReadValues(bool& changed);
    void ShowValues();
};
