// The Navigation menu on a recording open in its view: a window narrower than the time boxes can
// show keeps a width that they show, so that Compress and Expand go on working from it.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "app/ChildFrame.h"
#include "app/Globals.h"
#include "app/MainFrame.h"
#include "doc/DataDoc.h"
#include "kit/DoubleEdit.h"
#include "kit/EditEnter.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/TestWav.h"
#include "view/SetTimebase.h"
#include "view/Skelmora.h"

namespace {

class NavigationMenuTest : public ShellTest {
protected:
    NavigationMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        m_Focus = ExpandContractFocus;
        ExpandContractFocus = 1;
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "rec.wav").string();
        WriteTestWav(path, 20000);   // 0.1 ms per sample: the time boxes show 2 decimals of a ms
        CDocument* d = m_Shell.OpenDocumentFile(path);
        QApplication::processEvents();
        ASSERT_NE(d, nullptr);
        view = CSkelmora::FromWidget(m_Shell.MainFrame()->GetChildFrames(d->AsDataDoc()).front()->GetView());
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ExpandContractFocus = m_Focus;
        ShellTest::TearDown();
    }
    bool Menu(const QStringList& path)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), path);
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    double Width() const { return view->GetEndTime() - view->GetStartTime(); }

    CSkelmora* view = nullptr;
    int m_Focus = 1;
};

TEST_F(NavigationMenuTest, AWindowNarrowerThanTheBoxesShowKeepsTwoSampleIntervals)
{
    // Set timebase with the smallest time per division it takes: 8 x 0.0001 ms shows as no width.
    view->SetTimeWindow({12.24, 73.44});
    OnNextModal([](QWidget* w) {
        auto* dialog = qobject_cast<CSetTimebase*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->Edit()->setText(QStringLiteral("0.0001"));
        dialog->accept();
    });
    ASSERT_TRUE(Menu({"Navigation", "Set timebase"}));
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 12.24);
    EXPECT_NEAR(Width(), 0.2, 1e-9);
    ASSERT_TRUE(Menu({"Navigation", "Compress"}));
    EXPECT_NEAR(Width(), 0.4, 1e-9);

    // Expand, again and again: the window never closes up.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Menu({"Navigation", "Expand"}));
        EXPECT_GT(Width(), 0.005) << "after " << i + 1 << " expands";
    }

    // An end typed inside the last shown decimal of the start.
    view->GetEndEdit()->setText(QStringLiteral("12.244"));
    emit view->GetEndEdit()->EditLostFocus(CSkelmora::IDC_END_EDIT);
    QApplication::processEvents();
    EXPECT_NEAR(Width(), 0.2, 1e-9);
}

}   // namespace
