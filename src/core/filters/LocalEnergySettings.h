#pragma once
// CLocalEnergySettings: the local-energy transform ("CLocalEnergy"; its batch name is the energy
// function's label): rolling variance, average power or k-Teager energy over the energy half window,
// then the moving average of the window base (half-window time, iterations). Settings-file level
// after the window level: int32 2, int32 energy function, int32 energy half window (samples).
#include "transforms/TransformTraceWindowSettings.h"

class CLocalEnergySettings : public CTransformTraceWindowSettings {
public:
    enum EFunction { kVariance = 0, kPower = 1, kTeager = 2 };

    CLocalEnergySettings();

    std::string GetRuntimeClassName() const override { return "CLocalEnergy"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // The batch name by the energy function ("Local energy - Rolling variance", ...).
    void UpdateBatchName();

    int m_EnergyFunction = kVariance;
    int m_EnergyHalfWindow = 1;   // h (the k of the k-TEO), samples
};
