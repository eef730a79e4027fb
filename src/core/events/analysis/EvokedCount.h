#pragma once
// Evoked event counts: for every event of a base (stimulus) channel, how many events of a response
// channel start after it and no later than a search time after it (with truncation, no later than
// the next stimulus either). A response is counted for one stimulus at most.
#include <string>
#include <vector>

class CDataDoc;

// The count for each stimulus, in base-channel order.
std::vector<int> CountEvokedEvents(const CDataDoc& doc, int responseChan, int baseChan, double searchMs, bool truncate);
// The results text: the messages for empty channels, else "Base ID\tCount" and one row per stimulus.
std::string EvokedCountText(const CDataDoc& doc, int responseChan, int baseChan, double searchMs, bool truncate);
