/*
 * Adapts muParser to expressions over values stored in the object itself. Functions are registered
 * at construction, SetEquation binds the names to the addresses of member fields and stores the
 * text, and each evaluation reads those fields afresh, so new values need no rebinding. muParser
 * signals errors by exception; except in Evaluate, they are caught here and become a stored
 * message plus a failure result.
 */
#include "numerics/EquationParser.h"

#include <cmath>
#include <limits>

#include "numerics/PinkNoise.h"
#include "numerics/Random.h"
#include "platform/Host.h"

namespace numerics {

namespace {

// Shared by every evaluator: the sampling step of rndo and its Ornstein-Uhlenbeck state.
double s_TimeStep = 1.0;
double s_OUState = 0.0;

double Fmod(double a, double b) { return std::fmod(a, b); }
double Erf(double x) { return std::erf(x); }
double Cbrt(double x) { return std::cbrt(x); }
double Trunc(double x) { return std::trunc(x); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }
double Gamma(double x) { return std::tgamma(x); }
double RndU() { return RandomUniformFloat(); }
double RndN() { return RandomNormalFloat(); }
double RndP() { return PinkNoiseSample(); }
double RndO(double tau)
{
    // Exact step of a process with stationary variance 1: the old state decays by exp(a) and the
    // noise restores the lost variance. With step 1 and tau 2, a = -0.5, the decay is 0.607 and
    // the noise factor 0.795, and 0.368 + 0.632 = 1.
    const double a = -s_TimeStep / tau;
    s_OUState = std::exp(a) * s_OUState + std::sqrt(1.0 - std::exp(2.0 * a)) * RandomNormalFloat();
    return s_OUState;
}

}  // namespace

EquationParser::EquationParser(int numValues, double timeStep, const std::string& equation)
{
    // Must come first, as SetEquation ends with a trial evaluation that looks the functions up.
    DefineFunctions(true);
    SetEquation(numValues, timeStep, equation);
}

EquationParser::EquationParser()
{
    s_OUState = 0.0;
    s_TimeStep = 1.0;
    DefineFunctions(false);
}

void EquationParser::Report(const mu::ParserError& e)
{
    m_Error = e.GetMsg();
}

void EquationParser::DefineFunctions(bool all)
{
    // No function may be optimised away: the random sources must be called at every evaluation.
    try {
        m_Parser.DefineFun("fmod", Fmod, false);
        m_Parser.DefineFun("erf", Erf, false);
        if (all) {
            m_Parser.DefineFun("cbrt", Cbrt, false);
            m_Parser.DefineFun("trunc", Trunc, false);
            m_Parser.DefineFun("ceil", Ceil, false);
            m_Parser.DefineFun("floor", Floor, false);
            m_Parser.DefineFun("gamma", Gamma, false);
        }
        m_Parser.DefineFun("rndu", RndU, false);
        m_Parser.DefineFun("rndn", RndN, false);
        m_Parser.DefineFun("rndp", RndP, false);
        m_Parser.DefineFun("rndo", RndO, false);
    } catch (const mu::ParserError& e) {
        Report(e);
    }
}

bool EquationParser::SetEquation(int numValues, double timeStep, const std::string& equation)
{
    m_Error.clear();
    // Drops names of an earlier, larger count: going from 10 values to 3 must leave x4 to x10
    // undefined.
    m_Parser.ClearVar();
    s_OUState = 0.0;
    s_TimeStep = timeStep;
    m_NumValues = numValues < 0 ? 0 : numValues > kMaxValues ? kMaxValues : numValues;
    try {
        m_Parser.DefineVar("xt", &m_Time);
        m_Parser.DefineVar("et", &m_EventTime);
        m_Parser.DefineVar("ed", &m_EventDuration);
        for (int i = 1; i <= m_NumValues; ++i)
            m_Parser.DefineVar(StrFormat("x%d", i), &m_Values[i - 1]);
        m_Parser.DefineVar("t", &m_Time);
        m_Parser.DefineVar("x", &m_Time);
        const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
        // These alias the numbered values: a and x1 both read m_Values[0].
        for (int i = 0; i < 8; ++i)
            m_Parser.DefineVar(letters[i], &m_Values[i]);
        m_Parser.SetExpr(equation);
    } catch (const mu::ParserError& e) {
        Report(e);
        return false;
    }
    // muParser parses at the first evaluation, so syntax errors and unknown names surface here.
    // The trial also draws from any random source used and advances rndo's state.
    return !std::isnan(EvaluateAndReport());
}

// Success does not prove the syntax valid, since parsing waits for the next evaluation. The rndo
// state and time step carry on.
bool EquationParser::SetEquationText(const std::string& equation)
{
    m_Error.clear();
    try {
        m_Parser.SetExpr(equation);
    } catch (const mu::ParserError& e) {
        Report(e);
        return false;
    }
    return true;
}

double EquationParser::Evaluate()
{
    return m_Parser.Eval();
}

double EquationParser::EvaluateAndReport()
{
    try {
        return m_Parser.Eval();
    } catch (const mu::ParserError& e) {
        Report(e);
        return std::numeric_limits<double>::quiet_NaN();
    }
}

const mu::varmap_type& EquationParser::GetUsedVariables()
{
    try {
        return m_Parser.GetUsedVar();
    } catch (const mu::ParserError& e) {
        Report(e);
        return m_EmptyVarMap;
    }
}

}  // namespace numerics
