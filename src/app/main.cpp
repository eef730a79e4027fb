// Skelmora: viewing and analysing electrophysiological recordings.
#include "app/Skelmora32App.h"

int main(int argc, char** argv)
{
    CSkelmora32App app(argc, argv);
    CSkelmora32App::setApplicationVersion(QStringLiteral(SKM_VERSION));
    if (!app.InitInstance()) return 1;
    const int result = app.exec();
    app.ExitInstance();
    return result;
}
