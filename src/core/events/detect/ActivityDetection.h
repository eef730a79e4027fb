#pragma once
// Activity-level detection (CEventActivitySettings): a window of fixed duration slides over the
// analysis region of the parent trace; its activity is the sum of squared deviations from the
// window's mean (SSD) or the plain sum of its values. The window of lowest activity becomes a "Min"
// event and the one of highest a "Max" event (both, or one of them), each the window's length,
// tagged 1, in the destination channel (detection type 13).
//
// Settings-file block, after the analysis region: i32 version 1, f32 window (ms), i32 type. The
// measure is not stored.
#include <string>

#include "events/detect/EventWndBaseSettings.h"

class CDataDoc;
class CSettingsRegistry;

class CEventActivitySettings : public CEventWndBaseSettings {
public:
    enum EMeasure : int { kSSD = 0, kSum = 1 };
    enum EType : int { kLowAndHigh = 0, kLow = 1, kHigh = 2 };

    CEventActivitySettings();
    std::string GetRuntimeClassName() const override { return "CEventActivity"; }
    void Serialize(CArchive& ar) override;
    // The history text of the detection in m_pLogDoc.
    std::string GetLogHeader() const override;

    int m_nActivityMeasure = kSSD;
    float m_fActivityWindow = 10.0f;   // ms
    int m_nActivityType = kLowAndHigh;
    const CDataDoc* m_pLogDoc = nullptr;
};

// The detection: true when events were made. A window of fewer than 5 samples is reported in the
// process-error text and makes none; a locked destination is refused (one message) before anything
// changes; a cancelled search leaves the channel as it was.
bool AnalyseActivity(CDataDoc& doc, CEventActivitySettings& s);

void RegisterEventActivityClasses(CSettingsRegistry& registry);
