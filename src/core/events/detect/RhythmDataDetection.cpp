/*
 * Finds the stretches of one trace that oscillate and replaces the destination channel's events
 * with them. AnalyseOsc turns the settings into sample counts, reduces the analysis of successive
 * windows to a list of flags, joins runs of flags into events, and drops those too small or too
 * short. The same window analysis then runs over each finished event to get its period. Positions
 * and window lengths are in trace samples, but lags and periods are in samples after rate
 * reduction, so they must be multiplied by the reduction factor before they become times.
 */
#include "events/detect/RhythmDataDetection.h"

#include "numerics/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/SettingsRegistry.h"
#include "doc/DataDoc.h"
#include "doc/EventFunctions.h"
#include "doc/EventMeasures.h"
#include "events/edit/EventOperationRunner.h"
#include "filters/Smoothers.h"
#include "numerics/ProcessErrors.h"
#include "numerics/SignalHelpers.h"
#include "numerics/TroughAndPeak.h"
#include "platform/Archive.h"
#include "platform/Host.h"

namespace {
constexpr int kDetectionTypeRhythmData = 14;
constexpr int kSmoothPasses = 4;
// A scan of this many steps or fewer runs without a progress display.
constexpr int kProgressSteps = 100;
}   // namespace

CEventOscSettings::CEventOscSettings()
{
    m_BatchName = "Rhythm in data";
    m_HasSource = false;
    m_HasParentTrace = true;
    m_NeedParentTrace = true;
    m_AllowSameSourceDest = true;
    m_HasAppendParams = true;
    // Zero-based; the log prints it plus 1.
    m_ParentTrace = 0;
}

void CEventOscSettings::Serialize(CArchive& ar)
{
    CEventWndBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        // Loading takes the values back in exactly this order. The constant 0 fills a slot that
        // loading reads and discards, so it must stay for the fields after it to line up.
        ar << std::int32_t(3) << m_fWindow << m_fStep << m_fThresh << m_fMaxLag << std::int32_t(m_ParentTrace)
           << std::int32_t(m_nCoeffType) << std::int32_t(m_bStorePeriod) << m_fMinPeriod << std::int32_t(0)
           << std::int32_t(m_bRectify) << m_fSmoothHalf << std::int32_t(m_nReduce) << m_fMinAmp << m_fMinDur;
        return;
    }
    if (m_LoadMismatch) return;
    const int version = ar.Get<std::int32_t>();
    m_fWindow = ar.GetFinite<float>("the sliding window");
    m_fStep = ar.GetFinite<float>("the step");
    m_fThresh = ar.GetFinite<float>("the threshold");
    m_fMaxLag = ar.GetFinite<float>("the maximum lag");
    // -1 (none chosen) reads as the first trace.
    m_ParentTrace = std::max(0, int(ar.GetInRange<std::int32_t>("the parent trace", -1, kMaxTraces - 1)));
    // Any stored value other than 1 loads as autocovariance.
    m_nCoeffType = ar.Get<std::int32_t>() == kDSP ? kDSP : kAutocovariance;
    m_bStorePeriod = ar.Get<std::int32_t>() != 0;
    m_fMinPeriod = ar.GetFinite<float>("the minimum period");
    (void)ar.Get<std::int32_t>();
    // Neutral values go in before the version test, so a version 1 block, which ends here, loads
    // as "no preprocessing" even into settings that held something else.
    m_bRectify = 0;
    m_fSmoothHalf = 0.0f;
    m_nReduce = 1;
    if (version < 2) return;
    m_bRectify = ar.Get<std::int32_t>() != 0;
    m_fSmoothHalf = ar.GetFinite<float>("the smoothing half window");
    // The lower bound matters because the factor is a divisor later: a stored 0 becomes 1, and
    // 5000 becomes 1000.
    m_nReduce = std::clamp(int(ar.Get<std::int32_t>()), 1, 1000);
    if (version < 3) return;
    m_fMinAmp = ar.GetFinite<float>("the minimum amplitude");
    m_fMinDur = ar.GetFinite<float>("the minimum duration");
}

std::string CEventOscSettings::GetLogHeader() const
{
    // The region text depends on m_pLogDoc, which AnalyseOsc sets just before it asks for this
    // header.
    std::string t = CBatchBaseSettings::GetLogHeader() + GetRegionLogText(m_pLogDoc);
    t += StrFormat("Parent trace: %d\r\n", m_ParentTrace + 1);
    t += "Destination event channel: " + EventChanName(m_DestChan) + "\r\n";
    t += "Preprocess (if any): ";
    if (m_bRectify) t += "Rectify\t";
    if (m_fSmoothHalf > 0.0f) t += StrFormat("Smooth half-window %f\t", double(m_fSmoothHalf));
    if (m_nReduce > 1) t += StrFormat("Reduce frequency factor %d\t", m_nReduce);
    t += "\r\n";
    t += StrFormat("Sliding window = %f\r\n", double(m_fWindow)) +
         StrFormat("Maximum lag = %f\r\n", double(m_fMaxLag)) + StrFormat("Threshold = %f\r\n", double(m_fThresh)) +
         StrFormat("Step = %f\r\n", double(m_fStep)) + StrFormat("Min period = %f\r\n", double(m_fMinPeriod));
    if (m_bStorePeriod) t += "Period stored in variable\r\n";
    if (m_fMinAmp > 0.0f) t += StrFormat("Min pk-to-pk amp = %f\r\n", double(m_fMinAmp));
    if (m_fMinDur > 0.0f) t += StrFormat("Min dur = %f\r\n", double(m_fMinDur));
    return t + "\r\n";
}

void PreprocessOsc(std::valarray<double>& x, const CEventOscSettings& s, int h)
{
    // Rectifying has to come before smoothing: averaging a signed oscillation first would cancel
    // much of it.
    if (s.m_bRectify) x = std::abs(x);
    if (h > 0 && x.size() > 0) {
        // The smoother works on floats, so the samples make a round trip through single precision
        // when smoothing is on.
        std::valarray<float> f(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) f[i] = float(x[i]);
        f = GetMovingAverageIter(kSmoothPasses, h, f);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = f[i];
    }
    const std::size_t r = std::size_t(std::max(1, s.m_nReduce));
    if (r > 1) {
        // The integer division drops an incomplete last group: 10 samples with r = 3 keep indices
        // 0, 3 and 6. It also keeps i * r inside x.
        std::valarray<double> kept(x.size() / r);
        for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = x[i * r];
        x.resize(kept.size());
        x = kept;
    }
}

cOscCounts OscCounts(const ISampleReader& doc, const CEventOscSettings& s)
{
    // With 0.5 ms samples, a 30 ms window, 10 ms step, 10 ms maximum lag and reduction 4, the
    // window is 60 samples, the step 20 and the lags 20 / 4 = 5.
    const double dt = doc.GetSampleInterval();
    cOscCounts c;
    c.reduce = std::max(1, s.m_nReduce);
    // Counts from times, truncated; a time far beyond the data gives the largest int, never an
    // undefined conversion.
    const auto samples = [dt](double ms) { return numerics::CountToInt(numerics::TruncToCount(ms / dt)); };
    c.window = samples(s.m_fWindow);
    // A step shorter than a sample would never move the window on.
    c.step = std::max(1, samples(s.m_fStep));
    // Divided by the reduction because it is compared with a period counted in reduced samples.
    c.minPeriod = samples(s.m_fMinPeriod) / c.reduce;
    // Not divided by the reduction, since smoothing runs before samples are dropped. This count is
    // rounded, where the others are truncated.
    c.half = numerics::CountToInt(numerics::RoundToCount(double(s.m_fSmoothHalf) / dt));
    // No lag beyond the window's samples is ever filled: the coefficients take no more memory than it.
    c.lags = std::min(samples(s.m_fMaxLag), std::max(0, c.window)) / c.reduce;
    return c;
}

cOscWindow AnalyseOscWindow(ISampleReader& doc, const CEventOscSettings& s, const cOscCounts& c, int start, int count)
{
    cOscWindow w;
    std::vector<float> raw(std::size_t(std::max(0, count)));
    if (count > 0) doc.ReadSamples(s.GetParentTrace(), start, count, raw.data());
    // From here the buffer length follows raw, so a count of zero or less gives an empty window
    // and no read.
    w.samples.resize(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) w.samples[i] = raw[i];
    PreprocessOsc(w.samples, s, c.half);
    w.acf.resize(std::size_t(std::max(0, c.lags)));
    std::valarray<double> work = w.samples;   // the coefficients centre their input
    w.ok = numerics::AutoCorrelation(work, w.acf, w.message, s.m_nCoeffType == CEventOscSettings::kDSP, nullptr);
    if (!w.ok) {
        // The period keeps its default of -1 as well, so a failed window cannot look rhythmic by
        // either value.
        w.index = -1.0f;
        return w;
    }
    std::tie(w.trough, w.peak) = numerics::FindFirstTroughAndPeak(&w.acf[0], unsigned(w.acf.size()));
    // Without a trough followed by a peak the window is still ok, but its index stays 0 and its
    // period -1.
    if (w.trough >= 0 && w.peak > w.trough) {
        // A trough of -0.6 and a peak of 0.8 give an index of 0.7.
        w.index = (w.acf[std::size_t(w.peak)] - w.acf[std::size_t(w.trough)]) / 2.0f;
        // Element 0 holds lag 1, so a peak at element 4 means a period of 5 reduced samples.
        w.period = w.peak + 1;
    }
    return w;
}

void OscEventsFromWindows(const std::vector<char>& rhythmic, int start, int step, int window, int end, CEventChan& out)
{
    bool open = false;
    int openStart = 0, openEnd = 0;
    for (std::size_t k = 0; k < rhythmic.size(); ++k) {
        // The position is rebuilt from the flag's place in the list, so the caller must push one
        // flag for every window, rhythmic or not.
        const int p = start + int(k) * step;
        if (rhythmic[k]) {
            if (!open) openStart = p;
            open = true;
            // Moves on with each rhythmic window. With start 0, step 20 and window 60, the flags 0
            // 1 1 0 give one event from 20 to 100.
            openEnd = p + window;
        } else if (open) {
            out.AddEvent(std::make_unique<CEventSK>(openStart, openEnd, 0.0f, 0, 0));
            open = false;
        }
    }
    // A run still open at the end of the scan reaches the region's end.
    if (open) out.AddEvent(std::make_unique<CEventSK>(openStart, end, 0.0f, 0, 0));
    // Windows longer than the step overlap, so separate runs can too: with the same step and
    // window, flags 1 0 1 0 give 0 to 60 and 40 to 100.
    MergeOverlappingEvents(out);
}

bool AnalyseOsc(CDataDoc& doc, CEventOscSettings& s)
{
    const int dest = s.GetDestChan(), trace = s.GetParentTrace();
    if (dest < 0 || dest >= kMaxEventChans || trace < 0 || trace >= doc.GetNumTraces()) return false;
    CEventChan& chan = *doc.GetEventChan(dest);
    if (chan.IsLocked()) return false;
    const cOscCounts c = OscCounts(doc, s);
    const double dt = doc.GetSampleInterval();
    const auto [start, end] = AnalysisRegionIn(doc, s);
    // Used only for the progress display. The scan can make one window more than this, but as the
    // display needs over 100 steps, the percentage still truncates to 100.
    const int W = c.window, steps = W > 0 ? ((end - W) - start) / c.step : 0;
    std::unique_ptr<IProgress> progress;
    if (steps > kProgressSteps) {
        progress = Host().BeginProgress("Calculating coefficients", true);
        progress->SetRange(0, 100);
    }
    std::vector<char> rhythmic;
    int failed = 0;
    std::string firstFailure;
    for (int p = start; W > 0 && p < end - W; p += c.step) {
        const cOscWindow w = AnalyseOscWindow(doc, s, c, p, W);
        // Both counts are the same at every position, so a failure with such values is not
        // particular to this window. Returning here leaves the destination as it was.
        if (!w.ok && (w.samples.size() < 20 || c.lags < 5)) {
            // Too few samples or lags for any window: nothing can be found, nothing is written.
            AppendProcessError(doc, s.GetBatchName(), w.message);
            return false;
        }
        // Only the first failure's text is kept and the rest are counted, so a long flat stretch
        // adds one entry to the report instead of one per window.
        if (!w.ok && failed++ == 0) firstFailure = w.message + StrFormat(" (window at %.3f ms)", doc.SampleToTime(p));
        // The last test turns away windows without a peak, whose index of 0 would pass a threshold
        // of 0.
        rhythmic.push_back(w.ok && w.index >= s.m_fThresh && w.period >= c.minPeriod && w.period > 0);
        if (progress) {
            progress->SetPos(std::int64_t(rhythmic.size()) * 100 / steps);
            if (progress->Cancelled()) break;
        }
    }
    if (failed > 0)
        AppendProcessError(doc, s.GetBatchName(),
                           firstFailure + StrFormat("; %d window(s) counted as not rhythmic", failed));
    if (progress) progress->SetText("Merging overlapping event channels");
    // Events are built and filtered here, so the destination keeps its old events until the result
    // is complete.
    CEventChan work;
    OscEventsFromWindows(rhythmic, start, c.step, W, end, work);
    // Goes backwards so that a deletion does not shift the indices still to be visited.
    if (s.m_fMinAmp > 0.0f)
        for (int i = work.GetNumEvents() - 1; i >= 0; --i)
            if (GetEventP2PAmp(doc, work, i, trace) < s.m_fMinAmp) work.DeleteEvent(i);
    if (s.m_fMinDur > 0.0f) {
        const int minLen = doc.TimeToSample(s.m_fMinDur);
        for (int i = work.GetNumEvents() - 1; i >= 0; --i)
            if (work.GetEventDuration(i) < minLen) work.DeleteEvent(i);
    }
    // No return with false follows this point; the old events are gone.
    chan.DeleteAllEvents();
    std::vector<std::unique_ptr<CEventSK>> made;
    for (int i = 0; i < work.GetNumEvents(); ++i)
        made.push_back(std::make_unique<CEventSK>(work.GetEventStart(i), work.GetEventEnd(i), 0.0f, 0, 0));
    if (s.m_bStorePeriod) {
        if (progress) progress->SetText("Storing cycle periods");
        for (auto& ev : made) {
            // The coefficients are computed afresh over the whole event, not taken from the
            // windows that found it, but with the same lag limit.
            const cOscWindow w = AnalyseOscWindow(doc, s, c, ev->GetStart(), ev->GetDuration());
            if (!w.ok) AppendProcessError(doc, s.GetBatchName(), w.message);
            // A period of 5 with reduction 4 is 20 trace samples, or 10 ms at 0.5 ms each. When no
            // period is found, the value is minus one reduced sample, here -2 ms, so it can be
            // told from a real period.
            ev->SetValue(w.period > 0 ? float(doc.SampleToTime(w.period * c.reduce)) : float(-(c.reduce * dt)));
        }
    }
    chan.AddEvents(std::move(made));
    chan.SetParentTrace(trace);
    chan.SetType(kDetectionTypeRhythmData);
    chan.SetNumericDisplay(kEvParamVariable);
    chan.SetEdited(0);
    // Must be set before GetLogHeader, which uses it for the region text.
    s.m_pLogDoc = &doc;
    s.UpdateDestChanText(doc);
    doc.AppendHistory(s.GetLogHeader());
    // Comes last, when the channel has its new events, type and parent trace.
    doc.OnEventChansChanged();
    return true;
}

void RegisterEventOscClasses(CSettingsRegistry& registry)
{
    // The settings class and the operation that runs it are registered separately; the lambda ties
    // the Osc row to AnalyseOsc.
    registry.Add<CEventOscSettings>();
    CEventOperationTable::Instance().Register<CEventOscSettings>(
        EEventOpRow::Osc, [](CDataDoc& doc, CEventOscSettings& s) { return AnalyseOsc(doc, s); });
}
