#include "doc/TracePaste.h"

#include "app/GeneralUtils.h"
#include "doc/DataDoc.h"
#include "platform/Host.h"

bool PrepareContiguousPaste(const CDataDoc& doc, const std::string& clipboardText, cContiguousPaste& out)
{
    out = cContiguousPaste{};
    std::string text = clipboardText;
    const std::size_t lineEnd = text.find('\n');
    const std::string first = text.substr(0, lineEnd);
    if (CountNumericFields(first) < 0) {
        out.m_TitleLine = true;
        text.erase(0, lineEnd == std::string::npos ? text.size() : lineEnd + 1);
    }
    const int n = CountNumericFields(text);
    if (n < 0) {
        Host().MessageBox("Encountered non-numeric character in clipboard data. Abandoning paste.", MB_ICONSTOP);
        return false;
    }
    const int samples = doc.GetNumSamples(0);
    if (n > samples)
        Host().MessageBox("There are more samples in the clipboard data than there are in existing traces.\n"
                          "The clipboard data will be truncated.",
                          MB_ICONEXCLAMATION);
    else if (n < samples)
        Host().MessageBox("There are fewer samples in the clipboard data than there are in existing traces.\n"
                          "Missing samples in the new trace will be zero-filled or marked inactive (select in "
                          "subsequent dialog).",
                          MB_ICONEXCLAMATION);
    out.m_Text = std::move(text);
    out.m_Count = n;
    return true;
}

bool PrepareSparsePaste(const CDataDoc& doc, const std::string& clipboardText, const std::string& decimalSeparator,
                        cSparsePaste& out)
{
    out = cSparsePaste{};
    out.m_Separators = decimalSeparator == "." ? ",\t" : ";\t";
    std::string header;
    int columns = 0;   // set by the first data line
    int row = 0;
    std::vector<double> v;
    std::size_t p = 0;
    while (p < clipboardText.size()) {
        std::size_t q = clipboardText.find_first_of("\r\n", p);
        if (q == std::string::npos) q = clipboardText.size();
        const std::string line = clipboardText.substr(p, q - p);
        p = q + 1;
        if (line.empty()) continue;
        ++row;
        out.m_Text += line + "\r\n";
        const int k = SplitLineToDoubles(line, out.m_Separators, v, decimalSeparator);
        const int read = int(v.size());
        if (columns == 0) {
            if (k < 2 || k != read) {   // a header line; the last one counts
                header = line;
                out.m_HasHeader = true;
                continue;
            }
            if (v[0] < 0.0) {
                Host().MessageBox("Time values in clipboard data must be non-negative. Abandoning paste.", MB_ICONSTOP);
                return false;
            }
            columns = k;
        } else {
            if (read != columns) {
                MessageBoxF(MB_ICONSTOP,
                            "Number of columns (%d) in row %d of clipboard data does not match first data row with %d "
                            "columns. Abandoning paste.",
                            read, row, columns);
                return false;
            }
            if (doc.TimeToSample(v[0]) <= out.m_Positions.back()) {
                MessageBoxF(MB_ICONSTOP,
                            "Time at row %d is not greater than previous time. Time must be strictly increasing. "
                            "Abandoning paste.",
                            row);
                return false;
            }
        }
        out.m_Positions.push_back(doc.TimeToSample(v[0]));
        out.m_Values.push_back(v[1]);
    }
    if (out.m_HasHeader) {
        const std::size_t sep = header.find_first_of(out.m_Separators);
        out.m_TraceLabel = sep == std::string::npos ? header : header.substr(sep + 1);
    }
    return true;
}
