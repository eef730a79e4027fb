/*
 * Rescales one block of a trace, in memory when ar is null (a preview) or streamed from the
 * document to ar. NormalizeTransformBlock picks the method from the settings, reads the block
 * through CNormalizeSource as often as it needs and writes through WriteNormalized. Extremes,
 * averages and the lowest window must be complete before the first sample is written, so they take
 * a pass of their own. The moving percentile needs only a sliding window, so its filter goes
 * through RunFilterPasses instead. A refusal shows a message and returns false.
 */
#include "filters/NormalizeBlock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "doc/DataDoc.h"
#include "filters/NormalizeSettings.h"
#include "filters/Smoothers.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"

namespace {

// An absolute limit, not one relative to the data: a block whose values span less than this is
// refused whatever its units.
constexpr float kNearlyZero = 1e-14f;
constexpr std::size_t kNormalizeChunk = 16384;
constexpr const char* kF0ZeroText =
    "The average value is very close to 0, so normalization will fail. Suggest increase F0 offset.";
constexpr const char* kBaselineZeroText =
    "The baseline is very close to 0, so normalization will fail. Suggest increase F0 offset.";

bool NearlyZero(float v) { return std::fabs(v) < kNearlyZero; }

// Returns false so that a caller can show the message and leave in one statement.
bool RefuseNormalize(const char* text)
{
    Host().MessageBox(text, MB_ICONEXCLAMATION);
    return false;
}

// The block's samples, in memory or re-read from the document from the block's start.
class CNormalizeSource {
public:
    // The read position is taken here, so the source must be built before anything else moves it.
    // m_Input is only a reference and must outlive this object; with ar set it is not read at all.
    CNormalizeSource(CDataTransform& t, int trace, CArchive* ar, int n, const std::valarray<float>& input)
        : m_Doc(t.GetDoc()), m_Trace(trace), m_Streamed(ar != nullptr), m_N(n), m_Input(input),
          m_Start(ar ? t.GetDoc().GetReadPosition() : 0)
    {
    }
    // fn(i, x) for i = first .. first + count - 1.
    template <class F> void Visit(int first, int count, F fn)
    {
        if (!m_Streamed) {
            for (int i = first; i < first + count; ++i) fn(i, m_Input[std::size_t(i)]);
            return;
        }
        std::vector<float> buffer(kNormalizeChunk);
        // Seeking back on each call is what lets the same block be visited twice, once for the
        // statistics and once for the output.
        m_Doc.SetReadPosition(m_Start + first);
        for (int done = 0; done < count;) {
            // A count of 40000 is read as 16384, 16384 and 7232 samples, so memory use does not
            // grow with the recording.
            const int c = std::min(count - done, int(kNormalizeChunk));
            m_Doc.GetNextSamples(m_Trace, c, buffer.data());
            for (int j = 0; j < c; ++j) fn(first + done + j, buffer[std::size_t(j)]);
            done += c;
        }
    }
    template <class F> void VisitAll(F fn) { Visit(0, m_N, fn); }

private:
    CDataDoc& m_Doc;
    int m_Trace;
    bool m_Streamed;
    int m_N;
    const std::valarray<float>& m_Input;
    int m_Start;
};

// y[i] = map(i, x[i]) for the whole block, into output or to ar.
template <class F> void WriteNormalized(CNormalizeSource& source, CArchive* ar, int n, std::valarray<float>& output, F map)
{
    if (!ar) {
        output.resize(std::size_t(n));
        source.VisitAll([&](int i, float x) { output[std::size_t(i)] = map(i, x); });
        return;
    }
    CBufferedSink sink([ar](const float* v, std::size_t c) { ar->Write(v, c * sizeof(float)); });
    source.VisitAll([&](int i, float x) { sink.Put(map(i, x)); });
    // Hands on what the sink still holds after the last sample; the block rarely ends on a full
    // buffer.
    sink.Flush();
}

// The moving-percentile baseline of x - cb: B[m] the rank-k value of x'[m-h .. m+h], held at the
// ends; y = (x' - B) / (B + o).
struct SZeroBaseline {};

// Output lags input by half a window, because the baseline of a sample also depends on the m_Half
// samples after it. The ring keeps the delayed samples until their baseline is known.
class CBaselineRatioFilter final : public CStreamFilterOf<CBaselineRatioFilter> {
public:
    CBaselineRatioFilter(int halfWindow, int k, float camera, float offset)
        : m_Half(std::size_t(halfWindow)), m_Window(2 * m_Half + 1), m_Stat(unsigned(m_Window), unsigned(k), 0.0f),
          m_Ring(m_Window), m_Camera(camera), m_Offset(offset)
    {
    }
    // The ring needs no clearing: nothing is emitted until m_Window new samples have overwritten
    // it.
    void Reset() override { m_Pushed = 0; }
    void Process(const float* x, std::size_t count, CFilterSink& out) override
    {
        for (std::size_t i = 0; i < count; ++i) {
            const float v = x[i] - m_Camera;
            m_Ring[m_Pushed % m_Window] = v;
            m_Baseline = m_Stat.Insert(v);
            ++m_Pushed;
            // The first full window serves its centre and all samples before it. With m_Half = 1
            // the third sample releases samples 0 and 1, and the fourth releases sample 2 from
            // slot (4 - 1 - 1) % 3 = 2.
            if (m_Pushed == m_Window) {
                for (std::size_t j = 0; j <= m_Half; ++j) Emit(m_Ring[j], out);
            } else if (m_Pushed > m_Window) {
                Emit(m_Ring[(m_Pushed - 1 - m_Half) % m_Window], out);
            }
        }
    }
    // Emits the last m_Half samples with the baseline of the last full window. At least m_Window
    // samples must have been pushed; the caller refuses shorter blocks.
    void Finish(CFilterSink& out) override
    {
        // With m_Half = 2 and 10 samples pushed, slots 3 and 4 of the 5 hold samples 8 and 9.
        for (std::size_t j = 0; j < m_Half; ++j) Emit(m_Ring[(m_Pushed - m_Half + j) % m_Window], out);
    }

private:
    void Emit(float v, CFilterSink& out)
    {
        const float denominator = m_Baseline + m_Offset;
        // An exception is the way out here, as Process and Finish return nothing;
        // NormalizeTransformBlock catches it and turns it into a refusal.
        if (NearlyZero(denominator)) throw SZeroBaseline{};
        out.Put((v - m_Baseline) / denominator);
    }

    // The declaration order matters: m_Window is initialised from m_Half, and m_Stat and m_Ring
    // from m_Window.
    std::size_t m_Half, m_Window;
    COrderStatWindow m_Stat;
    std::vector<float> m_Ring;
    float m_Camera, m_Offset;
    float m_Baseline = 0.0f;
    std::size_t m_Pushed = 0;
};

}  // namespace

bool NormalizeTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CNormalizeSettings& s,
                             std::valarray<float> input, std::valarray<float>& output)
{
    CNormalizeSource source(t, trace, ar, n, input);
    const double dt = t.GetSampleInterval();
    const float dtf = float(dt);

    if (s.m_RangeChoice != CNormalizeSettings::kDeltaF) {
        float lo = 0.0f, hi = 0.0f;
        // The first sample seeds both extremes, so a block of only negative or only positive
        // values gets its true range.
        source.VisitAll([&](int i, float x) {
            if (i == 0 || x < lo) lo = x;
            if (i == 0 || x > hi) hi = x;
        });
        const float range = hi - lo;
        if (s.m_RangeChoice == CNormalizeSettings::kByMax) {
            if (NearlyZero(hi)) return RefuseNormalize("The maximum of the data is very close to 0, so normalization will fail");
            WriteNormalized(source, ar, n, output, [&](int, float x) { return x / hi; });
            return true;
        }
        if (NearlyZero(range)) return RefuseNormalize("The data range is very close to 0, so normalization will fail");
        // With lo = 2 and hi = 6, a sample of 3 becomes 0.25 on the 0 to 1 scale and -0.5 on the
        // -1 to 1 scale.
        if (s.m_RangeChoice == CNormalizeSettings::kZeroOne)
            WriteNormalized(source, ar, n, output, [&](int, float x) { return (x - lo) / range; });
        else
            WriteNormalized(source, ar, n, output, [&](int, float x) { return (x - lo) * 2.0f / range - 1.0f; });
        return true;
    }

    const float camera = s.m_CameraBaseline, offset = s.m_F0Offset;
    switch (s.m_F0Source) {
    case CNormalizeSettings::kWholeAverage:
    case CNormalizeSettings::kTimeAverage:
    case CNormalizeSettings::kUserValue: {
        float f0 = s.m_UserF0;
        if (s.m_F0Source != CNormalizeSettings::kUserValue) {
            int first = 0, count = n;
            if (s.m_F0Source == CNormalizeSettings::kTimeAverage) {
                // 64-bit counts: times beyond 2^31 samples keep their true size.
                const std::int64_t d = numerics::RoundToCount(double(s.m_Duration / dtf));
                // Refusing d >= n first also guarantees that the cast of d to int below fits. At
                // 0.1 ms per sample, a 100 ms span from 50 ms covers samples 500 to 1499.
                if (d >= n)
                    return RefuseNormalize("The user-specified duration of the average is longer than the recording/episode.");
                const std::int64_t from = numerics::RoundToCount(double(s.m_StartTime / dtf));
                count = int(std::max<std::int64_t>(1, d));
                // The span must lie inside the block (the samples after it belong to others).
                if (from < 0 || from + count > n)
                    return RefuseNormalize("The user-specified time of the average lies outside the recording/episode.");
                first = int(from);
            }
            double mean = 0.0;
            std::int64_t k = 0;
            // A running mean in double avoids a large sum: 2, 4, 9 gives 2, then 3, then 5.
            source.Visit(first, count, [&](int, float x) { mean += (double(x) - mean) / double(++k); });
            f0 = float(mean) - camera;
        }
        if (NearlyZero(f0)) return RefuseNormalize(kF0ZeroText);
        // A typed-in F0 divides as it stands; the offset is added only to a measured average.
        const float denominator = s.m_F0Source == CNormalizeSettings::kUserValue ? f0 : f0 + offset;
        if (NearlyZero(denominator)) return RefuseNormalize(kF0ZeroText);
        // Kept for the log header. It is set after the refusals, so a refused block leaves the
        // earlier value, and each accepted block replaces it.
        s.m_F0Used = f0;
        WriteNormalized(source, ar, n, output, [&](int, float x) { return (x - f0) / denominator; });
        return true;
    }
    default: break;
    }

    // As a 64-bit count: a time beyond 2^31 samples keeps its true size (RoundToInt would give INT_MIN).
    const std::int64_t h = std::max<std::int64_t>(0, numerics::RoundToCount(double(s.m_HalfWindowTime) / dt));
    const std::int64_t window = 2 * h + 1;
    if (n < window) {
        if (!ar) output = input;   // a preview keeps showing the raw data
        Host().MessageBox(StrFormat("The baseline window (%lld samples) is longer than the data (%d samples).",
                                    static_cast<long long>(window), n),
                          MB_ICONEXCLAMATION);
        return false;
    }
    // The window is known to be no longer than n here, so it fits an int.
    const int w = int(window);

    if (s.m_F0Source == CNormalizeSettings::kPercentileFilter) {
        // For a window of 101 and percentile 20 this is 80.8, so rank 81. Percentile 100 would
        // give rank 0, which the clamp raises to 1.
        const int k = std::clamp(numerics::RoundFloatToInt(float(w) * float(100 - s.m_Percentile) / 100.0f), 1, w);
        CBaselineRatioFilter filter(int(h), k, camera, offset);
        CStreamFilter* passes[] = {&filter};
        try {
            return t.RunFilterPasses(trace, ar, n, input, output, passes);
        } catch (const SZeroBaseline&) {
            // The run was cut short, so a preview is given the raw data rather than a partial
            // result.
            if (!ar) output = input;
            return RefuseNormalize(kBaselineZeroText);
        }
    }

    // The lowest window: the smallest float running sum of W samples of x - cb.
    std::vector<float> ring(static_cast<std::size_t>(w));
    float sum = 0.0f, lowest = std::numeric_limits<float>::max();
    source.VisitAll([&](int i, float x) {
        const float v = x - camera;
        // The sample leaving the window is subtracted before its slot is reused. With w = 3 and no
        // camera baseline, 5, 1, 2, 3 gives sums 8 and 6, so F0 is 6 / 3 = 2.
        if (i >= w) sum -= ring[std::size_t(i % w)];
        ring[std::size_t(i % w)] = v;
        sum += v;
        if (i >= w - 1) lowest = std::min(lowest, sum);
    });
    const float f0 = lowest / float(w);
    if (NearlyZero(f0 + offset)) return RefuseNormalize(kBaselineZeroText);
    // f0 was measured with the camera baseline already removed, so it has to come off x as well.
    WriteNormalized(source, ar, n, output, [&](int, float x) { return (x - camera - f0) / (f0 + offset); });
    return true;
}
