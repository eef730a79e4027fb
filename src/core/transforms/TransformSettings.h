#pragma once
// CTransformSettings: the settings every file-writing transform shares (the dialog base
// "CTransformDlg"): the description appended to the output's comment and the "Write new file"
// choice. Its settings-file level, after the batch head: int32 1, the description, int32 write new
// file. A concrete transform derives from this class (or from the single-trace settings) and names
// its dialog class through GetRuntimeClassName; the transform runner picks its routine by IsKindOf.
#include <string>
#include <string_view>

#include "app/BatchBaseSettings.h"

class CDataDoc;

class CTransformSettings : public CBatchBaseSettings {
public:
    CTransformSettings() = default;

    std::string GetRuntimeClassName() const override { return "CTransformDlg"; }
    void Serialize(CArchive& ar) override;
    // The batch head and this level's line (a concrete class builds its own order of the pieces).
    std::string GetLogHeader() const override;
    // "Source file: %s\r\n" with the document's data file when writing a new file, else empty.
    std::string GetTransformLogText() const;
    // "Ap param": appends the parameter text to the description; nothing at this level.
    virtual void AppendParamText() {}

    // True when these settings belong to dialogClass or to one of its bases ("CTransformDlg",
    // "CBatchBaseDlg"); each settings level that is a dialog class of its own adds its name.
    virtual bool IsKindOf(std::string_view dialogClass) const;

    // The document the operation works on (the runner points it at each file in turn).
    CDataDoc* GetDoc() const { return m_pDoc; }
    void SetDoc(CDataDoc* doc) { m_pDoc = doc; }

    std::string m_Description;        // appended to the output file's comment
    int m_WriteNewFile = 1;           // 0: the output replaces the input (extension ".skmr-dat")
    int m_WriteNewFileAllowed = 0;    // set by the runner's dialog run; enables the check box

protected:
    CDataDoc* m_pDoc = nullptr;
};
