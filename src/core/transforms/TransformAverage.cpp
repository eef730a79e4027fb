// Traces added after the source traces: point-by-point means (and standard deviations) of a list
// of traces or of each set of traces of one colour, and traces imported from another open document.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/DocTailSettings.h"
#include "doc/FloatDoc.h"
#include "doc/NativeTailSettings.h"
#include "platform/Archive.h"
#include "platform/Host.h"
#include "transforms/AvgTracesColourSettings.h"
#include "transforms/AvgTracesSettings.h"
#include "transforms/DataTransform.h"
#include "transforms/TraceImportSettings.h"
#include "transforms/TraceRuns.h"
#include "transforms/TransformNewData.h"

namespace {

// Releases the output document on every way out of a routine. The routines declare it before their
// CArchive, so the archive is destroyed first, while the output document still exists.
struct SAverageOutputGuard {
    CDataTransform& t;
    ~SAverageOutputGuard() { t.ReleaseOutputDoc(); }
};

}  // namespace

// Sample standard deviation (divisor n - 1) in two passes: the mean first, then the deviations
// from it. For 1 and 3 the mean is 2, the squares add up to 2, and the result is the root of 2 /
// 1, about 1.414.
float SampleSD(const float* values, int n)
{
    // A single value has no spread, and n - 1 would make the division below one by zero.
    if (n <= 1) return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += values[i];
    const double mean = sum / n;
    double sd = 0.0, sd2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = values[i] - mean;
        sd += d;
        sd2 += d * d;
    }
    // In exact arithmetic the deviations add up to 0; subtracting sd * sd / n takes out the
    // rounding error left in the mean. The max below keeps a tiny negative variance from turning
    // into NaN.
    const float variance = float((sd2 - sd * sd / n) / (n - 1));
    return std::sqrt(std::max(variance, 0.0f));
}

// Writes one added trace, the mean or the standard deviation across the traces at each sample. All
// k traces are read block by block, so memory grows with k and not with the file length: 70000
// samples go as 32768, 32768 and 4464. The list must not be empty, since the mean divides by k;
// both callers see to that.
void CDataTransform::WriteTraceSetAverage(CArchive& ar, const std::vector<int>& traces, bool sd)
{
    const int n = m_Doc.GetNumSamples(0);
    const int k = int(traces.size());
    constexpr int kChunk = kTransformBlock;
    auto in = std::vector<std::vector<float>>(std::size_t(k), std::vector<float>(kChunk));
    auto out = std::vector<float>(kChunk);
    auto column = std::vector<float>(std::size_t(k));
    for (int pos = 0; pos < n; pos += kChunk) {
        const int m = std::min(kChunk, n - pos);
        for (int j = 0; j < k; ++j) m_Doc.ReadSamples(traces[std::size_t(j)], pos, m, in[std::size_t(j)].data());
        for (int i = 0; i < m; ++i) {
            if (sd) {
                // SampleSD needs its values side by side, while the buffers are laid out by trace,
                // so sample i of each trace is gathered first.
                for (int j = 0; j < k; ++j) column[std::size_t(j)] = in[std::size_t(j)][std::size_t(i)];
                out[std::size_t(i)] = SampleSD(column.data(), k);
                continue;
            }
            float sum = 0.0f;   // in list order, in single precision
            for (int j = 0; j < k; ++j) sum += in[std::size_t(j)][std::size_t(i)];
            out[std::size_t(i)] = sum / float(k);
        }
        ar.Write(out.data(), std::size_t(m) * sizeof(float));
    }
}

// Prepares the output for both averaging routines: the source traces keep their stored runs and
// the added ones follow them. The caller must hold a guard that releases the document.
CFloatDoc& CDataTransform::MakeAddedTracesOutput(int outCount)
{
    CFloatDoc& output = MakeOutputDoc();
    const int numTraces = m_Doc.GetNumTraces();
    output.SetNumTraces(outCount);
    for (int t = 0; t < numTraces; ++t) output.SetTraceSegments(t, GetStoredRuns(t));
    // An added trace is one valid run over the full length, so gaps in the averaged traces are not
    // carried over to it.
    for (int t = numTraces; t < outCount; ++t) output.SetTraceSegments(t, {m_Doc.GetNumSamples(0)});
    // The matrix view shows every trace of the output in order.
    cNativeTailSettings s = GetDocTailSettings(output);
    for (std::size_t i = 0; i < s.m_MatrixCells.size(); ++i) s.m_MatrixCells[i] = int(i) < outCount ? int(i) : -1;
    ApplyDocTailSettings(output, s);
    return output;
}

bool CDataTransform::AverageTraces(CFile& out, CAvgTracesSettings& settings)
{
    const int numTraces = m_Doc.GetNumTraces();
    std::vector<int> traces;
    if (!ParseSortedNumberList(traces, settings.m_TraceList, 1, numTraces, true) || traces.size() < 2) {
        Host().MessageBox("You need at least 2 traces to average.", MB_ICONEXCLAMATION);
        return false;
    }
    // With 127 traces there is room for the mean alone (128), but not for the mean and the
    // standard deviation (129).
    const int outCount = numTraces + (settings.m_WriteSD ? 2 : 1);
    if (outCount > 128) {
        Host().MessageBox("You have run out of available data traces (max 128).", MB_ICONSTOP);
        return false;
    }
    CFloatDoc& output = MakeAddedTracesOutput(outCount);
    SAverageOutputGuard guard{*this};
    CArchive ar(out, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    // Samples go out in trace order, the source traces first, then the mean, then the standard
    // deviation, to match the trace indexes set on the output.
    for (int t = 0; t < numTraces; ++t) m_Doc.WriteTraceSamples(ar, t);
    WriteTraceSetAverage(ar, traces, false);
    output.SetTraceFlag(numTraces, 1);
    output.SetTraceNumber(numTraces, numTraces);
    output.SetTraceInfo(numTraces, "Avg: " + settings.m_TraceList);
    if (settings.m_WriteSD) {
        WriteTraceSetAverage(ar, traces, true);
        output.SetTraceFlag(numTraces + 1, 1);
        output.SetTraceNumber(numTraces + 1, numTraces + 1);
        output.SetTraceInfo(numTraces + 1, "SD: " + settings.m_TraceList);
    }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    return true;
}

// Adds one mean, or a mean and a standard deviation, for each colour set. All checks come before
// the output document is made, so a refusal leaves nothing to release.
bool CDataTransform::AverageTracesByColour(CFile& out, CAvgTracesColourSettings& settings)
{
    const int numTraces = m_Doc.GetNumTraces();
    const int sets = int(settings.m_Sets.size());
    // Only the last number of a set is compared with the trace count, which covers the whole set
    // as long as its numbers ascend.
    for (const auto& set : settings.m_Sets)
        if (set.empty() || set.back() >= numTraces) {   // sets made on another file
            Host().MessageBox("The selected data trace does not exist", MB_ICONEXCLAMATION);   // string 237
            return false;
        }
    const int perSet = settings.m_WriteSD ? 2 : 1;
    const int outCount = numTraces + perSet * sets;
    if (sets == 0) return false;
    if (outCount > 128) {
        Host().MessageBox("You have run out of available data traces (max 128).", MB_ICONSTOP);
        return false;
    }
    CFloatDoc& output = MakeAddedTracesOutput(outCount);
    SAverageOutputGuard guard{*this};
    CArchive ar(out, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    for (int t = 0; t < numTraces; ++t) m_Doc.WriteTraceSamples(ar, t);
    // The output index runs on across sets and passes. With 4 source traces, 2 sets and standard
    // deviations, set 0 fills traces 4 and 5 and set 1 fills 6 and 7, which makes the 8 of
    // outCount.
    int o = numTraces;
    for (int i = 0; i < sets; ++i) {
        const auto& set = settings.m_Sets[std::size_t(i)];
        const std::string list = FormatNumberList(set);
        for (int pass = 0; pass < perSet; ++pass, ++o) {
            WriteTraceSetAverage(ar, set, pass == 1);
            output.SetTraceFlag(o, 1);
            output.SetTraceNumber(o, o);
            output.SetTraceInfo(o, pass == 0 ? "Avg" : "SD");
            output.SetTraceColour(o, settings.m_SetColours[std::size_t(i)]);
            output.SetTraceText(o, (pass == 0 ? "Point-by-point average of traces: " : "Point-by-point S.D. of traces: ") +
                                       list + "\r\n");
        }
    }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Import traces

std::vector<int> FitRunsToLength(std::vector<int> runs, int length)
{
    // Makes the runs add up to length, by a gap at the end or by cutting from the end. To reach
    // 150, {100} becomes {100, 50} and {100, 20} becomes {100, 50}.
    long long total = 0;
    for (int r : runs) total += r;
    long long d = length - total;
    if (d > 0) {
        // Runs alternate from a valid one, so an even count ends with a gap, which is lengthened;
        // a further entry would count as valid data.
        if (runs.size() % 2 == 0 && !runs.empty())
            runs.back() += int(d);   // it ends with a gap
        else
            runs.push_back(int(d));
    } else {
        // Cutting {100, 20, 30} to 110 has 40 to remove: the 30 is dropped whole, then the 20
        // shrinks to 10, giving {100, 10}. A run used up exactly is dropped too, not left as 0.
        for (d = -d; d > 0 && !runs.empty();) {
            if (runs.back() <= d) {
                d -= runs.back();
                runs.pop_back();
            } else {
                runs.back() -= int(d);
                d = 0;
            }
        }
    }
    return runs;
}

// Copies the document and appends the chosen traces of the source. Runs and display entries are
// all set on the output before its header is written; the samples then follow in the same trace
// order.
bool CDataTransform::ImportTraces(CFile& out, CTraceImportSettings& settings)
{
    CDataDoc* source = settings.m_pSource;
    if (!source) return false;
    const int numTraces = m_Doc.GetNumTraces();
    std::array<int, 128> selected{};
    const int k = ParseTraceSelection(source->GetNumTraces(), settings.m_TraceList, selected, 0);
    if (k == 0) return false;
    if (numTraces + k > 128) {
        Host().MessageBox("There cannot be more than 128 traces in a record. Reduce number of traces to add, or Cancel.",
                          MB_ICONEXCLAMATION);
        return false;
    }
    const int n = m_Doc.GetNumSamples(0);
    const int m = source->GetNumSamples(0);
    std::vector<int> imported;
    // The marks are walked in index order, so the imported traces come out ascending, whatever
    // order the user listed them in.
    for (int t = 0; t < source->GetNumTraces(); ++t)
        if (selected[std::size_t(t)]) imported.push_back(t);

    CFloatDoc& output = MakeOutputDoc();
    SAverageOutputGuard guard{*this};
    const int outCount = numTraces + k;
    output.SetNumTraces(outCount);
    for (int t = 0; t < numTraces; ++t) output.SetTraceSegments(t, GetStoredRuns(t));
    const std::vector<int> sourceRuns0{m};
    bool gaps = m_Doc.HasGaps() != 0;
    for (int j = 0; j < k; ++j) {
        const int t = imported[std::size_t(j)];
        // A source of 800 samples put into a document of 1000 gets the runs {800, 200}, the last
        // one a gap. More than one run therefore means that the output has gaps, even if neither
        // file had one.
        const std::vector<int> runs = FitRunsToLength(source->HasGaps() ? source->GetTraceSegments(t) : sourceRuns0, n);
        gaps = gaps || runs.size() > 1;
        output.SetTraceSegments(numTraces + j, runs);
    }
    if (gaps) output.SetHasGaps(1);

    cNativeTailSettings s = GetDocTailSettings(output);
    const cNativeTailSettings from = GetDocTailSettings(*source);
    for (int i = 0; i < 128; ++i) {
        cNativeTraceEntry& e = s.m_Entries[std::size_t(i)];
        if (i < numTraces) {
            e.m_AxisVisible = 1;
        } else if (i < outCount) {
            // An imported trace keeps the look it had in the source but gets an axis of its own;
            // with 4 document traces, slot 5 takes imported[1].
            e = from.m_Entries[std::size_t(imported[std::size_t(i - numTraces)])];
            e.m_AxisVisible = 1;
            e.m_TraceAxis = i;
        } else {
            e = cNativeTraceEntry{};
            e.m_AxisVisible = 0;
            e.m_TraceAxis = 127;
            e.m_Colour = 0;
            e.m_LineMode = 0;
        }
    }
    ApplyDocTailSettings(output, s);

    CArchive ar(out, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    for (int t = 0; t < numTraces; ++t) m_Doc.WriteTraceSamples(ar, t);
    // Only the source's own samples are read: a shorter source's tail is the gap added above.
    for (int t : imported) source->WriteTraceSamplesValidOnly(ar, t, std::min(n, m));
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    return true;
}
