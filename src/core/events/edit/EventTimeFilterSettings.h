#pragma once
// Event time filter: events separated by less than the minimum off-time are merged into one, then
// events shorter than the minimum on-time or longer than the maximum on-time are dropped.
#include <string>

#include "events/edit/EventBaseSettings.h"

class CEventTimeFilterSettings : public CEventBaseSettings {
public:
    CEventTimeFilterSettings();
    std::string GetRuntimeClassName() const override { return "CEventTimeFilter"; }
    // The base block, then i32 1 and the three limits (f32 ms).
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    float m_MinOffTime = 0.0f;   // ms, 0 to 1e9
    float m_MinOnTime = 0.0f;    // ms, 0 to 1e9
    float m_MaxOnTime = 1e6f;    // ms
};

bool TimeFilterEvents(CDataDoc& doc, const CEventTimeFilterSettings& s);
