/*
 * Transforms a trace, derives thresholds from the statistics of a window and turns threshold
 * crossings into events. The registration at the end hands the transform runner a block routine
 * and a detection step, and the step calls DetectSpikesByThreshold. The settings object carries
 * the state between the parts: statistics are written into it first, thresholds are computed from
 * them, and the detector and CountSpikes read those thresholds. CountSpikes only returns positions
 * and changes neither document nor settings.
 */
#include "events/detect/SpikeThresholdDetection.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "doc/EventStats.h"
#include "events/detect/SpikeDetectThreshSettings.h"
#include "filters/EnergyFilters.h"
#include "filters/MultiProcessBlock.h"
#include "filters/RecursiveFilter.h"
#include "filters/Smoothers.h"
#include "filters/ThresholdEventDetector.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"
#include "transforms/TransformDispatch.h"

// Builds a chain of stream filters from the settings and lets RunFilterPasses apply them in order,
// the post filter last. The parameters are checked before any filter is made, and a failed check
// returns false with the output untouched. In a preview the same checks fail without a message
// box.
bool SpikeDetectThreshTransformBlock(CDataTransform& t, int trace, CArchive* ar, int n, CSpikeDetectThreshSettings& s,
                                     std::valarray<float> input, std::valarray<float>& output)
{
    using S = CSpikeDetectThreshSettings;
    const float dtF = t.GetDoc().GetSampleIntervalF();
    const std::int64_t halfCount =
        std::max<std::int64_t>(0, CTransformTraceWindowSettings::HalfWindowCount(s.m_HalfWindowTime, dtF));
    const int iterations = std::clamp(s.m_Iterations, 1, 10);
    const bool smooths = s.m_nTransform == S::kRectifySmooth || s.m_nTransform == S::kLocalPower ||
                         (s.m_nTransform == S::kTeager && halfCount > 0);
    // The moving average spans the centre and halfCount samples on either side: a half count of 10
    // needs a block of at least 21 samples. Variance is not checked here; its half width is just
    // limited to n below.
    if (smooths && std::int64_t(n) < 2 * halfCount + 1) {
        if (!s.m_InPreview) Host().MessageBox(SmoothingWindowLongerText(2 * halfCount + 1, n), MB_ICONEXCLAMATION);
        return false;
    }
    const int half = int(std::min<std::int64_t>(halfCount, n));   // fits: checked above when it smooths
    // Written as a negated range so that a NaN cut-off is refused too. At a sample interval of 0.1
    // ms the limit is 500 / 0.1 = 5000 Hz.
    if (s.m_bPostFilter && !(s.m_fCutOff > 0.0f && s.m_fCutOff < float(500.0 / t.GetSampleInterval()))) {
        if (!s.m_InPreview)
            Host().MessageBox("The post filter's cut-off must be above 0 and below half the sample frequency (Nyquist).",
                              MB_ICONEXCLAMATION);
        return false;
    }

    // Owns the filters; passes below holds plain pointers to them, so this vector has to outlive
    // the RunFilterPasses call.
    std::vector<std::unique_ptr<CStreamFilter>> filters;
    switch (s.m_nTransform) {
    case S::kRectifySmooth: {
        // The block's mean, in float as the de-mean transform takes it.
        float sum = 0.0f;
        if (!ar) {
            for (float v : input) sum += v;
        } else {
            // When streaming, the mean needs a read of the whole block before filtering starts.
            // The position is put back afterwards so that the filter passes begin at the block's
            // first sample.
            const int position = t.GetDoc().GetReadPosition();
            for (int i = 0; i < n; ++i) sum += t.GetSample(trace);
            t.SetReadPosition(position);
        }
        filters.push_back(std::make_unique<CDatumRectifyFilter>(sum / float(n), 1));
        for (int i = 0; i < iterations; ++i) filters.push_back(std::make_unique<CMovingAverageFilter>(half));
        break;
    }
    case S::kLocalPower:
        filters.push_back(std::make_unique<CSquareFilter>());
        filters.push_back(std::make_unique<CMovingAverageFilter>(half));
        break;
    case S::kVariance: filters.push_back(std::make_unique<CRollingVarianceFilter>(half)); break;
    case S::kTeager:
        filters.push_back(std::make_unique<CTeagerFilter>(1));
        // A half width of 0 leaves the Teager energy unsmoothed, which is why the length check
        // above lets that case through.
        if (half > 0)
            for (int i = 0; i < iterations; ++i) filters.push_back(std::make_unique<CMovingAverageFilter>(half));
        break;
    default: break;
    }
    if (s.m_bPostFilter) {
        // Single-pole high-pass, one direction (as the RC filter's high-pass).
        const double alpha = std::exp(-t.GetSampleInterval() / double(s.PostFilterTimeConstant()));
        // The two feed-forward coefficients cancel, so a constant level is driven to zero. With a
        // 10 Hz cut-off and a 0.1 ms interval alpha is about 0.9937 and the coefficients are about
        // +0.9969 and -0.9969.
        filters.push_back(std::make_unique<CRecursiveFilter>(std::vector<double>{(1.0 + alpha) / 2.0, -(1.0 + alpha) / 2.0},
                                                             std::vector<double>{1.0, alpha}));
    }
    std::vector<CStreamFilter*> passes;
    for (auto& f : filters) passes.push_back(f.get());
    return t.RunFilterPasses(trace, ar, n, input, output, passes);
}

// Works on its own copy because the median and percentile steps reorder the values; the mean and
// S.D. do not depend on the order. With no values the previous statistics stay in s.
void ComputeSpikeWindowStats(std::valarray<float> v, CSpikeDetectThreshSettings& s)
{
    if (v.size() == 0) return;
    float median = 0.0f;
    s.m_fRobustSD = RobustSD(v, median);
    s.m_fMedian = median;
    double mean = 0.0, sd = 0.0;
    MeanAndSD(v, mean, sd);
    s.m_fMean = float(mean);
    s.m_fSD = float(sd);
    s.m_fPctHigh = PercentileInPlace(v, 1.0 - double(s.m_fAlpha));
    s.m_fPctLow = PercentileInPlace(v, double(s.m_fAlpha));
}

// Reads the statistics already in s, so ComputeSpikeWindowStats has to run first when the data or
// Alpha change. A mean of 2, an S.D. of 0.5 and a multiplier of 6 give thresholds of 5 and -1.
// Typed thresholds fall to the default case and stay as they are.
void UpdateSpikeThresholds(CSpikeDetectThreshSettings& s)
{
    if (s.m_bLockThresh) return;
    switch (s.m_nThreshSource) {
    case CSpikeDetectThreshSettings::kSDMult:
        s.m_fUpper = float(double(s.m_fMean) + double(s.m_fMult) * double(s.m_fSD));
        s.m_fLower = float(double(s.m_fMean) - double(s.m_fMult) * double(s.m_fSD));
        break;
    case CSpikeDetectThreshSettings::kRobustSDMult: {
        const float k = s.m_fMult * s.m_fRobustSD;
        s.m_fUpper = s.m_fMedian + k;
        s.m_fLower = s.m_fMedian - k;
        break;
    }
    case CSpikeDetectThreshSettings::kPercentile:
        s.m_fUpper = s.m_fPctHigh;
        s.m_fLower = s.m_fPctLow;
        break;
    default: break;
    }
}

std::vector<int> CountSpikes(const float* x, int n, double interval, const CSpikeDetectThreshSettings& s)
{
    std::vector<int> marks;
    ThresholdEventDetector test;
    test.m_Mode = s.m_nDirection;
    test.m_Upper = s.m_fUpper;
    test.m_Lower = s.m_fLower;
    const long long r = ThresholdEventDetector::SamplesOf(s.m_fRefrac, interval);
    // Chosen so that the first accepted position is 2 or later, whatever the refractory period.
    // After a mark at 100 with r = 20, the next one can be at 121 at the earliest.
    long long last = 1 - r;
    if (s.m_nDetectType == 0) {
        int k = 0;
        while (k < n && test.IsBeyond(x[k])) ++k;
        // The loop above has skipped a stretch that is already beyond a threshold at the start,
        // since its crossing was not seen.
        bool inside = false;
        for (int j = k + 1; j < n; ++j) {
            const bool beyond = test.IsBeyond(x[j]);
            if (beyond && !inside && j - last > r) {
                marks.push_back(j);
                last = j;
            }
            // Updated for refused crossings too, so an excursion that begins in the dead time is
            // not marked later while it is still going on.
            inside = beyond;
        }
        // A crossing still open at the end is not counted.
        if (inside && !marks.empty()) marks.pop_back();
        return marks;
    }
    // Peak to peak: a swing larger than upper - lower between the extrema of the spike window.
    const float a = s.m_fUpper - s.m_fLower;
    const int w = ThresholdEventDetector::SamplesOf(s.m_fSpikeWnd, interval);
    std::deque<std::pair<int, float>> queue;
    for (int i = 1; i <= n - 3; ++i) {
        // Both comparisons are strict, so a flat top or bottom of equal samples is no extremum.
        const bool peak = x[i] > x[i - 1] && x[i] > x[i + 1];
        const bool trough = x[i - 1] > x[i] && x[i + 1] > x[i];
        if (!peak && !trough) continue;
        queue.emplace_back(i, x[i]);
        // Extrema collect until they span the spike window; the newest one closes the window and
        // is left out of the comparison below. With w = 20 and extrema at 100, 108 and 121, the
        // last triggers a comparison of 100 with 108. Afterwards 100 is dropped, while 108 stays
        // for the next window.
        if (i - queue.front().first < w) continue;
        std::size_t hi = 0, lo = 0;
        for (std::size_t q = 1; q + 1 < queue.size(); ++q) {
            if (queue[q].second > queue[hi].second) hi = q;
            if (queue[q].second < queue[lo].second) lo = q;
        }
        if (queue.size() > 1 && queue[hi].second - queue[lo].second > a) {
            // The mark goes to the earlier of the two extremes, whether it is the peak or the
            // trough.
            const int candidate = std::min(queue[hi].first, queue[lo].first);
            if (candidate - last > r) {
                marks.push_back(candidate);
                last = candidate;
            }
        }
        while (!queue.empty() && i - queue.front().first >= w) queue.pop_front();
    }
    return marks;
}

// Writes the statistics and thresholds of the run back into s, so the caller sees the values that
// were used. The trace, channel and window checks come before the channel is touched, and each
// failure returns false.
bool DetectSpikesByThreshold(CDataDoc& doc, int trace, CSpikeDetectThreshSettings& s)
{
    if (trace < 0 || trace >= doc.GetNumTraces()) {
        Host().MessageBox(StrFormat("Trace %d does not exist in %s.", trace + 1, doc.GetTitle().c_str()), MB_ICONEXCLAMATION);
        return false;
    }
    // A settings file may name any channel: only the document's own are written.
    if (s.m_EventChan < 0 || s.m_EventChan >= kMaxEventChans) {
        Host().MessageBox(StrFormat("Event channel %d does not exist: choose a channel from 1 to %d.",
                                    s.m_EventChan + 1, kMaxEventChans),
                          MB_ICONEXCLAMATION);
        return false;
    }
    const int total = doc.GetNumSamples(0);
    if (s.m_nThreshSource != CSpikeDetectThreshSettings::kUser) {
        int start = doc.TimeToSampleTrunc(double(s.m_fChartStart));
        int count = doc.TimeToSampleTrunc(double(s.m_fChartDur));
        start = std::max(0, start);
        // Cuts a window that runs past the end: with 10000 samples, a start of 9500 and a count of
        // 1000, 500 remain. A start beyond the end makes the count negative and is refused below.
        count = std::min(count, doc.GetNumSamples(trace) - start);
        if (count <= 0) {
            Host().MessageBox(StrFormat("The statistics window (start %g ms, duration %g ms) holds no samples of the "
                                        "trace: no thresholds, no events.",
                                        double(s.m_fChartStart), double(s.m_fChartDur)),
                              MB_ICONEXCLAMATION);
            return false;
        }
        std::valarray<float> window(static_cast<std::size_t>(count));
        doc.SetReadPosition(start);
        for (float& v : window) v = doc.GetSample(trace);
        ComputeSpikeWindowStats(std::move(window), s);
        // The lock is lifted for this one call and then restored, because UpdateSpikeThresholds
        // returns at once while it is set.
        const int locked = s.m_bLockThresh;
        s.m_bLockThresh = 0;   // the run always takes the thresholds of its own data
        UpdateSpikeThresholds(s);
        s.m_bLockThresh = locked;
    }
    ThresholdEventDetector detector(&doc);
    detector.Init(s.m_nDirection, s.m_fUpper, s.m_fLower, s.m_fRefrac);
    const CEventChan* chan = doc.GetEventChan(s.m_EventChan);
    // The flag is tested quietly first; IsLocked is called just for its message.
    if (chan->GetLockedFlag()) {
        (void)chan->IsLocked();   // says so, and the channel stays as it is
        return false;
    }
    detector.Detect({}, trace, s.m_EventChan, 0, total, s.m_strChanLabel, s.m_strChanDescr);
    // The window's run leaves the finished channel as an ordinary one (detection type 0).
    doc.GetEventChan(s.m_EventChan)->SetType(0);
    doc.UpdateAllViews();
    return true;
}

void RegisterEventDetectSettings(CSettingsRegistry& registry)
{
    registry.Add<CSpikeDetectThreshSettings>();
}

// The class name given to both calls is the string GetRuntimeClassName returns, so a change to one
// has to be made to all.
void RegisterEventDetectRoutines(CTransformDispatch& dispatch)
{
    dispatch.SetBlockRoutine<CSpikeDetectThreshSettings>("CSpikeDetectThresh", &SpikeDetectThreshTransformBlock);
    STransformDetectStep step;
    // With no transform, in Replace mode, a file that is its own output needs nothing written.
    step.detectsInPlace = [](const CTransformSettings& settings) {
        const auto& s = dynamic_cast<const CSpikeDetectThreshSettings&>(settings);
        return s.m_nTransform == CSpikeDetectThreshSettings::kNone && !s.IsAddMode();
    };
    // On the output, in Add mode, the transformed trace follows the copy of its source.
    step.detect = [](CDataDoc& doc, CDataDoc* commandDoc, CTransformSettings& settings, bool onOutput) {
        auto& s = dynamic_cast<CSpikeDetectThreshSettings&>(settings);
        // In Add mode a source trace with index 2 has its transformed copy at index 3 of the
        // output, and detection runs on that one.
        const int trace = s.m_Trace + (onOutput && s.IsAddMode() ? 1 : 0);
        // A failed detection ends the step here, so the command's document is not renamed for
        // events that were never written.
        if (!DetectSpikesByThreshold(doc, trace, s)) return;
        // The command's document, when it is another, names its channel the same way.
        if (commandDoc && commandDoc != &doc && s.m_EventChan >= 0 && s.m_EventChan < kMaxEventChans &&
            !commandDoc->GetEventChan(s.m_EventChan)->GetLockedFlag()) {
            commandDoc->SetEventChanName(s.m_EventChan, s.m_strChanLabel);
            commandDoc->SetEventChanDescription(s.m_EventChan, s.m_strChanDescr);
        }
    };
    dispatch.SetDetectStep("CSpikeDetectThresh", std::move(step));
}
