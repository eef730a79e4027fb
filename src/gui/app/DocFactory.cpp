#include "app/DocFactory.h"

#include <algorithm>

#include "app/DocManager.h"
#include "app/FileTypes.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "platform/Document.h"
#include "platform/Host.h"

CDocFactory::~CDocFactory()
{
    for (auto& d : m_TempDocs) d->OnCloseDocument();
}

const std::vector<CDocFactory::SEntry>& CDocFactory::ExtensionTable()
{
    static const std::vector<SEntry> table = [] {
        std::vector<SEntry> t;
        for (const SFileType& type : FileTypes())
            if (type.m_Uses & kFileUseCodeOpens) t.push_back({type.m_Extension, type.m_DocClass});
        return t;
    }();
    return table;
}

CDocument* CDocFactory::FindOrCreateDocument(const std::string& path, bool* opened)
{
    if (opened) *opened = false;
    CQuietOpenFlags quiet;
    if (CDocument* open = m_Manager.FindDocumentSameFile(path)) return open;

    const std::string extension = GetPathExtension(path);
    DocCreator create;
    for (const SEntry& e : ExtensionTable()) {
        if (EqualNoCase(extension, e.extension)) {
            create = m_Manager.FindDocClass(e.docClass);
            break;
        }
    }
    if (!create) {   // unknown, or its reader is not part of this program
        Host().MessageBox("Unrecognised file type: abandoning", MB_ICONEXCLAMATION);
        return nullptr;
    }
    std::unique_ptr<CDocument> doc = create();
    if (!doc->OnOpenDocument(path)) return nullptr;   // the reader has said why
    if (doc->GetPathName().empty()) doc->SetPathName(path);
    m_TempDocs.push_back(std::move(doc));
    if (opened) *opened = true;
    return m_TempDocs.back().get();
}

CDocument* CDocFactory::FindOpenDocument(const std::string& path) const { return m_Manager.FindDocumentExact(path); }

void CDocFactory::CloseTempDocument(CDocument* doc)
{
    if (!doc || m_Manager.HoldsDocument(doc)) return;
    auto it = std::find_if(m_TempDocs.begin(), m_TempDocs.end(), [doc](const auto& d) { return d.get() == doc; });
    if (it == m_TempDocs.end()) return;   // not one of ours: never destroy what we do not own
    std::unique_ptr<CDocument> closing = std::move(*it);
    m_TempDocs.erase(it);
    closing->OnCloseDocument();
}

bool CDocFactory::IsTempDocument(const CDocument* doc) const
{
    return std::any_of(m_TempDocs.begin(), m_TempDocs.end(), [doc](const auto& d) { return d.get() == doc; });
}

CDocument* CDocFactory::FromDataDoc(const CDataDoc* doc) const
{
    if (!doc) return nullptr;
    for (CDocument* d : m_Manager.GetAllDocuments())
        if (d->AsDataDoc() == doc) return d;
    for (const auto& d : m_TempDocs)
        if (d->AsDataDoc() == doc) return d.get();
    return nullptr;
}
