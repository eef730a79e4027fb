#pragma once
// CNewTraceSettings: Transform > New trace ("CNewTrace", batch name "New trace"): one trace added
// after the others, computed at each sample from an expression over the traces (x1..xN, a..h) and
// the time (t, ms). Settings-file level after the transform level: int32 1, the expression.
#include "transforms/TransformSettings.h"

class CNewTraceSettings : public CTransformSettings {
public:
    CNewTraceSettings() { m_BatchName = "New trace"; }

    std::string GetRuntimeClassName() const override { return "CNewTrace"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    std::string m_Expression = "0";
};
