#pragma once
// The display envelope's rules, as pure functions: the main trace view draws each trace from 4,000
// points, each the maximum and minimum of 2^k consecutive samples (one sample when k <= 0), k being
// the smallest zoom level from -5 to 19 at which the 4,000 points cover the window (20 when none
// does). The view asks the document for a new envelope when its window leaves the span of the last
// one, or when the zoom level changes unless old and new levels both take one sample per point.
#include <cstdint>

constexpr int kEnvelopePoints = 4000;
constexpr int kEnvelopeMinZoom = -5;
constexpr int kEnvelopeMaxZoom = 19;   // the largest level chosen by fit; 20 when none fits
// Above this zoom level a fill shows a progress window.
constexpr int kEnvelopeProgressZoom = 7;

// Samples summarised by one point at zoom level k: 2^k when k > 0, else 1.
std::int64_t EnvelopeSamplesPerPoint(int k);

// The zoom level for the window start..end (ms): the smallest k from -5 to 19 for which
// start + 4,000 x 2^k sample intervals reach end; 20 when none does.
int ChooseEnvelopeZoom(double startTime, double endTime, double sampleInterval);

// Span (ms) that an envelope loaded from startTime at level k covers: it starts at the sample
// trunc(startTime / interval) and runs 4,000 points of EnvelopeSamplesPerPoint(k) samples.
struct CEnvelopeSpan {
    double start = -1.0;
    double end = -1.0;
};
CEnvelopeSpan EnvelopeSpanFor(double startTime, int k, double sampleInterval);

// Whether a view showing start..end at level newK must reload an envelope that covers span at
// level oldK: the window leaves the span, or the level changed and one of the levels is above 0.
bool EnvelopeNeedsReload(const CEnvelopeSpan& span, int oldK, double startTime, double endTime, int newK);

// One point's fold over n samples: starting from the lowest (highest) f32, max = v unless max > v
// and min = v unless min < v, in order. A NaN sample (unread, or past the end) makes both extremes
// NaN for good: a point with any sample unread is drawn as unread, never from the samples after it.
// max and min carry the fold in and out, so a point may be folded in pieces (NaN carried in stays).
void EnvelopeFold(const float* x, std::int64_t n, float& max, float& min);
