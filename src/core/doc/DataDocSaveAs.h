#pragma once
// File > Save As... and File > Save As Legacy (v10.0) of a data document, without their dialogs: the
// gui asks for the file (with the filters below) and the comment, then calls these.
#include <string>

class CDataDoc;

// Filters of the two save dialogs; the Save As filter's first entry is the native file, the second text.
extern const char* const kSaveAsFilter;          // "Skelmora (*.skmr-dat)|*.skmr-dat|text (.txt)|*.txt||"
extern const char* const kLegacySaveFilter;      // "Skelmora (*.flt)|*.flt||"
// The notice shown before a legacy save, with its show-again key.
extern const char* const kLegacySaveNoticeKey;   // "LegacySave"
extern const char* const kLegacySaveNoticeText;

enum ESaveAsFilter : int { kSaveAsNativeFilter = 1, kSaveAsTextFilter = 2 };

// Writes the document to path as the dialog chose it: the extension "txt" exports text, "skmr-dat"
// writes a native file (compared exactly); a path without extension takes the chosen filter's; any
// other extension is replaced by the chosen filter's after a message. comment goes into the new file
// only. Returns the path written to; empty, after a message, when nothing was written (the samples
// would come from a file changed in place since it was opened, the file could not be written, the
// user cancelled).
std::string SaveAsChosenFile(CDataDoc& doc, const std::string& path, int filterIndex, const std::string& comment);

// Writes a native file in the layout of version 36 (".flt" appended when the name has no extension)
// and opens it as a new document. False after "Couldn't open file" or a write error.
bool SaveAsLegacyFile(CDataDoc& doc, const std::string& path, const std::string& comment);
