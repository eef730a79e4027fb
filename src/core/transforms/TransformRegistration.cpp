#include "transforms/TransformRegistration.h"

#include "app/SettingsRegistry.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/DataTransform.h"
#include "transforms/TraceTimeshiftSettings.h"
#include "transforms/TransformDispatch.h"

void RegisterTransformSettings(CSettingsRegistry& registry)
{
    registry.Add<CArbitraryArithSettings>();
    registry.Add<CTraceTimeshiftSettings>();
}

void RegisterTransformRoutines(CTransformDispatch& dispatch)
{
    // Every single-trace transform and filter writes its file through the per-trace routine.
    dispatch.SetFileRoutine("CTransformTraceDlg", [](CDataTransform& t, CFile& out, CTransformSettings& s) {
        auto* traces = dynamic_cast<CTransformTraceSettings*>(&s);
        return traces && t.TransformTraces(out, *traces);
    });
    dispatch.SetBlockRoutine<CArbitraryArithSettings>("CArbitraryArith", &CDataTransform::ArbitraryArithTransformBlock);
    dispatch.SetBlockRoutine<CTraceTimeshiftSettings>("CTraceTimeshift", &CDataTransform::TraceTimeshiftTransformBlock);
}
