// The main window as the X screen shows it: after a window of the menus holding an OpenGL graph has
// been open and closed, a window that then covers the main window and closes leaves nothing of itself
// on the screen: the main window draws again what it uncovers. Runs under the X platform (ctest
// test_gui_app_x), where the screen is read back as a user sees it.
#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <QWindow>

#include "ShellDriver.h"
#include "graphs/gl/OpenGLWnd.h"

namespace {

// Counts the expose events the X server sends a window.
class CExposeCount : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Expose) ++count;
        return false;
    }
};

// The pixels of the screen's area under the window that have the cover's colour (magenta, which no
// part of the program draws).
int CoverPixelsOnScreen(QWidget* w)
{
    const QRect r = w->frameGeometry();
    const QImage image =
        w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) n += (line[x] & 0xFFFFFF) == 0xFF00FF;
    }
    return n;
}

}   // namespace

TEST(ScreenRepaint, AfterAnOpenGLWindowTheMainWindowDrawsAgainWhatAClosedWindowUncovers)
{
    if (const std::string why = CShellDriver::CannotRun(); !why.empty()) GTEST_SKIP() << why;
    const int commands[] = {ID_LAUNCH_EVENT_SCATTER_3D, ID_LAUNCH_NTRODE_PCA, ID_EXT_3D_GRAPH};
    for (const int id : commands) {
        CShellDriver driver;
        ASSERT_TRUE(driver.Start());
        ASSERT_NE(driver.Open("smr/motor_units.smr", true), nullptr);
        const std::string where = driver.Where(id);
        CMainFrame& frame = driver.Frame();
        ASSERT_EQ(CoverPixelsOnScreen(&frame), 0) << where;
        const std::vector<QWidget*> before = driver.Windows();
        ASSERT_TRUE(driver.Click(id)) << where;
        const std::vector<QWidget*> opened = driver.NewWindows(before);
        ASSERT_EQ(opened.size(), 1u) << where;
        ASSERT_NE(opened.front()->findChild<COpenGLWnd*>(), nullptr) << where << " shows no OpenGL graph";
        CShellDriver::Close(opened.front());

        CExposeCount exposes;
        frame.windowHandle()->installEventFilter(&exposes);
        QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint);
        QPalette palette = cover.palette();
        palette.setColor(QPalette::Window, QColor(255, 0, 255));
        cover.setPalette(palette);
        cover.setAutoFillBackground(true);
        const QRect main = frame.geometry();
        cover.setGeometry(main.x() + 20, main.y() + 10, main.width() / 2, main.height() / 2);
        cover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        CShellDriver::Settle();
        ASSERT_GT(CoverPixelsOnScreen(&frame), 0) << where;
        const int seen = exposes.count;
        cover.hide();
        // The X server tells the main window what it has to draw again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return exposes.count > seen; }, 5000)) << where;
        CShellDriver::Settle();
        EXPECT_EQ(CoverPixelsOnScreen(&frame), 0) << "after " << where;
        frame.windowHandle()->removeEventFilter(&exposes);
    }
}
