#pragma once
// CEquationCalculator: the equation calculator's evaluator (the window "CEqnTest"). One parser for
// the calculator's whole life, with x and the eight parameters a to h bound to its own values, the
// functions fmod, erf, cbrt, trunc, ceil, floor and gamma and the noise sources rndu, rndn and rndp.
// Parser errors are shown through the host with the parser's message (plain message box).
#include <memory>
#include <string>

namespace numerics { class EquationParser; }

// Shows the parser's last error (a plain message box with muParser's message); false, showing
// nothing, when it has none.
bool ReportEquationError(const numerics::EquationParser& parser);

class CEquationCalculator {
public:
    CEquationCalculator();   // "x + 3*a", x and a to h all 1.0
    ~CEquationCalculator();

    double GetX() const;
    void SetX(double x);
    double GetParam(int i) const;   // 0 = a ... 7 = h
    void SetParam(int i, double v);
    // x and a to h become 1.0.
    void SetAllToOne();

    const std::string& GetEquation() const { return m_Equation; }
    // Takes a new equation and evaluates it. A parser error is shown, the old equation comes back
    // and the result is false.
    bool SetEquation(const std::string& equation);
    // Evaluates the equation; false after a shown parser error (the result is then left as it was).
    bool Evaluate();
    double GetResult() const { return m_Result; }
    // The result as "%.*lf" with decimals places.
    std::string FormatResult(int decimals) const;

private:
    std::unique_ptr<numerics::EquationParser> m_pParser;
    std::string m_Equation = "x + 3*a";
    double m_Result = 0.0;
};
