#include "doc/TracePaste.h"

#include "app/ClipboardTable.h"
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
    SClipboardTableChecks checks;
    // Two times on one sample would put two values there: the samples must increase.
    checks.m_Follows = [&doc](int row, double time, double previous) {
        if (doc.TimeToSample(time) > doc.TimeToSample(previous)) return true;
        MessageBoxF(MB_ICONSTOP,
                    "Time at row %d is not greater than previous time. Time must be strictly increasing. "
                    "Abandoning paste.",
                    row);
        return false;
    };
    SClipboardTable table;
    const bool read = ParseClipboardTable(clipboardText, decimalSeparator, checks, table);
    out.m_Text = std::move(table.m_Text);
    out.m_Separators = table.m_Separators;
    out.m_HasHeader = table.m_HasHeader;
    if (!read) return false;
    for (double t : table.m_Times) out.m_Positions.push_back(doc.TimeToSample(t));
    if (!table.m_Columns.empty()) out.m_Values = std::move(table.m_Columns[0]);
    if (out.m_HasHeader) {
        const std::size_t sep = table.m_LabelRow.find_first_of(out.m_Separators);
        out.m_TraceLabel = sep == std::string::npos ? table.m_LabelRow : table.m_LabelRow.substr(sep + 1);
    }
    return true;
}
