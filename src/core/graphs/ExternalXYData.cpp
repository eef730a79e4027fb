/*
 * Turns pasted or file text into x and y columns of equal length. Both parsers hand each row to
 * ParseXYRow, which calls ScanCDouble twice, and they store x and y only as a pair.
 * ReadTextFileLines yields lines in the form ParseXYFileLines takes, while the clipboard parser
 * splits its own text. Sorting is a separate step on finished columns.
 */
#include "graphs/ExternalXYData.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <utility>

const char* const kXYNoClipboardText = "Unable to read text from clipboard.";
const char* const kXYNoData = "No data read from file.";
const char* const kXYIgnoredRow = "Note: a data row contains non-numeric values and will be ignored.";
const char* const kXYIgnoredRowKey = "XYGraphDlgIgnoreRow";
const char* const kXYDropTypeRefused = "You can only drop a text file (.txt) or CSV (*.csv) onto this dialog.";
const char* const kXYDropOpenFailed = "Unable to open dropped file.";
const char* const kXYTooManyRows = "The file contains more than 100,000 rows of data. Truncating at 100,000.";

// value is written only on success; on null it keeps what it held.
const char* ScanCDouble(const char* p, double& value)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool neg = false;
    // std::from_chars accepts no leading plus, so the sign is taken off here and applied to the
    // result at the end.
    if (*p == '+' || *p == '-') {
        neg = *p == '-';
        ++p;
    }
    // from_chars reads a minus itself, so without this test "+-5" would pass as a number.
    if (*p == '+' || *p == '-') return nullptr;
    const char* end = p;
    while (*end) ++end;
    double v = 0.0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument || r.ptr == p) {
        return nullptr;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // Too small for a double reads as 0; too large is no value at all (nor is "nan" or "inf"
        // below): such a number would be carried into sums and fits as if it were data.
        const char* e = std::find_if(p, r.ptr, [](char c) { return c == 'e' || c == 'E'; });
        // An out-of-range result does not tell which way it went, so the exponent's sign decides:
        // "1e-999" reads as 0 and "1e999" is refused.
        if (e == r.ptr || e + 1 == r.ptr || e[1] != '-') return nullptr;
        v = 0.0;
    }
    if (!std::isfinite(v)) return nullptr;
    value = neg ? -v : v;
    return r.ptr;
}

bool ParseXYRow(const std::string& rowIn, double& x, double& y)
{
    std::string row = rowIn;
    // A tab is white space to ScanCDouble, so the second scan skips the former comma: "1,2" gives
    // 1 and 2.
    std::replace(row.begin(), row.end(), ',', '\t');
    const char* p = ScanCDouble(row.c_str(), x);
    // x may already be overwritten when the second number fails, so the pair is valid only when
    // the result is true.
    if (!p) return false;
    return ScanCDouble(p, y) != nullptr;
}

SXYParseResult ParseXYClipboardText(const std::string& text)
{
    SXYParseResult r;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t lf = text.find('\n', pos);
        // The end of the text closes the last row, so a final row without a line feed is still
        // read; pos then passes size() and ends the loop.
        if (lf == std::string::npos) lf = text.size();
        if (lf > pos) {
            double x = 0.0, y = 0.0;
            if (ParseXYRow(text.substr(pos, lf - pos), x, y)) {
                r.x.push_back(x);
                r.y.push_back(y);
            } else if (!r.x.empty()) {
                // The rows "t,V", "1,2", "x", "3,4" give two points and one ignored row here;
                // ParseXYFileLines counts two, as it includes the header.
                ++r.ignoredRows;
            }
        }
        pos = lf + 1;
    }
    return r;
}

SXYParseResult ParseXYFileLines(const std::vector<std::string>& lines)
{
    SXYParseResult r;
    for (const std::string& line : lines) {
        double x = 0.0, y = 0.0;
        if (ParseXYRow(line, x, y)) {
            r.x.push_back(x);
            r.y.push_back(y);
        } else {
            ++r.ignoredRows;
        }
    }
    return r;
}

bool ReadTextFileLines(const std::string& path, std::vector<std::string>& lines, bool& truncated, std::size_t maxLines)
{
    lines.clear();
    truncated = false;
    // Binary mode leaves "\r\n" as it is on every platform; the carriage return is removed by hand
    // below.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // The test comes after a successful read, so a file of exactly maxLines lines is not
        // reported as truncated.
        if (lines.size() == maxLines) {
            truncated = true;
            break;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return true;
}

bool IsDroppableDataFile(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.find_last_of("/\\");
    // A dot in a folder name is no extension: "data.txt/readme" is refused.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const std::string ext = path.substr(dot);
    return ext == ".txt" || ext == ".csv";
}

// y must hold at least as many values as x. Sorting pairs keeps each y with its x; NaN would break
// the ordering std::sort requires, and ScanCDouble does not return it.
void SortXYByX(std::vector<double>& x, std::vector<double>& y)
{
    std::vector<std::pair<double, double>> p(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) p[i] = {x[i], y[i]};
    std::sort(p.begin(), p.end());
    for (std::size_t i = 0; i < p.size(); ++i) {
        x[i] = p[i].first;
        y[i] = p[i].second;
    }
}
