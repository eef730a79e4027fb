#include "doc/EventStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

namespace {

constexpr float kRobustScale = 0.6745f;
constexpr float kMeanAbsScale = 0.8f;
constexpr float kTooSmall = 1e-20f;

template <typename T> void TwoPass(const T* v, int n, double& mean, double& sd)
{
    mean = 0.0;
    sd = 0.0;
    if (n <= 0)
        return;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += double(v[i]);
    mean = sum / n;
    if (n == 1)
        return;
    double sd2 = 0.0, sd1 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = double(v[i]) - mean;
        sd1 += d;
        sd2 += d * d;
    }
    sd = std::sqrt(std::max(0.0, (sd2 - sd1 * sd1 / n) / (n - 1)));
}

template <typename T, typename It> T MedianOf(It first, It last)
{
    const std::size_t n = std::size_t(last - first);
    if (n == 0)
        return T(0);
    const std::size_t h = n / 2;
    std::nth_element(first, first + std::ptrdiff_t(h), last);
    const T upper = first[std::ptrdiff_t(h)];
    if (n % 2)
        return upper;
    const T lower = *std::max_element(first, first + std::ptrdiff_t(h));
    return T((lower + upper) / T(2));
}

template <typename T> T RobustOf(std::vector<T> values, T& median)
{
    median = MedianOf<T>(values.begin(), values.end());
    if (values.empty())
        return T(0);
    T sumAbs = 0;
    for (T& v : values) {
        v = std::fabs(v - median);
        sumAbs += v;
    }
    T s = MedianOf<T>(values.begin(), values.end()) / T(kRobustScale);
    if (s < T(kTooSmall)) {
        s = (sumAbs / T(values.size())) / T(kMeanAbsScale);
        if (s < T(kTooSmall))
            s = 0;
    }
    return s;
}

}  // namespace

void MeanAndSD(const float* values, int n, double& mean, double& sd) { TwoPass(values, n, mean, sd); }
void MeanAndSD(const std::valarray<float>& v, double& mean, double& sd) { TwoPass(std::begin(v), int(v.size()), mean, sd); }
void MeanAndSD(const std::vector<float>& v, double& mean, double& sd) { TwoPass(v.data(), int(v.size()), mean, sd); }
void MeanAndSD(const int* values, int n, double& mean, double& sd) { TwoPass(values, n, mean, sd); }

float Median(std::valarray<float> v) { return MedianOf<float>(std::begin(v), std::end(v)); }
float Median(std::vector<float> v) { return MedianOf<float>(v.begin(), v.end()); }
double Median(std::valarray<double> v) { return MedianOf<double>(std::begin(v), std::end(v)); }

std::pair<float, float> MedianAndMAD(const std::vector<float>& values)
{
    std::vector<float> v = values;
    const float m = MedianOf<float>(v.begin(), v.end());
    for (float& x : v)
        x = std::fabs(x - m);
    return {m, MedianOf<float>(v.begin(), v.end())};
}

float RobustSD(const std::valarray<float>& values, float& median)
{
    return RobustOf(std::vector<float>(std::begin(values), std::end(values)), median);
}

double RobustSD(const std::valarray<double>& values, double& median)
{
    return RobustOf(std::vector<double>(std::begin(values), std::end(values)), median);
}

std::pair<float, float> MedianAndRobustSD(const std::vector<float>& values)
{
    float median = 0.0f;
    const float s = RobustOf(values, median);
    return {median, s};
}

float PercentileInPlace(std::valarray<float>& values, double fraction)
{
    const std::size_t n = values.size();
    if (n == 0)
        return 0.0f;
    std::size_t k = std::size_t(std::max(0.0, double(n) * fraction));
    k = std::min(k, n - 1);
    std::nth_element(std::begin(values), std::begin(values) + std::ptrdiff_t(k), std::end(values));
    return values[k];
}

std::valarray<double> RankWithTies(const std::vector<int>& values)
{
    const std::size_t n = values.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return values[a] != values[b] ? values[a] < values[b] : a < b;
    });
    std::valarray<double> ranks(n);
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j + 1 < n && values[order[j + 1]] == values[order[i]])
            ++j;
        const double r = (double(i + 1) + double(j + 1)) / 2.0;
        for (std::size_t k = i; k <= j; ++k)
            ranks[order[k]] = r;
        i = j + 1;
    }
    return ranks;
}

std::pair<int, int> FindRunAtOrBelow(const std::vector<int>& values, int from, int threshold)
{
    const int n = int(values.size());
    for (int i = std::max(from, 0); i < n; ++i) {
        if (values[std::size_t(i)] <= threshold) {
            int end = i + 1;
            while (end < n && values[std::size_t(end)] <= threshold)
                ++end;
            return {i, end};
        }
    }
    return {-1, -1};
}

float RegressionSlope(const std::valarray<float>& x, const std::valarray<float>& y)
{
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0)
        return 0.0f;
    double mx = 0.0, my = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
    }
    return float(sxy / sxx);
}

float SlopeAgainstIndex(const std::vector<float>& y)
{
    const double n = double(y.size());
    double sx = 0.0, sy = 0.0, sxy = 0.0, sxx = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double x = double(i);
        sx += x;
        sy += y[i];
        sxy += x * y[i];
        sxx += x * x;
    }
    return float((n * sxy - sx * sy) / (n * sxx - sx * sx));
}

int ParseNumberList(const std::string& text, const std::string& delimiters, std::vector<double>& out)
{
    out.clear();
    int tokens = 0;
    std::size_t p = text.find_first_not_of(delimiters);
    while (p != std::string::npos) {
        const std::size_t q = text.find_first_of(delimiters, p);
        const std::string token = text.substr(p, q == std::string::npos ? std::string::npos : q - p);
        ++tokens;
        double v;
        if (std::sscanf(token.c_str(), "%lf", &v) == 1)
            out.push_back(v);
        p = q == std::string::npos ? q : text.find_first_not_of(delimiters, q);
    }
    return tokens;
}

std::vector<int> Quartiles(const std::vector<int>& values)
{
    const std::size_t n = values.size();
    if (n == 0)
        return std::vector<int>(5, 0);
    std::vector<int> v = values;
    const std::size_t q1 = n / 4, q2 = n / 2, q3 = 3 * n / 4;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(q2), v.end());
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(q1), v.begin() + std::ptrdiff_t(q2));
    std::nth_element(v.begin() + std::ptrdiff_t(q2), v.begin() + std::ptrdiff_t(q3), v.end());
    const int lo = *std::min_element(v.begin(), v.begin() + std::ptrdiff_t(std::max<std::size_t>(q1, 1)));
    const int hi = *std::max_element(v.begin() + std::ptrdiff_t(q3), v.end());
    return {lo, v[q1], v[q2], v[q3], hi};
}
