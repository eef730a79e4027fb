#pragma once
// CDataTransform: the engine of one transform on one source document. It is made for one file (by
// the transform runner), for one preview update, or by a detector that filters in memory, and holds
// the source document and, while a file routine runs, the output document (a CFloatDoc copy of the
// source that carries the output's settings, labels, history and event channels).
//
// The single-trace transforms and filters share one file routine, TransformTraces: each selected
// trace is cut into pieces (each valid run of a document with gaps, each episode of an episodic one,
// else the whole trace) and every piece goes to RunTraceFilter, which calls the block routine of
// the settings' row (TransformDispatch.h). A piece of up to kMaxInMemoryBlock samples is handed over
// in memory; a longer one is streamed by the block routine straight into the output archive.
//
// Filters made of streaming filter objects (StreamFilter.h) run a block through RunFilterPasses,
// which feeds them in memory or streamed, pass after pass (a pass reading the previous one's output
// through a temporary file when streamed), so that both forms give the same values.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <valarray>
#include <vector>

#include "transforms/StreamFilter.h"

class CArbitraryArithSettings;
class CAvgTracesColourSettings;
class CAvgTracesSettings;
class CArchive;
class CChangeTimebaseSettings;
class CConcatGapsSettings;
class CEventOnlyActiveSettings;
class CShortenSettings;
class CTraceAlignSettings;
class CFileAppendSettings;
class CInterpolateSettings;
class CMakeEventDataSettings;
class CNewTraceSettings;
class CPasteSparseTraceSettings;
class CPasteTraceSettings;
class CReduceSettings;
class CSelectEventAnalSettings;
class CSetValueWithinEventsSettings;
class CSubtractTraceSettings;
class CTraceDeleteSettings;
class CTraceImportSettings;
class CDataDoc;
class CFile;
class CFloatDoc;
class CTraceTimeshiftSettings;
class CTransformSettings;
class CTransformTraceSettings;
namespace numerics { class EquationParser; }
class IProgress;

// Thrown when the user cancels a transform in its progress window: the runner drops the output.
class CTransformCancelled : public std::runtime_error {
public:
    CTransformCancelled() : std::runtime_error("The transform was cancelled.") {}
};

class CDataTransform {
public:
    static constexpr int kMaxInMemoryBlock = 5000000;

    explicit CDataTransform(CDataDoc& doc);
    ~CDataTransform();
    CDataTransform(const CDataTransform&) = delete;
    CDataTransform& operator=(const CDataTransform&) = delete;

    CDataDoc& GetDoc() const { return m_Doc; }
    // Pieces longer than this are streamed (tests lower it to stream small documents).
    int GetMaxInMemoryBlock() const { return m_MaxInMemoryBlock; }
    void SetMaxInMemoryBlock(int n) { m_MaxInMemoryBlock = n; }
    // The output document while a file routine runs, else null.
    CFloatDoc* GetOutputDoc() const { return m_pOutput.get(); }
    // The traces a single-trace file routine transforms (1 = selected), and whether it adds them.
    const std::array<int, 128>& GetSelection() const { return m_Selection; }
    bool IsAddMode() const { return m_AddMode; }

    // ---- File routines ----
    // Every single-trace transform: a native file of the source's traces with the selected ones
    // transformed (replaced, or each added after its source). False, nothing complete written, when
    // the trace list selects nothing or too much (the list's message), or a block fails.
    bool TransformTraces(CFile& out, CTransformTraceSettings& settings);
    // One trace's transformed samples, piece by piece, into ar.
    bool TransformOneTrace(CArchive& ar, int trace, CTransformTraceSettings& settings);
    // The filter dispatcher: n = 0 is done at once; otherwise the block routine of the settings' row.
    // A row without a routine: the not-available message; no row: string 857. False in both cases.
    bool RunTraceFilter(CArchive* ar, int trace, int n, CTransformTraceSettings& settings,
                        const std::valarray<float>& input, std::valarray<float>& output);

    // Sample rate and timebase (TransformRate.cpp): a new native file at interval x factor (each group
    // of factor samples reduced to one, or per two groups to their maximum and minimum), at interval /
    // M (M samples per valid source sample, linear or low-pass interpolated), or with the samples
    // unchanged at a new nominal interval. Event positions follow the new sample rate.
    bool ReduceSampleRate(CFile& out, CReduceSettings& settings);
    void ReduceTrace(int trace, int groups, int groupSize, int mode, CArchive& ar);
    bool IncreaseSampleRate(CFile& out, CInterpolateSettings& settings);
    // The zero-filled file of the filter method (M x each valid sample, then M - 1 zeros).
    void WriteZeroFilled(CFile& out, CInterpolateSettings& settings);
    bool ChangeTimebase(CFile& out, CChangeTimebaseSettings& settings);
    // Trace editing (TransformTraceEdit.cpp): every listed trace minus the source trace; a copy
    // without the listed traces.
    bool SubtractTrace(CFile& out, CSubtractTraceSettings& settings);
    bool DeleteTraces(CFile& out, CTraceDeleteSettings& settings);
    // Each listed trace plus the constant that brings its mean between the cursor times to the
    // master trace's; the master and unlisted traces unchanged.
    bool AlignTraces(CFile& out, CTraceAlignSettings& settings);
    // Joining (TransformJoin.cpp): the stretches valid in every trace joined into one episodic file
    // (channel 1: the block starts); the chosen documents appended to this one.
    bool ConcatenateGaps(CFile& out, CConcatGapsSettings& settings);
    bool AppendFiles(CFile& out, CFileAppendSettings& settings);
    // A copy in which, in the chosen traces, only the data within the channel's events stay valid,
    // or the data within them become gaps (TransformEventActive.cpp).
    bool MakeEventDataActive(CFile& out, CEventOnlyActiveSettings& settings);
    // New data (TransformNewData.cpp): the clipboard's numbers as a trace, added after the target
    // trace or replacing it; (time, value) points placed at their samples and the samples between
    // them left as gaps or interpolated; a trace added after the others, computed from an expression
    // (CNewTraceSettings) or 1 within the events of a channel (CMakeEventDataSettings).
    bool PasteTrace(CFile& out, CPasteTraceSettings& settings);
    bool PasteSparseTrace(CFile& out, CPasteSparseTraceSettings& settings);
    bool AddComputedTrace(CFile& out, CTransformSettings& settings);
    // The expression's value at every sample (NaN values stay out of max and min); false after the
    // evaluator's message.
    bool WriteExpressionTrace(CArchive& ar, numerics::EquationParser& parser, float& maximum, float& minimum);
    // 1 from an event's start up to the sample before its end, else 0.
    void WriteEventChannelTrace(CArchive& ar, int channel);
    // Averages (TransformAverage.cpp): the listed traces' point-by-point mean (and SD), or each colour
    // set's, added after the source traces.
    bool AverageTraces(CFile& out, CAvgTracesSettings& settings);
    bool AverageTracesByColour(CFile& out, CAvgTracesColourSettings& settings);
    // The point-by-point mean (float sum in list order / count) or standard deviation of traces.
    void WriteTraceSetAverage(CArchive& ar, const std::vector<int>& traces, bool sd);
    // The output document with the source's traces and outCount - count new one-run traces; its
    // matrix layout shows every trace in order.
    CFloatDoc& MakeAddedTracesOutput(int outCount);
    // The listed traces of the settings' source document appended, cut or padded with a gap to the
    // length of this one.
    bool ImportTraces(CFile& out, CTraceImportSettings& settings);
    // Extract sub-files (TransformExtract.cpp): one window into out, the data within a channel's
    // events joined into out, or one file per event (or per stretch between event starts) of its
    // own, listed in GetSubFiles for the runner to name and put in place.
    bool ExtractSubFiles(CFile& out, CShortenSettings& settings);
    // The native file of n samples from start (past the end: a trailing gap) with the marks and
    // events of that window moved to its start; clearChannel >= 0 is emptied.
    bool WriteSubFile(CFile& file, int start, int n, const std::string& comment, const std::string& text,
                      int clearChannel);
    struct SSubFile {
        std::string tempPath;   // written and closed
        std::string suffix;     // " 2 stim A": appended to the output's name before its extension
    };
    const std::vector<SSubFile>& GetSubFiles() const { return m_SubFiles; }

    // The output document of a whole-file routine: a copy of the source's settings, marks and every
    // one of the 999 event channels, kept as GetOutputDoc() until the routine ends.
    CFloatDoc& MakeOutputDoc();
    void ReleaseOutputDoc();
    // The shared end of every whole-file routine: the settings' history entry (naming the source),
    // then the native tail of the output document with comment; closes ar.
    void WriteOutputTail(CArchive& ar, CTransformSettings& settings, const std::string& comment);
    // The run list of trace t as the native file stores it (one run when the document has no gaps).
    std::vector<int> GetStoredRuns(int t) const;
    // The sample bounds of the episodes of a trace of total samples: 0, the starts of channel a's
    // events and total, sorted without repeats (what precedes the first episode is a stretch too).
    std::vector<int> GetEpisodeBounds(int total) const;

    // The output trace that holds the transform of trace: trace itself in replace mode; in add mode
    // trace plus the number of selected traces up to and including it (0 past 128 traces).
    static int GetOutputTraceIndex(int trace, const int* selection, bool add);
    // The source's file comment, "\r\n", the description (the line break even when it is empty).
    std::string MakeOutputComment(const CTransformSettings& settings) const;

    // ---- Helpers of the block routines ----
    // Working memory of type T a block routine keeps from one block to the next (large buffers made
    // once per operation, not once per block); freed with the transform.
    template <class T>
    T& BlockScratch()
    {
        std::shared_ptr<void>& p = m_BlockScratch[std::type_index(typeid(T))];
        if (!p) p = std::make_shared<T>();
        return *static_cast<T*>(p.get());
    }
    // Resizes v to n and fills it with the next n samples of trace from the read position.
    void ReadTraceSamples(std::valarray<float>& v, int trace, int n);
    float GetSample(int trace);
    // The next f32 of source when given (a routine's own temporary file), else GetSample(trace).
    float GetNextSample(int trace, CFile* source);
    float GetNextInputSample(int trace, CFile* file) { return GetNextSample(trace, file); }
    void SetReadPosition(int position);
    double GetSampleInterval() const;
    // The progress of a file routine: shown, and Cancel polled, at most every 30 ms of elapsed time;
    // done = samples of the piece in hand already done (negative: the position stays). Without a
    // window of the routine's own, a batch run's progress (SetRunnerProgress) is polled for Cancel.
    // Every copy of the source's samples into a file polls it too. Throws CTransformCancelled.
    void PollProgress(std::int64_t done);
    // The runner's progress of a batch run (null for one file); first polled 30 ms from now.
    void SetRunnerProgress(IProgress* progress);
    // A routine's own progress window over total steps, open until the next or the transform's end;
    // in a batch run none (the runner's is polled).
    void BeginRoutineProgress(const CTransformSettings& settings, std::int64_t total);
    // Samples of finished pieces (PollProgress counts from them).
    void AddProgressDone(std::int64_t n) { m_ProgressBase += n; }
    // Tests poll at every chance (0).
    void SetProgressInterval(std::chrono::milliseconds interval) { m_ProgressInterval = interval; }

    // Runs one block through the passes in order: the first reads the block (input in memory; in a
    // streaming call the n samples of trace from the read position, or of source when given), each
    // later one the previous pass's output, and the last gives the result (output, or n f32 values
    // to ar). Streamed, the passes in between write up to two temporary files, made before the first
    // pass and removed on every way out (exceptions included). False, nothing written, when a
    // temporary file cannot be made (reported).
    bool RunFilterPasses(int trace, CArchive* ar, int n, const std::valarray<float>& input,
                         std::valarray<float>& output, std::span<CStreamFilter* const> passes, CFile* source = nullptr);

    // ---- Block routines of this subsystem ----
    // Trace arithmetic: every sample becomes the expression's value at the sample's position (all
    // traces' values and the absolute time). The evaluator is built at the first block and kept for
    // the rest of the run, so that the Gauss-Markov noise rndo() carries on from block to block.
    bool ArbitraryArithTransformBlock(int trace, CArchive* ar, int n, CArbitraryArithSettings& settings,
                                      std::valarray<float> input, std::valarray<float>& output);
    // Timeshift: output[i] = input[i - s], 0 where i - s falls outside the block.
    bool TraceTimeshiftTransformBlock(int trace, CArchive* ar, int n, CTraceTimeshiftSettings& settings,
                                      std::valarray<float> input, std::valarray<float>& output);
    // Set data value in events (TransformEventValues.cpp): inside each event of the listed channels
    // (joined where they overlap) that starts in the block, up to the block's end, the samples change
    // as the mode says; all others are copied. False after a message (an expression that fails, no
    // event for the subtracted average).
    bool SetValueWithinEventsTransformBlock(int trace, CArchive* ar, int n, CSetValueWithinEventsSettings& settings,
                                            std::valarray<float> input, std::valarray<float>& output);
    // Event analysis into data (TransformEventAnalysis.cpp): the source's traces and one trace more,
    // holding one event measure of a channel along time (steps, lines or only within the events) or
    // a time histogram of its events. False, nothing written, when there is no event to write.
    bool MakeEventAnalysisData(CFile& out, CSelectEventAnalSettings& settings);

private:
    // Interval / m, run lengths and event positions x m.
    void ScaleUpOutput(CFloatDoc& output, int m) const;
    void WriteUpsampledTrace(CArchive& ar, int trace, int multiplier, int kind, const std::vector<double>& filter);
    bool RunPiece(CArchive& ar, int trace, int start, int n, CTransformTraceSettings& settings);
    // TransformTraces' copies: every trace it leaves as it is, in one pass, each at its place.
    void CopyUntouchedTraces(CFile& out, const std::vector<int>& copyIndex, const std::vector<std::uint64_t>& offset);
    bool RunPassesStreamed(int trace, CArchive& ar, int n, std::span<CStreamFilter* const> passes, CFile* source);
    // Until the next count samples of trace can be read without waiting for the disk (at most a
    // second), polls the progress for Cancel.
    void WaitForInput(int trace, int count);
    bool PrepareArithParser(const CArbitraryArithSettings& settings);
    void RecordArithLabel(int trace, const CArbitraryArithSettings& settings);

    CDataDoc& m_Doc;
    int m_MaxInMemoryBlock = kMaxInMemoryBlock;
    std::unique_ptr<CFloatDoc> m_pOutput;
    std::vector<SSubFile> m_SubFiles;
    std::array<int, 128> m_Selection{};
    bool m_AddMode = false;
    std::unique_ptr<IProgress> m_pProgress;
    std::map<std::type_index, std::shared_ptr<void>> m_BlockScratch;
    IProgress* m_pRunnerProgress = nullptr;
    std::function<void()> m_PreviousCopyPoll;
    std::function<void()> m_PreviousWaitPoll;
    bool m_PreviousOneVisit = false;
    std::int64_t m_ProgressBase = 0;   // samples of the pieces finished
    std::chrono::steady_clock::time_point m_LastPoll{};
    // The least time between two polls: a poll comes this long plus one step of the work after the
    // last, and a step can take 20-30 ms on a loaded machine, so Cancel still answers within 50 ms.
    std::chrono::milliseconds m_ProgressInterval{20};

    // Trace arithmetic: the evaluator of the run and the trace values its expression reads.
    std::unique_ptr<numerics::EquationParser> m_pArithParser;
    std::string m_ArithExpression;
    std::vector<int> m_ArithUsed;
};
