/*
 * Maps matrix values to colours and cells to pixels, and finds the value under a pixel.
 * ResolveMatrixScale settles the limits, MatrixColourLevel places a value between them, and
 * LevelColour turns the level into a colour. Rows count upward while client y grows downward, so
 * the cell, line and lookup functions each flip y.
 */
#include "graphs/ColourMatrixData.h"

#include <algorithm>
#include <cmath>

#include "app/NumberText.h"
#include "app/ProgramColourMap.h"
#include "numerics/Rounding.h"

using numerics::RoundFloatToInt;

int TimeColourIndex(long long i, long long n)
{
    if (n <= 0) return 0;
    // The clamp matters when i reaches n: 100 of 100 would give 256, one past the table.
    return int(std::clamp((i * 256) / n, 0LL, 255LL));
}

int MatrixColourLevel(float value, float lower, float range)
{
    // With lower 0 and range 10, the value 2 gives level 51. A NaN value also fails the finite
    // test and gets level 0.
    const float q = (value - lower) * 255.0f / range;
    if (!std::isfinite(q)) return 0;   // a zero range: the bottom colour
    return std::clamp(RoundFloatToInt(q), 0, 255);
}

COLORREF LevelColour(int level, bool grey, bool reversed)
{
    level = std::clamp(level, 0, 255);
    if (reversed) level = 255 - level;
    return grey ? RGB(level, level, level) : ProgramColourMap[std::size_t(level)];
}

void ResolveMatrixScale(const CSharedFloatMatrix& m, float upperLimit, float lowerLimit, float& upper, float& lower)
{
    // A single 0 is a real limit: 0 and 50 are used as given.
    if (upperLimit == 0.0f && lowerLimit == 0.0f) {
        upper = m.Max();
        lower = m.Min();
    } else {
        upper = upperLimit;
        lower = lowerLimit;
    }
}

CRect MatrixCellRect(int r, int c, int rows, int cols, int w, int h)
{
    // Neighbouring cells round the same product for their common edge, so no gaps or overlaps
    // appear: 3 columns in 10 pixels have edges 0, 3, 7 and 10.
    const float ch = float(h) / float(rows), cw = float(w) / float(cols);
    CRect rc;
    rc.left = RoundFloatToInt(float(c) * cw);
    rc.right = std::min(RoundFloatToInt(float(c + 1) * cw), w);
    rc.bottom = h - RoundFloatToInt(float(r) * ch);
    rc.top = h - std::min(RoundFloatToInt(float(r + 1) * ch), h);
    return rc;
}

void MatrixDiagonalLine(int k, int rows, int cols, int w, int h, CPoint& a, CPoint& b)
{
    const float ch = float(h) / float(rows), cw = float(w) / float(cols);
    if (k == 0) {
        a = CPoint(0, h);
        b = CPoint(w, 0);
    } else if (k > 0) {
        // For k = 1 and 10 x 10 cells of 10 pixels, the line runs from (0, 80) to (80, 0), through
        // the top left corners of the cells one row above the diagonal.
        const int m = k + 1;
        a = CPoint(0, h - RoundFloatToInt(float(m) * ch));
        b = CPoint(RoundFloatToInt(float(cols - m) * cw), 0);
    } else {
        const int m = -k + 1;
        a = CPoint(RoundFloatToInt(float(m) * cw), h);
        b = CPoint(w, RoundFloatToInt(float(m) * ch));
    }
}

float MatrixValueAt(const CSharedFloatMatrix& m, int x, int y, int w, int h)
{
    const int rows = int(m.GetNumRows()), cols = int(m.GetNumCols());
    if (rows == 0 || cols == 0 || w <= 0 || h <= 0) return 0.0f;
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    // The product is formed in 64 bits, so a large matrix in a large window cannot overflow int.
    const int c = std::clamp(int((long long)cols * x / w), 0, cols - 1);
    // With 4 rows in 100 pixels, y = 0 gives row 3 and y = 99 gives row 0.
    const int r = std::clamp(rows - int((long long)rows * y / h) - 1, 0, rows - 1);
    return m.At(std::uint32_t(r), std::uint32_t(c));
}

std::string MatrixAsText(const CSharedFloatMatrix& m)
{
    std::string s;
    for (std::uint32_t r = 0; r < m.GetNumRows(); ++r) {
        for (std::uint32_t c = 0; c < m.GetNumCols(); ++c) s += FormatCLocale("%g\t", double(m.At(r, c)));
        s += "\n";
    }
    return s;
}
