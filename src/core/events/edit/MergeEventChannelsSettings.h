#pragma once
// Merge using on-off times: events whose starts come from one channel (the source) and whose ends
// come from another (the second source). Each end event is used at most once; of several starts
// before one end the last is used.
#include <string>

#include "events/edit/EventBaseSettings.h"

class CMergeEventChannelsSettings : public CEventBaseSettings {
public:
    CMergeEventChannelsSettings();
    std::string GetRuntimeClassName() const override { return "CMergeEventChannels"; }
    // The base block, then i32 1.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
};

bool MergeEventChans(CDataDoc& doc, const CMergeEventChannelsSettings& s);
