#include "filters/FilterRegistration.h"

#include "app/SettingsRegistry.h"
#include "filters/DigitalFIRSettings.h"
#include "filters/FIRFilter.h"
#include "filters/FilterRCSettings.h"
#include "filters/GenSmoothSettings.h"
#include "filters/IntegrateSettings.h"
#include "filters/LocalFilters.h"
#include "filters/NarrowBandSettings.h"
#include "filters/NormalizeBlock.h"
#include "filters/NormalizeSettings.h"
#include "filters/RecursiveFilter.h"
#include "filters/RemoveLocalDCSettings.h"
#include "filters/SmoothBlocks.h"
#include "transforms/TransformDispatch.h"

void RegisterFilterSettings(CSettingsRegistry& registry)
{
    registry.Add<CGenSmoothSettings>();
    registry.Add<CFilterRCSettings>();
    registry.Add<CNarrowBandSettings>();
    registry.Add<CRemoveLocalDCSettings>();
    registry.Add<CIntegrateSettings>();
    registry.Add<CDigitalFIRSettings>();
    registry.Add<CNormalizeSettings>();
}

void RegisterFilterRoutines(CTransformDispatch& dispatch)
{
    dispatch.SetBlockRoutine<CGenSmoothSettings>("CGenSmooth", &SmoothTransformBlock);
    dispatch.SetBlockRoutine<CNarrowBandSettings>("CNarrowBandDlg", &NarrowBandTransformBlock);
    dispatch.SetBlockRoutine<CRemoveLocalDCSettings>("CRemoveLocalDC", &RemoveLocalDCTransformBlock);
    dispatch.SetBlockRoutine<CIntegrateSettings>("CIntegrate", &IntegrateTransformBlock);
    dispatch.SetBlockRoutine<CDigitalFIRSettings>("CDigitalFIR", &FIRTransformBlock);
    dispatch.SetBlockRoutine<CNormalizeSettings>("CNormalize", &NormalizeTransformBlock);
    // The dispatcher gives the RC filter no source file (the spike detector's pre-filter may).
    dispatch.SetBlockRoutine<CFilterRCSettings>(
        "CFilterRCDlg", [](CDataTransform& t, int trace, CArchive* ar, int n, CFilterRCSettings& s,
                           std::valarray<float> input, std::valarray<float>& output) {
            return RCFilterTransformBlock(t, trace, ar, n, s, input, output, nullptr);
        });
}
