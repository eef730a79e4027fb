#pragma once
// CShell: the application's work apart from the Qt application object itself, so that tests can run
// it: start-up and shut-down, the document templates and documents, opening files (File > Open, the
// recent-file list, the command line, dropped files), the rewrite of a saved file, and the host that
// core code shows messages, notices and progress through.
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/DocFactory.h"
#include "app/DocManager.h"
#include "app/PrivateMessages.h"
#include "app/RecentFileList.h"
#include "commands/CommandTable.h"
#include "platform/Document.h"
#include "platform/UiRequests.h"

class CChildFrame;
class CMainFrame;
class CQtHost;
class CQtReaderDialogs;
class CQtAcqDialogs;
class CShellCommands;
class IHost;
class QWidget;

class CShell : public QObject {
    Q_OBJECT
public:
    struct SStartOptions {
        // The About box, modal, before the frame shows and the files named open.
        bool showAbout = false;
        bool showFrame = true;
        // The frame's size, position and toolbars and the document windows' maximised state are
        // read at start and kept at exit (QSettings); the first document window opens maximised.
        bool keepWindowState = false;
        // Document and view classes registered before the templates are added (tests add their own).
        std::function<void(CDocManager&)> registerClasses;
    };

    explicit CShell(QObject* parent = nullptr);
    ~CShell() override;
    // The shell that has started (null before InitInstance and after it has gone).
    static CShell* Current();

    // Start-up: seeds the random engine, reads the kept settings, registers the templates, makes the
    // main frame and opens the files named (a plain start opens none). Returns false when the
    // program cannot start.
    bool InitInstance(const QStringList& files, const SStartOptions& options);
    // Shut-down: writes the options and the recent-file list back.
    int ExitInstance();

    CDocManager& DocManager() { return m_DocManager; }
    CDocFactory& Factory() { return m_Factory; }
    CCommandTable& Commands() { return m_Commands; }
    CRecentFileList& RecentFiles() { return m_RecentFiles; }
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    CQtHost* QtHost() const { return m_pHost.get(); }

    // The document shell's requests (platform/Document.h), which the shell answers while it runs.
    // Opens path in a document window, or brings the window of the document already open on that
    // file forward. Null, with the reason shown, when it does not open.
    CDocument* OpenDocumentFile(const std::string& path);
    void CloseDocument(CDocument* doc);
    void PostRewriteFile(CDocument* doc, const std::string& filePath, const std::string& tempPath);
    // Closes doc when the user has it open (its windows too), moves the file over and reopens it.
    bool ReplaceFileNow(CDocument* doc, const std::string& filePath, const std::string& tempPath, bool reopen);

    // One document per path, in order; a failure does not stop the others.
    void OpenFiles(const QStringList& paths);
    void OnFileOpen();
    void OnDropFiles(const QStringList& paths);
    void OnRewriteFile(WPARAM request);
    CDocument* GetActiveDocument() const;
    // The file of the active document when it is one of the user's files (not a recording still in
    // the temporary folder); empty otherwise. The file dialogs start beside it.
    QString ActiveUserFilePath() const;
    // Asks every modified document; false as soon as one refuses to close.
    bool CanCloseAllDocuments();
    void CloseAllDocuments();

    // Takes the active view's settings into ViewTemplateSettings before a file opens in the template
    // open mode. Start-up installs one that takes them from the active main trace view.
    std::function<void()> m_TakeViewTemplateSettings;
    // Installed by the document model: loads a dropped settings or batch file into a document.
    std::function<void(CDocument& doc, const std::string& path)> m_LoadConfigFile;

public slots:
    void OnFrameClosed(CChildFrame* frame, CDocument* doc);

private:
    struct SRewrite {
        std::weak_ptr<CDocument> doc;   // empty unless the document is held by a template
        std::string filePath;
        std::string tempPath;
    };

    void SaveRecentFiles();
    void RefreshRecentFiles();

    CDocManager m_DocManager;
    CDocFactory m_Factory{m_DocManager};
    CCommandTable m_Commands;
    CRecentFileList m_RecentFiles{10};
    std::unique_ptr<CQtHost> m_pHost;
    std::unique_ptr<CQtReaderDialogs> m_pReaderDialogs;
    std::unique_ptr<CQtAcqDialogs> m_pAcqDialogs;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CShellCommands> m_pCommands;
    IHost* m_pPreviousHost = nullptr;
    std::unique_ptr<CUiRequestScope> m_pShellRequests;
    bool m_bStarted = false;
    bool m_bKeepWindowState = false;
    std::map<WPARAM, SRewrite> m_Rewrites;
    WPARAM m_NextRewrite = 1;
};

// Registers the document and view classes built into the program (DocClasses.cpp).
void RegisterDocClasses(CDocManager& manager);
