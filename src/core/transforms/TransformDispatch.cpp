/*
 * Chooses the routine that carries out a transform by matching its settings against tables of
 * dialog classes. The constructor lays down every row with an empty routine, and the Set methods
 * fill rows later by exact class name. The Find methods instead ask the settings through IsKindOf
 * and take the first match, so row order matters when a class has bases. RunFileRoutine joins the
 * two: it finds the row, reports a missing row or an empty routine to the user, and otherwise
 * passes the call on.
 */
#include "transforms/TransformDispatch.h"

#include <stdexcept>

#include "platform/Host.h"
#include "transforms/TransformTraceSettings.h"

CTransformDispatch& CTransformDispatch::Instance()
{
    // Built on the first call, so code that registers routines during start-up finds the rows
    // already in place.
    static CTransformDispatch dispatch;
    return dispatch;
}

CTransformDispatch::CTransformDispatch()
{
    // The file routines, in test order: only the first row has subclasses (every single-trace
    // transform and filter goes there).
    const char* const files[][2] = {
        {"CTransformTraceDlg", "TransformTraces"},
        {"CReduce", "ReduceFrequency"},
        {"CInterpolate", "IncreaseFrequency"},
        {"CTraceDelete", "DeleteTraces"},
        {"CNewTrace", "NewTrace"},
        {"CTraceImport", "ImportTraces"},
        {"CPasteTrace", "PasteTrace"},
        {"CPasteSparseTrace", "PasteSparseTrace"},
        {"CAvgTraces", "AverageTraces"},
        {"CAvgTracesColour", "AverageTracesByColour"},
        {"CMakeEventData", "NewTrace"},
        {"CEventOnlyActive", "SetDataActiveInEvents"},
        {"CTraceAlign", "AlignBaselines"},
        {"CFileAppend", "AppendFiles"},
        {"CSelectEventAnal", "MakeAnalysisIntoData"},
        {"CShorten", "ExtractSubFiles"},
        {"CConcatGaps", "ConcatenateGaps"},
        {"CChangeTimebase", "ChangeTimebase"},
        {"CSubtractTrace", "SubtractTrace"},
        {"CCurveFit", "SubtractFittedCurve"},
        {"CRemoveExpDrift", "RemoveExpDrift"},
    };
    // The empty third field is the routine; until SetFileRoutine fills it, RunFileRoutine answers
    // with the not-available message.
    for (const auto& row : files) m_FileRows.push_back({row[0], row[1], {}});

    // The block routines of the single-trace transforms and filters, in test order.
    const char* const blocks[][2] = {
        {"CNormalize", "NormalizeTransformBlock"},
        {"CNarrowBandDlg", "NarrowBandTransformBlock"},
        {"CFilterRCDlg", "RCFilterTransformBlock"},
        {"CUnitaryTransform", "UnitaryTransformBlock"},
        {"CMultiProcess", "MultiProcessTransformBlock"},
        {"CRemoveLocalDC", "RemoveLocalDCTransformBlock"},
        {"CDebuzz", "DebuzzTransformBlock"},
        {"CDigitalFIR", "FIRTransformBlock"},
        {"CTraceTimeshift", "TraceTimeshiftTransformBlock"},
        {"CGenSmooth", "SmoothTransformBlock"},
        {"CWaveletDenoise", "WaveletDenoiseTransformBlock"},
        {"CDerivs", "DerivativeTransformBlock"},
        {"CIntegrate", "IntegrateTransformBlock"},
        {"CSpikeCoBDlg", "SpikeCoBTransformBlock"},
        {"CArbitraryArith", "ArbitraryArithTransformBlock"},
        {"CSpikeDetectThresh", "SpikeDetectThreshTransformBlock"},
        {"CLocalEnergy", "LocalEnergyTransformBlock"},
        {"CSetValueWithinEvents", "SetValueWithinEventsTransformBlock"},
    };
    for (const auto& row : blocks) m_BlockRows.push_back({row[0], row[1], {}});

    // The step stays empty here, and FindDetectStep passes over the row until its detect function
    // is set.
    m_DetectRows.push_back({"CSpikeDetectThresh", {}});
}

// Finds a row to fill by exact name, without regard to subclasses. The throw makes a misspelled
// class name fail at registration, not later as an operation that seems unavailable. The pointer
// stays valid because rows are added only in the constructor.
CTransformDispatch::SFileRow* CTransformDispatch::FileRow(std::string_view dialogClass)
{
    for (SFileRow& row : m_FileRows)
        if (row.dialogClass == dialogClass) return &row;
    throw std::logic_error("No transform file routine row for " + std::string(dialogClass));
}

CTransformDispatch::SBlockRow* CTransformDispatch::BlockRow(std::string_view dialogClass)
{
    for (SBlockRow& row : m_BlockRows)
        if (row.dialogClass == dialogClass) return &row;
    throw std::logic_error("No transform block routine row for " + std::string(dialogClass));
}

void CTransformDispatch::SetFileRoutine(std::string_view dialogClass, TransformFileRoutine routine)
{
    // A second registration for the same class replaces the first.
    FileRow(dialogClass)->routine = std::move(routine);
}

void CTransformDispatch::SetBlockRoutine(std::string_view dialogClass, TransformBlockRoutine routine)
{
    BlockRow(dialogClass)->routine = std::move(routine);
}

void CTransformDispatch::SetDetectStep(std::string_view dialogClass, STransformDetectStep step)
{
    for (SDetectRow& row : m_DetectRows)
        if (row.dialogClass == dialogClass) {
            row.step = std::move(step);
            return;
        }
    throw std::logic_error("No transform detection row for " + std::string(dialogClass));
}

const CTransformDispatch::SFileRow* CTransformDispatch::FindFileRow(const CTransformSettings& settings) const
{
    // The first match wins, so a more general class placed above a special one would take its
    // settings.
    for (const SFileRow& row : m_FileRows)
        if (settings.IsKindOf(row.dialogClass)) return &row;
    return nullptr;
}

// The row is returned even when its routine is still empty, so the caller must test the routine
// before calling it.
const CTransformDispatch::SBlockRow* CTransformDispatch::FindBlockRow(const CTransformTraceSettings& settings) const
{
    for (const SBlockRow& row : m_BlockRows)
        if (settings.IsKindOf(row.dialogClass)) return &row;
    return nullptr;
}

const STransformDetectStep* CTransformDispatch::FindDetectStep(const CTransformSettings& settings) const
{
    // Only detect is tested here; detectsInPlace may still be empty in a step that is returned.
    for (const SDetectRow& row : m_DetectRows)
        if (settings.IsKindOf(row.dialogClass) && row.step.detect) return &row.step;
    return nullptr;
}

bool CTransformDispatch::RunFileRoutine(CDataTransform& transform, CFile& out, CTransformSettings& settings) const
{
    const SFileRow* row = FindFileRow(settings);
    if (!row) {
        Host().MessageBox(kUnrecognizedText, MB_ICONERROR);
        return false;
    }
    if (!row->routine) {
        Host().MessageBox(NotAvailableText(settings, row->dialogClass), MB_ICONEXCLAMATION);
        return false;
    }
    // From here on the routine's own answer is returned, and it has already told the user about a
    // failure.
    return row->routine(transform, out, settings);
}

std::string CTransformDispatch::NotAvailableText(const CTransformSettings& settings, const std::string& dialogClass)
{
    // The name is held in a local string so that the pointer from c_str stays valid while the text
    // is formatted.
    const std::string name = settings.GetBatchName().empty() ? dialogClass : settings.GetBatchName();
    return StrFormat("\"%s\" is not available yet.", name.c_str());
}
