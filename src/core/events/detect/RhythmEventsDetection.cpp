/*
 * Finds episodes in which a source channel's events follow each other at regular intervals, and
 * writes them to a destination channel. AnalyseRhythmEvents collects the intervals, computes
 * rolling statistics over them, and turns runs of windows with low variation into episodes in a
 * work channel. Two optional stages then change that channel: one adds runs found between the
 * episodes, the other closes short gaps. Interval j joins source events i0 + j and i0 + j + 1, and
 * the index arithmetic here rests on that. Rolling statistics use milliseconds, while the interval
 * limits are in samples.
 */
#include "events/detect/RhythmEventsDetection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "doc/EventFunctions.h"
#include "events/edit/EventOperationRunner.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Host.h"

const char* const kRhythmNoEventsText = "This operation needs some events in the source channel.";
const char* const kRhythmTooFewIntervalsText =
    "There must be at least 2 x the sliding window event intervals in the analysis region (i.e. %d intervals or "
    "more).\nReduce sliding window count or increase analysis region.";

namespace {
constexpr int kDetectionTypeRhythmEvents = 12;
// Applies only to a run that reaches the last event examined; other runs use the minimum cycle
// count from the settings.
constexpr int kLastRunCycles = 4;
}   // namespace

CEventRhythmDetectSettings::CEventRhythmDetectSettings()
{
    m_BatchName = "Rhythm in events";
    m_nAnalysisRgn = kVisibleScreen;
    m_HasAppendParams = true;
    m_NeedParentTrace = false;
}

void CEventRhythmDetectSettings::Serialize(CArchive& ar)
{
    CEventWndBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // Loading relies on this order. A new field belongs at the end, with a higher version
        // number and a matching test when loading.
        ar << std::int32_t(3) << std::int32_t(m_nWindow) << m_fMaxCV << m_fAllowedGap << std::int32_t(m_bResetStats)
           << std::int32_t(m_nMinCycles) << m_fSDMult << m_fIntervalMin << m_fIntervalMax << std::int32_t(m_bUseLimits)
           << std::int32_t(m_bMergeGaps);
        return;
    }
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    // Out-of-range counts from a file are held to what the dialog accepts.
    m_nWindow = std::clamp(int(ar.Get<std::int32_t>()), 2, 99999);
    m_fMaxCV = ar.Get<float>();
    m_fAllowedGap = ar.Get<float>();
    m_bResetStats = ar.Get<std::int32_t>() != 0;
    m_nMinCycles = std::clamp(int(ar.Get<std::int32_t>()), 1, 99999999);
    m_fSDMult = ar.Get<float>();
    if (version < 2) return;
    m_fIntervalMin = ar.Get<float>();
    m_fIntervalMax = ar.Get<float>();
    // Skipping this value keeps the two flags after it aligned.
    if (version == 2) (void)ar.Get<std::int32_t>();
    m_bUseLimits = ar.Get<std::int32_t>() != 0;
    m_bMergeGaps = ar.Get<std::int32_t>() != 0;
}

std::string CEventRhythmDetectSettings::GetLogHeader() const
{
    std::string t = CBatchBaseSettings::GetLogHeader() + GetRegionLogText(m_pLogDoc);
    t += "Source event channel: " + EventChanName(m_SourceChan) + "\r\n";
    t += "Destination event channel: " + EventChanName(m_DestChan) + "\r\n";
    t += StrFormat("Sliding window: %d\r\n", m_nWindow);
    t += StrFormat("Maximum coefficient of variation: %f\r\n", double(m_fMaxCV));
    // The limits logged are the ones typed in, in ms. Those estimated during a run stay in
    // m_nLimitLower and m_nLimitUpper and are not printed.
    if (m_bUseLimits) {
        t += "Use interval limits selected\r\n";
        t += m_bResetStats ? "\tReset rhythm statistics from local episodes\r\n"
                           : "\tDerive rhythm statistics from all episodes\r\n";
        t += StrFormat("\tAllowed S.D. multiple: %f\r\n", double(m_fSDMult));
        t += StrFormat("\tMinimum cycle count: %d\r\n", m_nMinCycles);
        t += "\tIinterval limit: \r\n" + StrFormat("\t\tmaximum: %f\r\n", double(m_fIntervalMax)) +
             StrFormat("\t\tminimum: %f\r\n", double(m_fIntervalMin));
    } else {
        t += "No interval limits selected\r\n";
    }
    if (m_bMergeGaps)
        t += "Merge gaps selected\r\n" + StrFormat("\tAllowed gap (mean multiple): %f\r\n", double(m_fAllowedGap));
    else
        t += "Not merging gaps\r\n";
    return t + "\r\n";
}

cRhythmIntervals CollectRhythmIntervals(const CDataDoc& doc, int chan, std::pair<int, int> region)
{
    cRhythmIntervals r;
    const CEventChan& c = *doc.GetEventChan(chan);
    r.i0 = c.FindEventAtOrAfter(region.first, 0);
    r.i1 = c.FindLastEventEndingBy(region.second, 0);
    // A single event in the region also ends here, since one event makes no interval. Callers see
    // this as a Count of 0.
    if (r.i0 < 0 || r.i1 <= r.i0) return r;   // no event at or after the start: no intervals
    const float dt = float(doc.GetSampleInterval());
    const int n = r.i1 - r.i0;
    r.intervals.resize(std::size_t(n));
    r.times.resize(std::size_t(n));
    for (int j = 0; j < n; ++j) {
        const int e = r.i0 + j + 1;
        // Measured from start to start, so event durations play no part. Starts at 100, 150 and
        // 210 with 0.5 ms samples give 25 and 30 ms.
        r.intervals[std::size_t(j)] = float(c.GetEventStart(e) - c.GetEventStart(e - 1)) * dt;
        r.times[std::size_t(j)] = float(doc.SampleToTime(c.GetEventStart(e)));
    }
    return r;
}

void CalcRollingStats(cRhythmIntervals& r, int w)
{
    const int n = r.Count();
    // Sized before the early return, so both vectors match the number of windows even when that is
    // 0.
    r.mean.assign(std::size_t(std::max(0, n - w)), 0.0f);
    r.cv.assign(r.mean.size(), 0.0f);
    if (w < 2 || n - w < 1) return;
    float sum = 0.0f;
    for (int j = 0; j < w; ++j) sum += r.intervals[std::size_t(j)];
    // Window j covers intervals j to j + w - 1. Stopping at n - w keeps the read of interval j + w
    // below inside the vector: 10 intervals with w = 4 give windows 0 to 5.
    for (int j = 0; j < n - w; ++j) {
        const float mean = sum / float(w);
        float ss = 0.0f;
        // The squares are summed anew for each window because the mean changes with it; only the
        // plain sum is carried along.
        for (int i = j; i < j + w; ++i) {
            const float d = r.intervals[std::size_t(i)] - mean;
            ss += d * d;
        }
        r.mean[std::size_t(j)] = mean;
        // The divisor w - 1 is why w must be at least 2. Intervals 10, 12 and 14 have mean 12 and
        // squares summing to 8, so the s.d. is 2 and the CV about 0.167.
        r.cv[std::size_t(j)] = std::sqrt(ss / float(w - 1)) / mean;
        // Slides the sum on by one interval: the next one enters and the oldest leaves.
        sum += r.intervals[std::size_t(j + w)] - r.intervals[std::size_t(j)];
    }
}

void FindRunsWithinLimits(const CEventChan& chan, int first, int last, int lower, int upper, int minCycles,
                          CEventChan& out)
{
    int count = 0, runStart = 0;
    // Each e stands for the interval that ends at it, so the first one examined lies between first
    // and first + 1.
    for (int e = std::max(first, 0) + 1; e <= last; ++e) {
        const int d = chan.GetEventStart(e) - chan.GetEventStart(e - 1);
        if (lower < d && d < upper) {
            if (count == 0) runStart = chan.GetEventStart(e - 1);
            ++count;
        } else {
            // Event e - 1 closed the last fitting interval. Starts 0, 10, 20, 30, 80 with limits 5
            // and 15 and a minimum of 3 give one event from 0 to 31; the end is one past the last
            // start.
            if (count >= minCycles)
                out.AddEvent(std::make_unique<CEventSK>(runStart, chan.GetEventStart(e - 1) + 1, 0.0f, 0, 0));
            count = 0;
        }
    }
    // No interval outside the limits closed this run, so it is tested here against its own fixed
    // minimum.
    if (count >= kLastRunCycles && last >= 0)
        out.AddEvent(std::make_unique<CEventSK>(runStart, chan.GetEventStart(last) + 1, 0.0f, 0, 0));
}

bool EstimateIntervalLimits(std::vector<int> v, float k, int& lower, int& upper)
{
    // The limits are left untouched, so a caller keeps the values it passed in.
    if (v.empty()) return false;
    // For an even number of intervals this picks the upper of the two middle values. The vector is
    // taken by value because the selection reorders it.
    const std::size_t half = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(half), v.end());
    const int med = v[half];
    int q1 = med;
    if (half > 0) {
        const std::size_t quarter = v.size() / 4;
        // The first selection left nothing above the median in the lower half, so the quartile can
        // be sought there alone.
        std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(quarter), v.begin() + std::ptrdiff_t(half));
        q1 = v[quarter];
    }
    // 1.4826 scales the distance from median to quartile to the s.d. of a normal distribution,
    // which outlying intervals hardly affect. For 8, 9, 10, 11, 12 the median is 10 and the
    // quartile 9; with k = 4 the limits are 4 and 16, so 5 to 15 pass.
    const float s = float(med - q1) * 1.4826f;
    upper = int(std::trunc(float(med) + k * s)) + 1;
    // Becomes negative when the spread is wide, and then no interval is too short.
    lower = int(std::trunc(float(med) - k * s));
    return true;
}

namespace {

// A problem that ends the run: a message when the user started it, a line of the report in a batch.
void Refuse(CDataDoc& doc, const CEventRhythmDetectSettings& s, const std::string& text)
{
    if (s.IsBatchMode())
        AppendProcessError(doc, s.GetBatchName(), text);
    else
        Host().MessageBox(text, MB_ICONINFORMATION);
}

// The source events a .. b that an episode [start, end) covers, a searched from `from`.
std::pair<int, int> EpisodeEvents(const CEventChan& src, int start, int end, int from)
{
    const int a = src.FindEventAtOrAfter(start, from);
    if (a < 0) return {-1, -1};
    int b = src.FindLastEventEndingBy(end, a);
    // An episode ends one sample after the start of its last event. A longer source event ends
    // later than that, so the search stops one event early and b is moved on by one.
    if (b >= 0 && src.GetEventDuration(b) > 1 && b + 1 < src.GetNumEvents()) ++b;
    return {a, b};
}

void AddIntervals(const CEventChan& src, int a, int b, std::vector<int>& out)
{
    // Adds nothing when b is not beyond a, which includes b = -1.
    for (int e = a + 1; e <= b; ++e) out.push_back(src.GetEventStart(e) - src.GetEventStart(e - 1));
}

void SearchWithinLimits(const CEventChan& src, CEventChan& work, CEventRhythmDetectSettings& s, double dt)
{
    // As 64-bit counts, clamped into int: a limit beyond any recording allows every interval.
    int lower = numerics::CountToInt(numerics::RoundToCount(float(s.m_fIntervalMin / dt)));
    int upper = numerics::CountToInt(numerics::RoundToCount(float(s.m_fIntervalMax / dt)));
    // Taken before the runs are added to work, so only the original episodes are used for learning
    // limits.
    const int episodes = work.GetNumEvents();
    std::vector<std::pair<int, int>> ab;
    for (int k = 0, from = 0; k < episodes; ++k) {
        ab.push_back(EpisodeEvents(src, work.GetEventStart(k), work.GetEventEnd(k), from));
        // The next search starts at the event found for this episode; an episode with no event
        // leaves the starting point alone.
        if (ab.back().first >= 0) from = ab.back().first;
    }
    // One pair of limits for the whole search, learnt from the intervals of the episodes together.
    // Otherwise the loop below learns a new pair at each episode.
    if (!s.m_bResetStats) {
        std::vector<int> all;
        for (const auto& [a, b] : ab)
            if (a >= 0) AddIntervals(src, a, b, all);
        EstimateIntervalLimits(all, s.m_fSDMult, lower, upper);   // none: the typed limits stay
    }
    CEventChan runs;
    // First source event of the stretch not yet searched, or -1 when there is none.
    int f = 0;
    for (int k = 0; k < episodes; ++k) {
        const auto [a, b] = ab[std::size_t(k)];
        if (a < 0) continue;
        // The limits learnt from an episode apply to the stretch before it. If it has no
        // intervals, the previous limits carry on.
        if (s.m_bResetStats) {
            std::vector<int> mine;
            AddIntervals(src, a, b, mine);
            EstimateIntervalLimits(mine, s.m_fSDMult, lower, upper);
        }
        if (f >= 0) FindRunsWithinLimits(src, f, a, lower, upper, s.m_nMinCycles, runs);
        // Continues after the episode's last event, so the intervals inside the episode are not
        // searched.
        f = b >= 0 ? src.FindEventAtOrAfter(src.GetEventEnd(b), b) : -1;
    }
    // The stretch after the last episode, searched with whichever limits were set last.
    if (f >= 0) FindRunsWithinLimits(src, f, src.GetNumEvents() - 1, lower, upper, s.m_nMinCycles, runs);
    for (int i = 0; i < runs.GetNumEvents(); ++i)
        work.AddEvent(std::make_unique<CEventSK>(runs.GetEventStart(i), runs.GetEventEnd(i), 0.0f, 0, 0));
    // With statistics reset per episode, these are the last pair learnt.
    s.m_nLimitLower = lower;
    s.m_nLimitUpper = upper;
}

void MergeGaps(const CEventChan& src, CEventChan& work, const CEventRhythmDetectSettings& s, double dt)
{
    // Going backwards lets merges chain: an episode that has absorbed its successor can itself be
    // absorbed in the next step, and deleting k leaves the lower indices valid.
    for (int k = work.GetNumEvents() - 1; k >= 1; --k) {
        const int prevEnd = work.GetEventEnd(k - 1);
        const int e = src.FindLastEventEndingBy(prevEnd, 0);
        // The mean of the W intervals that end at event e, or of those there are before it.
        const int from = std::max(0, e - s.m_nWindow);
        double mean = 0.0;
        // The intervals between from and e add up to the difference of the two starts, so no loop
        // is needed. With no interval before e the mean stays 0, and only a gap of 0 or less
        // closes.
        if (e > from) mean = double(src.GetEventStart(e) - src.GetEventStart(from)) / double(e - from) * dt;
        const double gap = double(work.GetEventStart(k) - prevEnd) * dt;
        // With a mean interval of 20 ms and an allowed gap of 3, gaps up to 60 ms are closed.
        if (gap <= double(s.m_fAllowedGap) * mean) {
            work.SetEventEnd(k - 1, work.GetEventEnd(k));
            work.DeleteEvent(k);
        }
    }
}

}   // namespace

bool AnalyseRhythmEvents(CDataDoc& doc, CEventRhythmDetectSettings& s)
{
    const int source = s.GetSourceChan(), dest = s.GetDestChan();
    if (source < 0 || source >= kMaxEventChans || dest < 0 || dest >= kMaxEventChans) return false;
    const CEventChan& src = *doc.GetEventChan(source);
    if (src.GetNumEvents() == 0) {
        Refuse(doc, s, kRhythmNoEventsText);
        return false;
    }
    CEventChan& chan = *doc.GetEventChan(dest);
    if (chan.IsLocked()) return false;
    const int w = s.m_nWindow;
    cRhythmIntervals r = CollectRhythmIntervals(doc, source, AnalysisRegionIn(doc, s));
    const int n = r.Count();
    // A window of 20 needs 40 intervals, hence 41 events, and then gives 20 rolling values.
    if (w < 2 || n < 2 * w) {
        Refuse(doc, s, StrFormat(kRhythmTooFewIntervalsText, 2 * w));
        return false;
    }
    CalcRollingStats(r, w);
    CEventChan work;
    bool open = false;
    int openStart = 0;
    for (int j = 0; j < n - w; ++j) {
        if (r.cv[std::size_t(j)] < s.m_fMaxCV) {
            if (!open) openStart = src.GetEventStart(r.i0 + j);
            open = true;
        } else if (open) {
            // The last regular window was j - 1, whose final interval ends at event i0 + j + w -
            // 1. With w = 3 and windows 0 and 1 regular, the episode runs from event i0 to i0 + 4.
            work.AddEvent(std::make_unique<CEventSK>(openStart, src.GetEventStart(r.i0 + j + w - 1) + 1, 0.0f, 0, 0));
            open = false;
        }
    }
    if (open) work.AddEvent(std::make_unique<CEventSK>(openStart, src.GetEventStart(r.i1) + 1, 0.0f, 0, 0));
    // Neighbouring windows share intervals, so two runs parted by a few irregular windows can
    // overlap.
    MergeOverlappingEvents(work);
    const double dt = doc.GetSampleInterval();
    // Runs added within the limits must be in place before gaps are closed, so that the gaps
    // around them can close too.
    if (s.m_bUseLimits) SearchWithinLimits(src, work, s, dt);
    if (s.m_bMergeGaps) MergeGaps(src, work, s, dt);

    // The source events are not read after this point. Deleting earlier would destroy the input if
    // source and destination were the same channel.
    chan.DeleteAllEvents();
    std::vector<std::unique_ptr<CEventSK>> made;
    for (int i = 0; i < work.GetNumEvents(); ++i)
        made.push_back(std::make_unique<CEventSK>(work.GetEventStart(i), work.GetEventEnd(i), 0.0f, 0, 0));
    chan.AddEvents(std::move(made));
    chan.SetType(kDetectionTypeRhythmEvents);
    chan.SetEdited(0);
    chan.SetName("Rhythm in events");
    std::string description = s.GetDestDescription();
    // The parameters are added to the description only on request; the history entry below is
    // written either way.
    if (s.m_AppendParams)
        description += StrFormat("Rolling count %d\r\nMax coeff var %f\r\n\r\n", w, double(s.m_fMaxCV));
    chan.SetDescription(description);
    // Must precede GetLogHeader, whose region text uses this document.
    s.m_pLogDoc = &doc;
    doc.AppendHistory(s.GetLogHeader());
    doc.OnEventChansChanged();
    return true;
}

void RegisterEventRhythmClasses(CSettingsRegistry& registry)
{
    // Registers the settings class first, then the operation row that runs AnalyseRhythmEvents
    // with settings of that class.
    registry.Add<CEventRhythmDetectSettings>();
    CEventOperationTable::Instance().Register<CEventRhythmDetectSettings>(
        EEventOpRow::RhythmDetect,
        [](CDataDoc& doc, CEventRhythmDetectSettings& s) { return AnalyseRhythmEvents(doc, s); });
}
