#pragma once
// Collects observations of one or more variables (one value per variable each) with per-variable
// running statistics, and evaluates a product-kernel density estimate and its cumulative
// distribution from them. Each variable has its own bandwidth, chosen by the rule of thumb or by
// solving the Gaussian bandwidth equation (secant or bisection).
#include <functional>
#include <span>
#include <vector>

namespace numerics {

// The Gaussian-kernel bandwidth equation over values on [a, b]:
// g(h) = h - (2 sqrt(pi) n R(h))^-0.2, R(h) the integral of the squared second derivative of the
// density estimate with bandwidth h (trapezoid halving to a relative 1e-4, at most 2,049 points).
// The optimal (AMISE) bandwidth is its root. The sums at the points leave out the terms of values
// more than 11 h away (each under 1e-24 of a value's largest term); where the points lie closer
// than 2 h they are gathered from power moments of the values about cells of at most h / 2, to
// about 1e-13 of the plain sums. poll, when given, is called every 65,536 values or so and may
// throw to stop the work.
double GaussianBandwidthEquation(std::span<const double> values, double h, double a, double b,
                                 const std::function<void()>& poll = {});

class StatsAccumulator {
public:
    enum Kernel { Gaussian = 1, Uniform = 2, Epanechnikov = 3 };
    enum BandwidthRule { RuleOfThumb = 1, Secant = 2, Bisection = 3 };

    // Empties the values; the next observation starts the statistics afresh.
    void Clear();
    // One observation, one value per variable. An observation of the wrong width is ignored
    // (reported to the diagnostic trace as "Number of variables doesn't match!").
    void Add(const std::vector<double>& values);
    void Add(double x);
    void Add(double x, double y);

    // For any kernel but Gaussian also sets the range extension to 0 and the rule of thumb.
    void SetKernel(int kernel);
    // Taken only while the kernel is Gaussian.
    void SetBandwidthRule(int rule);

    // Data minimum (maximum) less (plus) the range extension times the rule-of-thumb bandwidth.
    // Throw CNumericError("No data!", numerics/Allocators.h) for a variable without observations.
    double GetLower(unsigned variable);
    double GetUpper(unsigned variable);
    // The bandwidth in use for the variable, brought up to date first.
    double GetBandwidth(unsigned variable);

    // Density and cumulative distribution estimates at a point (one coordinate per variable).
    // Throw CNumericError("No data!") without observations, and
    // CNumericError("Number of variables doesn't match!") for a point of the wrong width.
    double Density(const std::vector<double>& p);
    double Density(double x) { return Density(std::vector<double>{x}); }
    double Density(double x, double y) { return Density(std::vector<double>{x, y}); }
    double Distribution(const std::vector<double>& p);
    double Distribution(double x) { return Distribution(std::vector<double>{x}); }
    double Distribution(double x, double y) { return Distribution(std::vector<double>{x, y}); }

    unsigned NumVariables() const { return static_cast<unsigned>(m_Values.size()); }

private:
    void CheckVariable(unsigned v) const;
    double ComputeRuleOfThumb(unsigned v);
    void UpdateBandwidths();
    double SecantBandwidth(unsigned v);
    double BisectionBandwidth(unsigned v);
    // F(h; a, b) = h - (2 sqrt(pi) n R(h; a, b))^-0.2 for the current variable.
    double BandwidthEquation(double h, double a, double b) const;
    double Estimate(const std::vector<double>& p, bool cumulative);

    std::vector<double> m_Sums, m_SumSquares, m_Counts, m_Minima, m_Maxima;
    std::vector<double> m_RefBandwidths, m_Bandwidths;   // bandwidth -1.0: stale
    std::vector<std::vector<double>> m_Values;
    int m_RangeExtension = 3;
    int m_BandwidthRule = RuleOfThumb;
    int m_Kernel = Gaussian;
    unsigned m_CurrentVariable = 0;
};

}  // namespace numerics
