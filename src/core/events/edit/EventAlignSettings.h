#pragma once
// Align events to data peaks or troughs: every event of the source channel moves, keeping its
// duration, so that the largest (or smallest) sample of the parent trace inside it lies at the same
// offset from its start as in the master event. The source channel takes the chosen parent trace.
#include <string>

#include "events/edit/EventBaseSettings.h"

class CEventAlignSettings : public CEventBaseSettings {
public:
    CEventAlignSettings();
    std::string GetRuntimeClassName() const override { return "CEventAlign"; }
    // Only the base block is stored.
    std::string GetLogHeader() const override;
    // OK's own check: the master event must exist in the source channel.
    bool ValidateMaster(const CDataDoc& doc) const;

    int m_Alignment = 0;     // 0 on the peak, 1 on the trough
    int m_MasterEvent = 1;   // one-based, 1 to 999999999
};

// The operation; true when the destination was written.
bool AlignEventsToData(CDataDoc& doc, const CEventAlignSettings& s);
// The offset from start of the first largest (alignment 0) or smallest sample of the trace among
// positions start .. end inclusive; samples that are not numbers never count; 0 when none does.
int FindAlignOffset(CDataDoc& doc, int trace, int start, int end, int alignment);
