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
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <valarray>
#include <vector>

class CArbitraryArithSettings;
class CArchive;
class CDataDoc;
class CFile;
class CFloatDoc;
class CTraceTimeshiftSettings;
class CTransformSettings;
class CTransformTraceSettings;
namespace numerics { class EquationParser; }

class CDataTransform {
public:
    static constexpr int kMaxInMemoryBlock = 5000000;

    explicit CDataTransform(CDataDoc& doc);
    ~CDataTransform();
    CDataTransform(const CDataTransform&) = delete;
    CDataTransform& operator=(const CDataTransform&) = delete;

    CDataDoc& GetDoc() const { return m_Doc; }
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

    // The output trace that holds the transform of trace: trace itself in replace mode; in add mode
    // trace plus the number of selected traces up to and including it (0 past 128 traces).
    static int GetOutputTraceIndex(int trace, const int* selection, bool add);
    // The source's file comment, "\r\n", the description (the line break even when it is empty).
    std::string MakeOutputComment(const CTransformSettings& settings) const;

    // ---- Helpers of the block routines ----
    // Resizes v to n and fills it with the next n samples of trace from the read position.
    void ReadTraceSamples(std::valarray<float>& v, int trace, int n);
    float GetSample(int trace);
    // The next f32 of source when given (a routine's own temporary file), else GetSample(trace).
    float GetNextSample(int trace, CFile* source);
    float GetNextInputSample(int trace, CFile* file) { return GetNextSample(trace, file); }
    void SetReadPosition(int position);
    double GetSampleInterval() const;

    // ---- Block routines of this subsystem ----
    // Trace arithmetic: every sample becomes the expression's value at the sample's position (all
    // traces' values and the absolute time). The evaluator is built at the first block and kept for
    // the rest of the run, so that the Gauss-Markov noise rndo() carries on from block to block.
    bool ArbitraryArithTransformBlock(int trace, CArchive* ar, int n, CArbitraryArithSettings& settings,
                                      std::valarray<float> input, std::valarray<float>& output);
    // Timeshift: output[i] = input[i - s], 0 where i - s falls outside the block.
    bool TraceTimeshiftTransformBlock(int trace, CArchive* ar, int n, CTraceTimeshiftSettings& settings,
                                      std::valarray<float> input, std::valarray<float>& output);

private:
    bool RunPiece(CArchive& ar, int trace, int start, int n, CTransformTraceSettings& settings);
    bool PrepareArithParser(const CArbitraryArithSettings& settings);
    void RecordArithLabel(int trace, const CArbitraryArithSettings& settings);

    CDataDoc& m_Doc;
    std::unique_ptr<CFloatDoc> m_pOutput;
    std::array<int, 128> m_Selection{};
    bool m_AddMode = false;

    // Trace arithmetic: the evaluator of the run and the trace values its expression reads.
    std::unique_ptr<numerics::EquationParser> m_pArithParser;
    std::string m_ArithExpression;
    std::vector<int> m_ArithUsed;
};
