#include "app/Skelmora32App.h"

#include "app/MainFrame.h"
#include "app/Shell.h"

CSkelmora32App::CSkelmora32App(int& argc, char** argv)
    : CGuardedApplication(argc, argv), m_pShell(std::make_unique<CShell>())
{
    setOrganizationName(QStringLiteral("Pendrell Applications"));
    setApplicationName(QStringLiteral("Skelmora"));
}

CSkelmora32App::~CSkelmora32App() = default;

bool CSkelmora32App::InitInstance(bool showAbout)
{
    // Every argument that is not an option names a file to open; a plain start opens nothing.
    QStringList files;
    const QStringList args = arguments();
    for (int i = 1; i < args.size(); ++i)
        if (!args[i].startsWith(QLatin1Char('-'))) files << args[i];
    CShell::SStartOptions options;
    options.showAbout = showAbout;
    options.keepWindowState = true;
    return m_pShell->InitInstance(files, options);
}

int CSkelmora32App::ExitInstance() { return m_pShell->ExitInstance(); }

CSkelmora32App* GetTheApp() { return qobject_cast<CSkelmora32App*>(QCoreApplication::instance()); }

CMainFrame* GetMainFrame()
{
    CShell* shell = CShell::Current();
    return shell ? shell->MainFrame() : nullptr;
}

QWidget* GetMainWindow() { return GetMainFrame(); }
