/*
 * Loads and saves whole documents through Serialize, tells listeners and views of changes, and
 * swaps finished files into place. Loading and saving turn exceptions into a message box and a
 * false result. The shell's methods pass their work to the program's request handlers; the two
 * that replace files fall back on ReplaceFileWith when no handler is present or the thread has its
 * own host.
 */
#include "platform/Document.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/ThreadHost.h"
#include "platform/UiRequests.h"

namespace fs = std::filesystem;

CDocument::~CDocument() = default;

void CDocument::SetPathName(const std::string& path)
{
    m_strPathName = path;
    m_strTitle = fs::path(path).filename().string();
}

bool CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path)
{
    CFile file;
    CFileException error(CFileException::none, path, {});
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary, &error)) {
        Host().MessageBox(StrFormat("Couldn't open file %s", path.c_str()), MB_ICONEXCLAMATION);
        return false;
    }
    // The old contents go only once the file is open, so a file that can't be opened leaves the
    // document as it was.
    DeleteContents();
    try {
        CArchive ar(file, CArchive::load);
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (const std::exception& e) {
        file.Abort();
        Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
        DeleteContents();   // a read that stopped half-way leaves nothing behind
        return false;
    }
    // Cleared last, because Serialize may have set it while loading. The path isn't recorded here;
    // that takes a separate SetPathName.
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path)
{
    try {
        CAtomicFile file(path);
        CArchive ar(file, CArchive::store);
        Serialize(ar);
        // The archive is finished before Commit, which closes the temporary and renames it. If
        // anything throws before that, the CAtomicFile is destroyed uncommitted and removes its
        // temporary, and the modified flag stays as it was.
        ar.Close();
        file.Commit();
    } catch (const std::exception& e) {
        Host().MessageBox(StrFormat("Couldn't save file %s\n%s", path.c_str(), e.what()), MB_ICONEXCLAMATION);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument()
{
    DeleteContents();
}

void CDocument::SetModifiedFlag(bool modified)
{
    // Listeners hear of real changes only; setting the same value again ends here.
    if (m_bModified == modified) return;
    m_bModified = modified;
    const auto listeners = m_ModifiedListeners;   // a listener may remove itself
    // Walking the copy means that a listener removed during this round is still called once more.
    for (const auto& l : listeners) l.second(modified);
}

void CDocument::AddModifiedListener(const void* key, std::function<void(bool)> listener)
{
    // Dropping the key's earlier listener first keeps one listener per key.
    RemoveModifiedListener(key);
    m_ModifiedListeners.emplace_back(key, std::move(listener));
}

void CDocument::RemoveModifiedListener(const void* key)
{
    std::erase_if(m_ModifiedListeners, [key](const auto& l) { return l.first == key; });
}

bool CDocument::SaveModified()
{
    if (!m_bModified) return true;
    const std::string name = m_strTitle.empty() ? std::string("Untitled") : m_strTitle;
    switch (Host().AskSaveChanges(StrFormat("Save changes to %s?", name.c_str()), !m_strPathName.empty())) {
    // Closing goes ahead only after a successful save. Yes for a document without a path gives
    // false, so it stays open.
    case IDYES: return !m_strPathName.empty() && OnSaveDocument(m_strPathName);
    case IDNO: return true;
    default: return false;
    }
}

void CDocument::Serialize(CArchive&) {}

void CDocument::AddView(IDocView* view)
{
    // Null and views already present are ignored, so a view is updated once per round.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CDocument::RemoveView(IDocView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CDocument::UpdateAllViews(IDocView* sender, long hint)
{
    // A view may close itself while it updates: walk a copy.
    const std::vector<IDocView*> views = m_views;
    for (IDocView* v : views)
        if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end()) v->OnUpdate(sender, hint);
}

bool ReplaceFileWith(const std::string& target, const std::string& tempPath, std::string* error)
{
    std::error_code ec;
    // A symbolic link stays a link: the file it points at is replaced.
    fs::path place(target);
    if (fs::is_symlink(place, ec)) {
        // Renaming over the link itself would replace the link and leave its file unchanged.
        const fs::path resolved = fs::canonical(place, ec);
        if (!ec) place = resolved;
        ec.clear();
    }
    // An injected error stands in for the rename, which then isn't attempted, and is reported like
    // a real one.
    if (const int injected = InjectedFileError(eFileCall::rename, place.string()))
        ec = std::error_code(injected, std::generic_category());
    else   // atomic on one file system; the target is replaced, never deleted first. Freeing a large
           // replaced file's blocks can take the system a second: long work keeps polling meanwhile.
        RunWhilePolling([&] { fs::rename(tempPath, place, ec); });
    if (ec && error) *error = ec.message();
    // The rename is a change to the folder, so the folder is synced for it to last through a
    // crash.
    if (!ec) SyncFolderOf(place.string());
    return !ec;
}

CDocument* CDocumentShell::OpenDocumentFile(const std::string& path)
{
    if (ThreadHasOwnHost()) return nullptr;   // a worker opens no window
    cOpenDocumentRequest request{path};
    AskUser(request);
    // Still null unless the handler filled it in.
    return request.m_pOpened;
}

void CDocumentShell::CloseDocument(CDocument* doc)
{
    if (ThreadHasOwnHost()) return;
    cCloseDocumentRequest request{doc};
    AskUser(request);
}

void CDocumentShell::PostRewriteFile(CDocument* doc, const std::string& filePath, const std::string& tempPath)
{
    // No program around the documents (or a worker's own documents): at once.
    if (ThreadHasOwnHost() || !UiRequests().Has<cRewriteFileRequest>()) {
        std::string why;
        // The caller gets no result here, so a failure shows up only in the trace.
        if (!ReplaceFileWith(filePath, tempPath, &why)) Host().Trace("In PostRewriteFile: " + why);
        return;
    }
    cRewriteFileRequest request{doc, filePath, tempPath};
    AskUser(request);
}

bool CDocumentShell::ReplaceFileNow(CDocument* doc, const std::string& filePath, const std::string& tempPath,
                                    bool reopen)
{
    if (!ThreadHasOwnHost() && UiRequests().Has<cReplaceFileRequest>()) {
        cReplaceFileRequest request{doc, filePath, tempPath, reopen};
        AskUser(request);
        return request.m_Replaced;
    }
    // Without a handler the order is close, replace, reopen, so the reopened document reads the
    // new contents. An open document is always reopened, whatever the caller passed.
    if (doc) {
        CloseDocument(doc);
        reopen = true;
    }
    std::string why;
    const bool replaced = ReplaceFileWith(filePath, tempPath, &why);
    if (!replaced) Host().Trace("In ReplaceFileNow: " + why);
    // Runs after a failed replacement too, bringing back the document on the old file.
    if (reopen) OpenDocumentFile(filePath);
    return replaced;
}

CDocumentShell& DocShell()
{
    // Created on first use; the shell holds no data, so all callers can share one.
    static CDocumentShell shell;
    return shell;
}
