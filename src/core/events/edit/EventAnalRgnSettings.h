#pragma once
// CEventAnalRgnSettings: the analysis region of the event-analysis windows (the whole file, the
// visible screen, the user's times or the events of a gate channel) on top of the channel choice,
// the collection of the region's events into an event block, and the region's lines of the history.
//
// Settings-file block, after the batch head: i32 1, i32 source 1, i32 source 2, i32 destination,
// i32 parent trace, string label, string description, i32 0 (reserved), u32 list count, i32 list
// entries, i32 region, f64 user start (ms), f64 user end (ms), i32 gate channel. Derived analyses
// append their own fields. Files of the earlier layout (schema 3, user times as f32) are read too.
#include <string>

#include "doc/EventBlock.h"
#include "events/edit/EventBaseSettings.h"

class CEventAnalRgnSettings : public CEventBaseSettings {
public:
    enum ERegion : int { kWholeFile = 0, kVisibleScreen = 1, kUserTime = 2, kGateChan = 3 };

    CEventAnalRgnSettings();
    std::string GetRuntimeClassName() const override { return "CEventAnalRgnBase"; }
    void Serialize(CArchive& ar) override;
    // The channel lines of the offered choices (source 1, parent trace, source 2, list, destination,
    // "<caption>: <value>\r\n"), then the region text.
    std::string GetLogHeaderLines() const;
    // "Analysis region:\t" and the region: "whole file", the start and end of the visible screen
    // collected last or of the user's times, or the gate channel.
    std::string GetRegionText() const;

    // Rebuilds m_Block from the settings: source 1 and source 2 with the source's parent trace, over
    // the region; the visible screen is [visStart, visEnd] (ms). Any other region value keeps the
    // blocks.
    void FillEventBlock(CDataDoc& doc, double visStart, double visEnd);
    // The same with the displayed times the document keeps (no view).
    void FillEventBlock(CDataDoc& doc);
    // After a change of view: the lowest user end becomes 100 sample intervals and the user end is
    // raised to it.
    void SetMinEndTimeFrom(const CDataDoc& doc);

    int m_Region = kWholeFile;
    double m_UserStart = 0.0;    // ms
    double m_UserEnd = 100.0;    // ms
    double m_MinEndTime = 1.0;   // lowest user end the end edit accepts (ms)
    int m_GateChan = 0;
    CEventBlock m_Block;
    double m_VisStart = 0.0;   // the visible screen collected last (ms)
    double m_VisEnd = 0.0;
};
