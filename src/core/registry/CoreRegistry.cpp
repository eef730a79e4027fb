#include "registry/CoreRegistry.h"

#include "app/SettingsRegistry.h"
#include "events/analysis/EventAnalysisRegistry.h"
#include "events/detect/SpikeThresholdDetection.h"
#include "events/edit/EventEditRegistry.h"
#include "filters/FilterRegistration.h"
#include "transforms/TransformDispatch.h"
#include "transforms/TransformRegistration.h"

void RegisterCoreClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Each subsystem's registration function, in dependency order, one line each.
    RegisterTransformSettings(CSettingsRegistry::Instance());   // src/core/transforms
    RegisterTransformRoutines(CTransformDispatch::Instance());
    RegisterFilterSettings(CSettingsRegistry::Instance());      // src/core/filters
    RegisterFilterRoutines(CTransformDispatch::Instance());
    RegisterEventEditClasses(CSettingsRegistry::Instance());   // src/core/events/edit
    RegisterEventDetectSettings(CSettingsRegistry::Instance());   // src/core/events/detect
    RegisterEventDetectRoutines(CTransformDispatch::Instance());
    RegisterEventAnalysisClasses(CSettingsRegistry::Instance());   // src/core/events/analysis
}
