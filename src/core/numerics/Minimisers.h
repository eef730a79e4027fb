#pragma once
// Minimisers without derivatives, for the maximum-likelihood fits (sojourn times, histogram
// mixtures, trace-value histograms): Powell's direction-set method over n parameters, whose line
// minimisations bracket a minimum by golden-section steps with parabolic extrapolation and then
// locate it with Brent's method.
//
// The function object F is called with a std::vector<double> and returns the double to minimise.
// It must accept any vector the search produces: for a vector it rejects it returns a huge value
// (the mixture likelihoods give +DBL_MAX), which the search then moves away from.
// Failures throw CNumericError: "powell exceeding maximum iterations." after 200 outer iterations,
// "Too many iterations in brent" after 100 iterations of one line minimisation. Whatever F throws
// passes through.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "numerics/Allocators.h"

namespace numerics {

// The fractional tolerance the fits use.
inline constexpr double kMinimiserTolerance = 3.0e-8;

// |a| with the sign of b (b >= 0 counts as positive).
inline double SignOf(double a, double b)
{
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

// Brent's method on one variable, after a bracket of the minimum has been found.
class BrentMinimiser {
public:
    explicit BrentMinimiser(double tol) : m_Tol(tol) {}

    // From two starting abscissas, a triple a, b, c with b between the others and f(b) not above
    // f(a) and f(c). Has no limit of its own: it stops as soon as f(b) <= f(c).
    template <class G>
    void BracketMinimum(double a0, double b0, G& f);
    // The minimum inside the stored bracket: stores its abscissa and value and returns the abscissa.
    template <class G>
    double brent(G& f);

    double GetXMin() const { return m_XMin; }
    double GetFMin() const { return m_FMin; }
    double m_A = 0.0, m_B = 0.0, m_C = 0.0;
    double m_FA = 0.0, m_FB = 0.0, m_FC = 0.0;

private:
    double m_XMin = 0.0;
    double m_FMin = 0.0;
    double m_Tol;
};

// F along the line p + x xi.
template <class F>
class LineFunction {
public:
    LineFunction(const std::vector<double>& p, const std::vector<double>& xi, F& func)
        : m_P(p), m_Xi(xi), m_N(p.size()), m_pFunc(&func), m_Scratch(p.size())
    {}
    double operator()(double x)
    {
        for (std::size_t j = 0; j < m_N; ++j) m_Scratch[j] = m_P[j] + x * m_Xi[j];
        return (*m_pFunc)(m_Scratch);
    }

private:
    const std::vector<double>& m_P;
    const std::vector<double>& m_Xi;
    std::size_t m_N;
    F* m_pFunc;
    std::vector<double> m_Scratch;
};

// Powell's direction-set method. A direction set is an n x n matrix: dirs[j][i] is component j of
// direction i.
template <class F>
class PowellMinimiser {
public:
    using Directions = std::vector<std::vector<double>>;

    PowellMinimiser(F& func, double tolerance) : m_pFunc(&func), m_Tol(tolerance) {}

    // Minimises from start along the unit directions; returns the minimising point.
    std::vector<double> powell(const std::vector<double>& start)
    {
        Directions dirs(start.size(), std::vector<double>(start.size(), 0.0));
        for (std::size_t i = 0; i < start.size(); ++i) dirs[i][i] = 1.0;
        return powell(start, dirs);
    }
    // The same with the caller's direction set, which is updated in place.
    std::vector<double> powell(const std::vector<double>& start, Directions& dirs);
    // Minimises F along m_Xi from m_P, moves m_P there, replaces m_Xi by the displacement made and
    // returns F at the new m_P.
    double LineMinimise();

    double GetValue() const { return m_Value; }    // F at the last point returned
    int GetIterations() const { return m_Iter; }   // completed outer iterations

private:
    static constexpr int kMaxIter = 200;

    std::vector<double> m_P;
    std::vector<double> m_Xi;
    F* m_pFunc;
    int m_N = 0;
    int m_Iter = 0;
    double m_Value = 0.0;
    double m_Tol;
};

template <class G>
void BrentMinimiser::BracketMinimum(double a0, double b0, G& f)
{
    constexpr double kGold = 1.618034, kGLimit = 100.0, kTiny = 1.0e-20;
    double &a = m_A, &b = m_B, &c = m_C, &fa = m_FA, &fb = m_FB, &fc = m_FC;
    a = a0;
    b = b0;
    fa = f(a);
    fb = f(b);
    if (fb > fa) {   // run downhill from a to b
        std::swap(a, b);
        std::swap(fa, fb);
    }
    c = b + kGold * (b - a);
    fc = f(c);
    while (fb > fc) {
        const double r = (b - a) * (fb - fc);
        const double q = (b - c) * (fb - fa);
        double u = b - ((b - c) * q - (b - a) * r) / (2.0 * SignOf(std::max(std::fabs(q - r), kTiny), q - r));
        const double ulim = b + kGLimit * (c - b);
        double fu;
        if ((b - u) * (u - c) > 0.0) {   // the parabola's vertex lies between b and c
            fu = f(u);
            if (fu < fc) {
                a = b;
                b = u;
                fa = fb;
                fb = fu;
                return;
            }
            if (fu > fb) {
                c = u;
                fc = fu;
                return;
            }
            u = c + kGold * (c - b);
            fu = f(u);
        } else if ((c - u) * (u - ulim) > 0.0) {   // between c and the limit
            fu = f(u);
            if (fu < fc) {
                const double next = u + kGold * (u - c);
                b = c;
                c = u;
                u = next;
                fb = fc;
                fc = fu;
                fu = f(u);
            }
        } else if ((u - ulim) * (ulim - c) >= 0.0) {   // at or beyond the limit
            u = ulim;
            fu = f(u);
        } else {
            u = c + kGold * (c - b);
            fu = f(u);
        }
        a = b;
        b = c;
        c = u;
        fa = fb;
        fb = fc;
        fc = fu;
    }
}

template <class G>
double BrentMinimiser::brent(G& f)
{
    constexpr int kMaxIter = 100;
    constexpr double kCGold = 0.381966, kZeps = 2.220446049250313e-16 * 0.001;
    double lo = std::min(m_A, m_C), hi = std::max(m_A, m_C);
    double x = m_B, w = m_B, z = m_B;
    double fx = f(x), fw = fx, fz = fx;
    double d = 0.0, e = 0.0;
    for (int iter = 0; iter < kMaxIter; ++iter) {
        const double xm = 0.5 * (lo + hi);
        const double tol1 = m_Tol * std::fabs(x) + kZeps;
        const double tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (hi - lo)) {
            m_XMin = x;
            m_FMin = fx;
            return x;
        }
        bool golden = true;
        if (std::fabs(e) > tol1) {   // try a parabola through x, w and z
            const double r = (x - w) * (fx - fz);
            double q = (x - z) * (fx - fw);
            double pp = (x - z) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) pp = -pp;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            if (!(std::fabs(pp) >= std::fabs(0.5 * q * etemp) || pp <= q * (lo - x) || pp >= q * (hi - x))) {
                d = pp / q;
                const double u = x + d;
                if (u - lo < tol2 || hi - u < tol2) d = SignOf(tol1, xm - x);
                golden = false;
            }
        }
        if (golden) {
            e = x >= xm ? lo - x : hi - x;
            d = kCGold * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + SignOf(tol1, d);
        const double fu = f(u);
        if (fu <= fx) {
            if (u >= x)
                lo = x;
            else
                hi = x;
            z = w;
            w = x;
            x = u;
            fz = fw;
            fw = fx;
            fx = fu;
        } else {
            if (u < x)
                lo = u;
            else
                hi = u;
            if (fu <= fw || w == x) {
                z = w;
                w = u;
                fz = fw;
                fw = fu;
            } else if (fu <= fz || z == x || z == w) {
                z = u;
                fz = fu;
            }
        }
    }
    throw CNumericError("Too many iterations in brent");
}

template <class F>
double PowellMinimiser<F>::LineMinimise()
{
    m_N = int(m_P.size());
    LineFunction<F> line(m_P, m_Xi, *m_pFunc);
    BrentMinimiser b(kMinimiserTolerance);
    b.BracketMinimum(0.0, 1.0, line);
    const double x = b.brent(line);
    for (std::size_t j = 0; j < m_P.size(); ++j) {
        m_Xi[j] *= x;
        m_P[j] += m_Xi[j];
    }
    return b.GetFMin();
}

template <class F>
std::vector<double> PowellMinimiser<F>::powell(const std::vector<double>& start, Directions& dirs)
{
    constexpr double kTiny = 1.0e-25;
    m_P = start;
    m_N = int(start.size());
    const std::size_t n = start.size();
    std::vector<double> pt = m_P, ptt(n);
    m_Xi.assign(n, 0.0);
    m_Value = (*m_pFunc)(m_P);
    m_Iter = 0;
    for (;;) {
        const double fp = m_Value;
        std::size_t ibig = 0;   // one-based: the direction of the largest decrease
        double del = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) m_Xi[j] = dirs[j][i];
            const double fptt = m_Value;
            m_Value = LineMinimise();
            if (fptt - m_Value > del) {
                del = fptt - m_Value;
                ibig = i + 1;
            }
        }
        if (2.0 * (fp - m_Value) <= m_Tol * (std::fabs(fp) + std::fabs(m_Value)) + kTiny) return m_P;
        if (m_Iter == kMaxIter) throw CNumericError("powell exceeding maximum iterations.");
        for (std::size_t j = 0; j < n; ++j) {
            ptt[j] = 2.0 * m_P[j] - pt[j];
            m_Xi[j] = m_P[j] - pt[j];
            pt[j] = m_P[j];
        }
        const double fptt = (*m_pFunc)(ptt);
        if (fptt < fp) {
            const double a = fp - m_Value - del, b = fp - fptt;
            const double t = 2.0 * (fp - 2.0 * m_Value + fptt) * a * a - del * b * b;
            if (t < 0.0 && ibig > 0) {
                m_Value = LineMinimise();
                for (std::size_t j = 0; j < n; ++j) {
                    dirs[j][ibig - 1] = dirs[j][n - 1];
                    dirs[j][n - 1] = m_Xi[j];
                }
            }
        }
        ++m_Iter;
    }
}

}   // namespace numerics
