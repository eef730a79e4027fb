#pragma once
// CEventOnlyActiveSettings: make data in events active or inactive ("CEventOnlyActive", batch name
// "Make event data active/inactive"): in the chosen traces only the data within the events of one
// channel stay valid, or the data within them become gaps; samples are never changed. Settings-file
// level after the transform level: int32 2, int32 channel (0-based), int32 make active, int32 all
// traces, the trace list text (one-based numbers).
#include <vector>

#include "transforms/TransformSettings.h"

class CEventOnlyActiveSettings : public CTransformSettings {
public:
    CEventOnlyActiveSettings() { m_BatchName = "Make event data active/inactive"; }

    std::string GetRuntimeClassName() const override { return "CEventOnlyActive"; }
    void Serialize(CArchive& ar) override;
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    int m_Channel = 0;                 // 0-based
    int m_MakeActive = 1;              // 1: only data within events stay valid; 0: they become gaps
    int m_AllTraces = 1;
    std::string m_TraceListText = "1";
    std::vector<int> m_TraceList;      // 0-based, from the text when the dialog closes
};
