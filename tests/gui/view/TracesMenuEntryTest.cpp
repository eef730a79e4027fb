// The Traces menu's dialogs on a two-trace recording open in its view: a gain typed that is no number
// (Experimental gain) is refused aloud as it is left or at OK, and an axis list that is no list
// (Select axes) at OK, each box showing what is in force again, the dialog staying open.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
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
#include "view/TraceFormat.h"
#include "view/VertAxis.h"

class TracesMenuEntryTest : public CSmallRecordingShellTest {
protected:
    TracesMenuEntryTest() : CSmallRecordingShellTest(2, "two") {}
    // Runs the Traces menu's item; check gets its dialog, shown and active (and closed afterwards
    // when still open), with its OK button and the dialog's first box.
    void RunItem(const char* name, const std::function<void(QDialog*, QAbstractButton*, QLineEdit*)>& check)
    {
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Traces", name});
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        bool looked = false;
        OnNextModal([&](QWidget* w) {
            auto* dialog = qobject_cast<QDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            const std::unique_ptr<QDialog, void (*)(QDialog*)> closing(dialog, [](QDialog* d) {
                if (d->isVisible()) d->reject();
            });
            ASSERT_TRUE(ShowActive(dialog));
            auto* box = dialog->findChild<QLineEdit*>();
            ASSERT_NE(box, nullptr);
            looked = true;
            check(dialog, dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), box);
        });
        item->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(looked);
    }
};

TEST_F(TracesMenuEntryTest, AGainThatIsNoNumberIsRefusedAloudAndTheDialogStays)
{
    RunItem("Experimental gain", [](QDialog* dialog, QAbstractButton* ok, QLineEdit*) {
        auto* gains = qobject_cast<CPreAmpGain*>(dialog);
        ASSERT_NE(gains, nullptr);
        QLineEdit* gain = gains->GainEdit(0);
        const QString inForce = gain->text();
        // Left with Tab, and followed at once by OK.
        for (const bool byOk : {false, true}) {
            SCOPED_TRACE(byOk ? "OK" : "Tab");
            CMessageCatcher catcher;
            TypeOver(gain, QStringLiteral("abc"));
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
}

TEST_F(TracesMenuEntryTest, AnAxisListThatIsNoListIsRefusedAtOkAndTheSelectionStays)
{
    auto* view = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
    ASSERT_NE(view, nullptr);
    view->ApplyAxisSelection("2 ");
    bool stayed = false;
    RunItem("Select axes", [&](QDialog* dialog, QAbstractButton* ok, QLineEdit* list) {
        const QString inForce = list->text();
        TypeOver(list, QStringLiteral("abc"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents();
        stayed = dialog->isVisible();
        EXPECT_EQ(list->text(), inForce);
    });
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(m_Host->messages.empty());
    EXPECT_NE(m_Host->LastMessage().find("list"), std::string::npos) << m_Host->LastMessage();
    // Cancelled after the refusal: the second axis is still the one selected.
    ASSERT_NE(view->GetAxis(1), nullptr);
    EXPECT_TRUE(view->GetAxis(1)->m_bSelected);
    EXPECT_FALSE(view->GetAxis(0)->m_bSelected);
}

// A trace's name is the label of its axis: a name typed in Traces > Format, applied and taken with OK,
// labels the axis at once, as it does when the recording opens with that name.
TEST_F(TracesMenuEntryTest, ANameTypedInFormatLabelsTheTracesAxis)
{
    auto* view = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetAxis(0), nullptr);
    ASSERT_EQ(view->GetAxis(0)->m_Label.toStdString(), "Ax 1");
    RunItem("Format", [](QDialog* dialog, QAbstractButton* ok, QLineEdit*) {
        auto* format = qobject_cast<CTraceFormat*>(dialog);
        ASSERT_NE(format, nullptr);
        TypeOver(format->Row(0).name, QStringLiteral("Chan X"));
        QAbstractButton* apply = nullptr;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Apply")) apply = b;
        ASSERT_NE(apply, nullptr);
        QTest::mouseClick(apply, Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(view->GetDocument()->GetTraceName(0), "Chan X");
    EXPECT_EQ(view->GetAxis(0)->m_Label.toStdString(), "Chan X");
    EXPECT_EQ(view->GetAxis(1)->m_Label.toStdString(), "Ax 2");
}
