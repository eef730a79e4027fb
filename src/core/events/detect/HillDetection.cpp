/*
 * Finds hills in a trace: peaks that stand high enough above a trough on either side.
 * SearchHillPeaksAndTroughs supplies the turning points, MergeFoothills joins those parted by
 * small dips, and MakeHillEvents filters the hills and sets their start and end. The stages share
 * one layout: peak i lies between troughs i and i + 1, and the merged lists hold indices into the
 * original ones. AnalyseHill runs the stages and fills an event channel; ComputeHills returns the
 * result without touching one. Thresholds taken from the spread of the peaks must be set before
 * merging.
 */
#include "events/detect/HillDetection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "events/edit/EventOperationRunner.h"
#include "numerics/Rounding.h"
#include "numerics/Statistics.h"
#include "platform/Archive.h"
#include "platform/Host.h"

const char* const kHillNoPeaksText = "There are no peaks surrounded by troughs in the data.";
const char* const kHillOutOfMemoryText = "Out of memory.\nReduce the length of the analysis window.";

namespace {
constexpr int kDetectionTypeHill = 10;
constexpr int kSearchProgressSamples = 100000;
constexpr int kEventProgressHills = 100;
}   // namespace

CEventHillAnalysisSettings::CEventHillAnalysisSettings()
{
    m_BatchName = "Hill-valley analysis";
    // Replaces the whole-file default of the base class.
    m_nAnalysisRgn = kVisibleScreen;
    m_HasSource = false;
    m_HasParentTrace = true;
    m_NeedParentTrace = true;
    m_HasAppendParams = true;
    m_AllowSameSourceDest = true;
    m_ParentTrace = 0;
}

void CEventHillAnalysisSettings::Serialize(CArchive& ar)
{
    CEventWndBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(2) << m_fUpPct << m_fDownPct << m_fMergeFoothills << m_fExcludeMolehills << m_fAbsThresh
           << m_fMinDur << m_fMaxDur << m_fMergeSDMult << m_fMolehillSDMult << m_fAbsSDMult
           << std::int32_t(m_bMergeUseSD) << std::int32_t(m_bMolehillUseSD) << std::int32_t(m_bAbsUseSD)
           << std::int32_t(m_nMeasureFrom) << std::int32_t(m_bPlusMedian) << std::int32_t(m_bRobust);
        return;
    }
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    // The order must match that of the writes above.
    for (float* f : {&m_fUpPct, &m_fDownPct, &m_fMergeFoothills, &m_fExcludeMolehills, &m_fAbsThresh, &m_fMinDur,
                     &m_fMaxDur, &m_fMergeSDMult, &m_fMolehillSDMult, &m_fAbsSDMult})
        *f = ar.Get<float>();
    m_bMergeUseSD = ar.Get<std::int32_t>() != 0;
    m_bMolehillUseSD = ar.Get<std::int32_t>() != 0;
    m_bAbsUseSD = ar.Get<std::int32_t>() != 0;
    m_nMeasureFrom = ar.Get<std::int32_t>() == kEdges ? kEdges : kCentre;
    // Version 1 blocks end before these two flags; both are switched on, whatever the object held
    // before.
    if (version < 2) {
        m_bPlusMedian = m_bRobust = 1;
        return;
    }
    m_bPlusMedian = ar.Get<std::int32_t>() != 0;
    m_bRobust = ar.Get<std::int32_t>() != 0;
}

std::string CEventHillAnalysisSettings::GetLogHeader() const
{
    const char* robust = m_bRobust ? "robust" : "";
    // The threshold itself is printed in either case; this adds the multiplier it came from when
    // its s.d. option is on.
    const auto usedSD = [robust](int on, float mult) {
        return on ? StrFormat("\t\tused %s s.d. x = %lf\r\n", robust, double(mult)) : std::string();
    };
    std::string t = CBatchBaseSettings::GetLogHeader() + GetRegionLogText(m_pLogDoc);
    t += StrFormat("Parent trace: %d\r\n", m_ParentTrace + 1);
    t += "Destination event channel: " + EventChanName(m_DestChan) + "\r\n";
    t += "Threshold %:\r\n" + StrFormat("\tup = %lf\r\n", double(m_fUpPct)) +
         StrFormat("\tdown = %lf\r\n", double(m_fDownPct)) + "\tmeasure from " +
         (m_nMeasureFrom == kEdges ? "edges" : "centre") + "\r\n";
    t += "Height filter:\r\n" + StrFormat("\tmerge foothills trough peak = %lf\r\n", double(m_fMergeFoothills)) +
         usedSD(m_bMergeUseSD, m_fMergeSDMult) +
         StrFormat("\texclude molehills trough peak = %lf\r\n", double(m_fExcludeMolehills)) +
         usedSD(m_bMolehillUseSD, m_fMolehillSDMult) + StrFormat("\tabsolute peak = %lf\r\n", double(m_fAbsThresh)) +
         usedSD(m_bAbsUseSD, m_fAbsSDMult);
    if (m_bPlusMedian) t += StrFormat("\t\tadd %s to s.d. x mult\r\n", m_bRobust ? "median" : "mean");
    t += "Duration filter:\r\n" + StrFormat("\tminimum duration = %lf\r\n", double(m_fMinDur)) +
         StrFormat("\tmaximum duration = %lf\r\n", double(m_fMaxDur)) + "\r\n";
    return t;
}

std::string CEventHillAnalysisSettings::GetParamText() const
{
    return StrFormat("Direction: %s\r\nSlope thresh %%: up = %.1f, down = %.1f\r\nFrom: %s\r\nTime filter: min dur "
                     "%.2f, max dur = %.2f\r\nAmp filter: merge foothills %.3f, exclude molehills %.3f, abs %.3f\r\n",
                     "peaks", double(m_fUpPct), double(m_fDownPct), m_nMeasureFrom == kEdges ? "edge" : "centre",
                     double(m_fMinDur), double(m_fMaxDur), double(m_fMergeFoothills), double(m_fExcludeMolehills),
                     double(m_fAbsThresh));
}

// True means that peaks and troughs were found but no peak has a trough on both sides. False
// covers success, a search that found no peaks or no troughs, and lack of memory, so a caller must
// look at peaks to know whether there is anything to use.
bool SearchHillPeaksAndTroughs(ISampleReader& doc, int trace, int first, int end, TurningPoints& peaks,
                               TurningPoints& troughs, IProgress* progress)
{
    // Reading the region's last sample ends the search before it is compared: it confirms nothing.
    try {
        FindPeaksAndTroughs(doc, trace, peaks, troughs, first, std::max(first, end - 1), false, progress);
    } catch (const std::bad_alloc&) {
        // Half-filled lists would break the alternation that later stages index by. The user is
        // told here, and the false result keeps AnalyseHill from adding its own message.
        peaks.clear();
        troughs.clear();
        Host().MessageBox(kHillOutOfMemoryText, MB_ICONERROR);
        return false;
    }
    if (peaks.empty() || troughs.empty()) {
        peaks.clear();   // a peak without troughs is not surrounded by any
        return false;
    }
    // Peaks and troughs alternate: dropping a leading and a trailing peak leaves T0 < P0 < ... < Tn.
    if (peaks.front().first < troughs.front().first) peaks.erase(peaks.begin());
    // Peaks at 5, 20 and 40 with troughs at 10 and 30 leave only the peak at 20. The erase above
    // may have emptied the list, hence the test before back().
    if (!peaks.empty() && peaks.back().first > troughs.back().first) peaks.pop_back();
    return peaks.empty();
}

// Walks once from left to right with i as the current peak and t as the current trough, and
// accepts a side when its height is at least m. With m = 2, peaks 5, 6 and troughs 0, 4, 1, the
// first peak stands only 1 above the trough 4, so the walk goes on to peak 6 and trough 1. The
// result is peak index 1 between trough indices 0 and 2.
void MergeFoothills(const TurningPoints& peaks, const TurningPoints& troughs, float m, std::vector<int>& hillPeaks,
                    std::vector<int>& hillTroughs)
{
    hillPeaks.clear();
    hillTroughs.clear();
    const int n = int(peaks.size());
    // The walk reads T(n), so it needs one more trough than there are peaks.
    if (n == 0 || int(troughs.size()) < n + 1) return;
    const auto P = [&](int i) { return peaks[std::size_t(i)].second; };
    const auto T = [&](int j) { return troughs[std::size_t(j)].second; };
    int i = 0, t = 0;
    bool ran = false;
    while (i < n && !ran) {
        // Left side: a side lower than m moves on to the next peak, keeping the lower trough.
        while (m > P(i) - T(t)) {
            ++i;
            // This may come before the end test because T(n) exists. With m = 2, troughs 3, 2 and
            // peaks 4, 8, the rise from 3 to 4 is too small, so the left trough becomes the 2 in
            // front of peak 8.
            if (T(t) > T(i)) t = i;
            if (i == n) {
                ran = true;
                break;
            }
        }
        if (ran) break;
        // Except for the first, this trough also closes the hill before it, and it may be lower
        // than the one at which that hill's right side was accepted.
        hillTroughs.push_back(t);
        t = i + 1;
        // Right side: a side lower than m takes in the next trough, keeping the higher peak.
        while (m > P(i) - T(t)) {
            ++t;
            // This test must come before the next comparison, which would otherwise read P(n),
            // past the last peak.
            if (t == n + 1) {
                ran = true;
                break;
            }
            // Peak t - 1 is the one just passed, between troughs t - 1 and t.
            if (P(t - 1) > P(i)) i = t - 1;
        }
        if (ran) break;
        hillPeaks.push_back(i);
        // Trough t is kept as the first candidate for the left side of the next hill, whose first
        // peak has the same index.
        i = t;
    }
    // Closes the last hill when the walk used up the peaks. If it ran out on a right side instead,
    // t is n + 1 and the left trough of the unfinished hill already does this.
    if (t <= n && !hillPeaks.empty() && P(hillPeaks.back()) - T(t) >= m) hillTroughs.push_back(t);
    // Keeps one more trough than peaks, as users of the lists read hillTroughs[k + 1] for hill k.
    if (!hillPeaks.empty() && hillPeaks.size() == hillTroughs.size()) hillPeaks.pop_back();
}

// Returns half-open sample ranges, one for each hill that passes the height and duration filters.
// durations is filled before the duration filter is applied, so it can hold more entries than the
// result; hills that fail a height filter appear in neither.
std::vector<std::pair<int, int>> MakeHillEvents(ISampleReader& doc, int trace, const CEventHillAnalysisSettings& s,
                                                const TurningPoints& peaks, const TurningPoints& troughs,
                                                const std::vector<int>& hillPeaks, const std::vector<int>& hillTroughs,
                                                std::vector<float>& durations, IProgress* progress)
{
    durations.clear();
    std::vector<std::pair<int, int>> events;
    const double dt64 = doc.GetSampleInterval();
    const float dt32 = float(dt64);
    const int minLen = numerics::RoundFloatToInt(s.m_fMinDur / dt32);
    const int maxLen = s.m_fMaxDur > 2147483547.0 / dt64 ? INT_MAX : numerics::RoundToInt(s.m_fMaxDur / dt64);
    // The inner min stops the unsigned subtraction from wrapping when there are no troughs.
    const std::size_t hills =
        std::min(hillPeaks.size(), hillTroughs.size() - std::min<std::size_t>(hillTroughs.size(), 1));
    std::vector<float> buf;
    const auto read = [&](int from, int to) {   // samples from .. to, inclusive
        buf.resize(std::size_t(to - from + 1));
        doc.ReadSamples(trace, from, to - from + 1, buf.data());
    };
    for (std::size_t k = 0; k < hills; ++k) {
        const auto [p, vp] = peaks[std::size_t(hillPeaks[k])];
        const auto [l, vl] = troughs[std::size_t(hillTroughs[k])];
        const auto [r, vr] = troughs[std::size_t(hillTroughs[k + 1])];
        // Each side is scaled from its own trough: a trough of 2, a peak of 10 and 25 % give a
        // level of 4.
        const float up = (vp - vl) * s.m_fUpPct / 100.0f + vl;
        const float down = (vp - vr) * s.m_fDownPct / 100.0f + vr;
        if (s.m_fAbsThresh > vp) continue;
        // Both sides must reach the limit, and a side equal to it passes.
        if (s.m_fExcludeMolehills > vp - vl || s.m_fExcludeMolehills > vp - vr) continue;
        int start, end;
        // At exactly 100 or 0 % the edge is the peak or the trough itself, so no samples need to
        // be read.
        if (s.m_fUpPct == 100.0f) {
            start = p;
        } else if (s.m_fUpPct == 0.0f) {
            start = l;
        } else {
            read(l, p);
            const int last = p - l;
            // The two modes differ when the flank has a dip. For samples 0, 5, 1, 4, 8 from
            // position 100 and a level of 2, searching from the edge starts the event at 101, the
            // first value above the level. Searching back from the peak stops at the 1 and starts
            // it at 103.
            if (s.m_nMeasureFrom == CEventHillAnalysisSettings::kEdges) {
                start = p;
                for (int j = 0; j <= last; ++j)
                    if (buf[std::size_t(j)] > up) {
                        start = l + j;
                        break;
                    }
            } else {
                start = l - 1;
                for (int j = last; j >= 0; --j)
                    if (buf[std::size_t(j)] < up) {
                        start = l + j + 1;
                        break;
                    }
            }
        }
        if (s.m_fDownPct == 100.0f) {
            end = p + 1;
        } else if (s.m_fDownPct == 0.0f) {
            end = r + 1;
        } else {
            read(p, r);
            const int last = r - p;
            if (s.m_nMeasureFrom == CEventHillAnalysisSettings::kEdges) {
                end = p + 1;
                // Searches inwards from the right trough; the last sample above the level belongs
                // to the event, so the exclusive end is one past it.
                for (int j = last; j >= 0; --j)
                    if (buf[std::size_t(j)] > down) {
                        end = p + j + 1;
                        break;
                    }
            } else {
                end = r + 1;
                for (int j = 0; j <= last; ++j)
                    if (buf[std::size_t(j)] < down) {
                        // The first sample below the level is left out, because end is exclusive.
                        end = p + j;
                        break;
                    }
            }
        }
        // Recorded before the length test, so that the durations show what the filter rejects too.
        durations.push_back(float(end - start) * dt32);
        if (end - start < minLen || end - start > maxLen) continue;
        events.emplace_back(start, end);
        if (progress && k % kEventProgressHills == 0) {
            progress->SetPos(std::int64_t(k));
            // Cancelling keeps the events made so far.
            if (progress->Cancelled()) break;
        }
    }
    return events;
}

namespace {

// Maximum, minimum, mean, s.d., median and robust s.d. of values (not empty).
std::array<float, 6> SixStats(const std::vector<float>& v)
{
    const double n = double(v.size());
    double sum = 0.0;
    for (float x : v) sum += x;
    const double mean = sum / n;
    double sd = 0.0, sd2 = 0.0;
    for (float x : v) {
        const double d = x - mean;
        sd += d;
        sd2 += d * d;
    }
    // sd holds the plain sum of the deviations, which is zero but for rounding; subtracting its
    // square over n corrects for that. Dividing by n - 1 gives the sample variance, and a single
    // value gets 0 instead of a division by zero.
    const double variance = v.size() > 1 ? (sd2 - sd * sd / n) / (n - 1.0) : 0.0;
    const numerics::MedianSpread m = numerics::MedianAndMAD(std::span<const float>(v));
    // The order of these six must match the index constants of cHillStats. The factor 1.4826
    // scales the median absolute deviation to the s.d. of normal data. For 1, 2, 3, 4, 10 the
    // median is 3 and the deviation 1, giving about 1.48, where the ordinary s.d. is about 3.54.
    return {*std::max_element(v.begin(), v.end()),
            *std::min_element(v.begin(), v.end()),
            float(mean),
            std::sqrt(float(variance)),
            float(m.median),
            float(1.4826 * m.spread)};
}

}   // namespace

cHillStats PeakStatsOf(const TurningPoints& peaks, const TurningPoints& troughs)
{
    cHillStats st;
    st.count = int(peaks.size());
    // The count is set even so, but valid stays unset and ApplySDThresholds then changes nothing.
    if (peaks.empty() || troughs.size() < peaks.size() + 1) return st;
    std::vector<float> abs, slope;
    abs.reserve(peaks.size());
    slope.reserve(peaks.size());
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const float p = peaks[i].second;
        abs.push_back(p);
        // The smaller of the two sides counts: a peak of 10 between troughs of 2 and 7 gives 3.
        slope.push_back(std::min(p - troughs[i].second, p - troughs[i + 1].second));
    }
    st.abs = SixStats(abs);
    st.slope = SixStats(slope);
    st.valid = true;
    return st;
}

cHillStats CollectPeakStats(ISampleReader& doc, int trace, int first, int end, IProgress* progress)
{
    TurningPoints peaks, troughs;
    // The result can be ignored, because PeakStatsOf copes with empty lists.
    SearchHillPeaksAndTroughs(doc, trace, first, end, peaks, troughs, progress);
    return PeakStatsOf(peaks, troughs);
}

// Overwrites the thresholds themselves, so later stages and the history text use the computed
// values. Merging and molehills take the statistics of the side heights, the absolute threshold
// those of the peak values.
void ApplySDThresholds(CEventHillAnalysisSettings& s, const cHillStats& st)
{
    if (!st.valid) return;
    using H = cHillStats;
    const auto level = [&s](const std::array<float, 6>& set, float mult) {
        const float spread = s.m_bRobust ? set[H::kRobustSD] : set[H::kSD];
        const float centre = s.m_bPlusMedian ? (s.m_bRobust ? set[H::kMedian] : set[H::kMean]) : 0.0f;
        // A multiplier of 3, a spread of 0.5 and a centre of 1 give 2.5, or 1.5 when the centre is
        // not added.
        return mult * spread + centre;
    };
    if (s.m_bMergeUseSD) s.m_fMergeFoothills = level(st.slope, s.m_fMergeSDMult);
    if (s.m_bMolehillUseSD) s.m_fExcludeMolehills = level(st.slope, s.m_fMolehillSDMult);
    if (s.m_bAbsUseSD) s.m_fAbsThresh = level(st.abs, s.m_fAbsSDMult);
}

// Uses the thresholds as they stand in s, so ApplySDThresholds must have run first if they are to
// follow the data. On an early return the turning points found so far are still in the result.
cHillResult ComputeHills(ISampleReader& doc, int trace, int first, int end, const CEventHillAnalysisSettings& s)
{
    cHillResult r;
    SearchHillPeaksAndTroughs(doc, trace, first, end, r.peaks, r.troughs, nullptr);
    if (r.peaks.empty()) return r;
    std::vector<int> hp, ht;
    MergeFoothills(r.peaks, r.troughs, s.m_fMergeFoothills, hp, ht);
    if (hp.empty() || ht.empty()) return r;
    // The outline alternates trough and peak positions, and the last trough is added after the
    // loop: two hills give five points. It shows the merged hills, including those that
    // MakeHillEvents filters out.
    for (std::size_t k = 0; k < hp.size(); ++k) {
        r.outline.push_back(r.troughs[std::size_t(ht[k])].first);
        r.outline.push_back(r.peaks[std::size_t(hp[k])].first);
    }
    r.outline.push_back(r.troughs[std::size_t(ht.back())].first);
    r.events = MakeHillEvents(doc, trace, s, r.peaks, r.troughs, hp, ht, r.durations, nullptr);
    return r;
}

// Returns true once hills are left after merging, even if the filters then reject all of them and
// the channel stays empty. When no hill is left it returns false, but the channel has been cleared
// by then; only the checks at the top leave it untouched.
bool AnalyseHill(CDataDoc& doc, CEventHillAnalysisSettings& s)
{
    const int dest = s.GetDestChan(), trace = s.GetParentTrace();
    if (dest < 0 || dest >= kMaxEventChans || trace < 0 || trace >= doc.GetNumTraces()) return false;
    CEventChan& chan = *doc.GetEventChan(dest);
    if (chan.IsLocked()) return false;
    const auto [first, end] = AnalysisRegionIn(doc, s);
    TurningPoints peaks, troughs;
    bool shown = false;
    {
        std::unique_ptr<IProgress> progress;
        if (end - first > kSearchProgressSamples) {
            progress = Host().BeginProgress("Searching for peaks and troughs", true);
            progress->SetRange(first, end);
            progress->SetText("Searching for peaks and troughs\nClick Cancel to truncate analysis.");
        }
        // The search stands first in the condition so that it runs in batch mode too, where only
        // the message is held back.
        shown = SearchHillPeaksAndTroughs(doc, trace, first, end, peaks, troughs, progress.get()) && !s.IsBatchMode();
        if (shown) Host().MessageBox(kHillNoPeaksText, MB_ICONERROR);
    }
    // Each file of a batch takes its thresholds from its own peaks.
    if (s.IsBatchMode() && s.IsAnySDThreshold()) ApplySDThresholds(s, PeakStatsOf(peaks, troughs));
    std::vector<int> hp, ht;
    if (!peaks.empty()) MergeFoothills(peaks, troughs, s.m_fMergeFoothills, hp, ht);
    // The channel holds this run's result alone: reset here, filled below when hills are found.
    chan.DeleteAllEvents();
    chan.SetType(0);
    chan.SetParentTrace(-1);
    chan.SetEdited(0);
    chan.SetName("");
    chan.SetDescription("");
    if (hp.empty() || ht.empty()) {
        // A batch shows no message box: its report names the file.
        if (s.IsBatchMode()) AppendProcessError(doc, s.GetBatchName(), kHillNoPeaksText);
        doc.OnEventChansChanged();
        return false;
    }
    std::vector<float> durations;
    std::vector<std::pair<int, int>> events;
    {
        std::unique_ptr<IProgress> progress;
        if (hp.size() > std::size_t(kEventProgressHills)) {
            progress = Host().BeginProgress("Filtering peaks and troughs", true);
            progress->SetRange(0, std::int64_t(hp.size()));
            progress->SetText("Filtering peaks and troughs\nClick Cancel to truncate analysis.");
        }
        events = MakeHillEvents(doc, trace, s, peaks, troughs, hp, ht, durations, progress.get());
    }
    // Set only now, so a run without hills leaves type 0 and no parent trace.
    chan.SetType(kDetectionTypeHill);
    chan.SetParentTrace(trace);
    chan.SetName("Hill analysis");
    // GetLogHeader below takes the view times from this document.
    s.m_pLogDoc = &doc;
    chan.SetDescription(s.m_AppendParams ? s.GetDestDescription() + "\r\n" + s.GetParamText() : s.GetDestDescription());
    std::vector<std::unique_ptr<CEventSK>> made;
    made.reserve(events.size());
    for (const auto& [a, b] : events) made.push_back(std::make_unique<CEventSK>(a, b, 0.0f, 0, 0));
    chan.AddEvents(std::move(made));
    doc.AppendHistory(s.GetLogHeader());
    doc.OnEventChansChanged();
    return true;
}

void RegisterEventHillClasses(CSettingsRegistry& registry)
{
    registry.Add<CEventHillAnalysisSettings>();
    // Ties the settings type to its row in the operation table, so that running that row calls
    // AnalyseHill.
    CEventOperationTable::Instance().Register<CEventHillAnalysisSettings>(
        EEventOpRow::HillAnalysis, [](CDataDoc& doc, CEventHillAnalysisSettings& s) { return AnalyseHill(doc, s); });
}
