// CXYGraphData: the plotted numbers as tab-separated text.
#include <cmath>
#include <cstdio>

#include "app/NumberText.h"
#include "graphs/XYGraphData.h"

namespace {

// Appends printf output (the caller holds the C locale).
template <typename... A> void XYAppend(std::string& out, const char* format, A... args)
{
    char buf[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    // snprintf returns the length without the terminator, so 127 characters fit and 128 do not; a
    // negative result, an error, appends nothing.
    if (n < int(sizeof buf)) {
        out.append(buf, std::size_t(n > 0 ? n : 0));
        return;
    }
    // Reached by large values: %lf writes 1e300 with 301 digits before the point. The extra byte
    // holds the terminator, which the resize below removes.
    std::string big(std::size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, args...);
#pragma GCC diagnostic pop
    big.resize(std::size_t(n));
    out += big;
}

} // namespace

std::string CXYGraphData::GetDataAsText() const
{
    // Must live until the return, as the decimal separator of %lf follows the locale.
    CCLocaleScope cLocale;
    std::string out;
    if (GetNumSeries() == 1 && GetNumPolyLines() == 0) {
        const auto& s = m_Series[0];
        // Only a capacity estimate; longer rows make the string grow.
        out.reserve(std::size_t(s.m_nPoints) * 24 + 8);
        out += "X\tY\n";
        for (int j = 0; j < s.m_nPoints; ++j) {
            const double x = s.X(j), y = s.Y(j);
            if (std::isnan(x) || std::isnan(y)) continue;
            XYAppend(out, "%lf\t%lf\n", x, y);
        }
        return out;
    }
    for (int k = 0; k < GetNumPolyLines(); ++k) {
        XYAppend(out, "Polynomial line series:\t%d\nCoeff order\tCoeff value\n", k + 1);
        const auto& c = m_PolyLines[std::size_t(k)].m_Coeffs;
        for (std::size_t o = 0; o < c.size(); ++o) XYAppend(out, "%d\t%lf\n", int(o), c[o]);
    }
    if (GetNumPolyLines() > 0) out += "\n";
    for (int i = 0; i < GetNumSeries(); ++i) XYAppend(out, "X%d\tY%d\t", i + 1, i + 1);
    out += "\n";
    // GetLongestSeries returns 0 without series too, hence the count check before indexing.
    const int rows = GetNumSeries() > 0 ? m_Series[std::size_t(GetLongestSeries())].m_nPoints : 0;
    for (int r = 0; r < rows; ++r) {
        for (const auto& s : m_Series) {
            // NaN is printed here rather than skipped, because row r must hold point r of every
            // series; a series that has ended leaves two empty cells.
            if (r < s.m_nPoints) XYAppend(out, "%lf\t%lf\t", s.X(r), s.Y(r));
            else out += "\t\t";
        }
        out += "\n";
    }
    return out;
}

std::string CXYGraphData::GetVisibleDataAsText(const CGraphAxes& axes) const
{
    CCLocaleScope cLocale;
    std::string out = "X\tY\n";
    if (GetNumSeries() == 0) return out;
    const auto& s = m_Series[0];
    const double xmin = axes.GetXMin(), xmax = axes.GetXMax(), ymin = axes.GetYMin(), ymax = axes.GetYMax();
    for (int j = 0; j < s.m_nPoints; ++j) {
        const double x = s.X(j), y = s.Y(j);
        if (std::isnan(x) || std::isnan(y)) continue;
        // The y bounds are those of the first y axis, whatever axis the series uses.
        if (x < xmin || x > xmax || y < ymin || y > ymax) continue;
        XYAppend(out, "%lf\t%lf\n", x, y);
    }
    return out;
}
