// skmr-commands: starts the program's shell offscreen, opens a data file in it quietly and prints, as
// one JSON object on stdout, every command of the menus, toolbars and keys: its id and name, its menu
// paths, toolbars and keys, whether a handler is bound and whether it is enabled with the document
// open (the document's window active). Registered commands that no item carries are listed too, with
// no paths. Messages go to stderr and questions get their default answers; a dialog that opens while
// the file opens is closed with OK. Exit status 1 when the file does not open.
//
//     skmr-commands <file>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Globals.h"
#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "app/Shell.h"
#include "commands/CommandIds.h"
#include "commands/CommandTable.h"
#include "support/ScriptedHost.h"

namespace {

// Messages to stderr, default answers; the shell's own document factory for code-driven opens.
class CToolHost final : public CScriptedHost {
public:
    explicit CToolHost(CQtHost& shellHost) : m_Shell(shellHost) {}
    int MessageBox(const std::string& text, unsigned type, const std::string& caption) override
    {
        std::cerr << text << '\n';
        return CScriptedHost::MessageBox(text, type, caption);
    }
    bool ShowNotice(const std::string& id, const std::string& text) override
    {
        std::cerr << text << '\n';
        return CScriptedHost::ShowNotice(id, text);
    }
    CDataDoc* FindOpenDocument(const std::string& path) override { return m_Shell.FindOpenDocument(path); }
    CDataDoc* FindOrCreateDocument(const std::string& path, bool* opened) override
    {
        return m_Shell.FindOrCreateDocument(path, opened);
    }
    void CloseTempDocument(CDataDoc* doc) override { m_Shell.CloseTempDocument(doc); }

private:
    CQtHost& m_Shell;
};

// The item's text as a menu shows it: without the mnemonic marks and the key after a tab.
QString PlainText(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// "File/Open options/Load hdr if available" for an action of a menu; empty for other actions.
QString MenuPath(const QAction* action)
{
    QStringList parts{PlainText(action->text())};
    const QMenu* menu = qobject_cast<const QMenu*>(action->parent());
    if (!menu) return {};
    while (menu) {
        parts.prepend(PlainText(menu->title()));
        menu = qobject_cast<const QMenu*>(menu->parentWidget());
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: skmr-commands <file>\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's settings (recent files, options) are left alone: these go to a folder of their own.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());

    CShell shell;
    CShell::SStartOptions options;
    options.showFrame = true;
    if (!shell.InitInstance({}, options)) return 1;
    CToolHost host(*shell.QtHost());
    // A dialog that comes up while the file opens is answered as its default button would.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->accept();
    });
    closer.start(50);

    QuietOpen = 1;
    GapsNoticeSuppressed = 1;
    CDocument* doc = shell.OpenDocumentFile(argv[1]);
    QuietOpen = 0;
    GapsNoticeSuppressed = 0;
    if (!doc) return 1;
    QApplication::processEvents();

    CCommandTable& table = shell.Commands();
    shell.MainFrame()->Actions().ShowDocumentMenus(shell.GetActiveDocument() != nullptr);
    table.UpdateAll();
    nlohmann::json commands = nlohmann::json::array();
    for (const int id : table.Ids()) {
        nlohmann::json c;
        c["id"] = id;
        const char* name = CommandIdName(id);
        c["name"] = name ? name : "";
        nlohmann::json menus = nlohmann::json::array(), toolbars = nlohmann::json::array(),
                       keys = nlohmann::json::array();
        for (const QAction* a : table.Actions(id)) {
            const QString path = MenuPath(a);
            if (!path.isEmpty()) menus.push_back(path.toStdString());
            if (const auto* bar = qobject_cast<const QToolBar*>(a->parent())) toolbars.push_back(bar->windowTitle().toStdString());
            for (const QKeySequence& k : a->shortcuts()) keys.push_back(k.toString().toStdString());
        }
        c["menus"] = menus;
        c["toolbars"] = toolbars;
        c["keys"] = keys;
        c["registered"] = table.IsRegistered(id);
        c["handler"] = table.HasHandler(id);
        c["enabled"] = table.IsEnabled(id);
        commands.push_back(c);
    }
    nlohmann::json out;
    out["file"] = argv[1];
    out["document"] = doc->GetTitle();
    out["commands"] = commands;
    std::cout << out.dump(1) << '\n';
    shell.CloseAllDocuments();
    return 0;
}
