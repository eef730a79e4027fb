#pragma once
// CTransformTraceSettings: the settings of a transform applied to a list of traces one trace at a
// time (the dialog base "CTransformTraceDlg", base of every filter): the trace list and the
// replace/add choice, and the preview's in-preview flag. Its settings-file level: int32 1, the trace
// list text, int32 mode (0 replace, 1 add).
#include "transforms/TransformSettings.h"

class CTransformTraceSettings : public CTransformSettings {
public:
    CTransformTraceSettings() = default;

    std::string GetRuntimeClassName() const override { return "CTransformTraceDlg"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    // "Trace list: %s\r\n", then "Add trace mode\r\n" or "Replace trace mode\r\n".
    std::string GetTraceLogText() const;
    // Appends the whole GetLogHeader text to the description.
    void AppendParamText() override;
    bool IsKindOf(std::string_view dialogClass) const override;

    bool IsAddMode() const { return m_AddMode == 1; }
    // The leading integer of the trace list less one (the trace the preview shows); -1 without one.
    int GetFirstListedTrace() const;
    // Whether the per-trace transform cuts a trace at gaps and episode starts (a normalisation can
    // choose to treat the whole trace as one stretch).
    virtual bool HonoursSegments() const { return true; }
    // Whether a transformed trace's label gains the batch name and "; " (a unitary transform with
    // every step skipped changes nothing and says nothing).
    virtual bool LabelsTransformedTraces() const { return true; }

    std::string m_TraceList = "1";   // one-based trace numbers, "1-5 7 10-12"
    int m_AddMode = 1;               // 0 replace the traces, 1 add the results as new traces
    int m_InPreview = 0;             // set while the preview computes; block routines leave out run-only work
};
