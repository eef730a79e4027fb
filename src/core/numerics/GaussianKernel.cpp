/*
 * Each result is a direct sum over the samples, n kernel terms per point, computed afresh on every
 * call.
 */
#include "numerics/GaussianKernel.h"

#include <cmath>

namespace numerics {

GaussianKernel::GaussianKernel(int n, int m, const double* samples, const double* points, double h, int r)
    : m_n(n), m_m(m), m_Samples(samples), m_Points(points), m_h(h), m_r(r)
{
}

double HermiteHe(int r, double u)
{
    if (r <= 0)
        return 1.0;
    // prev and cur hold two consecutive polynomials. With r = 2 and u = 3 one pass gives 3 * 3 - 1
    // * 1 = 8; r = 1 skips the loop and returns u.
    double prev = 1.0, cur = u;
    for (int k = 2; k <= r; ++k) {
        const double next = u * cur - (k - 1) * prev;
        prev = cur;
        cur = next;
    }
    return cur;
}

std::vector<double> GaussianKernel::Evaluate() const
{
    std::vector<double> f(m_m > 0 ? m_m : 0, 0.0);
    const double c = (m_r % 2 ? -1.0 : 1.0) / (std::sqrt(2.0 * M_PI) * m_n * std::pow(m_h, m_r + 1));
    for (int j = 0; j < m_m; ++j) {
        double sum = 0.0;
        for (int i = 0; i < m_n; ++i) {
            const double d = m_Points[j] - m_Samples[i];
            sum += HermiteHe(m_r, d / m_h) * std::exp(-d * d / (2.0 * m_h * m_h));
        }
        f[j] = c * sum;
    }
    return f;
}

}  // namespace numerics
