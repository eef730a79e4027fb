// The Traces menu's dialogs on a two-trace recording open in its view: a gain typed that is no number
// (Experimental gain) is refused aloud as it is left or at OK, and an axis list that is no list
// (Select axes) at OK, each box showing what is in force again, the dialog staying open.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "kit/DataExchange.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"
#include "view/PreAmpGain.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

class TracesMenuEntryTest : public ShellTest {
protected:
    TracesMenuEntryTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        ASSERT_NE(m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir, 2, "two")), nullptr);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
};

TEST_F(TracesMenuEntryTest, AGainThatIsNoNumberIsRefusedAloudAndTheDialogStays)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Traces", "Experimental gain"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    bool looked = false;
    OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<CPreAmpGain*>(w);
        ASSERT_NE(dialog, nullptr);
        const std::unique_ptr<QDialog, void (*)(QDialog*)> closing(dialog, [](QDialog* d) {
            if (d->isVisible()) d->reject();
        });
        ASSERT_TRUE(ShowActive(dialog));
        looked = true;
        QLineEdit* gain = dialog->GainEdit(0);
        QAbstractButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        const QString inForce = gain->text();
        // Left with Tab, and followed at once by OK.
        for (const bool byOk : {false, true}) {
            SCOPED_TRACE(byOk ? "OK" : "Tab");
            CMessageCatcher catcher;
            ASSERT_TRUE(FocusInto(gain));
            gain->selectAll();
            QTest::keyClicks(gain, QStringLiteral("abc"));
            if (byOk)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                QTest::keyClick(gain, Qt::Key_Tab);
            ASSERT_TRUE(catcher.WaitFor(1));
            EXPECT_EQ(catcher.Last().toStdString(), kParseRealMessage);
            EXPECT_EQ(gain->text(), inForce);
            EXPECT_TRUE(dialog->isVisible());
        }
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(looked);
}

TEST_F(TracesMenuEntryTest, AnAxisListThatIsNoListIsRefusedAtOkAndTheSelectionStays)
{
    auto* view = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
    ASSERT_NE(view, nullptr);
    view->ApplyAxisSelection("2 ");
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Traces", "Select axes"});
    ASSERT_NE(item, nullptr);
    bool stayed = false;
    OnNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        const std::unique_ptr<QDialog, void (*)(QDialog*)> closing(dialog, [](QDialog* d) {
            if (d->isVisible()) d->reject();
        });
        ASSERT_TRUE(ShowActive(dialog));
        auto* list = dialog->findChild<QLineEdit*>();
        ASSERT_NE(list, nullptr);
        const QString inForce = list->text();
        ASSERT_TRUE(FocusInto(list));
        list->selectAll();
        QTest::keyClicks(list, QStringLiteral("abc"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QApplication::processEvents();
        stayed = dialog->isVisible();
        EXPECT_EQ(list->text(), inForce);
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(m_Host->messages.empty());
    EXPECT_NE(m_Host->LastMessage().find("list"), std::string::npos) << m_Host->LastMessage();
    // Cancelled after the refusal: the second axis is still the one selected.
    ASSERT_NE(view->GetAxis(1), nullptr);
    EXPECT_TRUE(view->GetAxis(1)->m_bSelected);
    EXPECT_FALSE(view->GetAxis(0)->m_bSelected);
}
