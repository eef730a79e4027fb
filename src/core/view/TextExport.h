#pragma once
// The trace view's samples as tab-separated text: the file of Edit > Save > View (text) and the
// text that Edit > Copy > Copy traces as text puts on the clipboard. Both cover the displayed
// window of the traces whose axes are shown, in trace order; numbers in the C locale.
#include <optional>
#include <string>
#include <vector>

class CDataDoc;
class CStdioFile;
class IProgress;

// The rows of the file are the samples first = TimeToSample(start) up to last = TimeToSample(end),
// the last one left out; a header line names the traces by their labels. Every line ends with a tab
// before its line end. Rows past the end of the recording carry NaN ("nan"). False when the user
// cancelled (the file is then incomplete and must be abandoned).
bool WriteViewText(CStdioFile& file, CDataDoc& doc, double start, double end, const std::vector<int>& traces,
                   IProgress* progress = nullptr);

// The text copied to the clipboard: rows first .. last, both included, no header, "\r\n" line
// ends, 0 for every trace past the end of the recording (after the notice "Note: you are copying
// data past the end of the file. Extra data will be all 0s."). The text is built in chunks of
// kCopyTextChunkRows rows; after each full chunk with rows still to go the user is asked
// "clipboard buffer length = %d bytes. Continue?" and No keeps what was built so far. Nothing
// (after "Exception thrown. Out of memory??") when the text cannot grow.
constexpr int kCopyTextChunkRows = 50000;
std::optional<std::string> BuildViewCopyText(CDataDoc& doc, double start, double end, const std::vector<int>& traces);
