#pragma once
// CAscDoc: numeric text tables (names containing ".asc", ".csv" or ".txt", file-type code 1). Each
// column is one trace and each row one sample; rows of free text at the top (one of them may name
// the traces) and columns at the left can be skipped. "Text File Properties" (a CReadAscSettings request)
// offers the layout with a preview of the first lines. The table is parsed once at open, under the
// user's decimal separator (CAscLineParser), into one temporary file of 32-bit floats per trace,
// from which the cache is refilled; the text file is closed when the open ends and the temporary
// files are removed with the document (or at once when the open fails).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FileTypes.h"
#include "formats/ReaderDoc.h"

// Program-wide layout offered to the next text file, kept until the program closes (never stored).
struct CAscReadDefaults {
    int m_NonDataRows = -1;          // -1: not yet set; afterwards it only rises with the header probe
    int m_SkipColumns = 0;
    float m_SampleInterval = 1.0f;   // ms
};
extern CAscReadDefaults AscReadDefaults;

class CAscDoc : public CReaderDoc {
public:
    static constexpr int kProbeLines = 20;   // lines shown in the preview and probed for header rows

    CAscDoc();
    ~CAscDoc() override;

    const char* GetRuntimeClassName() const override { return "CAscDoc"; }
    int GetFileType() const override { return kFileTypeAsc; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    // The cells of a label row under the user's decimal separator.
    static std::vector<std::string> TokenizeLabels(std::string_view line);

protected:
    // The table is read whole at the open: the text file is not read again.
    const CFile* GetSampleFile() const override { return nullptr; }

private:
    // The open after the base open; false after the message that says why (or silently on Cancel).
    bool ReadTable(const std::string& path);
    // Closes and removes every temporary trace file.
    void ReleaseTraceFiles();

    struct cTraceFile;
    std::vector<std::unique_ptr<cTraceFile>> m_TraceFiles;
};
