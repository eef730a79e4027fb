// Make analysis into data: one event measure of a channel (or a time histogram of its events) as a
// trace added after the source's traces of a new native file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/EventBlock.h"
#include "doc/EventChan.h"
#include "doc/EventCollation.h"
#include "doc/EventMeasures.h"
#include "doc/FloatDoc.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"
#include "transforms/SelectEventAnalSettings.h"
#include "transforms/TransformNewData.h"

namespace {

// Copies the document's traces to a new file and adds one trace computed from the events of a
// channel. The checks come before the output document is made; then the run lists are set, the
// header is written, the source samples follow and the new trace goes last through a sink that
// limits its length. A histogram counts event starts per bin or sliding window, while other
// measures give each event one value, laid out as separate runs, steps or straight lines. Measures
// are computed over every event and the tag filter is applied only on writing, so an interval may
// reach to a neighbour that is itself left out.
struct SEventAnalOutputGuard {
    CDataTransform& t;
    ~SEventAnalOutputGuard() { t.ReleaseOutputDoc(); }
};

// Writes samples to the archive in chunks, never more than the trace's length in all.
class CEventAnalSink {
public:
    CEventAnalSink(CArchive& ar, std::int64_t length) : m_Ar(ar), m_Left(length) { m_Chunk.reserve(8192); }
    // Destruction writes nothing: samples still in the chunk reach the archive only through Finish
    // or Flush, so each use must end with one of them.
    ~CEventAnalSink() = default;
    // The count is cut to what is left, so callers may pass whole bins that run past the end: with
    // 30 samples left, a count of 100 writes 30 and later calls write nothing. A zero or negative
    // count writes nothing and leaves m_Left as it was.
    void Put(float v, std::int64_t count = 1)
    {
        count = std::min(count, m_Left);
        m_Left -= std::max<std::int64_t>(count, 0);
        for (std::int64_t i = 0; i < count; ++i) {
            m_Chunk.push_back(v);
            if (m_Chunk.size() == 8192) Flush();
        }
    }
    // Zeros up to the trace's length, then everything to the archive.
    void Finish()
    {
        Put(0.0f, m_Left);
        Flush();
    }
    void Flush()
    {
        if (!m_Chunk.empty()) m_Ar.Write(m_Chunk.data(), m_Chunk.size() * sizeof(float));
        m_Chunk.clear();
    }
private:
    CArchive& m_Ar;
    std::int64_t m_Left;
    std::vector<float> m_Chunk;
};


// A nonzero tag of whatever value counts as tagged, and a kind other than kAll or kTagged admits
// the untagged events.
bool EventAnalAdmits(int kind, const CEventChan& chan, int i)
{
    if (kind == CSelectEventAnalSettings::kAll) return true;
    const bool tagged = chan.GetEventTag(i) != 0;
    return kind == CSelectEventAnalSettings::kTagged ? tagged : !tagged;
}

// The value of code for every event of the channel, NaN where it is undefined.
std::vector<float> EventAnalValues(CDataDoc& doc, const CSelectEventAnalSettings& s)
{
    const CEventChan& chan = *doc.GetEventChan(s.m_Chan);
    const int n = chan.GetNumEvents();
    const double dt = doc.GetSampleInterval();
    std::vector<float> values(std::size_t(n), 0.0f);
    // Start-to-start distance in samples; event i + 1 must exist.
    auto interval = [&](int i) { return double(chan.GetEventStart(i + 1) - chan.GetEventStart(i)); };
    switch (s.m_Code) {
    case 6:
        for (int i = 0; i < n; ++i) values[std::size_t(i)] = float(double(chan.GetEventDuration(i)) * dt);
        return values;
    // Both codes look back to the previous event. Starts at 100 and 150 with dt 0.1 are 5 apart,
    // which gives 5 for code 10 and 200 for code 8. The first event has no predecessor and takes
    // the second's value; a lone event keeps 0.
    case 8:
    case 10:
        if (n < 2) return values;
        for (int i = 1; i < n; ++i) {
            const double ms = interval(i - 1) * dt;
            values[std::size_t(i)] = float(s.m_Code == 8 ? 1000.0 / ms : ms);
        }
        values[0] = values[1];
        return values;
    // This one looks forward: an event 20 samples long whose successor starts 80 samples after it
    // gets 0.25. The last event has no successor and repeats the value before it.
    case 11:
        if (n < 2) return values;
        for (int i = 0; i + 1 < n; ++i)
            values[std::size_t(i)] = float(double(chan.GetEventDuration(i)) / interval(i));
        values[std::size_t(n - 1)] = values[std::size_t(n - 2)];
        return values;
    case 28:
    case 31:
    case 32:
    case 33: {
        const CEventBlock block = CEventBlock::WholeFile(doc, s.m_Chan, s.m_BaseChan, s.m_ParentTrace);
        values.clear();
        if (s.m_Code == 28) CalcPhaseInCycles(block, nullptr, values, false);
        else if (s.m_Code == 31) CalcPhaseNear(block, nullptr, values, false);
        else if (s.m_Code == 32) CalcLatencyFromNearest(block, values);
        else CalcLatencyFromPaired(block, values);
        // Events starting past the recording's end are in no block.
        values.resize(std::size_t(n), std::nanf(""));
        return values;
    }
    // An event for which GetEventMeasure returns false keeps 0, not NaN.
    default:
        for (int i = 0; i < n; ++i) {
            float v = 0.0f;
            if (GetEventMeasure(doc, chan, i, s.m_Code, s.m_ParentTrace, v)) values[std::size_t(i)] = v;
        }
        return values;
    }
}

// The caller starts with the two extremes reversed, so if no number is ever tracked the maximum
// stays below the minimum, which finishValueTrace tests for.
void EventAnalTrack(float v, float& maximum, float& minimum)
{
    if (std::isnan(v)) return;
    maximum = std::max(maximum, v);
    minimum = std::min(minimum, v);
}

}  // namespace

bool CDataTransform::MakeEventAnalysisData(CFile& out, CSelectEventAnalSettings& settings)
{
    const CSelectEventAnalSettings& s = settings;
    const int numTraces = m_Doc.GetNumTraces();
    // The new trace takes index numTraces, so the source may hold at most 127 traces.
    if (numTraces >= 128) {
        Host().MessageBox("You cannot have more than 128 data channels", MB_ICONEXCLAMATION);
        return false;
    }
    if (s.m_Chan < 0 || s.m_Chan >= kMaxEventChans || s.m_BaseChan < 0 || s.m_BaseChan >= kMaxEventChans) return false;
    // This changes the channel of the source document itself, and the change stays when a later
    // check returns false. A parent outside the traces is stored as -1.
    m_Doc.SetEventChanParent(s.m_Chan, s.m_ParentTrace >= 0 && s.m_ParentTrace < numTraces ? s.m_ParentTrace : -1);

    const CEventChan& chan = *m_Doc.GetEventChan(s.m_Chan);
    const int n = chan.GetNumEvents();
    const int tagged = chan.CountEvents(1);
    const int toWrite = s.m_Kind == CSelectEventAnalSettings::kAll      ? n
                        : s.m_Kind == CSelectEventAnalSettings::kTagged ? tagged
                                                                         : n - tagged;
    // Passing this check also means that at least one event is admitted, on which the step and
    // linear layouts rely when they read their first element.
    if (toWrite == 0) {
        Host().MessageBox("There are no events in the selected event channel.", MB_ICONEXCLAMATION);
        return false;
    }
    if ((s.m_Code == 28 || s.m_Code == 31 || s.m_Code == 32) && m_Doc.GetNumEvents(s.m_BaseChan) == 0) {
        Host().MessageBox("There are no events in the selected base event channel", MB_ICONEXCLAMATION);
        return false;
    }
    if (IsEvParamTraceBased(s.m_Code) && (s.m_ParentTrace < 0 || s.m_ParentTrace >= numTraces)) {
        Host().MessageBox("This analysis needs a parent trace for the event channel.", MB_ICONERROR);
        return false;
    }
    const bool histogram = CSelectEventAnalSettings::IsHistogram(s.m_Code);
    const int width = m_Doc.TimeToSample(double(s.m_Width));
    // The fixed bins divide by width, so it must be at least 1 from here on.
    if (histogram && width < 1) {
        Host().MessageBox("The time bin is shorter than one sample: make it at least one sample interval.",
                          MB_ICONEXCLAMATION);
        return false;
    }

    const int N = m_Doc.GetNumSamples(0);
    const int t = numTraces;
    CFloatDoc& output = MakeOutputDoc();
    SEventAnalOutputGuard guard{*this};
    output.SetNumTraces(numTraces + 1);
    for (int k = 0; k < numTraces; ++k) output.SetTraceSegments(k, GetStoredRuns(k));
    output.SetTraceFlag(t, 1);
    output.SetTraceNumber(t, t);
    if (s.m_Interp == CSelectEventAnalSettings::kGap && !histogram) output.SetTraceDotMode(t, true);
    CArchive ar(out, CArchive::store, 4096);

    if (histogram) {
        output.SetTraceInfo(t, "Ev chan " + EventChanLabel(s.m_Chan) + (s.m_Code == 9 ? ": Freq hist" : ": Count in bin"));
        output.SetTraceMax(t, 350.0);
        output.SetTraceMin(t, 0.0);
        output.SetTraceSegments(t, {N});
        output.WriteFloatHeader(ar);
        for (int k = 0; k < numTraces; ++k) m_Doc.WriteTraceSamples(ar, k);
        // Code 9 turns a count into a rate per 1000 time units: with m_Width 50, three events in a
        // bin give 60.
        const float scale = s.m_Code == 9 ? 1000.0f / s.m_Width : 1.0f;
        CEventAnalSink sink(ar, N);
        if (!s.m_Sliding) {
            // Each bin of width samples holds the count of the written events starting in it.
            std::int64_t bin = 0, count = 0;
            // A bin is written only when an event of a later bin turns up, which relies on starts
            // that never go backwards. With width 10 and starts 3, 7 and 34, the event at 34
            // writes 2 for ten samples, then zeros for the two empty bins, and opens bin 3 with a
            // count of 1.
            for (int i = 0; i < n; ++i) {
                if (!EventAnalAdmits(s.m_Kind, chan, i)) continue;
                const std::int64_t b = chan.GetEventStart(i) / width;
                if (b == bin) {
                    ++count;
                    continue;
                }
                sink.Put(float(count) * scale, width);
                sink.Put(0.0f, (b - bin - 1) * width);
                bin = b;
                count = 1;
            }
            // The last bin is still open after the loop. It may reach past the recording's end,
            // where the sink cuts it.
            sink.Put(float(count) * scale, width);
        } else {
            // Each sample holds the count of the written events starting in the window of width
            // samples placed width / 2 samples before it.
            std::vector<int> starts;
            for (int i = 0; i < n; ++i)
                if (EventAnalAdmits(s.m_Kind, chan, i)) starts.push_back(chan.GetEventStart(i));
            std::sort(starts.begin(), starts.end());
            std::size_t enter = 0, leave = 0;
            std::int64_t count = 0;
            // Starts below right have entered and starts below left have gone, so count covers
            // left up to but not including right: width 5 at sample 10 covers 8 to 12. Both
            // indexes only move forward, which is why the starts must be sorted.
            for (std::int64_t o = 0; o < N; ++o) {
                const std::int64_t left = o - width / 2, right = left + width;
                for (; enter < starts.size() && starts[enter] < right; ++enter) ++count;
                for (; leave < enter && starts[leave] < left; ++leave) --count;
                sink.Put(float(count) * scale);
            }
        }
        sink.Finish();
        WriteOutputTail(ar, settings, MakeOutputComment(settings));
        return true;
    }

    // Values are indexed by the event's place in the channel, not by its place among the admitted
    // events.
    std::vector<float> values = EventAnalValues(m_Doc, s);
    std::string label = CSelectEventAnalSettings::Stem(s.m_Code, chan.GetType()) + " (ev chan " + EventChanLabel(s.m_Chan);
    if (s.m_Code == 28) label += " in " + EventChanLabel(s.m_BaseChan);
    else if (s.m_Code >= 31 && s.m_Code <= 33) label += " from " + EventChanLabel(s.m_BaseChan);
    output.SetTraceInfo(t, label + ")");

    float maximum = -3.4028235e38f, minimum = 3.4028235e38f;
    // The display range (widened when flat; +-0.1 when no value is finite), then the tail.
    auto finishValueTrace = [&] {
        WidenFlatRange(maximum, minimum, 10.0f);
        if (maximum < minimum) maximum = 0.1f, minimum = -0.1f;
        output.SetTraceMax(t, maximum);
        output.SetTraceMin(t, minimum);
        WriteOutputTail(ar, settings, MakeOutputComment(settings));
        return true;
    };
    if (s.m_Interp == CSelectEventAnalSettings::kGap) {
        // Valid runs over the written events (their start, or start to end), gaps between; overlapping
        // events are cut where the previous run ends, runs end at the recording's end.
        const bool point = CSelectEventAnalSettings::IsPointMeasure(s.m_Code);
        // The list alternates valid and gap lengths, beginning with a valid run, here empty. With
        // N = 100, events 10-20 and 15-30 give 0, 10, 10, 0, 10, 70, which add up to N.
        CSegmentList runs{0};
        struct SRun {
            float value;
            int count;
        };
        std::vector<SRun> written;
        int pos = 0;
        for (int i = 0; i < n; ++i) {
            if (!EventAnalAdmits(s.m_Kind, chan, i)) continue;
            const int start = std::clamp(chan.GetEventStart(i), pos, N);
            // The lower bound keeps the length from going negative: an event wholly inside the run
            // before it gets length 0 but keeps its place in the list.
            const int end = std::clamp(point ? chan.GetEventStart(i) + 1 : chan.GetEventEnd(i), start, N);
            runs.push_back(start - pos);
            runs.push_back(end - start);
            written.push_back({values[std::size_t(i)], end - start});
            pos = end;
        }
        runs.push_back(N - pos);
        output.SetTraceSegments(t, runs);
        output.SetHasGaps(1);
        output.WriteFloatHeader(ar);
        for (int k = 0; k < numTraces; ++k) m_Doc.WriteTraceSamples(ar, k);
        CEventAnalSink sink(ar, N);
        for (const SRun& r : written) {
            sink.Put(r.value, r.count);
            // An event cut to nothing leaves no sample in the file, so its value must not widen
            // the display range.
            if (r.count > 0) EventAnalTrack(r.value, maximum, minimum);
        }
        // Finish would pad with zeros up to N and store more samples than the run list declares
        // valid.
        sink.Flush();   // only the valid samples are stored
        return finishValueTrace();
    }

    // Step and linear: the written events' end positions and values, in order.
    std::vector<int> position;
    std::vector<float> kept;
    for (int i = 0; i < n; ++i) {
        if (!EventAnalAdmits(s.m_Kind, chan, i)) continue;
        position.push_back(chan.GetEventEnd(i));
        kept.push_back(values[std::size_t(i)]);
    }
    const int m = int(kept.size());
    output.SetTraceSegments(t, {N});
    output.WriteFloatHeader(ar);
    for (int k = 0; k < numTraces; ++k) m_Doc.WriteTraceSamples(ar, k);
    CEventAnalSink sink(ar, N);
    if (s.m_Interp == CSelectEventAnalSettings::kStep) {
        // Each value from the sample after the previous event's end up to its own end; -1 after the last.
        int k = 0;
        float current = kept[0];
        for (int p = 0; p < N; ++p) {
            // The test on k keeps position from being read past its end once the last event is
            // over. Ends at 10 and 20 give the first value to samples 0 to 10 and the second to 11
            // to 20.
            if (k < m && p > position[std::size_t(k)]) {
                ++k;
                current = k < m ? kept[std::size_t(k)] : -1.0f;
            }
            sink.Put(current);
            // Unlike in the linear layout, the -1 after the last event takes part in the display
            // range here.
            EventAnalTrack(current, maximum, minimum);
        }
    } else {
        // Straight lines between the values at the events' ends; -1 from the last end on (left out
        // of the display range).
        std::int64_t p = 0;
        for (; p < N && p < position[0]; ++p) {
            sink.Put(kept[0]);
            EventAnalTrack(kept[0], maximum, minimum);
        }
        for (int k = 1; k < m && p < N; ++k) {
            const double x0 = position[std::size_t(k - 1)], x1 = position[std::size_t(k)];
            const float y0 = kept[std::size_t(k - 1)], y1 = kept[std::size_t(k)];
            // Ends at 10 and 20 with values 1 and 3 give 2 at sample 15. Starting from the larger
            // position keeps p from moving back when ends are out of order, and two equal ends
            // leave the loop empty, so x1 - x0 is never zero in the division.
            for (p = std::max<std::int64_t>(p, position[std::size_t(k - 1)]); p < N && p < position[std::size_t(k)]; ++p) {
                const float y = float(y0 + (double(p) - x0) * double(y1 - y0) / (x1 - x0));
                sink.Put(y);
                EventAnalTrack(y, maximum, minimum);
            }
        }
    }
    // N is more than enough; the sink cuts it to the samples that remain, which may be none.
    if (s.m_Interp == CSelectEventAnalSettings::kLinear) sink.Put(-1.0f, N);   // from the last end on
    sink.Finish();
    return finishValueTrace();
}
