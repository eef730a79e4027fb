#pragma once
// The rules of the trace-format and pre-amplifier gain dialogs that do not need a window: pages of 16
// traces, the distribution of listed traces over a number of axes, the check for a visible axis, the
// high-contrast colours, and the gains' check.
#include <array>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

// What the trace-format dialog edits: 128 entries per trace and per axis position, the background
// and "Clip with axes gap".
struct STraceFormatSettings {
    int numTraces = 0;
    std::array<int, 128> shown{};          // per axis position
    std::array<std::string, 128> name;     // per axis position: the trace name that labels it
    std::array<COLORREF, 128> colour{};    // per trace
    std::array<int, 128> axisNumber{};     // per trace, one-based
    std::array<int, 128> width{};          // per trace, 1 to 4
    std::array<int, 128> clip{};           // per trace
    std::array<int, 128> dots{};           // per trace
    std::array<std::string, 128> label;    // per trace
    COLORREF background = 0xFFFFFF;
    int clipWithAxesGap = 0;
    STraceFormatSettings() { axisNumber.fill(1); width.fill(1); }
};

// Rows per page of both dialogs, and the number of pages for n traces (at least 1).
constexpr int kTraceRowsPerPage = 16;
int TracePageCount(int numTraces);
// Whether row r of page holds a trace (page x 16 + r below numTraces).
bool TraceRowUsed(int page, int row, int numTraces);

// The per-trace and per-axis part of the format that distribution and the visible-axis check touch:
// axis numbers are one-based, shown flags are per axis position.
struct STraceAxisLayout {
    std::vector<int> axisNumber;   // per trace
    std::vector<int> shown;        // per axis position
};
// Distributes the listed traces (indices in list order) over axisCount axes: positions below the
// count are shown, the rest hidden, and every trace first goes to axis count + 1 (unlisted traces
// thus land on a hidden axis); then groups of L / count listed traces go to axes 1, 2 ..., the last
// axis taking the remainder. A count above L is lowered to L with the message; an empty list is
// refused with a message and changes nothing. Returns the axis count used (0 when refused).
extern const char* const kDistributeTooManyAxes;
extern const char* const kDistributeEmptyList;
int DistributeTracesOverAxes(STraceAxisLayout& layout, int numTraces, const std::vector<int>& listed, int axisCount);
// Some axis position below numTraces is shown; else "You must have at least one visible axis." (stop
// icon) and false.
bool HasVisibleAxis(const std::vector<int>& shown, int numTraces);
// Entry t of the 128 high-contrast colours ("Hi X").
COLORREF HighContrastColour(int t);
// The 15 colours of the default palette.
const std::array<COLORREF, 15>& DefaultTracePalette();

// The gains of the first numTraces traces must be usable divisors: a gain of 0 (or one that is not a
// finite number) is refused with a message naming the trace. False after the message.
bool CheckPreAmpGains(const std::vector<float>& gains, int numTraces);
