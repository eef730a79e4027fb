#pragma once
// The searches behind the trace view's Navigation jumps: the next or previous event (any, tagged or
// labelled) of one event channel or of all channels in use, the next or previous marker and trace
// annotation, and where each jump puts the window. Times are ms, event positions sample indices.
// Every search answers -1 when it finds nothing.
#include <functional>
#include <optional>

class CDataDoc;

// The event channel the event, tag and label jumps search; -1: every channel in use. Shared by all
// views for the whole run.
extern int g_NavEventChan;

enum EJumpKind : int {
    kJumpAnyEvent = 0,
    kJumpTaggedEvent = 1,    // tag non-zero
    kJumpLabelledEvent = 2,  // label not empty
};

// Time of the earliest event start after t over the channels searched (chan, or 0 .. numChans - 1
// when chan is -1): per channel the first event in list order that passes the kind filter and
// starts after the sample of t + 0.001 ms.
double GetTimeOfNextTypeEvent(const CDataDoc& doc, double t, int kind, int chan, int numChans);
// Mirror image: per channel the last event in list order that passes the filter and starts before
// the sample of t - 0.001 ms; the latest of those.
double GetTimeOfPrevTypeEvent(const CDataDoc& doc, double t, int kind, int chan, int numChans);

// The first marker in list order later than t + 0.01 ms; scanning from the end, the first earlier
// than t - 0.01 ms.
double GetNextMarkerTime(const CDataDoc& doc, double t);
double GetPrevMarkerTime(const CDataDoc& doc, double t);

// Annotations of the traces for which traceVisible holds, all times in ascending order: the first
// later than t; the last earlier than t.
double GetNextAnnotationTime(const CDataDoc& doc, double t, const std::function<bool(int)>& traceVisible);
double GetPrevAnnotationTime(const CDataDoc& doc, double t, const std::function<bool(int)>& traceVisible);

// The displayed window and the focus option (1: the left edge, 0: the centre).
struct cJumpWindow {
    double start = 0.0;
    double end = 0.0;
    int focus = 1;

    double Width() const { return end - start; }
    // Where the searches start: the left edge, or the centre.
    double FocusTime() const { return focus ? start : (start + end) / 2.0; }
};

// The window start that brings an item found at time found to the focus point (the left edge, or
// the centre, not before 0); nothing when found is negative (not found).
std::optional<double> JumpStart(double found, const cJumpWindow& win);

// The item a jump command would go to (the update handlers enable the command when it is >= 0).
enum EJumpTarget : int { kJumpEvent, kJumpMarker, kJumpAnnotation };
struct cJumpQuery {
    EJumpTarget target = kJumpEvent;
    bool next = true;
    int kind = kJumpAnyEvent;   // events only
    int chan = -1;              // events only: g_NavEventChan
    int numChans = 26;          // events only: the event channels in use
    std::function<bool(int)> traceVisible;   // annotations only
};
// The search from the window's focus point as the update handlers run it.
double FindJumpItem(const CDataDoc& doc, const cJumpWindow& win, const cJumpQuery& q);
// The new window start of the jump command, or nothing. Annotation jumps search from half a sample
// interval beyond the focus point, so that the annotation at the focus point is passed over.
std::optional<double> FindJumpStart(const CDataDoc& doc, const cJumpWindow& win, const cJumpQuery& q);

// The start that centres a window of the given width on an event starting at eventTime, not
// before 0.
double CentredStartFor(double eventTime, double width);
