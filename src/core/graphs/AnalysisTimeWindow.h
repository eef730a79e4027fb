#pragma once
// CAnalWndRange: the time window an analysis is restricted to (whole file, visible screen, user
// start and end times) and its answers in the units the analyses need: samples of the document,
// indices of a channel's events, or ms. The embedded "Analysis window" dialog keeps one.
#include <string>
#include <utility>

class CDataDoc;

extern const char* const kAnalWndStartAfterEnd;   // "Start time must be before end time"

class CAnalWndRange {
public:
    enum : int { kWholeFile = 0, kVisible = 1, kUserTime = 2 };

    int m_nMode = kWholeFile;
    float m_fStart = 0.0f;   // ms
    float m_fEnd = 100.0f;   // ms

    // viewStart, viewEnd: the displayed window of the document's active view (ms); (-1, -1) when it
    // has none.

    // (first sample, end sample one past the last). Visible screen without a view is empty (0, 0),
    // and no range starts before sample 0; a mode outside 0..2 gives (-1, -1).
    std::pair<int, int> GetSampleRange(const CDataDoc& doc, double viewStart, double viewEnd) const;
    // (first, last) index of the events of chan inside the window; times converted to samples with
    // truncation. An empty window gives last < first, or first -1 when every event starts before it.
    std::pair<int, int> GetEventRange(const CDataDoc& doc, int chan, double viewStart, double viewEnd) const;
    // The same with the times rounded to the nearest sample.
    std::pair<int, int> GetDocEventRange(const CDataDoc& doc, int chan, double viewStart, double viewEnd) const;
    // The window in ms.
    std::pair<float, float> GetTimeRange(const CDataDoc& doc, double viewStart, double viewEnd) const;
};

// The first event of chan whose start is at or after ms (rounded to a sample), or -1.
int FindEventAtOrAfterTime(const CDataDoc& doc, int chan, double ms);
// The last event, scanning from the first, whose end is at or before ms (rounded); the scan stops at
// the first event that ends later (-1 when the first one already does).
int FindLastEventEndingByTime(const CDataDoc& doc, int chan, double ms);
