#pragma once
// CTestCalculation: the values of the test calculator (the dialog "CTestCalculator"), in which the
// user tries an expression with chosen values before using it: the expression, one value field for
// each of x1 to x16, the time xt and the result. The caller sets the number of variables to its
// document's trace count; only that many fields take part, and never more than the 16 fields the
// calculator has: with more traces, x17 and above are unknown names, which the parser reports.
#include <array>
#include <string>

class CTestCalculation {
public:
    static constexpr int kNumFields = 16;

    // The fields in use: the number of variables, at most 16.
    int GetNumFields() const;
    // Evaluates the expression with x1 to xN from the fields and t from xt (sample interval 1.0);
    // the result, or NaN after a reported parser error.
    double Calculate();

    double m_Result = 0.0;
    std::string m_Expression = "1";
    int m_NumVariables = kNumFields;
    std::array<double, kNumFields> m_X{};
    double m_Xt = 0.0;
};
