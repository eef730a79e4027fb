#include "view/MeasureTexts.h"

#include <algorithm>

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
