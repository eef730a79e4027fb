// Skelmora: viewing and analysing electrophysiological recordings.
#include <QApplication>
#include <clocale>

#include "app/MainFrame.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Pendrell Applications"));
    QApplication::setApplicationName(QStringLiteral("Skelmora"));
    std::setlocale(LC_NUMERIC, "C");   // files are always written with '.' decimals
    CMainFrame frame;
    frame.show();
    return app.exec();
}
