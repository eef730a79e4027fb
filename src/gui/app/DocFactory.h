#pragma once
// CDocFactory: documents for code-driven work (runners, batch conversion) without any window. A
// document the user has open is handed out as it is; any other file is opened quietly into a
// temporary document that the caller gives back with CloseTempDocument.
#include <memory>
#include <string>
#include <vector>

#include "formats/FormatRegistry.h"   // CQuietOpenFlags

class CDataDoc;
class CDocManager;
class CDocument;

class CDocFactory {
public:
    explicit CDocFactory(CDocManager& manager) : m_Manager(manager) {}
    ~CDocFactory();
    CDocFactory(const CDocFactory&) = delete;
    CDocFactory& operator=(const CDocFactory&) = delete;

    // The document for path: the open one on that file, else a new one opened quietly. Null, after
    // "Unrecognised file type: abandoning", for an extension the factory does not know, and null
    // when the file does not open. *opened tells whether the document was opened here.
    CDocument* FindOrCreateDocument(const std::string& path, bool* opened = nullptr);
    // The held document whose path equals path exactly, or null.
    CDocument* FindOpenDocument(const std::string& path) const;
    // Closes and destroys a document this factory made; a document the user has open is left alone.
    void CloseTempDocument(CDocument* doc);

    bool IsTempDocument(const CDocument* doc) const;
    // The held or temporary document behind a data document, or null.
    CDocument* FromDataDoc(const CDataDoc* doc) const;

    // The factory's own extension list (which differs from the templates'): extension, class name;
    // the file types that code-driven opens take (kFileUseCodeOpens, app/FileTypes.h).
    struct SEntry {
        const char* extension;
        const char* docClass;
    };
    static const std::vector<SEntry>& ExtensionTable();

private:
    CDocManager& m_Manager;
    std::vector<std::unique_ptr<CDocument>> m_TempDocs;
};
