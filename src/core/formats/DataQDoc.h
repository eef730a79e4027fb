#pragma once
// CDataQDoc: DataQ WinDaq recordings (".wdq", file-type code 14), read through our own WinDaq file
// reader (CWinDaqFile) and the DataQ reader's work on it (CDataQReader). Every channel is one trace
// of calibrated values labelled with the channel's annotation; the file has no gaps, events or
// markers for the document. The file stays open; each refill reads one block of interleaved frames.
#include <memory>
#include <string>

#include "app/FileTypes.h"
#include "formats/DataQReader.h"
#include "formats/DataQSource.h"
#include "formats/ReaderDoc.h"

class CDataQDoc : public CReaderDoc {
public:
    CDataQDoc() = default;
    ~CDataQDoc() override;

    const char* GetRuntimeClassName() const override { return "CDataQDoc"; }
    int GetFileType() const override { return kFileTypeDataQ; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    // The open file; null before a successful open.
    const IDataQSource* GetSource() const { return m_Source.get(); }

protected:
    const CFile* GetSampleFile() const override { return m_Source ? m_Source->GetFile() : nullptr; }
    // Opens the file at path read-only; throws CWinDaqError when it cannot be used. Tests put a
    // scripted file in its place.
    virtual std::unique_ptr<IDataQSource> OpenSource(const std::string& path);

private:
    // Closes the file and empties the document; false.
    bool FailDataQOpen();

    std::unique_ptr<IDataQSource> m_Source;
    std::unique_ptr<CDataQReader> m_Reader;
};
