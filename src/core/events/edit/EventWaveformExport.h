#pragma once
// The samples around each event of one channel as tab-separated text: one row of the parent trace per
// event (spreadsheet layout) or one block per event holding the time and every trace at each sample.
#include <string>

class CDataDoc;

extern const char* const kWaveformNoParentText;
extern const char* const kWaveformNoEventsText;
extern const char* const kWaveformPreTimeText;

struct cEventWaveformSettings {
    float preTime = 0.0f;    // ms before each event's start (0 to 10000)
    float postTime = 0.0f;   // ms after each event's end
    int spreadsheet = 0;     // 1: parent trace only, one event per row; 0: blocks
    int selection = 0;       // 0 all, 1 tagged, 2 not tagged
    int toFile = 0;          // 0 clipboard, 1 file
    int chan = 0;
};

// The refusals before any text is made: a spreadsheet of a channel without a parent trace, a channel
// without events. False after the message.
bool CheckEventWaveformExport(const CDataDoc& doc, const cEventWaveformSettings& s);
// The text. For a file every line ends in "\r\n"; for the clipboard lines inside a block end in "\n"
// and rows and blocks in "\r\n". An event window reaching before time zero is cut at sample 0 after a
// warning (once per such event).
std::string MakeEventWaveformText(CDataDoc& doc, const cEventWaveformSettings& s);
// Writes the file text completely or not at all; false after a message.
bool WriteEventWaveformFile(CDataDoc& doc, const cEventWaveformSettings& s, const std::string& path);
