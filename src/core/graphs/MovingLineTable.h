#pragma once
// The data of the moving line chart: a table of rows, each row one line of (x, y) pairs, parsed
// from pasted or loaded text, the column layout chosen by the user, the lines as drawn (straight or
// through Catmull-Rom splines) and the table as text.
#include <string>
#include <vector>

// Table errors, with the messages shown.
extern const char* const kMLNoRows;          // "No data read from clipboard text."
extern const char* const kMLTwoColumns;      // "Need at least two columns of data."
extern const char* const kMLRagged;          // "Data rows have different numbers of columns. Matrix must be square"
extern const char* const kMLLayout;          // "Data columns not compatible with the specified number of columns to skip."
extern const char* const kMLNotNumbers;      // "Unable to read all data as numbers."
extern const char* const kMLPairCounts;      // "Each row must have the same number of X and Y values."
extern const char* const kMLTwoPairs;        // "Each row must have at least two X,Y pairs."
extern const char* const kMLNoDataRows;      // "No data rows are left after the rows to skip."
extern const char* const kMLNoValidData;     // "No valid data in input text."

using CTextTable = std::vector<std::vector<std::string>>;

// Rows at CR and LF, cells at tabs, commas and spaces; runs of separators count as one, rows
// without cells are dropped. Empty string when the table is usable, else the message.
std::string SplitTextTable(const std::string& text, CTextTable& table);

// The five counts of the column-format dialog.
struct SColumnLayout {
    int topRows = 0;      // rows to skip
    int leftCols = 0;     // left-hand columns to skip
    int beforeX = 0;      // columns before X in each group
    int between = 0;      // columns between X and Y
    int afterY = 0;       // columns after Y
};

// lines: entry 2r the x values, 2r + 1 the y values of row r. Empty string or the message.
std::string ExtractTableLines(const CTextTable& table, const SColumnLayout& layout,
                              std::vector<std::vector<float>>& lines);

// The lines as drawn. interp 0: as read. interp 1: each row through a Catmull-Rom curve (alpha
// 0.5); with linearEnds the row's first point, nPoints curve points from its second to its
// second-last point, and its last point (nPoints + 2 points); without, nPoints points over the whole
// curve. A row the curve cannot be built for (fewer than four points, two equal consecutive points,
// first equal to last) is drawn as read.
std::vector<std::vector<float>> BuildDisplayLines(const std::vector<std::vector<float>>& orig, int interp, int nPoints,
                                                  bool linearEnds);

// The rows to draw as unselected lines: 0, everyN, 2 everyN ... below rows.
std::vector<int> EveryNthRow(int rows, int everyN);

// "X 1\tY 1\t...\r\n" and then each row's pairs "%g\t%g", tab separated, "\r\n" after each row; the
// number of pairs is that of the first line. Empty without lines.
std::string MovingLinesAsText(const std::vector<std::vector<float>>& lines);
