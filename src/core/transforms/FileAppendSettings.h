#pragma once
// CFileAppendSettings: file append ("CFileAppend", batch name "File append"): the chosen open
// documents are appended, in order, to the command's document. Only the transform level is stored;
// the selection lives for one run.
#include <vector>

#include "transforms/TransformSettings.h"

class CFileAppendSettings : public CTransformSettings {
public:
    CFileAppendSettings() { m_BatchName = "File append"; }

    std::string GetRuntimeClassName() const override { return "CFileAppend"; }
    std::string GetLogHeader() const override;
    bool IsKindOf(std::string_view dialogClass) const override;

    std::vector<CDataDoc*> m_Selected;   // in the order chosen; a document may come twice
    std::string m_SelectedText;          // one title per line ("\r\n" after each)
    int m_SetEventMarkers = 0;           // channel 1 marks where each file starts
};
