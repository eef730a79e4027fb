#pragma once
// Program-wide values: plain variables, read and written on the user-interface thread only.
// The five options are loaded from and saved to the settings section "Options" by the application;
// the others live for one run and are never stored.
#include <array>
#include <cstdint>
#include <ctime>
#include <set>
#include <string>

#include "numerics/ProcessErrors.h"   // the process-error text of batch runs

// Version of every file the program writes; every native writer stamps it, readers compare with it.
constexpr std::uint16_t kCurrentFileVersion = 48;

// The five options, with their defaults.
extern int ExpandContractFocus;          // 1: Expand, Compress and go-to keep the left edge; 0: the middle
extern int CancelSelectionAfterAction;   // non-zero: a selection is cancelled after an action on it
extern int HitMargin;                    // pixels within which the mouse hits a line or event
extern int EventChannelNumber;           // 26: event channels shown as letters a to z; 999: as numbers
inline bool EventChansAsLetters() { return EventChannelNumber == 26; }
extern int BootstrapReps;                // bootstrap repetitions of the statistics that offer them
// Bootstrap repetitions above this would ask for more memory than the statistics are worth.
inline constexpr int kMaxBootstrapReps = 10000000;

// Names of the options in the settings section "Options".
inline constexpr const char* kOptionsSection = "Options";
inline constexpr const char* kOptExpandContractFocus = "Expand-Contract focus";
inline constexpr const char* kOptCancelSelectionAfterAction = "Cancel selection after action";
inline constexpr const char* kOptHitMargin = "Hit margin";
inline constexpr const char* kOptEventChannelNumber = "Event channel number";
inline constexpr const char* kOptBootstrapReps = "Bootstrap reps";

extern int LoadHeaderIfAvailable;   // 1 at start: foreign files take their side-car header when present
extern int TemplateOpenMode;        // non-zero: new files take the settings of the active view
extern std::string DecimalSeparator;   // the user's decimal separator, for the text readers
extern int QuietOpen;               // non-zero: readers show no notices or details while opening
extern int GapsNoticeSuppressed;    // non-zero: readers do not warn about gaps in the data
extern int QuietUnsupportedChans;   // non-zero: Spike2 readers do not list the channel kinds they skip

// Per trace: rewritten by a transform; the native open frees stale per-event values and clears it.
// One set per thread: a batch's workers each transform and open their own files.
extern thread_local std::array<int, 128> TraceRewrittenFlags;

// Which settings of the active view the template open mode carries into the next file opened,
// one flag per check box of the retain dialog, in its order.
enum ERetainFlag : int {
    kRetainViewStartEnd, kRetainViewTimeUnits, kRetainViewTimebaseType, kRetainViewDisplayArea,
    kRetainPreAmpGain, kRetainTraceGainPosition, kRetainTraceAxis, kRetainAxisHideShow,
    kRetainTraceColour, kRetainTraceLabel, kRetainAxisLabel, kRetainLineDot,
    kRetainChannelHideShow, kRetainChannelPosition, kRetainChannelColour, kRetainChannelLabel,
    kRetainChannelDescription, kRetainChannelParentTrace, kRetainNumericDisplay, kRetainViewSize,
    kRetainDotSize, kRetainShowEvents, kRetainShowMarkers, kRetainShowAxes, kRetainShowSlider,
    kRetainShowTraceLabels, kRetainShowTraceIDs, kRetainShowTraceAnnotations, kRetainShowScaleBars,
    kRetainShowGrid, kRetainShowChannelLabels,
    kRetainFlagCount
};
extern std::array<int, kRetainFlagCount> RetainFlags;   // the first eight 1 at start, the rest 0

// Settings file that the next batch-capable dialog loads while it initialises; empty: none.
extern std::string PendingConfigPath;

// Keys of the show-again notices the user has silenced for the rest of the run (exact comparison).
extern std::set<std::string> SuppressedNotices;

// Event channel index last chosen in the Set Event Channel dialog.
extern int CurrentEventChan;

// Non-zero: dragging one cursor line moves the other lines of its kind by the same amount.
extern int CursorsCoupled;

// Opening of every history-log entry: "START\r\n" and the local date and time,
// "%A, %B %d, %Y, %H:%M:%S\r\n" (day and month names in the user's language).
std::string MakeLogStartText();
std::string MakeLogStartText(std::time_t when);
