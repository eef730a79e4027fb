/*
 * Cuts one spike, or the average of a channel's spikes, out of a recording and measures its shape.
 * A run converts the region of interest to samples, reads a window around the event's peak,
 * interpolates it, smooths it if asked, and shifts it so that the peak lies at Centre().
 * Derivatives of that window give landmark indices, from which threshold, width and rise readings
 * are worked out on request. Positions within the window count interpolated points, not file
 * samples, and -1 marks a landmark that was not found. The settings steering this can be stored in
 * an archive.
 */
#include "sorting/SpikeShape.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <span>
#include <cmath>
#include <vector>

#include "doc/EventChan.h"
#include "doc/EventMeasures.h"
#include "doc/SampleReader.h"
#include "filters/Smoothers.h"
#include "numerics/Allocators.h"
#include "numerics/FivePointDerivative.h"
#include "numerics/PaddedInterpolation.h"
#include "numerics/Rounding.h"
#include "numerics/SignalHelpers.h"
#include "platform/Archive.h"
#include "platform/Host.h"

namespace {

// Index of the first largest value of s[from .. from + count - 1].
std::size_t SpikeFirstMax(const std::valarray<float>& s, std::size_t from, std::size_t count)
{
    // s[from] is used without a check, so from must lie inside s; count may run past the end and
    // is cut there. The strict comparison keeps the first of equal values.
    std::size_t best = from;
    for (std::size_t i = from + 1; i < from + count && i < s.size(); ++i)
        if (s[i] > s[best]) best = i;
    return best;
}

// The settings file's order of the output channels and colours: peak, threshold, half height,
// 10-90 %, peak to trough, max rise, max fall.
constexpr int kSpikeFileOrder[CSpikeShapeAnalSettings::kNumMeasures] = {
    CSpikeShapeAnalSettings::kPeak,       CSpikeShapeAnalSettings::kThreshold, CSpikeShapeAnalSettings::kHalfHeight,
    CSpikeShapeAnalSettings::kRise1090,   CSpikeShapeAnalSettings::kPeakTrough, CSpikeShapeAnalSettings::kMaxRise,
    CSpikeShapeAnalSettings::kMaxFall};

}  // namespace

// Colours are COLORREF values with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is
// blue. The initialisers follow the measures' own index, not the file order above.
CSpikeShapeAnalSettings::CSpikeShapeAnalSettings()
    : m_Measure{true, true, false, false, false, false, false},
      m_Colour{0x0000FF, 0xFF0000, 0xFF00FF, 0x00D7FF, 0x0B86B8, 0x8080F0, 0x008CFF},
      m_OutChan{0, 0, 0, 0, 0, 0, 0}
{
}

bool CSpikeShapeAnalSettings::Serialize(CArchive& ar)
{
    // The values carry no tags, so their order and width must be the same in the writing and the
    // reading half. The on/off flags go in index order, channels and colours in kSpikeFileOrder.
    // m_Datum and m_SmoothDerivs are not in the stream, so loading leaves them as they are.
    if (ar.IsStoring()) {
        ar << GetRuntimeClassName() << std::int32_t(2);
        for (bool on : m_Measure) ar << std::int32_t(on ? 1 : 0);
        ar << m_RoIms << std::int32_t(m_Average) << std::int32_t(m_WriteEvents) << std::int32_t(m_SpikeAutoscale)
           << std::int32_t(m_PhaseAutoscale) << std::int32_t(m_SmoothWave) << std::int32_t(m_Method) << m_UserSlope
           << m_UserVoltage << std::int32_t(m_Multiplier) << std::int32_t(m_SourceChan) << std::int32_t(m_SpikeTrace);
        for (int k : kSpikeFileOrder) ar << std::int32_t(m_OutChan[k]);
        ar << std::int32_t(m_WaveHalf) << std::int32_t(m_WaveDegree) << std::int32_t(m_DerivHalf)
           << std::int32_t(m_DerivDegree);
        for (int k : kSpikeFileOrder) ar << std::uint32_t(m_Colour[k]);
        return true;
    }
    const std::string name = ar.ReadString();
    if (name != GetRuntimeClassName()) {
        Host().MessageBox(StrFormat("Unrecognized configuration file. Expected %s, but read %s.",
                                    GetRuntimeClassName().c_str(), name.empty() ? "Unrecognized" : name.c_str()),
                          MB_OK | MB_ICONERROR);
        return false;
    }
    // Read into a copy so that a file cut short changes nothing.
    CSpikeShapeAnalSettings s = *this;
    (void)ar.Get<std::int32_t>();   // format number
    for (bool& on : s.m_Measure) on = ar.Get<std::int32_t>() != 0;
    s.m_RoIms = ar.Get<float>();
    s.m_Average = ar.Get<std::int32_t>() != 0;
    s.m_WriteEvents = ar.Get<std::int32_t>() != 0;
    s.m_SpikeAutoscale = ar.Get<std::int32_t>() != 0;
    s.m_PhaseAutoscale = ar.Get<std::int32_t>() != 0;
    s.m_SmoothWave = ar.Get<std::int32_t>() != 0;
    s.m_Method = ar.Get<std::int32_t>();
    s.m_UserSlope = ar.Get<float>();
    s.m_UserVoltage = ar.Get<float>();
    s.m_Multiplier = ar.Get<std::int32_t>();
    s.m_SourceChan = ar.Get<std::int32_t>();
    s.m_SpikeTrace = ar.Get<std::int32_t>();
    for (int k : kSpikeFileOrder) s.m_OutChan[k] = ar.Get<std::int32_t>();
    s.m_WaveHalf = ar.Get<std::int32_t>();
    s.m_WaveDegree = ar.Get<std::int32_t>();
    s.m_DerivHalf = ar.Get<std::int32_t>();
    s.m_DerivDegree = ar.Get<std::int32_t>();
    for (int k : kSpikeFileOrder) s.m_Colour[k] = COLORREF(ar.Get<std::uint32_t>());
    // Values no control could hold are kept as they were (the dialog's edits check the rest).
    if (!(s.m_RoIms >= 1.0f && s.m_RoIms <= 500.0f)) s.m_RoIms = m_RoIms;
    // An unknown method number would otherwise fall into the default case of ThresholdIndex and
    // ReadThreshold.
    if (s.m_Method < kUserVoltage || s.m_Method > kPhaseInflection) s.m_Method = m_Method;
    // x & (x - 1) clears the lowest set bit and is 0 for powers of two: 8 & 7 = 0 passes, 12 & 11
    // = 8 is refused. The interpolation needs such a factor.
    if (s.m_Multiplier < 1 || s.m_Multiplier > 32 || (s.m_Multiplier & (s.m_Multiplier - 1)) != 0)
        s.m_Multiplier = m_Multiplier;
    *this = s;
    return true;
}

std::valarray<float> InterpolateTapered(const std::valarray<float>& in, int m)
{
    // A factor of 1 adds no points. As with a refused factor below, the caller gets the input back
    // at its original length.
    if (m <= 1 || in.size() == 0) return in;
    try {
        return numerics::InterpolateFFTPadded(in, unsigned(m));
    } catch (const CNumericError&) {
        return in;   // not a power of two
    }
}

void CSpikeShapeAnalysis::SetSource(ISampleReader* doc, const CEventChan* chan, int trace)
{
    m_pDoc = doc;
    m_pChan = chan;
    m_Trace = trace;
    // The region is set in ms and its length in samples depends on the document, so it is worked
    // out again once m_pDoc is in place.
    UpdateRoISamples();
}

void CSpikeShapeAnalysis::UpdateRoISamples()
{
    // Without a document the length is 0, which ExtractSpike refuses because it needs at least 1.
    m_R = m_pDoc ? m_pDoc->TimeToSample(double(m_Settings.m_RoIms)) : 0;
}

int CSpikeShapeAnalysis::SpikeCount() const
{
    return m_pChan ? m_pChan->GetNumEvents() : 0;
}

void CSpikeShapeAnalysis::Fail(const char* title, const char* message)
{
    // The texts are stored, not shown. ExtractSpike clears them at its start, so they describe the
    // latest extraction.
    m_FailTitle = title;
    m_FailMessage = message;
}

float CSpikeShapeAnalysis::SpanToMs(float x) const
{
    const float dt = m_pDoc ? float(m_pDoc->GetSampleInterval()) : 1.0f;
    // x is a distance in interpolated points. With a multiplier of 4 and 0.05 ms per sample, 8
    // points are 2 samples or 0.1 ms. Without a document the result is in samples.
    return x / float(m_Settings.m_Multiplier) * dt;
}

float CSpikeShapeAnalysis::ValueAt(const std::valarray<float>& s, float x)
{
    if (s.size() == 0) return 0.0f;
    // Written as a negation so that NaN also ends here, before the conversion to an index.
    // Positions past the end give the last value, and those between points are interpolated:
    // values 2 and 6 at x = 0.25 give 3.
    if (!(x > 0.0f)) return s[0];
    const std::size_t i = std::size_t(x);
    if (i + 1 >= s.size()) return s[s.size() - 1];
    const float f = x - float(i);
    return f == 0.0f ? s[i] : s[i] + f * (s[i + 1] - s[i]);
}

bool CSpikeShapeAnalysis::SmoothWindow(std::valarray<float>& w) const
{
    // The half width counts points of the window as passed in, which ExtractSpike has already
    // interpolated: at a multiplier of 4, a half width of 8 spans 4 file samples. If the filter is
    // not allowed, w stays as it is and ExtractSpike goes on with it.
    const int h = m_Settings.m_WaveHalf, d = m_Settings.m_WaveDegree;
    if (!SavitzkyGolayAllowed(h, d, 0, std::int64_t(w.size()))) return false;
    CSavitzkyGolayFilter filter(h, d, 0, 1.0f);
    const std::vector<float> out = filter.Apply(std::span<const float>(std::begin(w), w.size()));
    for (std::size_t i = 0; i < w.size() && i < out.size(); ++i) w[i] = out[i];
    return true;
}

// Returns the refined peak position in file samples, or -1. The peak is located three times:
// within the event, within the raw region as a check, and on the interpolated window to centre the
// result.
float CSpikeShapeAnalysis::ExtractSpike(int n)
{
    m_RawShown = false;
    m_FailTitle.clear();
    m_FailMessage.clear();
    const int m = m_Settings.m_Multiplier, R = m_R;
    if (!m_pDoc || !m_pChan || n < 0 || n >= m_pChan->GetNumEvents() || R < 1) {
        Fail("No peak detected within event", "Change settings");
        return -1.0f;
    }
    // The window is read wider than the region by this much on each side, so the final cut has
    // room to move with the interpolated peak.
    const int pad = m_pDoc->TimeToSample(2.0);
    const int start = m_pChan->GetEventStart(n), end = m_pChan->GetEventEnd(n);
    float peakValue = 0.0f;
    const int pk = FindExtremeInRange(*m_pDoc, start, end, m_Trace, 0, &peakValue);
    // A largest value on the event's first or last sample may belong to a slope that goes on
    // outside it, so it does not count as a peak.
    if (pk < 0 || pk == start || pk == end - 1) {
        Fail("No peak detected within event", "Change settings");
        return -1.0f;
    }
    // The extended window reaches pk + R + pad, which must be a sample of the file.
    if (pk < R + pad || m_pDoc->GetNumSamples(0) - pk <= R + pad) {
        Fail("First/last spike peak too close to start/end of file for ROI",
             "Change settings or remove marker event for culprit spike");
        return -1.0f;
    }
    // RunAnalysis gives m_Raw its size; this covers an extraction without that step. The read goes
    // by the size of m_Raw and not by R, so the raw window keeps its width while
    // AverageThresholdAligned widens m_R.
    if (m_Raw.size() == 0) m_Raw.resize(std::size_t(2 * R + 1));
    m_pDoc->ReadSamples(m_Trace, pk - int(m_Raw.size() / 2), int(m_Raw.size()), std::begin(m_Raw));
    // The first largest raw sample must be the middle one. A bigger spike nearby fails this, and
    // so does an equal sample earlier in the window.
    if (SpikeFirstMax(m_Raw, 0, m_Raw.size()) != m_Raw.size() / 2) {
        m_RawShown = true;
        Fail("", "");
        if (m_OnRawWindow) m_OnRawWindow();   // the user sees the offending window with the message
        Host().MessageBox("The event must bracket the largest peak within the region of interest. Reduce RoI or edit events.",
                          MB_OK | MB_ICONERROR);
        return -1.0f;
    }
    const int half = R + pad;
    std::valarray<float> ext(std::size_t(2 * half + 1));
    m_pDoc->ReadSamples(m_Trace, pk - half, int(ext.size()), std::begin(ext));
    std::valarray<float> w = InterpolateTapered(ext, m);
    if (m_Settings.m_SmoothWave) SmoothWindow(w);
    const std::size_t span = std::size_t(2 * R * m + 1);
    const std::size_t from = std::size_t(pad) * std::size_t(m);
    const int idx = int(SpikeFirstMax(w, from, span) - from);
    // idx is the maximum's place inside the region, and first is where a window with that maximum
    // in its middle begins. With R = 100, pad = 50 and m = 4, from is 200 and an unmoved peak has
    // idx 400, so first = -200 + 400 = 200. An idx of 403 moves the cut to 203.
    const std::int64_t first = std::int64_t(pad - R) * m + idx;
    // A smoothed maximum so far from the event's peak that the spike would leave the window.
    if (first < 0 || first + std::int64_t(span) > std::int64_t(w.size())) {
        Fail("No peak detected within event", "Change settings");
        return -1.0f;
    }
    m_Spike = std::valarray<float>(w[std::slice(std::size_t(first), span, 1)]);
    // With the same numbers, 3 points right of the centre at 400 are 3 / 4 of a sample, so the
    // position is pk + 0.75.
    m_LastPosition = float(pk) + float(idx - Centre()) / float(m);
    return m_LastPosition;
}

bool CSpikeShapeAnalysis::AveragePeakAligned()
{
    const int N = SpikeCount();
    // The first and last spikes are the likeliest to lack room for the window, so they are tried
    // before the long pass. With no events this extraction fails as well.
    if (ExtractSpike(0) < 0.0f) {
        Host().MessageBox("First Spike peak too close to start of file for ROI. Change settings or remove marker event.",
                          MB_OK | MB_ICONWARNING);
        return false;
    }
    std::valarray<float> sum = m_Spike, raw = m_Raw;
    if (N > 1) {
        if (ExtractSpike(N - 1) < 0.0f) {
            Host().MessageBox("Last Spike peak too close to end of file for ROI. Change settings or remove marker event.",
                              MB_OK | MB_ICONWARNING);
            return false;
        }
        sum += m_Spike;
        raw += m_Raw;
    }
    // Spikes 0 and N - 1 are already in the sums. The peak has the same index in each window, so
    // adding sample by sample lines the peaks up.
    for (int i = 1; i < N - 1; ++i) {
        if (ExtractSpike(i) < 0.0f) return false;
        sum += m_Spike;
        raw += m_Raw;
    }
    // (valarray assignment from an expression does not resize)
    m_Spike = std::valarray<float>(sum / float(N));
    m_Raw = std::valarray<float>(raw / float(N));
    return true;
}

// Makes two passes: the first finds how far the threshold index varies, the second extracts wider
// windows and adds them shifted so that the thresholds coincide. The mean is then cut back to the
// normal length around its own peak.
bool CSpikeShapeAnalysis::AverageThresholdAligned()
{
    const int N = SpikeCount(), m = m_Settings.m_Multiplier;
    if (ExtractSpike(N - 1) < 0.0f) {
        Host().MessageBox("Last Spike peak too close to end of file for ROI. Change settings or remove marker event.",
                          MB_OK | MB_ICONWARNING);
        return false;
    }
    if (ExtractSpike(0) < 0.0f) {
        Host().MessageBox("First Spike peak too close to start of file for ROI. Change settings or remove marker event.",
                          MB_OK | MB_ICONWARNING);
        return false;
    }
    // The limits start crossed over, so tmax < tmin afterwards tells that no spike had a
    // threshold.
    int tmax = INT_MIN, tmin = INT_MAX;
    for (int i = 0; i < N; ++i) {
        if (ExtractSpike(i) < 0.0f) return false;
        MeasureSpike();
        const int t = ThresholdIndex();
        if (t < 0) continue;
        tmax = std::max(tmax, t);
        tmin = std::min(tmin, t);
    }
    const int savedR = m_R;
    // The spread is turned from interpolated points into file samples, rounded up, with 2 to
    // spare: 15 points at m = 4 give 3.75, then 4, then 6.
    const int extra = tmax >= tmin ? int(std::ceil(double(tmax - tmin) / m)) + 2 : 2;
    m_R = savedR + extra;
    std::valarray<float> sum;
    int tref = -1, count = 0;
    for (int i = 0; i < N; ++i) {
        // A spike whose wider window no longer fits into the file is left out instead of ending
        // the run, which is why the sum is divided by count and not by N.
        if (ExtractSpike(i) < 0.0f) continue;
        MeasureSpike();
        const int t = ThresholdIndex();
        if (t < 0) continue;
        if (count == 0) {
            tref = t;
            sum = m_Spike;
            count = 1;
            continue;
        }
        ++count;
        // s tells how much later this threshold lies than the first one's. With tref = 215 and t =
        // 220, spike sample j + 5 is added to sum sample j. Points near the ends may get no share
        // from a shifted spike; the added margin makes room for that.
        const int s = t - tref;
        const int n = int(sum.size()), ns = int(m_Spike.size());
        for (int j = 0; j < n; ++j) {
            const int from = j + s;   // spike sample added to sum sample j
            if (from < 0) continue;
            if (from >= ns) break;
            sum[std::size_t(j)] += m_Spike[std::size_t(from)];
        }
    }
    // Restored before the returns below, and because Centre() must again give the normal half
    // length for the final cut.
    m_R = savedR;
    if (count == 0) return false;
    sum /= float(count);
    // Aligned at the threshold, the mean need not peak in the middle. The measurements start from
    // Centre(), so the window is cut anew around the maximum.
    const int k = int(SpikeFirstMax(sum, 0, sum.size()));
    const int P = Centre(), len = 2 * P + 1;
    if (k - P < 0 || k - P + len > int(sum.size())) return false;
    m_Spike = std::valarray<float>(sum[std::slice(std::size_t(k - P), std::size_t(len), 1)]);
    return true;
}

bool CSpikeShapeAnalysis::RunAnalysis()
{
    UpdateRoISamples();
    // m_Raw must match the present region, since ExtractSpike sizes it just when it is empty.
    m_Raw.resize(std::size_t(2 * m_R + 1));
    bool ok;
    // m_SpikeId counts from 1, ExtractSpike from 0.
    if (!m_Settings.m_Average) ok = ExtractSpike(m_SpikeId - 1) >= 0.0f;
    else if (m_Settings.m_Datum == 1) ok = AverageThresholdAligned();
    else ok = AveragePeakAligned();
    if (!ok) return false;
    // Needed after averaging too: m_Spike then holds the mean, while the landmarks still belong to
    // an earlier waveform.
    MeasureSpike();
    return true;
}

bool CSpikeShapeAnalysis::DifferenceDerivative(int order, const std::valarray<float>& V, std::valarray<float>& out) const
{
    const std::size_t n = V.size();
    out.resize(n);
    out = 0.0f;
    // The step between interpolated points in ms, so the derivatives come out per ms, per ms
    // squared and per ms cubed.
    const float dt = float(SpanToMs(1.0f));
    if (order == 1) {
        numerics::FivePointDerivative(V, out, dt);
        return true;
    }
    // Too short for the stencil: zeros.
    const std::size_t width = order == 2 ? 5 : 7, half = width / 2;
    if (n < width) return true;
    // Central differences, exact for simple powers at unit step: x squared (4, 1, 0, 1, 4) gives
    // 24 / 12 = 2, and x cubed from -3 to 3 gives 48 / 8 = 6.
    auto value = [&](std::size_t first) {
        const float* f = &V[first];
        if (order == 2) return (-f[0] + 16.0f * f[1] - 30.0f * f[2] + 16.0f * f[3] - f[4]) / (12.0f * dt * dt);
        return (f[0] - 8.0f * f[1] + 13.0f * f[2] - 13.0f * f[4] + 8.0f * f[5] - f[6]) / (8.0f * dt * dt * dt);
    };
    const float firstValue = value(0);
    // The stencil cannot be centred closer to the start than index half, so its first value fills
    // the points before that. The last value is repeated at the other end in the same way.
    for (std::size_t i = 0; i <= half; ++i) out[i] = firstValue;
    float last = firstValue;
    for (std::size_t i = width; i < n; ++i) {
        // The stencil ending at i is centred at i - half: for width 5, i = 5 fills out[3].
        last = value(i + 1 - width);
        out[i - half] = last;
    }
    for (std::size_t i = n - half; i < n; ++i) out[i] = last;
    return true;
}

bool CSpikeShapeAnalysis::SavGolDerivative(int order, const std::valarray<float>& V, std::valarray<float>& out) const
{
    const int n = int(V.size());
    out.resize(std::size_t(n));
    out = 0.0f;
    // Unlike the waveform filter, this half width is scaled by the multiplier: 5 at a multiplier
    // of 4 becomes H = 20 and W = 41 points. If the filter is not allowed, out stays zero and
    // ComputeDerivatives carries on with the zeros.
    const int H = m_Settings.m_DerivHalf * m_Settings.m_Multiplier, d = m_Settings.m_DerivDegree, W = 2 * H + 1;
    if (!SavitzkyGolayAllowed(H, d, order, n)) return false;
    const float dt = SpanToMs(1.0f);
    const float scale = 1.0f / float(std::pow(double(dt), order));
    std::vector<double> weights;
    auto apply = [&](int first, int p) {
        GetSavgolCoefficients(weights, W, p, order, d);
        double sum = 0.0;
        for (int j = 0; j < W; ++j) sum += double(V[std::size_t(first + j)]) * weights[std::size_t(j)];
        return float(sum) * scale;
    };
    // The outer H points have no centred window. They use the outermost full window with weights
    // for the off-centre place p, made anew for each place, while the middle points share one set.
    for (int p = 0; p < H; ++p) out[std::size_t(p)] = apply(0, p);
    GetSavgolCoefficients(weights, W, H, order, d);
    for (int c = H; c < n - H; ++c) {
        double sum = 0.0;
        for (int j = 0; j < W; ++j) sum += double(V[std::size_t(c - H + j)]) * weights[std::size_t(j)];
        out[std::size_t(c)] = float(sum) * scale;
    }
    // Place H + q in a window starting at n - W is index n - H - 1 + q, which reaches n - 1 when q
    // = H.
    for (int q = 1; q <= H; ++q) out[std::size_t(n - H - 1 + q)] = apply(n - W, H + q);
    return true;
}

void CSpikeShapeAnalysis::ComputeDerivatives()
{
    if (m_Settings.m_SmoothDerivs) {
        SavGolDerivative(1, m_Spike, m_D1);
        SavGolDerivative(2, m_Spike, m_D2);
        SavGolDerivative(3, m_Spike, m_D3);
    } else {
        DifferenceDerivative(1, m_Spike, m_D1);
        DifferenceDerivative(2, m_Spike, m_D2);
        DifferenceDerivative(3, m_Spike, m_D3);
    }
    const std::valarray<float> d1cubed = m_D1 * m_D1 * m_D1;
    // The slope in the phase plane of dV/dt against V is D2 / D1, and differentiating that by V
    // once more gives this quotient. Where D1 is 0 the result is not finite, and MeasureSpike
    // passes over such points.
    m_PP = std::valarray<float>((m_D3 * m_D1 - m_D2 * m_D2) / d1cubed);
}

void CSpikeShapeAnalysis::MeasureSpike()
{
    ComputeDerivatives();
    const int P = Centre(), n = int(m_Spike.size());
    // Reset before the length test, so a window that does not match Centre() leaves the landmarks
    // at -1. ReadMeasure takes a negative m_MaxRise as nothing measured.
    m_RiseStart = m_Trough = m_MaxRise = m_MaxFall = m_MaxD2 = m_MaxD3 = m_RiseInflection = m_PPInflection = -1;
    m_UserVoltageCrossing = m_UserSlopeCrossing = -1.0f;
    if (n != 2 * P + 1 || P < 1) return;
    const std::valarray<float>&V = m_Spike, &D1 = m_D1, &D2 = m_D2, &D3 = m_D3;
    // Walks back from the peak to the nearest falling slope; the rise starts one point after it.
    // The trough is found the same way forwards, one point before the slope turns positive. Either
    // stays -1 if the slope does not change sign within the window.
    for (int i = P - 1; i >= 0; --i)
        if (D1[std::size_t(i)] < 0.0f) {
            m_RiseStart = i + 1;
            break;
        }
    for (int i = P + 1; i < n; ++i)
        if (D1[std::size_t(i)] > 0.0f) {
            m_Trough = i - 1;
            break;
        }
    // Largest value scanning back from start, ties to the earlier index, up to the first negative one.
    auto scanUp = [](const std::valarray<float>& s, int from) {
        int best = from;
        for (int i = from - 1; i >= 0; --i) {
            if (s[std::size_t(i)] >= s[std::size_t(best)]) best = i;
            if (s[std::size_t(i)] < 0.0f) break;
        }
        return best;
    };
    // Each search starts where the one before ended, so m_MaxD3 <= m_MaxD2 <= m_MaxRise <= P.
    // Slopes that read backwards as 0, 4, 9, 9, 2, -1 give the second 9, and the -1 ends the scan.
    m_MaxRise = scanUp(D1, P);
    m_MaxD2 = scanUp(D2, m_MaxRise);
    m_MaxD3 = scanUp(D3, m_MaxD2);
    // Goes back from the steepest point while the slope keeps getting smaller and takes the first
    // point where it does not: slopes 9, 6, 3, 4 read backwards give the point with 4.
    float best = D1[std::size_t(m_MaxRise)];
    for (int i = m_MaxRise - 1; i >= 0; --i) {
        if (D1[std::size_t(i)] >= best) {
            m_RiseInflection = i;
            break;
        }
        best = D1[std::size_t(i)];
    }
    float bestPP = -std::numeric_limits<float>::max();
    // m_RiseStart may still be -1, hence the lower bound of 0. The earliest of equal values is
    // kept, and without a finite value before m_MaxRise the index stays -1.
    for (int i = std::max(m_RiseStart, 0); i < m_MaxRise; ++i)
        if (std::isfinite(m_PP[std::size_t(i)]) && m_PP[std::size_t(i)] > bestPP) {
            bestPP = m_PP[std::size_t(i)];
            m_PPInflection = i;
        }
    // P + 1 is a valid index because P >= 1 and n = 2P + 1. Ties go to the later point, and the
    // first positive slope ends the search.
    m_MaxFall = P + 1;
    for (int i = P + 1; i < n; ++i) {
        if (D1[std::size_t(i)] <= D1[std::size_t(m_MaxFall)]) m_MaxFall = i;
        if (D1[std::size_t(i)] > 0.0f) break;
    }
    const float L = m_Settings.m_UserVoltage;
    // A level above the peak has no crossing. Otherwise the nearest point at or below L is sought
    // back from the peak and the crossing interpolated: L = -40 between -44 and -36 gives i + 0.5.
    if (!(L > V[std::size_t(P)]))
        for (int i = P; i >= 0; --i)
            if (V[std::size_t(i)] <= L) {
                m_UserVoltageCrossing = i == P ? float(P)
                                               : float(i) + (L - V[std::size_t(i)]) / (V[std::size_t(i + 1)] - V[std::size_t(i)]);
                break;
            }
    const float S = m_Settings.m_UserSlope;
    // The same search on the slope, back from the steepest point. A setting above the steepest
    // slope leaves the crossing at -1.
    if (!(S > D1[std::size_t(m_MaxRise)]))
        for (int i = m_MaxRise - 1; i >= 0; --i)
            if (D1[std::size_t(i)] <= S) {
                m_UserSlopeCrossing = float(i) + (S - D1[std::size_t(i)]) / (D1[std::size_t(i + 1)] - D1[std::size_t(i)]);
                break;
            }
}

float CSpikeShapeAnalysis::FallCrossing(float L) const
{
    const int n = int(m_Spike.size());
    // Looks for the first point from the peak on that is below L and interpolates from the one
    // before: values 10 and 2 with L = 4 give 0.75 of a step. A result of n means the spike does
    // not fall below L within the window.
    int j = Centre();
    while (j < n && m_Spike[std::size_t(j)] >= L) ++j;
    if (j >= n) return float(n);
    if (j == 0) return 0.0f;
    const float a = m_Spike[std::size_t(j - 1)], b = m_Spike[std::size_t(j)];
    return float(j - 1) + (L - a) / (b - a);
}

float CSpikeShapeAnalysis::RiseCrossing(float L) const
{
    const int n = int(m_Spike.size());
    // Mirrors FallCrossing on the rising side: -50 followed by -30 with L = -35 gives i + 0.75. -1
    // means that no point from the start to the peak is below L.
    for (int i = std::min(Centre(), n - 1); i >= 0; --i) {
        const float a = m_Spike[std::size_t(i)];
        if (a < L) {
            if (i + 1 >= n) return float(i);
            return float(i) + (L - a) / (m_Spike[std::size_t(i + 1)] - a);
        }
    }
    return -1.0f;
}

int CSpikeShapeAnalysis::ThresholdIndex() const
{
    // The average needs a whole index to shift by, so the two user crossings, which can be
    // fractional, are rounded.
    switch (m_Settings.m_Method) {
    case CSpikeShapeAnalSettings::kUserVoltage:
        return m_UserVoltageCrossing < 0.0f ? -1 : numerics::RoundFloatToInt(m_UserVoltageCrossing);
    case CSpikeShapeAnalSettings::kUserSlope:
        return m_UserSlopeCrossing < 0.0f ? -1 : numerics::RoundFloatToInt(m_UserSlopeCrossing);
    case CSpikeShapeAnalSettings::kMaxD2: return m_MaxD2;
    case CSpikeShapeAnalSettings::kMaxD3: return m_MaxD3;
    case CSpikeShapeAnalSettings::kRiseInflection: return m_RiseInflection;
    default: return m_PPInflection;
    }
}

CSpikeShapeAnalysis::SReading CSpikeShapeAnalysis::ReadThreshold() const
{
    SReading r;
    float start = -1.0f;
    switch (m_Settings.m_Method) {
    case CSpikeShapeAnalSettings::kUserVoltage:
        start = m_UserVoltageCrossing;
        r.level = m_Settings.m_UserVoltage;
        break;
    case CSpikeShapeAnalSettings::kUserSlope: start = m_UserSlopeCrossing; break;
    case CSpikeShapeAnalSettings::kMaxD2: start = float(m_MaxD2); break;
    case CSpikeShapeAnalSettings::kMaxD3: start = float(m_MaxD3); break;
    case CSpikeShapeAnalSettings::kRiseInflection: start = float(m_RiseInflection); break;
    default: start = float(m_PPInflection); break;
    }
    // level may already hold the user voltage here, so callers must go by found.
    if (start < 0.0f) return r;
    // The user voltage is itself the level. For the other methods the level is read off the
    // waveform, at a place that can be fractional for the user slope.
    if (m_Settings.m_Method != CSpikeShapeAnalSettings::kUserVoltage) r.level = ValueAt(m_Spike, start);
    r.found = true;
    r.start = start;
    // Where the falling side comes back to the same level, so end minus start is the width at
    // threshold in points.
    r.end = FallCrossing(r.level);
    return r;
}

CSpikeShapeAnalysis::SReading CSpikeShapeAnalysis::ReadMeasure(int measure) const
{
    SReading r;
    if (!HasSpike() || m_MaxRise < 0) return r;
    const float P = float(Centre()), pk = GetPeakValue();
    switch (measure) {
    case CSpikeShapeAnalSettings::kPeak: return {true, pk, P, P};
    case CSpikeShapeAnalSettings::kThreshold: return ReadThreshold();
    case CSpikeShapeAnalSettings::kHalfHeight: {
        const SReading t = ReadThreshold();
        if (!t.found) return r;
        // Halfway between threshold and peak, not between zero and peak: a threshold of -40 and a
        // peak of 20 give -10.
        const float L = (pk + t.level) / 2.0f;
        return {true, L, RiseCrossing(L), FallCrossing(L)};
    }
    case CSpikeShapeAnalSettings::kRise1090: {
        const SReading t = ReadThreshold();
        if (!t.found) return r;
        // With the same threshold and peak the levels are -34 and 14. Both crossings lie on the
        // rise, so start to end is the rise time.
        const float L10 = t.level + 0.1f * (pk - t.level), L90 = t.level + 0.9f * (pk - t.level);
        return {true, L10, RiseCrossing(L10), RiseCrossing(L90)};
    }
    case CSpikeShapeAnalSettings::kMaxRise: {
        // Runs from the steepest rise to the point where the fall is back at that voltage.
        // kMaxFall runs the other way, from the rise to the steepest fall.
        const float L = m_Spike[std::size_t(m_MaxRise)];
        return {true, L, float(m_MaxRise), FallCrossing(L)};
    }
    case CSpikeShapeAnalSettings::kMaxFall: {
        const float L = m_Spike[std::size_t(m_MaxFall)];
        return {true, L, RiseCrossing(L), float(m_MaxFall)};
    }
    case CSpikeShapeAnalSettings::kPeakTrough:
        // If the slope did not turn positive again after the peak, there is no trough to read.
        if (m_Trough < 0) return r;
        return {true, m_Spike[std::size_t(m_Trough)], P, float(m_Trough)};
    default: return r;
    }
}
