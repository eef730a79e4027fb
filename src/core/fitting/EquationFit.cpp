/*
 * Checks that a parsed equation can be fitted and wraps it as a model function. CheckFitEquation
 * accepts the variables and yields np, the parameter count that MakeEquationModel needs to copy
 * the fit's values into the parser.
 */
#include "fitting/EquationFit.h"

#include <stdexcept>

#include "numerics/EquationParser.h"

const char* const kFitNeedsTText =
    "The equation must be a function of t, i.e. must contain 't' (for time) as a parameter.";
const char* const kFitNeedsXText = "The equation must be a function of x, i.e. must contain 'x' as a parameter.";
const char* const kFitNeedsAText =
    "The equation must have at least one parameter to fit and therefore must contain 'a' as a parameter.";
const char* const kFitSkippedLetterText =
    "Don't skip letters in the parameter sequence (used parameters a, b, c etc must be contiguous). Please edit "
    "equation.";

FitModelFn MakeEquationModel(numerics::EquationParser& parser, int np)
{
    // The parser is captured by reference: it must outlive the model, and each call overwrites its
    // time and its first np values, so models sharing one parser must not run at the same time.
    return [&parser, np](double t, const double* p) {
        parser.m_Time = t;
        for (int k = 0; k < np; ++k) parser.m_Values[k] = p[k];
        try {
            return parser.Evaluate();
        } catch (const mu::ParserError& e) {
            throw std::runtime_error(e.GetMsg());
        }
    };
}

bool CheckFitEquation(numerics::EquationParser& parser, const std::string& abscissa, int& np, std::string& message)
{
    message.clear();
    // A parse error returns false with an empty message; its text stays in the parser's GetError.
    if (!parser.GetError().empty()) return false;
    // An equation of no variables ("5") is no function of the abscissa either, and is told so.
    const mu::varmap_type& used = parser.GetUsedVariables();
    if (!used.count(abscissa)) {
        message = abscissa == "t" ? kFitNeedsTText : kFitNeedsXText;
        return false;
    }
    if (!used.count("a")) {
        message = kFitNeedsAText;
        return false;
    }
    bool gap = false;
    // Each used letter from h down to b needs all letters between a and itself: with a, b and d
    // used, d finds c missing.
    for (char c = 'h'; c > 'a'; --c) {
        if (!used.count(std::string(1, c))) continue;
        for (char b = 'b'; b < c; ++b)
            if (!used.count(std::string(1, b))) gap = true;
    }
    if (gap) {
        message = kFitSkippedLetterText;
        return false;
    }
    // The abscissa is the one not counted: a, b and t give np = 2. np is set only on success.
    np = int(used.size()) - 1;
    return true;
}
