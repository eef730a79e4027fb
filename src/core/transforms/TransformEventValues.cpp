// Set data value in events: the block routine that changes the samples of a trace inside the events
// of one or more channels (joined where they overlap) and copies every other sample.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "doc/DataDoc.h"
#include "doc/EventChan.h"
#include "doc/EventIntervals.h"
#include "numerics/EquationParser.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"
#include "transforms/EquationCalculator.h"
#include "transforms/SetValueWithinEventsSettings.h"
#include "transforms/TraceRuns.h"

namespace {

using SVSettings = CSetValueWithinEventsSettings;

// The average event waveform the subtract mode takes away: the first L samples of the source trace
// in each accepted event (one at least L samples long whose samples lie within the limits), over a
// window of events that a rolling average moves on by one accepted event after each event processed.
class CSetValueTemplate {
public:
    CSetValueTemplate(CDataDoc& doc, const CEventChan& events, const SVSettings& s)
        : m_Doc(doc), m_Events(events), m_Settings(s)
    {
        m_Length = events.GetEventDuration(0);
        m_Sum.assign(std::size_t(std::max(0, m_Length)), 0.0);
        const int count = events.GetNumEvents();
        const int window = s.m_RollingCount > 0 ? std::min(count, s.m_RollingCount) : count;
        for (int k = 0; k < window; ++k) {
            if (!Accepted(k)) continue;
            Add(+1.0);
            if (m_First < 0) m_First = k;
            m_Last = k;
        }
        Update();
    }

    bool IsUsable() const { return m_Used > 0 && m_Length > 0; }
    int GetLength() const { return m_Length; }
    float GetValue(int i) const { return m_Average[std::size_t(i)]; }
    float GetCompensation() const { return m_Compensation; }

    // After each processed event: the oldest event leaves the window and the next accepted one
    // after the newest enters; nothing moves when no later event is accepted.
    void Roll()
    {
        if (m_Settings.m_RollingCount <= 0 || m_First < 0) return;
        const int count = m_Events.GetNumEvents();
        int next = m_Last + 1;
        while (next < count && !Accepted(next)) ++next;
        if (next >= count) return;
        (void)Accepted(m_First);
        Add(-1.0);
        int first = m_First + 1;
        while (first < m_Last && !Accepted(first)) ++first;
        m_First = first;
        (void)Accepted(next);
        Add(+1.0);
        m_Last = next;
        Update();
    }

private:
    // Reads event k's source samples into m_Buffer; true when they may enter the average.
    bool Accepted(int k)
    {
        const int duration = m_Events.GetEventDuration(k);
        if (duration < m_Length || m_Length <= 0) return false;
        m_Buffer.resize(std::size_t(duration));
        m_Doc.SetReadPosition(m_Events.GetEventStart(k));
        m_Doc.GetNextSamples(m_Settings.m_SourceTrace, duration, m_Buffer.data());
        return m_Settings.IsWithinLimits(m_Buffer.data(), duration);
    }
    void Add(double sign)
    {
        for (int i = 0; i < m_Length; ++i) m_Sum[std::size_t(i)] += sign * double(m_Buffer[std::size_t(i)]);
        m_Used += sign > 0 ? 1 : -1;
    }
    void Update()
    {
        m_Average.assign(m_Sum.size(), 0.0f);
        if (m_Used <= 0) return;
        for (std::size_t i = 0; i < m_Sum.size(); ++i) m_Average[i] = float(m_Sum[i] / double(m_Used));
        m_Compensation = m_Settings.m_Compensate && m_Length > 0
                             ? (m_Average.front() + m_Average.back()) / 2.0f
                             : 0.0f;
    }

    CDataDoc& m_Doc;
    const CEventChan& m_Events;
    const SVSettings& m_Settings;
    int m_Length = 0;
    int m_Used = 0;
    int m_First = -1, m_Last = -1;
    std::vector<double> m_Sum;
    std::vector<float> m_Average;
    std::vector<float> m_Buffer;
    float m_Compensation = 0.0f;
};

}  // namespace

bool CDataTransform::SetValueWithinEventsTransformBlock(int trace, CArchive* ar, int n,
                                                        CSetValueWithinEventsSettings& settings,
                                                        std::valarray<float> input, std::valarray<float>& output)
{
    const SVSettings& s = settings;
    const int p0 = m_Doc.GetReadPosition();
    const std::int64_t e0 = std::int64_t(p0) + n;
    const double dt = m_Doc.GetSampleInterval();
    const int numTraces = m_Doc.GetNumTraces();

    // The expression is built and tried only when it is used.
    std::unique_ptr<numerics::EquationParser> parser;
    if (s.m_Mode == SVSettings::kExpression) {
        parser = std::make_unique<numerics::EquationParser>(numTraces, dt, s.m_Expression);
        if (ReportEquationError(*parser)) return false;
        try {
            if (std::isnan(parser->Evaluate())) return false;
        } catch (const mu::ParserError&) {
            return false;   // reported while building
        }
    }

    CEventChan events;
    events.SetDocument(&m_Doc);
    UnionEventChans(m_Doc, events, s.m_ChanList);
    const int count = events.GetNumEvents();

    std::unique_ptr<CSetValueTemplate> average;
    if (s.m_Mode == SVSettings::kSubtractAverage && count > 0) {
        if (s.m_SourceTrace < 0 || s.m_SourceTrace >= numTraces) {
            Host().MessageBox(StrFormat("The source trace %d of the within-event average is not in this file.",
                                        s.m_SourceTrace + 1),
                              MB_ICONEXCLAMATION);
            return false;
        }
        average = std::make_unique<CSetValueTemplate>(m_Doc, events, s);
        if (!average->IsUsable()) {
            Host().MessageBox("There is no event from which to make the within-event average: every event lies "
                              "outside the limit cursors or is shorter than the first event.",
                              MB_ICONEXCLAMATION);
            return false;
        }
    }
    m_Doc.SetReadPosition(p0);

    const int waveLength = int(std::min<std::size_t>(s.m_Waveform.size(), std::size_t(INT32_MAX)));
    // The end of the stretch an event at start .. end changes within this block.
    auto stretchEnd = [&](int start, int end) -> int {
        std::int64_t t = std::min<std::int64_t>(end, e0);
        if (s.m_Mode == SVSettings::kAddWaveform || s.m_Mode == SVSettings::kReplaceWaveform)
            t = std::min<std::int64_t>(t, std::int64_t(start) + waveLength);
        if (average) t = std::min<std::int64_t>(std::int64_t(start) + average->GetLength(), e0);
        return int(t);
    };

    // x holds the stretch's samples start .. t - 1; eventEnd is the whole event's end.
    std::array<float, 128> values{};
    auto apply = [&](float* x, int start, int t, int eventEnd, bool streamed) -> bool {
        const int len = t - start;
        switch (s.m_Mode) {
        case SVSettings::kInterpolate: {
            if (len < 2) break;
            // Each sample from its own rank: a float step added up drifts over a long event.
            const double first = x[0], last = x[len - 1];
            const double step = (last - first) / double(len - 1);
            for (int i = 1; i < len - 1; ++i) x[i] = float(first + double(i) * step);
            break;
        }
        case SVSettings::kAverage: {
            float mean = 0.0f;
            if (streamed) {
                // The whole event's mean, also where it runs past this block.
                std::vector<float> whole(std::size_t(eventEnd - start));
                m_Doc.SetReadPosition(start);
                m_Doc.GetNextSamples(trace, int(whole.size()), whole.data());
                double sum = 0.0;
                for (float v : whole) sum += v;
                mean = float(sum / double(whole.size()));
            } else {
                double sum = 0.0;
                for (int i = 0; i < len; ++i) sum += x[i];
                mean = float(sum / double(len));
            }
            std::fill(x, x + len, mean);
            break;
        }
        case SVSettings::kConstant: std::fill(x, x + len, s.m_Constant); break;
        case SVSettings::kOffset:
            for (int i = 0; i < len; ++i) x[i] += s.m_Offset;
            break;
        case SVSettings::kExpression:
            m_Doc.SetReadPosition(start);
            parser->m_EventDuration = double(len) * dt;
            try {
                for (int i = 0; i < len; ++i) {
                    m_Doc.GetNextSampleAllTraces(values.data());
                    for (int k = 0; k < numTraces; ++k) parser->m_Values[k] = values[std::size_t(k)];
                    parser->m_Time = double(start + i) * dt;
                    parser->m_EventTime = double(i) * dt;
                    x[i] = float(parser->Evaluate());
                }
            } catch (const mu::ParserError& e) {
                Host().MessageBox(e.GetMsg(), MB_OK);
                return false;
            }
            break;
        case SVSettings::kAddWaveform:
            for (int i = 0; i < len; ++i) x[i] += s.m_Waveform[std::size_t(i)];
            break;
        case SVSettings::kReplaceWaveform:
            std::copy(s.m_Waveform.begin(), s.m_Waveform.begin() + len, x);
            break;
        case SVSettings::kSubtractAverage:
            for (int i = 0; i < len; ++i) x[i] = x[i] - average->GetValue(i) + average->GetCompensation();
            break;
        default: break;
        }
        return true;
    };

    int k = count > 0 ? events.FindEventAtOrAfter(p0, 0) : -1;
    if (!ar) {
        // In memory every event starting in the block is processed, in order.
        output = input;
        for (; k >= 0 && k < count; ++k) {
            const int start = events.GetEventStart(k);
            if (start >= e0) break;
            const int t = stretchEnd(start, events.GetEventEnd(k));
            if (t > start && !apply(&output[std::size_t(start - p0)], start, t, events.GetEventEnd(k), false))
                return false;
            if (average) average->Roll();
        }
        return true;
    }

    // Streamed: the samples between the stretches are copied from the document.
    std::vector<float> buffer;
    auto copyTo = [&](std::int64_t from, std::int64_t to) {
        m_Doc.SetReadPosition(int(from));
        buffer.resize(kTransformBlock);
        while (from < to) {
            const int c = int(std::min<std::int64_t>(to - from, std::int64_t(buffer.size())));
            m_Doc.GetNextSamples(trace, c, buffer.data());
            ar->Write(buffer.data(), std::size_t(c) * sizeof(float));
            from += c;
        }
    };
    std::int64_t written = p0;
    for (; k >= 0 && k < count; ++k) {
        const int start = events.GetEventStart(k);
        if (start >= e0) break;
        if (start < written) continue;   // inside the stretch just written
        const int t = stretchEnd(start, events.GetEventEnd(k));
        copyTo(written, start);
        if (t > start) {
            buffer.resize(std::size_t(t - start));
            m_Doc.SetReadPosition(start);
            m_Doc.GetNextSamples(trace, t - start, buffer.data());
            if (!apply(buffer.data(), start, t, events.GetEventEnd(k), true)) return false;
            ar->Write(buffer.data(), std::size_t(t - start) * sizeof(float));
        }
        written = std::max<std::int64_t>(t, start);
        if (average) average->Roll();
    }
    copyTo(written, e0);
    return true;
}
