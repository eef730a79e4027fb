#pragma once
// The burst operation: bursts of the source channel's events in the analysis region, by Poisson
// surprise, rank surprise or fixed interval limits ("Manual"), one event per burst in the burst
// channel; then, optionally, close bursts merged, short ones dropped and those with too few events
// dropped.
#include <string>

#include "events/edit/EventAnalRgnSettings.h"

class CEventBurstDetectSettings : public CEventAnalRgnSettings {
public:
    enum EMethod : int { kPoisson = 0, kRank = 1, kManual = 2 };

    CEventBurstDetectSettings();
    std::string GetRuntimeClassName() const override { return "CEventBurstDetect"; }
    // The region block, then i32 4 (ignored on load), surprise, method, maximum interval, percentile,
    // the maximum interval again (the later copy is kept), continuing interval, minimum inter-burst
    // interval, minimum duration, minimum count, filter, bins, log intervals, autoscale Y and X.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;

    float m_Surprise = 2.0f;            // 0 to 1000
    int m_Method = kPoisson;
    float m_Percentile = 90.0f;         // interval histogram: not read by the operation
    float m_MaxInBurst = 100.0f;        // ms
    float m_MaxContinuing = 100.0f;     // ms
    float m_MinInterBurst = 0.0f;       // ms
    float m_MinDuration = 0.0f;         // ms
    int m_MinEventCount = 3;            // 2 or more
    int m_Filter = 1;
    int m_LogIntervals = 1;
    int m_NumBins = 20;   // interval histogram: 5 to 50
    int m_AutoScaleY = 1;
    int m_AutoScaleX = 1;
    bool m_FromPercentile = false;   // the maximum interval came from "Set" (not stored)
};

extern const char* const kBurstInsufficientEventsText;

bool BurstDetectEvents(CDataDoc& doc, CEventBurstDetectSettings& s);
