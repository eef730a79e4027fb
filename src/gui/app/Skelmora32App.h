#pragma once
// CSkelmora32App: the application object. It starts the shell (CShell) and writes the kept settings
// back at the end; an exception that a handler lets out is stopped at its event (CGuardedApplication).
// The accessors below reach the running application and its main window.
#include <memory>

#include "app/Globals.h"
#include "app/GuardedApplication.h"

class CMainFrame;
class CShell;

class CSkelmora32App : public CGuardedApplication {
    Q_OBJECT
public:
    CSkelmora32App(int& argc, char** argv);
    ~CSkelmora32App() override;

    // Starts the program with the files named on the command line; the About box shows first and
    // start-up goes on when it is closed, unless showAbout is false.
    bool InitInstance(bool showAbout = true);
    int ExitInstance();
    CShell& Shell() { return *m_pShell; }

    // The version of every file the program writes.
    static constexpr std::uint16_t m_FileVersion = kCurrentFileVersion;
    // The private clipboard formats, as MIME types.
    static constexpr const char* kEventChansFormat = "application/x-SKClipboardEventChans";
    static constexpr const char* kDataChansFormat = "application/x-SKClipboardDataChans";
    static constexpr const char* kBrindlexFormat = "application/x-BrindlexForSkelmoraClipboard";

private:
    std::unique_ptr<CShell> m_pShell;
};

// The application object, or null when the program's QApplication is not one (tests).
CSkelmora32App* GetTheApp();
// The main window, or null before start-up.
CMainFrame* GetMainFrame();
QWidget* GetMainWindow();
