/*
 * Builds channels of one-sample events in three ways: generated from random or regular intervals,
 * derived from existing events, or by reordering or resampling the intervals of a channel. Each
 * settings class carries the options, their log text and, for the first two, their archive layout;
 * the matching free function applies them to the document. Generation draws from the shared random
 * engine, so successive channels and runs continue one random sequence. Derived points are built
 * in separate result channels before a destination is written, because source and destination may
 * be the same channel.
 */
#include "events/edit/EventPointProcessSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "events/edit/EventOpHelpers.h"
#include "numerics/Random.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/Host.h"

const char* const kMinNotBelowMaxText = "The minimum value needs to be less than the maximum value.";
const char* const kIntervalsOutOfLimitsText =
    "The interval distribution almost never gives a value between the minimum and maximum interval; "
    "insertion stopped.";

namespace {

// Draws rejected in a row before an insertion gives up (the limits exclude almost every draw).
constexpr int kMaxRejectedDraws = 1000000;

std::unique_ptr<CEventSK> PointEvent(int s) { return std::make_unique<CEventSK>(s, s + 1, 0.0f, 0, 0); }

}  // namespace

CEventInsertRandomPointProcessSettings::CEventInsertRandomPointProcessSettings()
{
    m_BatchName = "Insert regular-random point process";
    m_NeedParentTrace = false;
    m_HasSource = false;
}

void CEventInsertRandomPointProcessSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << std::int32_t(m_Window) << m_UserStart << m_UserEnd << std::int32_t(m_FixedNumber)
           << std::int32_t(m_Distribution) << m_Mean << m_SDShape << m_StartTime << m_MinInterval << m_MaxInterval
           << std::int32_t(m_FirstRule) << m_StartTime;
        return;
    }
    // After a mismatch in the base block the stream position means nothing for this block, so its
    // fields keep their present values.
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Window = std::clamp(int(ar.Get<std::int32_t>()), 0, 3);
    m_UserStart = ar.Get<float>();
    m_UserEnd = ar.Get<float>();
    m_FixedNumber = std::max(1, int(ar.Get<std::int32_t>()));
    m_Distribution = std::clamp(int(ar.Get<std::int32_t>()), 0, 4);
    m_Mean = ar.Get<float>();
    m_SDShape = ar.Get<float>();
    m_StartTime = ar.Get<float>();
    m_MinInterval = ar.Get<float>();
    m_MaxInterval = ar.Get<float>();
    m_FirstRule = std::clamp(int(ar.Get<std::int32_t>()), 0, 2);
    m_StartTime = ar.Get<float>();
    // A damaged or edited file must not give a train that never ends or a distribution without a
    // meaning: values the dialog could not have given fall back to its defaults.
    const auto finite = [](float v) { return std::isfinite(v); };
    // The mean must stay above zero because the exponential rate is 1 / mean and the gamma scale
    // is mean / shape.
    if (!finite(m_Mean) || m_Mean < 1e-5f) m_Mean = 100.0f;
    if (!finite(m_SDShape) || m_SDShape <= 0.0f) m_SDShape = 10.0f;
    // The limits are replaced as a pair, since one default beside one loaded value could still be
    // out of order: a loaded minimum of 6000 would clash with the default maximum of 5000.
    if (!finite(m_MinInterval) || !finite(m_MaxInterval) || !(m_MinInterval < m_MaxInterval)) {
        m_MinInterval = 3.0f;
        m_MaxInterval = 5000.0f;
    }
    if (!finite(m_StartTime) || m_StartTime < 0.0f) m_StartTime = 100.0f;
    if (!finite(m_UserStart)) m_UserStart = 0.0f;
    if (!finite(m_UserEnd)) m_UserEnd = 10.0f;
}

std::string CEventInsertRandomPointProcessSettings::GetLogHeader() const
{
    std::string t = CBatchBaseSettings::GetLogHeader() + "Destination event channel: " + EventChanName(m_DestChan) + "\r\n";
    switch (m_Window) {
    case kVisibleScreen: t += "Visible screen\r\n"; break;
    case kUserTime: t += StrFormat("User time: start = %f, end = %f\r\n", double(m_UserStart), double(m_UserEnd)); break;
    case kFixedNumber: t += StrFormat("Fixed number: %d\r\n", m_FixedNumber); break;
    default: t += "Whole file\r\n"; break;
    }
    t += "Distribution type: ";
    switch (m_Distribution) {
    case kGamma: t += StrFormat("Gamma, mean = %f, shape = %f\r\n", double(m_Mean), double(m_SDShape)); break;
    case kGaussian: t += StrFormat("Gaussian, mean = %f, s.d. = %f\r\n", double(m_Mean), double(m_SDShape)); break;
    case kUniform: t += "Uniform\r\n"; break;
    case kRegular: t += StrFormat("Regular, interval = %f, start time = %f\r\n", double(m_Mean), double(m_StartTime)); break;
    default: t += StrFormat("Poisson, mean = %f\r\n", double(m_Mean)); break;
    }
    // A regular train is not tested against the interval limits, so they are left out of its log.
    if (m_Distribution != kRegular)
        t += StrFormat("Interval: minimum = %f, maximum = %f\r\n", double(m_MinInterval), double(m_MaxInterval));
    switch (m_FirstRule) {
    case kExpectation: t += StrFormat("Start time expectation relative to %f\r\n", double(m_StartTime)); break;
    case kRandomStart: t += StrFormat("Start time uniform random 0 - %f\r\n", double(m_StartTime)); break;
    default: t += StrFormat("Start at fixed time %f\r\n", double(m_StartTime)); break;
    }
    return t + "\r\n";
}

bool InsertRandomPointProcess(CDataDoc& doc, const CEventInsertRandomPointProcessSettings& s)
{
    using S = CEventInsertRandomPointProcessSettings;
    if (s.GetDestChan() < 0 || s.GetDestChan() >= kMaxEventChans || s.IsDestChanLocked(doc)) return false;
    std::mt19937& engine = numerics::g_RandomEngine;
    // All four distributions are constructed whichever one is chosen, so even a regular train
    // needs a positive mean, a positive m_SDShape and a minimum not above the maximum, as the
    // standard library requires.
    std::normal_distribution<double> gaussian(s.m_Mean, s.m_SDShape);
    std::uniform_real_distribution<double> uniform(s.m_MinInterval, s.m_MaxInterval);
    std::exponential_distribution<double> exponential(1.0 / s.m_Mean);
    // The mean of a gamma distribution is shape times scale, so the scale is mean / shape: mean
    // 100 with shape 10 gives scale 10.
    std::gamma_distribution<double> gamma(s.m_SDShape, double(s.m_Mean) / s.m_SDShape);
    auto draw = [&]() -> double {
        switch (s.m_Distribution) {
        case S::kGamma: return gamma(engine);
        case S::kGaussian: return gaussian(engine);
        case S::kUniform: return uniform(engine);
        case S::kRegular: return s.m_Mean;
        default: return exponential(engine);
        }
    };
    const double dt = doc.GetSampleInterval();
    const double duration = doc.GetDuration();
    bool stoppedEarly = false;
    // The last channel is inclusive and capped at the end of the channel table: destination 4 with
    // 3 channels writes 4, 5 and 6.
    const int lastChan = std::min(s.GetDestChan() + std::max(s.m_NumChans, 1) - 1, kMaxEventChans - 1);
    for (int d = s.GetDestChan(); d <= lastChan; ++d) {
        CEventChan& chan = *doc.GetEventChan(d);
        // A channel whose Reset fails is passed over, and the remaining channels still get their
        // trains.
        if (!chan.Reset()) continue;
        double start = 0.0, end = duration;
        // Zero means no limit: count is already 1 when the loop first compares it, so it never
        // equals 0. A fixed number keeps end at the recording's duration, so fewer events result
        // if the recording ends first.
        long long limit = 0;
        switch (s.m_Window) {
        case S::kVisibleScreen: start = doc.GetDisplayStartTime(); end = doc.GetDisplayEndTime(); break;
        case S::kUserTime: start = s.m_UserStart; end = s.m_UserEnd; break;
        case S::kFixedNumber: start = s.m_UserStart; limit = s.m_FixedNumber; break;
        default: break;
        }
        double t = start + s.m_StartTime;
        if (s.m_FirstRule == S::kRandomStart) {
            t = start + std::uniform_real_distribution<double>(0.0, s.m_StartTime)(engine);
        } else if (s.m_FirstRule == S::kExpectation) {
            // The offset is one draw minus the centre of the distribution, so the first event
            // scatters around m_StartTime. With mean 100 and start time 100, a draw of 130 puts it
            // at start + 130. With start time 20, a draw of 50 gives -30, which is raised to 0 so
            // that no event precedes the window. Uniform intervals centre on the middle of their
            // limits, as m_Mean plays no part in them.
            double offset = 0.0;
            if (s.m_Distribution == S::kUniform) offset = draw() - (double(s.m_MinInterval) + s.m_MaxInterval) / 2.0;
            else if (s.m_Distribution != S::kRegular) offset = draw() - s.m_Mean;
            t = start + std::max(0.0, s.m_StartTime + offset);
        }
        std::vector<std::unique_ptr<CEventSK>> events;
        long long count = 0;
        // The window excludes its end. A first time at or past it leaves the channel empty, though
        // still named and described below.
        if (t < end) {
            events.push_back(PointEvent(doc.TimeToSample(t)));
            count = 1;
            while (count != limit) {
                double x = draw();
                int rejected = 0;
                // Draws outside the limits are repeated, not clamped, so that no events pile up at
                // a limit. The negated test also rejects NaN. Regular trains are exempt, because a
                // constant interval outside the limits would be rejected for ever.
                while (s.m_Distribution != S::kRegular && !(x >= s.m_MinInterval && x <= s.m_MaxInterval)) {
                    if (++rejected > kMaxRejectedDraws) break;
                    x = draw();
                }
                // This leaves the train loop but keeps the events placed so far, and the next
                // channel still gets its turn.
                if (rejected > kMaxRejectedDraws) {
                    stoppedEarly = true;
                    break;
                }
                // The floor of two sample intervals keeps successive points on separate samples
                // and makes t advance even when the limits admit zero or negative draws. With a
                // sample interval of 0.1, a draw of 0.05 counts as 0.2.
                t += std::max(x, 2.0 * dt);
                if (!(t < end)) break;   // a NaN time ends the train too
                events.push_back(PointEvent(doc.TimeToSample(t)));
                ++count;
            }
        }
        chan.AddEvents(std::move(events));
        chan.SetName(s.GetDestLabel());
        chan.SetDescription(s.GetDestDescription());
    }
    // Reported once after the loop, however many channels stopped early.
    if (stoppedEarly) AppendProcessError(doc, s.m_BatchName, kIntervalsOutOfLimitsText);
    doc.OnEventChansChanged();
    doc.AppendHistory(s.GetLogHeader());
    return true;
}

// ---- Make point process ----

CMakePointProcessSettings::CMakePointProcessSettings()
{
    m_BatchName = "Make point process";
    m_HasSourceList = true;
    m_HasParentTrace = true;
    m_NeedParentTrace = false;
}

void CMakePointProcessSettings::Serialize(CArchive& ar)
{
    CEventBaseSettings::Serialize(ar);
    if (ar.IsStoring()) {
        ar << std::int32_t(1) << m_Fraction << std::int32_t(m_Position);
        return;
    }
    if (m_LoadMismatch) return;
    (void)ar.Get<std::int32_t>();
    m_Fraction = std::clamp(ar.Get<double>(), 0.0, 1.0);
    m_Position = std::clamp(int(ar.Get<std::int32_t>()), 0, 3);
    // Only a relative position can do without a trace, so the flag is derived again from the
    // loaded position, not stored.
    m_NeedParentTrace = m_Position != kRelative;
}

std::string CMakePointProcessSettings::GetLogHeader() const
{
    std::string t = CBatchBaseSettings::GetLogHeader();
    if (m_SourceList.size() != 1) {
        t += "Source event channels (multi-source): " + ChanListToText(m_SourceList) + "\r\n";
    } else {
        t += "Source event channel: " + EventChanName(m_SourceChan) + "\r\n";
    }
    t += "Destination event channel: " + EventChanName(m_DestChan) + "\r\n";
    switch (m_Position) {
    case kCentreOfGravity: t += StrFormat("C of G trace %d\r\n", m_ParentTrace + 1); break;
    case kMax: t += StrFormat("Max of trace %d\r\n", m_ParentTrace + 1); break;
    case kMin: t += StrFormat("Min of trace %d\r\n", m_ParentTrace + 1); break;
    default: t += StrFormat("Relative fraction: %lf\r\n", m_Fraction); break;
    }
    return t + "\r\n";
}

int FindCentreOfGravity(ISampleReader& doc, int trace, int s, int e)
{
    const int n = e - s;
    if (n < 2 || trace < 0) return s;
    std::vector<float> v(static_cast<std::size_t>(n));
    doc.ReadSamples(trace, s, n, v.data());
    double total = 0.0;
    for (float x : v) total += std::fabs(x);
    double run = 0.0;
    for (int k = 0; k < n; ++k) {
        // Absolute values make negative deflections count like positive ones. For samples 1, -1,
        // 4, 2 the total is 8, the running sum goes 1, 2, 6, and the third sample is the first to
        // reach 4. An all-zero range stops at its first sample, as 0 >= 0 holds.
        run += std::fabs(v[std::size_t(k)]);
        if (run >= total / 2.0) return s + k;
    }
    return s;
}

namespace {

// The points of src's events into a new channel with src's parameters; multi uses n x fraction.
std::unique_ptr<CEventChan> MakePoints(CDataDoc& doc, const CMakePointProcessSettings& s, int src, bool multi)
{
    const CEventChan& source = *doc.GetEventChan(src);
    auto result = NewResultChan(doc, &source);
    TakeDestTexts(*result, s);
    // The trace comes from the source channel, not from the settings, so MakePointProcess has to
    // set the channel's parent before it calls this.
    const int trace = source.GetParentTrace();
    std::vector<std::unique_ptr<CEventSK>> events;
    events.reserve(std::size_t(source.GetNumEvents()));
    for (int i = 0; i < source.GetNumEvents(); ++i) {
        const int st = source.GetEventStart(i), en = source.GetEventEnd(i), n = en - st;
        int p = st;
        float v = 0.0f;
        switch (s.m_Position) {
        case CMakePointProcessSettings::kCentreOfGravity: p = FindCentreOfGravity(doc, trace, st, en); break;
        case CMakePointProcessSettings::kMax:
        case CMakePointProcessSettings::kMin:
            // No sample compared (an empty event, or all missing): the point stays at the start.
            p = FindExtremeInRange(doc, st, en, trace, s.m_Position == CMakePointProcessSettings::kMax ? 0 : 1, &v);
            if (p < 0) p = st;
            break;
        // The end is exclusive, so n - 1 is the offset of the last sample. For 10 samples and
        // fraction 1, a single source gives st + 9 and several sources give st + 10.
        default: p = st + numerics::RoundToInt((multi ? n : n - 1) * s.m_Fraction); break;
        }
        events.push_back(PointEvent(p));
    }
    result->AddEvents(std::move(events));
    return result;
}

}  // namespace

bool MakePointProcess(CDataDoc& doc, const CMakePointProcessSettings& s)
{
    const std::vector<int>& list = s.GetSourceChanList();
    if (list.size() == 1) {   // one channel: the dialog's single source
        const int src = s.GetSourceChan();
        if (doc.GetNumEvents(src) == 0) {
            s.ReportNoEvents(doc);
            return false;
        }
        if (s.IsDestChanLocked(doc)) return false;
        // Set only after the checks, so that a refused run leaves the source's parent trace as it
        // was.
        doc.SetEventChanParent(src, s.GetParentTrace());
        auto result = MakePoints(doc, s, src, false);
        return WriteResultToDest(doc, s, *result);
    }
    if (list.empty()) return false;
    // The chosen trace applies to the first listed channel; the others are measured on their own
    // parent traces.
    doc.SetEventChanParent(list[0], s.GetParentTrace());
    bool any = false;
    // decltype only names the return type of MakePoints; the call inside it is not executed.
    std::vector<std::pair<int, decltype(MakePoints(doc, s, list[0], true))>> results;
    for (int c : list) {
        if (doc.GetNumEvents(c) == 0) continue;
        // Set before the trace check, so the final error appears only when every source is empty,
        // not when sources were skipped for lack of a trace.
        any = true;
        if (s.m_Position != CMakePointProcessSettings::kRelative && doc.GetEventChanParentTrace(c) < 0) {
            AppendProcessError(doc, s.m_BatchName, StrFormat("No parent trace for source channel %d.", c + 1));
            continue;
        }
        // Destinations keep the spacing of the sources: sources 2 and 5 with destination 10 write
        // to 10 and 13. Those that fall outside the table are dropped.
        const int dest = c + (s.GetDestChan() - list[0]);
        if (dest < 0 || dest >= kMaxEventChans) continue;
        results.emplace_back(dest, MakePoints(doc, s, c, true));
    }
    // Written once every source has been read, so that a destination that is also a later source
    // does not hand its new points on as that source's events.
    for (auto& [dest, result] : results) WriteResultToChan(doc, dest, *result, {});
    if (!any) {
        AppendProcessError(doc, s.m_BatchName, "No events in any source channel.");
        return false;
    }
    doc.AppendHistory(s.GetLogHeader());
    return true;
}

// ---- Shuffle and resample ----

CEventShuffleResampleSettings::CEventShuffleResampleSettings()
{
    m_BatchName = "Random shuffle event intervals";
    m_NeedParentTrace = false;
}

std::string CEventShuffleResampleSettings::GetLogHeader() const
{
    return CEventSel1SourceDestSettings::GetLogHeader() +
           (m_Randomise ? "Resample source event channel.\r\n" : "Shuffle source event channel.\r\n") + "\r\n";
}

bool ShuffleResampleEvents(CDataDoc& doc, const CEventShuffleResampleSettings& s)
{
    const int src = s.GetSourceChan(), dest = s.GetDestChan();
    if (dest < 0 || dest >= kMaxEventChans || src < 0 || src >= kMaxEventChans) return false;
    CEventChan& d = *doc.GetEventChan(dest);
    // With the same channel for both, the intervals are changed in place; a Reset there would come
    // before the events had been read.
    if (src != dest) {
        if (!d.Reset()) return false;
        d.Copy(*doc.GetEventChan(src));
    }
    const bool done =
        s.m_Randomise ? d.ResampleIntervals(doc.GetNumSamples(0)) : d.ShuffleIntervals(doc.GetNumSamples(0), true);
    if (!done) return false;
    d.SetName(s.GetDestLabel());
    d.SetDescription(s.GetDestDescription());
    doc.OnEventChansChanged();
    doc.AppendHistory(s.GetLogHeader());
    return true;
}
