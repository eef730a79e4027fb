/*
 * Runs a transform over one source document and writes the result as a native file.
 * TransformTraces lays out the output, copies the untouched traces, then sends each selected one
 * through TransformOneTrace, RunPiece and RunTraceFilter, which looks up the block routine for the
 * settings. These steps share the read position of m_Doc, so it must stand at a stretch's start
 * before the stretch is read. m_pOutput collects labels and history while the samples go to the
 * file, and WriteOutputTail writes it out last. A cancel travels up through them as an exception
 * from PollProgress.
 */
#include "transforms/DataTransform.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <cmath>
#include <muParser.h>

#include "app/Globals.h"
#include "app/NumberLists.h"
#include "doc/DataDoc.h"
#include "doc/FloatDoc.h"
#include "numerics/EquationParser.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/EquationCalculator.h"
#include "transforms/TraceRuns.h"
#include "transforms/TraceTimeshiftSettings.h"
#include "transforms/TransformDispatch.h"
#include "transforms/TransformTraceSettings.h"

CDataTransform::CDataTransform(CDataDoc& doc) : m_Doc(doc)
{
    // The poll passes -1 because a copy or a disk wait does not know how far the piece in hand has
    // come: Cancel is tested but the progress position stays.
    m_PreviousCopyPoll = m_Doc.SetCopyPoll([this] { PollProgress(-1); });
    // The output's waits for its disk, the runner's final flush included, poll Cancel too.
    m_PreviousWaitPoll = SetFileWaitPoll([this] { PollProgress(-1); });
    m_PreviousOneVisit = m_Doc.SetOneVisitPass(true);
}

CDataTransform::~CDataTransform()
{
    // The document and the file layer outlive this object, and the installed polls capture this,
    // so the previous ones must be put back before it goes.
    m_Doc.SetOneVisitPass(m_PreviousOneVisit);
    SetFileWaitPoll(std::move(m_PreviousWaitPoll));
    m_Doc.SetCopyPoll(std::move(m_PreviousCopyPoll));
}

void CDataTransform::SetRunnerProgress(IProgress* progress)
{
    m_pRunnerProgress = progress;
    m_LastPoll = std::chrono::steady_clock::now();   // the runner has just polled it
}

void CDataTransform::BeginRoutineProgress(const CTransformSettings& settings, std::int64_t total)
{
    m_ProgressBase = 0;
    m_pProgress.reset();
    // With m_pProgress empty, PollProgress falls back to the runner's progress.
    if (settings.IsBatchMode()) return;   // the runner's progress, file by file
    m_pProgress = Host().BeginProgress(settings.GetBatchName(), true);
    m_pProgress->SetRange(0, total);
    // Clearing the time keeps an earlier poll from holding back the first one of this window.
    m_LastPoll = {};
}

// ---------------------------------------------------------------------------------------------------
// The per-trace file routine

bool CDataTransform::TransformTraces(CFile& out, CTransformTraceSettings& settings)
{
    m_AddMode = settings.IsAddMode();
    m_Selection.fill(0);
    const int numTraces = m_Doc.GetNumTraces();
    // An unusable list ends the routine here, before a byte goes to the file.
    if (ParseTraceSelection(numTraces, settings.m_TraceList, m_Selection, m_AddMode ? 1 : 0) == 0) return false;

    MakeOutputDoc();
    // The progress stays until the transform ends: the runner's flush of the output polls it.
    struct SReset {
        std::unique_ptr<CFloatDoc>& p;
        ~SReset() { p.reset(); }
    } reset{m_pOutput};
    // The progress range counts the samples of the selected traces, the same unit RunPiece adds
    // up.
    std::int64_t total = 0;
    for (int t = 0; t < numTraces; ++t)
        if (m_Selection[std::size_t(t)]) total += m_Doc.GetNumSamples(t);
    BeginRoutineProgress(settings, total);
    // In add mode the output has one more trace per selected one, so the header and the offsets
    // below need this larger count.
    const int outCount = m_AddMode ? m_pOutput->MakeRoomForAddedTraces(m_Selection.data()) : numTraces;

    CArchive ar(out, CArchive::store, 32768);
    m_Doc.WriteFloatHeaderSubset(ar, m_Selection.data(), outCount);
    // Where each output trace goes: a trace's copy and its transform (in add mode the one after it)
    // take as many bytes as the trace stores.
    std::vector<int> copyIndex(std::size_t(numTraces), -1), resultIndex(std::size_t(numTraces), -1);
    std::vector<std::uint64_t> offset(std::size_t(outCount) + 1, 0);
    // The archive buffers its writes. Without the flush the file position would not yet include
    // the header, and every offset would be too low.
    ar.Flush();
    offset[0] = out.GetPosition();
    for (int t = 0, o = 0; t < numTraces; ++t) {
        const bool selected = m_Selection[std::size_t(t)] != 0;
        // A gapped document stores only its valid samples, 4 bytes each; otherwise the length of
        // trace 0 serves for every trace.
        const std::uint64_t bytes =
            std::uint64_t(m_Doc.HasGaps() ? m_Doc.GetNumValidSamples(t) : m_Doc.GetNumSamples(0)) * 4u;
        // Example in add mode: three traces of 10 samples with trace 1 selected give copyIndex {0,
        // 1, 3}, resultIndex {-1, 2, -1} and offsets of 0, 40, 80, 120 and 160 bytes past the
        // header.
        const auto place = [&](std::vector<int>& index) {
            index[std::size_t(t)] = o;
            offset[std::size_t(o) + 1] = offset[std::size_t(o)] + bytes;
            ++o;
        };
        if (!selected || m_AddMode) place(copyIndex);
        if (selected) place(resultIndex);
    }
    // The traces left as they are go first, in one pass over the file, then each transformed one.
    CopyUntouchedTraces(out, copyIndex, offset);
    for (int t = 0; t < numTraces; ++t) {
        if (!m_Selection[std::size_t(t)]) continue;
        // The archive must hold no unwritten bytes when the file is moved under it; the flush
        // after each trace sees to that.
        out.Seek(std::int64_t(offset[std::size_t(resultIndex[std::size_t(t)])]), CFile::begin);
        if (!TransformOneTrace(ar, t, settings)) return false;
        ar.Flush();
        // The label goes to the output index, which differs from t in add mode once a trace has
        // been added.
        if (settings.LabelsTransformedTraces()) {
            const int o = GetOutputTraceIndex(t, m_Selection.data(), m_AddMode);
            m_pOutput->SetTraceInfo(o, m_pOutput->GetTraceInfo(o) + settings.GetBatchName() + "; ");
        }
    }
    // The last trace written need not be the last in the file, so the tail has to be placed behind
    // the final offset explicitly.
    out.Seek(std::int64_t(offset.back()), CFile::begin);

    WriteOutputTail(ar, settings, MakeOutputComment(settings));

    // Trace numbers are the same in source and output only in replace mode, so the selection is
    // published as flags only then.
    if (!m_AddMode) TraceRewrittenFlags = m_Selection;
    return true;
}

namespace {

// The valid runs (start, count) of a gapped trace as one stretch of n samples, in memory.
bool RunJoinedRuns(CDataTransform& t, CArchive& ar, int trace, const std::vector<std::pair<int, int>>& runs, int n,
                   CTransformTraceSettings& settings)
{
    // The runs are packed without their gaps: runs (0, 3) and (10, 2) fill samples 0 to 2 and 3 to
    // 4 of one stretch of n = 5.
    std::valarray<float> samples(static_cast<std::size_t>(n)), result;
    std::size_t at = 0;
    for (const auto& [start, count] : runs) {
        t.GetDoc().SetReadPosition(start);
        t.GetDoc().GetNextSamples(trace, count, &samples[at]);
        at += std::size_t(count);
    }
    if (!t.RunTraceFilter(nullptr, trace, n, settings, samples, result)) return false;
    // The space for this trace was fixed in advance by its valid sample count, so any other size
    // would not fit its place.
    if (result.size() != std::size_t(n)) {
        Host().MessageBox(StrFormat("Internal error: the transform gave %zu samples for a stretch of %d. The "
                                    "file was not written. Please inform the author.",
                                    result.size(), n),
                          MB_ICONSTOP);
        return false;
    }
    ar.Write(&result[0], std::size_t(n) * sizeof(float));
    return true;
}

}  // namespace

bool CDataTransform::TransformOneTrace(CArchive& ar, int trace, CTransformTraceSettings& settings)
{
    const int total = m_Doc.GetNumSamples(trace);
    const bool honour = settings.HonoursSegments();
    if (m_Doc.HasGaps()) {
        // Only the valid runs are stored. Each is a stretch of its own, unless the transform takes
        // the trace as one stretch: then the runs are joined, in memory (longer traces are taken
        // run by run, as they cannot be joined while streamed).
        std::vector<std::pair<int, int>> runs;
        std::int64_t valid = 0;
        for (int run = 0; run < m_Doc.GetNumSegments(trace); ++run) {
            int start = 0, end = 0;
            // Gaps and empty runs add no samples, so they get no piece.
            if (!m_Doc.GetSegmentBounds(trace, run, start, end) || start == end) continue;
            runs.emplace_back(start, end - start);
            valid += end - start;
        }
        // The sum is kept in 64 bits and compared with the memory limit first, so the narrowing to
        // int holds. A trace without valid samples falls through to an empty loop and succeeds.
        if (!honour && valid > 0 && valid <= m_MaxInMemoryBlock)
            return RunJoinedRuns(*this, ar, trace, runs, int(valid), settings);
        for (const auto& [start, n] : runs)
            if (!RunPiece(ar, trace, start, n, settings)) return false;
        return true;
    }
    if (honour && m_Doc.IsEpisodic()) {
        const std::vector<int> bounds = GetEpisodeBounds(total);
        // Neighbouring bounds form one piece: 0, 30, 100 gives the pieces (0, 30) and (30, 70),
        // which together cover the whole trace.
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
            if (!RunPiece(ar, trace, bounds[i], bounds[i + 1] - bounds[i], settings)) return false;
        return true;
    }
    return RunPiece(ar, trace, 0, total, settings);
}

void CDataTransform::CopyUntouchedTraces(CFile& out, const std::vector<int>& copyIndex,
                                         const std::vector<std::uint64_t>& offset)
{
    std::vector<int> traces;
    std::vector<std::uint64_t> at;
    // An index of -1 marks a trace replaced by its transform, which has no copy in the output.
    for (std::size_t t = 0; t < copyIndex.size(); ++t)
        if (copyIndex[t] >= 0) {
            traces.push_back(int(t));
            at.push_back(offset[std::size_t(copyIndex[t])]);
        }
    m_Doc.CopyTraceSamples(out, traces, at);
}

void CDataTransform::PollProgress(std::int64_t done)
{
    // The routine's own window takes precedence; the runner's progress is used only in its
    // absence, and without either there is nothing to poll.
    IProgress* progress = m_pProgress ? m_pProgress.get() : m_pRunnerProgress;
    if (!progress) return;
    const auto now = std::chrono::steady_clock::now();
    // Block routines may call this very often; the clock test keeps the costlier window calls to
    // one per interval.
    if (now - m_LastPoll < m_ProgressInterval) return;
    m_LastPoll = now;
    // The position is set on the routine's own window alone, because the runner's counts in units
    // of its own.
    if (m_pProgress && done >= 0) m_pProgress->SetPos(m_ProgressBase + done);
    if (progress->Cancelled()) throw CTransformCancelled();
}

bool CDataTransform::RunPiece(CArchive& ar, int trace, int start, int n, CTransformTraceSettings& settings)
{
    if (n <= 0) return true;
    PollProgress(0);
    // The destructor adds the piece to the finished samples on every way out. Until then the base
    // stays at the piece's start, so a block routine reports progress relative to its own piece.
    struct SDone {
        std::int64_t& base;
        int n;
        ~SDone() { base += n; }
    } done{m_ProgressBase, n};
    m_Doc.SetReadPosition(start);
    if (n <= m_MaxInMemoryBlock) {
        std::valarray<float> samples;
        // Reading moves the shared position, so it is set back to the start:
        // ArbitraryArithTransformBlock, for one, ignores the input and reads the document itself
        // from there.
        ReadTraceSamples(samples, trace, n);
        m_Doc.SetReadPosition(start);
        std::valarray<float> result;
        if (!RunTraceFilter(nullptr, trace, n, settings, samples, result)) return false;
        if (result.size() != std::size_t(n)) {
            // Anything else would shift every later sample of the file.
            Host().MessageBox(StrFormat("Internal error: the transform gave %zu samples for a stretch of %d. The "
                                        "file was not written. Please inform the author.",
                                        result.size(), n),
                              MB_ICONSTOP);
            return false;
        }
        ar.Write(&result[0], std::size_t(n) * sizeof(float));
        return true;
    }
    // A streamed block returns no samples to count, so the archive position before and after tells
    // how many bytes it wrote. They must be exactly 4 per sample, or the following data would be
    // misplaced.
    const std::uint64_t before = ar.GetPosition();
    std::valarray<float> none, result;
    if (!RunTraceFilter(&ar, trace, n, settings, none, result)) return false;
    if (ar.GetPosition() - before != std::uint64_t(n) * sizeof(float)) {
        Host().MessageBox(StrFormat("Internal error: the transform wrote %llu bytes for a stretch of %d samples. "
                                    "The file was not written. Please inform the author.",
                                    static_cast<unsigned long long>(ar.GetPosition() - before), n),
                          MB_ICONSTOP);
        return false;
    }
    return true;
}


bool CDataTransform::RunTraceFilter(CArchive* ar, int trace, int n, CTransformTraceSettings& settings,
                                    const std::valarray<float>& input, std::valarray<float>& output)
{
    // Nothing to do counts as success, even for settings that have no routine.
    if (n == 0) return true;
    const CTransformDispatch& dispatch = CTransformDispatch::Instance();
    const CTransformDispatch::SBlockRow* row = dispatch.FindBlockRow(settings);
    // Two failures are told apart: settings with no row in the table, and a known row whose
    // routine is absent. Both leave the output untouched.
    if (!row) {
        Host().MessageBox(CTransformDispatch::kUnrecognizedText, MB_ICONERROR);
        return false;
    }
    if (!row->routine) {
        Host().MessageBox(CTransformDispatch::NotAvailableText(settings, row->dialogClass), MB_ICONEXCLAMATION);
        return false;
    }
    return row->routine(*this, trace, ar, n, settings, input, output);
}

int CDataTransform::GetOutputTraceIndex(int trace, const int* selection, bool add)
{
    if (!add) return trace;
    // With selection {1, 0, 1}, traces 0, 1 and 2 give 1, 2 and 4. The unchanged copy of a
    // selected trace stands one place before its result.
    int index = trace;
    for (int t = 0; t <= trace && t < 128; ++t) index += selection[t] ? 1 : 0;
    return index < 128 ? index : 0;
}

std::string CDataTransform::MakeOutputComment(const CTransformSettings& settings) const
{
    return m_Doc.GetFileComment() + "\r\n" + settings.m_Description;
}

// ---------------------------------------------------------------------------------------------------
// The output document and the native tail

CFloatDoc& CDataTransform::MakeOutputDoc()
{
    m_pOutput = std::make_unique<CFloatDoc>(m_Doc);
    // The copy holds the channels in use; a file keeps all of them whatever the channel option.
    for (int c = std::clamp(EventChannelNumber, 0, kMaxEventChans); c < kMaxEventChans; ++c) {
        const CEventChan* src = m_Doc.GetEventChan(c);
        CEventChan* dest = m_pOutput->GetEventChan(c);
        dest->Copy(*src);
        dest->SetDisplayPos(src->GetDisplayPos());
    }
    return *m_pOutput;
}

void CDataTransform::ReleaseOutputDoc() { m_pOutput.reset(); }

void CDataTransform::WriteOutputTail(CArchive& ar, CTransformSettings& settings, const std::string& comment)
{
    // The history names the source whatever document the settings point at.
    CDataDoc* had = settings.GetDoc();
    // The caller's document pointer is swapped only while the log header is built, then put back.
    settings.SetDoc(&m_Doc);
    m_pOutput->AppendHistory(settings.GetLogHeader());
    settings.SetDoc(had);
    m_pOutput->WriteFloatTail(ar, comment, -1, -1);
    // Closing writes out what the archive still buffers, so the caller must not use ar afterwards.
    ar.Close();
}

std::vector<int> CDataTransform::GetEpisodeBounds(int total) const
{
    // With a total of 100 and events starting at 0, 30 and 130, clamping gives 0, 100, 0, 30, 100
    // and sorting without repeats leaves 0, 30, 100. No episode is empty or runs past the end.
    std::vector<int> bounds{0, total};
    for (int i = 0; i < m_Doc.GetNumEvents(0); ++i) bounds.push_back(std::clamp(m_Doc.GetEventStart(0, i), 0, total));
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    return bounds;
}

std::vector<int> CDataTransform::GetStoredRuns(int t) const
{
    if (!m_Doc.HasGaps()) return {m_Doc.GetNumSamples(0)};
    return m_Doc.GetTraceSegments(t);
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void CDataTransform::ReadTraceSamples(std::valarray<float>& v, int trace, int n)
{
    // A negative n counts as 0; the address of the first element is taken only when there is one.
    v.resize(std::size_t(std::max(0, n)));
    if (n > 0) m_Doc.GetNextSamples(trace, n, &v[0]);
}

float CDataTransform::GetSample(int trace) { return m_Doc.GetSample(trace); }

float CDataTransform::GetNextSample(int trace, CFile* source)
{
    if (!source) return m_Doc.GetSample(trace);
    float v = 0.0f;
    // A short read throws rather than returning 0, which would pass for a real sample.
    if (source->Read(&v, sizeof v) != sizeof v)
        throw CFileException(CFileException::endOfFile, source->GetFilePath(), "the temporary file ends early.");
    return v;
}

void CDataTransform::SetReadPosition(int position) { m_Doc.SetReadPosition(position); }

double CDataTransform::GetSampleInterval() const { return m_Doc.GetSampleInterval(); }

// ---------------------------------------------------------------------------------------------------
// Trace arithmetic

bool CDataTransform::PrepareArithParser(const CArbitraryArithSettings& settings)
{
    const int numTraces = m_Doc.GetNumTraces();
    // The evaluator is reused only for the same expression and trace count, so its internal state
    // carries over between blocks. A change in either builds a new one.
    if (m_pArithParser && m_ArithExpression == settings.m_Expression && m_pArithParser->GetNumValues() == numTraces)
        return true;
    // The old evaluator goes first, so a failure below cannot leave one that belongs to another
    // expression.
    m_pArithParser.reset();
    // Building the evaluator tries the expression once; one that does not parse is reported there.
    auto parser = std::make_unique<numerics::EquationParser>(numTraces, m_Doc.GetSampleInterval(), settings.m_Expression);
    if (ReportEquationError(*parser)) return false;
    try {
        (void)parser->Evaluate();
    } catch (const mu::ParserError&) {
        return false;   // already reported
    }
    // Only the traces the expression reads are loaded at each sample.
    m_ArithUsed.clear();
    // Each trace variable is bound to a slot of m_Values, so the distance from the first slot is
    // the trace index. Variables bound elsewhere, such as the time, fall outside the range and are
    // skipped.
    const double* first = parser->m_Values;
    for (const auto& [name, address] : parser->GetUsedVariables()) {
        const std::ptrdiff_t i = address - first;
        if (i >= 0 && i < numTraces) m_ArithUsed.push_back(int(i));
    }
    m_pArithParser = std::move(parser);
    m_ArithExpression = settings.m_Expression;
    return true;
}

bool CDataTransform::ArbitraryArithTransformBlock(int trace, CArchive* ar, int n, CArbitraryArithSettings& settings,
                                                  std::valarray<float>, std::valarray<float>& output)
{
    if (!PrepareArithParser(settings)) return false;
    numerics::EquationParser& parser = *m_pArithParser;
    const double interval = m_Doc.GetSampleInterval();
    // The position at entry is the block's first sample in the document; everything below counts
    // from it, so the caller must have set it.
    const std::int64_t p0 = m_Doc.GetReadPosition();
    if (!ar) output.resize(std::size_t(n));
    // The traces the expression reads, a piece at a time, each trace's piece on its own: a format that
    // reads a trace straight from its file reads no other trace, and Cancel is polled between pieces.
    constexpr int kPiece = 4096;
    const std::size_t used = m_ArithUsed.size();
    // Trace u of the used list owns the kPiece values from u * kPiece on. An expression that reads
    // no trace leaves the buffer empty.
    std::vector<float> in(used * kPiece);
    std::vector<float> chunk;
    if (ar) chunk.reserve(8192);
    // Values the expression makes infinite or not a number from finite samples (x1/0, 0/0): written as
    // they are, and counted for a notice.
    std::int64_t nonFinite = 0;
    try {
        for (int i = 0; i < n; ++i) {
            const int j = i % kPiece;
            if (j == 0) {
                // The last piece may be short: n = 10000 is read as 4096, 4096 and 1808 samples.
                const int m = std::min(kPiece, n - i);
                for (std::size_t u = 0; u < used; ++u) {
                    PollProgress(i);
                    // Reading one trace moves the position, so each trace is set back to the start
                    // of the piece.
                    m_Doc.SetReadPosition(int(p0 + i));
                    m_Doc.GetNextSamples(m_ArithUsed[u], m, &in[u * kPiece]);
                }
                PollProgress(i);
                // The position is set even when no trace was read, so after the last piece it
                // stands at the end of the block in every case.
                m_Doc.SetReadPosition(int(p0 + i + m));
            }
            bool finiteIn = true;
            for (std::size_t u = 0; u < used; ++u) {
                const float v = in[u * kPiece + std::size_t(j)];
                // Values are stored under the document's trace index, not the place in the used
                // list, because the expression is bound to those slots.
                parser.m_Values[m_ArithUsed[u]] = v;
                finiteIn = finiteIn && std::isfinite(v);
            }
            // The time counts from the start of the document, not of the block: with p0 = 100, i =
            // 5 and 0.5 ms it is 52.5 ms.
            parser.m_Time = double(p0 + i) * interval;
            const float y = static_cast<float>(parser.Evaluate());
            // Tested on the float that is written, and skipped when an input was already not
            // finite, since the expression is then not the cause.
            if (finiteIn && !std::isfinite(y)) ++nonFinite;
            if (!ar) {
                output[std::size_t(i)] = y;
                continue;
            }
            chunk.push_back(y);
            // Streamed results are gathered so that the archive gets one write per 8192 samples
            // instead of one per sample.
            if (chunk.size() == 8192) {
                ar->Write(chunk.data(), chunk.size() * sizeof(float));
                chunk.clear();
            }
        }
    } catch (const mu::ParserError& e) {
        // An evaluation error in mid-block stops the run; samples already streamed stay in the
        // archive, so the false result must end the file routine.
        Host().MessageBox(e.GetMsg(), MB_OK);
        return false;
    }
    // Writes the remainder: for n = 10000 the last 1808 samples are still waiting here.
    if (ar && !chunk.empty()) ar->Write(chunk.data(), chunk.size() * sizeof(float));
    if (nonFinite > 0 && !settings.m_InPreview)
        MessageBoxF(MB_ICONINFORMATION,
                    "The expression %s gave %lld of %d samples of trace %d no finite value (a division by zero, say: "
                    "x/0 is infinite, 0/0 is not a number). They are written as such.",
                    settings.m_Expression.c_str(), static_cast<long long>(nonFinite), n, trace + 1);
    if (!settings.m_InPreview) RecordArithLabel(trace, settings);
    return true;
}

void CDataTransform::RecordArithLabel(int trace, const CArbitraryArithSettings& settings)
{
    // Without an output document, as when no file routine is running, there is no label to change.
    if (!m_pOutput) return;
    const std::string& expression = settings.m_Expression;
    if (!m_AddMode) {
        const std::string label = m_pOutput->GetTraceInfo(trace);
        // A trace cut into several pieces comes here once per piece; the search keeps the
        // expression from being added again each time.
        if (label.find(expression) == std::string::npos) m_pOutput->SetTraceInfo(trace, label + " " + expression);
        return;
    }
    // The unchanged copy stands just before the added trace.
    const int added = GetOutputTraceIndex(trace, m_Selection.data(), true);
    // Index 0 means the added trace lies past the trace limit, and there would be no copy before
    // it to look at.
    if (added < 1) return;
    if (m_pOutput->GetTraceInfo(added - 1) != expression) m_pOutput->SetTraceInfo(added, expression);
}

// ---------------------------------------------------------------------------------------------------
// Timeshift

bool CDataTransform::TraceTimeshiftTransformBlock(int trace, CArchive* ar, int n, CTraceTimeshiftSettings& settings,
                                                  std::valarray<float> input, std::valarray<float>& output)
{
    // In 64 bits: a shift of INT_MIN (a time too large for an int) must not overflow.
    const std::int64_t s = settings.GetShiftSamples();
    const std::int64_t len = n;
    if (!ar) {
        output.resize(std::size_t(n));
        output = 0.0f;
        // Input a b c d e shifted by 2 becomes 0 0 a b c, and by -2 it becomes c d e 0 0. The
        // second test stops a negative shift at the end of the input; samples the loop does not
        // reach keep the zero.
        for (std::int64_t i = std::max<std::int64_t>(0, s); i < len && i - s < len; ++i)
            output[std::size_t(i)] = input[std::size_t(i - s)];
        return true;
    }
    std::vector<float> buffer(kTransformBlock);
    auto writeZeros = [&](std::int64_t count) {
        // The buffer is shared with copySamples, so it is cleared again in case it holds samples.
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        while (count > 0) {
            const std::size_t c = std::size_t(std::min<std::int64_t>(count, std::int64_t(buffer.size())));
            ar->Write(buffer.data(), c * sizeof(float));
            count -= std::int64_t(c);
        }
    };
    auto copySamples = [&](std::int64_t count) {
        while (count > 0) {
            const std::size_t c = std::size_t(std::min<std::int64_t>(count, std::int64_t(buffer.size())));
            m_Doc.GetNextSamples(trace, int(c), buffer.data());
            ar->Write(buffer.data(), c * sizeof(float));
            count -= std::int64_t(c);
        }
    };
    // A shift longer than the block is cut to its length: all samples are then zeros and none are
    // copied. The cut value also fits an int.
    const std::int64_t shift = std::min(len, s < 0 ? -s : s);
    // Both branches write len samples and move the read position by len. RunPiece checks the
    // first. The order differs because the zeros stand before the data for a positive shift and
    // after it for a negative one.
    if (s >= 0) {
        writeZeros(shift);
        copySamples(len - shift);
        m_Doc.AdvanceReadPosition(int(shift));   // the block's last samples are dropped
    } else {
        m_Doc.AdvanceReadPosition(int(shift));   // its first samples are dropped
        copySamples(len - shift);
        writeZeros(shift);
    }
    return true;
}
