#pragma once
// Two-column XY data brought in from outside a recording: text pasted from the clipboard or read
// from a .txt/.csv file. Each row gives a point when it starts with two numbers (commas count as
// separators, so decimal commas are not supported; anything after the second number is ignored).
// Numbers are read in the C locale whatever the process's locale.
#include <cstddef>
#include <string>
#include <vector>

// Files are read up to this many lines; the rest is ignored with kXYTooManyRows.
constexpr std::size_t kXYMaxFileLines = 100000;

extern const char* const kXYNoClipboardText;    // "Unable to read text from clipboard."
extern const char* const kXYNoData;             // "No data read from file."
extern const char* const kXYIgnoredRow;         // "Note: a data row contains non-numeric values and will be ignored."
extern const char* const kXYIgnoredRowKey;      // "XYGraphDlgIgnoreRow"
extern const char* const kXYDropTypeRefused;    // "You can only drop a text file (.txt) or CSV (*.csv) onto this dialog."
extern const char* const kXYDropOpenFailed;     // "Unable to open dropped file."
extern const char* const kXYTooManyRows;        // "The file contains more than 100,000 rows of data. Truncating at 100,000."

// Reads a number as "%lf" does in the C locale: leading white space, an optional sign, the longest
// number at p. Returns the position after it, or null when no number starts there or it has no
// finite value ("nan", "inf", beyond the double range; a number too small for a double reads as 0).
const char* ScanCDouble(const char* p, double& value);

// One row: true with (x, y) when it starts with two numbers.
bool ParseXYRow(const std::string& row, double& x, double& y);

struct SXYParseResult {
    std::vector<double> x, y;
    int ignoredRows = 0;   // rows that raise the "non-numeric" notice
};
// Clipboard text: rows at line feeds, empty rows dropped, a carriage return stays in its row; rows
// before the first point are header rows, skipped silently.
SXYParseResult ParseXYClipboardText(const std::string& text);
// File lines (without line ends): every line that does not give two numbers is counted, header
// lines and empty lines included.
SXYParseResult ParseXYFileLines(const std::vector<std::string>& lines);

// The lines of a text file, each without its line end ("\r\n" or "\n"), at most maxLines; truncated
// tells whether more followed. False when the file cannot be opened.
bool ReadTextFileLines(const std::string& path, std::vector<std::string>& lines, bool& truncated,
                       std::size_t maxLines = kXYMaxFileLines);

// The extension rule of dropped files: ".txt" or ".csv" exactly, in lower case.
bool IsDroppableDataFile(const std::string& path);

// Sorts the points by x, equal x by y.
void SortXYByX(std::vector<double>& x, std::vector<double>& y);
