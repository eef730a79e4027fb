#pragma once
// Adjust event start and end times: every event of the source channel is moved or re-edged in one of
// four ways and the result written into the destination (which may be the source):
//  0 offset: start and end move by the start parameter (ms), plus a Gaussian jitter of the given S.D.;
//  1 start and/or end: the start moves by the start parameter, the end by the end parameter (ms);
//  2 relative to duration: by the parameters times the event's own duration;
//  3 bracket peak: the event is redrawn around the parent-trace peak it covers, from the rising-slope
//    percentage (start parameter) to the falling-slope percentage (end parameter).
// Shifts are rounded to the nearest sample, halves away from zero. Events that would start before 0
// start at 0 and events shorter than a sample last one sample; each correction is reported once
// (not in batch mode).
#include <string>

#include "events/edit/EventBaseSettings.h"

class CEventAdjustTimesSettings : public CEventBaseSettings {
public:
    enum EMode : int { kOffset = 0, kStartEnd = 1, kRelative = 2, kBracketPeak = 3 };

    CEventAdjustTimesSettings();
    std::string GetRuntimeClassName() const override { return "CEventAdjustTimes"; }
    // The base block, then i32 2, f32 end parameter, f32 start parameter, i32 mode, f32 S.D.
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    // Sets the mode; a parent trace is needed only for bracket peak.
    void SetMode(int mode);

    float m_EndParam = 0.0f;
    float m_StartParam = 0.0f;
    int m_Mode = kOffset;
    float m_SD = 0.0f;
};

extern const char* const kShortDurationText;
extern const char* const kNegativeStartText;

// The operation; true when the destination was written.
bool AdjustEventTimes(CDataDoc& doc, const CEventAdjustTimesSettings& s);
