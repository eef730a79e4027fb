#include "app/ClipboardTable.h"

#include <cmath>

#include "app/GeneralUtils.h"
#include "platform/Host.h"

bool ParseClipboardTable(const std::string& text, const std::string& decimalSeparator,
                         const SClipboardTableChecks& checks, SClipboardTable& out)
{
    out = SClipboardTable{};
    out.m_Separators = decimalSeparator == "." ? ",\t" : ";\t";
    int columns = 0;   // cells of the first data row
    int row = 0;
    std::vector<double> v;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t q = text.find_first_of("\r\n", p);
        if (q == std::string::npos) q = text.size();
        const std::string line = text.substr(p, q - p);
        p = q + 1;
        if (line.empty()) continue;
        ++row;
        out.m_Text += line + "\r\n";
        const int cells = SplitLineToDoubles(line, out.m_Separators, v, decimalSeparator);
        const int read = int(v.size());
        if (checks.m_FiniteTimes && read > 0 && cells == read && !std::isfinite(v[0])) {
            MessageBoxF(MB_ICONSTOP, "Time at row %d of clipboard data is not a number. Abandoning paste.", row);
            return false;
        }
        if (columns == 0) {
            if (cells < 2 || cells != read) {   // a header row; the last one counts
                out.m_LabelRow = line;
                out.m_HasHeader = true;
                continue;
            }
            if (v[0] < 0.0) {
                Host().MessageBox("Time values in clipboard data must be non-negative. Abandoning paste.", MB_ICONSTOP);
                return false;
            }
            columns = cells;
            if (checks.m_MaxDataColumns > 0 && columns - 1 > checks.m_MaxDataColumns) {
                MessageBoxF(MB_ICONSTOP,
                            "There are %d data columns in the clipboard data; a file holds at most %d traces. "
                            "Abandoning paste.",
                            columns - 1, checks.m_MaxDataColumns);
                return false;
            }
            out.m_Columns.resize(std::size_t(columns - 1));
        } else {
            if (read != columns) {
                MessageBoxF(MB_ICONSTOP,
                            "Number of columns (%d) in row %d of clipboard data does not match first data row with %d "
                            "columns. Abandoning paste.",
                            read, row, columns);
                return false;
            }
            if (checks.m_Follows) {
                if (!checks.m_Follows(row, v[0], out.m_Times.back())) return false;
            } else if (v[0] <= out.m_Times.back()) {
                MessageBoxF(MB_ICONSTOP,
                            "Time at row %d (%.3lf) is not greater than previous time (%.3lf). Time must be strictly "
                            "increasing. Abandoning paste.",
                            row, v[0], out.m_Times.back());
                return false;
            }
        }
        out.m_Times.push_back(v[0]);
        for (int k = 1; k < columns; ++k) out.m_Columns[std::size_t(k - 1)].push_back(v[std::size_t(k)]);
    }
    return true;
}
