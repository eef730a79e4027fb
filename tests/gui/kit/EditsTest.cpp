// The validating edits, driven through real widgets: typed entries accepted or refused per edit kind
// and channel mode, Enter as Tab, spins, linked displays.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "support/KitTestSupport.h"
#include "app/Globals.h"
#include "kit/ActiveDocInfo.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/EventIdEdit.h"
#include "kit/ExTooltipDialog.h"
#include "kit/IntEdit.h"
#include "kit/NonSelEdit.h"
#include "kit/TraceEdit.h"
#include "kit/TraceListEdit.h"
#include "support/ScriptedHost.h"

namespace {

// Drives the validating edits inside a shown dialog: a test types an entry, presses Return and
// compares the value held, the text shown, the signals sent and the message raised. CTestDialog
// gives the edit a neighbour to take the focus and a default button that would close the dialog.
// Channel edits read the global EventChannelNumber at use and linked displays ask the active
// document, so CChannelModeGuard and CFakeDoc set these up before the edit is initialised and
// restore them when they go out of scope. Values are zero-based inside and one higher, or a
// letter, on screen.
const QString k231 = QString::fromUtf8(kEventChanRangeText);

// A dialog holding the edit under test, a second edit to move to, and a default OK button.
struct CTestDialog {
    CExTooltipDialog dlg;
    CEditEnter* next;
    QPushButton* ok;
    explicit CTestDialog(QWidget* edit)
    {
        auto* layout = new QVBoxLayout(&dlg);
        // Reparenting makes the dialog the owner, which is why the tests create their edits with
        // new and do not delete them.
        edit->setParent(&dlg);
        layout->addWidget(edit);
        // Qt's default tab order follows the order in which widgets join the window, so next has
        // to come after the edit for Return to land on it.
        next = new CEditEnter(&dlg);
        layout->addWidget(next);
        ok = new QPushButton(QStringLiteral("OK"), &dlg);
        // In a QDialog an unhandled Return clicks the default button, so a dialog that stays open
        // shows that the edit kept the key for itself.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
        layout->addWidget(ok);
    }
};

void TypeAndEnter(QLineEdit* e, const QString& text) { TypeAndPress(e, text, Qt::Key_Return); }

// The member initialiser reads the old mode before the constructor body overwrites it, so the
// destructor restores what was found, also when a failed ASSERT leaves the test early.
struct CChannelModeGuard {
    int saved = EventChannelNumber;
    explicit CChannelModeGuard(int mode) { EventChannelNumber = mode; }
    ~CChannelModeGuard() { EventChannelNumber = saved; }
};

// An active document with channel 1 holding three events and channel 0 none.
class CFakeDoc : public IActiveDocInfo {
public:
    // Registers itself and remembers the document it displaced; the destructor puts that one back,
    // so nested fakes must go in reverse order of creation.
    CFakeDoc() { m_previous = SetActiveDocInfo(this); }
    ~CFakeDoc() override { SetActiveDocInfo(m_previous); }
    // Serves as a non-null address only: this object is not a CDataDoc, and nothing may be read
    // through the pointer.
    CDataDoc* GetDoc() const override { return reinterpret_cast<CDataDoc*>(const_cast<CFakeDoc*>(this)); }
    int GetNumEvents(int chan) const override { return chan == 1 ? 3 : 0; }
    std::string GetEventChanName(int chan) const override { return "name" + std::to_string(chan); }
    std::string GetEventChanDescription(int chan) const override { return "desc" + std::to_string(chan); }
    std::string GetEventChanValueName(int chan) const override { return chan == 1 ? "Surprise" : "Variable"; }
    // Zero-based like the channels: trace 2 appears as "3" in a linked label, and -1 means no
    // parent and leaves the label empty.
    int GetEventChanParentTrace(int chan) const override { return chan == 1 ? 2 : -1; }
    std::string GetTraceInfo(int trace) const override { return "trace label " + std::to_string(trace); }

private:
    IActiveDocInfo* m_previous;
};

} // namespace

TEST(EditEnter, EnterMovesToTheNextControlInEveryEditKind)
{
    std::vector<CEditEnter*> edits = {new CEditEnter, new CEventChanEdit, new CEventIdEdit, new CEventChanListEdit,
                                      new CTraceEdit, new CIntEdit, new CTraceListEdit};
    for (CEditEnter* edit : edits) {
        CTestDialog t(edit);
        // qobject_cast gives null for an edit of another class, so an edit gets just the Init that
        // fits it. The starting values lie within their ranges, since a refused entry would hold
        // the focus back.
        if (auto* c = qobject_cast<CEventChanEdit*>(edit)) c->Init(0, false);
        if (auto* c = qobject_cast<CEventIdEdit*>(edit)) c->Init(3);
        if (auto* c = qobject_cast<CTraceEdit*>(edit)) c->Init(0, 3, false, QStringLiteral("source"));
        if (auto* c = qobject_cast<CIntEdit*>(edit)) c->Init(1, 10, 0);
        if (auto* c = qobject_cast<CTraceListEdit*>(edit)) c->SetTraceList({0}, 4);
        ASSERT_TRUE(ShowActive(&t.dlg));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), t.next) << edit->metaObject()->className();
        // Return did not reach the OK button: the dialog is still up and its result is still 0.
        EXPECT_TRUE(t.dlg.isVisible());
        EXPECT_EQ(t.dlg.result(), 0);
        QTest::keyClick(t.next, Qt::Key_Return, Qt::ShiftModifier);   // Shift+Enter goes back
        EXPECT_EQ(QApplication::focusWidget(), edit) << edit->metaObject()->className();
    }
}

TEST(EventChanEdit, TypedEntriesPerChannelMode)
{
    struct Case {
        int mode;
        bool allowNone;
        const char* typed;
        int channel;   // -2: refused
        QString message;
    };
    const QString numberMsg = QStringLiteral("Please enter a number 1-999");
    // Letters count from a = 0, so "c" is channel 2, and numbers from 1, so "007" is channel 6 and
    // "999" is 998. Capitals are refused in letter mode. An empty entry is -1 where none is
    // allowed; where it is not, the general range text appears even in numeric mode, not the 1-999
    // one.
    const Case cases[] = {
        {26, false, "c", 2, {}},       {26, false, "C", -2, k231},        {26, false, "ab", -2, k231},
        {26, false, "3", -2, k231},    {26, true, "", -1, {}},             {26, false, "", -2, k231},
        {999, false, "007", 6, {}},    {999, false, "999", 998, {}},       {999, false, "0", -2, numberMsg},
        {999, false, "1000", -2, numberMsg}, {999, false, "-3", -2, numberMsg}, {999, false, "1a", -2, numberMsg},
        {999, true, "", -1, {}},       {999, false, "", -2, k231},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in mode " + std::to_string(c.mode));
        // Must stand before Init, which formats channel 5 by the mode in force: "f" with 26, "6"
        // with 999.
        CChannelModeGuard mode(c.mode);
        auto* edit = new CEventChanEdit;
        edit->SetDlgCtrlID(1205);
        CTestDialog t(edit);
        edit->Init(5, c.allowNone);
        const QString shown = c.mode == 26 ? QStringLiteral("f") : QStringLiteral("6");
        ASSERT_EQ(edit->text(), shown);
        QSignalSpy changed(edit, &CEventChanEdit::EventChanChanged);
        QSignalSpy left(edit, &CEditEnter::KillFocus);
        ASSERT_TRUE(ShowActive(&t.dlg));
        CMessageCatcher catcher;
        TypeAndEnter(edit, QString::fromUtf8(c.typed));
        // A refusal undoes the whole entry: channel 5 and its text come back selected, and neither
        // the change nor the loss of focus is reported.
        if (c.channel == -2) {
            ASSERT_TRUE(catcher.WaitFor(1));
            EXPECT_EQ(catcher.Last(), c.message);
            EXPECT_EQ(edit->GetChan(), 5);
            EXPECT_EQ(edit->text(), shown);
            // The focus may come back after the message has been seen, so it is waited for and not
            // checked at once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return t.dlg.focusWidget() == edit; }));
            EXPECT_EQ(edit->selectedText(), shown);
            EXPECT_EQ(changed.count(), 0);
            EXPECT_EQ(left.count(), 0);
        } else {
            Pump();
            EXPECT_TRUE(catcher.texts.isEmpty());
            EXPECT_EQ(edit->GetChan(), c.channel);
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed));   // left as typed
            ASSERT_EQ(changed.count(), 1);
            // The signal carries the control's ID first, so one receiver can tell several edits
            // apart, and then the new channel.
            EXPECT_EQ(changed[0][0].toInt(), 1205);
            EXPECT_EQ(changed[0][1].toInt(), c.channel);
            EXPECT_EQ(left.count(), 1);
            EXPECT_EQ(QApplication::focusWidget(), t.next);
        }
    }
}

// Clicking OK takes the focus from the edit, and that is when the entry is checked; the refusal
// has to win over the click that caused it.
TEST(EventChanEdit, OkPressedWithARefusedEntryKeepsTheDialogOpen)
{
    CChannelModeGuard mode(26);
    auto* edit = new CEventChanEdit;
    CTestDialog t(edit);
    edit->Init(1, false);
    ASSERT_TRUE(ShowActive(&t.dlg));
    edit->setFocus();
    edit->selectAll();
    // Replaces the selected "b". A capital is no channel name in letter mode, so the entry is
    // refused and "b" returns, which lets the second click succeed.
    QTest::keyClicks(edit, QStringLiteral("Q"));
    CMessageCatcher catcher;
    QTest::mouseClick(t.ok, Qt::LeftButton);
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), k231);
    EXPECT_TRUE(t.dlg.isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("b"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.dlg.focusWidget() == edit; }));
    QTest::mouseClick(t.ok, Qt::LeftButton);   // now valid: OK closes
    EXPECT_EQ(t.dlg.result(), int(QDialog::Accepted));
}

TEST(EventChanEdit, RetypedValueReportsNothingButTheParentHearsTheFocusLeave)
{
    CChannelModeGuard mode(26);
    auto* edit = new CEventChanEdit;
    CTestDialog t(edit);
    // Channel 2 already shows as "c", so typing "c" leaves the value as it was: no change signal,
    // but KillFocus is still sent once.
    edit->Init(2, false);
    QSignalSpy changed(edit, &CEventChanEdit::EventChanChanged);
    QSignalSpy left(edit, &CEditEnter::KillFocus);
    ASSERT_TRUE(ShowActive(&t.dlg));
    TypeAndEnter(edit, QStringLiteral("c"));
    Pump();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(left.count(), 1);
}

TEST(EventChanEdit, ProgramValuesSpinAndModeAtUse)
{
    CChannelModeGuard mode(26);
    auto* edit = new CEventChanEdit;
    CTestDialog t(edit);
    edit->Init(40, false);   // clamped to the top of the mode
    EXPECT_EQ(edit->GetChan(), 25);
    EXPECT_EQ(edit->text(), QStringLiteral("z"));
    QSignalSpy changed(edit, &CEventChanEdit::EventChanChanged);
    ASSERT_TRUE(ShowActive(&t.dlg));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);   // at the top: nothing
    Pump();
    EXPECT_EQ(edit->GetChan(), 25);
    EXPECT_EQ(changed.count(), 0);
    QTest::keyClick(edit, Qt::Key_Down);
    Pump();
    EXPECT_EQ(edit->text(), QStringLiteral("y"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][1].toInt(), 24);

    EventChannelNumber = 999;   // read at use: the same channel now shows as a number
    edit->SetChan(24, false);
    EXPECT_EQ(edit->text(), QStringLiteral("25"));
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetChan(), 25);   // 26 and beyond are reachable in numeric mode

    CMessageCatcher catcher;
    // Channels end at 998 in numeric mode, so 999 is one too high: the message appears and channel
    // 25 stays. The call is queued so that it runs while the catcher waits.
    QTimer::singleShot(0, [&] { edit->SetChan(999, true); });
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), k231);
    EXPECT_EQ(edit->GetChan(), 25);
    // The label gives both forms whatever the mode: channel 25 is the letter z and the number 25 +
    // 1 = 26.
    EXPECT_EQ(edit->GetLabel(true), QStringLiteral("z (26)"));
}

TEST(EventChanEdit, LinkedDisplaysFollowTheChannel)
{
    CChannelModeGuard mode(26);
    // Registered before anything is attached, because attaching already fills the displays from
    // the active document.
    CFakeDoc doc;
    auto* edit = new CEventChanEdit;
    CTestDialog t(edit);
    auto* count = new QLabel(&t.dlg);
    auto* name = new QLabel(&t.dlg);
    auto* desc = new CEditEnter(&t.dlg);
    auto* parent = new QLabel(&t.dlg);
    auto* idEdit = new CEventIdEdit(&t.dlg);
    auto* combo = new CEvParamCombo(&t.dlg);
    // Row 1 holds code 12, the entry whose name depends on the channel; it is selected so that the
    // test can see the renaming leave the selection alone.
    combo->Init({0, 12}, [](int code) { return code == 12 ? std::string("Variable") : std::string("Time"); });
    combo->setCurrentIndex(1);
    edit->Init(0, false);
    edit->AttachCountEdit(count);
    edit->AttachNameItem(name);
    edit->AttachDescriptionEdit(desc);
    edit->AttachParentTraceItem(parent);
    // idEdit had no Init of its own: its count comes from the linked channel, 0 events for channel
    // 0 and 3 for channel 1.
    edit->LinkEventIdEdit(idEdit);
    edit->LinkEvParamCombo(combo);
    EXPECT_EQ(count->text(), QStringLiteral("0"));
    EXPECT_EQ(parent->text(), QString());
    EXPECT_FALSE(idEdit->isEnabled());   // no events: disabled and empty
    EXPECT_EQ(idEdit->text(), QString());

    edit->SetChan(1, false);
    EXPECT_EQ(count->text(), QStringLiteral("3"));
    EXPECT_EQ(name->text(), QStringLiteral("name1"));
    EXPECT_EQ(desc->text(), QStringLiteral("desc1"));
    EXPECT_EQ(parent->text(), QStringLiteral("3"));
    EXPECT_TRUE(idEdit->isEnabled());   // gained events: the first one is selected
    EXPECT_EQ(idEdit->GetId(), 0);
    EXPECT_EQ(idEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Surprise"));
    EXPECT_EQ(combo->GetSelParam(), 12);   // still selected, still code 12
    // Disabling passes on to the linked ID edit. Enabling brings it back here because channel 1
    // has events to choose from.
    edit->EnableWindow(false);
    EXPECT_FALSE(idEdit->isEnabled());
    edit->EnableWindow(true);
    EXPECT_TRUE(idEdit->isEnabled());
}

TEST(EventIdEdit, TypedEntriesAndStepping)
{
    auto* edit = new CEventIdEdit;
    CTestDialog t(edit);
    // The argument is the number of events: 3 allows ids 0 to 2, typed as 1 to 3.
    edit->Init(3);
    QSignalSpy changed(edit, &CEventIdEdit::EventIdChanged);
    ASSERT_TRUE(ShowActive(&t.dlg));
    struct Case { const char* typed; int index; };
    // The order matters, as the id carries over from case to case: "3" sets id 2, the refusals
    // after it must each bring back "3", and "1" then moves to id 0. "+1" is refused although it
    // reads as a number.
    const Case cases[] = {{"3", 2}, {"4", -2}, {"0", -2}, {"", -2}, {"+1", -2}, {"1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = edit->GetId();
        CMessageCatcher catcher;
        TypeAndEnter(edit, QString::fromUtf8(c.typed));
        if (c.index == -2) {
            ASSERT_TRUE(catcher.WaitFor(1));
            EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a number 1 - 3"));
            EXPECT_EQ(edit->GetId(), before);
            EXPECT_EQ(edit->text(), QString::number(before + 1));
        } else {
            Pump();
            EXPECT_TRUE(catcher.texts.isEmpty());
            EXPECT_EQ(edit->GetId(), c.index);
        }
    }
    // Two accepted entries that changed the id, "3" and "1"; the four refusals add nothing.
    EXPECT_EQ(changed.count(), 2);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Down);   // at 0: stays
    EXPECT_EQ(edit->GetId(), 0);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetId(), 1);
    // Without events there is nothing to select, so the id becomes -1 and the edit is disabled.
    edit->SetCount(0);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->GetId(), -1);
}

TEST(TraceEdit, NoneShowsAsZeroAndRefusalsNameTheKind)
{
    struct Case { bool allowNone; const char* typed; int trace; QString message; };
    // The highest trace is 3, typed as 4. None is -1 and shows as 0, so the range in the message
    // starts at 0 where none is allowed and at 1 where it is not. That is why "0" is accepted in
    // the first case and refused in the fourth.
    const Case cases[] = {
        {true, "0", -1, {}},
        {true, "", -1, {}},   // an emptied box is none, and shows so
        {false, "", -2, QStringLiteral("Please enter a source trace number between 1 and 4")},
        {false, "0", -2, QStringLiteral("Please enter a source trace number between 1 and 4")},
        {true, "5", -2, QStringLiteral("Please enter a source trace number between 0 and 4")},
        {false, "4", 3, {}},
        {false, "2x", -2, QStringLiteral("Please enter a source trace number between 1 and 4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CFakeDoc doc;
        auto* edit = new CTraceEdit;
        CTestDialog t(edit);
        auto* name = new QLabel(&t.dlg);
        edit->Init(1, 3, c.allowNone, QStringLiteral("source"));
        // Attaching fills the name at once. It is looked up by the zero-based trace 1, while the
        // box shows 2.
        edit->AttachNameEdit(name);
        EXPECT_EQ(name->text(), QStringLiteral("trace label 1"));
        QSignalSpy changed(edit, &CTraceEdit::TraceChanged);
        ASSERT_TRUE(ShowActive(&t.dlg));
        CMessageCatcher catcher;
        TypeAndEnter(edit, QString::fromUtf8(c.typed));
        if (c.trace == -2) {
            ASSERT_TRUE(catcher.WaitFor(1));
            EXPECT_EQ(catcher.Last(), c.message);
            EXPECT_EQ(edit->GetTrace(), 1);
            EXPECT_EQ(edit->text(), QStringLiteral("2"));
        } else {
            Pump();
            EXPECT_EQ(edit->GetTrace(), c.trace);
            // The same sum covers none: -1 + 1 gives "0", also when the box was emptied.
            EXPECT_EQ(edit->text(), QString::number(c.trace + 1));
            ASSERT_EQ(changed.count(), 1);
            EXPECT_EQ(changed[0][1].toInt(), c.trace);
            EXPECT_EQ(name->text(), c.trace >= 0 ? QString::fromStdString("trace label " + std::to_string(c.trace)) : QString());
        }
    }
}

TEST(TraceEdit, ProgramValues)
{
    auto* edit = new CTraceEdit;
    CTestDialog t(edit);
    edit->Init(0, 3, true, QStringLiteral("reference"));
    edit->SetTrace(-1, false, false);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    edit->SetTrace(9, false, false);   // refused without warning: the lowest accepted value
    EXPECT_EQ(edit->GetTrace(), -1);
    CMessageCatcher catcher;
    // The same value as above, now with the warning asked for. The message for a value set by the
    // program reads "0 - 4", where a typed one reads "between 0 and 4".
    QTimer::singleShot(0, [&] { edit->SetTrace(9, true, true); });
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a reference trace number 0 - 4"));
    edit->SetTrace(3, false, false);
    // Lowering the maximum pulls the trace down with it, from 3 to 1.
    edit->SetMaxTrace(1);
    EXPECT_EQ(edit->GetTrace(), 1);
    edit->SetTrace(-1, false, false);
    // None is no longer allowed, so -1 moves up to the lowest trace, 0.
    edit->SetAllowNone(false);
    EXPECT_EQ(edit->GetTrace(), 0);
}

TEST(IntEdit, RangeAndSpin)
{
    auto* edit = new CIntEdit;
    CTestDialog t(edit);
    // The order is value, maximum, minimum: 5 within 0 to 10.
    edit->Init(5, 10, 0);
    QSignalSpy changed(edit, &CIntEdit::IntEditChanged);
    ASSERT_TRUE(ShowActive(&t.dlg));
    CMessageCatcher catcher;
    TypeAndEnter(edit, QStringLiteral("11"));
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a number 0 - 10"));
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    TypeAndEnter(edit, QStringLiteral("10"));
    Pump();
    EXPECT_EQ(edit->GetValue(), 10);
    ASSERT_EQ(changed.count(), 1);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Up);   // at the maximum: nothing
    EXPECT_EQ(changed.count(), 1);
    // The held 10 no longer fits and becomes 7. This counts as a change and is reported, unlike
    // the key press at the maximum above.
    edit->SetMax(7);
    EXPECT_EQ(edit->GetValue(), 7);
    EXPECT_EQ(changed.count(), 2);
}

TEST(EventChanListEdit, TypedListsAreParsedSortedAndReformatted)
{
    CScriptedHost host;
    {
        CChannelModeGuard mode(26);
        auto* edit = new CEventChanListEdit;
        edit->SetDlgCtrlID(7);
        CTestDialog t(edit);
        edit->Init({}, false, true);
        QSignalSpy changed(edit, &CEventChanListEdit::EventChanListChanged);
        ASSERT_TRUE(ShowActive(&t.dlg));
        // Channels 2, 0, 1 and 0 again: sorted and without the duplicate they are 0, 1, 2, and the
        // run of three is written as "a-c " with a closing blank.
        TypeAndEnter(edit, QStringLiteral("c a-b a"));
        Pump();
        EXPECT_EQ(edit->GetChanList(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(edit->text(), QStringLiteral("a-c "));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed[0][0].toInt(), 7);

        // Made after the first entry, so it counts just the Return on unchanged text.
        QSignalSpy left(edit, &CEditEnter::KillFocus);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);   // unchanged text: nothing at all
        Pump();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(left.count(), 0);

        CMessageCatcher catcher;
        // 26 is one past z, so the list is refused as a whole and the old one stays.
        QTimer::singleShot(0, [&] { edit->SetChanList({26}, false); });
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_EQ(catcher.Last(), k231);
        EXPECT_EQ(edit->GetChanList(), (std::vector<int>{0, 1, 2}));
    }
    {
        CChannelModeGuard mode(999);
        auto* edit = new CEventChanListEdit;
        CTestDialog t(edit);
        // With the order kept, channels 4 and 1 show as "5 2 " and are not sorted.
        edit->Init({4, 1}, true, false);
        EXPECT_EQ(edit->text(), QStringLiteral("5 2 "));
        // Replaces the second item: {4, 1} becomes {4, 5}, shown as "5 6 ".
        edit->SetSecondChan(5);
        EXPECT_EQ(edit->GetListText(), QStringLiteral("5 6 "));   // a run of two stays two items
        CMessageCatcher catcher;
        QTimer::singleShot(0, [&] { edit->SetChanList({999}, false); });
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_EQ(catcher.Last(), k231);
        ASSERT_TRUE(ShowActive(&t.dlg));
        TypeAndEnter(edit, QStringLiteral("3 1 3"));   // keep-order: as typed, duplicates kept
        Pump();
        EXPECT_EQ(edit->GetChanList(), (std::vector<int>{2, 0, 2}));
    }
}

TEST(TraceListEdit, AcceptedListsAreReportedRefusedOnesShowTheListInForce)
{
    CScriptedHost host;
    auto* edit = new CTraceListEdit;
    CTestDialog t(edit);
    edit->SetTraceList({1}, 4);
    EXPECT_EQ(edit->text(), QStringLiteral("2 "));
    QSignalSpy lost(edit, &CTraceListEdit::EditLostFocus);
    QSignalSpy left(edit, &CEditEnter::KillFocus);
    ASSERT_TRUE(ShowActive(&t.dlg));
    // Sorted and with the second 2 dropped, the entry becomes traces 0 to 2, shown as "1-3 ".
    TypeAndEnter(edit, QStringLiteral("3 1 2 2"));
    EXPECT_EQ(lost.count(), 1);
    std::vector<int> list;
    edit->GetTraceList(list);
    EXPECT_EQ(list, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(edit->text(), QStringLiteral("1-3 "));

    TypeAndEnter(edit, QStringLiteral("7"));
    // This refusal goes to the host, so it is read back at once, without a catcher to wait for it.
    EXPECT_EQ(host.LastMessage(), "The list is empty or only contains out-of-range values.");
    EXPECT_EQ(edit->text(), QStringLiteral("1-3 "));   // what the window goes on with
    // list still holds the earlier traces, so an equal result also shows that the call replaces
    // the contents and does not append.
    edit->GetTraceList(list);
    EXPECT_EQ(list, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(lost.count(), 1);
    // Zero over both entries, the accepted one included: this edit reports through EditLostFocus
    // and does not send KillFocus.
    EXPECT_EQ(left.count(), 0);
}

TEST(NonSelEdit, KeyboardFocusSelectsNothing)
{
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* first = new CEditEnter(&w);
    auto* text = new CNonSelEdit(&w);
    layout->addWidget(first);
    layout->addWidget(text);
    text->SetWindowText(QStringLiteral("START\nline two"));
    ASSERT_TRUE(ShowActive(&w));
    first->setFocus();
    // Tab and not setFocus, since the reason for the focus matters: Qt's line edits select their
    // whole text when reached by Tab.
    QTest::keyClick(first, Qt::Key_Tab);
    // An assertion, because a box that did not get the focus would have no selection either and
    // pass the next check for the wrong reason.
    ASSERT_EQ(QApplication::focusWidget(), text);
    EXPECT_FALSE(text->textCursor().hasSelection());
}

TEST(EvParamCombo, SelectsByNamePrefixFromTheTop)
{
    CEvParamCombo combo;
    const std::vector<std::string> names = {"Time", "Time (elap)", "Variable", "Duration"};
    // Turns a code into an index of names: 12 is entry 2, while 0, 1 and 3 are their own index.
    // Other codes would read past the vector.
    auto nameOf = [&](int code) { return names[code == 12 ? 2 : code]; };
    combo.Init({0, 1, 12, 3}, nameOf);
    // "Time" is also the beginning of "Time (elap)"; searching from the top finds row 0 first.
    combo.SelectParam(0, nameOf);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.GetSelParam(), 0);
    // Case does not matter and a prefix is enough: "dur" finds "Duration", code 3. A name without
    // a match leaves that selection in place.
    combo.SelectParamByName(QStringLiteral("dur"));
    EXPECT_EQ(combo.GetSelParam(), 3);
    combo.SelectParamByName(QStringLiteral("nothing like it"));
    EXPECT_EQ(combo.GetSelParam(), 3);
    // This is the row, 2, and not the code 12 that stands in it.
    EXPECT_EQ(combo.GetVariableRow(), 2);
}
