/*
 * Takes pasted text to drawable lines in stages: SplitTextTable makes a rectangular table of
 * cells, ExtractTableLines picks the X and Y columns out of it as floats, and BuildDisplayLines
 * optionally replaces the points by points on a curve. Lines travel as a flat list in which two
 * neighbouring vectors, X then Y, form one row. The parsing stages report failure through a
 * message and success through an empty string. ExtractTableLines relies on equal row lengths, so
 * it must be given a table that SplitTextTable accepted.
 */
#include "graphs/MovingLineTable.h"

#include <array>
#include <boost/math/interpolators/catmull_rom.hpp>

#include "app/NumberText.h"

#include "graphs/ExternalXYData.h"

const char* const kMLNoRows = "No data read from clipboard text.";
const char* const kMLTwoColumns = "Need at least two columns of data.";
const char* const kMLRagged = "Data rows have different numbers of columns. Matrix must be square";
const char* const kMLLayout = "Data columns not compatible with the specified number of columns to skip.";
const char* const kMLNotNumbers = "Unable to read all data as numbers.";
const char* const kMLPairCounts = "Each row must have the same number of X and Y values.";
const char* const kMLTwoPairs = "Each row must have at least two X,Y pairs.";
const char* const kMLNoDataRows = "No data rows are left after the rows to skip.";
const char* const kMLNoValidData = "No valid data in input text.";

// The table is filled before it is checked, so after a column-count message it still holds the
// rows that were read.
std::string SplitTextTable(const std::string& text, CTextTable& table)
{
    table.clear();
    std::vector<std::string> row;
    std::string cell;
    auto endCell = [&] {
        // Skipping empty cells is what merges runs of separators: "1,,2" gives two cells, not
        // three.
        if (!cell.empty()) row.push_back(std::move(cell));
        // A moved-from string has no guaranteed content, so it is cleared before the next cell is
        // collected.
        cell.clear();
    };
    auto endRow = [&] {
        endCell();
        if (!row.empty()) table.push_back(std::move(row));
        row.clear();
    };
    for (char c : text) {
        if (c == '\r' || c == '\n') endRow();
        else if (c == '\t' || c == ',' || c == ' ') endCell();
        else cell.push_back(c);
    }
    // Closes a last row that has no line break after it.
    endRow();
    if (table.empty()) return kMLNoRows;
    if (table.front().size() < 2) return kMLTwoColumns;
    for (const auto& r : table)
        if (r.size() != table.front().size()) return kMLRagged;
    return {};
}

static bool MLReadFloat(const std::string& s, float& v)
{
    double d = 0.0;
    if (!ScanCDouble(s.c_str(), d)) return false;
    v = float(d);
    return true;
}

std::string ExtractTableLines(const CTextTable& table, const SColumnLayout& l, std::vector<std::vector<float>>& lines)
{
    lines.clear();
    if (table.empty()) return kMLNoRows;
    // The first row's length stands for all rows; the indexing below is unchecked and depends on
    // it.
    const int cells = int(table.front().size());
    // One group is the skipped columns plus one X and one Y. With 7 cells, leftCols 1 and afterY
    // 1, a group is 3 wide and 2 groups fit, with X in columns 1 and 4 and Y in columns 2 and 5.
    const int group = l.beforeX + l.between + 2 + l.afterY;
    const int rest = cells - l.leftCols;
    // The group size is tested first, so the remainder is never taken by zero. Together these
    // tests keep every cx and cy inside the row.
    if (group <= 0 || rest <= 0 || l.topRows < 0 || l.leftCols < 0 || l.beforeX < 0 || l.between < 0 || l.afterY < 0 ||
        rest % group != 0)
        return kMLLayout;
    const int groups = rest / group;
    if (l.topRows >= int(table.size())) return kMLNoDataRows;
    std::vector<std::vector<float>> out;
    for (std::size_t r = std::size_t(l.topRows); r < table.size(); ++r) {
        std::vector<float> xs, ys;
        for (int g = 0; g < groups; ++g) {
            const int cx = l.leftCols + g * group + l.beforeX;
            const int cy = cx + l.between + 1;
            float x = 0.0f, y = 0.0f;
            if (!MLReadFloat(table[r][std::size_t(cx)], x) || !MLReadFloat(table[r][std::size_t(cy)], y))
                return kMLNotNumbers;
            xs.push_back(x);
            ys.push_back(y);
        }
        // Each row is read before its pairs are counted: a cell that is not a number is told first.
        if (groups < 2) return kMLTwoPairs;
        out.push_back(std::move(xs));
        out.push_back(std::move(ys));
    }
    // The result is handed over only when every row was read, so an error leaves lines empty and
    // not half filled.
    lines = std::move(out);
    return {};
}

// Tells whether a row can go through the spline. The curve's parameter grows with the distance
// between neighbouring points, so two equal neighbours would give an interval of zero length.
static bool MLSplineable(const std::vector<float>& x, const std::vector<float>& y)
{
    const std::size_t m = x.size();
    if (m < 4) return false;
    for (std::size_t i = 1; i < m; ++i)
        if (x[i] == x[i - 1] && y[i] == y[i - 1]) return false;
    return !(x.front() == x.back() && y.front() == y.back());
}

std::vector<std::vector<float>> BuildDisplayLines(const std::vector<std::vector<float>>& orig, int interp, int n,
                                                  bool linearEnds)
{
    // Both sampling loops divide by n - 1, so fewer than two points cannot be spread over a curve.
    if (interp == 0 || n < 2) return orig;
    std::vector<std::vector<float>> out(orig.size());
    using Pt = std::array<double, 2>;
    // Steps over X and Y pairs; a last vector without a partner is not read, and its place in the
    // result stays empty.
    for (std::size_t r = 0; r + 1 < orig.size(); r += 2) {
        const std::vector<float>& x = orig[r];
        const std::vector<float>& y = orig[r + 1];
        if (!MLSplineable(x, y)) {
            out[r] = x;
            out[r + 1] = y;
            continue;
        }
        const std::size_t m = x.size();
        std::vector<Pt> pts(m);
        for (std::size_t i = 0; i < m; ++i) pts[i] = {double(x[i]), double(y[i])};
        boost::math::catmull_rom<Pt> curve(std::move(pts), false, 0.5);
        std::vector<float>& ox = out[r];
        std::vector<float>& oy = out[r + 1];
        auto put = [&](double s) {
            const Pt p = curve(s);
            ox.push_back(float(p[0]));
            oy.push_back(float(p[1]));
        };
        if (linearEnds) {
            ox.push_back(x.front());
            oy.push_back(y.front());
            // Parameters of the second and the second-last point. The curve is sampled from one to
            // the other, both included, and the row's own end points are joined on by straight
            // segments.
            const double s1 = curve.parameter_at_point(1), s2 = curve.parameter_at_point(m - 2);
            for (int i = 0; i < n; ++i) put(s1 + i * (s2 - s1) / (n - 1));
            ox.push_back(x.back());
            oy.push_back(y.back());
        } else {
            const double P = curve.max_parameter();
            // With n = 5 the samples lie at 0, P/4, P/2 and 3P/4; the last point is put at P
            // itself, so rounding cannot carry it past the end of the curve.
            for (int i = 0; i < n - 1; ++i) put(i * P / (n - 1));
            put(P);
        }
    }
    return out;
}

std::vector<int> EveryNthRow(int rows, int everyN)
{
    std::vector<int> r;
    // A step of zero would never end the loop, so anything below 1 selects each row. With 10 rows
    // and a step of 4 the result is 0, 4, 8.
    if (everyN < 1) everyN = 1;
    for (int i = 0; i < rows; i += everyN) r.push_back(i);
    return r;
}

std::string MovingLinesAsText(const std::vector<std::vector<float>>& lines)
{
    if (lines.size() < 2) return {};
    const std::size_t n = lines[0].size();
    std::string s;
    // k counts heading cells, two per pair: even ones are X, odd ones Y, and k / 2 + 1 is the pair
    // number.
    for (std::size_t k = 0; k < 2 * n; ++k) {
        s += (k % 2 ? "Y " : "X ") + std::to_string(k / 2 + 1);
        s += k + 1 < 2 * n ? "\t" : "\r\n";
    }
    for (std::size_t r = 0; r + 1 < lines.size(); r += 2) {
        // Rows longer than the first are cut to the heading's width; shorter ones end early and
        // are not padded.
        for (std::size_t i = 0; i < n && i < lines[r].size() && i < lines[r + 1].size(); ++i) {
            if (i) s += '\t';
            s += FormatCLocale("%g\t%g", double(lines[r][i]), double(lines[r + 1][i]));
        }
        s += "\r\n";
    }
    return s;
}
