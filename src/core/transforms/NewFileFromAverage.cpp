/*
 * Averages the same traces of several open documents sample by sample and writes the means to a
 * new float file. PrepareAverageNewFile narrows the document list and fills the flags, and
 * WriteAverageNewFile relies on both, so the first must have returned true before the second runs.
 * The first document is the reference for layout, trace settings and display values in both steps.
 * The output goes front to back: header, then the samples trace by trace in blocks, then the tail.
 */
#include "transforms/NewFileFromAverage.h"

#include <algorithm>

#include "app/FileUtils.h"
#include "app/Globals.h"
#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/FloatDoc.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "transforms/TraceRuns.h"
#include "transforms/TransformNewData.h"

bool PrepareAverageNewFile(std::vector<CDataDoc*>& docs, const std::string& traceList, std::array<int, 128>& flags,
                           int& count)
{
    constexpr const char* kGapsText =
        "This file has gaps in it, and the process cannot handle gaps. Re-open in gap-free mode.";   // string 855
    if (docs.empty()) return false;
    const CDataDoc& first = *docs.front();
    if (first.HasGaps()) {
        Host().MessageBox(kGapsText, MB_ICONSTOP);
        return false;
    }
    flags.fill(0);
    count = ParseTraceSelection(first.GetNumTraces(), traceList, flags, 0);
    if (count == 0) return false;
    // The kept documents go into a separate list that replaces docs only at the end, so after
    // false the caller's list is as it was, though flags and count may have changed.
    std::vector<CDataDoc*> kept{docs.front()};
    for (std::size_t i = 1; i < docs.size(); ++i) {
        CDataDoc& d = *docs[i];
        if (d.HasGaps()) {
            Host().MessageBox(kGapsText, MB_ICONSTOP);
            return false;
        }
        // Samples are paired by index and the writer reads the reference's sample count from each
        // document, so these values must be equal, the interval exactly. If every later document
        // is skipped, the reference alone remains and the result is still true.
        if (d.GetNumTraces() != first.GetNumTraces() || d.GetNumSamples(0) != first.GetNumSamples(0) ||
            d.GetSampleInterval() != first.GetSampleInterval()) {
            if (MessageBoxF(MB_OKCANCEL | MB_ICONEXCLAMATION,
                            "Inconsistent channels, rate or length in file %s. OK to skip, Cancel to abort",
                            d.GetPathName().c_str()) != IDOK)
                return false;
            continue;
        }
        kept.push_back(&d);
    }
    docs = std::move(kept);
    return true;
}

void WriteAverageNewFile(CFile& file, const std::vector<CDataDoc*>& docs, const std::array<int, 128>& flags,
                         const std::string& comment)
{
    const CDataDoc& first = *docs.front();
    const int n = first.GetNumSamples(0);
    // Maps new trace numbers to source traces: flags at 0, 2 and 5 give {0, 2, 5}, so new trace 1
    // averages source trace 2.
    std::vector<int> traces;
    for (int t = 0; t < first.GetNumTraces(); ++t)
        if (flags[std::size_t(t)]) traces.push_back(t);
    const int k = int(traces.size());

    CFloatDoc doc;
    doc.SetSampleInterval(first.GetSampleInterval());
    doc.SetNumTraces(k);
    doc.SetDisplayStartTime(first.GetDisplayStartTime());
    doc.SetInitialSpanExponent(first.GetInitialSpanExponent());
    doc.SetDotSize(first.GetDotSize());
    for (int j = 0; j < k; ++j) {
        // The settings of the trace averaged (not of the j-th trace of the first file).
        const int t = traces[std::size_t(j)];
        doc.SetTraceSegments(j, {n});
        doc.SetTraceFlag(j, first.GetTraceFlag(t));
        doc.SetTraceNumber(j, j);
        doc.SetTraceName(j, first.GetTraceName(t));
        doc.SetTraceColour(j, first.GetTraceColour(t));
        doc.SetTraceLineMode(j, first.GetTraceLineMode(t));
        doc.SetTraceLineWidth(j, first.GetTraceLineWidth(t));
        doc.SetTraceInfo(j, "Avg: " + first.GetTraceInfo(t));
    }
    // The first sample is at time 0, so 1001 samples at an interval of 0.5 end at 500, not 500.5.
    doc.SetDisplayEndTime((n - 1) * first.GetSampleInterval());

    CArchive ar(file, CArchive::store, 4096);
    doc.WriteFloatHeader(ar);
    constexpr int kChunk = kTransformBlock;
    auto in = std::vector<float>(kChunk);
    auto out = std::vector<float>(kChunk);
    const float divisor = float(docs.size());
    for (int j = 0; j < k; ++j) {
        float maximum = -3.4028235e38f, minimum = 3.4028235e38f;
        for (int pos = 0; pos < n; pos += kChunk) {
            const int m = std::min(kChunk, n - pos);
            // The sums must restart at zero, since out still holds the means of the block before.
            std::fill_n(out.begin(), m, 0.0f);
            for (CDataDoc* d : docs) {
                d->ReadSamples(traces[std::size_t(j)], pos, m, in.data());
                for (int i = 0; i < m; ++i) out[std::size_t(i)] += in[std::size_t(i)];
            }
            for (int i = 0; i < m; ++i) {
                const float v = out[std::size_t(i)] / divisor;
                out[std::size_t(i)] = v;
                maximum = std::max(maximum, v);
                minimum = std::min(minimum, v);
            }
            ar.Write(out.data(), std::size_t(m) * sizeof(float));
        }
        // The extremes cover the means of all blocks of the trace, so they are set only here,
        // after the header but before the tail.
        WidenFlatRange(maximum, minimum, 20.0f);
        doc.SetTraceMax(j, maximum);
        doc.SetTraceMin(j, minimum);
    }
    std::string history = MakeLogStartText() + "File: New: From average\r\n" + "Traces: " + FormatNumberList(traces) +
                          "\r\n" + "Files\r\n";
    for (const CDataDoc* d : docs) history += "\t" + GetPathFileTitle(d->GetPathName()) + "\r\n";
    doc.SetHistoryText(history + "\r\n");
    doc.WriteFloatTail(ar, comment, -1, -1);
    ar.Close();
}
