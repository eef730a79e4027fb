#pragma once
// CShellCommands: the shell's own commands, those of the application and the main frame (open,
// close, save all, batch conversion to text, exit, open options, general options, toolbars and status
// bar, help, About, licence, window arrangement) with their enabling and check rules, and File > Info,
// the details of the active document's file (a reader's or the native file's); also the recent-file
// entries of the File menu.
#include <QString>

class CChildFrame;
class CCommandTable;
class CDocument;
class CShell;

class CShellCommands {
public:
    explicit CShellCommands(CShell& shell);

    // Registers the shell's command table (from the program's command list).
    void Register(CCommandTable& table);
    // Brings the commands up to date before a menu shows and when a toolbar shows or hides, and
    // opens the recent files chosen in the File menu. Once the frame is built.
    void ConnectFrame();

    void ShowAboutAtStart();
    void OnAppAbout();
    void OnGeneralOptions();
    void OnOpenTemplate();
    QWidget* OnHelp(const QString& anchor = {});
    void OnLicence();
    void OnFileClose();
    // File > Save all: every open document saved (File > Save of each), modified or not.
    void OnFileSaveAll();
    // File > Info: the active document's details dialog, without Cancel; its box sets QuietOpen.
    void OnFileInfo();
    // Whether doc has file details to show (the format readers and the native file).
    static bool HasFileInfo(CDocument* doc);
    // Window > New Window: another window on the active document, showing what the active window
    // shows (time window, axes, display options); the document closes with its last window.
    void OnWindowNew();
    bool CanOpenNewWindow() const;

private:
    bool DataDocumentActive() const;
    // The active document window when a new window can be opened on its document, else null.
    CChildFrame* NewWindowSource() const;

    CShell& m_Shell;
};
