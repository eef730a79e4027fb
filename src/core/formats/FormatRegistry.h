#pragma once
// The document classes that read data files, in one list: each with its file-type code and a
// factory, and the extensions it opens with the filter text of their document templates, from the
// table of file types (app/FileTypes.h). The document factory picks the class by the path's
// extension alone (compared without regard to case; paths are never changed); the gui shell
// registers every class of the list under its name.
//
// A new format joins with one row in FormatReaders() (FormatRegistry.cpp) and a row for each of
// its extensions in FileTypes() (app/FileTypes.cpp).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FileTypes.h"

class CDataDoc;

struct CFormatReader {
    // One extension the class opens, with the filter text of its template ("" when no template is
    // registered for it: the factory still opens it); the class's rows of FileTypes(), in order.
    struct cType {
        const char* m_Extension;     // with its dot, lower case: ".wav"
        const char* m_FilterName;    // "audio (*.wav)"
    };
    const char* m_DocClass;          // run-time class name: "CWavDoc"
    std::vector<cType> m_Types;
    int m_FileType;                  // EFileType
    std::function<std::unique_ptr<CDataDoc>()> m_Create;

    // Whether path's extension is one of m_Types', ignoring case.
    bool Matches(const std::string& path) const;
};

// Every reader, in registration order.
const std::vector<CFormatReader>& FormatReaders();
// Adds the reader of a class that lives above this library (the recording document), with its
// extensions from FileTypes(); called at start-up (RegisterCoreClasses), before any lookup. A class
// already listed is not added again.
void AddFormatReader(const char* docClass, int fileType, std::function<std::unique_ptr<CDataDoc>()> create);
// The reader of path's extension, or null.
const CFormatReader* FindFormatReader(const std::string& path);
// The reader of a run-time class name, or null.
const CFormatReader* FindFormatReaderByClass(const std::string& docClass);

// A new, unopened document of the class that path's extension names; null, after
// "Unrecognised file type: abandoning", for an extension no reader opens.
std::unique_ptr<CDataDoc> CreateDocumentForPath(const std::string& path);
// Creates the document for path and opens it. Null when the extension is unknown or the open
// failed (the reader has said why): a caller never receives a half-read document.
std::unique_ptr<CDataDoc> OpenDataDocument(const std::string& path);
// OpenDataDocument with QuietOpen and GapsNoticeSuppressed set for the open (restored after).
std::unique_ptr<CDataDoc> OpenDataDocumentQuietly(const std::string& path);

// Sets QuietOpen (and, unless told otherwise, GapsNoticeSuppressed) for its lifetime and puts back
// their former values on every way out, so that the user's own choices survive code-driven opens.
class CQuietOpenFlags {
public:
    explicit CQuietOpenFlags(bool gapsToo = true);
    ~CQuietOpenFlags();
    CQuietOpenFlags(const CQuietOpenFlags&) = delete;
    CQuietOpenFlags& operator=(const CQuietOpenFlags&) = delete;

private:
    int m_QuietOpen;
    int m_GapsNoticeSuppressed;
};
