#pragma once
// Mark data gaps / no gaps ("CMarkGapsNoGaps"): events over the stretches of the recording where
// some trace has a gap ("Gaps") and over those where every trace holds valid data ("No gaps"), each
// kind in a channel of its own; the events the chosen channels held before are replaced. Only the
// batch head is stored.
#include <string>
#include <utility>
#include <vector>

#include "app/BatchBaseSettings.h"

class CDataDoc;

class CMarkGapsNoGapsSettings : public CBatchBaseSettings {
public:
    CMarkGapsNoGapsSettings() { m_BatchName = "Mark data gaps"; }
    std::string GetRuntimeClassName() const override { return "CMarkGapsNoGaps"; }
    std::string GetLogHeader() const override;

    int m_Gaps = 0;          // mark the gaps
    int m_GapsChan = 1;
    int m_NoGaps = 0;        // mark the stretches of valid data
    int m_NoGapsChan = 0;
};

// The stretches [start, end) where every trace of doc holds valid data, in order.
std::vector<std::pair<int, int>> FindAllValidStretches(const CDataDoc& doc);
// Writes the chosen channels (replacing their events; a locked channel refuses with its message).
// False when nothing was chosen, the two chosen channels are the same (with a message), or a
// channel refused.
bool MarkGapsNoGaps(CDataDoc& doc, const CMarkGapsNoGapsSettings& s);
