// The least-squares engine against scipy.optimize.curve_fit on the same noisy data from the same
// start, the exponential models, the equation models and the failures that must not pass as fits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fitting/EquationFit.h"
#include "fitting/ExpFit.h"
#include "fitting/LeastSquaresFit.h"
#include "fitting/RelaxationFit.h"
#include "numerics/EquationParser.h"

namespace {

// Normal noise from a 32-bit linear congruential generator and Box-Muller, reproduced exactly by the
// reference script.
std::vector<double> FitNoise(int n, std::uint32_t seed, double sd)
{
    std::uint32_t x = seed;
    auto u = [&x] {
        x = x * 1664525u + 1013904223u;
        return (double(x) + 0.5) / 4294967296.0;
    };
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        const double u1 = u(), u2 = u();
        out.push_back(sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2));
    }
    return out;
}

struct SReference {
    std::vector<double> p, se;
    double ssr;
};

void ExpectAgrees(const std::vector<double>& p, const SFitState& state, int n, const SReference& ref)
{
    ASSERT_EQ(p.size(), ref.p.size());
    const int np = int(p.size());
    for (int k = 0; k < np; ++k) {
        EXPECT_NEAR(p[std::size_t(k)], ref.p[std::size_t(k)], 1e-6 * std::fabs(ref.p[std::size_t(k)])) << k;
        const double se = std::sqrt(state.cov[std::size_t(k * (np + 1) + k)]);
        EXPECT_NEAR(se, ref.se[std::size_t(k)], 1e-6 * ref.se[std::size_t(k)]) << k;
    }
    EXPECT_NEAR(state.ssq, ref.ssr, 1e-6 * ref.ssr);
    EXPECT_NEAR(state.rms, std::sqrt(ref.ssr / (n - np)), 1e-6);
}

SFitControl Tight()
{
    SFitControl c;
    c.maxIter = 200;
    c.convergencePct = 1e-6;
    c.step = 1.0;
    return c;
}

}   // namespace

// References: scipy.optimize.curve_fit (scipy 1.10.1, its default jacobian, ftol = xtol = gtol =
// 1e-15) from the same start on the same float32 data; se = sqrt(diag(pcov)), ssr the residual sum
// of squares.
TEST(LeastSquaresFit, ExponentialsAgreeWithCurveFit)
{
    struct SCase {
        int model;
        int n;
        double dt, sd;
        std::uint32_t seed;
        SExpParams start;
        SReference ref;
    };
    SExpParams single;
    single.tau0 = 5;
    single.v0 = 6;
    single.vinf = 1;
    SExpParams dbl;
    dbl.model = 1;
    dbl.tau0 = 20;
    dbl.wt0 = 0.5f;
    dbl.tau1 = 2;
    dbl.v0 = 4.5f;
    dbl.vinf = 0.8f;
    const SCase cases[] = {
        {0,
         400,
         0.1,
         0.1,
         1,
         single,
         {{11.9245964387, 6.98880805504, 2.02321211738},
          {0.13830642312, 0.021280527594, 0.0162768881977},
          4.17967433052}},
        {1,
         1000,
         0.1,
         0.05,
         2,
         dbl,
         {{25.8061642334, 0.396698785594, 3.05848832486, 4.97617393923, 0.99393515843},
          {0.505970820725, 0.00476244773577, 0.0603175556611, 0.0191289836752, 0.00536145374053},
          2.59826754067}},
    };
    for (const SCase& c : cases) {
        const std::vector<double> noise = FitNoise(c.n, c.seed, c.sd);
        std::vector<float> y(std::size_t(c.n));
        for (int i = 0; i < c.n; ++i) {
            const double t = i * c.dt;
            const double clean =
                c.model == 0 ? 2 + 5 * std::exp(-t / 12) : 1 + 4 * (0.4 * std::exp(-t / 25) + 0.6 * std::exp(-t / 3));
            y[std::size_t(i)] = float(clean + noise[std::size_t(i)]);
        }
        SFitData data;
        data.y = y.data();
        data.n = c.n;
        data.dt = c.dt;
        const SExpParams shape = c.start;
        const FitModelFn model = [&shape](double t, const double* p) { return shape.Value(p, t); };
        std::vector<double> p = c.start.Pack();
        SFitState state;
        const SFitOutcome out = RunLeastSquaresFit(model, data, p, Tight(), state);
        EXPECT_EQ(out.result, EFitResult::Converged) << out.error;
        ExpectAgrees(p, state, c.n, c.ref);

        // The dialogs' fit over a buffer region gives the same parameters (slow component first).
        SExpParams params = c.start;
        SExpFitSettings s;
        s.maxIter = 200;
        s.convergencePct = 1e-6;
        s.step = 1.0;
        s.fitEnd = c.n * c.dt;
        SFitState st;
        FitExponential(params, {y.data(), c.n, 0.0, c.dt}, s, st);
        EXPECT_NEAR(params.tau0, c.ref.p[0], 1e-5 * c.ref.p[0]);
    }
}

TEST(LeastSquaresFit, EquationsAgreeWithCurveFit)
{
    struct SCase {
        const char* equation;
        double x0, dx;
        int n;
        double sd;
        std::uint32_t seed;
        std::vector<double> start;
        SReference ref;
    };
    const SCase cases[] = {
        // A Boltzmann over x = -50 .. 50.
        {"a + (b - a) / (1 + exp((c - x) / d))",
         -50,
         0.5,
         201,
         0.2,
         3,
         {0, 8, 1, 5},
         {{-1.01315769523, 10.004470066, 4.93717648334, 7.9931905787},
          {0.0271574634432, 0.0336796633989, 0.118672526815, 0.108319823853},
          7.23528938374}},
        // A damped cosine in t.
        {"a * exp(-t / b) * cos(c * t) + d",
         0,
         0.2,
         300,
         0.05,
         4,
         {2.5, 15, 0.28, 0.3},
         {{2.97065965286, 20.1499835274, 0.299918301245, 0.499675776481},
          {0.0138543289512, 0.141448265987, 0.00024862673629, 0.00299215962914},
          0.779967033325}},
    };
    for (const SCase& c : cases) {
        numerics::EquationParser parser(8, c.dx, c.equation);
        const bool boltzmann = c.x0 < 0;
        int np = 0;
        std::string message;
        ASSERT_TRUE(CheckFitEquation(parser, boltzmann ? "x" : "t", np, message)) << message;
        ASSERT_EQ(np, 4);
        const std::vector<double> noise = FitNoise(c.n, c.seed, c.sd);
        std::vector<double> x(std::size_t(c.n));
        std::vector<float> y(std::size_t(c.n));
        for (int i = 0; i < c.n; ++i) {
            const double t = c.x0 + i * c.dx;
            const double clean =
                boltzmann ? -1 + 11 / (1 + std::exp((5 - t) / 8)) : 3 * std::exp(-t / 20) * std::cos(0.3 * t) + 0.5;
            x[std::size_t(i)] = t;
            y[std::size_t(i)] = float(clean + noise[std::size_t(i)]);
        }
        SFitData data;
        data.y = y.data();
        data.x = x.data();
        data.n = c.n;
        std::vector<double> p = c.start;
        SFitState state;
        const SFitOutcome out = RunLeastSquaresFit(MakeEquationModel(parser, np), data, p, Tight(), state);
        EXPECT_EQ(out.result, EFitResult::Converged) << out.error;
        ExpectAgrees(p, state, c.n, c.ref);
    }
}

namespace {

SFitData LineData(const std::vector<float>& y)
{
    SFitData d;
    d.y = y.data();
    d.n = int(y.size());
    return d;
}

const FitModelFn kLine = [](double t, const double* p) { return p[0] + p[1] * t; };

}   // namespace

// A straight line through five points: scipy.stats.linregress (scipy 1.10.1) gives a = 1.04 +/-
// 0.146287, b = 1.99 +/- 0.0597215, r^2 = 0.997305, cov(a, b) = -0.00713333 (r = -0.816497); the
// p value is scipy.special.gammaincc(3 / 2, SSQ / 2) = 0.990984 with SSQ = 0.107; the t
// probabilities 2 t.sf(|p / se|, 3) are 0.005727 and 0.000059, and t.ppf(0.975, 3) = 3.182446 sets
// the 95 % limits.
TEST(LeastSquaresFit, ReportOfALine)
{
    const std::vector<float> y{1.1f, 2.9f, 5.2f, 6.8f, 9.1f};
    std::vector<double> p{0.0, 1.0};
    SFitState state;
    SFitControl control;
    control.maxIter = 10;
    control.convergencePct = 0.001;
    ASSERT_EQ(RunLeastSquaresFit(kLine, LineData(y), p, control, state).result, EFitResult::Converged);
    EXPECT_NEAR(state.pValue, 0.9909843769775789, 1e-9);
    EXPECT_EQ(state.iterDone, 4);   // the first lands on the line, then three without change
    EXPECT_EQ(state.report, "Corr. Coeff. = 0.998652\tr*r = 0.997305\r\n"
                            "RMS Error = 0.188856\td.f. = 3\r\n\r\n"
                            "Parameter Estimates...\r\n"
                            "p1 = 1.040000\t+/- 0.146287\tp = 0.005727\r\n"
                            "p2 = 1.990000\t+/- 0.059722\tp = 0.000059\r\n"
                            "\r\nCovariance Matrix Terms and Error-Correlations...\r\n"
                            "B(1,1) = 0.021400\tr = 1.000000\r\n"
                            "B(1,2) = B(2,1) = -0.007133\tr = -0.816497\r\n"
                            "B(2,2) = 0.003567\tr = 1.000000\r\n"
                            "\r\n\r\n"
                            "x\ty_raw\ty_fit\tresid (raw-fit)\tSEest\tY_fit Lo\tY_fit Hi\r\n"
                            "0.00\t1.100\t1.040\t0.060\t0.146\t0.574\t1.506\r\n"
                            "1.00\t2.900\t3.030\t-0.130\t0.103\t2.701\t3.359\r\n"
                            "2.00\t5.200\t5.020\t0.180\t0.084\t4.751\t5.289\r\n"
                            "3.00\t6.800\t7.010\t-0.210\t0.103\t6.681\t7.339\r\n"
                            "4.00\t9.100\t9.000\t0.100\t0.146\t8.534\t9.466\r\n"
                            "\r\n");
}

TEST(LeastSquaresFit, ExactFitFirstIterationAndFailures)
{
    // An exact line: RMS 0, r^2 1, p value 1, standard errors 0.
    {
        const std::vector<float> y{1, 3, 5, 7, 9};
        std::vector<double> p{1.0, 2.0};
        SFitState state;
        ASSERT_NE(RunLeastSquaresFit(kLine, LineData(y), p, SFitControl(), state).result, EFitResult::Failed);
        EXPECT_EQ(state.rms, 0.0);
        EXPECT_EQ(state.r2, 1.0);
        EXPECT_EQ(state.pValue, 1.0);
        EXPECT_EQ(state.cov[0], 0.0);
    }
    // The first iteration after a reset takes r^2 about the data's mean (5), not about 0: a constant
    // 5 leaves the whole spread 40 unexplained, r^2 = 0.
    {
        const std::vector<float> y{1, 3, 5, 7, 9};
        std::vector<double> p{5.0};
        SFitState state;
        std::string error;
        const FitModelFn constant = [](double, const double* q) { return q[0]; };
        ASSERT_TRUE(FitIteration(constant, LineData(y), p, 1.0, state, error)) << error;
        EXPECT_NEAR(state.r2, 0.0, 1e-12);
        EXPECT_NEAR(state.ssq, 40.0, 1e-12);
    }
    struct SCase {
        const char* what;
        FitModelFn model;
        std::vector<double> start;
        int n;
        const char* error;
    };
    const SCase cases[] = {
        // b does not change the curve: a singular system is a failed fit, not a success.
        {"zero column",
         [](double t, const double* q) { return q[0] + 0.0 * q[1] + t; },
         {1.0, 1.0},
         5,
         kFitSingularText},
        {"model error",
         [](double, const double*) -> double { throw std::runtime_error("Unexpected token"); },
         {1.0, 1.0},
         5,
         "Unexpected token"},
        {"not a number",
         [](double t, const double* q) { return q[0] * std::log(-1.0 - t); },
         {1.0},
         5,
         kFitNotANumberText},
        {"no degree of freedom", kLine, {1.0, 1.0}, 2, kFitTooFewPointsText},
    };
    for (const SCase& c : cases) {
        const std::vector<float> y{1, 3, 5, 7, 9};
        SFitData data = LineData(y);
        data.n = c.n;
        std::vector<double> p = c.start;
        SFitState state;
        state.rms = 3.0;
        const SFitOutcome out = RunLeastSquaresFit(c.model, data, p, SFitControl(), state);
        EXPECT_EQ(out.result, EFitResult::Failed) << c.what;
        EXPECT_EQ(out.error, c.error) << c.what;
        EXPECT_EQ(p, c.start) << c.what;   // put back
        EXPECT_EQ(state.rms, -1.0) << c.what;
    }
}

TEST(LeastSquaresFit, ExponentialModelsAndRegion)
{
    // A single fit never takes the stored second time constant; a double fit puts the slower first.
    const int n = 500;
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i)
        y[std::size_t(i)] = float(1.0 + 2.0 * std::exp(-i * 0.1 / 4.0) + 3.0 * std::exp(-i * 0.1 / 0.5));
    SExpFitSettings s;
    s.step = 1.0;
    s.maxIter = 200;
    s.fitEnd = 1e8;   // reaches past the buffer: clamped to it
    SExpParams single;
    single.tau0 = 2;
    single.tau1 = 30;
    single.v0 = 6;
    single.vinf = 1;
    SFitState st;
    ASSERT_NE(FitExponential(single, {y.data(), n, 0.0, 0.1}, s, st).result, EFitResult::Failed);
    EXPECT_LT(single.tau0, 4.0f);
    EXPECT_EQ(single.tau1, 30.0f);
    SExpParams dbl = single;
    dbl.model = 1;
    dbl.tau0 = 0.3f;
    dbl.tau1 = 5.0f;
    dbl.wt0 = 0.5f;
    dbl.v0 = 6;
    ASSERT_NE(FitExponential(dbl, {y.data(), n, 0.0, 0.1}, s, st).result, EFitResult::Failed);
    EXPECT_NEAR(dbl.tau0, 4.0, 1e-4);
    EXPECT_NEAR(dbl.tau1, 0.5, 1e-4);
    EXPECT_NEAR(dbl.wt0, 0.4, 1e-4);
    EXPECT_NEAR(dbl.v0, 6.0, 1e-4);
    // An exact double exponential: the criterion prefers it (6 parameters) to a single one.
    EXPECT_LT(ExpFitBIC(dbl, {y.data(), n, 0.0, 0.1}, s), ExpFitBIC(single, {y.data(), n, 0.0, 0.1}, s));

    // The fit region of a segment that starts 5 ms before its event, clamped to the buffer.
    int first = 0, end = 0;
    s.fitStart = 1.0;
    s.fitEnd = 3.0;
    ExpFitRegion({y.data(), 100, -5.0, 0.1}, s, first, end);
    EXPECT_EQ(first, 60);
    EXPECT_EQ(end, 80);
    s.fitEnd = 1e8;
    ExpFitRegion({y.data(), 100, -5.0, 0.1}, s, first, end);
    EXPECT_EQ(end, 100);
}

TEST(LeastSquaresFit, DriftGuessAndRemoval)
{
    // A decaying drift: the guess starts at the first sample, ends at the fit end and crosses 63 %
    // of the way near tau; removal of the exact drift leaves the first sample everywhere.
    const int n = 1000;
    const double dt = 0.5;
    std::vector<float> y(n), out(n);
    for (int i = 0; i < n; ++i) y[std::size_t(i)] = float(10.0 + 5.0 * std::exp(-i * dt / 100.0));
    SExpParams p;
    float avg = 0.0f;
    EXPECT_TRUE(GuessDriftParams(p, y.data(), n, dt, 450.0, avg));
    EXPECT_EQ(p.v0, y[0]);
    EXPECT_EQ(p.vinf, y[900]);
    EXPECT_NEAR(p.tau0, 100.0, 10.0);
    avg = 500.0f;   // longer than the fit region: set to 0
    EXPECT_FALSE(GuessDriftParams(p, y.data(), n, dt, 450.0, avg));
    EXPECT_EQ(avg, 0.0f);

    SExpParams exact;
    exact.v0 = 15.0f;
    exact.vinf = 10.0f;
    exact.tau0 = 100.0f;
    for (bool proportional : {true, false}) {
        RemoveDrift(exact, y.data(), n, dt, proportional, out.data());
        for (int i = 0; i < n; i += 37) EXPECT_NEAR(out[std::size_t(i)], 15.0f, 1e-4f) << i;
    }
}

// Relaxations after events, 5 ms before to 45 ms after each: event k relaxes from -60 towards -70 mV
// with tau 5 + k ms (one exponential), or with 8 and 1 ms weighted 0.3 and 0.7 (two, which the scan
// lists with the slower first).
TEST(LeastSquaresFit, RelaxationsAfterEventsRecoverTau)
{
    const double dt = 0.05;
    auto stretch = [dt](bool two) {
        return [dt, two](int id, std::vector<float>& w, double& startRel) {
            startRel = -5.0;
            w.assign(1001, 0.0f);
            for (int i = 0; i < 1001; ++i) {
                const double t = startRel + i * dt;
                const double shape =
                    two ? 0.3 * std::exp(-t / 8.0) + 0.7 * std::exp(-t / 1.0) : std::exp(-t / (5.0 + id));
                w[std::size_t(i)] = float(t < 0 ? -60.0 : -70.0 + 10.0 * shape);
            }
        };
    };
    std::vector<float> w;
    double startRel = 0.0;
    stretch(false)(1, w, startRel);
    SExpParams p;
    SExpFitSettings s;
    s.step = 1.0;
    GuessRelaxation(w, dt, startRel, SRelaxationGuess(), p, s);
    EXPECT_EQ(p.v0, -60.0f);
    EXPECT_NEAR(p.vinf, -70.0f, 0.01f);   // the last point, 45 ms on
    EXPECT_NEAR(p.tau0, 6.0f, 0.1f);      // 63 % of the way
    EXPECT_NEAR(s.fitStart, p.tau0 / 3.0, 1e-3);
    EXPECT_NEAR(s.fitEnd, 2.0 * p.tau0, 1e-3);

    s.fitStart = 0.5;
    s.fitEnd = 40.0;
    const std::string table = ScanRelaxations(1, 3, p, s, stretch(false), dt);
    EXPECT_EQ(table, "id\tstart V\tend V\ttau\trms\titer\r\n"
                     "1\t-60.000\t-70.000\t6.000\t0.000\t3\r\n"
                     "2\t-60.000\t-70.000\t7.000\t0.000\t5\r\n"
                     "3\t-60.000\t-70.000\t8.000\t0.000\t5\r\n");

    SExpParams two;
    two.model = 1;
    two.v0 = -60;
    two.vinf = -70;
    two.tau0 = 0.5f;   // starts with the fast component first
    two.tau1 = 5.0f;
    two.wt0 = 0.5f;
    s.fitStart = 0.05;
    s.maxIter = 200;
    const std::string rows = ScanRelaxations(1, 1, two, s, stretch(true), dt);
    EXPECT_NEAR(two.tau0, 8.0, 1e-3);
    EXPECT_NEAR(two.tau1, 1.0, 1e-3);
    EXPECT_NEAR(two.wt0, 0.3, 1e-4);
    EXPECT_EQ(rows.substr(0, rows.find("\r\n") + 2), RelaxationHeader(1));
    EXPECT_EQ(rows.substr(rows.find("\r\n") + 2, 48), "1\t-60.000\t-70.000\t8.000\t0.300\t1.000\t0.700\t0.000\t");
}
