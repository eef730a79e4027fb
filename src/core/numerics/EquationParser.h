#pragma once
// Evaluates an equation the user typed as a function of named double values that the caller
// fills before each evaluation. Wraps muParser's mu::Parser and adds the program's variable names,
// eleven functions (four of them random sources) and its parse errors: each mu::ParserError caught
// here is kept, with muParser's message (which names the offending token and its position), for
// the caller to report (GetError).
//
// Names: x1 .. xN the numbered values (N as given, at most 128); a .. h values 1 to 8 whatever N
// is; t, x and xt the time; et the event time; ed the event duration.
// Functions: fmod(a, b), erf, cbrt, trunc, ceil, floor, gamma, rndu(), rndn(), rndp(), rndo(tau).
//
// rndo shares one Ornstein-Uhlenbeck state and time step across all instances (main thread only);
// every SetEquation resets the state to 0 and sets the time step.
#include <string>

#include <muParser.h>

namespace numerics {

class EquationParser {
public:
    static constexpr int kMaxValues = 128;

    // Defines all eleven functions, then SetEquation(numValues, timeStep, equation) (its result
    // is ignored).
    EquationParser(int numValues, double timeStep, const std::string& equation);
    // Defines only fmod, erf, rndu, rndn, rndp and rndo; SetEquation must follow.
    EquationParser();
    ~EquationParser() = default;
    EquationParser(const EquationParser&) = delete;   // the parser holds our fields' addresses
    EquationParser& operator=(const EquationParser&) = delete;

    // Binds the names, sets the expression and evaluates it once with the values as they stand.
    // True when that gives a number (infinities included); false after a reported parser error or,
    // silently, when the trial value is NaN. A count outside 0..128 is clamped to that range.
    bool SetEquation(int numValues, double timeStep, const std::string& equation);
    // Replaces the expression only; the names stay bound. False after a reported parser error.
    bool SetEquationText(const std::string& equation);
    // Evaluates with the current values; a mu::ParserError passes to the caller.
    double Evaluate();
    // As Evaluate, but a mu::ParserError is kept (GetError) and the result is a quiet NaN.
    double EvaluateAndReport();
    // The variables the expression uses (name to address); an undefined name is listed rather than
    // reported. An empty map after a reported parser error (a syntax error).
    const mu::varmap_type& GetUsedVariables();

    int GetNumValues() const { return m_NumValues; }
    // The message of the last parser error caught here ("reported" above), empty when none; each
    // SetEquation and SetEquationText starts it afresh. The caller shows it.
    const std::string& GetError() const { return m_Error; }

    // The values the names are bound to; the caller writes them directly before evaluating.
    double m_Values[kMaxValues] = {};   // m_Values[i - 1] is xi
    double m_Time = 0.0;                // xt, t, x
    double m_EventTime = 0.0;           // et
    double m_EventDuration = 1.0;       // ed

private:
    void DefineFunctions(bool all);
    void Report(const mu::ParserError& e);

    mu::Parser m_Parser;
    int m_NumValues = 0;
    mu::varmap_type m_EmptyVarMap;
    std::string m_Error;
};

}  // namespace numerics
