/*
 * Turns values known at scattered sample positions into runs of samples. BuildSparseSegments lays
 * out which stretches of a trace hold data and which are gaps, and WriteSparseSamples writes the
 * data, either the values as given (method 0) or a curve through them. The curve comes from
 * CSparseInterpolator, which prepares what its method needs on construction and then answers
 * ValueAt for each sample.
 */
#include "transforms/TransformNewData.h"

#include <algorithm>
#include <stdexcept>

// Boost 1.74's pchip calls isnan unqualified: the C header declares it.
#include <math.h>

#include <boost/math/interpolators/makima.hpp>
#include <boost/math/interpolators/pchip.hpp>

#include "numerics/CatmullRomSpline.h"
#include "numerics/CubicSpline.h"
#include "numerics/CurveInterpolation.h"
#include "platform/Archive.h"

struct CSparseInterpolator::SImpl {
    int method = 0;
    std::vector<double> x, y;
    numerics::CubicSpline cubic;
    numerics::CatmullRomSpline catmull;
    std::unique_ptr<boost::math::interpolators::makima<std::vector<double>>> makima;
    std::unique_ptr<boost::math::interpolators::pchip<std::vector<double>>> pchip;

    // The Boost interpolators reject a point outside their knots, so the curve goes on as a
    // straight line with the end slope. With a last knot at 10, value 4 and slope 0.5, t = 12
    // gives 5.
    template <class I> double Hermite(const I& f, double t) const
    {
        if (t < x.front()) return y.front() + (t - x.front()) * f.prime(x.front());
        if (t > x.back()) return y.back() + (t - x.back()) * f.prime(x.back());
        return f(t);
    }
};

CSparseInterpolator::CSparseInterpolator(int method, const std::vector<double>& x, const std::vector<double>& y)
    : m_pImpl(std::make_unique<SImpl>())
{
    SImpl& d = *m_pImpl;
    d.method = method;
    d.x = x;
    d.y = y;
    // Checked before a spline is built, so the interpolators below get matching arrays of
    // sufficient length.
    if (x.size() != y.size() || int(x.size()) < MinimumPoints(method))
        throw std::invalid_argument("too few points for the interpolation");
    switch (method) {
    case 2: d.cubic.SetPoints(x, y); break;
    case 3: d.catmull.SetPoints(x, y); break;
    // Boost takes over the vectors it is given, so it gets copies; Hermite still needs x and y for
    // the ends.
    case 4: d.makima = std::make_unique<boost::math::interpolators::makima<std::vector<double>>>(
                std::vector<double>(x), std::vector<double>(y));
        break;
    case 6: d.pchip = std::make_unique<boost::math::interpolators::pchip<std::vector<double>>>(
                std::vector<double>(x), std::vector<double>(y));
        break;
    default: break;
    }
}

// Defined here because deleting the SImpl needs its full type.
CSparseInterpolator::~CSparseInterpolator() = default;

int CSparseInterpolator::MinimumPoints(int method)
{
    return method == 1 || method == 2 ? 2 : method >= 3 && method <= 6 ? 4 : 1;
}

double CSparseInterpolator::ValueAt(double t) const
{
    const SImpl& d = *m_pImpl;
    switch (d.method) {
    case 1: return numerics::LinearInterpolate(d.x, d.y, t);
    case 2: return d.cubic.Evaluate(t);
    case 3: return d.catmull.Evaluate(t);
    case 4: return d.Hermite(*d.makima, t);
    case 5: return numerics::SmoothCurveValue(d.x, d.y, t);
    case 6: return d.Hermite(*d.pchip, t);
    default: return 0.0;
    }
}

// The segments are lengths that alternate data and gap, starting with data, so a leading gap is
// preceded by a 0. Positions must rise strictly. With n = 10, positions 2, 3, 6 give {0, 2, 2, 2,
// 1, 3} and a count of 3 for method 0, but {0, 2, 5, 3} and 5 for the others, which fill the
// stretch between first and last. The count is the total of the data lengths.
int BuildSparseSegments(std::vector<int>& segments, const std::vector<int>& positions, int n, int method)
{
    segments.clear();
    if (positions.empty() || positions.front() > n - 1) {
        segments = {0, n};
        return 0;
    }
    const int first = positions.front();
    const int last = std::min(positions.back(), n);
    int count = 0;
    std::vector<int> list;
    if (method == 0) {
        count = 1;
        list = first == 0 ? std::vector<int>{1} : std::vector<int>{0, first, 1};
        int q = first;
        bool stopped = false;
        for (std::size_t j = 1; j < positions.size(); ++j) {
            const int p = positions[j];
            // A position past the end closes the list with the remaining gap, and stopped prevents
            // a second one: n = 5 with 1, 7 gives {0, 1, 1, 3}.
            if (p >= n) {
                if (n - q - 1 > 0) list.push_back(n - q - 1);
                stopped = true;
                break;
            }
            if (p == q + 1) {
                ++list.back();
            } else {
                list.push_back(p - q - 1);
                list.push_back(1);
            }
            ++count;
            q = p;
        }
        if (!stopped) list.push_back(n - last - 1);
    } else if (first == 0) {
        count = std::min(n, last + 1);
        list = {count};
        if (count < n) list.push_back(n - count);
    } else {
        list = {0, first};
        if (last < n - 1) {
            count = last - first + 1;
            list.push_back(count);
            if (n - last - 1 > 0) list.push_back(n - last - 1);
        } else {
            count = n - first;
            list.push_back(count);
        }
    }
    // Data reaching the last sample leaves a final gap of 0, which is dropped.
    if (!list.empty() && list.back() == 0) list.pop_back();
    segments = std::move(list);
    return count;
}

// The caller must set maximum and minimum beforehand, as they are only widened here. Samples go
// out in blocks of 8192, which bounds the memory used.
int WriteSparseSamples(CArchive& ar, const std::vector<int>& positions, const std::vector<double>& values, int count,
                       int method, bool extrapolate, float& maximum, float& minimum)
{
    if (method < 0 || method > 6 || count <= 0 || positions.empty()) return 0;
    std::vector<float> out;
    out.reserve(std::size_t(std::min(count, 8192)));
    int written = 0;
    auto put = [&](double value) {
        const float v = float(value);
        maximum = std::max(maximum, v);
        minimum = std::min(minimum, v);
        out.push_back(v);
        ++written;
        if (out.size() == 8192) {
            ar.Write(out.data(), out.size() * sizeof(float));
            out.clear();
        }
    };
    if (method == 0) {
        for (std::size_t i = 0; i < values.size() && written < count; ++i) put(values[i]);
    } else {
        std::vector<double> x(positions.begin(), positions.end());
        const CSparseInterpolator f(method, x, values);
        // Without extrapolation the first output is the sample at the first position; with it,
        // sample 0.
        const int offset = extrapolate ? 0 : positions.front();
        for (int s = 0; s < count; ++s) put(f.ValueAt(double(s + offset)));
    }
    if (!out.empty()) ar.Write(out.data(), out.size() * sizeof(float));
    return written;
}
