#pragma once
// CAvgTracesSettings: Transform > Average traces ("CAvgTraces", batch name "Average traces"): the
// listed traces averaged sample by sample into a trace added after the others, optionally followed
// by their standard deviation. Settings-file level after the transform level: int32 1, the list
// (one-based numbers), int32 write SD.
#include "transforms/TransformSettings.h"

class CAvgTracesSettings : public CTransformSettings {
public:
    CAvgTracesSettings() { m_BatchName = "Average traces"; }

    std::string GetRuntimeClassName() const override { return "CAvgTraces"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    std::string m_TraceList = "1 2";
    int m_WriteSD = 1;
};
