#pragma once
// File > New > From average: chosen traces averaged sample by sample over several open documents of
// the same layout into a new native file. Each new trace carries the settings (label, colour, name,
// line) of the trace it averages, its label preceded by "Avg: ".
#include <array>
#include <string>
#include <vector>

class CDataDoc;
class CFile;

// Keeps in docs (the chosen documents, the first the reference) those that take part and sets the
// chosen traces of the reference in flags (count in count). False after a message: a document with
// gaps, a trace list that selects nothing, or Cancel to "Inconsistent channels, rate or length in
// file %s. OK to skip, Cancel to abort" (OK leaves that document out).
bool PrepareAverageNewFile(std::vector<CDataDoc*>& docs, const std::string& traceList, std::array<int, 128>& flags,
                           int& count);

// The new file: one trace per flagged trace, the mean of that trace over docs (float sum / count).
void WriteAverageNewFile(CFile& file, const std::vector<CDataDoc*>& docs, const std::array<int, 128>& flags,
                         const std::string& comment);
