#pragma once
// Latency and phase groups: couples of a base channel's event and the relative channel's event that
// follows it at a target latency, or falls at a target phase of the base cycle, within a slop; each
// couple becomes one event of the destination spanning both.
#include <string>

#include "events/edit/EventAnalRgnSettings.h"

class CDetectEventLatencyPhaseGroupsSettings : public CEventAnalRgnSettings {
public:
    enum EType : int { kLatency = 0, kPhase = 1 };

    CDetectEventLatencyPhaseGroupsSettings();
    std::string GetRuntimeClassName() const override { return "CDetectEventLatencyPhaseGroups"; }
    std::string GetLogHeader() const override;

    // The relative channel is the source, the base channel the second source.
    float m_TargetLatency = 0.0f;   // ms
    float m_LatencySlop = 0.0f;     // ms
    float m_TargetPhase = 0.0f;     // 0 to 1
    float m_PhaseSlop = 0.0f;       // 0 to 0.4
    int m_Type = kLatency;
};

// Detection types of the destination.
enum : int { kDetectLatency = 18, kDetectPhase = 19 };

// Apply: empties the destination, recollects the region and writes the couples; false when the
// destination refuses.
bool DetectLatencyPhaseGroups(CDataDoc& doc, CDetectEventLatencyPhaseGroupsSettings& s);
void DetectLatencyGroups(CDataDoc& doc, const CDetectEventLatencyPhaseGroupsSettings& s);
void DetectPhaseGroups(CDataDoc& doc, const CDetectEventLatencyPhaseGroupsSettings& s);
