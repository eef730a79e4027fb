// Sample rate and timebase: reduce, increase and change the sample interval of a whole file.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <stdexcept>

#include "app/FileUtils.h"
#include "app/Globals.h"
#include "doc/Annotation.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "doc/FloatDoc.h"
#include "doc/Marker.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/ChangeTimebaseSettings.h"
#include "transforms/DataTransform.h"
#include "transforms/InterpolateSettings.h"
#include "transforms/ReduceSettings.h"
#include "transforms/TraceRuns.h"

namespace {

// Releases the output document on every way out of a routine (the progress stays until the
// transform ends: the runner's flush of the output polls it).
struct SRateOutputGuard {
    CDataTransform& t;
    ~SRateOutputGuard() { t.ReleaseOutputDoc(); }
};

// Buffered f32 writes to an archive.
class CRateFloatWriter {
public:
    explicit CRateFloatWriter(CArchive& ar) : m_Ar(ar) { m_Buffer.reserve(kSize); }
    ~CRateFloatWriter() = default;
    void Put(float v)
    {
        m_Buffer.push_back(v);
        if (m_Buffer.size() == kSize) Flush();
    }
    void Repeat(float v, int n)
    {
        for (int i = 0; i < n; ++i) Put(v);
    }
    void Flush()
    {
        if (!m_Buffer.empty()) m_Ar.Write(m_Buffer.data(), m_Buffer.size() * sizeof(float));
        m_Buffer.clear();
    }

private:
    static constexpr std::size_t kSize = kTransformBlock;
    CArchive& m_Ar;
    std::vector<float> m_Buffer;
};

// The run list of the reduced trace: each group counts as valid or gap by its first sample; width
// output samples per group.
CSegmentList ReduceRunList(const CSegmentList& runs, int groups, int groupSize, int width)
{
    CRunCursor cursor(runs);
    CSegmentList out;
    bool state = true;
    int run = 0;
    // A run's groups share its validity (that of their first sample): taken a run at a time.
    for (std::int64_t g = 0; g < groups;) {
        const bool valid = cursor.IsValid(g * groupSize);
        const std::int64_t end = cursor.RunEnd();
        const std::int64_t next = end == std::numeric_limits<std::int64_t>::max()
                                      ? groups
                                      : std::min<std::int64_t>(groups, (end + groupSize - 1) / groupSize);
        if (valid != state) {
            out.push_back(run);
            run = 0;
            state = valid;
        }
        run += int(next - g) * width;
        g = next;
    }
    out.push_back(run);
    return out;
}

void SetAllTracesRewritten(int numTraces)
{
    TraceRewrittenFlags.fill(0);
    for (int t = 0; t < numTraces && t < 128; ++t) TraceRewrittenFlags[std::size_t(t)] = 1;
}

// The low-pass filter of the interpolation: a Blackman-windowed sinc cutting at 0.48 x the source
// rate, i.e. 0.48 / M of the new rate, scaled to unit gain at DC and multiplied by M (the factor
// that keeps the amplitude of the zero-filled signal). Order 200 as before for small factors; at
// large factors the order grows with M (20 x M) so that the filter still spans about 20 source
// samples and can cut at all.
std::vector<double> InterpolationFilter(int multiplier)
{
    const std::int64_t order = InterpolationFilterOrder(multiplier);
    const std::int64_t taps = order + 1;
    const double cut = 0.48 / multiplier;   // cycles per output sample
    const double centre = double(order) / 2.0;
    std::vector<double> h(static_cast<std::size_t>(taps));
    double sum = 0.0;
    for (std::int64_t k = 0; k < taps; ++k) {
        const double x = double(k) - centre;
        const double sinc = x == 0.0 ? 2.0 * cut : std::sin(2.0 * std::numbers::pi * cut * x) / (std::numbers::pi * x);
        const double a = 2.0 * std::numbers::pi * double(k) / double(order);
        const double window = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
        h[std::size_t(k)] = sinc * window;
        sum += h[std::size_t(k)];
    }
    for (double& v : h) v *= double(multiplier) / sum;
    return h;
}

constexpr int kUpsampleLinear = 0;
constexpr int kUpsampleZeroFill = 1;
constexpr int kUpsampleFilter = 2;

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Reduce

bool CDataTransform::ReduceSampleRate(CFile& out, CReduceSettings& settings)
{
    const int factor = settings.m_Factor;
    if (factor < CReduceSettings::kMinFactor || factor > CReduceSettings::kMaxFactor) {
        Host().MessageBox(StrFormat("Please enter an integer between %d and %d.", CReduceSettings::kMinFactor,
                                    CReduceSettings::kMaxFactor),
                          MB_ICONEXCLAMATION);
        return false;
    }
    const int mode = std::clamp(settings.m_Mode, 0, 2);
    int groups = m_Doc.GetNumSamples(0) / factor;
    int groupSize = factor;
    if (mode == CReduceSettings::kMaxMin) {
        groups /= 2;
        groupSize = 2 * factor;
    }
    const int width = mode == CReduceSettings::kMaxMin ? 2 : 1;
    const int numTraces = m_Doc.GetNumTraces();

    CFloatDoc& output = MakeOutputDoc();
    SRateOutputGuard guard{*this};
    BeginRoutineProgress(settings, std::int64_t(groups) * groupSize * numTraces);
    output.SetSampleInterval(m_Doc.GetSampleInterval() * factor);
    for (int t = 0; t < numTraces; ++t) output.SetTraceSegments(t, ReduceRunList(GetStoredRuns(t), groups, groupSize, width));

    // The run lists follow from the source's alone, so the samples go straight to the output.
    CArchive ar(out, CArchive::store, 131072);
    output.WriteFloatHeader(ar);
    for (int t = 0; t < numTraces; ++t) ReduceTrace(t, groups, groupSize, mode, ar);

    for (int c = 0; c < kMaxEventChans; ++c) {
        CEventChan* chan = output.GetEventChan(c);
        for (int i = 0; i < chan->GetNumEvents(); ++i) {
            CEventSK* ev = chan->GetEvent(i);
            const int start = ev->GetStart() / factor;
            int end = ev->GetEnd() / factor;
            if (end == start) end = start + 1;
            ev->SetStart(start);
            ev->SetEnd(end);
        }
    }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    SetAllTracesRewritten(numTraces);
    return true;
}

void CDataTransform::ReduceTrace(int trace, int groups, int groupSize, int mode, CArchive& ar)
{
    const CSegmentList runs = GetStoredRuns(trace);
    CRunCursor cursor(runs);
    CTraceReader reader(m_Doc, trace);
    CRateFloatWriter writer(ar);
    // Cancel is polled about every 64 Ki samples; the trace's samples count as done at the end.
    const int pollEvery = std::max(1, 65536 / std::max(1, groupSize));
    const auto poll = [&](int g) {
        if (g % pollEvery == 0) PollProgress(std::int64_t(g) * groupSize);
    };
    struct SDone {
        CDataTransform& t;
        std::int64_t n;
        ~SDone() { t.AddProgressDone(n); }
    } done{*this, std::int64_t(groups) * groupSize};
    // A trace without gaps: whole groups at a time, with no validity asked per sample.
    if (runs.size() <= 1 && mode != CReduceSettings::kDecimate) {
        std::vector<float> group(static_cast<std::size_t>(groupSize));
        for (int g = 0; g < groups; ++g) {
            poll(g);
            reader.Take(group.data(), groupSize);
            if (mode == CReduceSettings::kMaxMin) {
                float hi = group[0], lo = group[0];
                for (const float x : group) {
                    hi = std::max(hi, x);
                    lo = std::min(lo, x);
                }
                writer.Put(hi);
                writer.Put(lo);
                continue;
            }
            double sum = 0.0;
            for (const float x : group) sum += x;
            writer.Put(float(sum / groupSize));
        }
        writer.Flush();
        return;
    }
    for (int g = 0; g < groups; ++g) {
        poll(g);
        const std::int64_t pos = std::int64_t(g) * groupSize;
        if (!cursor.IsValid(pos)) {
            reader.Skip(groupSize);
            continue;
        }
        const float first = reader.Next();
        if (mode == CReduceSettings::kDecimate) {
            writer.Put(first);
            reader.Skip(groupSize - 1);
            continue;
        }
        if (mode == CReduceSettings::kMaxMin) {
            float hi = first, lo = first;
            for (int k = 1; k < groupSize; ++k) {
                const float x = reader.Next();
                if (!cursor.IsValid(pos + k)) continue;
                hi = std::max(hi, x);
                lo = std::min(lo, x);
            }
            writer.Put(hi);
            writer.Put(lo);
            continue;
        }
        // The average of the group's valid samples (summed in double: a group may hold 100,000).
        double sum = first;
        int count = 1;
        for (int k = 1; k < groupSize; ++k) {
            const float x = reader.Next();
            if (!cursor.IsValid(pos + k)) continue;
            sum += x;
            ++count;
        }
        writer.Put(float(sum / count));
    }
    writer.Flush();
}

// ---------------------------------------------------------------------------------------------------
// Increase

bool CDataTransform::IncreaseSampleRate(CFile& out, CInterpolateSettings& settings)
{
    const int m = settings.m_Multiplier;
    if (m < CInterpolateSettings::kMinMultiplier || m > CInterpolateSettings::kMaxMultiplier) {
        Host().MessageBox(StrFormat("Please enter an integer between %d and %d.", CInterpolateSettings::kMinMultiplier,
                                    CInterpolateSettings::kMaxMultiplier),
                          MB_ICONEXCLAMATION);
        return false;
    }
    // Every count of the native file is a 32-bit int: refuse what would not fit.
    const std::int64_t total = std::int64_t(m_Doc.GetNumSamples(0)) * m;
    if (total > INT_MAX) {
        Host().MessageBox(StrFormat("Increasing the frequency %d times would give %lld samples per trace, more than a "
                                    "data file can hold (%d). Choose a smaller multiplier or extract a shorter part "
                                    "of the recording first.",
                                    m, static_cast<long long>(total), INT_MAX),
                          MB_ICONEXCLAMATION);
        return false;
    }
    const bool linear = settings.m_Type == CInterpolateSettings::kLinear;
    if (!linear && settings.m_SaveIntermediate && !settings.m_IntermediatePath.empty()) {
        // The zero-filled file the filter works on, for a user who wants to see it.
        try {
            CAtomicFile file(settings.m_IntermediatePath);
            WriteZeroFilled(file, settings);
            file.Close();
            file.Commit();
        } catch (const std::runtime_error&) {
            Host().MessageBox("Unable to produce intermediate output file: copy failed", MB_ICONEXCLAMATION);
        }
    }

    const int numTraces = m_Doc.GetNumTraces();
    CFloatDoc& output = MakeOutputDoc();
    SRateOutputGuard guard{*this};
    ScaleUpOutput(output, m);
    const std::vector<double> filter = linear ? std::vector<double>{} : InterpolationFilter(m);
    CArchive ar(out, CArchive::store, 131072);
    output.WriteFloatHeader(ar);
    for (int t = 0; t < numTraces; ++t)
        WriteUpsampledTrace(ar, t, m, linear ? kUpsampleLinear : kUpsampleFilter, filter);
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    SetAllTracesRewritten(numTraces);
    return true;
}

void CDataTransform::ScaleUpOutput(CFloatDoc& output, int m) const
{
    output.SetSampleInterval(m_Doc.GetSampleInterval() / m);
    for (int t = 0; t < m_Doc.GetNumTraces(); ++t) {
        CSegmentList runs = GetStoredRuns(t);
        for (int& r : runs) r *= m;
        output.SetTraceSegments(t, runs);
    }
    for (int c = 0; c < kMaxEventChans; ++c) {
        CEventChan* chan = output.GetEventChan(c);
        for (int i = 0; i < chan->GetNumEvents(); ++i) {
            CEventSK* ev = chan->GetEvent(i);
            ev->SetStart(int(std::min<std::int64_t>(INT_MAX, std::int64_t(ev->GetStart()) * m)));
            ev->SetEnd(int(std::min<std::int64_t>(INT_MAX, std::int64_t(ev->GetEnd()) * m)));
        }
    }
}

void CDataTransform::WriteZeroFilled(CFile& out, CInterpolateSettings& settings)
{
    const int m = settings.m_Multiplier;
    CFloatDoc copy(m_Doc);
    ScaleUpOutput(copy, m);
    CArchive ar(out, CArchive::store, 131072);
    copy.WriteFloatHeader(ar);
    for (int t = 0; t < m_Doc.GetNumTraces(); ++t) WriteUpsampledTrace(ar, t, m, kUpsampleZeroFill, {});
    copy.WriteFloatTail(ar, m_Doc.GetFileComment(), -1, -1);
    ar.Close();
}

void CDataTransform::WriteUpsampledTrace(CArchive& ar, int trace, int multiplier, int kind,
                                         const std::vector<double>& filter)
{
    const CSegmentList runs = GetStoredRuns(trace);
    // The stretches taken one at a time: the valid runs (gaps hold no samples); for the filter, the
    // episodes of a file without gaps too, so that no episode's samples reach into the next.
    std::vector<std::pair<std::int64_t, std::int64_t>> stretches;
    std::int64_t pos = 0;
    for (std::size_t r = 0; r < runs.size(); pos += runs[r], ++r)
        if (r % 2 == 0 && runs[r] > 0) stretches.emplace_back(pos, runs[r]);
    if (kind == kUpsampleFilter && !m_Doc.HasGaps() && m_Doc.IsEpisodic() && !stretches.empty()) {
        const std::vector<int> bounds = GetEpisodeBounds(int(stretches.front().first + stretches.front().second));
        stretches.clear();
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
            stretches.emplace_back(bounds[i], bounds[i + 1] - bounds[i]);
    }
    CRateFloatWriter writer(ar);
    const float mf = float(multiplier);
    for (const auto& [start, n] : stretches) {
        CTraceReader reader(m_Doc, trace, int(start));
        if (kind == kUpsampleZeroFill) {
            for (std::int64_t i = 0; i < n; ++i) {
                writer.Put(mf * reader.Next());
                writer.Repeat(0.0f, multiplier - 1);
            }
            continue;
        }
        if (kind == kUpsampleLinear) {
            // Each sample gives M values on the way to the next one; the last one of the run is held.
            float prev = reader.Next();
            for (std::int64_t i = 1; i < n; ++i) {
                const float cur = reader.Next();
                for (int k = 0; k < multiplier; ++k) writer.Put(prev + (cur - prev) * float(k) / mf);
                prev = cur;
            }
            writer.Repeat(prev, multiplier);
            continue;
        }
        // Zero-filling then the filter, computed polyphase: output j of the run is the sum over the
        // source samples i of h[j + D - i M] x[i] (D the filter's centre, so that it adds no delay).
        // Only the source samples within the filter's reach are kept.
        const std::int64_t taps = std::int64_t(filter.size());
        const std::int64_t centre = (taps - 1) / 2;
        std::vector<float> window;   // source samples base .. base + size - 1
        std::int64_t base = 0;
        const std::int64_t outCount = n * multiplier;
        for (std::int64_t j = 0; j < outCount; ++j) {
            const std::int64_t top = j + centre;   // h index for i = 0 is top
            std::int64_t hi = std::min(n - 1, top / multiplier);
            std::int64_t lo = top - (taps - 1) <= 0 ? 0 : (top - (taps - 1) + multiplier - 1) / multiplier;
            while (base + std::int64_t(window.size()) <= hi) window.push_back(reader.Next());
            if (lo - base > 65536) {
                window.erase(window.begin(), window.begin() + (lo - base));
                base = lo;
            }
            double acc = 0.0;
            for (std::int64_t i = lo; i <= hi; ++i) acc += filter[std::size_t(top - i * multiplier)] * window[std::size_t(i - base)];
            writer.Put(float(acc));
        }
    }
    writer.Flush();
}

// ---------------------------------------------------------------------------------------------------
// Change timebase

bool CDataTransform::ChangeTimebase(CFile& out, CChangeTimebaseSettings& settings)
{
    const double interval = settings.m_SampleInterval;
    if (!(interval >= CChangeTimebaseSettings::kMinValue && interval <= CChangeTimebaseSettings::kMaxValue)) {
        Host().MessageBox("Please enter a sample interval between 1e-8 and 9999999999999 ms.", MB_ICONEXCLAMATION);
        return false;
    }
    CFloatDoc& output = MakeOutputDoc();
    SRateOutputGuard guard{*this};
    output.SetSampleInterval(interval);
    // Markers and annotations stay on the samples they mark, as events do: their times scale with
    // the interval.
    const double scale = interval / m_Doc.GetSampleInterval();
    for (int i = 0; i < output.GetNumMarkers(); ++i) output.GetMarker(i)->m_Time *= scale;
    for (int t = 0; t < output.GetNumTraces(); ++t)
        for (int i = 0; i < output.GetNumTraceAnnotations(t); ++i) output.GetTraceAnnotation(t, i)->m_Time *= scale;
    CArchive ar(out, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    m_Doc.WriteAllTraceSamples(ar);
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    return true;
}
