#pragma once
// CHistMixtureLikelihood: how well a mixture of normal, gamma, exponential or Poisson components
// explains the binned counts of a histogram. It gives the multinomial log-likelihood of the counts
// (the objective that the mixture fits minimise, negated), a saturated reference value and the
// information criteria AICc and BIC. Built once per fit from the histogram's counts.
//
// Parameter vectors p of size s, by kind:
//   0 normal, own SDs:      m = s/3; mean p[3j], SD p[3j+1] > 0, weight p[3j+2] >= 0
//   1 normal, common SD:    m = s/2; mean p[2j], weight p[2j+1] >= 0; SD p[s-1] > 0 for all
//   2 gamma, own SDs:       as kind 0
//   3 gamma, common shape:  m = s/2; mean p[2j], weight p[2j+1] >= 0; SD of component 0 p[s-1] > 0,
//                           shape k = mean0^2 / SD0^2, SD of component j = sqrt(mean_j^2 / k)
//   4 exponential:          m = s/2; mean p[2j] > 0, weight p[2j+1] >= 0
//   5 Poisson:              m = s/2; mean p[2j] > 0, weight p[2j+1] >= 0
// A vector that breaks a condition is invalid and scores the lowest finite double.
#include <utility>
#include <valarray>
#include <vector>

class CHistMixtureLikelihood {
public:
    // xmin, xmax: the histogram's range; with logFlag the x axis shows log10 of the data and the
    // range and bin edges are converted to linear units (the bin width stays in log units).
    CHistMixtureLikelihood(unsigned kind, const std::valarray<float>& counts, double xmin, double xmax, int total,
                           bool logFlag);

    // Splits p into component means, SDs and weights; false when p is invalid.
    bool SplitParameters(const std::vector<double>& p, std::vector<double>& means, std::vector<double>& sds,
                         std::vector<double>& weights) const;
    double LogLikelihood(const std::vector<double>& p) const;
    double NegLogLikelihood(const std::vector<double>& p) const { return -LogLikelihood(p); }
    // The objective of the minimisers (numerics/Minimisers.h): the negated log-likelihood.
    double operator()(const std::vector<double>& p) const { return NegLogLikelihood(p); }
    double GetSaturatedLogLikelihood() const { return m_Saturated; }
    // lnL, AICc = 2k - 2 lnL + 2k(k + 1)/(B - k - 1) (0 when B - k - 1 = 0) and BIC = -2 lnL + k ln B,
    // with k = s - 1 and B bins; both 0 when lnL is not a number.
    void CalcAICandBIC(const std::vector<double>& p, double& lnL, double& AICc, double& BIC) const;

    int GetCounted() const { return m_nCounted; }
    double GetBinWidth() const { return m_BinWidth; }
    const std::vector<std::pair<double, double>>& GetBinEdges() const { return m_BinEdges; }
    double GetXMin() const { return m_XMin; }
    double GetXMax() const { return m_XMax; }

private:
    // ln of the probability of [a, b] under the split mixture (normal kinds in log space, so that a bin
    // far out in a tail keeps a finite value).
    double LogBinProb(double a, double b, const std::vector<double>& means, const std::vector<double>& sds,
                      const std::vector<double>& weights) const;

    unsigned m_Kind;
    std::valarray<float> m_Counts;
    int m_nTotal;
    double m_XMax;
    double m_XMin;
    double m_Saturated = 0.0;
    int m_nCounted = 0;
    double m_BinWidth = 0.0;
    bool m_bLog;
    std::vector<std::pair<double, double>> m_BinEdges;
};
