#pragma once
// Locally weighted polynomial fits of a window (robust LOWESS): tricube distance weights, a weighted
// least-squares polynomial, then rounds of bisquare robustness weights on the window's residuals.
#include <span>
#include <vector>

namespace numerics {

// (1 - u^3)^3 with u = |x - x0| / the largest |x - x0| of the window.
std::vector<double> TricubeWeights(std::span<const double> x, double x0);
// (1 - u^2)^2 with u = |y - fit| / (t x the median of |y - fit|), capped at 1. A zero median: a
// residual of 0 weighs 1 and any other 0 (the samples off an exact fit are outliers).
std::vector<double> BisquareWeights(std::span<const double> y, std::span<const double> fit, double t);
// The robust fit at x0 (degree d, up to rounds robustness rounds, outlier threshold t); the rounds
// stop early when no coefficient changes by more than 1e-6 of itself.
double LowessFitAt(std::span<const double> x, std::span<const double> y, double x0, int d, int rounds, double t);
// The fit at the middle x of the window.
double LowessCentreFit(std::span<const double> x, std::span<const double> y, int d, int rounds, double t);
// The fits at the window's positions 0 .. h - 1 (atEnd false) or h + 1 .. 2h (atEnd true); W = 2h + 1.
std::vector<double> LowessHalfWindowFits(std::span<const double> x, std::span<const double> y, int d, int rounds,
                                         bool atEnd, double t);

// Smooths scattered points (x ascending): each point becomes the robust fit at its x over its
// window nearest neighbours along x (on equal distances the window moves right). A window longer
// than the data is cut to n.
std::vector<double> LowessSmooth(std::span<const double> x, std::span<const double> y, int window, int d, int rounds,
                                 double t);

// Weighted least-squares polynomial of degree d, coefficients lowest power first (empty weights:
// every weight 1). When the weighted points cannot determine d + 1 coefficients (too few distinct x),
// the highest ones are 0 (the fit of the highest degree they determine).
std::vector<double> WeightedPolyFit(std::span<const double> x, std::span<const double> y, int d,
                                    std::span<const double> w = {});
// The polynomial (lowest power first) at x.
double PolyEval(std::span<const double> c, double x);
// A polynomial of degree d refitted rounds times with bisquare weights (threshold t x the median
// absolute residual) from the latest fit; fit receives the n values of the last fit.
std::vector<double> RobustPolyFit(std::span<const double> x, std::span<const double> y, std::vector<double>& fit, int d,
                                  int rounds, double t);

}  // namespace numerics
