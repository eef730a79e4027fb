// The expression evaluator on muParser: its names and functions, the errors it reports with their
// position, the trial evaluation's rules, and the random sources (with the pink-noise generator).
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "numerics/EquationParser.h"
#include "numerics/PinkNoise.h"
#include "numerics/Random.h"
#include "support/ScriptedHost.h"

using namespace numerics;   // the library under test

TEST(EquationParser, NamesAndFunctions)
{
    CScriptedHost host;
    EquationParser p(4, 0.1, "0");
    for (int i = 0; i < 4; ++i)
        p.m_Values[i] = i + 1.5;   // x1 = 1.5, x2 = 2.5, x3 = 3.5, x4 = 4.5
    p.m_Time = 7.0;
    p.m_EventTime = 0.25;
    struct Case { const char* equation; double expected; } cases[] = {
        {"x1 * 2 + x4", 7.5},
        {"a + b + c + d", 12.0},               // a..d read values 1..4
        {"e + f + g + h", 0.0},                // values 5..8 exist though only 4 are bound by number
        {"t + x + xt", 21.0},                  // one time value under three names
        {"et", 0.25},
        {"ed", 1.0},                           // until the caller sets the event duration
        {"fmod(-7, 3)", -1.0},                 // sign of the dividend
        {"fmod(7.5, -2)", 1.5},
        {"erf(0.5)", 0.5204998778130465},      // erf(0.5), tabulated value
        {"cbrt(-27)", -3.0},
        {"trunc(-2.7) + trunc(2.7)", 0.0},
        {"ceil(-2.5)", -2.0},
        {"floor(-2.5)", -3.0},
        {"gamma(5)", 24.0},                    // the true gamma function: 4!
        {"gamma(0.5)^2", M_PI},
        {"sin(_pi/2) + sqrt(16)", 5.0},        // muParser's own functions and constants remain
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(p.SetEquationText(c.equation)) << c.equation;
        EXPECT_NEAR(p.Evaluate(), c.expected, 1e-12) << c.equation;
    }
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(p.GetNumValues(), 4);
}

TEST(EquationParser, SetEquationTrialEvaluation)
{
    CScriptedHost host;
    EquationParser p;
    struct Case { const char* equation; bool accepted; } cases[] = {
        {"1 / xt", true},      // trial value infinite: accepted
        {"-1 / xt", true},
        {"sqrt(-1)", false},   // NaN: refused without a message
        {"0 / 0", false},
        {"x1 + x4", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.SetEquation(4, 1.0, c.equation), c.accepted) << c.equation;
    EXPECT_TRUE(host.messages.empty());

    p.m_EventDuration = 4.0;
    ASSERT_TRUE(p.SetEquation(2, 1.0, "ed * 2"));
    EXPECT_EQ(p.Evaluate(), 8.0);
}

TEST(EquationParser, ErrorsAreKeptWithTheirPositionForTheCaller)
{
    CScriptedHost host;   // nothing is shown here: the caller reports GetError()
    EquationParser p;
    struct Case { const char* equation; const char* message; } cases[] = {
        {"x1 + x5", "Unexpected token \"x5\" found at position 5."},   // only four values bound
        {"2 * (x1 + 1", "Missing parenthesis"},
        {"x1 + * 2", "Unexpected operator \"*\" found at position 5"},
        {"cbrt(8)", "Unexpected token \"cbrt\" found at position 0."},   // not defined by this constructor
        {"gamma(3) + 1", "Unexpected token \"gamma\" found at position 0."},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(p.SetEquation(4, 1.0, c.equation)) << c.equation;
        EXPECT_EQ(p.GetError(), c.message);
    }
    EXPECT_TRUE(p.SetEquation(4, 1.0, "x1"));   // each new equation starts without an error
    EXPECT_EQ(p.GetError(), "");

    // The first constructor keeps a bad equation's error from its SetEquation; the parser still works.
    EquationParser q(2, 1.0, "x1 +");
    EXPECT_EQ(q.GetError(), "Unexpected end of expression at position 5");   // muParser counts one past the end

    // Evaluate passes the error on; EvaluateAndReport keeps it and gives NaN.
    ASSERT_TRUE(q.SetEquationText("x1 + x3"));
    EXPECT_EQ(q.GetError(), "");
    EXPECT_THROW(q.Evaluate(), mu::ParserError);
    EXPECT_TRUE(std::isnan(q.EvaluateAndReport()));
    EXPECT_EQ(q.GetError(), "Unexpected token \"x3\" found at position 5.");
    EXPECT_TRUE(host.messages.empty());
}

TEST(EquationParser, CountOfValuesIsClamped)
{
    CScriptedHost host;
    EquationParser p(300, 1.0, "x128 + x1");
    EXPECT_EQ(p.GetNumValues(), 128);
    p.m_Values[127] = 2.0;
    p.m_Values[0] = 3.0;
    EXPECT_EQ(p.Evaluate(), 5.0);
    EXPECT_FALSE(p.SetEquation(300, 1.0, "x129"));
    EXPECT_EQ(p.GetError(), "Unexpected token \"x129\" found at position 0.");
}

TEST(EquationParser, UsedVariables)
{
    CScriptedHost host;
    EquationParser p;
    EXPECT_FALSE(p.SetEquation(8, 1.0, "a * exp(-t / b) + c"));   // b = 0, t = 0: the trial gives NaN
    EXPECT_TRUE(host.messages.empty());
    p.m_Values[1] = 2.0;
    ASSERT_TRUE(p.SetEquation(8, 1.0, "a * exp(-t / b) + c"));
    std::set<std::string> names;
    for (const auto& [name, address] : p.GetUsedVariables())
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c", "t"}));
    EXPECT_EQ(p.GetUsedVariables().at("a"), &p.m_Values[0]);

    ASSERT_TRUE(p.SetEquationText("a + zz"));   // an undefined name is listed, not an error
    names.clear();
    for (const auto& [name, address] : p.GetUsedVariables())
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{"a", "zz"}));
    EXPECT_TRUE(host.messages.empty());

    ASSERT_TRUE(p.SetEquationText("a + (b"));
    EXPECT_TRUE(p.GetUsedVariables().empty());
    EXPECT_EQ(p.GetError(), "Missing parenthesis");
    EXPECT_TRUE(host.messages.empty());
}

TEST(EquationParser, UniformNormalAndPinkSourcesAreDrawnEachTime)
{
    CScriptedHost host;
    SeedRandomEngine(7);
    EquationParser p(0, 1.0, "0");
    for (const char* eq : {"rndu()", "rndn()", "rndp()"}) {
        ASSERT_TRUE(p.SetEquationText(eq));
        std::set<double> seen;
        for (int k = 0; k < 50; ++k) {
            const double v = p.Evaluate();
            seen.insert(v);
            if (eq[3] == 'u') {
                EXPECT_GE(v, 0.0);
                EXPECT_LE(v, 1.0);
            }
            if (eq[3] == 'p') {
                EXPECT_LE(std::abs(v), 32768.0 / 8500.0);
                EXPECT_NEAR(v * 8500.0, std::round(v * 8500.0), 1e-3);   // steps of 1/8500
            }
            EXPECT_EQ(v, static_cast<float>(v));   // single-precision values
        }
        EXPECT_GT(seen.size(), 25u) << eq;   // not folded into a constant
    }

    // rndu and rndn are the program-wide uniform and normal deviates.
    SeedRandomEngine(99);
    const float u = RandomUniformFloat(), n = RandomNormalFloat();
    SeedRandomEngine(99);
    ASSERT_TRUE(p.SetEquationText("rndu() * 1000 + rndn()"));
    EXPECT_NEAR(p.Evaluate(), u * 1000.0 + n, 1e-9);
}

TEST(EquationParser, OrnsteinUhlenbeckSharesOneState)
{
    CScriptedHost host;
    const double tau = 10.0, dt = 0.1, a = std::exp(-dt / tau), c = std::sqrt(1 - std::exp(-2 * dt / tau));

    // Two calls in one expression advance the one state twice; the trial evaluation advances it too.
    SeedRandomEngine(3);
    float n[4];
    for (auto& v : n)
        v = RandomNormalFloat();
    double s = 0;
    double state[4];
    for (int k = 0; k < 4; ++k)
        state[k] = s = a * s + c * n[k];
    SeedRandomEngine(3);
    EquationParser p(0, dt, "rndo(10) + rndo(10)");
    EXPECT_NEAR(p.Evaluate(), state[2] + state[3], 1e-12);

    // Lag-one correlation exp(-dt / tau), unit variance.
    SeedRandomEngine(4);
    ASSERT_TRUE(p.SetEquation(0, dt, "rndo(10)"));
    const int N = 200000;
    std::vector<double> v(N);
    for (auto& e : v)
        e = p.Evaluate();
    double m = 0, var = 0, cov = 0;
    for (double e : v)
        m += e;
    m /= N;
    for (int k = 0; k < N; ++k) {
        var += (v[k] - m) * (v[k] - m);
        if (k > 0)
            cov += (v[k] - m) * (v[k - 1] - m);
    }
    EXPECT_NEAR(cov / var, std::exp(-0.01), 2e-3);
    EXPECT_NEAR(var / N, 1.0, 0.15);
}

TEST(PinkNoise, StagesAndRange)
{
    CPinkNoise g;
    // k = r1 & 0x7FFF picks the stage; r2 is taken as a signed 16-bit value.
    EXPECT_EQ(g.Renew(0x8000, 2), (2 * 14055) >> 16);   // k = 0: stage 0
    EXPECT_EQ(g.GetContribution(0), 2 * 14055);
    g.Renew(30006, 65535);   // k = 30006: stage 4 with v = -1
    EXPECT_EQ(g.GetContribution(4), -15716);
    const int32_t before = g.GetRunningSum();
    const int repeated = g.Renew(30007, 12345);   // no stage renewed: the previous value again
    EXPECT_EQ(g.GetRunningSum(), before);
    EXPECT_EQ(repeated, before >> 16);
    EXPECT_EQ(g.GetRunningSum(), g.GetContribution(0) + g.GetContribution(4));

    // Every stage at v = -32768: the sum is -2^31 and does not wrap.
    for (unsigned k : {0u, 22347u, 27917u, 29523u, 29942u})
        g.Renew(k, 32768);
    EXPECT_EQ(g.GetRunningSum(), INT32_MIN);
    EXPECT_EQ(g.Renew(30007, 1), -32768);
    g.Reset();
    EXPECT_EQ(g.GetRunningSum(), 0);
    EXPECT_EQ(g.Renew(1, 32767), (32767 * 14055) >> 16);

    SeedRandomEngine(5);
    for (int k = 0; k < 10000; ++k) {
        const int v = g.Generate();
        ASSERT_GE(v, -32768);
        ASSERT_LE(v, 32767);
    }
}
