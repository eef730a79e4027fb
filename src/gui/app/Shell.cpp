#include "app/Shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMdiArea>
#include <QSettings>
#include <QWindow>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "acquisition/AcqDoc.h"
#include "acquisition/QtAcqDialogs.h"
#include "app/About.h"
#include "app/AppSettings.h"
#include "app/ChildFrame.h"
#include "app/CommandList.h"
#include "app/FileDialogs.h"
#include "app/FileUtils.h"
#include "app/FormatDocClasses.h"
#include "app/Globals.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "app/ShellCommands.h"
#include "app/ViewHooks.h"
#include "doc/DataDoc.h"
#include "doc/TraceView.h"
#include "doc/ViewTemplateSettings.h"
#include "fitting/FittedTraceFile.h"
#include "formats/QtReaderDialogs.h"
#include "kit/ActiveDocInfo.h"
#include "kit/FileComment.h"
#include "kit/GuiThread.h"
#include "kit/WindowConventions.h"
#include "numerics/Random.h"
#include "registry/CoreRegistry.h"
#include "transforms/TransformRun.h"
#include "view/Skelmora.h"

namespace {
CShell* g_pShell = nullptr;

// The new-view settings every trace slot starts with: shown, gain 1, axis limits 1000 and -1000,
// drawn on its own axis.
void SetNewViewDefaults()
{
    for (int t = 0; t < kMaxTraces; ++t) {
        CViewTemplateSettings::cTrace& s = ViewTemplateSettings.m_Traces[std::size_t(t)];
        s.m_Shown = 1;
        s.m_Gain = 1.0;
        s.m_Max = 1000.0;
        s.m_Min = -1000.0;
        s.m_TraceNumber = t;
    }
}

void TakeActiveViewSettings()
{
    ITraceView* view = GetActiveTraceView();
    CDataDoc* doc = view ? view->GetTraceViewDocument() : nullptr;
    if (doc) ViewTemplateSettings.Take(*view, *doc);
}

} // namespace

CShell* CShell::Current() { return g_pShell; }

CShell::CShell(QObject* parent) : QObject(parent)
{
    CCommandHost& host = m_Commands.Host();
    host.SetActiveDocumentSource([this] { return GetActiveDocument(); });
    host.SetMainWindowSource([this]() -> QWidget* { return m_pMainFrame.get(); });
    host.SetActiveMainViewSource([]() -> QWidget* { return GetActiveSkelmora(); });
    SetOpenDataDocumentsSource([this] {
        std::vector<CDataDoc*> docs;
        for (CDocument* d : m_DocManager.GetAllDocuments())
            if (CDataDoc* data = d->AsDataDoc()) docs.push_back(data);
        return docs;
    });
}

CShell::~CShell()
{
    if (m_pMainFrame) {
        CloseAllDocuments();
        m_pMainFrame.reset();
    }
    if (m_bStarted) {
        SetHost(m_pPreviousHost);
        m_pShellRequests.reset();
    }
    if (g_pShell == this) g_pShell = nullptr;
    SetOpenDataDocumentsSource({});
}

namespace {
// Lets the event loop run until window is mapped (exposed) and, where a window manager frames it, framed;
// at most a second and a half.
void WaitUntilOnScreen(QWidget& window)
{
    QElapsedTimer waited;
    waited.start();
    const auto onScreen = [&window] {
        const QWindow* handle = window.windowHandle();
        return handle && handle->isExposed();
    };
    while (!onScreen() && waited.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The frame's extents come after the mapping; without a window manager there are none.
    QElapsedTimer framing;
    framing.start();
    while (window.frameGeometry() == window.geometry() && framing.elapsed() < 200 && waited.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
}   // namespace

bool CShell::InitInstance(const QStringList& files, const SStartOptions& options)
{
    numerics::SeedRandomEngine(static_cast<std::uint32_t>(std::time(nullptr)));
    // The channel and trace edits of the dialogs show what the active document holds.
    static CDataDocInfo activeDocInfo([] { return GetActiveDataDoc(); });
    SetActiveDocInfo(&activeDocInfo);
    // A dialog's labels grey with the boxes they name; its text boxes open at their starts.
    InstallWindowConventions();

    QCoreApplication::setOrganizationName(QStringLiteral("Pendrell Applications"));
    QCoreApplication::setApplicationName(QStringLiteral("Skelmora"));
    {
        QSettings settings;
        m_RecentFiles.ReadList(settings);
        // Read before any file opens: a native file that sets an option while it loads keeps it.
        CAppSettings::LoadOptions(settings);
    }

    // The user's locale for everything but numbers in files, which are always written with '.'.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    DecimalSeparator = QString(QLocale::system().decimalPoint()).toStdString();
    TraceRewrittenFlags.fill(0);
    SetNewViewDefaults();
    if (!m_TakeViewTemplateSettings) m_TakeViewTemplateSettings = TakeActiveViewSettings;

    // The core's named classes (settings and runner routines), every reader of the format registry,
    // then the program's own classes and views.
    RegisterCoreClasses();
    RegisterFormatDocClasses(m_DocManager);
    RegisterDocClasses(m_DocManager);
    if (options.registerClasses) options.registerClasses(m_DocManager);
    m_DocManager.AddStandardTemplates();

    m_pHost = std::make_unique<CQtHost>(*this);
    m_pPreviousHost = SetHost(m_pHost.get());
    AnswerRequestsOnGuiThread();
    m_pShellRequests = std::make_unique<CUiRequestScope>();
    m_pShellRequests->Handle<cOpenDocumentRequest>([this](cOpenDocumentRequest& r) {
        r.m_pOpened = OpenDocumentFile(r.m_Path);
        return true;
    });
    m_pShellRequests->Handle<cCloseDocumentRequest>([this](cCloseDocumentRequest& r) {
        CloseDocument(r.m_pDoc);
        return true;
    });
    m_pShellRequests->Handle<cRewriteFileRequest>([this](cRewriteFileRequest& r) {
        PostRewriteFile(r.m_pDoc, r.m_FilePath, r.m_TempPath);
        return true;
    });
    m_pShellRequests->Handle<cReplaceFileRequest>([this](cReplaceFileRequest& r) {
        r.m_Replaced = ReplaceFileNow(r.m_pDoc, r.m_FilePath, r.m_TempPath, r.m_Reopen);
        return true;
    });
    // A fitting tool's new file: its comment, offered as the recording's; kept whatever button closes it.
    m_pShellRequests->Handle<SFittedFileComment>([this](SFittedFileComment& c) {
        CFileComment dlg(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_pMainFrame.get());
        dlg.m_Comment = QString::fromStdString(c.m_Comment);
        if (dlg.DoModal() == IDOK) c.m_Comment = dlg.m_Comment.toStdString();
        return true;
    });
    m_pReaderDialogs = std::make_unique<CQtReaderDialogs>([this]() -> QWidget* { return m_pMainFrame.get(); });
    m_pAcqDialogs = std::make_unique<CQtAcqDialogs>([this]() -> QWidget* { return m_pMainFrame.get(); });
    g_pShell = this;
    m_bStarted = true;

    m_pMainFrame = std::make_unique<CMainFrame>(*this);
    m_pMainFrame->SetAcqTemplates(m_DocManager.FindTemplateByView("CMicAcqView"),
                                  m_DocManager.FindTemplateByView("CArdAcqView"),
                                  m_DocManager.FindTemplateByView("CDTGenAcqView"),
                                  m_DocManager.FindTemplateByView("CDTRefrAcqView"));
    m_pCommands = std::make_unique<CShellCommands>(*this);
    RegisterProgramCommands(m_Commands, *m_pCommands);
    m_pCommands->ConnectFrame();
    JoinViewToShell();
    RefreshRecentFiles();

    if (options.keepWindowState) {
        QSettings settings;
        m_pMainFrame->RestoreWindowState(settings);
    }
    m_bKeepWindowState = options.keepWindowState;
    // The About box once, before anything else shows: the frame and the files named wait for it.
    if (options.showAbout) m_pCommands->ShowAboutAtStart();
    if (options.showFrame) m_pMainFrame->show();
    // Files named at start open like File > Open; one that does not open is reported and the
    // program goes on. They wait until the frame is on the screen: the dialogs they bring are placed
    // below its menus, which a window manager moves down as it frames the window.
    if (options.showFrame && !files.isEmpty()) WaitUntilOnScreen(*m_pMainFrame);
    OpenFiles(files);
    m_Commands.UpdateAll();
    return true;
}

int CShell::ExitInstance()
{
    QSettings settings;
    if (m_bKeepWindowState && m_pMainFrame) m_pMainFrame->SaveWindowState(settings);
    CAppSettings::SaveOptions(settings);
    m_RecentFiles.WriteList(settings);
    return 0;
}

CDocument* CShell::GetActiveDocument() const { return m_pMainFrame ? m_pMainFrame->GetActiveDocument() : nullptr; }

QString CShell::ActiveUserFilePath() const
{
    CDocument* doc = GetActiveDocument();
    if (!doc) return {};
    if (const auto* recording = dynamic_cast<const CAcqDoc*>(doc); recording && recording->IsRecordingWindowDoc())
        return {};
    return QString::fromStdString(doc->GetPathName());
}

CDocument* CShell::OpenDocumentFile(const std::string& path)
{
    if (TemplateOpenMode && m_TakeViewTemplateSettings) m_TakeViewTemplateSettings();

    if (CDocument* open = m_DocManager.FindDocumentSameFile(path)) {
        if (m_pMainFrame) {
            const QList<CChildFrame*> frames = m_pMainFrame->GetChildFrames(open);
            if (!frames.isEmpty()) m_pMainFrame->MdiArea()->setActiveSubWindow(frames.front());
        }
        return open;
    }
    CDocTemplate* tmpl = m_DocManager.MatchTemplate(path);
    if (!tmpl) {
        Host().MessageBox("Unrecognised file type: abandoning", MB_ICONEXCLAMATION);
        return nullptr;
    }
    std::shared_ptr<CDocument> doc;
    try {
        doc = tmpl->CreateNewDocument();
        if (!doc->OnOpenDocument(path)) return nullptr;   // the document has said why
    } catch (const std::exception& e) {
        Host().MessageBox(e.what(), MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (doc->GetPathName().empty()) doc->SetPathName(path);
    tmpl->AddDocument(doc);
    m_RecentFiles.Add(QString::fromStdString(path));
    SaveRecentFiles();
    CFileDialogs::RememberFolderOf(QString::fromStdString(doc->GetPathName()));
    if (m_pMainFrame) m_pMainFrame->CreateChildFrame(doc, tmpl);
    m_Commands.UpdateAll();
    return doc.get();
}

void CShell::OpenFiles(const QStringList& paths)
{
    for (const QString& p : paths) OpenDocumentFile(p.toStdString());
}

void CShell::OnFileOpen()
{
    SFileDialogRequest request;
    request.title = tr("Select Files to Open");
    request.filter = m_DocManager.GetOpenFilter();
    request.multiSelect = true;
    const std::optional<SFileDialogChoice> chosen = m_pHost->FileDialogs().Run(m_pMainFrame.get(), request);
    if (chosen) OpenFiles(chosen->files);
}

void CShell::OnDropFiles(const QStringList& paths)
{
    if (paths.isEmpty()) return;
    const std::string first = paths.front().toStdString();
    const std::string extension = GetPathExtension(first);
    if (extension == ".skmr-cfg" || extension == ".skmr-batch") {
        // A settings or batch file: only the first dropped file counts.
        CDocument* doc = GetActiveDocument();
        if (doc && doc->AsDataDoc() && m_LoadConfigFile) {
            m_LoadConfigFile(*doc, first);
        } else {
            Host().MessageBox("You can only load a configuration file (.skmr-cfg or .skmr-batch) when a data file "
                              "is already open.",
                              MB_ICONEXCLAMATION);
        }
        return;
    }
    if (m_pMainFrame) m_pMainFrame->activateWindow();
    OpenFiles(paths);
}

void CShell::CloseDocument(CDocument* doc)
{
    if (!doc) return;
    if (!m_DocManager.HoldsDocument(doc)) {
        m_Factory.CloseTempDocument(doc);
        return;
    }
    const QList<CChildFrame*> frames = m_pMainFrame ? m_pMainFrame->GetChildFrames(doc) : QList<CChildFrame*>();
    if (frames.isEmpty()) {
        std::shared_ptr<CDocument> held = m_DocManager.RemoveDocument(doc);
        held->OnCloseDocument();
    }
    for (CChildFrame* f : frames) f->CloseQuietly();   // the last one closes the document
    m_Commands.UpdateAll();
}

void CShell::OnFrameClosed(CChildFrame* frame, CDocument* doc)
{
    bool stillShown = false;
    if (m_pMainFrame)
        for (CChildFrame* f : m_pMainFrame->GetChildFrames(doc))
            if (f != frame) stillShown = true;
    if (!stillShown && m_DocManager.HoldsDocument(doc)) {
        std::shared_ptr<CDocument> held = m_DocManager.RemoveDocument(doc);
        held->OnCloseDocument();   // the frame keeps it alive until the frame is gone
    }
    m_Commands.UpdateAll();
}

bool CShell::CanCloseAllDocuments()
{
    for (CDocument* d : m_DocManager.GetAllDocuments())
        if (!d->SaveModified()) return false;
    return true;
}

void CShell::CloseAllDocuments()
{
    for (CDocument* d : m_DocManager.GetAllDocuments()) CloseDocument(d);
}

void CShell::PostRewriteFile(CDocument* doc, const std::string& filePath, const std::string& tempPath)
{
    SRewrite request{m_DocManager.GetShared(doc), filePath, tempPath};
    const WPARAM id = m_NextRewrite++;
    m_Rewrites.emplace(id, std::move(request));
    if (m_pMainFrame) PostPrivateMessage(m_pMainFrame.get(), REWRITE_FILE, id, 0);
}

void CShell::OnRewriteFile(WPARAM id)
{
    auto it = m_Rewrites.find(id);
    if (it == m_Rewrites.end()) return;
    const SRewrite request = std::move(it->second);
    m_Rewrites.erase(it);

    // Only a native file is ever replaced; anything else is refused before the document closes, so
    // that the user keeps it open with everything in it.
    const std::string extension = GetPathExtension(request.filePath);
    if (extension != ".flt" && extension != ".skmr-dat") {
        Host().MessageBox("ABORTING: program attempting to delete non-FLT or non- skmr-dat file - this should not "
                          "happen. Alert author",
                          MB_OK);
        return;
    }

    // Close the document when the user still has it open; a document closed meanwhile, or one that
    // code is still working on without a window, is not touched.
    std::shared_ptr<CDocument> doc = request.doc.lock();
    if (doc && m_DocManager.HoldsDocument(doc.get()))
        doc->SetModifiedFlag(false);   // its save has written everything
    else
        doc.reset();
    if (!ReplaceFileNow(doc.get(), request.filePath, request.tempPath, false)) {
        Host().MessageBox("File re-write failed for some reason. Keeping original. Please inform the author of "
                          "circumstances.",
                          MB_ICONEXCLAMATION);
        std::error_code ec;
        std::filesystem::remove(request.tempPath, ec);
    }
}

bool CShell::ReplaceFileNow(CDocument* doc, const std::string& filePath, const std::string& tempPath, bool reopen)
{
    if (doc && m_DocManager.HoldsDocument(doc)) {
        CloseDocument(doc);
        reopen = true;
    }
    // The new file goes over the old one in one step: when that fails, the old file stays.
    const bool replaced = ReplaceFileWith(filePath, tempPath);
    if (reopen) {
        CQuietOpenFlags quiet(false);
        OpenDocumentFile(filePath);
    }
    return replaced;
}

void CShell::SaveRecentFiles()
{
    QSettings settings;
    m_RecentFiles.WriteList(settings);
    RefreshRecentFiles();
}

void CShell::RefreshRecentFiles()
{
    if (m_pMainFrame) m_pMainFrame->Actions().SetRecentFiles(m_RecentFiles.Files());
}
