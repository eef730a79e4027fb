#include "view/ViewAnalysisOps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "doc/DataDoc.h"
#include "numerics/Rounding.h"
#include "platform/Host.h"

std::string PredictEventIntervals(CDataDoc& doc, int srcChan, int destChan, double timeA, double timeB,
                                  std::string& error)
{
    error.clear();
    const double tLo = std::min(timeA, timeB), tHi = std::max(timeA, timeB);
    // The first event starting after tLo's sample, the last ending before tHi's.
    const int first = doc.FindEventAtOrAfter(srcChan, doc.TimeToSample(tLo) + 1, 0);
    const int last = doc.FindLastEventEndingBefore(srcChan, doc.TimeToSample(tHi), 0);
    if (first < 0 || last < 0) {
        error = "No events are selected.";
        return {};
    }
    if (last - first < 1) {
        error = "Need at least 2 events to perform this operation.";
        return {};
    }
    const int n = last - first + 1;
    double durations = 0.0, intervals = 0.0;
    for (int k = 0; k < n; ++k) {
        durations += double(doc.GetEventEnd(srcChan, first + k)) - doc.GetEventStart(srcChan, first + k);
        if (k > 0)
            intervals += double(doc.GetEventStart(srcChan, first + k)) - doc.GetEventStart(srcChan, first + k - 1);
    }
    const int D = numerics::RoundToInt(durations / n);
    const int I = numerics::RoundToInt(intervals / (n - 1));
    // The phase whose summed signed error over the n starts is smallest (the first such).
    const long long s0 = doc.GetEventStart(srcChan, first);
    long long bestP = s0, bestErr = -1;
    for (long long p = s0 - I; p < s0 + I; ++p) {
        long long sum = 0;
        for (int k = 0; k < n; ++k)
            sum += p + static_cast<long long>(k) * I - doc.GetEventStart(srcChan, first + k);
        const long long err = std::llabs(sum);
        if (bestErr < 0 || err < bestErr) {
            bestErr = err;
            bestP = p;
        }
    }
    CEventChan* dest = doc.GetEventChan(destChan);
    dest->SetParentTrace(-1);
    for (int i = 0; i < 2 * n; ++i) {
        const int start = int(bestP + static_cast<long long>(i) * I);
        dest->AddEvent(std::make_unique<CEventSK>(start, start + D, 0.0f, 0, COLORREF(0)));
    }
    std::string report = "source event\t\tpredicted event\r\nID\ton-time\t\tID\ton-time\r\n";
    for (int i = 0; i < 2 * n; ++i) {
        const double predicted = i < doc.GetNumEvents(destChan) ? doc.GetEventStartTime(destChan, i) : 0.0;
        if (first + i < doc.GetNumEvents(srcChan))
            report += StrFormat("%d\t%.2lf\t\t%d\t%.2lf\r\n", first + i + 1, doc.GetEventStartTime(srcChan, first + i),
                                i + 1, predicted);
        else
            report += StrFormat("\t\t\t%d\t%.2lf\r\n", i + 1, predicted);
    }
    return report;
}

std::string AlignTraceBaselines(int master, const std::vector<int>& listed, const std::vector<int>& traceAxis,
                                const std::vector<double>& values, std::vector<SAxisLimits>& limits)
{
    const int count = int(traceAxis.size());
    if (master < 1 || master > count)
        return "Master trace must be between 1 and the number of traces.";
    for (int t = 0; t < count; ++t)
        if (traceAxis[std::size_t(t)] != t || std::size_t(t) >= limits.size() || std::size_t(t) >= values.size())
            return "This only works if each trace is displayed on its own axis.";
    const int m = master - 1;
    const double v = values[std::size_t(m)];
    const SAxisLimits ml = limits[std::size_t(m)];
    if (!(v <= ml.max && v >= ml.min) || !(ml.max > ml.min))
        return "The master trace must be within its axis range.";
    const double f = (v - ml.min) / (ml.max - ml.min);
    for (const int j : listed) {
        if (j == m || j < 0 || j >= count)
            continue;
        SAxisLimits& l = limits[std::size_t(j)];
        const double span = l.max - l.min;
        l.min = values[std::size_t(j)] - f * span;
        l.max = l.min + span;
    }
    return {};
}

std::vector<int> MatrixViewCells(int rows, int cols, bool byColumns, int skip, bool blankCorners, int numTraces)
{
    const int N = std::max(rows, 0) * std::max(cols, 0);
    std::vector<int> cells(std::size_t(N), -1);
    const auto cellOf = [&](int k) { return byColumns ? (k % rows) * cols + k / rows : k; };
    const auto isCorner = [&](int c) { return c == cols - 1 || c == N - cols || c == N - 1; };
    int k = 0;
    for (int i = 0; i < skip && k < N; ++i)
        ++k;
    for (int t = 0; t < numTraces && k < N; ++t) {
        // Every corner met is passed, also two in a row (the top right and the bottom left cells
        // follow each other on two rows filled by rows).
        while (blankCorners && k < N && isCorner(cellOf(k)))
            ++k;
        if (k >= N)
            break;
        cells[std::size_t(cellOf(k))] = t;
        ++k;
    }
    return cells;
}

int MatrixViewStartSide(int storedRows, int storedCols, int numTraces, bool rows)
{
    if (storedRows == 1 && storedCols == 1)
        return std::max(1, int(std::ceil(std::sqrt(double(numTraces)))));
    return rows ? storedRows : storedCols;
}
