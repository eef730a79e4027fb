#include "fitting/GeneralCurveFit.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "numerics/Distributions.h"
#include "platform/Host.h"

double GeneralFitIteration(const FitModelFn& model, const SFitData& data, std::vector<double>& p, double step,
                           SFitState& state)
{
    state.report.clear();
    const int k = std::min(int(p.size()), SFitState::kMaxParams);
    const int n = data.n;
    const int df = n - k;
    // Without a degree of freedom there is no t distribution: the limits and probabilities read "nan".
    const double t95 = df >= 1 ? numerics::InverseStudentT(0.05, df) : std::numeric_limits<double>::quiet_NaN();
    const double s = data.sigma;
    const double w = 1.0 / (s * s);
    const double mean = state.meanOfFit;   // of the previous iteration's fitted values, 0 after a reset
    std::string table = "x\ty_raw\ty_fit\tresid (raw-fit)\tSEest\tY_fit Lo\tY_fit Hi\r\n";
    double a[SFitState::kMaxParams][SFitState::kMaxParams + 1] = {};
    double d[SFitState::kMaxParams + 1] = {};
    double sw = 0.0, sf = 0.0, syy = 0.0, ssq = 0.0;
    std::vector<double> q = p;
    for (int i = 0; i < n; ++i) {
        const double x = data.T(i), y = data.Y(i);
        const double f = model(x, q.data());
        sw += w;
        sf += f * w;
        syy += (y - mean) * (y - mean) * w;
        for (int j = 0; j < k; ++j) {
            // A thousandth of the parameter, in its direction; 0.0001 for a parameter at 0.
            const double keep = q[std::size_t(j)];
            const double h = keep != 0.0 ? keep / 1000.0 : 0.0001;
            q[std::size_t(j)] = keep + h;
            const double g = model(x, q.data());
            q[std::size_t(j)] = keep;
            d[j] = (g - f) / (h * s);
        }
        d[k] = (y - f) / s;
        ssq += d[k] * d[k];
        for (int j = 0; j < k; ++j)
            for (int m = 0; m <= k; ++m) a[j][m] += d[j] * d[m];
        // The fitted value's standard error from the previous iteration's covariance.
        double v = 0.0;
        for (int j = 0; j < k; ++j) {
            v += state.cov[std::size_t((k + 1) * j + j)] * d[j] * d[j];
            for (int m = j + 1; m < k; ++m) v += 2.0 * state.cov[std::size_t((k + 1) * j + m)] * d[j] * d[m];
        }
        const double se = std::sqrt(v) * s;
        table += StrFormat("%.2lf\t%.3lf\t%.3lf\t%.3lf\t%.3lf\t%.3lf\t%.3lf\r\n", x, y, f, y - f, se, f - t95 * se,
                           f + t95 * se);
    }
    const double yy = syy / sw, e = ssq / sw;
    const double r2 = (yy - e) / yy;
    const double rms = std::sqrt(ssq / std::max(1, df));
    std::string r = StrFormat("Corr. Coeff. = %lf\tr*r = %lf\r\n", std::sqrt(r2), r2);
    r += StrFormat("RMS Error = %lf\td.f. = %d\r\n\r\n", rms, df);

    // Gauss-Jordan in place and in row order: the normal matrix's columns become its inverse V, the
    // right-hand side the step. The normal matrix is symmetric and positive semi-definite, so a row
    // needs no exchange: a zero pivot means a singular matrix, whose values then are not finite.
    for (int i = 0; i < k; ++i) {
        const double pivot = a[i][i];
        a[i][i] = 1.0;
        for (int m = 0; m <= k; ++m) a[i][m] /= pivot;
        for (int j = 0; j < k; ++j) {
            if (j == i) continue;
            const double c = a[j][i];
            a[j][i] = 0.0;
            for (int m = 0; m <= k; ++m) a[j][m] -= c * a[i][m];
        }
    }
    r += "Parameter Estimates...\r\n";
    for (int j = 0; j < k; ++j) {
        double& pj = p[std::size_t(j)];
        pj += step * a[j][k];
        const double ej = std::sqrt(a[j][j]) * rms;
        r += StrFormat("p%d = %lf\t+/- %lf\tp = %lf\r\n", j + 1, pj, ej, numerics::StudentT(pj / ej, df));
    }
    r += "\r\nCovariance Matrix Terms and Error-Correlations...\r\n";
    for (int j = 0; j < k; ++j)
        for (int m = j; m < k; ++m) {
            const double c = a[j][m] * rms * rms;
            state.cov[std::size_t((k + 1) * j + m)] = c;
            r += StrFormat("B(%d,%d) = ", j + 1, m + 1);
            if (j != m) r += StrFormat("B(%d,%d) = ", m + 1, j + 1);
            r += StrFormat("%lf\tr = %lf\r\n", c, a[j][m] / std::sqrt(a[j][j] * a[m][m]));
        }
    r += "\r\n\r\n" + table + "\r\n";
    state.report = std::move(r);
    state.meanOfFit = sf / sw;
    state.r2 = r2;
    state.ssq = ssq;
    state.rms = rms;
    // The chi-square probability of the weighted residual sum of squares with n - k degrees of freedom,
    // kept in single precision.
    state.pValue = double(float(numerics::ChiSquareQ(ssq, df)));
    return rms;
}

bool RunGeneralCurveFit(const FitModelFn& model, const SFitData& data, std::vector<double>& p,
                        const SGeneralFitControl& control, SFitState& state)
{
    int converged = 0;
    for (int it = 1; it <= control.maxIter; ++it) {
        const std::vector<double> before = p;
        double rms = 0.0;
        try {
            rms = GeneralFitIteration(model, data, p, control.step, state);
        } catch (const std::exception& e) {
            p = before;
            state.report.clear();
            if (control.modelError) control.modelError(e.what());
        }
        state.rms = rms;
        const bool finite =
            std::isfinite(rms) && std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); });
        if (!finite) {
            p = before;
            state.Reset();
            return false;
        }
        // A change that is not a number (a parameter at 0 before and after) counts as converged.
        double largest = 0.0;
        bool all = true;
        for (std::size_t j = 0; j < p.size(); ++j) {
            const double change = std::fabs((before[j] - p[j]) * 100.0 / p[j]);
            if (change > largest) largest = change;
            if (change >= control.convergencePct) all = false;
        }
        state.deltaPct = largest;
        state.iterDone = it;
        if (control.afterIteration) control.afterIteration(it, p);
        if (all && ++converged > 2) break;
    }
    return true;
}
