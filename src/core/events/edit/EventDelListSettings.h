#pragma once
// Delete a list of event channels: each channel of the list is emptied (events, texts, type,
// parent trace); a locked channel keeps its events.
#include <string>
#include <vector>

#include "app/BatchBaseSettings.h"

class CDataDoc;

class CEventDelListSettings : public CBatchBaseSettings {
public:
    std::string GetRuntimeClassName() const override { return "CEventDelList"; }

    std::vector<int> m_ChanList;
};

// True when a channel was emptied; the history names the emptied channels.
bool DeleteEventChanList(CDataDoc& doc, const CEventDelListSettings& s);
