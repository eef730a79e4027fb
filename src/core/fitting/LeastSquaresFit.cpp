/*
 * Fits a model's parameters to data by Gauss-Newton steps with numerical derivatives.
 * RunLeastSquaresFit repeats FitIteration until the changes are small, the caller stops it or the
 * iterations run out, then has MakeFitReport evaluate the final parameters. Both go through
 * Evaluate, which builds the normal equations, solves them and fills the statistics in SFitState.
 * That state also carries the mean of the fitted curve from one pass to the next, so one fit's
 * passes must share it.
 */
#include "fitting/LeastSquaresFit.h"

#include <algorithm>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <exception>
#include <limits>

#include "numerics/Distributions.h"
#include "platform/Host.h"

const char* const kFitNotANumberText =
    "Curve fit failed to converge, generating a not-a-number error with trial parameter values. Set better initial "
    "values or reduce step size.";
const char* const kFitSingularText =
    "Curve fit failed: the parameters cannot be told apart with these data (the normal equations are singular). "
    "Check that every parameter changes the curve.";
const char* const kFitTooFewPointsText =
    "Curve fit needs more data points than parameters to fit. Widen the fit region or fit fewer parameters.";

namespace {

// Sizes the fixed arrays below; Evaluate refuses larger parameter counts before any of them is
// indexed.
constexpr int kMax = SFitState::kMaxParams;
const double kDerivStep = std::sqrt(std::numeric_limits<double>::epsilon());

// The normal equations JtJ d = Jt r of one pass over the data, with the sums r^2 needs.
struct SNormal {
    int np = 0;
    double a[kMax][kMax] = {};
    double b[kMax] = {};
    // The inverse of a; times rms squared it is the parameters' covariance.
    double inv[kMax][kMax] = {};
    double step[kMax] = {};
    // Sums of the weights, of the weighted model values, of the weighted squared deviations of the
    // data from the mean, and of the squared scaled residuals.
    double sw = 0.0, sf = 0.0, sy = 0.0, chi2 = 0.0;
};

// The scaled derivatives and the scaled residual of point i; f receives the model value.
void Derivatives(const FitModelFn& model, const SFitData& data, int i, std::vector<double>& q, double* d, double& f)
{
    const int np = int(q.size());
    const double t = data.T(i);
    f = model(t, q.data());
    for (int k = 0; k < np; ++k) {
        const double keep = q[std::size_t(k)];
        // The step of a two-point derivative in double precision: sqrt(eps) relative, at least
        // sqrt(eps), in the parameter's direction.
        const double h = kDerivStep * std::max(1.0, std::fabs(keep)) * (keep < 0.0 ? -1.0 : 1.0);
        // A parameter of 200 moves by about 3e-6, one of -0.5 by about -1.5e-8.
        q[std::size_t(k)] = keep + h;
        const double g = model(t, q.data());
        // Puts back the saved value rather than subtracting h, which could leave a rounding error
        // for the next derivative.
        q[std::size_t(k)] = keep;
        d[k] = (g - f) / (h * data.sigma);
    }
    // The residual sits behind the np derivatives, so d needs room for np + 1 entries.
    d[np] = (data.Y(i) - f) / data.sigma;
}

// One pass at p: the normal equations and the sums, r^2 about mean.
void Accumulate(const FitModelFn& model, const SFitData& data, const std::vector<double>& p, double mean, SNormal& s)
{
    s = SNormal();
    s.np = int(p.size());
    const int np = s.np;
    const double w = 1.0 / (data.sigma * data.sigma);
    // A working copy, since Derivatives shifts one parameter at a time in place.
    std::vector<double> q = p;
    double d[kMax + 1];
    for (int i = 0; i < data.n; ++i) {
        double f = 0.0;
        Derivatives(model, data, i, q, d, f);
        const double y = data.Y(i);
        s.sw += w;
        s.sf += f * w;
        s.sy += (y - mean) * (y - mean) * w;
        s.chi2 += d[np] * d[np];
        for (int k = 0; k < np; ++k) {
            // The matrix is symmetric: only the upper triangle is summed, and the loop after the
            // pass mirrors it.
            for (int j = k; j < np; ++j) s.a[k][j] += d[k] * d[j];
            s.b[k] += d[k] * d[np];
        }
    }
    for (int k = 0; k < np; ++k)
        for (int j = 0; j < k; ++j) s.a[k][j] = s.a[j][k];
}

// Gauss-Jordan elimination with partial pivoting of [A | I | b]: the inverse and the step. False for
// a singular system (a pivot that is 0 next to its column's scale) or values that are not finite.
bool Solve(SNormal& s)
{
    const int np = s.np;
    const int cols = 2 * np + 1;
    double m[kMax][2 * kMax + 1] = {};
    double scale[kMax] = {};
    for (int i = 0; i < np; ++i) {
        for (int j = 0; j < np; ++j) m[i][j] = s.a[i][j];
        m[i][np + i] = 1.0;
        m[i][2 * np] = s.b[i];
        // Kept from before the elimination, so the singularity test is relative and a parameter
        // with tiny derivatives is not refused for its units alone.
        scale[i] = std::fabs(s.a[i][i]);
    }
    for (int k = 0; k < np; ++k) {
        int r = k;
        for (int i = k + 1; i < np; ++i)
            if (std::fabs(m[i][k]) > std::fabs(m[r][k])) r = i;
        const double pivot = m[r][k];
        // With a column scale of 1e-10 a pivot of 1e-12 passes, the limit being 1e-23. The test
        // includes equality, so a zero pivot fails even when the scale is 0.
        if (!std::isfinite(pivot) || std::fabs(pivot) <= 1e-13 * scale[k]) return false;
        if (r != k)
            for (int j = 0; j < cols; ++j) std::swap(m[r][j], m[k][j]);
        for (int j = 0; j < cols; ++j) m[k][j] /= pivot;
        for (int i = 0; i < np; ++i) {
            if (i == k) continue;
            // Copied first, because the loop below sets m[i][k] itself to zero.
            const double e = m[i][k];
            if (e == 0.0) continue;
            for (int j = 0; j < cols; ++j) m[i][j] -= e * m[k][j];
        }
    }
    // The left block is now the identity, the middle one holds the inverse and the last column the
    // step.
    for (int i = 0; i < np; ++i) {
        for (int j = 0; j < np; ++j) {
            s.inv[i][j] = m[i][np + j];
            if (!std::isfinite(s.inv[i][j])) return false;
        }
        s.step[i] = m[i][2 * np];
        if (!std::isfinite(s.step[i])) return false;
    }
    return true;
}

double DataMean(const SFitData& data)
{
    double sum = 0.0;
    for (int i = 0; i < data.n; ++i) sum += data.Y(i);
    return data.n > 0 ? sum / data.n : 0.0;
}

// Pass, solve and the statistics shared by an iteration and the report.
bool Evaluate(const FitModelFn& model, const SFitData& data, const std::vector<double>& p, SFitState& state, SNormal& s,
              std::string& error)
{
    const int np = int(p.size());
    // At least one degree of freedom must remain, as df divides chi2 below: three parameters need
    // four points.
    if (np < 1 || np > kMax || data.n - np < 1) {
        error = kFitTooFewPointsText;
        return false;
    }
    // r squared is taken about the mean of the previous pass's fitted curve; the first pass has
    // none and uses the data's mean.
    const double mean = state.hasMean ? state.meanOfFit : DataMean(data);
    try {
        Accumulate(model, data, p, mean, s);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // One bad model value spreads into these sums, so testing them before Solve gives the
    // not-a-number message instead of the singular one.
    if (!std::isfinite(s.chi2) || !std::isfinite(s.sf)) {
        error = kFitNotANumberText;
        return false;
    }
    if (!Solve(s)) {
        error = kFitSingularText;
        return false;
    }
    const int df = data.n - np;
    // The state is first written here, after every check, so a refused pass leaves the previous
    // statistics in place.
    state.meanOfFit = s.sf / s.sw;
    state.hasMean = true;
    state.ssq = s.chi2;
    // sy = 50 and chi2 = 5 give 0.9; a curve worse than the constant mean gives a negative value.
    state.r2 = s.sy > 0.0 ? (s.sy - s.chi2) / s.sy : 0.0;
    state.rms = std::sqrt(s.chi2 / df);
    try {
        // The chance that a chi-square variable with df degrees of freedom exceeds chi2, which is
        // meaningful only if sigma is the data's real error. -1 marks a value that could not be
        // computed.
        state.pValue = boost::math::gamma_q(df / 2.0, s.chi2 / 2.0);
    } catch (const std::exception&) {
        state.pValue = -1.0;
    }
    state.cov.fill(0.0);
    const double rms2 = state.rms * state.rms;
    // Only the upper triangle is stored, in rows np + 1 apart: with np = 3, element (1, 2) is at 1
    // x 4 + 2 = 6. Readers must use the same stride. Scaling by rms squared cancels sigma, so the
    // standard errors do not depend on it.
    for (int i = 0; i < np; ++i)
        for (int j = i; j < np; ++j) state.cov[std::size_t(i * (np + 1) + j)] = s.inv[i][j] * rms2;
    return true;
}

}   // namespace

bool FitIteration(const FitModelFn& model, const SFitData& data, std::vector<double>& p, double step, SFitState& state,
                  std::string& error)
{
    SNormal s;
    // The statistics describe p as it comes in, before the move.
    if (!Evaluate(model, data, p, state, s, error)) return false;
    // Moved in a copy, so p is unchanged when any parameter stops being finite.
    std::vector<double> moved = p;
    for (std::size_t k = 0; k < p.size(); ++k) {
        moved[k] += step * s.step[k];
        if (!std::isfinite(moved[k])) {
            error = kFitNotANumberText;
            return false;
        }
    }
    p = moved;
    return true;
}

bool MakeFitReport(const FitModelFn& model, const SFitData& data, const std::vector<double>& p, SFitState& state,
                   std::string& error, bool text)
{
    SNormal s;
    if (!Evaluate(model, data, p, state, s, error)) return false;
    // Without text only the statistics are refreshed; state.report keeps what it held.
    if (!text) return true;
    const int np = int(p.size());
    const int df = data.n - np;
    const double tc = numerics::InverseStudentT(0.05, df);
    std::string r;
    r += StrFormat("Corr. Coeff. = %lf\tr*r = %lf\r\n", std::sqrt(std::max(state.r2, 0.0)), state.r2);
    r += StrFormat("RMS Error = %lf\td.f. = %d\r\n\r\n", state.rms, df);
    r += "Parameter Estimates...\r\n";
    for (int k = 0; k < np; ++k) {
        const double se = std::sqrt(s.inv[k][k]) * state.rms;
        // A standard error of 0, as in an exact fit, would divide by zero, so the probability is
        // set to 0.
        const double prob = se > 0.0 ? numerics::StudentT(p[std::size_t(k)] / se, df) : 0.0;
        r += StrFormat("p%d = %lf\t+/- %lf\tp = %lf\r\n", k + 1, p[std::size_t(k)], se, prob);
    }
    r += "\r\nCovariance Matrix Terms and Error-Correlations...\r\n";
    for (int i = 0; i < np; ++i)
        for (int j = i; j < np; ++j) {
            r += StrFormat("B(%d,%d) = ", i + 1, j + 1);
            if (i != j) r += StrFormat("B(%d,%d) = ", j + 1, i + 1);
            r += StrFormat("%lf", state.cov[std::size_t(i * (np + 1) + j)]);
            // rms squared would cancel in this ratio, so the unscaled inverse serves and an rms of
            // 0 does no harm.
            r += StrFormat("\tr = %lf\r\n", s.inv[i][j] / std::sqrt(s.inv[i][i] * s.inv[j][j]));
        }
    r += "\r\n\r\n";
    r += "x\ty_raw\ty_fit\tresid (raw-fit)\tSEest\tY_fit Lo\tY_fit Hi\r\n";
    std::vector<double> q = p;
    double d[kMax + 1];
    try {
        for (int i = 0; i < data.n; ++i) {
            double f = 0.0;
            Derivatives(model, data, i, q, d, f);
            double v = 0.0;
            for (int k = 0; k < np; ++k) {
                // The variance of the fitted value is d C d with the covariance C; each
                // off-diagonal term counts twice because only one triangle is stored.
                v += state.cov[std::size_t(k * (np + 1) + k)] * d[k] * d[k];
                for (int j = k + 1; j < np; ++j) v += 2.0 * state.cov[std::size_t(k * (np + 1) + j)] * d[k] * d[j];
            }
            // d was divided by sigma, which is undone here. Rounding can make v slightly negative,
            // hence the floor of 0.
            const double se = data.sigma * std::sqrt(std::max(v, 0.0));
            const double y = data.Y(i);
            r += StrFormat("%.2lf\t%.3lf\t%.3lf\t%.3lf\t%.3lf\t%.3lf\t%.3lf\r\n", data.T(i), y, f, y - f, se,
                           f - tc * se, f + tc * se);
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    r += "\r\n";
    // Assigned only once complete, so a model that throws midway leaves no partial report.
    state.report = std::move(r);
    return true;
}

SFitOutcome RunLeastSquaresFit(const FitModelFn& model, const SFitData& data, std::vector<double>& p,
                               const SFitControl& control, SFitState& state)
{
    SFitOutcome out;
    const std::vector<double> start = p;
    // Every failure gives the caller back the starting parameters and a cleared state.
    auto fail = [&](const std::string& error) {
        p = start;
        state.Reset();
        out.result = EFitResult::Failed;
        out.error = error;
        return out;
    };
    int converged = 0;
    out.result = EFitResult::MaxIterations;
    // With maxIter below 1 the loop is skipped, and the starting parameters are reported as
    // MaxIterations.
    for (int it = 1; it <= control.maxIter; ++it) {
        const std::vector<double> before = p;
        std::string error;
        if (!FitIteration(model, data, p, control.step, state, error)) return fail(error);
        if (control.acceptable && !control.acceptable(p)) return fail(kFitNotANumberText);
        double largest = 0.0;
        bool all = true;
        for (std::size_t k = 0; k < p.size(); ++k) {
            // Relative to the new value: 2.0 to 2.5 is a change of 20 per cent. Equal values are
            // taken as 0 first, which avoids 0 / 0; a move to exactly 0 counts as infinite.
            const double change = before[k] == p[k] ? 0.0 : std::fabs((before[k] - p[k]) * 100.0 / p[k]);
            largest = std::max(largest, change);
            // The comparison is strict, so a limit of 0 never counts as converged, even when
            // nothing moved.
            if (!(change < control.convergencePct)) all = false;
        }
        state.deltaPct = largest;
        state.iterDone = it;
        // Never set back, so the three small iterations that end the fit need not be consecutive.
        if (all) ++converged;
        // Called after deltaPct and iterDone are set. A stop wins over convergence in the same
        // iteration, keeps the parameters reached and still gets the final evaluation.
        if (control.afterIteration && control.afterIteration(it)) {
            out.result = EFitResult::Stopped;
            break;
        }
        if (converged >= 3) {
            out.result = EFitResult::Converged;
            break;
        }
    }
    std::string error;
    // Needed because the last iteration's statistics belong to the parameters before its move. If
    // this pass fails, even a converged run ends as Failed.
    if (!MakeFitReport(model, data, p, state, error, control.report)) return fail(error);
    return out;
}

double BayesInformationCriterion(double ssr, int n, int k)
{
    // Smaller is better: ssr = 50, n = 100 and k = 3 give -69.3 + 13.8 = -55.5. An ssr of 0 gives
    // minus infinity, and n must be positive.
    return double(n) * std::log(ssr / double(n)) + double(k) * std::log(double(n));
}
