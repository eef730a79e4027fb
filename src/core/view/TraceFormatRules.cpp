/*
 * Computes dialog pages, spreads listed traces over axes, supplies colours, and checks axis
 * visibility and gains. The functions that refuse or adjust input show the message themselves
 * through Host().MessageBox, so callers need only act on the returned value.
 * DistributeTracesOverAxes is the one function that modifies its argument, and it does so only
 * after its refusal test has passed.
 */
#include "view/TraceFormatRules.h"

#include <algorithm>
#include <cmath>

#include "platform/Host.h"

const char* const kDistributeTooManyAxes =
    "You cannot distribute between more axes than there are traces to display. Adjusting.";
const char* const kDistributeEmptyList = "There are no traces in the list to distribute.";

int TracePageCount(int numTraces)
{
    // 16 traces give 15 / 16 + 1 = 1 page, 17 give 2.
    return numTraces <= 0 ? 1 : (numTraces - 1) / kTraceRowsPerPage + 1;
}

bool TraceRowUsed(int page, int row, int numTraces)
{
    return page * kTraceRowsPerPage + row < numTraces;
}

int DistributeTracesOverAxes(STraceAxisLayout& layout, int numTraces, const std::vector<int>& listed, int axisCount)
{
    const int L = int(listed.size());
    // Besides refusing the request, this keeps A from being lowered to 0 below, which would make L
    // / A divide by zero.
    if (L == 0) {
        Host().MessageBox(kDistributeEmptyList, MB_ICONEXCLAMATION);
        return 0;
    }
    int A = std::max(axisCount, 1);
    if (A > L) {
        Host().MessageBox(kDistributeTooManyAxes, MB_ICONEXCLAMATION);
        A = L;
    }
    // The vectors only grow here; entries beyond numTraces in longer ones keep their values.
    layout.axisNumber.resize(std::max<std::size_t>(layout.axisNumber.size(), std::size_t(numTraces)), 1);
    layout.shown.resize(std::max<std::size_t>(layout.shown.size(), std::size_t(numTraces)), 0);
    for (int i = 0; i < numTraces; ++i) {
        layout.shown[std::size_t(i)] = i < A ? 1 : 0;
        // Axis numbers are one-based and positions zero-based, so axis A + 1 is position A, the
        // first one not shown.
        layout.axisNumber[std::size_t(i)] = A + 1;
    }
    // At least 1, since A is no larger than L. For L = 7 and A = 3, q is 2: k = 0, 1 go to axis 1,
    // k = 2, 3 to axis 2, and k = 4, 5, 6 to axis 3, where the min catches the remainder.
    const int q = L / A;
    for (int k = 0; k < L; ++k) {
        // An index outside the traces is skipped but still uses up its place in the groups.
        const int t = listed[std::size_t(k)];
        if (t >= 0 && t < numTraces)
            layout.axisNumber[std::size_t(t)] = std::min(k / q, A - 1) + 1;
    }
    return A;
}

bool HasVisibleAxis(const std::vector<int>& shown, int numTraces)
{
    // The list may be shorter than numTraces; positions it lacks count as hidden.
    for (int p = 0; p < std::min<int>(numTraces, int(shown.size())); ++p)
        if (shown[std::size_t(p)])
            return true;
    Host().MessageBox("You must have at least one visible axis.", MB_ICONSTOP);
    return false;
}

COLORREF HighContrastColour(int t)
{
    static const COLORREF kTable[128] = {
        0x000000, 0x0000FF, 0xFF0000, 0x008000, 0x0080FF, 0x800080, 0x808000, 0xFF00FF, 0x000080, 0x00E600,
        0xFFFF00, 0x00E6FF, 0x804000, 0x008080, 0x800000, 0x4040FF, 0x800040, 0x004000, 0x004080, 0x008040,
        0x408000, 0x400040, 0x404000, 0x004040, 0x0000C0, 0x00C000, 0xC00000, 0x00C0C0, 0xC000C0, 0xC0C000,
        0x808080, 0x804040, 0x804080, 0x408080, 0x808040, 0x404080, 0x408040, 0xFF4040, 0x40FF40, 0xFF40FF,
        0x40FFFF, 0xFFFF40, 0x8040FF, 0x40FF80, 0xFF8040, 0x4080FF, 0xFF4080, 0x0040FF, 0x40FF00, 0xFF0040,
        0xFF4000, 0x4000FF, 0x00FF40, 0x80FF00, 0xFF0080, 0x8000FF, 0x00FF80, 0xFF8000, 0xFF80FF, 0xFFFF80,
        0x80FFFF, 0x8080FF, 0xFF8080, 0x80FF80, 0xC080FF, 0x80FFC0, 0xFFC080, 0x80C0FF, 0xFF80C0, 0xFFC0FF,
        0xFFFFC0, 0xC0FFFF, 0xC0C0FF, 0xFFC0C0, 0xC0FFC0, 0x80E0FF, 0x80FFE0, 0xFFE080, 0xE080FF, 0xFF80E0,
        0xE0FF80, 0xFFFFE0, 0xFFE0FF, 0xE0FFFF, 0xFFE0E0, 0xE0FFE0, 0xE0E0FF, 0x80E0E0, 0x8080E0, 0x80E080,
        0xE08080, 0xE080E0, 0xE0E080, 0xC0E0E0, 0xE0E0C0, 0xE0C0E0, 0x40E0E0, 0xE040E0, 0xE0E040, 0x20E0E0,
        0xE020E0, 0xE0E020, 0x4040E0, 0x40E040, 0xE04040, 0x8040E0, 0x40E080, 0xE08040, 0x4080E0, 0xE04080,
        0x80E040, 0x204080, 0x408020, 0x802040, 0x402080, 0x804020, 0x208040, 0x204080, 0x808020, 0x802080,
        0x208080, 0x208020, 0x802020, 0x202080, 0x202020, 0xC0C0C0, 0xA0A0A0, 0x606060,
    };
    // Out-of-range indices take the nearest end of the table: -1 reads entry 0, 200 reads entry
    // 127.
    return kTable[std::clamp(t, 0, 127)];
}

const std::array<COLORREF, 15>& DefaultTracePalette()
{
    // Static, so the returned reference stays valid after the call.
    static const std::array<COLORREF, 15> palette = {0x000000, 0x000080, 0x008000, 0x800000, 0x008080,
                                                     0x808000, 0x800080, 0x808080, 0x0000FF, 0x00FF00,
                                                     0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF};
    return palette;
}

bool CheckPreAmpGains(const std::vector<float>& gains, int numTraces)
{
    for (int t = 0; t < std::min<int>(numTraces, int(gains.size())); ++t) {
        const float g = gains[std::size_t(t)];
        // NaN compares unequal to 0, so it needs the separate finite test. The check stops at the
        // first bad gain, so the user sees one message at a time.
        if (g == 0.0f || !std::isfinite(g)) {
            Host().MessageBox(StrFormat("The gain of trace %d must be a number other than 0: the values read from the "
                                        "file are divided by it.",
                                        t + 1),
                              MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}
