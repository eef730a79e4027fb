#pragma once
// CSubtractTraceSettings: subtract trace ("CSubtractTrace", batch name "Subtract trace"): every
// listed trace becomes itself minus the source trace, sample by sample; the source and unlisted
// traces are copied. Settings-file level after the transform level: int32 1, int32 source trace
// (0-based), the list text (one-based numbers, commas, spaces and hyphenated ranges).
#include "transforms/TransformSettings.h"

class CSubtractTraceSettings : public CTransformSettings {
public:
    CSubtractTraceSettings() { m_BatchName = "Subtract trace"; }

    std::string GetRuntimeClassName() const override { return "CSubtractTrace"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    int m_SourceTrace = 0;       // 0-based
    std::string m_TraceList;     // one-based
    int m_TraceCount = 0;        // the command's document, shown only
};
