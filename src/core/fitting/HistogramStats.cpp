/*
 * Chooses a histogram's bin number from a posterior curve, computes circular statistics of phases,
 * reads numbers out of text and words the statistics box. No state is kept between calls. Both
 * text functions first cut the raw values to the histogram's range; the circular one then rescales
 * them to cycles, passes them to CircularStats and turns the results back into the histogram's
 * units.
 */
#include "fitting/HistogramStats.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <span>

#include "app/NumberText.h"
#include "graphs/ExternalXYData.h"
#include "numerics/Statistics.h"

const char* const kGHNoNumbers = "Unable to read any numbers from the selected data source.";
const char* const kGHDropTypeRefused = "You can only drop a text file (.txt) onto this dialog.";

int OptimalHistBinCount(const std::vector<float>& values, int maxBins, std::vector<double>& logPosterior)
{
    logPosterior.assign(std::size_t(std::max(0, maxBins)), 0.0);
    if (maxBins < 1) return 1;
    // Without values these stay inverted, n is 0 and the terms of every logP cancel but for
    // rounding, so the result is 1.
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (float v : values) {
        lo = std::min(lo, double(v));
        hi = std::max(hi, double(v));
    }
    // The widening keeps the largest value inside the last bin: for values 0 to 10 and m = 5, f =
    // 5 x 10 / 10.01 = 4.995, which is bin 4 and not the nonexistent bin 5.
    const double upper = hi + std::fabs(hi) / 1000.0;
    const double n = double(values.size());
    const double lgHalf = std::lgamma(0.5);
    std::vector<int> counts;
    for (int m = 1; m <= maxBins; ++m) {
        counts.assign(std::size_t(m), 0);
        for (float v : values) {
            const double f = double(m) * (double(v) - lo) / (upper - lo);
            // All values equal (or a largest value of 0 left at the edge): the last bin at most.
            const int k = std::isfinite(f) ? std::clamp(int(f), 0, m - 1) : 0;
            ++counts[std::size_t(k)];
        }
        // Summed as logarithms because the gamma function itself overflows a double for arguments
        // above about 171.
        double logP = n * std::log(double(m)) + std::lgamma(m / 2.0) - std::lgamma(n + m / 2.0) - m * lgHalf;
        for (int c : counts) logP += std::lgamma(c + 0.5);
        logPosterior[std::size_t(m - 1)] = logP;
    }
    // The first largest entry; entries that differ by rounding only (a flat curve of exact zeros
    // computed as sums of logarithms) count as equal, so the smaller bin number wins.
    int best = 0;
    for (int m = 1; m < maxBins; ++m) {
        const double b = logPosterior[std::size_t(best)];
        if (logPosterior[std::size_t(m)] > b + 1e-12 * std::max(1.0, std::fabs(b))) best = m;
    }
    return best + 1;
}

bool CircularStats(const float* phases, int n, SCircularStats& out)
{
    if (n < 1) return false;
    double c = 0.0, s = 0.0;
    for (int i = 0; i < n; ++i) {
        // Doubling and then multiplying by pi turns cycles into radians: 0.25 becomes pi / 2.
        const double a = double(2.0f * phases[i]) * std::numbers::pi;
        c += std::cos(a);
        s += std::sin(a);
    }
    c /= n;
    s /= n;
    const double r = std::sqrt(c * c + s * s);
    // With R near 0 there is no direction to report; leaving here also keeps r out of the division
    // below.
    if (std::fabs(r) < 1e-7) return false;
    // Rounding can push s / r just past 1, for which asin would give a NaN.
    const double a = std::asin(std::clamp(s / r, -1.0, 1.0));
    double theta = a;
    // asin covers only the right half circle, so the signs of c and s pick the quadrant: c = s =
    // -0.5 gives a = -pi / 4, theta = 5 pi / 4 and a mean phase of 0.625.
    if (c < 0) theta = std::numbers::pi - a;
    else if (s < 0) theta = a + 2.0 * std::numbers::pi;
    out.meanPhase = float(theta / (2.0 * std::numbers::pi));
    out.deviation = float(std::sqrt(2.0 * (1.0 - r)) / (2.0 * std::numbers::pi));
    out.vectorStrength = float(r);
    const double nd = n, rn = nd * r;
    // At R = 0 the root equals 1 + 2n, so p is 1; it falls as R grows.
    out.p = float(std::exp(std::sqrt(1.0 + 4.0 * nd + 4.0 * (nd * nd - rn * rn)) - (1.0 + 2.0 * nd)));
    return true;
}

std::vector<float> ReadOneNumberPerLine(const std::string& text)
{
    std::vector<float> out;
    std::size_t start = 0;
    // The test includes the end so that a last piece without "\n" is read; start then becomes size
    // + 1 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        double v = 0.0;
        if (ScanCDouble(piece.c_str(), v)) out.push_back(float(v));
        start = end + 1;
    }
    return out;
}

namespace {
std::vector<float> HistStatsInside(const std::vector<float>& raw, double lo, double hi)
{
    std::vector<float> in;
    for (float v : raw)
        if (v >= lo && v < hi) in.push_back(v);
    return in;
}
}  // namespace

std::string HistDescriptiveStatsText(const std::vector<float>& raw, double xmin, double xmax, int below, int above,
                                     int inside)
{
    const std::vector<float> in = HistStatsInside(raw, xmin, xmax);
    // The test counts the values found in raw, whereas the printed counts are the caller's own. An
    // S.D. needs two values.
    if (in.size() < 2)
        return FormatCLocale("counts below hist\t%d\tcounts above hist\t%d\r\ncounts in hist\t%d\r\n"
                             "Need at least 2 items in histogram for stats\r\n",
                             below, above, inside);
    const numerics::MeanVariance mv = numerics::MeanAndVariance(std::span<const float>(in));
    return FormatCLocale("mean val in hist\t%lf\r\ns.d. of vals in hist\t%lf\r\ncounts in hist\t%d\r\n"
                         "counts below \t%d\r\ncounts above\t%d\r\n",
                         mv.mean, std::sqrt(mv.variance), inside, below, above);
}

std::string HistCircularStatsText(const std::vector<float>& raw, float lo, float hi)
{
    std::vector<float> phases = HistStatsInside(raw, lo, hi);
    // An empty range (hi = lo) lets no value through the filter, so this never divides by zero.
    for (float& v : phases) v = (v - lo) / (hi - lo);
    SCircularStats st;
    // No values make CircularStats return false before it reads the pointer; a single value gets
    // the same message as a zero vector.
    if (CircularStats(phases.data(), int(phases.size()), st) && phases.size() > 1) {
        // The mean needs scale and offset, the deviation only the scale: over 0 to 360 a mean
        // phase of 0.625 gives 225.
        const float mean = (hi - lo) * st.meanPhase + lo, sd = (hi - lo) * st.deviation;
        return FormatCLocale("CIRCULAR STATISTICS\r\nmean\t%f\r\ns.d.\t%f\r\nvector strength\t%f\r\np\t%f\r\n",
                             double(mean), double(sd), double(st.vectorStrength), double(st.p));
    }
    return "CIRCULAR STATISTICS: no mean (vector lengths zero)\r\n";
}
