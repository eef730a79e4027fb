#pragma once
// The pixel rules of the small scope windows: trace bands stacked down the window, the steps by
// which the buttons beside them move and zoom a band's range, cursor positions held within limits,
// and the sweeps of the event-triggered sweep window read from a document. Float-to-pixel
// conversions round halves away from zero.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "numerics/SharedMatrix.h"

class CDataDoc;

// One trace band: the pixel rows of its maximum (top) and minimum (bottom) and the pixels per unit.
struct SScopeBand {
    int top = 0;
    int bottom = 0;
    float scale = 0.0f;
    float max = 1.0f;
    float min = -1.0f;
};

// Bands for a window cy pixels high, one per range (maximum, minimum): each gets cy / n rows
// (integer division) less a 10-pixel margin above and below.
std::vector<SScopeBand> ScopeBandLayout(int cy, const std::vector<std::pair<float, float>>& ranges);
// The row of value v in band b (no clipping).
int ScopeBandY(const SScopeBand& b, float v);

// The range buttons: Up moves the trace up (range down by a fifth of its span), Down the other way,
// Inc halves the range about its middle, Dec doubles it. Returns the new (maximum, minimum).
enum class EScopeRangeStep { Up, Down, Inc, Dec };
std::pair<float, float> ScopeRangeStep(EScopeRangeStep step, float max, float min);

// A cursor position held within [lower, upper].
float ClampScopeCursor(float pos, float upper, float lower);

// Reads n samples of trace t from document sample start on into out; samples before the recording
// are 0 (the sweep is padded there, not shifted) and samples past its end NaN.
void ReadPaddedSweep(CDataDoc& doc, int t, long long start, int n, float* out);

// The sweeps of the event-triggered sweep window: per shown trace a matrix of one row per listed
// event of chan, n samples from the event's start + offset. Traces not shown get empty matrices.
constexpr int kScopeWndMaxTraces = 128;
using ScopeTraceSweeps = std::array<CSharedFloatMatrix, kScopeWndMaxTraces>;
void GatherEventSweeps(CDataDoc& doc, int chan, const std::vector<int>& events,
                       const std::array<bool, kScopeWndMaxTraces>& shown, int n, int offset, ScopeTraceSweeps& out);
// The sweeps as text: per trace with rows "Trace %d\n", then each row's samples as "%f\t" ended by
// "\n", then an empty line. Empty when nothing is held.
std::string ScopeSweepsText(const ScopeTraceSweeps& sweeps);
