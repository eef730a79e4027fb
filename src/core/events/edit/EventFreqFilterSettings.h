#pragma once
// Frequency filter: keeps the events of an enclosing channel inside which the events of a filter
// channel occur at a regular rate (mean interval within limits, coefficient of variation below a
// limit, at least a given number of intervals).
#include <string>

#include "events/edit/EventBaseSettings.h"

class CEventFreqFilterSettings : public CEventBaseSettings {
public:
    CEventFreqFilterSettings();
    std::string GetRuntimeClassName() const override { return "CEventFreqFilter"; }
    // The base block, then i32 1, max average interval, min average interval, i32 min interval
    // count (the coefficient of variation is not stored).
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    float m_MaxCoeffVar = 100.0f;        // percent
    float m_MaxAvgInterval = 1000000.0f; // ms
    float m_MinAvgInterval = 0.0f;       // ms
    int m_MinIntervalCount = 4;
};

bool FreqFilterEvents(CDataDoc& doc, const CEventFreqFilterSettings& s);
