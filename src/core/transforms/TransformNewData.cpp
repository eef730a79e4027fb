// Routines that bring new data into a file: the clipboard's numbers as a trace (Edit > Paste > Paste
// trace > Contiguous) and a computed trace added after the others (Transform > New trace, Transform >
// Make events into data).
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/GeneralUtils.h"
#include "app/Globals.h"
#include "doc/DataDoc.h"
#include "doc/DocTailSettings.h"
#include "doc/EventChan.h"
#include "doc/FloatDoc.h"
#include "doc/NativeTailSettings.h"
#include "numerics/EquationParser.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/DataTransform.h"
#include "transforms/EquationCalculator.h"
#include "transforms/MakeEventDataSettings.h"
#include "transforms/NewTraceSettings.h"
#include "transforms/PasteSparseTraceSettings.h"
#include "transforms/PasteTraceSettings.h"
#include "transforms/TransformNewData.h"

namespace {

// Each routine below declares this right after MakeOutputDoc, so early returns and exceptions
// release the output document as well.
struct SNewDataOutputGuard {
    CDataTransform& t;
    ~SNewDataOutputGuard() { t.ReleaseOutputDoc(); }
};

constexpr const char* kNewDataNonNumericText = "Encountered non-numeric character in clipboard data. Abandoning paste.";
constexpr const char* kNewDataNoRoomText = "You have run out of available data traces (max 128).";

// The token's longest numeric prefix (0 when it has none), as the runtime's text-to-double reads it
// in the C locale: "1.2.3" is 1.2, "+" is 0.
double NewDataTokenValue(const std::string& token)
{
    const char* first = token.data();
    const char* last = first + token.size();
    // std::from_chars accepts a leading minus but no plus, so the plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    double v = 0.0;
    const auto r = std::from_chars(first, last, v);
    // A number outside the range of double counts as an error too and gives 0, not infinity.
    return r.ec == std::errc() ? v : 0.0;
}

}  // namespace

// Splits the text at white space and turns each token into exactly one value, so an unreadable
// token still takes up a sample, as 0. Reading stops after limit values; an empty text or a limit
// of 0 gives an empty list.
std::vector<float> ParsePastedNumbers(const std::string& text, int limit)
{
    std::vector<float> values;
    std::size_t p = 0;
    const char* space = " \t\r\n\v\f";
    while (int(values.size()) < limit) {
        p = text.find_first_not_of(space, p);
        if (p == std::string::npos) break;
        std::size_t q = text.find_first_of(space, p);
        if (q == std::string::npos) q = text.size();
        values.push_back(float(NewDataTokenValue(text.substr(p, q - p))));
        p = q;
    }
    return values;
}

// The trace settings with entry as a new trace k (the traces from k on move up one, and so do the
// trace annotations and the event channels' parent traces), or, when nothing is added, trace k's
// label set to entry's.
static void PlaceNewTraceEntry(CFloatDoc& output, cNativeTailSettings& s, bool add, int k, int outCount,
                        cNativeTraceEntry entry)
{
    // Replacing a trace takes over the label alone; the range and line mode in entry are not
    // applied.
    if (!add) {
        s.m_Entries[std::size_t(k)].m_Label = entry.m_Label;
        return;
    }
    entry.m_AxisVisible = 1;
    entry.m_Colour = 0;
    // The loop reads slot i - 1 after that slot has been overwritten, so it needs an untouched
    // copy. With k = 2 and outCount = 5, slots 0 and 1 keep their entries, 2 gets the new one, 3
    // and 4 take old 2 and 3, and the rest are blanked.
    const auto old = s.m_Entries;
    for (int i = 0; i < 128; ++i) {
        cNativeTraceEntry& e = s.m_Entries[std::size_t(i)];
        if (i == k) {
            e = entry;
        } else if (i < outCount) {
            e = old[std::size_t(i < k ? i : i - 1)];
            e.m_AxisVisible = 1;
        } else {
            e = cNativeTraceEntry{};
            e.m_AxisVisible = 0;
            e.m_Colour = 0;
            e.m_LineMode = 0;
        }
        e.m_TraceAxis = i;
    }
    output.ShiftTraceAnnotationsUp(k);
    for (int c = 0; c < kMaxEventChans; ++c) {
        CEventChan* chan = output.GetEventChan(c);
        const int p = chan->GetParentTrace();
        // Parents below k keep their number because their traces didn't move. The upper bound
        // keeps a moved parent within 0 to 127.
        if (p >= k && p < 127) chan->SetParentTrace(p + 1);
    }
}

// Gives a flat trace a display range with some height and leaves other ranges alone. With a
// divisor of 10, a constant 5 becomes 4.5 to 5.5 and a constant -5 becomes -5.5 to -4.5. The
// divisor must not be 0.
void WidenFlatRange(float& maximum, float& minimum, float divisor)
{
    // No value written (the extremes never moved): the range of a flat zero trace.
    if (!(maximum >= minimum)) {
        maximum = 0.1f;
        minimum = -0.1f;
        return;
    }
    if (std::fabs(maximum - minimum) >= 1e-7f) return;
    // Near zero a fraction of the value would add next to nothing, so a fixed range is used.
    if (std::fabs(maximum) < 1e-7f) {
        maximum = 0.1f;
        minimum = -0.1f;
        return;
    }
    maximum += std::fabs(maximum) / divisor;
    minimum -= std::fabs(minimum) / divisor;
}

// ---------------------------------------------------------------------------------------------------
// Paste trace

bool CDataTransform::PasteTrace(CFile& out, CPasteTraceSettings& settings)
{
    // A copy, because the label line is cut off below while the settings are still needed for the
    // output comment.
    std::string text = settings.m_ClipboardText;
    std::string label;
    if (settings.m_FirstLineIsLabel) {
        const std::size_t lf = text.find('\n');
        label = text.substr(0, lf);
        if (!label.empty() && label.back() == '\r') label.pop_back();
        // Without a line feed the whole text is the label and no numbers remain.
        text.erase(0, lf == std::string::npos ? text.size() : lf + 1);
    }
    // A negative count means that the text holds something other than numbers; 0 is let through.
    const int count = CountNumericFields(text);
    if (count < 0) {
        Host().MessageBox(kNewDataNonNumericText, MB_ICONSTOP);
        return false;
    }
    const int numTraces = m_Doc.GetNumTraces();
    const int target = settings.m_TargetTrace;
    if (target < 0 || target >= numTraces) {
        Host().MessageBox("The selected data trace does not exist", MB_ICONEXCLAMATION);   // string 237
        return false;
    }
    const bool add = settings.m_Mode == 1;
    if (add && numTraces >= 128) {   // the file cannot hold a 129th trace
        Host().MessageBox(kNewDataNoRoomText, MB_ICONSTOP);
        return false;
    }
    const int n = m_Doc.GetNumSamples(0);
    // Values beyond the length of the file are dropped: the paste never makes the document longer.
    std::vector<float> values = ParsePastedNumbers(text, std::min(count, n));
    const int pasted = int(values.size());
    const bool zeroFill = settings.m_ZeroFill != 0;
    if (zeroFill) values.resize(std::size_t(n), 0.0f);

    float maximum = -3.4028235e38f, minimum = 3.4028235e38f;
    // This runs after the padding, so the fill zeros count: 3 and 5 padded with zeros give a range
    // of 0 to 5.
    for (float v : values) {
        maximum = std::max(maximum, v);
        minimum = std::min(minimum, v);
    }

    CFloatDoc& output = MakeOutputDoc();
    SNewDataOutputGuard guard{*this};
    // An added trace goes directly after the target. With target 2 it becomes trace 3, and source
    // trace 3 is written as trace 4, which is why the loops below read source i - 1 for every i
    // above k.
    const int k = add ? target + 1 : target;
    const int outCount = add ? numTraces + 1 : numTraces;

    // Every trace keeps all of its settings, its information text included.
    cNativeTailSettings s = GetDocTailSettings(output);
    s.m_Entries = GetDocTailSettings(m_Doc).m_Entries;
    cNativeTraceEntry entry;
    entry.m_AxisMax = maximum;
    entry.m_AxisMin = minimum;
    entry.m_Label = label;
    entry.m_LineMode = 1;
    PlaceNewTraceEntry(output, s, add, k, outCount, entry);
    ApplyDocTailSettings(output, s);

    output.SetNumTraces(outCount);
    for (int i = 0; i < outCount; ++i) {
        if (i != k) {
            output.SetTraceSegments(i, GetStoredRuns(add && i > k ? i - 1 : i));
            continue;
        }
        // Runs start with a valid one, so 300 values pasted into 1000 samples give {300, 700}: 300
        // valid, then a gap of 700.
        if (zeroFill || pasted >= n)
            output.SetTraceSegments(i, {n});
        else
            output.SetTraceSegments(i, {pasted, n - pasted});
    }
    // The tail becomes a gap. The file keeps the document's episodic flag: with no episode marks in
    // channel a the reader would drop the flag again, with a notice, at every open.
    if (!zeroFill && pasted < n) output.SetHasGaps(1);

    CArchive ar(out, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    // Trace k writes just the values held, which matches its valid run; the samples of a gap are
    // not stored.
    for (int i = 0; i < outCount; ++i) {
        if (i == k)
            ar.Write(values.data(), values.size() * sizeof(float));
        else
            m_Doc.WriteTraceSamples(ar, add && i > k ? i - 1 : i);
    }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    if (!add) {
        // Replacing marks trace k alone as rewritten and clears every other flag. Adding a trace
        // leaves the flags as they were.
        TraceRewrittenFlags = {};
        TraceRewrittenFlags[std::size_t(k)] = 1;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// New trace, events into data

bool CDataTransform::AddComputedTrace(CFile& out, CTransformSettings& settings)
{
    // The type of the settings decides what is computed: an expression or the events of a channel.
    // Settings of another type are refused before anything is made or written.
    auto* expression = dynamic_cast<CNewTraceSettings*>(&settings);
    auto* events = dynamic_cast<CMakeEventDataSettings*>(&settings);
    if (!expression && !events) return false;
    const int numTraces = m_Doc.GetNumTraces();
    if (numTraces + 1 > 128) {
        Host().MessageBox(kNewDataNoRoomText, MB_ICONSTOP);
        return false;
    }
    if (events && (events->m_Channel < 0 || events->m_Channel >= kMaxEventChans)) return false;
    std::unique_ptr<numerics::EquationParser> parser;
    if (expression) {
        // Building the evaluator tries the expression once and reports one that does not parse.
        parser = std::make_unique<numerics::EquationParser>(numTraces, m_Doc.GetSampleInterval(),
                                                            expression->m_Expression);
        if (ReportEquationError(*parser)) return false;
        // A trial run ahead of MakeOutputDoc and the archive, so that an expression that fails at
        // once leaves out untouched.
        try {
            (void)parser->Evaluate();
        } catch (const mu::ParserError&) {
            return false;
        }
    }
    const int n = m_Doc.GetNumSamples(0);

    CFloatDoc& output = MakeOutputDoc();
    SNewDataOutputGuard guard{*this};
    output.SetNumTraces(numTraces + 1);
    for (int t = 0; t < numTraces; ++t) output.SetTraceSegments(t, GetStoredRuns(t));
    // The new trace has no gaps even where the others do, since a value is computed for every
    // sample.
    output.SetTraceSegments(numTraces, {n});

    CArchive ar(out, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    for (int t = 0; t < numTraces; ++t) m_Doc.WriteTraceSamples(ar, t);
    float maximum = -3.4028235e38f, minimum = 3.4028235e38f;
    if (expression) {
        // By now the header and the existing traces have gone to the archive, so after a false
        // result out doesn't hold a complete file.
        if (!WriteExpressionTrace(ar, *parser, maximum, minimum)) return false;
        WidenFlatRange(maximum, minimum, 10.0f);
        output.SetTraceInfo(numTraces, expression->m_Expression);
    } else {
        WriteEventChannelTrace(ar, events->m_Channel);
        // The event trace is only ever 0 or 1, so its range is fixed and needs no measuring.
        maximum = 2.0f;
        minimum = -2.0f;
        output.SetTraceInfo(numTraces, "from ev chan " + CMakeEventDataSettings::ChannelName(events->m_Channel));
    }
    // The new trace's details wait until its samples are written, because the range comes from
    // them, and must be set before WriteOutputTail.
    output.SetTraceFlag(numTraces, 1);
    output.SetTraceNumber(numTraces, numTraces);
    output.SetTraceMax(numTraces, maximum);
    output.SetTraceMin(numTraces, minimum);
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    return true;
}

// Evaluates the expression once per sample, with that sample's value of every trace and its time
// as the variables. maximum and minimum are only widened, never reset, so the caller must pass
// them in crossed: the lowest float as maximum and the highest as minimum.
bool CDataTransform::WriteExpressionTrace(CArchive& ar, numerics::EquationParser& parser, float& maximum, float& minimum)
{
    const int numTraces = m_Doc.GetNumTraces();
    const int n = m_Doc.GetNumSamples(0);
    const double interval = m_Doc.GetSampleInterval();
    // The samples are then read in sequence, so the position has to be set to the start first.
    m_Doc.SetReadPosition(0);
    // One slot for each trace a file can have; AddComputedTrace has already made sure that there
    // are at most 127.
    std::array<float, 128> values{};
    std::vector<float> chunk;
    chunk.reserve(8192);
    try {
        for (int s = 0; s < n; ++s) {
            m_Doc.GetNextSampleAllTraces(values.data());
            for (int k = 0; k < numTraces; ++k) parser.m_Values[k] = values[std::size_t(k)];
            // Worked out from the index instead of summed step by step, so rounding errors don't
            // build up over a long file.
            parser.m_Time = double(s) * interval;
            const float y = static_cast<float>(parser.Evaluate());
            // NaN is written to the trace but kept out of the range. If every result is NaN the
            // extremes stay crossed, and WidenFlatRange then gives -0.1 to 0.1.
            if (!std::isnan(y)) {
                maximum = std::max(maximum, y);
                minimum = std::min(minimum, y);
            }
            chunk.push_back(y);
            // Written in chunks, so memory use doesn't grow with the length of the file; the rest,
            // shorter than a chunk, follows after the loop.
            if (chunk.size() == 8192) {
                ar.Write(chunk.data(), chunk.size() * sizeof(float));
                chunk.clear();
            }
        }
    } catch (const mu::ParserError& e) {
        // An error can still turn up at a later sample, after the trial run has passed; chunks
        // written before it stay in the archive.
        Host().MessageBox(e.GetMsg(), MB_OK);
        return false;
    }
    if (!chunk.empty()) ar.Write(chunk.data(), chunk.size() * sizeof(float));
    return true;
}

// Writes 1 inside events and 0 elsewhere, with one cursor e that only moves forward, so the events
// must be in order of start. Events 3 to 5 and 5 to 7 give 1 at samples 3 and 4, 0 at 5, 1 at 6
// and 0 at 7.
void CDataTransform::WriteEventChannelTrace(CArchive& ar, int channel)
{
    const int n = m_Doc.GetNumSamples(0);
    const int count = m_Doc.GetNumEvents(channel);
    int e = 0;
    std::vector<float> chunk;
    chunk.reserve(8192);
    for (int s = 0; s < n; ++s) {
        float v = 0.0f;
        if (e < count && s >= m_Doc.GetEventStart(channel, e)) {
            if (s < m_Doc.GetEventEnd(channel, e))
                v = 1.0f;
            else
                ++e;   // the end sample reads 0, even where the next event starts
        }
        chunk.push_back(v);
        if (chunk.size() == 8192) {
            ar.Write(chunk.data(), chunk.size() * sizeof(float));
            chunk.clear();
        }
    }
    if (!chunk.empty()) ar.Write(chunk.data(), chunk.size() * sizeof(float));
}

// ---------------------------------------------------------------------------------------------------
// Paste sparse trace

bool CDataTransform::PasteSparseTrace(CFile& out, CPasteSparseTraceSettings& settings)
{
    const int numTraces = m_Doc.GetNumTraces();
    const int target = settings.m_TargetTrace;
    if (target < 0 || target >= numTraces) {
        Host().MessageBox("The selected data trace does not exist", MB_ICONEXCLAMATION);   // string 237
        return false;
    }
    const bool add = settings.m_Mode == 1;
    if (add && numTraces >= 128) {
        Host().MessageBox(kNewDataNoRoomText, MB_ICONSTOP);
        return false;
    }
    // The method is brought into 0 to 6 first, and everything below uses this value, not the one
    // in the settings.
    const int method = std::clamp(settings.m_Method, 0, 6);
    // Positions and values are parallel lists, so unequal lengths are refused along with too few
    // points.
    if (int(settings.m_Positions.size()) < CSparseInterpolator::MinimumPoints(method) ||
        settings.m_Positions.size() != settings.m_Values.size()) {
        MessageBoxF(MB_ICONSTOP, "This gap fill needs at least %d time and data values. Abandoning paste.",
                    CSparseInterpolator::MinimumPoints(method));
        return false;
    }
    const int n = m_Doc.GetNumSamples(0);
    // Method 0 never extrapolates, whatever the setting says.
    const bool extrapolate = settings.m_Extrapolate != 0 && method != 0;
    // runs and count belong together: with extrapolation the trace is one run of all n samples,
    // otherwise BuildSparseSegments fills the runs and returns the count that is handed to
    // WriteSparseSamples.
    std::vector<int> runs;
    int count = n;
    if (extrapolate)
        runs = {n};
    else
        count = BuildSparseSegments(runs, settings.m_Positions, n, method);

    CFloatDoc& output = MakeOutputDoc();
    SNewDataOutputGuard guard{*this};
    const int k = add ? target + 1 : target;
    const int outCount = add ? numTraces + 1 : numTraces;
    output.SetNumTraces(outCount);
    for (int i = 0; i < outCount; ++i)
        output.SetTraceSegments(i, i == k ? CSegmentList(runs.begin(), runs.end())
                                          : GetStoredRuns(add && i > k ? i - 1 : i));
    // The flag is only ever set here, never cleared, because other traces may have gaps of their
    // own.
    if (runs.size() > 1) output.SetHasGaps(1);

    // The samples go to a buffer first: the new trace's display range is known only once written.
    CMemFile samples;
    float maximum = -3.4028235e38f, minimum = 3.4028235e38f;
    {
        // The archive is closed before the buffer is read, so that nothing is left behind in it;
        // samples is declared outside the block because it is written out further down.
        CArchive mem(samples, CArchive::store);
        WriteSparseSamples(mem, settings.m_Positions, settings.m_Values, count, method, extrapolate, maximum, minimum);
        mem.Close();
    }
    WidenFlatRange(maximum, minimum, 10.0f);

    // Every trace keeps all of its settings, its information text included.
    cNativeTailSettings s = GetDocTailSettings(output);
    s.m_Entries = GetDocTailSettings(m_Doc).m_Entries;
    // A replaced trace always takes the label from the settings; an added one takes it only if
    // m_UseLabel is set and is otherwise unlabelled.
    const std::string label = settings.m_UseLabel || !add ? settings.m_Label : std::string();
    cNativeTraceEntry entry;
    entry.m_AxisMax = maximum;
    entry.m_AxisMin = minimum;
    entry.m_Label = label;
    // Read before the entries are shifted, so an added trace gets the name that slot k has in the
    // source. k is at most 127, as adding to 128 traces was refused above.
    entry.m_Name = s.m_Entries[std::size_t(k)].m_Name;
    entry.m_LineMode = method != 0 ? 1 : 0;
    PlaceNewTraceEntry(output, s, add, k, outCount, entry);
    ApplyDocTailSettings(output, s);

    CArchive ar(out, CArchive::store, 32768);
    output.WriteFloatHeader(ar);
    for (int i = 0; i < outCount; ++i) {
        // The buffer already holds the samples as an archive stored them, so its bytes are copied
        // unchanged.
        if (i == k)
            ar.Write(samples.Data().data(), samples.Data().size());
        else
            m_Doc.WriteTraceSamples(ar, add && i > k ? i - 1 : i);
    }
    WriteOutputTail(ar, settings, MakeOutputComment(settings));
    // As in PasteTrace, only a replaced trace is flagged as rewritten.
    if (!add) {
        TraceRewrittenFlags = {};
        TraceRewrittenFlags[std::size_t(k)] = 1;
    }
    return true;
}
