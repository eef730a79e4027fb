#pragma once
// CAvgTracesColourSettings: Transform > Average traces by colour ("CAvgTracesColour", batch name
// "Average traces by colour set"): the traces grouped by display colour, each group averaged sample
// by sample into a trace added after the others (each optionally followed by its standard
// deviation). The sets come from the document the dialog opens on; a settings file holds only the
// transform level.
#include <vector>

#include "platform/GdiTypes.h"
#include "transforms/TransformSettings.h"

class CAvgTracesColourSettings : public CTransformSettings {
public:
    CAvgTracesColourSettings() { m_BatchName = "Average traces by colour set"; }

    std::string GetRuntimeClassName() const override { return "CAvgTracesColour"; }
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    // The sets of doc: its distinct trace colours in ascending order of value, each with its traces.
    void BuildSets(const CDataDoc& doc);
    // "1:\t1 3 \r\n2:\t2 \r\n": each set's one-based trace list.
    std::string GetSetListText() const;

    std::vector<std::vector<int>> m_Sets;   // 0-based trace indices
    std::vector<COLORREF> m_SetColours;
    int m_WriteSD = 0;
};
