#pragma once
// Convert markers to events: every marker of the document becomes a one-sample event at its time,
// carrying the marker's label.
#include <string>

#include "events/edit/EventBaseSettings.h"

class CConvertMarkerToEventSettings : public CEventBaseSettings {
public:
    CConvertMarkerToEventSettings();
    std::string GetRuntimeClassName() const override { return "CConvertMarkerToEvent"; }
    // The base block, then i32 1.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
};

bool ConvertMarkersToEvents(CDataDoc& doc, const CConvertMarkerToEventSettings& s);
