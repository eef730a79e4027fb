#include "app/MainFrame.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Skelmora"));
    setCentralWidget(new QMdiArea(this));
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("E&xit"), this, &QWidget::close);
    statusBar()->showMessage(tr("Ready"));
    resize(1200, 800);
}
