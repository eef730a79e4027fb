#pragma once
// The spreadsheet behind the 3-D graph of outside data: tab-separated text parsed into float
// columns (commas become tabs first; blank lines vanish; a row is read up to its first field that
// holds no number, and rows that are empty, uneven or not numeric are counted and left out), the
// number of rows the graph can show (the shortest column), the sheet as text, and the file reader
// with its 100,000-line cap.
#include <string>
#include <vector>

using CSheetColumns = std::vector<std::vector<float>>;

extern const char* const kSheetSkippedAllRows;   // "You have skipped all the data rows! Abandoning."
extern const char* const kSheetSkippedAllCols;   // "You have skipped all the data columns! Abandoning."
extern const char* const kSheetNoData;           // "No data were read. Abandoning."
extern const char* const kSheetRagged;           // the columns of different lengths notice
extern const char* const kSheetRaggedKey;
extern const char* const kSheetMoreNewPoints;    // new columns longer than the sheet: question
extern const char* const kSheetFewerNewPoints;   // new columns shorter than the sheet: question

struct SSheetParse {
    enum EStatus { kOk, kFailed, kAsk };
    EStatus status = kFailed;
    std::string message;   // the failure, or the question whose Yes accepts the columns
    CSheetColumns columns;
    int emptyRows = 0, unevenRows = 0, nonNumericRows = 0;
};
// Parses text (rows at line feeds; fields at tabs, carriage returns and line feeds; numbers read as
// "%lf" in the C locale) after skipping rowsToSkip rows and, in every row, colsToSkip fields. kAsk
// when rows were left out: the message asks whether to go on with the columns read.
SSheetParse ParseSheetText(std::string text, int rowsToSkip = 0, int colsToSkip = 0);

// The rows every column has (the shortest column's length); ragged tells whether that differs from
// the first column's length.
int SheetPointCount(const CSheetColumns& columns, bool& ragged);

// Rows 0 .. pointCount - 1, values "%f" separated by tabs, each row ending "\r\n"; no header.
std::string SheetText(const CSheetColumns& columns, int pointCount);

// The lines of a text file joined, each followed by "\n"; at most 100,000 lines (truncated tells
// whether more followed). False when the file cannot be opened.
bool ReadSheetFile(const std::string& path, std::string& text, bool& truncated);
