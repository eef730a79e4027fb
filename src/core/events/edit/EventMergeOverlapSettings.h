#pragma once
// Merge overlapping events: in each listed channel, runs of overlapping or touching events become one
// event from the run's first start to the end of the event read last. The k-th listed channel's
// result goes to the k-th channel counted from the destination (a list a, b with destination e
// writes e and f).
#include <string>

#include "events/edit/EventBaseSettings.h"

class CEventMergeOverlapSettings : public CEventBaseSettings {
public:
    CEventMergeOverlapSettings();
    std::string GetRuntimeClassName() const override { return "CEventMergeOverlap"; }
    std::string GetLogHeader() const override;
};

// True when a destination was written. A listed channel without events, a destination past the last
// channel or a locked one is passed over (the first two reported in the process-error text).
bool MergeOverlappingEvents(CDataDoc& doc, const CEventMergeOverlapSettings& s);
