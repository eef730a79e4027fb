#include "app/HelpWindow.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

static void InitHelpResource() { Q_INIT_RESOURCE(help); }

QWidget* ShowHelpWindow(QWidget* parent, const QString& anchor)
{
    static QPointer<QDialog> window;
    if (!window) {
        InitHelpResource();
        window = new QDialog(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QObject::tr("Skelmora Help"));
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("HelpBrowser"));
        browser->setSource(QUrl(QStringLiteral("qrc:/help/Skelmora.html")));
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(browser);
        window->resize(700, 600);
    }
    if (!anchor.isEmpty())
        if (auto* browser = window->findChild<QTextBrowser*>()) browser->scrollToAnchor(anchor);
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window;
}
