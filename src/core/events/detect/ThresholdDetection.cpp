#include "events/detect/ThresholdDetection.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>

#include "app/FileUtils.h"
#include "app/NumberLists.h"
#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "doc/TraceSearch.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/edit/EventOperationRunner.h"
#include "numerics/ProcessErrors.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

const char* const kThresholdTooManyStatsText =
    "You are attempting to collect stats from > %d samples. Truncating to %d samples.";
const char* const kThresholdChannelsPastEndText =
    "Apply to all needs one event channel per trace: %d channels from channel %s run past the last channel (%d).";

namespace {

constexpr int kDetectionTypeThreshold = 4;
constexpr int kScanRun =
    131072;   // samples of one trace read at a time: half a megabyte, read faster than smaller runs
constexpr std::int64_t kProgressSamples = 4000000;   // scans longer than this (over all traces) show progress

// A notice of the statistics: a message box interactively, a process-error line in batch mode.
void TellStatsProblem(const CDataDoc& doc, const CEventThresholdSettings& s, const std::string& text)
{
    if (s.IsBatchMode())
        numerics::ProcessErrorText() += text;
    else
        Host().MessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    (void)doc;
}

void UseUserTimeStretch(const CDataDoc& doc, CEventThresholdSettings& s)
{
    s.m_nStatsFirst = doc.TimeToSample(s.m_dStatsStart);
    s.m_nStatsCount = doc.TimeToSample(s.m_dStatsEnd - s.m_dStatsStart);
}

// The view window the analysis region's "visible screen" means in doc: the active main view's, else
// the first view's, else none (the document's stored display times are taken).
std::pair<int, int> RegionOf(const CDataDoc& doc, CEventThresholdSettings& s)
{
    std::pair<double, double> w = doc.GetActiveViewTimeRange();
    if (!doc.GetActiveMainView()) w = doc.GetFirstViewTimeRange();
    const bool haveView = doc.GetActiveMainView() || !(w.first == -1.0 && w.second == -1.0);
    return s.GetAnalysisRgnSamples(&doc, haveView ? &w : nullptr);
}

// Scans [region) of the traces, one scan each, reading each stretch once for all of them. False when
// the user cancelled.
bool ScanTraces(CDataDoc& doc, const std::vector<int>& traces, std::pair<int, int> region,
                std::vector<CThresholdScan>& scans)
{
    const int first = region.first, end = region.second;
    std::unique_ptr<IProgress> progress;
    if (std::int64_t(end - first) * std::int64_t(traces.size()) > kProgressSamples) {
        progress = Host().BeginProgress("Threshold", true);
        progress->SetRange(first, end);
    }
    using Clock = std::chrono::steady_clock;
    Clock::time_point polled = Clock::now();
    std::vector<float> buf;
    for (int p = first; p < end;) {
        // Several traces of interleaved samples: each cache block is read once and every trace
        // scanned from it. Otherwise runs of each trace, straight from the file where the format
        // stores traces apart.
        const int block = traces.size() > 1 && !doc.StoresTracesApart() ? doc.HoldBlockAt(p) : INT_MIN;
        int n;
        if (block != INT_MIN) {
            n = int(std::min<std::int64_t>(end, std::int64_t(block) + kCacheBlockSize) - p);
            for (std::size_t i = 0; i < traces.size(); ++i) scans[i].Feed(doc.CachedRow(traces[i]) + (p - block), n, p);
        } else {
            n = std::min(end - p, kScanRun);
            buf.resize(std::size_t(n));
            for (std::size_t i = 0; i < traces.size(); ++i) {
                doc.ReadSamples(traces[i], p, n, buf.data());
                scans[i].Feed(buf.data(), n, p);
            }
        }
        p += n;
        if (progress && Clock::now() - polled >= std::chrono::milliseconds(30)) {
            polled = Clock::now();
            progress->SetPos(p);
            if (progress->Cancelled()) return false;
        }
    }
    for (CThresholdScan& scan : scans) scan.Finish(end);
    return true;
}

// The channel emptied (all, or what touches the region), typed and given the events of one scan,
// then merged over short gaps and filtered by duration.
void WriteThresholdEvents(CDataDoc& doc, const CEventThresholdSettings& s, int trace, CEventChan& chan,
                          std::pair<int, int> region, const std::vector<std::pair<int, int>>& events)
{
    if (s.m_bOnlyClear)
        chan.DeleteEventsInRange(region.first, region.second);
    else
        chan.DeleteAllEvents();
    chan.SetType(kDetectionTypeThreshold);
    chan.SetParentTrace(trace);
    chan.SetEdited(0);
    std::vector<std::unique_ptr<CEventSK>> add;
    add.reserve(events.size());
    for (const auto& [start, end] : events) add.push_back(std::make_unique<CEventSK>(start, end, -1.0f, 0, 0));
    chan.AddEvents(std::move(add));
    // The time boxes accept durations beyond any sample count: those saturate rather than wrap.
    const auto samples = [&doc](float ms) {
        return numerics::CountToInt(numerics::RoundToCount(ms / doc.GetSampleInterval()));
    };
    chan.MergeOverlapping(samples(s.m_fMinOff), samples(s.m_fMinOn), samples(s.m_fMaxOn));
}

// Statistics and levels for trace, before it is scanned.
void PrepareLevels(CDataDoc& doc, CEventThresholdSettings& s, int trace)
{
    if (s.m_nThreshSource == CEventThresholdSettings::kUserValue) return;
    if (trace != s.m_ParentTrace || s.IsBatchMode() || trace != s.m_nStatsTrace) FindStatsRegion(doc, s, trace);
    CalcThresholds(doc, s, trace);
}

}   // namespace

// ---------------------------------------------------------------------------------------------------
// Statistics

std::pair<double, double> GetVisibleTimeRange(const CDataDoc& doc)
{
    if (doc.GetActiveMainView()) return doc.GetActiveViewTimeRange();
    return {doc.GetDisplayStartTime(), doc.GetDisplayEndTime()};
}

void FindStatsRegion(CDataDoc& doc, CEventThresholdSettings& s, int trace)
{
    using S = CEventThresholdSettings;
    s.InvalidateStats();
    s.m_nStatsTrace = trace;
    switch (s.m_nStatsSource) {
    case S::kStatsWholeFile:
        s.m_nStatsFirst = 0;
        s.m_nStatsCount = doc.GetNumSamples(0);
        return;
    case S::kStatsVisible: {
        const auto [t0, t1] = GetVisibleTimeRange(doc);
        s.m_nStatsFirst = doc.TimeToSample(t0);
        s.m_nStatsCount = doc.TimeToSample(t1) - s.m_nStatsFirst;
        return;
    }
    case S::kStatsUserTime: UseUserTimeStretch(doc, s); return;
    case S::kStatsTagged: {
        const std::string fileName = GetPathFileName(doc.GetPathName());
        int ch = std::clamp(s.m_nTagChan, 0, kMaxEventChans - 1);
        if (doc.GetNumEvents(ch) == 0) {
            int alt = -1;
            for (int c = 0; c < kMaxEventChans && alt < 0; ++c)
                if (doc.GetNumEvents(c) > 0) alt = c;
            if (alt < 0) {
                UseUserTimeStretch(doc, s);
                TellStatsProblem(
                    doc, s,
                    StrFormat("%s\r\n\t%s: Attempted to calculate statistics from an event channel with no "
                              "events. 'User time' used instead.\r\n",
                              fileName.c_str(), s.GetBatchName().c_str()));
                if (!s.IsBatchMode()) s.m_nStatsSource = S::kStatsUserTime;
                return;
            }
            TellStatsProblem(doc, s,
                             StrFormat("There are no events in channel %s, using channel %s instead.\r\n",
                                       EventChanLabel(ch).c_str(), EventChanLabel(alt).c_str()));
            s.m_nTagChan = ch = alt;
        }
        const CEventChan& chan = *doc.GetEventChan(ch);
        int found = -1;
        for (int i = 0; i < chan.GetNumEvents() && found < 0; ++i)
            if (chan.GetEvent(i)->Label() == s.m_strTag) found = i;
        if (found < 0) {
            TellStatsProblem(doc, s,
                             StrFormat("%s\r\n\t%s: Can't find event with tag '%s'. Used first event instead.\r\n",
                                       fileName.c_str(), s.GetBatchName().c_str(), s.m_strTag.c_str()));
            found = 0;
        }
        s.m_nStatsFirst = chan.GetEventStart(found);
        s.m_nStatsCount = chan.GetEventDuration(found);
        return;
    }
    default: break;
    }
    // The least active window of the visible data.
    const auto [t0, t1] = GetVisibleTimeRange(doc);
    const int s0 = doc.TimeToSample(t0), n = doc.TimeToSample(t1) - s0, w = doc.TimeToSample(s.m_fWindowDur);
    s.m_nStatsCount = w;
    std::unique_ptr<IProgress> progress;
    if (n > 1000) {
        progress = Host().BeginProgress("Searching for least active region", true);
        progress->SetRange(0, n);
    }
    std::pair<int, int> found{-1, -1};
    FindExtremeWindows(doc, found, trace, w, s0, n, progress.get(), true);
    const bool cancelled = progress && found.first < 0 && progress->Cancelled();
    progress.reset();
    s.m_nStatsFirst = found.first >= 0 ? found.first : s0;
    if (cancelled)
        Host().ShowNotice("Cancelled Threshold find min activity",
                          "Note: Cancelling the operation means the result is invalid");
    s.m_fLeastActiveStart = float(doc.GetSampleTime(s.m_nStatsFirst));
}

void CalcThresholds(CDataDoc& doc, CEventThresholdSettings& s, int trace)
{
    using S = CEventThresholdSettings;
    if (s.m_nThreshSource == S::kUserValue) return;
    if (s.m_nStatsCount > kThresholdStatsMaxSamples) {
        if (doc.GetActiveMainView())
            Host().MessageBox(StrFormat(kThresholdTooManyStatsText, s.m_nStatsCount, kThresholdStatsMaxSamples),
                              MB_OK | MB_ICONEXCLAMATION);
        s.m_nStatsCount = kThresholdStatsMaxSamples;
    }
    const int first = s.m_nStatsFirst, count = std::max(0, s.m_nStatsCount);
    const auto levels = [&s](double centre, double spread) {
        s.m_fOnPos = float(centre + s.m_fMultOn * spread);
        s.m_fOffPos = float(centre + s.m_fMultOff * spread);
        s.m_fLimitPos = float(centre + s.m_fMultLimit * spread);
        s.m_fOnNeg = float(centre - s.m_fMultOn * spread);
        s.m_fOffNeg = float(centre - s.m_fMultOff * spread);
        s.m_fLimitNeg = float(centre - s.m_fMultLimit * spread);
    };
    if (s.m_nThreshSource == S::kMeanSD) {
        doc.GetSegmentMeanSD(trace, first, count, s.m_dMean, s.m_dSD);
        s.m_bStatsDone[S::kNormalDone] = true;
        levels(s.m_dMean, s.m_dSD);
        return;
    }
    if (s.m_nThreshSource == S::kMedianRobustSD) {
        doc.GetSegmentMedianRobustSD(trace, first, count, s.m_dMedian, s.m_dRobustSD);
        s.m_bStatsDone[S::kRobustDone] = true;
        levels(s.m_dMedian, s.m_dRobustSD);
        return;
    }
    const auto pct = [&](float p) { return doc.GetSegmentExtremeLevels(trace, first, count, p / 100.0f, p / 100.0f); };
    if (!s.m_bStatsDone[S::kPctOnDone]) {
        s.m_pairPctOn = pct(s.m_fPctOn);
        s.m_bStatsDone[S::kPctOnDone] = true;
    }
    s.m_fOnNeg = s.m_pairPctOn.first;
    s.m_fOnPos = s.m_pairPctOn.second;
    if (s.m_bOffEqualsOn) {
        s.m_fOffPos = s.m_fOnPos;
        s.m_fOffNeg = s.m_fOnNeg;
    } else {
        if (!s.m_bStatsDone[S::kPctOffDone]) {
            s.m_pairPctOff = pct(s.m_fPctOff);
            s.m_bStatsDone[S::kPctOffDone] = true;
        }
        s.m_fOffNeg = s.m_pairPctOff.first;
        s.m_fOffPos = s.m_pairPctOff.second;
    }
    if (s.m_bApplyLimit) {
        if (!s.m_bStatsDone[S::kPctLimitDone]) {
            s.m_pairPctLimit = pct(s.m_fPctLimit);
            s.m_bStatsDone[S::kPctLimitDone] = true;
        }
        s.m_fLimitNeg = s.m_pairPctLimit.first;
        s.m_fLimitPos = s.m_pairPctLimit.second;
    }
}

// ---------------------------------------------------------------------------------------------------
// The scan

namespace {

typedef float v8f __attribute__((vector_size(32)));
typedef int v8i __attribute__((vector_size(32)));

// Whether any lane is set: its halves folded together three times. (The vectors go by reference:
// a function not inlined would pass them in a way that differs between the clones.)
__attribute__((always_inline)) inline bool AnyLane(const v8i& lanes)
{
    v8i v = lanes;
    v |= __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
    v |= __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
    v |= __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
    return v[0] != 0;
}

// Adds to hits the lanes of the 32 samples from x that hold a value above hi or below lo.
__attribute__((always_inline)) inline void AddHits32(const float* x, const v8f& hi, const v8f& lo, v8i& hits)
{
    v8f v0, v1, v2, v3;
    std::memcpy(&v0, x, sizeof v0);
    std::memcpy(&v1, x + 8, sizeof v1);
    std::memcpy(&v2, x + 16, sizeof v2);
    std::memcpy(&v3, x + 24, sizeof v3);
    hits |= (v0 > hi) | (v0 < lo) | (v1 > hi) | (v1 < lo) | (v2 > hi) | (v2 < lo) | (v3 > hi) | (v3 < lo);
}

// The start of the first block of 32 samples from i that holds a value above onP or below onN
// (NaN is neither), or the start of the last part block. Quiet stretches are most of a trace, so
// they are passed eight samples per instruction, 128 samples to a test of the lanes.
#ifndef __SANITIZE_THREAD__
__attribute__((target_clones("avx2", "default")))
#endif
int SkipQuiet(const float* x, int i, int n, float onP, float onN)
{
    const v8f hi = {onP, onP, onP, onP, onP, onP, onP, onP};
    const v8f lo = {onN, onN, onN, onN, onN, onN, onN, onN};
    for (; n - i >= 128; i += 128) {
        v8i hits = {};
        for (int k = 0; k < 128; k += 32) AddHits32(x + i + k, hi, lo, hits);
        if (AnyLane(hits)) break;
    }
    for (; n - i >= 32; i += 32) {
        v8i hits = {};
        AddHits32(x + i, hi, lo, hits);
        if (AnyLane(hits)) break;
    }
    return i;
}

}   // namespace

CThresholdScan::CThresholdScan(const CEventThresholdSettings& s)
{
    TakeLevels(s);
}

void CThresholdScan::TakeLevels(const CEventThresholdSettings& s)
{
    m_OnPos = s.m_fOnPos;
    m_OffPos = s.m_fOffPos;
    m_LimitPos = s.m_fLimitPos;
    m_OnNeg = s.m_fOnNeg;
    m_OffNeg = s.m_fOffNeg;
    m_LimitNeg = s.m_fLimitNeg;
    m_Pos = s.m_nDirection != CEventThresholdSettings::kNegative;
    m_Neg = s.m_nDirection != CEventThresholdSettings::kPositive;
    m_ApplyLimit = s.m_bApplyLimit != 0;
    m_MustCross = s.m_nLimitMode == CEventThresholdSettings::kMustCross;
}

void CThresholdScan::Feed(const float* x, int n, int first)
{
    // A side not detected gets levels no value passes (NaN passes none either).
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float onP = m_Pos ? m_OnPos : kInf, onN = m_Neg ? m_OnNeg : -kInf;
    const float offP = m_Pos ? m_OffPos : kInf, offN = m_Neg ? m_OffNeg : -kInf;
    const float limP = m_Pos ? m_LimitPos : kInf, limN = m_Neg ? m_LimitNeg : -kInf;
    int i = 0;
    while (i < n) {
        if (!m_InEvent) {
            i = SkipQuiet(x, i, n, onP, onN);
            while (i < n && !(x[i] > onP || x[i] < onN)) ++i;
            if (i == n) break;
            m_InEvent = true;
            m_Onset = first + i;
            m_Crossed = x[i] > limP || x[i] < limN;
            ++i;
            continue;
        }
        for (; i < n; ++i) {
            const float v = x[i];
            if (!(v > offP || v < offN)) break;
            m_Crossed = m_Crossed || v > limP || v < limN;
        }
        if (i == n) break;
        // The sample that ends the event is not tested for a new onset.
        m_InEvent = false;
        if (!m_ApplyLimit || m_Crossed == m_MustCross) m_Events.emplace_back(m_Onset, first + i);
        m_Crossed = false;
        ++i;
    }
}

void CThresholdScan::Finish(int end)
{
    if (m_InEvent && (!m_ApplyLimit || m_Crossed == m_MustCross)) m_Events.emplace_back(m_Onset, end);
    m_InEvent = m_Crossed = false;
}

// ---------------------------------------------------------------------------------------------------
// Detection

bool DetectThresholdInTrace(CDataDoc& doc, CEventThresholdSettings& s, int trace, CEventChan& chan,
                            std::pair<int, int> region, bool last)
{
    PrepareLevels(doc, s, trace);
    std::vector<CThresholdScan> scans{CThresholdScan(s)};
    if (!ScanTraces(doc, {trace}, region, scans)) return false;
    WriteThresholdEvents(doc, s, trace, chan, region, scans.front().m_Events);
    if (last) {
        s.m_pLogDoc = &doc;
        doc.AppendHistory(s.GetLogHeader());
    }
    return true;
}

bool AnalyseThreshold(CDataDoc& doc, CEventThresholdSettings& s)
{
    const int dest = s.GetDestChan();
    const int traces = s.m_bAllTraces ? doc.GetNumTraces() : 1;
    if (dest < 0 || dest >= kMaxEventChans || traces < 1) return false;
    if (std::int64_t(dest) + traces > kMaxEventChans) {
        const std::string text =
            StrFormat(kThresholdChannelsPastEndText, traces, EventChanName(dest).c_str(), kMaxEventChans);
        if (s.IsBatchMode())
            AppendProcessError(doc, s.GetBatchName(), text);
        else
            Host().MessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Every channel written is checked before anything changes: one message for a refusal.
    for (int t = 0; t < traces; ++t)
        if (doc.GetEventChan(dest + t)->GetLockedFlag()) {
            doc.GetEventChan(dest + t)->IsLocked();
            return false;
        }
    const std::pair<int, int> region = RegionOf(doc, s);
    s.m_pLogDoc = &doc;
    if (!s.m_bAllTraces) {
        const int trace = s.GetParentTrace();
        if (trace < 0 || trace >= doc.GetNumTraces()) return false;
        if (!DetectThresholdInTrace(doc, s, trace, *doc.GetEventChan(dest), region, true)) return false;
        s.UpdateDestChanText(doc);
        return true;
    }
    // All traces in one pass: each trace's levels first, then the scan of every trace at once.
    std::vector<int> list(std::size_t(traces), 0);
    std::vector<CThresholdScan> scans;
    scans.reserve(std::size_t(traces));
    for (int t = 0; t < traces; ++t) {
        list[std::size_t(t)] = t;
        PrepareLevels(doc, s, t);
        scans.emplace_back(s);
    }
    if (!ScanTraces(doc, list, region, scans)) return false;
    for (int t = 0; t < traces; ++t)
        WriteThresholdEvents(doc, s, t, *doc.GetEventChan(dest + t), region, scans[std::size_t(t)].m_Events);
    doc.AppendHistory(s.GetLogHeader());
    s.UpdateDestChanText(doc);
    for (int t = 0; t < traces; ++t) doc.GetEventChan(dest + t)->SetDescription(StrFormat("threshold tr %d", t + 1));
    doc.OnEventChansChanged();
    return true;
}

void RegisterEventThresholdClasses(CSettingsRegistry& registry)
{
    registry.Add<CEventThresholdSettings>();
    CEventOperationTable::Instance().Register<CEventThresholdSettings>(
        EEventOpRow::Threshold, [](CDataDoc& doc, CEventThresholdSettings& s) { return AnalyseThreshold(doc, s); });
}
