#pragma once
// CTraceImportSettings: Transform > Import trace ("CTraceImport", batch name "Trace import"): chosen
// traces of another open document with the same sample interval appended after the traces of the
// document, cut or padded with a gap to its length. A settings file holds only the transform level.
#include "transforms/TransformSettings.h"

class CTraceImportSettings : public CTransformSettings {
public:
    CTraceImportSettings() { m_BatchName = "Trace import"; }

    std::string GetRuntimeClassName() const override { return "CTraceImport"; }
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    CDataDoc* m_pSource = nullptr;   // open while the command runs
    std::string m_TraceList = "1";   // one-based traces of the source
};
