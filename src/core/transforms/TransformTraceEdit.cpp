// Whole-file routines that edit traces: subtract one trace from others, delete traces.
#include <algorithm>
#include <array>
#include <cstdint>

#include "app/Globals.h"
#include "app/NumberLists.h"
#include "doc/Annotation.h"
#include "doc/DocTailSettings.h"
#include "doc/EventChan.h"
#include "doc/FloatDoc.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"
#include "transforms/SubtractTraceSettings.h"
#include "transforms/TraceAlignSettings.h"
#include "transforms/TraceDeleteSettings.h"
#include "transforms/TraceRuns.h"

namespace {

// Calls ReleaseOutputDoc on every way out of a routine, exceptions included. Declare it after
// MakeOutputDoc and before the archive: locals are destroyed in reverse order, so the archive goes
// first, while the output document is still held.
struct SEditOutputGuard {
    CDataTransform& t;
    ~SEditOutputGuard() { t.ReleaseOutputDoc(); }
};

constexpr const char* kNoSuchTraceText = "The selected data trace does not exist";   // string 237

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Subtract trace

bool CDataTransform::SubtractTrace(CFile& out, CSubtractTraceSettings& settings)
{
    const int numTraces = m_Doc.GetNumTraces();
    const int source = settings.m_SourceTrace;
    // A batch file may have fewer traces than the one the settings were made on.
    std::vector<int> numbers;
    // The source is a 0-based index while the list counts from 1. The parsed numbers are sorted,
    // so checking the last one covers them all: with 4 traces, source 4 is refused, and so is the
    // list 2,5. Nothing has been written to out at this point.
    if (source < 0 || source >= numTraces ||
        (ParseSortedUniqueNumberList(numbers, settings.m_TraceList, 1, 128, false) && !numbers.empty() &&
         numbers.back() > numTraces)) {
        Host().MessageBox(kNoSuchTraceText, MB_ICONEXCLAMATION);
        return false;
    }
    // Flags by 0-based trace: with source 0 and the list 1,3 only selected[2] is set.
    std::array<int, 128> selected{};
    for (int n : numbers)
        if (n - 1 != source) selected[std::size_t(n - 1)] = 1;   // the source itself is never changed

    CFloatDoc& output = MakeOutputDoc();
    SEditOutputGuard guard{*this};
    CArchive ar(out, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    std::vector<float> a(kTransformBlock), b(kTransformBlock), d;
    for (int t = 0; t < numTraces; ++t) {
        if (!selected[std::size_t(t)]) {
            m_Doc.WriteTraceSamples(ar, t);
            continue;
        }
        // Only the valid samples of trace t are stored; the source reads 0 where it has a gap.
        const CSegmentList runs = GetStoredRuns(t);
        // Runs alternate between valid samples and gaps, starting with valid ones, and pos is the
        // sample where run r begins. Runs of 100, 20 and 50 give valid samples from 0 and again
        // from 120; the gap moves pos but writes nothing.
        std::int64_t pos = 0;
        for (std::size_t r = 0; r < runs.size(); pos += runs[r], ++r) {
            if (r % 2 == 1) continue;
            for (std::int64_t done = 0; done < runs[r];) {
                const int n = int(std::min<std::int64_t>(kTransformBlock, runs[r] - done));
                m_Doc.ReadSamples(t, int(pos + done), n, a.data());
                m_Doc.ReadSamples(source, int(pos + done), n, b.data());
                d.resize(std::size_t(n));
                for (int i = 0; i < n; ++i) d[std::size_t(i)] = a[std::size_t(i)] - b[std::size_t(i)];
                ar.Write(d.data(), std::size_t(n) * sizeof(float));
                done += n;
            }
        }
    }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    // Reached only after the tail is written, so a refusal or an exception before this leaves the
    // earlier flags in place.
    TraceRewrittenFlags = selected;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Delete traces

bool CDataTransform::DeleteTraces(CFile& out, CTraceDeleteSettings& settings)
{
    const int numTraces = m_Doc.GetNumTraces();
    std::array<int, 128> selected{};
    const int k = ParseTraceSelection(numTraces, settings.m_TraceList, selected, 0);
    if (k == 0) return false;
    const int r = numTraces - k;
    if (r < 1 &&
        Host().MessageBox("You are deleting ALL data traces. This will leave an event-only file. Continue?",
                          MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return false;

    CFloatDoc& output = MakeOutputDoc();
    SEditOutputGuard guard{*this};

    // Old index -> new index (-1: deleted), for every slot.
    std::array<int, 128> newIndex{};
    int next = 0;
    // Kept slots close up over the deleted ones. Deleting index 1 of 4 gives 0, -1, 1, 2, and the
    // slots past the last trace go on from 3.
    for (int t = 0; t < 128; ++t) newIndex[std::size_t(t)] = selected[std::size_t(t)] ? -1 : next++;

    cNativeTailSettings s = GetDocTailSettings(output);
    const auto old = s.m_Entries;
    if (r >= 1) {
        int row = 0;
        for (int t = 0; t < 128; ++t) {
            if (selected[std::size_t(t)]) continue;
            cNativeTraceEntry e = old[std::size_t(t)];
            // Each kept trace gets the axis of its new row, whichever axis it used before; the old
            // number would refer to the rows before the deletion.
            e.m_TraceAxis = row;
            s.m_Entries[std::size_t(row++)] = e;
        }
        // The rows left over, as many as were deleted, get hidden entries, so that no entry of a
        // former trace stays behind the kept ones.
        for (; row < 128; ++row) {
            cNativeTraceEntry e;
            e.m_AxisVisible = 0;
            e.m_TraceAxis = 127;
            e.m_Colour = 0;
            e.m_LineMode = 0;
            s.m_Entries[std::size_t(row)] = e;
        }
        for (int& cell : s.m_MatrixCells)
            if (cell >= r) cell = -1;
    } else {
        for (int row = 0; row < 128; ++row) {
            cNativeTraceEntry e;
            e.m_AxisVisible = 1;
            e.m_TraceAxis = row;
            e.m_Colour = 0;
            e.m_LineMode = 0;
            s.m_Entries[std::size_t(row)] = e;
        }
    }
    ApplyDocTailSettings(output, s);

    // Annotations move with their traces (those of deleted traces go).
    output.DeleteAllAnnotations();
    // Copies are taken from the source document, since the output's own annotations were just
    // cleared. They are new objects, so the source keeps its own.
    for (int t = 0; t < numTraces; ++t) {
        const int to = newIndex[std::size_t(t)];
        if (to < 0) continue;
        for (int i = 0; i < m_Doc.GetNumTraceAnnotations(t); ++i)
            output.AddTraceAnnotation(to, new CAnnotation(*m_Doc.GetTraceAnnotation(t, i)));
    }
    // Event channels keep their events; their parent traces are renumbered.
    for (int c = 0; c < kMaxEventChans; ++c) {
        CEventChan* chan = output.GetEventChan(c);
        const int p = chan->GetParentTrace();
        // A parent that was deleted becomes -1. After deleting index 1, a channel on trace 2 moves
        // to 1; a parent outside 0 to 127 is left alone, as it has no slot in newIndex.
        if (p >= 0 && p < 128) chan->SetParentTrace(newIndex[std::size_t(p)]);
    }

    CArchive ar(out, CArchive::store, 32768);
    if (r >= 1) {
        // The count and the runs are set before the header is written. The samples then follow in
        // old order, which matches the new one because newIndex rises with t over the kept traces.
        output.SetNumTraces(r);
        for (int t = 0; t < numTraces; ++t)
            if (newIndex[std::size_t(t)] >= 0) output.SetTraceSegments(newIndex[std::size_t(t)], GetStoredRuns(t));
        // Clears the slots no kept trace moved into, which could still describe traces under their
        // old indices.
        for (int t = r; t < 128; ++t) output.SetTraceSegments(t, {});
        output.WriteFloatHeader(ar);
        for (int t = 0; t < numTraces; ++t)
            if (!selected[std::size_t(t)]) m_Doc.WriteTraceSamples(ar, t);
    } else {
        // An event-only file keeps one trace without a valid sample.
        output.SetNumTraces(1);
        // A valid run of 0 followed by a gap as long as the source's first trace: the length is
        // kept, and no samples follow the header.
        output.SetTraceSegments(0, {0, m_Doc.GetNumSamples(0)});
        for (int t = 1; t < 128; ++t) output.SetTraceSegments(t, {});
        output.SetHasGaps(1);
        output.WriteFloatHeader(ar);
    }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Align trace baselines

bool CDataTransform::AlignTraces(CFile& out, CTraceAlignSettings& settings)
{
    if (!settings.m_HaveCursorTimes) {
        Host().MessageBox("You need at least 1 vertical datum line to define the voltage on which to align. Aborting.",
                          MB_ICONEXCLAMATION);
        return false;
    }
    const double tStart = settings.m_StartTime, tEnd = settings.m_EndTime;
    if (tStart > tEnd) {
        Host().MessageBox("The end cursor must be after the start cursor. Aborting.", MB_ICONEXCLAMATION);
        return false;
    }
    const int numTraces = m_Doc.GetNumTraces();
    // The setting counts from 1; a value of 0 becomes -1 and is refused below.
    const int master = settings.m_MasterTrace - 1;
    if (master < 0 || master >= numTraces) {
        Host().MessageBox(kNoSuchTraceText, MB_ICONEXCLAMATION);
        return false;
    }
    std::array<int, 128> selected{};
    const int count = ParseTraceSelection(numTraces, settings.m_TraceList, selected, 0);
    if (count == 0) return false;
    // In a longer list the master is accepted and written with offset 0; alone it would give an
    // unchanged copy.
    if (count == 1 && selected[std::size_t(master)]) {
        Host().MessageBox("You have only selected the master trace to process; need at least one more trace.",
                          MB_ICONEXCLAMATION);
        return false;
    }

    CFloatDoc& output = MakeOutputDoc();
    SEditOutputGuard guard{*this};
    CArchive ar(out, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    float sd = 0.0f;
    int used = 0;
    // This mean and those of the other traces come from the source document over the same window,
    // so shifting one trace does not affect the next.
    const float masterMean = m_Doc.GetMeanSDAtTime(float(tStart), float(tEnd - tStart), master, sd, used);
    std::vector<float> buffer(kTransformBlock);
    for (int t = 0; t < numTraces; ++t) {
        if (!selected[std::size_t(t)]) {
            m_Doc.WriteTraceSamples(ar, t);
            continue;
        }
        // With a master mean of -60 and a trace mean of -55 the offset is -5, added to every valid
        // sample of the trace and not just those in the window.
        const float offset =
            t == master ? 0.0f : masterMean - m_Doc.GetMeanSDAtTime(float(tStart), float(tEnd - tStart), t, sd, used);
        // Only the valid samples are stored, each shifted.
        for (const auto& [lo, hi] : ValidIntervalsOfRuns(GetStoredRuns(t)))
            for (std::int64_t p = lo; p < hi;) {
                const int k = int(std::min<std::int64_t>(kTransformBlock, hi - p));
                m_Doc.ReadSamples(t, int(p), k, buffer.data());
                for (int i = 0; i < k; ++i) buffer[std::size_t(i)] += offset;
                ar.Write(buffer.data(), std::size_t(k) * sizeof(float));
                p += k;
            }
    }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    return true;
}
