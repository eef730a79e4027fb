#pragma once
// Set parent trace: one channel's label, description and parent trace (the data trace its events
// are measured on; -1 none).
#include <string>

#include "events/edit/EventBaseSettings.h"

class CEventDataAssocSettings : public CEventBaseSettings {
public:
    CEventDataAssocSettings();
    std::string GetRuntimeClassName() const override { return "CEventDataAssoc"; }
};

// Always true; the document is marked modified.
bool AssociateEventChan(CDataDoc& doc, const CEventDataAssocSettings& s);
