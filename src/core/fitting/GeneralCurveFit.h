#pragma once
// The iteration of the general XY curve fit (Analyse (external data) > Curve fit): fixed-step
// Gauss-Newton with forward-difference derivatives, every point weighted by one data standard
// deviation, and the report each iteration writes.
//
// An iteration reports on the parameters it starts from: its RMS, correlation and table of fitted
// values are those of the curve before the step, the standard errors of the fitted values come from
// the covariance of the previous iteration (0 after a reset), and r^2 is taken about the weighted mean
// of the previous iteration's fitted values (0 after a reset). The parameters it prints are the moved
// ones, with standard errors from this iteration's normal equations.
#include <functional>
#include <string>
#include <vector>

#include "fitting/LeastSquaresFit.h"

// One iteration at p (k = p.size() parameters, at most 8): p moves by step times the Gauss-Newton step;
// state gets the covariance, the weighted mean of the fitted values, r^2, the residual sum of squares,
// the p value and the report, and the RMS (the square root of the weighted residual sum of squares
// over max(1, n - k)) is returned. A singular normal matrix gives values that are not finite, which the
// caller tests. An exception of the model passes through (state and p then as they were, bar a report
// left empty).
double GeneralFitIteration(const FitModelFn& model, const SFitData& data, std::vector<double>& p, double step,
                           SFitState& state);

struct SGeneralFitControl {
    int maxIter = 10;
    double step = 1.0;
    double convergencePct = 0.001;
    // A model error during an iteration (its message): that iteration ends with RMS 0 and the loop
    // goes on.
    std::function<void(const std::string& message)> modelError;
    // After each iteration that gave numbers (iteration from 1), with the parameters it reached.
    std::function<void(int iteration, const std::vector<double>& p)> afterIteration;
};

// The fit: iterations until three of them (consecutive or not) change every parameter by less than
// the criterion, or the iteration limit. False when an iteration gave an RMS or a parameter that is
// not a finite number: p is then what it was before that iteration and state is reset.
bool RunGeneralCurveFit(const FitModelFn& model, const SFitData& data, std::vector<double>& p,
                        const SGeneralFitControl& control, SFitState& state);
