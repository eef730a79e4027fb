#pragma once
// CPasteTraceSettings: Edit > Paste > Paste trace > Contiguous ("CPasteTrace", batch name "Paste
// trace"): the numbers of the clipboard's text become one trace, one number per sample from time 0,
// added after the target trace or replacing it. Settings-file level after the transform level: int32
// 2, the target trace (0-based), the first-line-is-label flag, the zero-fill flag and the mode.
#include "transforms/TransformSettings.h"

class CPasteTraceSettings : public CTransformSettings {
public:
    CPasteTraceSettings() { m_BatchName = "Paste trace"; }

    std::string GetRuntimeClassName() const override { return "CPasteTrace"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    int m_HighestTrace = 0;      // the document's trace count less 1
    int m_TargetTrace = 0;       // 0-based
    std::string m_ClipboardText; // the clipboard's text as the command read it (the routine's data)
    int m_FirstLineIsLabel = 0;
    int m_ZeroFill = 1;          // 0: samples past the pasted numbers are a gap
    int m_Mode = 1;              // 0 replace, 1 add
};
