/*
 * Connects the filters to the rest of the program through two tables. RegisterFilterSettings adds
 * the settings classes to the registry, and RegisterFilterRoutines gives the dispatcher a block
 * routine for a settings type and a class name. A new filter with its own routine needs an entry
 * in both functions.
 */
#include "filters/FilterRegistration.h"

#include "app/SettingsRegistry.h"
#include "filters/DebuzzBlock.h"
#include "filters/DebuzzSettings.h"
#include "filters/Derivatives.h"
#include "filters/DerivsSettings.h"
#include "filters/DigitalFIRSettings.h"
#include "filters/EnergyFilters.h"
#include "filters/FIRFilter.h"
#include "filters/FilterRCSettings.h"
#include "filters/GenSmoothSettings.h"
#include "filters/IntegrateSettings.h"
#include "filters/LocalEnergySettings.h"
#include "filters/LocalFilters.h"
#include "filters/MultiProcessBlock.h"
#include "filters/MultiProcessSettings.h"
#include "filters/NarrowBandSettings.h"
#include "filters/NormalizeBlock.h"
#include "filters/NormalizeSettings.h"
#include "filters/RecursiveFilter.h"
#include "filters/RemoveLocalDCSettings.h"
#include "filters/SmoothBlocks.h"
#include "filters/TeagerEnergyOperatorSettings.h"
#include "filters/UnitaryTransformBlock.h"
#include "filters/UnitaryTransformSettings.h"
#include "filters/WaveletDenoiseBlock.h"
#include "filters/WaveletDenoiseSettings.h"
#include "transforms/TransformDispatch.h"

// The type argument alone identifies the class here; no name is passed, unlike in the dispatcher's
// table.
void RegisterFilterSettings(CSettingsRegistry& registry)
{
    registry.Add<CGenSmoothSettings>();
    registry.Add<CFilterRCSettings>();
    registry.Add<CNarrowBandSettings>();
    registry.Add<CRemoveLocalDCSettings>();
    registry.Add<CIntegrateSettings>();
    registry.Add<CDigitalFIRSettings>();
    registry.Add<CNormalizeSettings>();
    registry.Add<CWaveletDenoiseSettings>();
    registry.Add<CUnitaryTransformSettings>();
    registry.Add<CLocalEnergySettings>();
    registry.Add<CDerivsSettings>();
    registry.Add<CMultiProcessSettings>();
    registry.Add<CDebuzzSettings>();
    // This class gets a settings entry here but no block routine in the function below.
    registry.Add<CTeagerEnergyOperatorSettings>();
}

// The type argument is the settings type that the routine takes by reference, as FIRTransformBlock
// takes CDigitalFIRSettings&. The string is plain text that the compiler cannot check against the
// class, so it has to be kept equal to the name the class returns from GetRuntimeClassName, for
// example "CDigitalFIR". That name may differ from the C++ class name: CFilterRCSettings returns
// "CFilterRCDlg".
void RegisterFilterRoutines(CTransformDispatch& dispatch)
{
    dispatch.SetBlockRoutine<CGenSmoothSettings>("CGenSmooth", &SmoothTransformBlock);
    dispatch.SetBlockRoutine<CNarrowBandSettings>("CNarrowBandDlg", &NarrowBandTransformBlock);
    dispatch.SetBlockRoutine<CRemoveLocalDCSettings>("CRemoveLocalDC", &RemoveLocalDCTransformBlock);
    dispatch.SetBlockRoutine<CIntegrateSettings>("CIntegrate", &IntegrateTransformBlock);
    dispatch.SetBlockRoutine<CDigitalFIRSettings>("CDigitalFIR", &FIRTransformBlock);
    dispatch.SetBlockRoutine<CNormalizeSettings>("CNormalize", &NormalizeTransformBlock);
    dispatch.SetBlockRoutine<CWaveletDenoiseSettings>("CWaveletDenoise", &WaveletDenoiseTransformBlock);
    dispatch.SetBlockRoutine<CUnitaryTransformSettings>("CUnitaryTransform", &UnitaryTransformBlock);
    dispatch.SetBlockRoutine<CLocalEnergySettings>("CLocalEnergy", &LocalEnergyTransformBlock);
    dispatch.SetBlockRoutine<CDerivsSettings>("CDerivs", &DerivativeTransformBlock);
    dispatch.SetBlockRoutine<CMultiProcessSettings>("CMultiProcess", &MultiProcessTransformBlock);
    dispatch.SetBlockRoutine<CDebuzzSettings>("CDebuzz", &DebuzzTransformBlock);
    // The dispatcher gives the RC filter no source file (the spike detector's pre-filter may).
    dispatch.SetBlockRoutine<CFilterRCSettings>(
        "CFilterRCDlg", [](CDataTransform& t, int trace, CArchive* ar, int n, CFilterRCSettings& s,
                           std::valarray<float> input, std::valarray<float>& output) {
            // RCFilterTransformBlock takes one argument more than the routines registered above,
            // so this lambda brings it to the common form by fixing the last one at nullptr.
            return RCFilterTransformBlock(t, trace, ar, n, s, input, output, nullptr);
        });
}
