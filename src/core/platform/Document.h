#pragma once
// CDocument: the base of every document the program opens. It keeps the path, title, modified flag and
// the views that show it, and reads or writes the whole file through Serialize. Documents are held
// by the program's document manager (the gui) or, for code-driven work, by the document factory.
//
// DocShell() is what a document asks of the program that holds it: open a file as a document, close
// a document, and replace a file that a save rewrote into a temporary file. Each is a request
// through AskUser (platform/UiRequests.h) that the gui's shell answers; without it files are
// replaced directly and nothing opens or closes.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CArchive;
class CDataDoc;

// A window that shows a document and is told when it changes.
class IDocView {
public:
    virtual ~IDocView() = default;
    // hint 0: redraw; 1: lay yourself out again; other values as the document defines them.
    virtual void OnUpdate(IDocView* sender, long hint) = 0;
};

class CDocument {
public:
    CDocument() = default;
    virtual ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const std::string& GetPathName() const { return m_strPathName; }
    // Sets the path and, from it, the title (the file name without its folder).
    virtual void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title) { m_strTitle = title; }

    bool IsModified() const { return m_bModified; }
    // Sets the flag; a change is told to the modified listeners (the windows' titles show it).
    void SetModifiedFlag(bool modified = true);
    // A listener, under a key of the caller's (one per key), called with the new flag on every
    // change, on the thread that changed it.
    void AddModifiedListener(const void* key, std::function<void(bool)> listener);
    void RemoveModifiedListener(const void* key);

    // A new, empty document: contents deleted, no path, not modified.
    virtual bool OnNewDocument();
    // Reads the file through Serialize. A file that cannot be opened or read is reported and
    // gives false; the document is then emptied.
    virtual bool OnOpenDocument(const std::string& path);
    // Writes the whole document through Serialize into a temporary file beside path and renames it
    // over path, so a failed save leaves the old file as it was. Clears the modified flag on success.
    virtual bool OnSaveDocument(const std::string& path);
    // Called by the holder just before the document is destroyed.
    virtual void OnCloseDocument();
    // Asked before the document closes: true lets it close. A modified document asks whether to save.
    virtual bool SaveModified();
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& ar);

    // The data document behind this one (every document of the program is one), or null.
    virtual CDataDoc* AsDataDoc() { return nullptr; }

    // Views.
    void AddView(IDocView* view);
    void RemoveView(IDocView* view);
    const std::vector<IDocView*>& GetViews() const { return m_views; }
    bool HasViews() const { return !m_views.empty(); }
    void UpdateAllViews(IDocView* sender, long hint = 0);

private:
    std::string m_strPathName;
    std::string m_strTitle;
    bool m_bModified = false;
    std::vector<IDocView*> m_views;
    std::vector<std::pair<const void*, std::function<void(bool)>>> m_ModifiedListeners;
};

// The requests, answered by the shell (true, as every handler returns).
// Open path as a document with its window(s), as File > Open does; m_pOpened null when it does not open.
struct cOpenDocumentRequest {
    std::string m_Path;
    CDocument* m_pOpened = nullptr;
};
// Close a document as File > Close does (its windows too) and destroy it.
struct cCloseDocumentRequest {
    CDocument* m_pDoc = nullptr;
};
// After the current command returns: close the document, put the complete new file m_TempPath in
// place of m_FilePath and open it again.
struct cRewriteFileRequest {
    CDocument* m_pDoc = nullptr;
    std::string m_FilePath;
    std::string m_TempPath;
};
// At once: close the document when given (one open on m_FilePath), move m_TempPath over m_FilePath
// in one step and open it again when the document was open or m_Reopen is set; m_Replaced false
// when the move failed (the file is then as it was, and reopened as it was).
struct cReplaceFileRequest {
    CDocument* m_pDoc = nullptr;
    std::string m_FilePath;
    std::string m_TempPath;
    bool m_Reopen = false;
    bool m_Replaced = false;
};

class CDocumentShell {
public:
    // Opens path as a document with its window(s), as File > Open does; null when it does not open.
    CDocument* OpenDocumentFile(const std::string& path);
    // Closes a document as File > Close does (its windows too) and destroys it.
    void CloseDocument(CDocument* doc);
    // After the current command returns: close doc, put tempPath (a complete new file) in place of
    // filePath and open filePath again. The paths are copied: nothing dangles if doc goes first.
    // Without the shell the file is replaced at once.
    void PostRewriteFile(CDocument* doc, const std::string& filePath, const std::string& tempPath);
    // At once: closes doc when given (a document open on filePath), moves tempPath (a complete new
    // file) over filePath in one step and opens filePath again when doc was open or reopen is set.
    // False when the move failed: filePath is then as it was (and is reopened as it was). Without
    // the shell's own answer the document is closed and reopened through the two requests above.
    bool ReplaceFileNow(CDocument* doc, const std::string& filePath, const std::string& tempPath, bool reopen);
};

// The program's document shell (its requests).
CDocumentShell& DocShell();

// Moves the complete file tempPath over target in one step (the old file stays until the new one
// is in place); when target is a symbolic link, over the file it points at. Returns false, with both files left as they are, when that cannot be done.
bool ReplaceFileWith(const std::string& target, const std::string& tempPath, std::string* error = nullptr);
