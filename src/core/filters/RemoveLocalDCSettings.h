#pragma once
// CRemoveLocalDCSettings: remove local DC ("CRemoveLocalDC", batch name "Remove local DC"): each
// sample minus the mean of the samples within the half window of it. Settings-file level after the
// window level: int32 1 and nothing else. The iterations are not used.
#include "transforms/TransformTraceWindowSettings.h"

class CRemoveLocalDCSettings : public CTransformTraceWindowSettings {
public:
    CRemoveLocalDCSettings();

    std::string GetRuntimeClassName() const override { return "CRemoveLocalDC"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;
};
