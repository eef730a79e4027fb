#pragma once
// CTransformDispatch: the two tables through which every transform and filter runs.
//
// The file table picks, by the settings' dialog class, the routine that writes a whole output file
// (the transform runner, for each file). The block table picks, for a single-trace transform, the
// routine that turns one block of one trace into the same number of samples (RunTraceFilter, for
// each block and for the preview). Both hold every row the program knows, in test order, from the
// start; a row is filled when its subsystem registers its routine (all of them from
// RegisterCoreClasses, registry/CoreRegistry.cpp). A row still empty reports plainly that the
// operation is not available yet. A row matches the first settings that IsKindOf its class.
//
// A new operation: add a settings class (derive from CTransformSettings or one of its single-trace
// bases, name its dialog class in GetRuntimeClassName and IsKindOf), register the settings factory
// and the routine in RegisterCoreClasses with SetFileRoutine or SetBlockRoutine on its row.
#include <functional>
#include <string>
#include <string_view>
#include <valarray>
#include <vector>

class CArchive;
class CDataDoc;
class CDataTransform;
class CFile;
class CTransformSettings;
class CTransformTraceSettings;

// Writes a complete native data file into out (open, empty) for the transform's document; false
// when it failed or was cancelled (it has said why).
using TransformFileRoutine = std::function<bool(CDataTransform& transform, CFile& out, CTransformSettings& settings)>;

// One block of n samples of trace (the block contract): in memory (ar null) the routine leaves n
// values in output, computed from input (the block's samples; the routine's own copy); streamed
// (ar given) it reads the n samples itself from the document's read position, which the caller has
// put at the block's first sample, and writes n f32 values to ar. False when it failed (it has said
// why, or not).
using TransformBlockRoutine = std::function<bool(CDataTransform& transform, int trace, CArchive* ar, int n,
                                                 CTransformTraceSettings& settings, std::valarray<float> input,
                                                 std::valarray<float>& output)>;

// The detection step of a transform that detects events besides writing (threshold spike detection):
// detectsInPlace says whether, when a file is its own output, nothing needs writing; detect finds the
// events in doc (the source in place, or the reopened output, its trace offset by one in add mode)
// and labels the destination channel of commandDoc when that is still open (null otherwise).
struct STransformDetectStep {
    std::function<bool(const CTransformSettings& settings)> detectsInPlace;
    std::function<void(CDataDoc& doc, CDataDoc* commandDoc, CTransformSettings& settings, bool onOutput)> detect;
};

class CTransformDispatch {
public:
    struct SFileRow {
        std::string dialogClass;
        std::string routineName;
        TransformFileRoutine routine;   // empty: not available yet
    };
    struct SBlockRow {
        std::string dialogClass;
        std::string routineName;
        TransformBlockRoutine routine;
    };
    struct SDetectRow {
        std::string dialogClass;
        STransformDetectStep step;
    };

    // The program's one table.
    static CTransformDispatch& Instance();

    // Fill a row; a class that has no row is a programming error (std::logic_error).
    void SetFileRoutine(std::string_view dialogClass, TransformFileRoutine routine);
    void SetBlockRoutine(std::string_view dialogClass, TransformBlockRoutine routine);
    void SetDetectStep(std::string_view dialogClass, STransformDetectStep step);
    // A block routine written for settings class S (checked with dynamic_cast when called).
    template <class S>
    void SetBlockRoutine(std::string_view dialogClass,
                         std::function<bool(CDataTransform&, int, CArchive*, int, S&, std::valarray<float>,
                                            std::valarray<float>&)> routine);

    const std::vector<SFileRow>& FileRows() const { return m_FileRows; }
    const std::vector<SBlockRow>& BlockRows() const { return m_BlockRows; }
    // The first row of which settings is a kind, or null.
    const SFileRow* FindFileRow(const CTransformSettings& settings) const;
    const SBlockRow* FindBlockRow(const CTransformTraceSettings& settings) const;
    const STransformDetectStep* FindDetectStep(const CTransformSettings& settings) const;

    // Runs the file routine of the settings' row. No row: string 857 "Unrecognized transform command:
    // contact author."; an empty row: the not-available message. False in both cases.
    bool RunFileRoutine(CDataTransform& transform, CFile& out, CTransformSettings& settings) const;

    // "<operation> is not available yet." (the batch name, or the class name without one).
    static std::string NotAvailableText(const CTransformSettings& settings, const std::string& dialogClass);
    static constexpr const char* kUnrecognizedText = "Unrecognized transform command: contact author.";

private:
    CTransformDispatch();
    SFileRow* FileRow(std::string_view dialogClass);
    SBlockRow* BlockRow(std::string_view dialogClass);

    std::vector<SFileRow> m_FileRows;
    std::vector<SBlockRow> m_BlockRows;
    std::vector<SDetectRow> m_DetectRows;
};

template <class S>
void CTransformDispatch::SetBlockRoutine(
    std::string_view dialogClass,
    std::function<bool(CDataTransform&, int, CArchive*, int, S&, std::valarray<float>, std::valarray<float>&)> routine)
{
    SetBlockRoutine(dialogClass, [routine](CDataTransform& t, int trace, CArchive* ar, int n,
                                           CTransformTraceSettings& s, std::valarray<float> in,
                                           std::valarray<float>& out) {
        S* own = dynamic_cast<S*>(&s);
        return own && routine(t, trace, ar, n, *own, std::move(in), out);
    });
}
