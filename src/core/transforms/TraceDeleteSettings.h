#pragma once
// CTraceDeleteSettings: delete traces ("CTraceDelete", batch name "Trace delete"): a copy of the
// document without the listed traces (one-based list). Settings-file level after the transform
// level: int32 1, the list text.
#include "transforms/TransformSettings.h"

class CTraceDeleteSettings : public CTransformSettings {
public:
    CTraceDeleteSettings() { m_BatchName = "Trace delete"; }

    std::string GetRuntimeClassName() const override { return "CTraceDelete"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    std::string m_TraceList;
};
