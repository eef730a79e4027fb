// CDataDoc::FillDisplayEnvelope: the 4,000-point maximum/minimum envelope the main trace view draws.
// Each point folds its samples straight out of the cache block, one trace row at a time, with the
// same result as reading them one by one through the read position.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "doc/DataDoc.h"
#include "doc/DisplayEnvelope.h"
#include "platform/Host.h"
#include "platform/ProgressPoll.h"

namespace {

constexpr float kEnvelopeNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kLowest = -3.4028235e38f;
constexpr float kHighest = 3.4028235e38f;
constexpr int kProgressStep = 40;   // points per step of the progress bar (100 steps)

// With gaps: the extremes of the valid samples only; seen tells whether there was one. An unread
// sample (NaN, not valid) makes the whole point unread: unread sets it.
void FoldValid(const float* x, const bool* valid, int n, float& max, float& min, bool& seen, bool& unread)
{
    float mx = max, mn = min;
    bool any = false, lost = false;
    for (int i = 0; i < n; ++i) {
        const bool ok = valid[i];
        const float v = x[i];
        any |= ok;
        lost |= v != v;
        mx = ok && v > mx ? v : mx;
        mn = ok && v < mn ? v : mn;
    }
    max = mx;
    min = mn;
    seen = seen || any;
    unread = unread || lost;
}

} // namespace

bool CDataDoc::FillDisplayEnvelope(float* rows[2][kMaxTraces], bool* validRows[kMaxTraces], double startTime, int k,
                                   bool showCancel)
{
    const std::int64_t n = EnvelopeSamplesPerPoint(k);
    std::unique_ptr<IProgress> progress;
    if (k > kEnvelopeProgressZoom) {
        progress = Host().BeginProgress("Reading data", showCancel);
        progress->SetRange(1, 100);
    }
    const double firstD = std::trunc(startTime / m_SampleInterval);
    const std::int64_t first = std::isfinite(firstD) ? std::int64_t(std::clamp(firstD, -1e15, 1e15)) : 0;
    SetReadPosition(int(std::clamp<std::int64_t>(first, INT_MIN, INT_MAX)));
    CProgressPoll poll(progress.get());
    const bool done = m_HasGaps ? FillEnvelopeGaps(rows, validRows, first, n, poll, showCancel)
                                : FillEnvelopeNoGaps(rows, first, n, poll, showCancel);
    // The read position ends after the samples read, as a one-by-one read would leave it.
    if (done) SetReadPosition(int(std::clamp<std::int64_t>(first + kEnvelopePoints * n, INT_MIN, INT_MAX)));
    return done;
}

bool CDataDoc::EnvelopeCancelled(CProgressPoll& poll, bool cancellable, int point)
{
    // Polled by elapsed time, between points and between the blocks of one point (a point may span
    // many blocks). Without a Cancel button the poll only keeps the user interface alive.
    return poll.Poll(point / kProgressStep) && cancellable;
}

bool CDataDoc::FillEnvelopeNoGaps(float* rows[2][kMaxTraces], std::int64_t first, std::int64_t n,
                                  CProgressPoll& poll, bool cancellable)
{
    const int traces = m_NumTraces;
    const std::int64_t end = m_NumSamples;
    float mx[kMaxTraces], mn[kMaxTraces];
    for (int i = 0; i < kEnvelopePoints; ++i) {
        if (EnvelopeCancelled(poll, cancellable, i)) return false;
        std::fill_n(mx, traces, kLowest);
        std::fill_n(mn, traces, kHighest);
        const std::int64_t s = first + i * n, e = s + n;
        // Samples before 0 lie outside the data: they leave NaN only when no sample of the data follows.
        if (s < 0 && e <= 0) {
            std::fill_n(mx, traces, kEnvelopeNaN);
            std::fill_n(mn, traces, kEnvelopeNaN);
        }
        if (m_NoData) {
            // A document without samples has nothing to draw.
            std::fill_n(mx, traces, 0.0f);
            std::fill_n(mn, traces, 0.0f);
        } else {
            std::int64_t p = std::max<std::int64_t>(s, 0);
            const std::int64_t stop = std::min(e, end);
            while (p < stop) {
                if (EnvelopeCancelled(poll, cancellable, i)) return false;
                if (!EnsureBlock(int(p))) break;
                const int col = int(p - m_BlockStart);
                const int len = int(std::min<std::int64_t>(stop - p, kCacheBlockSize - col));
                MarkAllRowsRead();
                for (int t = 0; t < traces; ++t) EnvelopeFold(m_SampleCache[t] + col, len, mx[t], mn[t]);
                p += len;
            }
            // Past the end every sample is NaN, and the last one read leaves NaN.
            if (e > end) {
                std::fill_n(mx, traces, kEnvelopeNaN);
                std::fill_n(mn, traces, kEnvelopeNaN);
            }
        }
        for (int t = 0; t < traces; ++t) {
            rows[0][t][i] = mx[t];
            rows[1][t][i] = mn[t];
        }
    }
    return true;
}

bool CDataDoc::FillEnvelopeGaps(float* rows[2][kMaxTraces], bool* validRows[kMaxTraces], std::int64_t first,
                                std::int64_t n, CProgressPoll& poll, bool cancellable)
{
    const int traces = m_NumTraces;
    const std::int64_t end = m_NumSamples;
    float mx[kMaxTraces], mn[kMaxTraces];
    bool seen[kMaxTraces], unread[kMaxTraces];
    for (int i = 0; i < kEnvelopePoints; ++i) {
        if (EnvelopeCancelled(poll, cancellable, i)) return false;
        const std::int64_t s = first + i * n, e = s + n;
        if (e > end && !m_NoData) {
            // The data end within this point: it and every later point are invalid, NaN.
            for (int t = 0; t < traces; ++t) {
                std::fill(rows[0][t] + i, rows[0][t] + kEnvelopePoints, kEnvelopeNaN);
                std::fill(rows[1][t] + i, rows[1][t] + kEnvelopePoints, kEnvelopeNaN);
                std::fill(validRows[t] + i, validRows[t] + kEnvelopePoints, false);
            }
            return true;
        }
        std::fill_n(mx, traces, kLowest);
        std::fill_n(mn, traces, kHighest);
        std::fill_n(seen, traces, false);
        std::fill_n(unread, traces, false);
        // Samples before 0 count as invalid.
        std::int64_t p = m_NoData ? e : std::max<std::int64_t>(s, 0);
        while (p < e) {
            if (EnvelopeCancelled(poll, cancellable, i)) return false;
            if (!EnsureBlock(int(p))) break;
            const int col = int(p - m_BlockStart);
            const int len = int(std::min<std::int64_t>(e - p, kCacheBlockSize - col));
            MarkAllRowsRead();
            for (int t = 0; t < traces; ++t)
                FoldValid(m_SampleCache[t] + col, m_ValidCache[t] + col, len, mx[t], mn[t], seen[t], unread[t]);
            p += len;
        }
        for (int t = 0; t < traces; ++t) {
            const bool drawn = seen[t] && !unread[t];
            validRows[t][i] = drawn;
            rows[0][t][i] = drawn ? mx[t] : 0.0f;
            rows[1][t][i] = drawn ? mn[t] : 0.0f;
        }
    }
    return true;
}
