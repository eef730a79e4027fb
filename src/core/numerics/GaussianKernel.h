#pragma once
// Gaussian kernel density estimate of a sample, or its r-th derivative, at a set of points.
#include <vector>

namespace numerics {

class GaussianKernel {
public:
    // samples (n values) and points (m values) are not copied and must outlive Evaluate.
    GaussianKernel(int n, int m, const double* samples, const double* points, double h, int r);
    // f_j = (-1)^r / (sqrt(2 pi) n h^(r+1)) * sum_i He_r(d / h) exp(-d^2 / (2 h^2)),
    // d = points[j] - samples[i]; r = 0 gives the density.
    std::vector<double> Evaluate() const;

private:
    int m_n, m_m;
    const double* m_Samples;
    const double* m_Points;
    double m_h;
    int m_r;
};

// Probabilists' Hermite polynomial He_r(u) by its recursion (He_0 = 1, He_1 = u).
double HermiteHe(int r, double u);

}  // namespace numerics
