/*
 * Turns the stretch of trace at each event into a row of wavelet coefficients, then ranks or
 * prints them by column. The rows lie end to end in one flat vector, so every reader must be given
 * the same n that built it. DWTBinCountFor supplies a suitable n, and DWTCoefficientLabel turns a
 * column index into a level and position for the export.
 */
#include "frequency/EventDWT.h"

#include <cmath>
#include <valarray>

#include "doc/DataDoc.h"
#include "frequency/NormalityRanking.h"
#include "frequency/WaveletTransform.h"
#include "platform/Host.h"

std::vector<float> EventDWTRows(CDataDoc& doc, int chan, int trace, int offset, int n, int type)
{
    const int events = doc.GetNumEvents(chan);
    std::vector<float> rows(std::size_t(std::max(0, events)) * std::size_t(n));
    CWaveletTransform dwt;
    dwt.Set(type);
    for (int i = 0; i < events; ++i) {
        float* row = &rows[std::size_t(i) * std::size_t(n)];
        // Set once per event; the sample reads then advance from here. Clamping shifts the stretch
        // rather than padding it: start 3 with offset -10 reads from sample 0.
        doc.SetReadPosition(std::max(doc.GetEventStart(chan, i) + offset, 0));
        for (int j = 0; j < n; ++j) row[j] = doc.GetSample(trace);
        dwt.Transform(row, unsigned(n), 1);
    }
    return rows;
}

std::vector<int> RankDWTBins(const std::vector<float>& rows, int n)
{
    const std::size_t events = n > 0 ? rows.size() / std::size_t(n) : 0;
    std::valarray<float> scores(std::size_t(std::max(n, 0)));
    std::valarray<float> column(events);
    for (int j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < events; ++i) column[i] = rows[i * std::size_t(n) + std::size_t(j)];
        scores[std::size_t(j)] = TrimmedKSScore(column);
    }
    std::vector<int> ranked = IndexSortDescending(scores);
    for (int& b : ranked) ++b;
    return ranked;
}

int DWTBinCountFor(int length)
{
    // A length of 100 gives 128, and 0 or 1 gives 2. The bound at 2^30 stops the doubling before
    // int overflows.
    int n = 2;
    while (n < length && n < (1 << 30)) n *= 2;
    return n;
}

int DWTBinExponent(int n)
{
    int p = 0;
    while ((1 << (p + 1)) <= n) ++p;
    return p;
}

std::string DWTCoefficientLabel(int j, int n)
{
    const int p = DWTBinExponent(n);
    if (j < 2) return StrFormat("r-%d,%d", p - 1, j);
    // Level -(p-1) holds elements 2..3, the next 4..7, ... : level L starts at 2^(p+L).
    int start = 2, level = -(p - 1);
    // For n = 64 the walk starts at level -5 with elements 2..3. Element 37 ends at start 32 and
    // level -1, which gives "d-1,5".
    while (j >= 2 * start) {
        start *= 2;
        ++level;
    }
    return StrFormat("d%d,%d", level, j - start);
}

std::string FormatEventDWTText(const std::vector<float>& rows, int n, bool table, int chanNumber,
                               const std::string& title)
{
    // A trailing partial row is dropped, and n of 0 or less yields headings only.
    const std::size_t events = n > 0 ? rows.size() / std::size_t(n) : 0;
    std::string text = StrFormat("Event channel %d, %s\n", chanNumber, title.c_str());
    if (table) {
        text += "Event #\t";
        for (int j = 0; j < n; ++j) text += DWTCoefficientLabel(j, n) + ":\t";
        text += "\n";
    }
    for (std::size_t i = 0; i < events; ++i) {
        const float* row = &rows[i * std::size_t(n)];
        if (table) {
            text += StrFormat("%d\t", int(i) + 1);
            for (int j = 0; j < n; ++j) text += StrFormat("%f\t", double(row[j]));
            text += "\n";
        } else {
            text += StrFormat("Event number %d\n", int(i) + 1);
            for (int j = 0; j < n; ++j) text += DWTCoefficientLabel(j, n) + StrFormat(":\t%f\n", double(row[j]));
            text += "\n";
        }
    }
    return text;
}
