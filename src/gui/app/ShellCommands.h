#pragma once
// CShellCommands: binds the commands that need no document (the application's and the main frame's:
// open, open options, general options, toolbars and status bar, help, About, licence, window
// arrangement, the recent-file list) to the command table, with their enabling and check rules, and
// File > Info, the details of the active document's file (a reader's or the native file's).
// Commands of subsystems that are not part of the program stay unbound, and so disabled.
#include <functional>

#include "app/MainFrame.h"

class CDocument;
class CShell;
class QWidget;

class CShellCommands {
public:
    explicit CShellCommands(CShell& shell);

    // Binds a command that opens a modeless window kept in one of the frame's slots: enabled while
    // that window does not exist.
    void BindOwnedWindow(int id, CMainFrame::EOwnedWnd slot, std::function<QWidget*()> create);

    void ShowAboutAtStart();
    void OnAppAbout();
    void OnGeneralOptions();
    void OnOpenTemplate();
    void OnHelp(const QString& anchor = {});
    void OnLicence();
    void OnFileClose();
    // File > Info: the active document's details dialog, without Cancel; its box sets QuietOpen.
    void OnFileInfo();
    // Whether doc has file details to show (the format readers and the native file).
    static bool HasFileInfo(CDocument* doc);

private:
    bool DataDocumentActive() const;

    CShell& m_Shell;
};
