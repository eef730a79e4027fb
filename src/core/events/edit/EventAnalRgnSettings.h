#pragma once
// CEventAnalRgnSettings: the analysis region of the event-analysis dialogs (the whole file, the
// visible screen, the user's times or one window per event of a gate channel) on top of the channel
// choice, and the collection of the region's events into an event block.
#include <string>

#include "events/edit/EventBaseSettings.h"
#include "events/edit/EventBlock.h"

class CEventAnalRgnSettings : public CEventBaseSettings {
public:
    enum ERegion : int { kWholeFile = 0, kVisibleScreen = 1, kUserTime = 2, kGateChan = 3 };

    CEventAnalRgnSettings();
    std::string GetRuntimeClassName() const override { return "CEventAnalRgnBase"; }
    // The base block, then i32 1, i32 region, f32 user start, f32 user end, i32 gate channel.
    void Serialize(CArchive& ar) override;
    // The region and channel lines.
    std::string GetRegionText() const;

    // The region's events of the source (channel 1) and second channel into m_Block; the visible
    // screen is the document's displayed time range.
    void RetrieveData(CDataDoc& doc);

    int m_Region = kWholeFile;
    float m_UserStart = 0.0f;   // ms
    float m_UserEnd = 1000.0f;  // ms
    int m_GateChan = 2;
    CEventBlock m_Block;
};
