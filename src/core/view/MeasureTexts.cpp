#include "view/MeasureTexts.h"

#include <algorithm>
#include <cmath>

#include "doc/DataDoc.h"
#include "platform/Host.h"

std::string MeasureTracesAtCursorsText(CDataDoc& doc, const std::vector<double>& cursorTimes, int n,
                                       const std::vector<int>& shownTraces)
{
    n = std::max(n, 0);
    const int N = doc.GetNumTraces() > 0 ? doc.GetNumSamples(0) : 0;
    const double dt = doc.GetSampleInterval();
    const int width = 2 * n + 1;
    std::vector<int> starts;
    for (const double t : cursorTimes) {
        int start = std::max(0, doc.TimeToSample(t) - n);
        if (start + width > N)
            start = N - width;
        starts.push_back(std::max(start, 0));
    }
    std::string text;
    for (std::size_t j = 0; j < cursorTimes.size(); ++j)
        text += StrFormat(n > 0 ? "\tV:%d\ts.d." : "\tV:%d", int(j + 1));
    text += "\r\n";
    text += n > 0 ? "Start time (ms)" : "Time (ms)";
    for (const int start : starts) {
        text += StrFormat("\t%.2lf", start * dt);
        if (n > 0)
            text += "\t";
    }
    text += "\r\n";
    for (const int t : shownTraces) {
        text += StrFormat("Tr %d: %s", t + 1, doc.GetTraceInfo(t).c_str());
        for (const int start : starts) {
            if (n > 0) {
                const auto [mean, sd] = doc.GetMeanSDInWindow(start, width, t);
                text += StrFormat("\t%f\t%f", double(mean), double(sd));
            } else {
                doc.SetReadPosition(start);
                text += StrFormat("\t%f", double(doc.GetSampleValue(t, start)));
            }
        }
        text += "\r\n";
    }
    return text;
}

std::string MeasureTracesAtCursorsLabel(int n, double sampleInterval)
{
    return StrFormat("Sample count, time to average per cursor: %d, %.2lf ms", 2 * n + 1, (2 * n + 1) * sampleInterval);
}

std::string MeasureBoxText(CDataDoc& doc, double leftTime, double rightTime, const std::vector<SMeasureBoxAxis>& axes)
{
    const int s1 = doc.TimeToSample(leftTime), s2 = doc.TimeToSample(rightTime);
    const double T1 = doc.SampleToTime(s1), T2 = doc.SampleToTime(s2);
    std::string text = StrFormat("T1 =\t%.3lf\tT2 =\t%.3lf\tT2-T1 = \t%.3lf\tms\tFreq =\t%.3lf\tHz\r\n", T1, T2,
                                 T2 - T1, 1000.0 / (T2 - T1));
    text += "\r\nAxis\tlabel\tV(top)\tV(bot)\tV(top-bot)\r\n";
    for (const SMeasureBoxAxis& a : axes)
        text += StrFormat("%d\t%s\t%.3f\t%.3f\t%.3f\r\n", a.position, a.label.c_str(), a.top, a.bottom, a.top - a.bottom);
    text += "\r\nTrace\tV(T1)\tV(T2)\tV(T2-T1)\tmax\tmin\tpk-2-pk\tavg\ts.d.\tcount\r\n";
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        doc.SetReadPosition(s1);
        const double v1 = doc.GetSampleValue(t, s1);
        doc.SetReadPosition(s2);
        const double v2 = doc.GetSampleValue(t, s2);
        float sd = 0.0f;
        int count = 0;
        const float mean = doc.GetMeanSDAtTime(float(T1), float(T2 - T1), t, sd, count);
        double mx = 0.0, mn = 0.0, maxTime = 0.0, minTime = 0.0;
        doc.FindExtremesInTimeRange(T1, T2, mx, mn, maxTime, minTime, t);
        text += StrFormat("%d\t%.3f\t%.3f\t%.3f\t%.3lf\t%.3lf\t%.3lf\t%.3f\t%.3f\t%d\r\n", t + 1, v1, v2, v2 - v1, mx, mn,
                          mx - mn, double(mean), double(sd), count);
    }
    return text;
}

std::string ListValuesText(CDataDoc& doc, double startTime, int count, const std::vector<int>& traces)
{
    std::string text = "time\t";
    for (const int t : traces)
        text += StrFormat("Trace(%d)\t", t + 1);
    text += "\r\n";
    const int first = doc.TimeToSample(startTime);
    for (int k = 0; k < count; ++k) {
        const int s = first + k;
        text += StrFormat("%.3f\t", doc.SampleToTime(s));
        doc.SetReadPosition(s);
        for (const int t : traces)
            text += StrFormat("%.5f\t", double(doc.GetSampleValue(t, s)));
        text += "\r\n";
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------
// The Measure window

double IntegralBetween(CDataDoc& doc, double start, double end, int trace, double baseline)
{
    const double dt = doc.GetSampleInterval();
    const double span = std::trunc((end - start) / dt);
    int count = span > 0.0 ? int(std::min(span, 2.0e9)) : 0;
    // Typed times may reach far past the recording: the sum stops at its last sample.
    const int first = doc.TimeToSample(start);
    count = int(std::min<long long>(count, std::max<long long>(0, (long long)doc.GetNumSamples(trace) - first)));
    double sum = 0.0;
    doc.SetReadPosition(first);
    for (int k = 0; k < count; ++k)
        sum += double(doc.GetSample(trace)) - baseline;
    return sum * dt;
}

std::string CMeasureLog::Measure(const SMeasureSettings& s, const SMeasureView& v)
{
    std::string out;
    const auto finish = [&] {
        m_LastHeader = s.m_What;
        return out;
    };
    if (!v.doc) {
        out = "No active view or document.\r\n";
        return finish();
    }
    CDataDoc& doc = *v.doc;
    if (v.doc != m_pLastDoc) {
        out += v.docName + "\r\n";
        m_pLastDoc = v.doc;
    }
    const int t = s.m_Trace;
    const int numCursors = int(v.vertCursorTimes.size());
    const bool cursors = s.m_Using == SMeasureSettings::kUseCursors;
    if (t < 0 || t >= doc.GetNumTraces()) {
        out += "Selected data channel non-existent\r\n";
        return finish();
    }
    if (std::size_t(t) >= v.traceShown.size() || !v.traceShown[std::size_t(t)]) {
        out += "Selected data channel not visible\r\n";
        return finish();
    }
    if (cursors && numCursors == 0) {
        out += "There are no vertical cursors\r\n";
        return finish();
    }
    const int K = cursors ? numCursors : 2;
    ++m_Sequence;
    const auto markerTime = [&](int i) {
        if (cursors) return v.vertCursorTimes[std::size_t(i)];
        if (s.m_Using == SMeasureSettings::kUseTimes) return double(i == 0 ? s.m_TimeA : s.m_TimeB);
        return i == 0 ? v.startTime : v.endTime;
    };
    double start = 0.0, end = 0.0;
    if (s.m_What != SMeasureSettings::kValues) {
        double a = 0.0, b = 0.0;
        if (cursors) {
            if (s.m_CursorA < 1 || s.m_CursorA > numCursors || s.m_CursorB < 1 || s.m_CursorB > numCursors) {
                out += "A selected cursor does not exist\r\n";
                return finish();
            }
            a = markerTime(s.m_CursorA - 1);
            b = markerTime(s.m_CursorB - 1);
        } else {
            a = markerTime(0);
            b = markerTime(1);
        }
        start = std::min(a, b);
        end = std::max(a, b);
    }
    const double dt = doc.GetSampleInterval();
    const bool header = s.m_What != m_LastHeader;
    const std::string seqHead = s.m_ShowSequence ? "Seq ID\t" : "";
    const std::string seq = s.m_ShowSequence ? StrFormat("%d\t", m_Sequence) : std::string();
    const bool avg = s.m_AvgTime > 0.0;
    switch (s.m_What) {
    case SMeasureSettings::kValues: {
        // Each point's value (or its average over the averaging time) as a group of columns. The
        // time columns give the marker's own time T (a cursor may lie between samples: the value is
        // its nearest sample's) and, for an average, the mid-time T + count x dt / 2.
        const auto group = [&](int i, const char* tail) {
            const double T = markerTime(i);
            if (!avg) {
                const double val = doc.GetSampleValue(t, doc.TimeToSample(T));
                return StrFormat("%1d\t%3d\t%.4lf\t%.4lf", i + 1, t + 1, val, T) + tail;
            }
            float sd = 0.0f;
            int count = 0;
            const float mean = doc.GetMeanSDAtTime(float(T), float(s.m_AvgTime), t, sd, count);
            return StrFormat("%1d\t%3d\t%.4lf\t%.4f\t%d\t%.4lf", i + 1, t + 1, double(mean), double(sd), count,
                             T + count * dt / 2.0) +
                   tail;
        };
        if (s.m_OneRow) {
            if (header) {
                for (int i = 0; i < K; ++i)
                    out += seqHead + (avg ? "ID\ttraceID\tavg\ts.d.\tcount\tmid-time\t" : "ID\ttraceID\tval\ttime\t");
                out += "\r\n";
            }
            for (int i = 0; i < K; ++i)
                out += seq + group(i, "\t");
            out += "\r\n";
        } else {
            if (header)
                out += seqHead + (avg ? "cur ID\ttrace ID\tavg\ts.d.\tcount\tmid-time\r\n" : "cur ID\ttrace ID\tval\ttime\r\n");
            for (int i = 0; i < K; ++i)
                out += seq + group(i, "\r\n");
        }
        break;
    }
    case SMeasureSettings::kAverage: {
        if (header)
            out += seqHead + "trace ID\tavg\ts.d.\tcount\tmid-time\r\n";
        float sd = 0.0f;
        int count = 0;
        const float mean = doc.GetMeanSDAtTime(float(start), float(end - start), t, sd, count);
        out += seq + StrFormat("%3d\t%.2f\t%.2f\t%d\t%.2lf\r\n", t + 1, double(mean), double(sd), count, (start + end) / 2.0);
        break;
    }
    case SMeasureSettings::kMaxMin: {
        if (header)
            out += seqHead + "trace ID\tmax time\tmax val\tmin time\tmin val\t\r\n";
        double mx = 0.0, mn = 0.0, maxTime = 0.0, minTime = 0.0;
        doc.FindExtremesInTimeRange(start, end, mx, mn, maxTime, minTime, t);
        out += seq + StrFormat("%d\t%.4lf\t%.4lf\t%.4lf\t%.4lf\r\n", t + 1, maxTime, mx, minTime, mn);
        break;
    }
    case SMeasureSettings::kDiffs: {
        out += s.m_ShowSequence ? StrFormat("Seq ID\t%d\ttrace ID\t%d\ttime diff (msec, Hz)\t%.2f\t%.2f\t", m_Sequence,
                                            t + 1, end - start, 1000.0 / (end - start))
                                : StrFormat("trace ID\t%d\ttime diff (msec, Hz)\t%.2lf\t%.2lf\t", t + 1, end - start,
                                            1000.0 / (end - start));
        const double vA = doc.GetSampleValue(t, doc.TimeToSample(start));
        const double vB = doc.GetSampleValue(t, doc.TimeToSample(end));
        out += StrFormat("val diff\t%.4lf\tslope\t%.4lf\tval/msec\r\n", vB - vA, (vB - vA) / (end - start));
        break;
    }
    default: {   // the integral
        double baseline = s.m_BaselineValue;
        if (s.m_BaselineMode == 0) {
            const int id = s.m_BaselineCursor;
            if (id < 1 || id > int(v.horzCursorValues.size())) {
                out += "The selected horizontal cursor does not exist\r\n";
                return finish();
            }
            baseline = v.horzCursorValues[std::size_t(id - 1)];
        }
        out += s.m_ShowSequence
                   ? StrFormat("Seq ID\t%d\ttrace ID\t%d\tintegral over (ms)\t%.2lf\t", m_Sequence, t + 1, end - start)
                   : StrFormat("trace ID\t%d\tintegral over (ms)\t%.2lf\t", t + 1, end - start);
        out += StrFormat("%.4lf\tval.msec\r\n", IntegralBetween(doc, start, end, t, baseline));
        break;
    }
    }
    return finish();
}

// ---------------------------------------------------------------------------------------------------
// Click-and-list

std::string ClickListHeader(const std::string& path, const std::vector<int>& shownTraces)
{
    std::string text = path + "\r\nTime\t";
    for (const int t : shownTraces)
        text += StrFormat("Trace %d\t\t", t + 1);
    text += "\r\n";
    for (std::size_t k = 0; k < shownTraces.size(); ++k)
        text += "\tval\ts.d.";
    return text + "\r\n";
}

std::string ClickListLine(CDataDoc& doc, double time, int n, const std::vector<int>& shownTraces, bool& nearStart)
{
    n = std::max(n, 0);
    int first = doc.TimeToSample(time) - n;
    nearStart = first < 0;
    if (first < 0)
        first = 0;
    std::string line = StrFormat("%.3lf\t", doc.SampleToTime(first + n));
    const int count = 2 * n + 1;
    std::vector<float> v(std::size_t(count), 0.0f);
    for (const int t : shownTraces) {
        for (int k = 0; k < count; ++k)
            v[std::size_t(k)] = doc.GetSampleValue(t, first + k);
        double sum = 0.0;
        for (const float x : v)
            sum += x;
        const double mean = sum / count;
        double sd = 0.0;
        if (count > 1) {
            double s1 = 0.0, s2 = 0.0;
            for (const float x : v) {
                s1 += x - mean;
                s2 += (x - mean) * (x - mean);
            }
            sd = std::sqrt((s2 - s1 * s1 / count) / (count - 1));
        }
        line += StrFormat("%f\t%f\t", mean, sd);
    }
    return line + "\r\n";
}
