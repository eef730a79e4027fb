#pragma once
// CCEDDoc: CED filing-system files (".cfs", file-type code 2), read through our own CFS file reader
// (CCfsFile) and the CFS reader's work on it (CCfsReader). Every evenly sampled channel becomes a
// trace labelled with the channel's name, its name the channel's y units; the data sections lie end
// to end as one stream of samples, each section's first sample marked by an event of channel a with
// its start time and comment. A file of more than one section is episodic. The file stays open; each
// refill reads one block of every trace across sections.
#include <memory>
#include <string>

#include "app/FileTypes.h"
#include "formats/CfsReader.h"
#include "formats/CfsSource.h"
#include "formats/ReaderDoc.h"

// The details of a CFS file (template "CED Signal File Information").
struct cCEDinfo : cFileDetails {
    cCEDinfo() { m_Template = "CED Signal File Information"; }
    int m_NumSections = 0;        // "number data sections"
    int m_NumDSVars = 0;          // "number data section variables"
    int m_NumFileVars = 0;        // "number file variables"
    std::string m_CreationText;   // "Created on %s at %s\r\n"
};

class CCEDDoc : public CReaderDoc {
public:
    CCEDDoc() = default;
    ~CCEDDoc() override;

    const char* GetRuntimeClassName() const override { return "CCEDDoc"; }
    int GetFileType() const override { return kFileTypeCED; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    // The open file and the reader's layout of it; null before a successful open.
    const ICfsSource* GetSource() const { return m_Source.get(); }
    const CCfsReader* GetReader() const { return m_Reader.get(); }

protected:
    const CFile* GetSampleFile() const override { return m_Source ? m_Source->GetFile() : nullptr; }
    std::unique_ptr<cFileDetails> MakeFileDetails() override;
    // Opens the file at path read-only; throws CCfsError when it cannot be used. Tests put a
    // scripted file in its place.
    virtual std::unique_ptr<ICfsSource> OpenSource(const std::string& path);

private:
    // Traces, samples, labels and ranges into the document model; false after a message when the
    // file holds nothing to show.
    bool FillModel(bool headerRead);
    // Closes the file and empties the document; false.
    bool FailCEDOpen();

    std::unique_ptr<ICfsSource> m_Source;
    std::unique_ptr<CCfsReader> m_Reader;
};
