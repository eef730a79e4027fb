#pragma once
// CPasteSparseTraceSettings: Edit > Paste > Paste trace > Sparse data ("CPasteSparseTrace", batch
// name "Paste sparse trace"): (time, value) points from the clipboard placed at their nearest samples
// of one trace, added after the target trace or replacing it, the samples between them left as gaps
// or filled by an interpolation. The points are read by the command; a settings file holds only the
// transform level.
#include <vector>

#include "transforms/TransformSettings.h"

class CPasteSparseTraceSettings : public CTransformSettings {
public:
    CPasteSparseTraceSettings() { m_BatchName = "Paste sparse trace"; }

    std::string GetRuntimeClassName() const override { return "CPasteSparseTrace"; }
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;
    // The method's line of the history ("Linear interpolation\r\n\tExtrapolate OoR: no\r\n").
    static std::string MethodText(int method, bool extrapolate, bool newFile);

    int m_TargetTrace = 0;        // 0-based
    int m_HighestTrace = -1;
    std::string m_ClipboardText;  // the lines read, shown
    std::string m_Label;          // from the row above the data
    int m_UseLabel = 0;
    int m_Mode = 1;               // 0 replace, 1 add
    int m_Method = 1;             // 0 inactive gap, 1 linear, 2 cubic, 3 Catmull-Rom, 4 Akima, 5 Bezier, 6 PCHIP
    int m_Extrapolate = 0;
    double m_SampleInterval = 1.0;
    std::vector<int> m_Positions;
    std::vector<double> m_Values;
};
