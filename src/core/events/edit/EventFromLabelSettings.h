#pragma once
// Define events from label text: one short event (one sample) per source event whose label matches a
// start text, or one event per pair, from an event matching the start text to the next event matching
// the end text.
#include <string>

#include "events/edit/EventBaseSettings.h"

class CEventFromLabelSettings : public CEventBaseSettings {
public:
    CEventFromLabelSettings();
    std::string GetRuntimeClassName() const override { return "CEventFromLabel"; }
    // The base block, then i32 1, i32 point process, i32 case sensitive, i32 match mode, string start
    // text, string end text, i32 set as label.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    // Empty start text, or empty end text for pairs, are refused with their messages; then the base
    // checks.
    bool ValidateLabelChans() const;
    bool LabelMatches(const std::string& label, bool endText) const;

    int m_PointProcess = 0;
    int m_CaseSensitive = 0;
    int m_MatchMode = 0;   // 0 contains, 1 exact
    std::string m_StartText;
    std::string m_EndText;
    int m_SetAsLabel = 1;
};

bool MakeEventsFromLabels(CDataDoc& doc, const CEventFromLabelSettings& s);
