#pragma once
// CTraceAlignSettings: trace align ("CTraceAlign", batch name "Trace align"): each listed trace is
// shifted by a constant so that its mean between two vertical cursors equals the master trace's
// (method 0), or only the view's axes are moved (method 1, done by the view). No settings-file level
// of its own. The cursor times are taken from the command's view when the command runs.
#include "transforms/TransformSettings.h"

class CTraceAlignSettings : public CTransformSettings {
public:
    CTraceAlignSettings() { m_BatchName = "Trace align"; }

    std::string GetRuntimeClassName() const override { return "CTraceAlign"; }
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    int m_EndCursor = 0;        // one-based vertical cursor
    int m_MasterTrace = 1;      // one-based
    int m_StartCursor = 0;      // one-based vertical cursor
    std::string m_TraceList;    // one-based
    int m_Method = 0;           // 0 shift data, 1 shift scales
    // The cursors' times (ms), set from the view before the run; unset: the routine refuses.
    bool m_HaveCursorTimes = false;
    double m_StartTime = 0.0, m_EndTime = 0.0;
};
