// Edit > Paste > Paste event channel(s) binary with a text table on the clipboard: each row that
// cannot be an event gives its message and the paste goes on; the message offers to skip the
// messages of the rows after it, and then one line at the end says how many rows were skipped.
// The choice lasts for one paste only.
#include <QClipboard>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "doc/DataDoc.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/SmallRecording.h"

namespace {

class EventTextPasteTest : public ShellTest {
protected:
    EventTextPasteTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CDocument* d = m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir, 1, "events"));
        QApplication::processEvents();
        ASSERT_NE(d, nullptr);
        doc = d->AsDataDoc();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        m_Shell.CloseAllDocuments();
        ShellTest::TearDown();
    }
    bool Paste()
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {"Edit", "Paste", "Paste event channel(s) binary"});
        if (!a || !a->isEnabled()) return false;
        a->trigger();
        QApplication::processEvents();
        return true;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : m_Host->messages) texts.push_back(m.text);
        return texts;
    }

    CDataDoc* doc = nullptr;
};

const std::string kAsk = "\n\nShow a message for each further row that is skipped?";

TEST_F(EventTextPasteTest, RowMessagesCanBeSkippedForTheRestOfThePasteAndAreCountedAtTheEnd)
{
    // Rows 1 and 5 are incomplete, rows 3, 4 and 7 end before they start; rows 2 and 6 are events.
    QApplication::clipboard()->setText(QStringLiteral("time\tvalue\n1.0\t2.0\n5.0\t3.0\n6.0\t4.0\n7.0\n"
                                                      "8.0\t9.0\tok\n10\t9\n"));
    m_Host->answers = {IDYES, IDNO};   // more messages after row 1, none after row 3
    ASSERT_TRUE(Paste());
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Incomplete row 1. Skipping." + kAsk,
                           "ERROR in text row 3: the Off-time should be later than the On-time.  Skipping." + kAsk,
                           "5 rows were skipped in all.",
                       }));
    EXPECT_EQ(m_Host->messages[0].type & 0xF, unsigned(MB_YESNO));
    ASSERT_EQ(doc->GetNumEvents(0), 2);   // the paste went on to the last row
    EXPECT_EQ(doc->GetEvent(0, 1)->GetLabel(), "ok");

    // The next paste shows its rows' messages again; answered Yes each time, no count at the end.
    m_Host->messages.clear();
    QApplication::clipboard()->setText(QStringLiteral("2\t1\n3\t4\n5\n"));
    ASSERT_TRUE(Paste());
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "ERROR in text row 1: the Off-time should be later than the On-time.  Skipping." + kAsk,
                           "Incomplete row 3. Skipping." + kAsk,
                       }));
    EXPECT_EQ(doc->GetNumEvents(1), 1);
}

}   // namespace
