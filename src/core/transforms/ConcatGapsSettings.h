#pragma once
// CConcatGapsSettings: concatenate gaps ("CConcatGaps", batch name "Concatenate gaps"): the stretches
// in which every trace holds valid data are joined end to end into one gap-free, episodic file.
// Settings-file level after the transform level: the class name "CConcatGaps" as a string.
#include "transforms/TransformSettings.h"

class CConcatGapsSettings : public CTransformSettings {
public:
    CConcatGapsSettings() { m_BatchName = "Concatenate gaps"; }

    std::string GetRuntimeClassName() const override { return "CConcatGaps"; }
    void Serialize(CArchive& ar) override;
    bool IsKindOf(std::string_view dialogClass) const override;
};
