/*
 * Fits the relaxation models to a region of samples and uses the same curves to estimate and take
 * out a drift. FitExponential packs the free values of SExpParams into a vector, lets
 * RunLeastSquaresFit work on it and unpacks the result, while the double-precision Value evaluates
 * the vectors in between. Pack, Unpack and that Value must therefore agree on the order of the
 * elements. The fit and its information criterion both take their samples through ExpFitRegion, so
 * they see the same region for the same settings.
 */
#include "fitting/ExpFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "numerics/Rounding.h"

std::vector<double> SExpParams::Pack() const
{
    std::vector<double> p{tau0};
    if (model == 1) {
        p.push_back(wt0);
        p.push_back(tau1);
    }
    if (!fixV0) p.push_back(v0);
    if (!fixVinf) p.push_back(vinf);
    return p;
}

void SExpParams::Unpack(const std::vector<double>& p)
{
    // The model and the hold flags must be the ones Pack saw, or the levels are read from the
    // wrong places or past the end.
    std::size_t k = 0;
    tau0 = float(p[k++]);
    if (model == 1) {
        wt0 = float(p[k++]);
        tau1 = float(p[k++]);
    }
    if (!fixV0) v0 = float(p[k++]);
    if (!fixVinf) vinf = float(p[k++]);
}

float SExpParams::Value(float t) const
{
    switch (model) {
    case 1: return vinf + (v0 - vinf) * (wt0 * std::exp(-t / tau0) + (1.0f - wt0) * std::exp(-t / tau1));
    // A time before zero counts as 0, which keeps the square root defined and the curve at v0
    // there.
    case 2: return v0 + (vinf - v0) * std::erf(std::sqrt(std::max(t, 0.0f) / tau0));
    default: return vinf + (v0 - vinf) * std::exp(-t / tau0);
    }
}

double SExpParams::Value(const double* p, double t) const
{
    std::size_t k = 0;
    const double t0 = p[k++];
    double w = 1.0, t1 = 1.0;
    if (model == 1) {
        w = p[k++];
        t1 = p[k++];
    }
    // A held level comes from the member and has no place in the vector. With model 1 and V0 held,
    // p is tau0, w, tau1, Vi, so b reads p[3].
    const double a = fixV0 ? double(v0) : p[k++];
    const double b = fixVinf ? double(vinf) : p[k++];
    switch (model) {
    case 1: return b + (a - b) * (w * std::exp(-t / t0) + (1.0 - w) * std::exp(-t / t1));
    case 2: return a + (b - a) * std::erf(std::sqrt(std::max(t, 0.0) / t0));
    default: return b + (a - b) * std::exp(-t / t0);
    }
}

void ExpFitRegion(const SExpFitBuffer& b, const SExpFitSettings& s, int& first, int& end)
{
    // The clamp works on the double, before the conversion to int, so a far-off limit cannot
    // overflow. With displayStart -5, dt 0.5 and n 40, limits of 0 and 20 give 10 and 50, the
    // latter cut to 40.
    first = int(std::clamp(std::trunc((s.fitStart - b.displayStart) / b.dt), 0.0, double(b.n)));
    end = int(std::clamp(std::trunc((s.fitEnd - b.displayStart) / b.dt), 0.0, double(b.n)));
    end = std::max(end, first);
}

SFitOutcome FitExponential(SExpParams& params, const SExpFitBuffer& b, const SExpFitSettings& s, SFitState& state,
                           const std::function<bool(int)>& afterIteration, bool report)
{
    int first = 0, end = 0;
    ExpFitRegion(b, s, first, end);
    SFitData data;
    data.y = b.buf + first;
    data.n = end - first;
    data.t0 = b.displayStart + double(first) * b.dt;
    data.dt = b.dt;
    data.sigma = s.sigma;
    const SExpParams fixed = params;
    const FitModelFn model = [&fixed](double t, const double* p) { return fixed.Value(p, t); };
    SFitControl control;
    control.maxIter = s.maxIter;
    control.convergencePct = s.convergencePct;
    control.step = s.step;
    control.afterIteration = afterIteration;
    control.report = report;
    const int m = params.model;
    control.acceptable = [m](const std::vector<double>& p) {
        // The negated comparisons refuse a NaN as well.
        if (!(p[0] > 0.0)) return false;
        if (m == 1 && (!(p[1] >= 0.0 && p[1] <= 1.0) || !(p[2] >= 0.0))) return false;
        return true;
    };
    std::vector<double> p = params.Pack();
    const SFitOutcome out = RunLeastSquaresFit(model, data, p, control, state);
    if (out.result == EFitResult::Failed) return out;
    params.Unpack(p);
    if (params.model == 1 && params.tau1 > params.tau0) {
        // The curve stays the same: weight 0.7 on 2 ms and 0.3 on 10 ms becomes weight 0.3 on 10
        // ms and 0.7 on 2 ms.
        std::swap(params.tau0, params.tau1);
        params.wt0 = 1.0f - params.wt0;
    }
    return out;
}

double ExpFitBIC(const SExpParams& params, const SExpFitBuffer& b, const SExpFitSettings& s)
{
    int first = 0, end = 0;
    ExpFitRegion(b, s, first, end);
    const int n = end - first;
    if (n < 1) return std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> p = params.Pack();
    double ssr = 0.0;
    for (int i = first; i < end; ++i) {
        const double r = params.Value(p.data(), b.displayStart + double(i) * b.dt) - double(b.buf[i]);
        ssr += r * r;
    }
    return BayesInformationCriterion(ssr, n, params.model == 1 ? 6 : 4);
}

bool GuessDriftParams(SExpParams& params, const float* buf, int n, double dt, double fitEnd, float& avgTime)
{
    if (n < 1) return true;
    bool ok = true;
    if (!params.fixV0) params.v0 = buf[0];
    if (!params.fixVinf) {
        const int e = std::clamp(numerics::CountToInt(numerics::TruncToCount(fitEnd / dt)), 0, n - 1);
        params.vinf = buf[e];
        if (avgTime > 0.0f) {
            const int m = numerics::CountToInt(numerics::TruncToCount(double(avgTime) / dt));
            // An averaging window that reaches back to the first sample is given up, and Vinf
            // stays the single sample at e.
            if (m >= e) {
                avgTime = 0.0f;
                ok = false;
            } else if (m > 0) {
                float sum = 0.0f;
                for (int i = e - m; i < e; ++i) sum += buf[i];
                params.vinf = sum / float(m);
            }
        }
    }
    // The first sample beyond 63 % of the way, for a decay or a rise.
    const float threshold = params.v0 - (params.v0 - params.vinf) * 0.63f;
    const bool rise = params.vinf > params.v0;
    int i = 0;
    while (i < n && (rise ? !(buf[i] > threshold) : !(buf[i] < threshold))) ++i;
    // If no sample passes the threshold, i is n and tau0 becomes the trace's length; the lower
    // bound of dt keeps tau0 from being 0 when the first sample already passes.
    params.tau0 = float(std::max(double(i) * dt, dt));
    params.model = 0;
    return ok;
}

void RemoveDrift(const SExpParams& params, const float* buf, int n, double dt, bool proportional, float* out)
{
    if (n < 1) return;
    const float b0 = buf[0];
    for (int i = 0; i < n; ++i) {
        // A trace that follows the model exactly comes out flat at b0 in both forms. Since b0 is
        // read beforehand and each output needs only its own sample, out may be buf itself.
        const float f = params.Value(float(i) * float(dt));
        out[i] = proportional ? b0 * buf[i] / f : b0 + buf[i] - f;
    }
}
