// File > List values on a one-trace recording open in its view: a sample count typed and left is
// taken, or refused aloud with the data exchange's range message; a refused count lists nothing.
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <memory>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"

class ListValuesMenuTest : public CSmallRecordingShellTest {
protected:
    ListValuesMenuTest() : CSmallRecordingShellTest(1, "one") {}
    // The lists shown so far ("Results" reports).
    int Lists() const
    {
        int n = 0;
        for (const auto& m : m_Host->messages) n += m.caption == "Results" ? 1 : 0;
        return n;
    }
    std::string LastList() const
    {
        for (auto it = m_Host->messages.rbegin(); it != m_Host->messages.rend(); ++it)
            if (it->caption == "Results") return it->text;
        return {};
    }
};

TEST_F(ListValuesMenuTest, ACountBelowTenIsRefusedAloudAndListsNothing)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"File", "List values"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    bool looked = false;
    OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        // Closed however the checks end, so that the menu command returns.
        const std::unique_ptr<QDialog, void (*)(QDialog*)> closing(dialog, [](QDialog* d) { d->reject(); });
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Trace Data Values"));
        ASSERT_TRUE(ShowActive(dialog));
        auto* count = dialog->findChild<QSpinBox*>();
        ASSERT_NE(count, nullptr);
        QPushButton* list = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("List")) list = b;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(count->value(), 10);   // no cursors: 10 samples from 0
        CMessageCatcher messages;

        // 5, left with Tab: the range message, and the box shows the count in force.
        TypeOver(count, QStringLiteral("5"));
        QTest::keyClick(count, Qt::Key_Tab);
        ASSERT_TRUE(messages.WaitFor(1)) << "a count of 5 went back to 10 in silence";
        EXPECT_EQ(messages.Last(), QStringLiteral("Please enter an integer between 10 and 1000000000."));
        EXPECT_EQ(count->text(), QStringLiteral("10"));

        // 5 again, then a click on List: refused aloud, and nothing is listed with the old count.
        TypeOver(count, QStringLiteral("5"));
        QTest::mouseClick(list, Qt::LeftButton);
        ASSERT_TRUE(messages.WaitFor(2));
        EXPECT_EQ(messages.Last(), QStringLiteral("Please enter an integer between 10 and 1000000000."));
        EXPECT_EQ(Lists(), 0) << LastList();

        // 12, left with Tab and listed: a heading and 12 rows.
        TypeOver(count, QStringLiteral("12"));
        QTest::keyClick(count, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(messages.texts.size(), 2);
        EXPECT_EQ(count->value(), 12);
        QTest::mouseClick(list, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(Lists(), 1);
        const std::string text = LastList();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13) << text;
        looked = true;
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(looked);
}
