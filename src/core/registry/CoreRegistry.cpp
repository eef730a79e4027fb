#include "registry/CoreRegistry.h"

#include "app/SettingsRegistry.h"
#include "transforms/ArbitraryArithSettings.h"
#include "transforms/DataTransform.h"
#include "transforms/TraceTimeshiftSettings.h"
#include "transforms/TransformDispatch.h"

namespace {

template <class T> void RegisterSettingsClass()
{
    CSettingsRegistry::Instance().Register(T().GetRuntimeClassName(), [] { return std::make_unique<T>(); });
}

// Trace transforms: the settings classes, the per-trace file routine and the block routines.
void RegisterTransforms()
{
    RegisterSettingsClass<CArbitraryArithSettings>();
    RegisterSettingsClass<CTraceTimeshiftSettings>();

    CTransformDispatch& dispatch = CTransformDispatch::Instance();
    dispatch.SetFileRoutine("CTransformTraceDlg", [](CDataTransform& t, CFile& out, CTransformSettings& s) {
        auto* traces = dynamic_cast<CTransformTraceSettings*>(&s);
        return traces && t.TransformTraces(out, *traces);
    });
    dispatch.SetBlockRoutine<CArbitraryArithSettings>("CArbitraryArith", &CDataTransform::ArbitraryArithTransformBlock);
    dispatch.SetBlockRoutine<CTraceTimeshiftSettings>("CTraceTimeshift", &CDataTransform::TraceTimeshiftTransformBlock);
}

}  // namespace

void RegisterCoreClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Each subsystem's registration, in dependency order.
    RegisterTransforms();
}
