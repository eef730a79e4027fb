#pragma once
// Special functions and distribution tails: incomplete gamma and beta functions, chi-square,
// normal, Student t and F tail probabilities with their inverses, a binomial coefficient, and the
// probability that a histogram bin receives under a fitted mixture of normal, gamma, exponential
// or Poisson components. Stateless free functions.
#include <span>
#include <string>

#include "numerics/Allocators.h"   // CNumericError

namespace numerics {

// Upper regularised incomplete gamma function Q(a, x) = 1 - P(a, x): the series for x < a + 1,
// the continued fraction otherwise. NaN when the chosen expansion does not converge (error, when
// given, then receives the continued fraction's reason for the caller to report).
double gammq(double a, double x, std::string* error = nullptr);
// P(a, x) by its series (at most 100 terms, relative 3e-7); P = 0 for x <= 0 or NaN x.
// gln receives ln Gamma(a). Returns false (P = NaN, diagnostic trace) when it does not converge.
bool GSER(double& gamser, double a, double x, double& gln);
// Q(a, x) by Legendre's continued fraction (at most 100 steps, relative 3e-7). gln receives
// ln Gamma(a). Returns false (Q = NaN; error, when given, receives "Failed to converge in routine
// GCF" for the caller to report) when it does not converge.
bool GCF(double& gammcf, double a, double x, double& gln, std::string* error = nullptr);
// ln Gamma(x) for x > 0 (Lanczos, gamma = 5, six terms).
double gammln(double x);

// Regularised incomplete beta function I_x(a, b) in single precision. x outside [0, 1] gives 0.5
// and "Bad x in routine BETAI" in error (when given) for the caller to report; a continued fraction
// that does not converge leaves its reason there too.
float BETAI(float a, float b, float x, std::string* error = nullptr);
// Its continued fraction; 0, with "a or b too big, or ITMAX too small in BETACF" in error (when
// given), when it does not converge in 100 steps.
float BETACF(float a, float b, float x, std::string* error = nullptr);

// Upper-tail probabilities, each computed directly (the regularised upper incomplete gamma function,
// the complements of the t and F distributions), so that they keep their relative accuracy far into
// the tail. NaN for degrees of freedom below 1.
// Probability that a chi-square variable with n degrees of freedom exceeds x (1 for x <= 0).
double ChiSquareQ(double x, int n);
// Probability that a standard normal variable exceeds |z| in size (both tails).
double NormalTwoTail(double z);
// Lower cumulative standard normal probability (0 below -6, 1 above 6).
double NormalCDF(double z);
// Two-tailed probability that a Student t variable with n degrees of freedom exceeds |t|.
double StudentT(double t, int n);
// Upper-tail probability of the F distribution with df1 and df2 degrees of freedom.
double FisherF(double f, int df1, int df2);

// Inverses: the value whose tail probability is p, found by bisection on u = 1/(1 + t) in 19
// halvings (u to within 1e-6), so t is good to about 1e-6 (1 + t)^2. Always >= 0.
double InverseNormalTwoTail(double p);
double InverseChiSquareQ(double p, int n);
double InverseStudentT(double p, int n);
double InverseFisherF(double p, int df1, int df2);

// C(n, k); 0 when k < 0 or k > n. Throws CNumericError when the value does not fit in 32 bits.
unsigned BinomialCoefficient(unsigned n, int k);

// Probability of the bin [lo, hi] under a mixture. The sums run over the weights; the other
// arrays must be at least as long (CNumericError otherwise). A distribution the library refuses
// (zero or negative mean or standard deviation) gives 0 and a diagnostic trace.
// Normal: sum w (Phi((hi - mu)/sd) - Phi((lo - mu)/sd)), each term taken from the tail on the bin's
// side of mu, so that a bin far out in a tail keeps its small probability instead of cancelling to 0.
double GaussMixtureBinProb(double lo, double hi, std::span<const double> weights,
                           std::span<const double> means, std::span<const double> sds);
// The natural log of the same, computed in log space: finite for a bin any number of S.D.s out.
// NaN for a negative weight or an S.D. that is not above 0; minus infinity when every weight is 0.
double GaussMixtureBinLogProb(double lo, double hi, std::span<const double> weights, std::span<const double> means,
                              std::span<const double> sds);
// Gamma with shape mu^2/sd^2 and scale mu/shape.
double GammaMixtureBinProb(double lo, double hi, std::span<const double> weights,
                           std::span<const double> means, std::span<const double> sds);
// Exponential with rate 1/mu; bounds below 0 count as 0.
double ExponentialMixtureBinProb(double lo, double hi, std::span<const double> weights,
                                 std::span<const double> means);
// Poisson: the probabilities of RoundToInt(lo) .. RoundToInt(hi), components of weight 0 skipped.
double PoissonMixtureBinProb(double lo, double hi, std::span<const double> weights,
                             std::span<const double> means);

}  // namespace numerics
