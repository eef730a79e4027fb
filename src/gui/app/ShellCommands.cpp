#include "app/ShellCommands.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include "app/About.h"
#include "app/ChildFrame.h"
#include "commands/CommandIds.h"
#include "app/Globals.h"
#include "app/HelpWindow.h"
#include "app/OptionsDlg.h"
#include "app/RetainSettings.h"
#include "app/Shell.h"
#include "formats/BinaryFormat.h"
#include "doc/FloatDoc.h"
#include "formats/ReaderDoc.h"
#include "platform/Host.h"

namespace {

void Checkable(CCommandTable& table, int id)
{
    for (QAction* a : table.Actions(id)) a->setCheckable(true);
}

const char* const kLicence =
    "Skelmora is provided as it is, without warranty of any kind, express or implied, including the warranties "
    "of merchantability and fitness for a particular purpose. In no event shall the authors be liable for any "
    "claim, damages or other liability arising from the use of the program.\n\n"
    "Do not rely on Skelmora for clinical use or wherever an error could cause harm. Users must validate its "
    "operation and results for their own purposes themselves.";

} // namespace

CShellCommands::CShellCommands(CShell& shell) : m_Shell(shell)
{
    CCommandTable& t = shell.Commands();
    CMainFrame& frame = *shell.MainFrame();
    CMainFrameActions& actions = frame.Actions();

    t.SetHandler(ID_FILE_OPEN, [&shell] { shell.OnFileOpen(); },
                 [&shell](QAction& a) { a.setEnabled(!shell.DocManager().GetOpenFilter().isEmpty()); });
    t.SetHandler(ID_FILE_CLOSE, [this] { OnFileClose(); },
                 [&shell](QAction& a) { a.setEnabled(shell.GetActiveDocument() != nullptr); });
    t.SetHandler(ID_APP_EXIT, [&frame] { frame.close(); });
    t.SetHandler(ID_FILE_INFO, [this] { OnFileInfo(); },
                 [this](QAction& a) { a.setEnabled(HasFileInfo(m_Shell.GetActiveDocument())); });

    for (int id : {ID_LOAD_HDR_IF_AVAILABLE, ID_OPEN_FROM_FILE_DEFAULT, ID_OPEN_TEMPLATE, ID_VIEW_TOOLBAR,
                   ID_VIEW_EVENT_TOOLBAR, ID_VIEW_STATUS_BAR})
        Checkable(t, id);
    t.SetHandler(ID_LOAD_HDR_IF_AVAILABLE, [] { LoadHeaderIfAvailable = !LoadHeaderIfAvailable; },
                 [](QAction& a) { a.setChecked(LoadHeaderIfAvailable != 0); });
    t.SetHandler(ID_OPEN_FROM_FILE_DEFAULT, [] { TemplateOpenMode = TemplateOpenMode ? 0 : 1; },
                 [](QAction& a) { a.setChecked(TemplateOpenMode == 0); });
    t.SetHandler(ID_OPEN_TEMPLATE, [this] { OnOpenTemplate(); }, [this](QAction& a) {
        if (!DataDocumentActive()) TemplateOpenMode = 0;   // the mode needs a view to take from
        a.setEnabled(DataDocumentActive());
        a.setChecked(TemplateOpenMode == 1);
    });
    t.SetHandler(ID_GENERAL_OPTIONS, [this] { OnGeneralOptions(); });
    t.SetHandler(ID_SET_BINARY_DEFAULTS, [] { CBinaryFormat::EditBinaryDefaults(); });

    QToolBar* mainBar = actions.MainToolBar();
    QToolBar* eventBar = actions.EventToolBar();
    t.SetHandler(ID_VIEW_TOOLBAR, [mainBar] { mainBar->setVisible(!mainBar->isVisible()); },
                 [mainBar](QAction& a) { a.setChecked(!mainBar->isHidden()); });
    t.SetHandler(ID_VIEW_EVENT_TOOLBAR, [eventBar] { eventBar->setVisible(!eventBar->isVisible()); },
                 [eventBar](QAction& a) { a.setChecked(!eventBar->isHidden()); });
    t.SetHandler(ID_VIEW_STATUS_BAR, [&frame] { frame.statusBar()->setVisible(!frame.statusBar()->isVisible()); },
                 [&frame](QAction& a) { a.setChecked(!frame.statusBar()->isHidden()); });

    for (int id : {ID_HELP_FINDER, ID_HELP, ID_DEFAULT_HELP, ID_CONTEXT_HELP}) t.SetHandler(id, [this] { OnHelp(); });
    t.SetHandler(ID_HELP_TUTORIAL, [this] { OnHelp(QStringLiteral("tutorial")); });
    t.SetHandler(ID_APP_ABOUT, [this] { OnAppAbout(); });
    t.SetHandler(ID_HELP_LICENCE, [this] { OnLicence(); });

    QMdiArea* area = frame.MdiArea();
    t.SetHandler(ID_WINDOW_CASCADE, [area] { area->cascadeSubWindows(); });
    t.SetHandler(ID_WINDOW_TILE, [area] { area->tileSubWindows(); });

    // Menus and toolbar states are brought up to date before a menu shows.
    for (QMenu* menu : frame.findChildren<QMenu*>())
        QObject::connect(menu, &QMenu::aboutToShow, &t, [&t] { t.UpdateAll(); });
    // Toolbar visibility changes move the View menu's check marks.
    for (QToolBar* bar : {mainBar, eventBar})
        QObject::connect(bar, &QToolBar::visibilityChanged, &t, [&t] { t.UpdateAll(); });

    // The recent-file entries.
    if (QMenu* file = actions.FindMenu(QStringLiteral("File"))) {
        QObject::connect(file, &QMenu::triggered, &t, [&shell, &actions](QAction* a) {
            if (!actions.RecentFileActions().contains(a)) return;
            const QString path = a->data().toString();
            shell.OpenDocumentFile(path.toStdString());
        });
    }
}

void CShellCommands::BindOwnedWindow(int id, CMainFrame::EOwnedWnd slot, std::function<QWidget*()> create)
{
    CMainFrame& frame = *m_Shell.MainFrame();
    m_Shell.Commands().SetHandler(
        id,
        [&frame, slot, create] {
            if (frame.GetOwnedWindow(slot)) return;
            QWidget* w = create();
            if (!w) return;
            w->setAttribute(Qt::WA_DeleteOnClose);
            frame.SetOwnedWindow(slot, w);
            w->show();
        },
        [&frame, slot](QAction& a) { a.setEnabled(frame.GetOwnedWindow(slot) == nullptr); });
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

bool CShellCommands::DataDocumentActive() const
{
    CDocument* doc = m_Shell.GetActiveDocument();
    return doc && doc->AsDataDoc();
}

void CShellCommands::ShowAboutAtStart()
{
    // Shown without blocking: the program goes on starting and opening files while it is up. A
    // dialog of the frame, so it stays above it and goes with it.
    auto* about = new CAbout(m_Shell.MainFrame());
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setModal(false);
    about->show();
    about->raise();
    about->activateWindow();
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

void CShellCommands::OnHelp(const QString& anchor) { ShowHelpWindow(m_Shell.MainFrame(), anchor); }

void CShellCommands::OnLicence() { Host().MessageBox(kLicence, MB_OK, "Licence conditions"); }

void CShellCommands::OnFileClose()
{
    CDocument* doc = m_Shell.GetActiveDocument();
    if (doc && doc->SaveModified()) m_Shell.CloseDocument(doc);
}
