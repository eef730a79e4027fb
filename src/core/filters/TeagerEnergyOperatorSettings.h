#pragma once
// CTeagerEnergyOperatorSettings: the stand-alone k-TEO settings ("CTeagerEnergyOperator", batch
// name "Teager energy operator"), known only to batch lists and dropped settings files; the k-TEO
// itself runs through the local-energy transform, so running this entry reports that the
// transform is unknown. Settings-file level after the window level: int32 1, int32 k (samples).
#include "transforms/TransformTraceWindowSettings.h"

class CTeagerEnergyOperatorSettings : public CTransformTraceWindowSettings {
public:
    CTeagerEnergyOperatorSettings();

    std::string GetRuntimeClassName() const override { return "CTeagerEnergyOperator"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // k, kept at 1 or more; its time is k x the sample interval.
    void SetKWindow(int k) { m_KWindow = k < 1 ? 1 : k; }
    int GetKWindow() const { return m_KWindow; }
    double GetKWindowTime() const { return double(m_KWindow) * double(m_SampleInterval); }

private:
    int m_KWindow = 1;
};
