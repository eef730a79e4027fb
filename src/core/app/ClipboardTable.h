#pragma once
// The one reader of a pasted table of time (ms) and values: header rows, then data rows of a time and
// one value per column, separated by commas or tabs (semicolons or tabs with a decimal comma). Edit >
// Paste > Paste sparse trace and File > New > From clipboard both read their text through it.
#include <functional>
#include <string>
#include <vector>

struct SClipboardTable {
    std::string m_Text;         // every row read, each followed by "\r\n"
    std::string m_Separators;   // ",\t" with a decimal point, ";\t" with a decimal comma
    std::string m_LabelRow;     // the last header row before the data
    bool m_HasHeader = false;
    std::vector<double> m_Times;                  // one per data row
    std::vector<std::vector<double>> m_Columns;   // the values after the time, one vector per column
};

// What one caller checks beyond the rules every table follows.
struct SClipboardTableChecks {
    // A row of numbers whose time is not a finite number ends the paste.
    bool m_FiniteTimes = false;
    // More data columns (after the time) than this end the paste; 0: no limit.
    int m_MaxDataColumns = 0;
    // Whether the time of row may follow the one before; returns false after its message. Without it a
    // time must be greater than the one before.
    std::function<bool(int row, double time, double previous)> m_Follows;
};

// Rows are the text's non-empty lines; a row before the first data row with fewer than two cells or a
// cell that is not a number is a header row. False after the message of a negative first time, a data
// row with another number of values than the first, or a failed check; decimalSeparator is the user's.
bool ParseClipboardTable(const std::string& text, const std::string& decimalSeparator,
                         const SClipboardTableChecks& checks, SClipboardTable& out);
