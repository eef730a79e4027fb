#pragma once
// Set event duration: every event of the source channel gets a new duration drawn from a Gaussian of
// the given mean and S.D. (ms), keeping its start; a duration below one sample becomes one sample.
#include <string>

#include "events/edit/EventBaseSettings.h"

class CEventDurationSettings : public CEventBaseSettings {
public:
    CEventDurationSettings();
    std::string GetRuntimeClassName() const override { return "CEventDuration"; }
    // Only the base block is stored.
    std::string GetLogHeader() const override;

    float m_Duration = 0.0f;   // ms, 0.001 to 1e7
    float m_SD = 0.0f;         // ms, 0 to 1e13
};

bool SetEventDurations(CDataDoc& doc, const CEventDurationSettings& s);
