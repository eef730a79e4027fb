#pragma once
// Analysis regions: stretches of a recording to which an event analysis is restricted, and the
// events of one or two channels that lie wholly inside them. Regions come from one of four modes:
// the whole file, the part shown on screen, a user time span, or the events of a gate channel.
#include <string>
#include <vector>

class CDataDoc;

// First sample and length in samples; samples first .. first + length are inside (both ends).
struct SAnalysisRegion {
    int first = 0;
    int length = 0;
    bool operator==(const SAnalysisRegion&) const = default;
};

enum EAnalysisRegionMode : int { kRegionWholeFile = 0, kRegionVisible = 1, kRegionUserTime = 2, kRegionGate = 3 };

// The chooser's texts, in the order of the modes.
extern const char* const kAnalysisRegionModeNames[4];

// The settings of the region chooser.
struct SAnalysisRegionSettings {
    int mode = kRegionVisible;   // the chooser opens on the visible screen
    float start = 0.0f;          // ms, user time span
    float dur = 100.0f;          // ms
    int gateChan = 2;
};

// The regions of a mode. viewStart and viewEnd are the displayed window of the view (ms); a window
// of (-1, -1) (no view) gives no visible-screen region. A gate channel out of range gives none.
std::vector<SAnalysisRegion> BuildAnalysisRegions(const CDataDoc& doc, const SAnalysisRegionSettings& settings,
                                                  double viewStart, double viewEnd);

// The indices of the events of chan that lie wholly inside region (start at or after its first
// sample, end at or before first + length), in event order. Every such event is taken, also those
// after an event that starts inside the region and ends beyond it.
std::vector<int> EventsWhollyInRegion(const CDataDoc& doc, int chan, const SAnalysisRegion& region);

// Events of the two channels inside a list of regions: all together (region after region; an event
// inside several regions is listed once per region) and per region. chan2 -1 leaves its lists empty
// (one empty list per region).
struct SRegionEvents {
    std::vector<int> evIdx1, evIdx2;
    std::vector<std::vector<int>> rgnEvIdx1, rgnEvIdx2;
};
void GatherRegionEvents(const CDataDoc& doc, const std::vector<SAnalysisRegion>& regions, int chan1, int chan2,
                        SRegionEvents& out);

// Where a view must start to show the moment t (ms) in the middle of a display width wide: t - width / 2,
// and 0 when that is negative.
double CentredViewStart(double t, double width);
