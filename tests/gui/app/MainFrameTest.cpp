#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMenuBar>

#include "app/MainFrame.h"

TEST(MainFrame, OpensWithMdiAreaAndClosesCleanly)
{
    CMainFrame frame;
    frame.show();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Skelmora"));
    EXPECT_NE(qobject_cast<QMdiArea*>(frame.centralWidget()), nullptr);
    EXPECT_FALSE(frame.menuBar()->actions().isEmpty());
    EXPECT_TRUE(frame.close());
}
