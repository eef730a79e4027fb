#pragma once
// Fitting an equation the user typed: the parameters a .. h of an EquationParser as the model's
// parameters and its time variable (t, also named x) as the abscissa, and the check that an equation
// can be fitted.
#include <string>

#include "fitting/LeastSquaresFit.h"

namespace numerics {
class EquationParser;
}   // namespace numerics

// The model f(t; a, b, ...) of the parser's current expression with its first np parameters fitted
// (the others keep their values). A parser error is thrown as a std::runtime_error with the parser's
// message.
FitModelFn MakeEquationModel(numerics::EquationParser& parser, int np);

// Whether the parser's expression can be fitted: it uses the abscissa named abscissa ("t" or "x"),
// the parameter a, and no letter after a skipped one. On success np is the number of variables used
// less one (every variable other than the abscissa counts); otherwise message says why (empty for an
// expression without any variable, or after a parser error whose text the parser keeps).
bool CheckFitEquation(numerics::EquationParser& parser, const std::string& abscissa, int& np, std::string& message);

// The equation check's texts.
extern const char* const kFitNeedsTText;
extern const char* const kFitNeedsXText;
extern const char* const kFitNeedsAText;
extern const char* const kFitSkippedLetterText;
