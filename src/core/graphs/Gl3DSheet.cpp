/*
 * Text becomes columns in stages: ReadSheetFile joins the lines of a file, ParseSheetText splits
 * them into rows and fields and appends the numbers column by column, SheetPointCount finds how
 * many rows can be used, and SheetText writes them back as text. A parse starts out as failed and
 * becomes kOk only when no row was left out. With kAsk the columns are already filled, so
 * accepting them needs no second parse.
 */
#include "graphs/Gl3DSheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/NumberText.h"
#include "graphs/ExternalXYData.h"

const char* const kSheetSkippedAllRows = "You have skipped all the data rows! Abandoning.";
const char* const kSheetSkippedAllCols = "You have skipped all the data columns! Abandoning.";
const char* const kSheetNoData = "No data were read. Abandoning.";
const char* const kSheetRagged =
    "The spreadsheet columns are different lengths. The 3D graph will truncate to the shortest.";
const char* const kSheetRaggedKey = "CFreeForm3D::GraphSpreadsheet truncate ragged";
const char* const kSheetMoreNewPoints =
    "The new data columns have more points than existing columns and will be truncated. Continue?";
const char* const kSheetFewerNewPoints =
    "The new data columns have fewer points than existing columns, and existing columns will be truncated. "
    "Continue?";

namespace {
// Splits s at any of seps; runs of separators count as one, so no field is empty.
std::vector<std::string> SheetSplit(const std::string& s, const char* seps)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t b = s.find_first_not_of(seps, i);
        if (b == std::string::npos) break;
        std::size_t e = s.find_first_of(seps, b);
        if (e == std::string::npos) e = s.size();
        out.push_back(s.substr(b, e - b));
        i = e;
    }
    return out;
}
}   // namespace

SSheetParse ParseSheetText(std::string text, int rowsToSkip, int colsToSkip)
{
    std::replace(text.begin(), text.end(), ',', '\t');
    SSheetParse res;
    // Blank lines are gone before rows are counted, so rowsToSkip counts only lines that hold
    // something. Neighbouring commas merge in the same way: "1,,3" has two fields, not an empty
    // one in the middle.
    const std::vector<std::string> rows = SheetSplit(text, "\n");
    if (rowsToSkip > 0 && std::size_t(rowsToSkip) >= rows.size()) {
        res.message = kSheetSkippedAllRows;
        return res;
    }
    std::size_t nCols = 0;
    bool haveColumns = false;
    for (std::size_t r = std::size_t(std::max(rowsToSkip, 0)); r < rows.size(); ++r) {
        std::vector<std::string> fields = SheetSplit(rows[r], "\t\r\n");
        if (colsToSkip > 0) {
            // One row too short for the skip ends the whole parse and discards the columns
            // gathered from earlier rows. A row that passes keeps at least one field, so emptyRows
            // can grow only when no columns are skipped.
            if (std::size_t(colsToSkip) >= fields.size()) {
                res.message = kSheetSkippedAllCols;
                res.columns.clear();
                return res;
            }
            fields.erase(fields.begin(), fields.begin() + colsToSkip);
        }
        if (fields.empty()) {
            ++res.emptyRows;
            continue;
        }
        std::vector<float> values;
        bool numeric = true;
        for (const std::string& f : fields) {
            double v = 0;
            // The sheet holds single-precision values: a number beyond their range is no value for it
            // (it would be graphed and clustered as infinity).
            if (!ScanCDouble(f.c_str(), v) || std::fabs(v) > double(std::numeric_limits<float>::max())) {
                numeric = false;
                break;
            }
            values.push_back(float(v));
        }
        if (!numeric) {
            ++res.nonNumericRows;
            continue;
        }
        // The first numeric row sets the width. Rows of 2, 3 and 2 numbers give two columns of two
        // values each and one uneven row. Whole rows are added or left out, so the parsed columns
        // stay equally long.
        if (!haveColumns) {
            nCols = values.size();
            res.columns.assign(nCols, {});
            haveColumns = true;
        } else if (values.size() != nCols) {
            ++res.unevenRows;
            continue;
        }
        for (std::size_t c = 0; c < nCols; ++c) res.columns[c].push_back(values[c]);
    }
    if (!haveColumns) {
        res.message = kSheetNoData;
        return res;
    }
    if (res.emptyRows + res.unevenRows + res.nonNumericRows == 0) {
        res.status = SSheetParse::kOk;
        return res;
    }
    res.status = SSheetParse::kAsk;
    res.message = FormatCLocale(
        "Reading data skipped %d empty rows, %d uneven rows and %d rows with non-numeric data.\nContinue?",
        res.emptyRows, res.unevenRows, res.nonNumericRows);
    return res;
}

int SheetPointCount(const CSheetColumns& columns, bool& ragged)
{
    ragged = false;
    if (columns.empty()) return 0;
    // Lengths 5, 3 and 5 give 3 rows and set ragged.
    std::size_t n = columns.front().size();
    for (const auto& c : columns) n = std::min(n, c.size());
    ragged = n != columns.front().size();
    return int(n);
}

std::string SheetText(const CSheetColumns& columns, int pointCount)
{
    std::string text;
    if (columns.empty()) return text;
    for (int r = 0; r < pointCount; ++r)
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A row past the end of a shorter column is written as 0, so pointCount may exceed a
            // column's length without reading outside it.
            const double v = std::size_t(r) < columns[c].size() ? double(columns[c][std::size_t(r)]) : 0.0;
            text += FormatCLocale(c + 1 < columns.size() ? "%f\t" : "%f\r\n", v);
        }
    return text;
}

bool ReadSheetFile(const std::string& path, std::string& text, bool& truncated)
{
    std::vector<std::string> lines;
    // Cleared before the read, so a file that cannot be opened leaves the text empty and not with
    // its former content.
    text.clear();
    if (!ReadTextFileLines(path, lines, truncated, kXYMaxFileLines)) return false;
    for (const std::string& l : lines) {
        text += l;
        text += '\n';
    }
    return true;
}
