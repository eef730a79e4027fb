#pragma once
// Edit > Paste > Paste trace: the checks and preparation of the clipboard's text before the paste
// dialogs (CPasteTrace, CPasteSparseTrace) and the transform runner add it to the document as a new
// trace. Contiguous data: one value per sample, optionally after a title line. Sparse data: lines of
// time (ms) and value, optionally after header lines. Each returns false after its message when the
// paste is abandoned; the document is never changed here.
#include <string>
#include <vector>

class CDataDoc;

struct cContiguousPaste {
    bool m_TitleLine = false;   // the first line was a title and is not in m_Text
    std::string m_Text;         // the numbers
    int m_Count = 0;            // how many
};

// Removes a title line, counts the numbers and tells how they compare with trace 0's samples (the two
// notices do not abandon the paste). False after "Encountered non-numeric character in clipboard data.
// Abandoning paste.".
bool PrepareContiguousPaste(const CDataDoc& doc, const std::string& clipboardText, cContiguousPaste& out);

struct cSparsePaste {
    std::string m_Text;              // every line read, each followed by "\r\n"
    std::string m_Separators;        // ",\t" with a decimal point, ";\t" with a decimal comma
    std::vector<int> m_Positions;    // sample of each data line's time, strictly increasing
    std::vector<double> m_Values;
    std::string m_TraceLabel;        // from the last header line, after its first separator
    bool m_HasHeader = false;
};

// Reads the lines of time and value; decimalSeparator is the user's (DecimalSeparator). False after
// its message for a negative first time, a line with another number of columns than the first data
// line, or a time not after the one before.
bool PrepareSparsePaste(const CDataDoc& doc, const std::string& clipboardText, const std::string& decimalSeparator,
                        cSparsePaste& out);
