#pragma once
// The edits of one event that the single-event editor applies: its timing in six modes, its tag and
// label, its colour; and the event that "Add Single Event" builds. Each refusal shows its warning
// through the host and leaves the event as it was; each success writes the history entry.
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CDataDoc;

// The timing modes of the editor, in the order of its radio buttons.
enum ESingleEventTiming : int {
    kTimingAbsolute = 0, kTimingCursors, kTimingAdjust, kTimingRelative, kTimingBracket, kTimingPoint
};
// The peak choices of the point-process mode.
enum ESingleEventPeak : int { kPeakRelative = 0, kPeakCentreOfGravity, kPeakMax, kPeakMin };

struct cSingleEventTiming {
    int mode = kTimingAbsolute;
    int peakChoice = kPeakRelative;
    float startParam = 0.0f;   // ms, fraction or percent by mode
    float endParam = 0.0f;
    std::vector<double> cursorTimes;   // the view's vertical cursors (ms), for the cursor mode
};

extern const char* const kSingleEventTimesText;
extern const char* const kSingleEventCursorsText;
extern const char* const kSingleEventCursorsCloseText;
extern const char* const kSingleEventParentText;
extern const char* const kSingleEventBracketRangeText;
extern const char* const kSingleEventNoPeakText;
extern const char* const kSingleEventPointFracText;

// Applies the timing to event idx of chan. False after a warning (nothing changed). On success the
// channel stays ordered by start (the event may then hold another index), the document is told and
// the history gets the entry.
bool ApplySingleEventTiming(CDataDoc& doc, int chan, int idx, const cSingleEventTiming& timing);
// The tag (0 or 1) and label of one event, with its history entry.
bool ApplySingleEventTag(CDataDoc& doc, int chan, int idx, int tag, const std::string& label);
// The colour of one event, with its history entry.
bool ApplySingleEventColour(CDataDoc& doc, int chan, int idx, COLORREF colour);

// The first sample of [start, end) at which the running sum of absolute values of the trace reaches
// half of the range's total; start for a range of fewer than 2 samples.
int FindCentreOfGravity(CDataDoc& doc, int trace, int start, int end);

// "Add Single Event": one event from typed times (ms) into chan, inserted in order of start. False
// when the channel refused (locked).
struct cNewSingleEvent {
    int chan = 0;
    float onTime = 0.0f;     // ms
    float duration = 1.0f;   // ms
    std::string label;
    int tag = 0;
    float value = 0.0f;
    COLORREF colour = 0;
};
bool AddSingleEvent(CDataDoc& doc, const cNewSingleEvent& e);
