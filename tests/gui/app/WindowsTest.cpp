// Progress and report windows, notices, option dialogs, private messages and the Qt host.
#include "support/ShellFixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <vector>

#include "app/About.h"
#include "commands/CommandIds.h"
#include "app/History.h"
#include "app/InterruptOutput.h"
#include "app/InterruptProg.h"
#include "app/MainFrame.h"
#include "kit/NotifyNoShowAgain.h"
#include "app/OptionsDlg.h"
#include "app/Output.h"
#include "app/PrivateMessages.h"
#include "app/QtHost.h"
#include "kit/MessageBox.h"
#include "app/RetainSettings.h"
#include "app/ShellCommands.h"

namespace {

// Records the private messages it handles.
class CReceiver : public QObject {
public:
    // The ids in the order they reach event(), posted and sent alike, so one list shows which
    // overtook which.
    std::vector<unsigned> handled;
    // A private message is answered here and goes no further; everything else goes on to
    // QObject::event, which the object still needs for its timers, deferred deletion and the like.
    bool event(QEvent* e) override
    {
        if (auto* m = CPrivateMessageEvent::From(e)) {
            handled.push_back(m->m_Message);
            // The answer is written into the event itself, where the sender reads it once the call
            // is back: 21 sent comes back as 42.
            m->m_Result = LRESULT(m->m_wParam) * 2;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(PrivateMessages, PostedOnesArriveInOrderAfterTheSenderReturnsAndSentOnesAtOnce)
{
    // The ids are pinned as numbers, so a constant that shifts when others are added or moved
    // fails here.
    EXPECT_EQ(REWRITE_FILE, 0x83BBu);
    EXPECT_EQ(EDIT_LOST_FOCUS, 0x83B4u);
    EXPECT_EQ(GRAPH_MOUSE_OUTSIDE, 0x83E2u);
    CReceiver r;
    // These three only join the receiver's queue. The send below calls the handler directly, so it
    // is handled first although it comes last in the code.
    PostPrivateMessage(&r, TRACE_CHANGED, 1, 0);
    PostPrivateMessage(&r, EVENT_CHAN_CHANGED, 2, 5);
    PostPrivateMessage(&r, ACQ_DATA_READY);
    EXPECT_EQ(SendPrivateMessage(&r, NEED_DATA, 21), 42);
    ASSERT_EQ(r.handled.size(), 1u);   // only the sent one so far
    // Delivers what is queued for r alone, without running an event loop, and keeps the order of
    // posting.
    QCoreApplication::sendPostedEvents(&r);
    EXPECT_EQ(r.handled, (std::vector<unsigned>{NEED_DATA, TRACE_CHANGED, EVENT_CHAN_CHANGED, ACQ_DATA_READY}));

    // A window without a handler ignores them; a window gone before delivery never sees them.
    QObject plain;
    // A plain QObject does not recognise the event, so nobody sets a result and the sender gets 0.
    EXPECT_EQ(SendPrivateMessage(&plain, GRAPH_LBUTTON_UP, 3), 0);
    auto* gone = new CReceiver;
    PostPrivateMessage(gone, ESC_PRESSED);
    // Qt drops an object's queued events when it is destroyed, so the processEvents below has
    // nothing left to deliver to the freed receiver.
    delete gone;
    QCoreApplication::processEvents();
}

TEST(InterruptProg, CancelSetsAFlagThatStaysAndTheWindowStaysOpen)
{
    QWidget owner;
    owner.show();
    CInterruptProg prog(&owner, QStringLiteral("Convert to txt format"), true, 0, 3, true);
    ASSERT_TRUE(prog.IsCreated());
    EXPECT_TRUE(prog.isVisible());
    EXPECT_EQ(prog.Text1(), QStringLiteral("Convert to txt format"));
    EXPECT_EQ(prog.Text2(), QStringLiteral("Click Cancel to abandon process"));
    // The update returns the interrupt flag along with changing the second line of text, so a
    // working loop can report and poll in one call. It is false until Cancel is pressed.
    EXPECT_FALSE(prog.UpdateProgress(1, QStringLiteral("Converting file: a.smr")));
    EXPECT_EQ(prog.Text2(), QStringLiteral("Converting file: a.smr"));
    // The press only raises the flag. The window has to stay up because the work goes on until its
    // loop next asks.
    prog.CancelButton()->click();
    EXPECT_TRUE(prog.CheckInterrupt());
    EXPECT_TRUE(prog.isVisible());
    // A second press must not toggle the flag back; SetProgressPos reports the same flag as
    // CheckInterrupt.
    prog.CancelButton()->click();
    EXPECT_TRUE(prog.SetProgressPos(2));
    // Escape hides an ordinary QDialog; here the window must survive it and go away with Finish.
    QTest::keyClick(&prog, Qt::Key_Escape);
    EXPECT_TRUE(prog.isVisible());
    prog.Finish();
    EXPECT_FALSE(prog.isVisible());

    // Without an owner no window is made, yet the object stays usable: updates do nothing visible
    // and report no interrupt, so callers need no separate path.
    CInterruptProg none(nullptr, QStringLiteral("x"), true, 0, 1, true);
    EXPECT_FALSE(none.IsCreated());
    EXPECT_FALSE(none.isVisible());
    EXPECT_FALSE(none.UpdateProgress(1, QStringLiteral("y")));
}

TEST(InterruptOutput, SkipIsReportedBeforeCancelAndEachPressOnce)
{
    QWidget owner;
    CInterruptOutput out(&owner);
    ASSERT_TRUE(out.IsCreated());
    out.AddTextF("fit %d of %d\r\n", 1, 3);
    out.AddText(QStringLiteral("done\r\n"));
    EXPECT_EQ(out.GetLogText(), QStringLiteral("fit 1 of 3\r\ndone\r\n"));
    // Both buttons are pressed before anything is asked, so the two presses must be kept apart.
    // Each check hands out one and clears it: 1 for skip, then 2 for cancel, then 0 for nothing
    // pending.
    out.SkipButton()->click();
    out.CancelButton()->click();
    EXPECT_EQ(out.CheckSkipOrCancel(), 1);
    EXPECT_EQ(out.CheckSkipOrCancel(), 2);
    EXPECT_EQ(out.CheckSkipOrCancel(), 0);
    for (int i = 0; i < 3; ++i) out.OnNarrower();
    EXPECT_EQ(out.GetTabWidth(), 16);
    // One step wider doubles the width, 16 to 32.
    out.OnWider();
    EXPECT_EQ(out.GetTabWidth(), 32);
    const std::string longText(2000, 'x');
    out.AddTextF("%s", longText.c_str());
    // The 18 are the characters already logged: "fit 1 of 3" with its line end is 12, "done" with
    // its line end is 6. Of the 2000 new ones 998 are kept, which makes 1016.
    EXPECT_EQ(out.GetLogText().size(), 18 + 998);   // cut at 998 characters
}

TEST_F(ShellTest, ProcessErrorsShowInAResultsWindowWithTheirText)
{
    m_Host.reset();   // the program's own host this time
    const std::string text = "a.smr\r\n\tCEventTimeFilter: No events in source channel.\r\n";
    QString title, shown;
    QSize opened, shrunk, grown;
    // The handler has to be set before ShowReport, which does not return until the window is
    // closed. What the checks need is copied into locals while the window still exists.
    OnNextModal([&](QWidget* w) {
        auto* out = qobject_cast<COutput*>(w);
        ASSERT_NE(out, nullptr);
        title = out->windowTitle();
        shown = out->Edit()->toPlainText();
        // It can be enlarged, never made smaller than it opened.
        const QSize opening = out->size();
        opened = opening;
        // Asks for 100 pixels less each way; the window's minimum size has to hold it at the
        // opening size. Events are processed before each reading so that the resize has taken
        // effect.
        out->resize(opening - QSize(100, 100));
        QApplication::processEvents();
        shrunk = out->size();
        out->resize(opening + QSize(100, 100));
        QApplication::processEvents();
        grown = out->size();
        out->CloseButton()->click();
    });
    Host().ShowReport("Process errors", text);
    EXPECT_EQ(shrunk, opened);
    EXPECT_EQ(grown, opened + QSize(100, 100));
    EXPECT_EQ(title, QStringLiteral("Process errors"));
    // The editor keeps lines as blocks and gives them back joined by a single line feed, so the
    // carriage returns of the report are gone while the tab stays.
    EXPECT_EQ(shown, QStringLiteral("a.smr\n\tCEventTimeFilter: No events in source channel.\n"));
}

TEST(Output, ShowOkMakesAnEditorAndCopyTakesTheSelectionOrAll)
{
    COutput out;
    out.m_OutputText = QStringLiteral("abc def");
    // With this set the window has an OK button and its Close button reads Cancel, since there is
    // now an edit to keep or drop.
    out.m_ShowOK = 1;
    OnNextModal([](QWidget* w) {
        auto* o = static_cast<COutput*>(w);
        EXPECT_TRUE(o->OkButton()->isVisible());
        EXPECT_EQ(o->CloseButton()->text(), QStringLiteral("Cancel"));
        o->Edit()->selectAll();
        o->OnBnClickedCopy();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc def"));
        QTextCursor c = o->Edit()->textCursor();
        // Positions 4 to 7 of "abc def" select "def". The copy must take just that, and it clears
        // the selection afterwards.
        c.setPosition(4);
        c.setPosition(7, QTextCursor::KeepAnchor);
        o->Edit()->setTextCursor(c);
        o->OnBnClickedCopy();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("def"));
        EXPECT_FALSE(o->Edit()->textCursor().hasSelection());
        // The changed text reaches m_OutputText through OK, which is checked once DoModal is back.
        o->Edit()->setPlainText(QStringLiteral("edited"));
        o->OkButton()->click();
    });
    EXPECT_EQ(out.DoModal(), IDOK);
    EXPECT_EQ(out.m_OutputText, QStringLiteral("edited"));
}

TEST(NotifyNoShowAgain, TickedAndConfirmedNoticesStaySilentUntilTheProgramStartsAgain)
{
    // The set of silenced keys is global to the process. It is emptied here and again at the end,
    // so that neither an earlier test nor a later one sees keys it did not add.
    SuppressedNotices.clear();
    int shown = 0;
    // Sets the answer for one notice: tick the box, then confirm or cancel. It must be called
    // before each notice expected to show, and it counts the showing.
    auto tickAnd = [&shown](bool ok) {
        OnNextModal([&shown, ok](QWidget* w) {
            ++shown;
            auto* n = static_cast<CNotifyNoShowAgain*>(w);
            n->CheckBox()->setChecked(true);
            ok ? n->accept() : n->reject();
        });
    };
    {
        tickAnd(false);   // ticked, then Cancel: refused and not silenced
        CNotifyNoShowAgain n(QStringLiteral("Legacy save loses features"), false, QStringLiteral("Warning"));
        EXPECT_EQ(n.DoModalUnlessSuppressed(QStringLiteral("LegacySave")), 0);
    }
    EXPECT_EQ(SuppressedNotices.count("LegacySave"), 0u);
    {
        tickAnd(true);
        CNotifyNoShowAgain n(QStringLiteral("Legacy save loses features"), false, QStringLiteral("Warning"));
        EXPECT_EQ(n.DoModalUnlessSuppressed(QStringLiteral("LegacySave")), 1);
    }
    EXPECT_EQ(shown, 2);
    {
        // No answer is set for the first call, as the silenced key must return 1 without a dialog;
        // the count staying at 2 proves it.
        CNotifyNoShowAgain n(QStringLiteral("Legacy save loses features"), false, QStringLiteral("Warning"));
        EXPECT_EQ(n.DoModalUnlessSuppressed(QStringLiteral("LegacySave")), 1);   // not shown
        EXPECT_EQ(shown, 2);
        // Keys are compared with their case, so "legacysave" is not covered by "LegacySave" and
        // the dialog shows, a third time in all.
        OnNextModal([&shown](QWidget* w) {
            ++shown;
            static_cast<QDialog*>(w)->accept();
        });
        EXPECT_EQ(n.DoModalUnlessSuppressed(QStringLiteral("legacysave")), 1);   // another key: shown
    }
    EXPECT_EQ(shown, 3);
    SuppressedNotices.clear();   // what a new run starts with: nothing is kept on disk
    {
        // With the set empty the same key shows its notice again and has to be answered again.
        tickAnd(true);
        CNotifyNoShowAgain n(QStringLiteral("x"), true, QStringLiteral("Notification"));
        EXPECT_EQ(n.DoModalUnlessSuppressed(QStringLiteral("LegacySave")), 1);
    }
    EXPECT_EQ(shown, 4);

    // Once per run: a note line instead of the box, whatever closes it; silences the key for both.
    QString boxVisible = QStringLiteral("?");
    OnNextModal([&](QWidget* w) {
        ++shown;
        auto* n = static_cast<CNotifyNoShowAgain*>(w);
        boxVisible = n->CheckBox()->isVisible() ? QStringLiteral("box") : QStringLiteral("note");
        EXPECT_TRUE(n->NoteLabel()->isVisible());
        // Closed by reject on purpose: for the once-per-run form even that silences the key,
        // unlike the ticked box above, where Cancel left the key out.
        n->reject();
    });
    CNotifyNoShowAgain once(QStringLiteral("Rows missing"), true, QStringLiteral("Notification"));
    once.ShowOncePerSession(QStringLiteral("Sonogram Missing Rows"));
    // Nothing is set to answer a second dialog, so this call must return by itself.
    once.ShowOncePerSession(QStringLiteral("Sonogram Missing Rows"));
    CNotifyNoShowAgain later(QStringLiteral("Rows missing"), true, QStringLiteral("Notification"));
    // The key silenced by the once-per-run form also silences the ordinary one, which answers 1 as
    // if confirmed.
    EXPECT_EQ(later.DoModalUnlessSuppressed(QStringLiteral("Sonogram Missing Rows")), 1);
    EXPECT_EQ(boxVisible, QStringLiteral("note"));
    // Five showings: cancelled, confirmed, the other key, after the clearing, and the once-per-run
    // note.
    EXPECT_EQ(shown, 5);
    SuppressedNotices.clear();
}

TEST(OptionsDlg, HitMarginMustBeZeroToTwentyAndNamingMapsToChannelCount)
{
    CScriptedHost host;
    COptionsDlg dlg;
    dlg.m_ChanNaming = 1;
    dlg.m_HitMargin = 3;
    dlg.m_BootstrapReps = 1000;
    struct SCase {
        const char* margin;
        bool accepted;
        // Null for an accepted value; the check at the end of the loop turns it into the empty
        // text that LastMessage gives when nothing was said.
        const char* message;
    };
    const SCase cases[] = {
        {"21", false, "Please enter an integer between 0 and 20."},
        {"-1", false, "Please enter an integer between 0 and 20."},
        {"x", false, "Please enter an integer."},
        {"0", true, nullptr},
        {"20", true, nullptr},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.margin);
        // Emptied for each case, or an accepted value would still see the message of the refused
        // one before it.
        host.messages.clear();
        OnNextModal([&](QWidget* w) {
            auto* d = static_cast<COptionsDlg*>(w);
            EXPECT_TRUE(d->NumbersButton()->isChecked());
            d->HitMarginEdit()->setText(QString::fromLatin1(c.margin));
            d->accept();
            // A refused value keeps the dialog open after accept(). It has to be closed here, or
            // DoModal would never return; that is also why a refusal shows up as IDCANCEL.
            if (d->isVisible()) d->reject();
        });
        EXPECT_EQ(dlg.DoModal(), c.accepted ? IDOK : IDCANCEL);
        if (c.accepted) {
            EXPECT_EQ(dlg.m_HitMargin, QString::fromLatin1(c.margin).toInt());
        }
        EXPECT_EQ(host.LastMessage(), c.message ? c.message : "");
    }
}

// The bootstrap repetitions: each one keeps two numbers until the statistics are made, so the count is
// bounded; at the bound it is taken, beyond it refused with a message naming the field.
TEST(OptionsDlg, BootstrapRepetitionsAreBounded)
{
    CScriptedHost host;
    COptionsDlg dlg;
    dlg.m_HitMargin = 3;
    dlg.m_BootstrapReps = 1000;
    const std::string range = "Please enter a number of bootstrap repetitions between 1 and 10000000.";
    const struct {
        // Both ends of the range are inside it: 1 and 10000000 are taken, 0 and 10000001 are not.
        // 2147483647 is the largest int, so it still parses and must be stopped by the range.
        const char* reps;
        bool accepted;
        std::string message;
    } cases[] = {{"1", true, ""},     {"10000000", true, ""}, {"10000001", false, range}, {"2147483647", false, range},
                 {"0", false, range}, {"-3", false, range}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reps);
        host.messages.clear();
        OnNextModal([&](QWidget* w) {
            auto* d = static_cast<COptionsDlg*>(w);
            d->BootstrapEdit()->setText(QString::fromLatin1(c.reps));
            d->accept();
            if (d->isVisible()) d->reject();
        });
        EXPECT_EQ(dlg.DoModal(), c.accepted ? IDOK : IDCANCEL);
        if (c.accepted) {
            EXPECT_EQ(dlg.m_BootstrapReps, QString::fromLatin1(c.reps).toInt());
        }
        EXPECT_EQ(host.LastMessage(), c.message);
    }
}

TEST_F(ShellTest, GeneralOptionsWriteTheChosenNamingBack)
{
    // A count of 999 opens the dialog with Numbers chosen. Choosing Letters and confirming must
    // bring the global count to 26.
    EventChannelNumber = 999;
    OnNextModal([](QWidget* w) {
        auto* d = static_cast<COptionsDlg*>(w);
        EXPECT_TRUE(d->NumbersButton()->isChecked());
        d->LettersButton()->setChecked(true);
        d->BootstrapEdit()->setText(QStringLiteral("500"));
        d->accept();
    });
    m_Shell.Commands().Execute(ID_GENERAL_OPTIONS);
    EXPECT_EQ(EventChannelNumber, 26);
    EXPECT_EQ(BootstrapReps, 500);
}

TEST(RetainSettings, AllThenCancelLeavesEveryFlagAsBefore)
{
    RetainFlags.fill(0);
    // One flag starts set, so that a cancel which merely cleared them all would not pass for a
    // restore.
    RetainFlags[kRetainViewStartEnd] = 1;
    const auto before = RetainFlags;
    TemplateOpenMode = 0;
    CShell shell;   // the command's own steps, without a started program
    OnNextModal([](QWidget* w) {
        auto* d = static_cast<CRetainSettings*>(w);
        d->OnBnClickedAll();
        // All changes the global flags while the dialog is still open, so cancelling has to put
        // the earlier values back rather than just skip a save.
        EXPECT_EQ(RetainFlags[kRetainShowChannelLabels], 1);   // written at once
        d->reject();
    });
    CTempSettings temp;
    CShell::SStartOptions options;
    options.showFrame = false;
    ASSERT_TRUE(shell.InitInstance({}, options));
    CShellCommands commands(shell);
    commands.OnOpenTemplate();
    EXPECT_EQ(TemplateOpenMode, 0);
    EXPECT_EQ(RetainFlags, before);
}

TEST(History, DelRemovesTheSelectionOrEverythingAndTabsStopAtSixteen)
{
    CHistory dlg;
    dlg.m_History = QStringLiteral("START\nFilter\nEnd");
    OnNextModal([](QWidget* w) {
        auto* h = static_cast<CHistory*>(w);
        QTextCursor c = h->Edit()->textCursor();
        // "START" and its line end take positions 0 to 5, so "Filter" with its own line end is 6
        // to 13. Taking the line end too leaves no empty line behind.
        c.setPosition(6);
        c.setPosition(13, QTextCursor::KeepAnchor);   // "Filter\n"
        h->Edit()->setTextCursor(c);
        h->OnBnClickedDel();
        EXPECT_EQ(h->Edit()->toPlainText(), QStringLiteral("START\nEnd"));
        for (int i = 0; i < 3; ++i) h->OnNarrower();
        EXPECT_EQ(h->m_TabWidth, 16);
        h->accept();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_History, QStringLiteral("START\nEnd"));
    OnNextModal([](QWidget* w) {
        auto* h = static_cast<CHistory*>(w);
        // Nothing is selected this time, so Del empties the whole text, and accept() carries the
        // empty text back to m_History.
        h->OnBnClickedDel();
        h->accept();
    });
    dlg.DoModal();
    EXPECT_TRUE(dlg.m_History.isEmpty());
}

TEST(QtHost, MessageBoxTypesMapToButtonsDefaultsAndResults)
{
    EXPECT_EQ(MessageBoxButtons(MB_YESNOCANCEL | MB_ICONQUESTION),
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The default flag counts buttons in the order of the type: Yes, then No, so the second is No.
    // Without a flag the first is the default, as in the next line.
    EXPECT_EQ(MessageBoxDefaultButton(MB_YESNO | MB_DEFBUTTON2), QMessageBox::No);
    EXPECT_EQ(MessageBoxDefaultButton(MB_OKCANCEL), QMessageBox::Ok);
    EXPECT_EQ(MessageBoxIcon(MB_ICONSTOP), QMessageBox::Critical);
    // The icon shares one number with the button type, so it must be picked out of the
    // combination; with no icon bits set there is no icon.
    EXPECT_EQ(MessageBoxIcon(MB_ICONEXCLAMATION | MB_OKCANCEL), QMessageBox::Warning);
    EXPECT_EQ(MessageBoxIcon(MB_OK), QMessageBox::NoIcon);
    EXPECT_EQ(MessageBoxResult(QMessageBox::Retry), IDRETRY);
    EXPECT_EQ(MessageBoxResult(QMessageBox::No), IDNO);
    // The source format alternates description and pattern between bars and ends in two bars. Qt
    // wants the pattern in brackets after its description, blanks for semicolons and ";;" between
    // entries. The first description already holds its pattern in brackets, so that appears twice.
    EXPECT_EQ(CQtHost::ToQtFilter("config (*.skmr-cfg)|*.skmr-cfg|All|*.a;*.b||"),
              QStringLiteral("config (*.skmr-cfg) (*.skmr-cfg);;All (*.a *.b)"));
}

TEST_F(ShellTest, TheProgramHostAnswersWithTheButtonPressed)
{
    m_Host.reset();
    OnNextModal([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Continue?"));
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(Host().MessageBox("Continue?", MB_YESNO | MB_ICONQUESTION), IDNO);
}

// Started with a file named on the command line: the About box comes first and alone, modal, before
// the main window shows and the file opens (its details dialog would come after it); closing it lets
// the start go on. It shows once.
TEST(About, ShownFirstAtStartBeforeTheFrameAndTheFilesNamed)
{
    CTempSettings settings;
    QTemporaryDir dir;
    const std::string file = WriteFile(dir, "named.skmr-dat", "content");
    CShell shell;
    CShell::SStartOptions options;
    options.showAbout = true;
    options.registerClasses = RegisterTestDocs;
    // Starting values that the handler below cannot leave behind once it has run, so a box that
    // never showed cannot pass the checks.
    int aboutBoxes = 0, framesShown = -1;
    std::size_t docsOpen = 99;
    // A repeating timer rather than a single answer: InitInstance blocks inside the box, and the
    // timer has to keep looking so that a second About box would be counted too.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto* about = qobject_cast<CAbout*>(QApplication::activeModalWidget());
        if (!about || !about->isVisible()) return;
        ++aboutBoxes;
        // Read while the box is still up, since accepting it lets the start continue and both
        // values change.
        framesShown = shell.MainFrame() && shell.MainFrame()->isVisible() ? 1 : 0;
        docsOpen = shell.DocManager().GetAllDocuments().size();
        about->accept();
    });
    timer->start();
    ASSERT_TRUE(shell.InitInstance({QString::fromStdString(file)}, options));
    // Gives the timer about ten more ticks after the start, time for a box that came late to be
    // seen.
    QTest::qWait(100);
    delete timer;
    EXPECT_EQ(aboutBoxes, 1);
    EXPECT_EQ(framesShown, 0);
    EXPECT_EQ(docsOpen, 0u);
    // Then the start went on: the frame shows and the file is open.
    EXPECT_TRUE(shell.MainFrame()->isVisible());
    EXPECT_EQ(shell.DocManager().GetAllDocuments().size(), 1u);
    shell.CloseAllDocuments();
}

TEST(About, VersionTextLeavesOutFinalZeroPartsOnly)
{
    EXPECT_EQ(TrimProductVersion(QStringLiteral("12.5.9.0")), QStringLiteral("12.5.9"));
    // Trimming works on whole parts, not on characters: the last part is 10, so its final 0 stays.
    EXPECT_EQ(TrimProductVersion(QStringLiteral("12.5.9.10")), QStringLiteral("12.5.9.10"));
    // Two zero parts go from the end, while the zero at the front stays.
    EXPECT_EQ(TrimProductVersion(QStringLiteral("0.1.0.0")), QStringLiteral("0.1"));
    CAbout about;
    EXPECT_TRUE(about.VersionLabel()->text().startsWith(QStringLiteral("Version: ")));
}
