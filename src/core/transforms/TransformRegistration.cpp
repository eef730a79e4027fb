/*
 * Fills two tables that are handed in by reference: one lists the settings classes of the
 * transforms, the other maps a dialog class name to the CDataTransform member that does the work.
 * The two functions share no state and do not call each other, so they are tied only by the
 * settings types they both name. When a file routine's row is run, its lambda receives the
 * transform, the output file and the settings as a base reference, and passes back the routine's
 * bool.
 */
#include "transforms/TransformRegistration.h"

#include "app/SettingsRegistry.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/AvgTracesColourSettings.h"
#include "transforms/AvgTracesSettings.h"
#include "transforms/ChangeTimebaseSettings.h"
#include "transforms/ConcatGapsSettings.h"
#include "transforms/EventOnlyActiveSettings.h"
#include "transforms/FileAppendSettings.h"
#include "transforms/InterpolateSettings.h"
#include "transforms/MakeEventDataSettings.h"
#include "transforms/NewTraceSettings.h"
#include "transforms/PasteSparseTraceSettings.h"
#include "transforms/PasteTraceSettings.h"
#include "transforms/ReduceSettings.h"
#include "transforms/SelectEventAnalSettings.h"
#include "transforms/SetValueWithinEventsSettings.h"
#include "transforms/ShortenSettings.h"
#include "transforms/SubtractTraceSettings.h"
#include "transforms/TraceAlignSettings.h"
#include "transforms/TraceDeleteSettings.h"
#include "transforms/TraceImportSettings.h"
#include "transforms/DataTransform.h"
#include "transforms/TraceTimeshiftSettings.h"
#include "transforms/TransformDispatch.h"

// Each class is given as a type alone, with no object or name string at the call. A new transform
// needs its line here as well as a row in RegisterTransformRoutines, and the compiler does not
// notice if one of the two is absent.
void RegisterTransformSettings(CSettingsRegistry& registry)
{
    registry.Add<CArbitraryArithSettings>();
    registry.Add<CTraceTimeshiftSettings>();
    registry.Add<CReduceSettings>();
    registry.Add<CInterpolateSettings>();
    registry.Add<CChangeTimebaseSettings>();
    registry.Add<CSubtractTraceSettings>();
    registry.Add<CTraceDeleteSettings>();
    registry.Add<CConcatGapsSettings>();
    registry.Add<CFileAppendSettings>();
    registry.Add<CEventOnlyActiveSettings>();
    registry.Add<CShortenSettings>();
    registry.Add<CTraceAlignSettings>();
    registry.Add<CPasteTraceSettings>();
    registry.Add<CPasteSparseTraceSettings>();
    registry.Add<CNewTraceSettings>();
    registry.Add<CMakeEventDataSettings>();
    registry.Add<CAvgTracesSettings>();
    registry.Add<CAvgTracesColourSettings>();
    registry.Add<CTraceImportSettings>();
    registry.Add<CSetValueWithinEventsSettings>();
    registry.Add<CSelectEventAnalSettings>();
}

namespace {

// The file routine of settings class S: a member of CDataTransform taking S.
template <class S>
void SetWholeFileRoutine(CTransformDispatch& dispatch, const char* dialogClass,
                         bool (CDataTransform::*routine)(CFile&, S&))
{
    // The member pointer is captured by value because the lambda outlives this call. S appears in
    // the member's signature too, so pairing a routine with another settings class does not
    // compile; the name string has no such check.
    dispatch.SetFileRoutine(dialogClass, [routine](CDataTransform& t, CFile& out, CTransformSettings& s) {
        // The pointer form of the cast gives null for settings of another class. The row then
        // returns false before the routine runs, so nothing is written to out.
        auto* own = dynamic_cast<S*>(&s);
        return own && (t.*routine)(out, *own);
    });
}

}  // namespace

void RegisterTransformRoutines(CTransformDispatch& dispatch)
{
    // Every single-trace transform and filter writes its file through the per-trace routine.
    dispatch.SetFileRoutine("CTransformTraceDlg", [](CDataTransform& t, CFile& out, CTransformSettings& s) {
        auto* traces = dynamic_cast<CTransformTraceSettings*>(&s);
        return traces && t.TransformTraces(out, *traces);
    });
    // In these rows the key is the settings class name without its "Settings" ending:
    // CReduceSettings goes under "CReduce".
    SetWholeFileRoutine<CReduceSettings>(dispatch, "CReduce", &CDataTransform::ReduceSampleRate);
    SetWholeFileRoutine<CInterpolateSettings>(dispatch, "CInterpolate", &CDataTransform::IncreaseSampleRate);
    SetWholeFileRoutine<CChangeTimebaseSettings>(dispatch, "CChangeTimebase", &CDataTransform::ChangeTimebase);
    SetWholeFileRoutine<CSubtractTraceSettings>(dispatch, "CSubtractTrace", &CDataTransform::SubtractTrace);
    SetWholeFileRoutine<CTraceDeleteSettings>(dispatch, "CTraceDelete", &CDataTransform::DeleteTraces);
    SetWholeFileRoutine<CConcatGapsSettings>(dispatch, "CConcatGaps", &CDataTransform::ConcatenateGaps);
    SetWholeFileRoutine<CFileAppendSettings>(dispatch, "CFileAppend", &CDataTransform::AppendFiles);
    SetWholeFileRoutine<CEventOnlyActiveSettings>(dispatch, "CEventOnlyActive", &CDataTransform::MakeEventDataActive);
    SetWholeFileRoutine<CShortenSettings>(dispatch, "CShorten", &CDataTransform::ExtractSubFiles);
    SetWholeFileRoutine<CTraceAlignSettings>(dispatch, "CTraceAlign", &CDataTransform::AlignTraces);
    SetWholeFileRoutine<CPasteTraceSettings>(dispatch, "CPasteTrace", &CDataTransform::PasteTrace);
    SetWholeFileRoutine<CPasteSparseTraceSettings>(dispatch, "CPasteSparseTrace", &CDataTransform::PasteSparseTrace);
    SetWholeFileRoutine<CAvgTracesSettings>(dispatch, "CAvgTraces", &CDataTransform::AverageTraces);
    SetWholeFileRoutine<CAvgTracesColourSettings>(dispatch, "CAvgTracesColour", &CDataTransform::AverageTracesByColour);
    SetWholeFileRoutine<CTraceImportSettings>(dispatch, "CTraceImport", &CDataTransform::ImportTraces);
    // New trace and events into data share one routine.
    for (const char* dialogClass : {"CNewTrace", "CMakeEventData"})
        dispatch.SetFileRoutine(dialogClass, [](CDataTransform& t, CFile& out, CTransformSettings& s) {
            // The settings go on as the base type with no cast, so unlike the other file rows this
            // one does not turn down a wrong class itself.
            return t.AddComputedTrace(out, s);
        });
    // These three go in through SetBlockRoutine and get no file routine under their own names
    // here.
    dispatch.SetBlockRoutine<CArbitraryArithSettings>("CArbitraryArith", &CDataTransform::ArbitraryArithTransformBlock);
    dispatch.SetBlockRoutine<CTraceTimeshiftSettings>("CTraceTimeshift", &CDataTransform::TraceTimeshiftTransformBlock);
    dispatch.SetBlockRoutine<CSetValueWithinEventsSettings>("CSetValueWithinEvents",
                                                            &CDataTransform::SetValueWithinEventsTransformBlock);
    // A whole-file routine again, although it follows the block rows.
    SetWholeFileRoutine<CSelectEventAnalSettings>(dispatch, "CSelectEventAnal", &CDataTransform::MakeEventAnalysisData);
}
