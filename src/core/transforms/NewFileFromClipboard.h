#pragma once
// File > New > From clipboard: a new native data file made from what the clipboard holds and opened
// as a document. The private block (a whole native file behind a 4-byte length) is checked against
// the bytes actually there before anything is read; sparse (time, value, value ...) rows are placed
// at their nearest samples of a regular grid, the samples between them left as gaps or filled by an
// interpolation (transforms/TransformNewData.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ClipboardTable.h"

class CFile;

// The name of the private clipboard block that carries a native data file.
inline constexpr const char* kNativeFileClipboardFormat = "BrindlexForSkelmoraClipboard";

// The payload of block (u32 little-endian length N, then N bytes) into payload. False after a
// message when block is shorter than its length says, or N exceeds 0x7FFFFFFF.
bool ExtractClipboardFileImage(const std::vector<std::uint8_t>& block, std::vector<std::uint8_t>& payload);

// The rows of sparse text: header rows, then data rows of a time (ms) and one value per column.
using SSparseNewFileData = SClipboardTable;
// False after the message of a negative first time, a row with another number of values, a time not
// after the one before, fewer than 3 data rows or more than 128 data columns.
bool ParseSparseNewFileText(const std::string& text, const std::string& decimalSeparator, SSparseNewFileData& out);

// False, with a message, when the last time lies beyond the last sample position a file can hold at
// that sample interval.
bool SparseTimesFitInterval(double lastTime, double interval);

// What the new-file dialog chose.
struct SSparseNewFileSettings {
    double m_SampleInterval = 1.0;
    int m_NumSamples = 0;
    int m_Method = 1;        // as the sparse paste: 0 inactive gap .. 6 PCHIP
    int m_Extrapolate = 0;
    int m_UseLabels = 0;
    std::string m_Comment;
};
// round(last time / interval) + 1; the smallest step between consecutive times.
int SparseDefaultSampleCount(double lastTime, double interval);
double SparseSmallestTimeStep(const std::vector<double>& times);

// The trace labels of the label row (a tab appended, cut at every separator, empty fields kept, the
// time column's field dropped); empty after the notice when their number does not fit the columns.
std::vector<std::string> SparseTraceLabels(const SSparseNewFileData& data);

// The complete native file of the data on the settings' grid into file (open, empty).
void WriteSparseNewFile(CFile& file, const SSparseNewFileData& data, const SSparseNewFileSettings& settings);

// Tab-separated columns of text, one trace per column, every row a sample: the layout is asked
// ("Text File Properties", CReadAscSettings through AskUser) with the non-data rows suggested, then
// the rows are read and the file written and opened. False when cancelled or refused (said why).
bool NewFileFromContiguousText(const std::string& text);
// The same after the layout: the traces of text and the comment, or false after the message.
struct SContiguousNewFileData {
    std::vector<std::vector<float>> m_Traces;
    std::vector<std::string> m_Labels;   // per trace, empty where none
    std::string m_Comment;
};
bool ParseContiguousNewFileText(const std::string& text, int skipColumns, int nonDataRows, int labelRow,
                                SContiguousNewFileData& out);
void WriteContiguousNewFile(CFile& file, const SContiguousNewFileData& data, double interval);

// File > New > User-defined: one trace computed from an equation of the time (xt, t or x, ms), or
// a trace without a valid sample that carries event channels only ("Dummy data").
struct SUserDefinedNewFile {
    std::string m_Comment;
    std::string m_Equation = "0";
    int m_NumSamples = 1001;        // 10 to 2,147,483,647
    double m_SampleInterval = 1.0;  // 1e-7 to 1e7 ms
    int m_Dummy = 0;
};
// False after the evaluator's message when the equation does not evaluate.
bool WriteUserDefinedNewFile(CFile& file, const SUserDefinedNewFile& settings);

// Asks for the new file's name ("New file name"), writes it completely (or not at all) by write and
// opens it as a document. False when the user cancelled or it failed (said why); write returns false
// when it refused (said why). A name that is the file of sourcePath (the recording the new file is
// made from) is refused: writing it would replace that recording.
bool CreateAndOpenNewDataFile(const std::function<bool(CFile&)>& write, const std::string& sourcePath = {});
