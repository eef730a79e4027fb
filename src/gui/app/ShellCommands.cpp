#include "app/ShellCommands.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

#include "app/About.h"
#include "app/ChildFrame.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "app/HelpWindow.h"
#include "app/MainFrame.h"
#include "app/OptionsDlg.h"
#include "app/RetainSettings.h"
#include "app/Shell.h"
#include "commands/CommandTable.h"
#include "doc/BatchConvert.h"
#include "doc/FloatDoc.h"
#include "formats/BinaryFormat.h"
#include "formats/ReaderDoc.h"
#include "kit/HelpTopic.h"
#include "platform/Host.h"
#include "view/Skelmora.h"

namespace {

const char* const kLicence =
    "Skelmora is provided as it is, without warranty of any kind, express or implied, including the warranties "
    "of merchantability and fitness for a particular purpose. In no event shall the authors be liable for any "
    "claim, damages or other liability arising from the use of the program.\n\n"
    "Do not rely on Skelmora for clinical use or wherever an error could cause harm. Users must validate its "
    "operation and results for their own purposes themselves.";

} // namespace

CShellCommands::CShellCommands(CShell& shell) : m_Shell(shell) {}

void CShellCommands::Register(CCommandTable& table)
{
    using R = ECommandRule;
    CShell& shell = m_Shell;
    CMainFrame& frame = *shell.MainFrame();
    QToolBar* mainBar = frame.Actions().MainToolBar();
    QToolBar* eventBar = frame.Actions().EventToolBar();
    QMdiArea* area = frame.MdiArea();
    const auto check = [](QAction& a, bool on) {
        a.setCheckable(true);
        a.setChecked(on);
    };
    const auto help = [this](SCommandContext& c) { c.Opened(OnHelp()); };
    // F1 in a window that names a topic (a recording set-up page) opens the help at that topic.
    SetHelpTopicShower(
        [](QWidget* from, const QString& topic) { ShowHelpWindow(from ? from->window() : nullptr, topic); });

    table.Add({
        {ID_FILE_OPEN, R::Always, [&shell](SCommandContext&) { shell.OnFileOpen(); },
         [&shell](SCommandContext&, QAction& a) { a.setEnabled(!shell.DocManager().GetOpenFilter().isEmpty()); }},
        {ID_FILE_CLOSE, R::Always, [this](SCommandContext&) { OnFileClose(); },
         [&shell](SCommandContext&, QAction& a) { a.setEnabled(shell.GetActiveDocument() != nullptr); }},
        {ID_APP_EXIT, R::Always, [&frame](SCommandContext&) { frame.close(); }},
        {ID_FILE_SAVE_ALL, R::Always, [this](SCommandContext&) { OnFileSaveAll(); },
         [](SCommandContext& c, QAction& a) { a.setEnabled(c.host.ActiveMainView() != nullptr); }},
        {ID_BATCH_CONVERT_TO_TXT, R::Always,
         [](SCommandContext&) { BatchConvertToText(SelectFilesToProcess(BatchConvertFilter())); }},
        {ID_FILE_INFO, R::Always, [this](SCommandContext&) { OnFileInfo(); },
         [this](SCommandContext&, QAction& a) { a.setEnabled(HasFileInfo(m_Shell.GetActiveDocument())); }},

        // Open options.
        {ID_LOAD_HDR_IF_AVAILABLE, R::Always, [](SCommandContext&) { LoadHeaderIfAvailable = !LoadHeaderIfAvailable; },
         [check](SCommandContext&, QAction& a) { check(a, LoadHeaderIfAvailable != 0); }},
        {ID_OPEN_FROM_FILE_DEFAULT, R::Always, [](SCommandContext&) { TemplateOpenMode = TemplateOpenMode ? 0 : 1; },
         [check](SCommandContext&, QAction& a) { check(a, TemplateOpenMode == 0); }},
        {ID_OPEN_TEMPLATE, R::Always, [this](SCommandContext&) { OnOpenTemplate(); },
         [this, check](SCommandContext&, QAction& a) {
             if (!DataDocumentActive()) TemplateOpenMode = 0;   // the mode needs a view to take from
             a.setEnabled(DataDocumentActive());
             check(a, TemplateOpenMode == 1);
         }},
        {ID_GENERAL_OPTIONS, R::Always, [this](SCommandContext&) { OnGeneralOptions(); }},
        {ID_SET_BINARY_DEFAULTS, R::Always, [](SCommandContext&) { CBinaryFormat::EditBinaryDefaults(); }},

        // Toolbars and status bar.
        {ID_VIEW_TOOLBAR, R::Always, [mainBar](SCommandContext&) { mainBar->setVisible(!mainBar->isVisible()); },
         [mainBar, check](SCommandContext&, QAction& a) { check(a, !mainBar->isHidden()); }},
        {ID_VIEW_EVENT_TOOLBAR, R::Always,
         [eventBar](SCommandContext&) { eventBar->setVisible(!eventBar->isVisible()); },
         [eventBar, check](SCommandContext&, QAction& a) { check(a, !eventBar->isHidden()); }},
        {ID_VIEW_STATUS_BAR, R::Always,
         [&frame](SCommandContext&) { frame.statusBar()->setVisible(!frame.statusBar()->isVisible()); },
         [&frame, check](SCommandContext&, QAction& a) { check(a, !frame.statusBar()->isHidden()); }},

        // Help.
        // The help window: one for the run, brought to the front by each help command.
        SCommand(ID_HELP_FINDER, R::Always, help).OwnWindows(EWindowRule::RaisesOpen),
        SCommand(ID_HELP, R::Always, help).OwnWindows(EWindowRule::RaisesOpen),
        SCommand(ID_DEFAULT_HELP, R::Always, help).FromCodeOnly().OwnWindows(EWindowRule::RaisesOpen),
        SCommand(ID_CONTEXT_HELP, R::Always, help).OwnWindows(EWindowRule::RaisesOpen),
        SCommand(ID_HELP_TUTORIAL, R::Always,
                 [this](SCommandContext& c) { c.Opened(OnHelp(QStringLiteral("tutorial"))); })
            .OwnWindows(EWindowRule::RaisesOpen),
        {ID_APP_ABOUT, R::Always, [this](SCommandContext&) { OnAppAbout(); }},
        {ID_HELP_LICENCE, R::Always, [this](SCommandContext&) { OnLicence(); }},

        // Windows: another window on the active document, and their arrangement.
        {ID_WINDOW_NEW, R::Document, [this](SCommandContext&) { OnWindowNew(); },
         [this](SCommandContext&, QAction& a) { a.setEnabled(CanOpenNewWindow()); }},
        {ID_WINDOW_CASCADE, R::Always, [area](SCommandContext&) { area->cascadeSubWindows(); }},
        {ID_WINDOW_TILE, R::Always, [area](SCommandContext&) { area->tileSubWindows(); }},
    });
}

void CShellCommands::ConnectFrame()
{
    CCommandTable& t = m_Shell.Commands();
    CMainFrame& frame = *m_Shell.MainFrame();
    CMainFrameActions& actions = frame.Actions();
    // Menus and toolbar states are brought up to date before a menu shows.
    for (QMenu* menu : frame.findChildren<QMenu*>())
        QObject::connect(menu, &QMenu::aboutToShow, &t, [&t] { t.UpdateAll(); });
    // Toolbar visibility changes move the View menu's check marks.
    for (QToolBar* bar : {actions.MainToolBar(), actions.EventToolBar()})
        QObject::connect(bar, &QToolBar::visibilityChanged, &t, [&t] { t.UpdateAll(); });

    // The recent-file entries.
    if (QMenu* file = actions.FindMenu(QStringLiteral("File"))) {
        CShell& shell = m_Shell;
        QObject::connect(file, &QMenu::triggered, &t, [&shell, &actions](QAction* a) {
            if (!actions.RecentFileActions().contains(a)) return;
            const QString path = a->data().toString();
            shell.OpenDocumentFile(path.toStdString());
        });
    }
}

bool CShellCommands::HasFileInfo(CDocument* doc)
{
    return dynamic_cast<CReaderDoc*>(doc) || dynamic_cast<CFloatDoc*>(doc);
}

void CShellCommands::OnFileInfo()
{
    CDocument* doc = m_Shell.GetActiveDocument();
    if (auto* reader = dynamic_cast<CReaderDoc*>(doc)) reader->OnFileInfo();
    else if (auto* native = dynamic_cast<CFloatDoc*>(doc)) native->OnFileInfo();
}

CChildFrame* CShellCommands::NewWindowSource() const
{
    CChildFrame* active = m_Shell.MainFrame() ? m_Shell.MainFrame()->GetActiveChildFrame() : nullptr;
    if (!active || !active->GetTemplate() || !m_Shell.DocManager().HoldsDocument(active->GetDocument())) return nullptr;
    // A main trace view; a recording view drives its board or device and stays the only one.
    const CSkelmora* view = CSkelmora::FromWidget(active->GetView());
    return view && !view->IsAcqView() ? active : nullptr;
}

bool CShellCommands::CanOpenNewWindow() const
{
    return NewWindowSource() != nullptr;
}

void CShellCommands::OnWindowNew()
{
    CChildFrame* active = NewWindowSource();
    if (!active) return;
    // The new view copies the display of the active one, which is still the active view while the
    // new window is set up.
    std::shared_ptr<CDocument> doc = m_Shell.DocManager().GetShared(active->GetDocument());
    m_Shell.MainFrame()->CreateChildFrame(std::move(doc), active->GetTemplate());
    m_Shell.Commands().UpdateAll();
}

bool CShellCommands::DataDocumentActive() const
{
    CDocument* doc = m_Shell.GetActiveDocument();
    return doc && doc->AsDataDoc();
}

void CShellCommands::ShowAboutAtStart()
{
    // Modal and of no window: the frame is not shown yet, and start-up goes on when it is closed.
    CAbout about(nullptr);
    about.exec();
}

void CShellCommands::OnAppAbout()
{
    CAbout about(m_Shell.MainFrame());
    about.exec();
}

void CShellCommands::OnGeneralOptions()
{
    COptionsDlg dlg(m_Shell.MainFrame());
    dlg.m_CancelSelAfterAction = CancelSelectionAfterAction;
    dlg.m_HitMargin = HitMargin;
    dlg.m_ChanNaming = EventChannelNumber == 26 ? 0 : 1;
    dlg.m_BootstrapReps = BootstrapReps;
    if (dlg.DoModal() != IDOK) return;
    CancelSelectionAfterAction = dlg.m_CancelSelAfterAction;
    HitMargin = dlg.m_HitMargin;
    EventChannelNumber = dlg.m_ChanNaming == 0 ? 26 : 999;
    BootstrapReps = dlg.m_BootstrapReps;
    for (CDocument* doc : m_Shell.DocManager().GetAllDocuments()) doc->UpdateAllViews(nullptr);
}

void CShellCommands::OnOpenTemplate()
{
    const auto saved = RetainFlags;
    TemplateOpenMode = TemplateOpenMode ? 0 : 1;
    if (TemplateOpenMode == 1) {
        CRetainSettings dlg(m_Shell.MainFrame());
        if (dlg.DoModal() != IDOK) {
            TemplateOpenMode = 0;
            RetainFlags = saved;
        }
    }
}

QWidget* CShellCommands::OnHelp(const QString& anchor)
{
    return ShowHelpWindow(m_Shell.MainFrame(), anchor);
}

void CShellCommands::OnLicence() { Host().MessageBox(kLicence, MB_OK, "Licence conditions"); }

void CShellCommands::OnFileSaveAll()
{
    // Every document the user has open, modified or not: native files rewrite their tails, the
    // others write their side-car headers.
    for (CDocument* d : m_Shell.DocManager().GetAllDocuments())
        if (CDataDoc* doc = d->AsDataDoc(); doc && doc->CanFileSave()) doc->OnFileSave();
    m_Shell.Commands().UpdateAll();
}

void CShellCommands::OnFileClose()
{
    CDocument* doc = m_Shell.GetActiveDocument();
    if (doc && doc->SaveModified()) m_Shell.CloseDocument(doc);
}
