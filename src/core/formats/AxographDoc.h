#pragma once
// CAxographDoc: AxoGraph X data files (".axgx", file-type code 17), read through CAxgxFile. Each
// trace of the file is one trace, labelled with its column's title; a title that ends with units in
// brackets ("Current (A)") also names the trace with them. Episodes lie back to back: the document is
// then episodic, event channel a marks the start of each and is locked, and views open on the first
// episode. The file stays open; a refill reads each episode column the block touches.
#include <memory>
#include <string>

#include "app/FileTypes.h"
#include "formats/AxgxFile.h"
#include "formats/ReaderDoc.h"

// The plain-text information dialog ("File Information"): only m_Text is shown, with the box
// "Do not show this again on loading files." (always offered unticked) and Cancel while opening.
struct cFreeFileDetails : cFileDetails {
    std::string m_Text;
};

class CAxographDoc : public CReaderDoc {
public:
    CAxographDoc() = default;
    ~CAxographDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CAxographDoc"; }
    int GetFileType() const override { return kFileTypeAxograph; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    const CAxgxFile& GetFile() const { return m_Axgx; }
    // The File > Info text.
    std::string GetInfoText() const;
    // The units at the end of a column title ("Current (A)" gives "A"), or "".
    static std::string UnitsOfTitle(const std::string& title);

protected:
    const CFile* GetSampleFile() const override { return m_Axgx.GetFile(); }
    std::unique_ptr<cFileDetails> MakeFileDetails() override;

private:
    // The message listing the traces whose first block spans less than 0.01.
    void CheckSmallSignals();

    CAxgxFile m_Axgx;
};
