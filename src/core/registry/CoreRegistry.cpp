/*
 * Fills the program's shared tables by calling each subsystem's registration function once:
 * settings classes go to CSettingsRegistry, routines to CTransformDispatch. It must run before a
 * batch file is loaded, because CMultiBatchSettingsList creates each entry by its class name from
 * CSettingsRegistry, and LoadMultiBatch stops at a name that gives no object.
 */
#include "registry/CoreRegistry.h"

#include "acquisition/AcqDoc.h"
#include "app/SettingsRegistry.h"
#include "events/analysis/EventAnalysisRegistry.h"
#include "events/analysis/EventSpectrumRegistration.h"
#include "events/detect/ActivityDetection.h"
#include "events/detect/HillDetection.h"
#include "events/detect/PatternRecognitionSettings.h"
#include "events/detect/RhythmDataDetection.h"
#include "events/detect/RhythmEventsDetection.h"
#include "events/detect/SpikeThresholdDetection.h"
#include "events/detect/ThresholdDetection.h"
#include "events/edit/EventEditRegistry.h"
#include "filters/FilterRegistration.h"
#include "fitting/FittedTraceFile.h"
#include "transforms/TransformDispatch.h"
#include "transforms/TransformRegistration.h"

void RegisterCoreClasses()
{
    static bool done = false;
    if (done) return;
    // Set before the calls, so a call made from within a registration returns at once; if one
    // throws, a later call does not resume the rest. The flag has no lock, so the first call must
    // finish before other threads call this.
    done = true;
    // Each subsystem's registration function, in dependency order, one line each.
    RegisterTransformSettings(CSettingsRegistry::Instance());   // src/core/transforms
    // Transforms, filters and event detection have a line for both tables.
    RegisterTransformRoutines(CTransformDispatch::Instance());
    RegisterFilterSettings(CSettingsRegistry::Instance());      // src/core/filters
    RegisterFilterRoutines(CTransformDispatch::Instance());
    RegisterEventEditClasses(CSettingsRegistry::Instance());   // src/core/events/edit
    RegisterEventDetectSettings(CSettingsRegistry::Instance());   // src/core/events/detect
    RegisterEventDetectRoutines(CTransformDispatch::Instance());
    RegisterEventThresholdClasses(CSettingsRegistry::Instance());
    RegisterEventActivityClasses(CSettingsRegistry::Instance());
    RegisterEventHillClasses(CSettingsRegistry::Instance());
    RegisterEventRhythmClasses(CSettingsRegistry::Instance());
    RegisterEventOscClasses(CSettingsRegistry::Instance());
    RegisterPatternRecognitionClasses(CSettingsRegistry::Instance());
    // Takes no table from here, unlike the other calls.
    RegisterAcquisitionReaders();                                  // src/core/acquisition
    RegisterFittingRoutines(CTransformDispatch::Instance());       // src/core/fitting
    RegisterEventSpectrum(CSettingsRegistry::Instance());          // src/core/events/analysis
    RegisterEventAnalysisClasses(CSettingsRegistry::Instance());   // src/core/events/analysis
}
