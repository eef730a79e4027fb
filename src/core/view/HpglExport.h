#pragma once
// The trace view as an HP-GL plot: the shown traces of the displayed window, one pen per trace,
// an axis line per shown axis and a one-division time bar along the bottom. x runs from 0 at the
// window's start to 8000 at its end; y upwards in tenths of a screen pixel of the data area. Every
// sample is plotted when the window holds at most 8,000, else at most two points per column.
#include <string>

class CDataDoc;
class CStdioFile;
class IProgress;
struct CViewExportState;

// Writes the plot into an open text file (moving the document's read position); false when the
// user cancelled.
bool WriteViewHpgl(CStdioFile& file, CDataDoc& doc, const CViewExportState& view, IProgress* progress = nullptr);
// Opens path ("Couldn't open file" through the host when it cannot), writes the plot and puts the
// file in place; false when nothing was written. Write errors throw CFileException.
bool ExportViewHpglFile(const std::string& path, CDataDoc& doc, const CViewExportState& view,
                        IProgress* progress = nullptr);
