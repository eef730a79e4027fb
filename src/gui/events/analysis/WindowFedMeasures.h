#pragma once
// The event measures that two classification windows supply while they are open: 42-44 ("Val at
// time A-C") from the value-at-time window, 45-47 ("DWT A-C") from the wavelet classification window.
// The windows that show event measures (the histogram and the 2-D and 3-D scatter graphs) open the
// supplying window when they need one of its measures and turn it to their own channel; when the
// supplying window has new results it tells them, and those showing its measures follow its channel
// and re-read.
#include <functional>

#include "commands/OwnedWindows.h"

class CEventDWT;
class CEventValAtTime;

inline bool IsValAtTimeMeasure(int code)
{
    return code >= 42 && code <= 44;
}
inline bool IsDWTMeasure(int code)
{
    return code >= 45 && code <= 47;
}

// Installed by the commands' registration: opens the window of a slot as its menu command does.
void SetFedMeasureWindowOpener(std::function<void(EOwnedWnd)> opener);

// Before collecting code for chan (0-based): for 42-47 opens the supplying window when none is open
// and turns it to chan; other codes do nothing.
void PrepareFedMeasure(int code, int chan);

// The supplying window's results changed: the open 2-D scatter graph, 3-D scatter graph and histogram,
// in that order, are told. Nothing is told while a collection is turning the supplying window.
void NotifyFedMeasureWindows(CEventValAtTime* source);
void NotifyFedMeasureWindows(CEventDWT* source);

// While one exists, the supplying windows tell nobody of their changes (a collection turning them to
// its channel must not start another collection).
class CFedMeasureQuiet {
public:
    CFedMeasureQuiet();
    ~CFedMeasureQuiet();
    CFedMeasureQuiet(const CFedMeasureQuiet&) = delete;
    CFedMeasureQuiet& operator=(const CFedMeasureQuiet&) = delete;
};
