// Start-up, kept settings, templates, opening files, the document factory and the rewrite of a
// saved file.
#include "support/ShellFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/AppSettings.h"
#include "app/ChildFrame.h"
#include "app/DocFactory.h"
#include "app/InterruptProg.h"
#include "app/MainFrame.h"
#include "app/RecentFileList.h"
#include "commands/CommandIds.h"

namespace fs = std::filesystem;

TEST_F(ShellTest, PlainStartOpensNoDocumentAndShowsTheFrameMenu)
{
    CMainFrame* frame = m_Shell.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(m_Shell.DocManager().GetAllDocuments().empty());
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    // With no document open the title is the program's name alone, with no file name beside it.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Skelmora"));

    // The frame's menu: File, View, Analyse (external data), Help; the document menus are hidden.
    QStringList visible;
    // The bar holds the hidden document menus as well, so the visible ones are picked out, in the
    // order the bar has them.
    for (QAction* a : frame->menuBar()->actions())
        if (a->isVisible()) visible << MenuText(a->text());
    EXPECT_EQ(visible, (QStringList{"File", "View", "Analyse (external data)", "Help"}));

    CCommandTable& t = m_Shell.Commands();
    // The rules set the enabled and checked states here, so this has to run before any state is
    // read, and again after anything a rule looks at has changed.
    t.UpdateAll();
    // Working commands are enabled; those of parts not in the program are shown disabled.
    EXPECT_TRUE(t.Action(ID_FILE_OPEN)->isEnabled());          // test templates are registered
    EXPECT_TRUE(t.Action(ID_GENERAL_OPTIONS)->isEnabled());
    EXPECT_TRUE(t.Action(ID_APP_ABOUT)->isEnabled());
    EXPECT_FALSE(t.Action(ID_FILE_PRINT)->isEnabled());        // no printing in the program
    EXPECT_TRUE(t.Action(ID_EXT_HISTOGRAM)->isEnabled());      // outside data: no document needed
    EXPECT_TRUE(t.Action(ID_EXT_CURVE_FIT)->isEnabled());
    EXPECT_TRUE(t.Action(ID_BATCH_CONVERT_TO_TXT)->isEnabled());   // works on files, no document needed
    EXPECT_FALSE(t.Action(ID_BATCH_MULTI_PROCESS)->isEnabled());
    EXPECT_FALSE(t.Action(32901)->isEnabled());   // Transform > Filter > RC-type: needs a document

    // Open options: Load hdr checked; Template disabled and unchecked without a data document.
    EXPECT_TRUE(t.Action(ID_LOAD_HDR_IF_AVAILABLE)->isChecked());
    // Set by hand to a mode that needs a data document while none is open, so the next UpdateAll
    // has something to put right: 1 goes back to 0, and the file-default item becomes the checked
    // one of the open options.
    TemplateOpenMode = 1;
    t.UpdateAll();
    EXPECT_FALSE(t.Action(ID_OPEN_TEMPLATE)->isEnabled());
    EXPECT_FALSE(t.Action(ID_OPEN_TEMPLATE)->isChecked());
    EXPECT_EQ(TemplateOpenMode, 0);   // the rule switched the mode off
    EXPECT_TRUE(t.Action(ID_OPEN_FROM_FILE_DEFAULT)->isChecked());

    // Toolbars: the main one shows, the event toolbar starts hidden; three status panes.
    EXPECT_FALSE(frame->Actions().MainToolBar()->isHidden());
    EXPECT_TRUE(frame->Actions().EventToolBar()->isHidden());
    // Execute runs the command straight from the table, without a click. One run turns the hidden
    // toolbar into a shown one.
    t.Execute(ID_VIEW_EVENT_TOOLBAR);
    EXPECT_FALSE(frame->Actions().EventToolBar()->isHidden());
    frame->SetStatusText(QStringLiteral("mode prompt"));
    EXPECT_EQ(frame->StatusPane(1)->text(), QStringLiteral("mode prompt"));
    EventChannelNumber = 26;
    // The argument counts channels from a = 0, so 12 gives m. Below, -1 stands for no channel and
    // empties the pane.
    frame->SetEventPaneText(12);
    EXPECT_EQ(frame->StatusPane(2)->text(), QStringLiteral("event: m"));
    frame->SetEventPaneText(-1);
    EXPECT_TRUE(frame->StatusPane(2)->text().isEmpty());
}

TEST_F(ShellTest, EveryRegisteredCommandHasAnItemAndEveryItemANamedId)
{
    // Ids are compared from both sides: a handler without an item could not be reached from a
    // menu, toolbar or key, and an item without a name would leave its id out of the list of
    // names. Comparing with an empty vector, not just testing for emptiness, makes a failure print
    // the ids concerned.
    CCommandTable& t = m_Shell.Commands();
    // Each subsystem's table names only commands that the menus, toolbars or keys carry.
    EXPECT_EQ(t.RegisteredWithoutItems(), std::vector<int>());
    // Every id that an item carries is in the one list of names.
    for (int id : t.Ids()) EXPECT_NE(CommandIdName(id), nullptr) << "item with the unnamed id " << id;
    // The rules moved to the subsystems' tables: a sample of each kind.
    EXPECT_EQ(t.GetRule(ID_TRANSFORM_DELETE_TRACE), ECommandRule::TracesGt1);
    EXPECT_EQ(t.GetRule(ID_EVENT_JPSTH), ECommandRule::UsedGe3);
    EXPECT_EQ(t.GetRule(ID_EDIT_PASTE_TRACE_SPARSE), ECommandRule::PasteText);
    EXPECT_EQ(t.GetRule(ID_FILE_CONCAT_GAPS), ECommandRule::GapsData);
    EXPECT_TRUE(t.HasHandler(ID_NAV_SHOW_ALL));   // the view's commands are bound from the start
}

TEST(AppSettings, OptionsRoundTripThroughTheSettingsAndBadValuesGiveDefaults)
{
    // Declared first and alive to the end of the test, so each QSettings below is made and
    // destroyed within its lifetime.
    CTempSettings temp;
    // Four of these differ from the defaults that the last block of the test shows (1 for the
    // focus, 3 for the margin, 26 for the channel, 1000 for the repetitions), so a load that fell
    // back to defaults would be noticed.
    ExpandContractFocus = 0;
    CancelSelectionAfterAction = 1;
    HitMargin = 7;
    EventChannelNumber = 999;
    BootstrapReps = 250;
    {
        QSettings s;
        CAppSettings::SaveOptions(s);
    }
    {
        QSettings s;   // the names and section as stored
        EXPECT_EQ(s.value("Options/Expand-Contract focus").toInt(), 0);
        EXPECT_EQ(s.value("Options/Cancel selection after action").toInt(), 1);
        EXPECT_EQ(s.value("Options/Hit margin").toInt(), 7);
        EXPECT_EQ(s.value("Options/Event channel number").toInt(), 999);
        EXPECT_EQ(s.value("Options/Bootstrap reps").toInt(), 250);
    }
    // None of the saved values is -5, so a variable that LoadOptions leaves alone fails the checks
    // that follow.
    ExpandContractFocus = CancelSelectionAfterAction = HitMargin = EventChannelNumber = BootstrapReps = -5;
    {
        QSettings s;
        CAppSettings::LoadOptions(s);
    }
    EXPECT_EQ(ExpandContractFocus, 0);
    EXPECT_EQ(CancelSelectionAfterAction, 1);
    EXPECT_EQ(HitMargin, 7);
    EXPECT_EQ(EventChannelNumber, 999);
    EXPECT_EQ(BootstrapReps, 250);

    {
        QSettings s;
        // Bad values are replaced by the default and not clamped to the nearest limit: 500 comes
        // back as 3. The channel number has no plain upper limit either, since 27 is refused here
        // while 999 was taken above.
        s.setValue("Options/Hit margin", 500);
        s.setValue("Options/Event channel number", 27);
        // This number still fits an int, so it is its size that gets it refused and not a failed
        // conversion.
        s.setValue("Options/Bootstrap reps", 268435456);   // beyond what the options take
        // The variable holds 0 from the load before. It must end as 1, so a missing key writes the
        // default and does not keep the value in memory.
        s.remove("Options/Expand-Contract focus");
        CAppSettings::LoadOptions(s);
    }
    EXPECT_EQ(HitMargin, 3);
    EXPECT_EQ(EventChannelNumber, 26);
    EXPECT_EQ(BootstrapReps, 1000);
    EXPECT_EQ(ExpandContractFocus, 1);
}

TEST_F(ShellTest, ExitWritesOptionsThatTheNextStartReads)
{
    HitMargin = 11;
    BootstrapReps = 42;
    // Leaving the program is what saves the options; nothing here calls SaveOptions itself.
    m_Shell.ExitInstance();
    // The variables are overwritten after the exit, so 11 and 42 can come back from the stored
    // settings alone.
    HitMargin = 3;
    BootstrapReps = 1000;
    QSettings s;
    CAppSettings::LoadOptions(s);
    EXPECT_EQ(HitMargin, 11);
    EXPECT_EQ(BootstrapReps, 42);
}

TEST(RecentFileList, KeepsTheTenMostRecentWithoutRepeatsAndRoundTrips)
{
    CTempSettings temp;
    CRecentFileList list(10);
    // Twelve names go into a list of ten: f1 and f2 fall off the end, which leaves f12 at the
    // front and f3 at the back.
    for (int i = 1; i <= 12; ++i) list.Add(QStringLiteral("/data/f%1.smr").arg(i));
    ASSERT_EQ(list.Files().size(), 10);
    EXPECT_EQ(list.Files().front(), QStringLiteral("/data/f12.smr"));
    EXPECT_EQ(list.Files().back(), QStringLiteral("/data/f3.smr"));
    // f5 is already in the full list, so it moves to the front and nothing is dropped.
    list.Add(QStringLiteral("/data/f5.smr"));   // moves up, no repeat
    EXPECT_EQ(list.Files().front(), QStringLiteral("/data/f5.smr"));
    EXPECT_EQ(list.Files().count(QStringLiteral("/data/f5.smr")), 1);
    EXPECT_EQ(list.Files().size(), 10);
    // Names are compared with their case, so F5 is a new entry at the front. The list was full, so
    // its last name, f3, falls off, and f5 is pushed to index 1.
    list.Add(QStringLiteral("/data/F5.smr"));   // another file on this system
    EXPECT_EQ(list.Files().size(), 10);
    EXPECT_EQ(list.Files().at(1), QStringLiteral("/data/f5.smr"));
    {
        QSettings s;
        list.WriteList(s);
        // The stored entries count from 1, and File1 is the most recent.
        EXPECT_EQ(s.value("Recent File List/File1").toString(), QStringLiteral("/data/F5.smr"));
    }
    {
        QSettings s;
        // Ten entries are stored and the third is blanked. Reading goes on past the gap, so nine
        // names come back in their order with no empty one among them.
        s.setValue("Recent File List/File3", QString());   // an empty entry is skipped
        CRecentFileList back(10);
        back.ReadList(s);
        EXPECT_EQ(back.Files().size(), 9);
        EXPECT_EQ(back.Files().front(), QStringLiteral("/data/F5.smr"));
    }
}

TEST(DocManager, TemplatesJoinInTheirOrderAndMatchExtensionsWithoutRegardToCase)
{
    CDocManager m;
    // Classes have to be registered before AddStandardTemplates, which makes templates for the
    // classes it finds by name; the manager without classes at the end of this test gets none.
    // Three classes give four templates here, so a class can serve more than one row of the
    // standard list.
    m.RegisterDocClass<CTestDoc>("CAxonDoc");
    m.RegisterDocClass<CTestDoc>("CFloatDoc");
    m.RegisterDocClass<CTestDoc>("CAcqDoc");   // recording views are missing: only row 20 joins
    m.AddStandardTemplates();
    ASSERT_EQ(m.GetTemplates().size(), 4u);
    EXPECT_STREQ(m.GetTemplates()[0]->GetSpec().extension, ".abf");
    EXPECT_STREQ(m.GetTemplates()[1]->GetSpec().extension, ".flt");
    EXPECT_STREQ(m.GetTemplates()[2]->GetSpec().extension, ".skmr-dat");
    EXPECT_STREQ(m.GetTemplates()[3]->GetSpec().extension, ".skmr-rec");
    EXPECT_EQ(m.FindTemplateByView("CMicAcqView"), nullptr);

    // The result is a plain pointer to a template that the manager keeps, so it is compared with
    // the address held in the list.
    EXPECT_EQ(m.MatchTemplate("/x/Run.SKMR-DAT"), m.GetTemplates()[2].get());
    EXPECT_EQ(m.MatchTemplate("/x/run.Flt"), m.GetTemplates()[1].get());
    // Unknown extensions, and none, go to the first template.
    EXPECT_EQ(m.MatchTemplate("/x/run.xyz"), m.GetTemplates()[0].get());
    EXPECT_EQ(m.MatchTemplate("/x.d/run"), m.GetTemplates()[0].get());

    // File Open lists only what opens.
    const QString filter = m.GetOpenFilter();
    // The filter has an order of its own: the native types come first here, although .abf is the
    // first template and so the one that unknown extensions fall back to.
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All recognised types (*.skmr-dat *.skmr-rec *.abf *.flt);;")));
    EXPECT_TRUE(filter.contains(QStringLiteral("Skelmora native (*.skmr-dat)")));
    EXPECT_TRUE(filter.contains(QStringLiteral("legacy Skelmora (*.flt)")));
    EXPECT_FALSE(filter.contains(QStringLiteral("*.smr")));
    EXPECT_FALSE(filter.contains(QStringLiteral("*.dtb")));

    CDocManager empty;
    empty.AddStandardTemplates();
    EXPECT_TRUE(empty.GetTemplates().empty());
    EXPECT_TRUE(empty.GetOpenFilter().isEmpty());
    // The fallback is the first template, and with no templates there is none: the result is null,
    // which a caller has to expect.
    EXPECT_EQ(empty.MatchTemplate("/x/a.smr"), nullptr);
}

TEST(DocManager, RecordingTemplatesNeedTheirViews)
{
    CDocManager m;
    m.RegisterDocClass<CTestDoc>("CAcqDoc");
    // Registering the view is what lets the second template in; the same document class without it
    // gave a single one in the test above. A bare QWidget will do, because this test opens no
    // document.
    m.RegisterViewClass("CMicAcqView", [](CDocument&, QWidget* parent) { return new QWidget(parent); });
    m.AddStandardTemplates();
    ASSERT_EQ(m.GetTemplates().size(), 2u);
    CDocTemplate* mic = m.FindTemplateByView("CMicAcqView");
    ASSERT_NE(mic, nullptr);
    // Having no extension, this template cannot be found through a file name; it is looked up by
    // the name of its view.
    EXPECT_FALSE(mic->HasExtension());
    EXPECT_EQ(m.MatchTemplate("/x/a.wav"), m.GetTemplates()[0].get());   // never the recording one
}

TEST_F(ShellTest, OpenDocumentFileOpensOneWindowPerFileAndReusesAnOpenOne)
{
    const std::string a = WriteFile(m_Dir, "a.skmr-dat", "alpha");
    const std::string b = WriteFile(m_Dir, "b.ABF", "beta");
    // Both files go in as one list, as names on a command line would. The second has an upper-case
    // extension and must still find its template.
    m_Shell.OpenFiles({QString::fromStdString(a), QString::fromStdString(b)});
    CMainFrame* frame = m_Shell.MainFrame();
    ASSERT_EQ(frame->GetChildFrames().size(), 2);
    CDocument* docA = m_Shell.DocManager().FindDocumentExact(a);
    ASSERT_NE(docA, nullptr);
    EXPECT_EQ(docA->GetPathName(), a);   // the path as given
    EXPECT_EQ(static_cast<CTestDoc*>(docA)->m_Content, "alpha");
    EXPECT_EQ(m_Shell.DocManager().GetTemplateOf(m_Shell.DocManager().FindDocumentExact(b))->GetSpec().resourceId, 135);

    // Opening it again brings its window forward.
    EXPECT_EQ(m_Shell.OpenDocumentFile(a), docA);
    EXPECT_EQ(frame->GetChildFrames().size(), 2);
    EXPECT_EQ(frame->GetActiveDocument(), docA);

    // The recent-file list has both, latest first, and shows them in the File menu.
    ASSERT_GE(m_Shell.RecentFiles().Files().size(), 2);
    // Opening a for the second time brought its window forward but did not move it up in this
    // list, so b, the last file newly opened, is still first.
    EXPECT_EQ(m_Shell.RecentFiles().Files().front().toStdString(), b);
    // The menu keeps one action for each name in the list, so the two sizes have to agree after
    // files are opened.
    EXPECT_EQ(frame->Actions().RecentFileActions().size(), m_Shell.RecentFiles().Files().size());

    // The document menus show while a document window is open.
    EXPECT_TRUE(frame->Actions().FindMenu(QStringLiteral("Transform"))->menuAction()->isVisible());
    EXPECT_TRUE(m_Shell.Commands().Action(ID_FILE_CLOSE)->isVisible());
}

TEST_F(ShellTest, FailedOpensLeaveNoWindowAndTheOthersStillOpen)
{
    const std::string bad = WriteFile(m_Dir, "bad.skmr-dat", "fail");
    const std::string thrown = WriteFile(m_Dir, "thrown.flt", "throw");
    const std::string good = WriteFile(m_Dir, "good.flt", "fine");
    const std::string missing = (fs::path(m_Dir.path().toStdString()) / "missing.flt").string();
    // The good file comes last on purpose: it opens only if none of the three failures before it
    // ends the loop over the names.
    m_Shell.OpenFiles({QString::fromStdString(bad), QString::fromStdString(thrown), QString::fromStdString(missing),
                       QString::fromStdString(good)});
    EXPECT_EQ(m_Shell.DocManager().GetAllDocuments().size(), 1u);
    EXPECT_NE(m_Shell.DocManager().FindDocumentExact(good), nullptr);
    EXPECT_EQ(m_Shell.MainFrame()->GetChildFrames().size(), 1);
    // Three files fail but two messages appear. A reader that just reports failure adds none, a
    // reader that throws has the text of its exception shown, and a missing file is named with its
    // path.
    ASSERT_EQ(m_Host->messages.size(), 2u);
    EXPECT_EQ(m_Host->messages[0].text, "broken test file");
    EXPECT_EQ(m_Host->messages[1].text, "Couldn't open file " + missing);
}

TEST_F(ShellTest, AnUnknownExtensionGoesToTheFirstTemplate)
{
    const std::string odd = WriteFile(m_Dir, "data.xyz", "odd");
    CDocument* doc = m_Shell.OpenDocumentFile(odd);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(m_Shell.DocManager().GetTemplateOf(doc)->GetSpec().resourceId, 955);   // multi-channel data
}

// A fixture whose shell is given a file name at start. The name is added in the constructor
// because GoogleTest runs that before SetUp; the members of the base class, the folder among them,
// already exist by then.
class StartWithFile : public ShellTest {
protected:
    StartWithFile()
    {
        m_Path = WriteFile(m_Dir, "start.skmr-dat", "from the command line");
        m_StartFiles << QString::fromStdString(m_Path);
    }
    std::string m_Path;
};

TEST_F(StartWithFile, AFileNamedAtStartOpens)
{
    ASSERT_EQ(m_Shell.DocManager().GetAllDocuments().size(), 1u);
    EXPECT_EQ(m_Shell.DocManager().GetAllDocuments().front()->GetPathName(), m_Path);
}

TEST_F(ShellTest, DocumentFactoryFindsOpenDocumentsAndMakesQuietTemporaryOnes)
{
    const std::string open = WriteFile(m_Dir, "open.skmr-dat", "open");
    const std::string other = WriteFile(m_Dir, "other.abf", "other");
    CDocument* user = m_Shell.OpenDocumentFile(open);
    ASSERT_NE(user, nullptr);
    CDocFactory& f = m_Shell.Factory();

    // Starts as true so that the false expected below must have been written by the factory.
    bool opened = true;
    EXPECT_EQ(f.FindOrCreateDocument(open, &opened), user);
    EXPECT_FALSE(opened);
    EXPECT_EQ(f.FindOpenDocument(open), user);
    // The whole path has to match; one more character at the end and the document is not found.
    EXPECT_EQ(f.FindOpenDocument(open + "x"), nullptr);

    // Both flags are cleared so that the 1s the reader sees must come from the factory, and the 0s
    // afterwards show that it put the old values back.
    QuietOpen = 0;
    GapsNoticeSuppressed = 0;
    CDocument* temp = f.FindOrCreateDocument(other, &opened);
    ASSERT_NE(temp, nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(CTestDoc::s_QuietOpenSeen, 1);   // the reader opened quietly
    EXPECT_EQ(CTestDoc::s_GapsSeen, 1);
    EXPECT_EQ(QuietOpen, 0);                   // and the flags are back
    EXPECT_EQ(GapsNoticeSuppressed, 0);
    EXPECT_TRUE(f.IsTempDocument(temp));
    EXPECT_EQ(m_Shell.MainFrame()->GetChildFrames().size(), 1);   // no window for it
    EXPECT_EQ(f.FindOpenDocument(other), nullptr);                 // the user does not have it open

    // The factory closes only what it opened as temporary. A caller may therefore hand back
    // whatever FindOrCreateDocument returned, without first asking whether it was the user's own.
    f.CloseTempDocument(user);   // the user's document stays
    EXPECT_TRUE(m_Shell.DocManager().HoldsDocument(user));
    f.CloseTempDocument(temp);
    EXPECT_FALSE(f.IsTempDocument(temp));
    EXPECT_EQ(CTestDoc::s_Closed, 1);
}

TEST_F(ShellTest, DocumentFactoryRefusesUnknownTypesAndFailedOpensAndRestoresFlagsOnThrow)
{
    // One file to write and ask the factory for: the extension in its name decides whether the
    // factory knows the type, and its content tells the test reader how to behave.
    struct SCase {
        const char* name;
        const char* content;
        const char* message;   // null: none from the factory
    };
    std::vector<SCase> cases = {
        {"a.txt", "text", "Unrecognised file type: abandoning"},   // a template but no factory entry
        {"a.smrx", "x", "Unrecognised file type: abandoning"},
        {"a.MCD", "fail", nullptr},   // known, but the open fails
    };
    // An extension of the factory's list whose reader is not in the program, while there is one
    // (readers join over time).
    std::string missingReader = "a";
    // Looks for the first extension in the factory's table whose document class is not registered.
    // When all of them are registered no case is added, and the three fixed ones still run.
    for (const CDocFactory::SEntry& e : CDocFactory::ExtensionTable())
        if (!m_Shell.DocManager().FindDocClass(e.docClass)) {
            missingReader += e.extension;
            // The case keeps a bare pointer into missingReader, so that string is declared outside
            // the loop and must not change after this line. Leaving the loop at the first match
            // sees to that.
            cases.push_back({missingReader.c_str(), "x", "Unrecognised file type: abandoning"});
            break;
        }
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded messages are cleared for each case, so the count below belongs to this file
        // alone.
        m_Host->messages.clear();
        QuietOpen = 0;
        GapsNoticeSuppressed = 0;
        bool opened = true;
        // The file is really written first, so a null result comes from its type or its reader and
        // not from a missing file.
        EXPECT_EQ(m_Shell.Factory().FindOrCreateDocument(WriteFile(m_Dir, c.name, c.content), &opened), nullptr);
        EXPECT_FALSE(opened);
        if (c.message) {
            ASSERT_EQ(m_Host->messages.size(), 1u);
            EXPECT_EQ(m_Host->messages[0].text, c.message);
        } else {
            EXPECT_TRUE(m_Host->messages.empty());
        }
        EXPECT_EQ(QuietOpen, 0);
        EXPECT_EQ(GapsNoticeSuppressed, 0);
    }
    QuietOpen = 0;
    // The two flags get different values, so the check after the throw tells restoring the earlier
    // values from merely setting both to 0.
    GapsNoticeSuppressed = 1;
    // The exception goes through the factory to the caller, and the flags must be back by the time
    // it arrives. The second argument is optional and left out here.
    EXPECT_THROW(m_Shell.Factory().FindOrCreateDocument(WriteFile(m_Dir, "t.csv", "throw")), std::runtime_error);
    EXPECT_EQ(QuietOpen, 0);
    EXPECT_EQ(GapsNoticeSuppressed, 1);
}

TEST_F(ShellTest, RewriteReplacesTheFileAfterTheSaveReturnsAndReopensIt)
{
    const std::string path = WriteFile(m_Dir, "rec.skmr-dat", "old");
    const std::string temp = WriteFile(m_Dir, "dat1A2B.tmp", "new");
    CDocument* doc = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(false);
    // The second argument is the file to be replaced and the third the file that holds the new
    // content. The call only queues the work, because the document is still in use by the save
    // that asked for it.
    DocShell().PostRewriteFile(doc, path, temp);
    EXPECT_EQ(ReadLine(path), "old");   // posted: nothing happens until the save has returned

    // A value the flag never has in these tests, so the 1 found below proves that a reader ran
    // again and did so quietly.
    CTestDoc::s_QuietOpenSeen = -1;
    QCoreApplication::processEvents();
    // processEvents does not carry out deleteLater requests when no event loop is running, so
    // these deletions are sent by hand before the results are looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ReadLine(path), "new");
    // The temporary file is moved into the place of the old one, so nothing is left under its own
    // name.
    EXPECT_FALSE(fs::exists(temp));
    CDocument* reopened = m_Shell.DocManager().FindDocumentExact(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(static_cast<CTestDoc*>(reopened)->m_Content, "new");
    EXPECT_EQ(CTestDoc::s_QuietOpenSeen, 1);
    EXPECT_EQ(QuietOpen, 0);
    // One window in all: the old document's window is gone and the reopened document has its own.
    EXPECT_EQ(m_Shell.MainFrame()->GetChildFrames().size(), 1);
    EXPECT_TRUE(m_Host->messages.empty());
}

TEST_F(ShellTest, RewriteThatCannotRenameKeepsTheOriginal)
{
    const std::string path = WriteFile(m_Dir, "keep.skmr-dat", "original");
    // Only the path is made up, so the replacement fails for want of a source file, and the
    // original has to survive the attempt.
    const std::string temp = (fs::path(m_Dir.path().toStdString()) / "gone.tmp").string();   // never written
    CDocument* doc = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    DocShell().PostRewriteFile(doc, path, temp);
    // From here on doc may no longer be used: the rewrite closes the document and opens the file
    // afresh even when the replacement fails, which is why the last check looks it up by path.
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadLine(path), "original");
    ASSERT_EQ(m_Host->messages.size(), 1u);
    EXPECT_EQ(m_Host->messages[0].text,
              "File re-write failed for some reason. Keeping original. Please inform the author of circumstances.");
    EXPECT_NE(m_Shell.DocManager().FindDocumentExact(path), nullptr);   // reopened unchanged
}

TEST_F(ShellTest, RewriteOfANonNativeExtensionAbortsAndLeavesBothFilesAndTheDocumentOpen)
{
    // The file opens, since templates match extensions without regard to case, but the rewrite
    // refuses this upper-case extension. That a file can be opened does not mean it can be
    // rewritten.
    const std::string path = WriteFile(m_Dir, "caps.FLT", "old");
    const std::string temp = WriteFile(m_Dir, "dat9.tmp", "new");
    CDocument* doc = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    DocShell().PostRewriteFile(doc, path, temp);
    QCoreApplication::processEvents();
    ASSERT_EQ(m_Host->messages.size(), 1u);
    EXPECT_EQ(m_Host->messages[0].text,
              "ABORTING: program attempting to delete non-FLT or non- skmr-dat file - this should not happen. Alert author");
    EXPECT_EQ(ReadLine(path), "old");
    EXPECT_EQ(ReadLine(temp), "new");
    // Refused before anything closes: the document stays open as it was.
    EXPECT_EQ(m_Shell.DocManager().FindDocumentExact(path), doc);
}

TEST_F(ShellTest, RewriteAfterTheDocumentClosedStillReplacesButDoesNotReopen)
{
    const std::string path = WriteFile(m_Dir, "gone.skmr-dat", "old");
    const std::string temp = WriteFile(m_Dir, "dat3.tmp", "new");
    CDocument* doc = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    DocShell().PostRewriteFile(doc, path, temp);
    // The queued request outlives the document. It must still put the new file in place, but with
    // the document gone there is nothing to reopen. doc is not to be used after this line.
    m_Shell.CloseDocument(doc);   // closes before the message arrives
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A second round picks up whatever the deletions just above have queued in their turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadLine(path), "new");
    EXPECT_TRUE(m_Shell.DocManager().GetAllDocuments().empty());
}

TEST_F(ShellTest, DroppedFilesOpenAndASettingsFileNeedsAnOpenDataDocument)
{
    const std::string cfg = WriteFile(m_Dir, "filter.skmr-cfg", "cfg");
    const std::string data = WriteFile(m_Dir, "d.skmr-dat", "d");
    // The settings file is refused because no data document is open at the time of the drop; the
    // data file dropped along with it does not count.
    m_Shell.OnDropFiles({QString::fromStdString(cfg), QString::fromStdString(data)});
    ASSERT_EQ(m_Host->messages.size(), 1u);
    EXPECT_EQ(m_Host->messages[0].text,
              "You can only load a configuration file (.skmr-cfg or .skmr-batch) when a data file is already open.");
    EXPECT_TRUE(m_Shell.DocManager().GetAllDocuments().empty());   // the data file went with it

    m_Shell.OnDropFiles({QString::fromStdString(data), QString::fromStdString(WriteFile(m_Dir, "e.abf", "e"))});
    EXPECT_EQ(m_Shell.DocManager().GetAllDocuments().size(), 2u);
}

TEST_F(ShellTest, ClosingAModifiedDocumentAsksAndCancelKeepsIt)
{
    CDocument* doc = m_Shell.OpenDocumentFile(WriteFile(m_Dir, "m.skmr-dat", "m"));
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    // The scripted host gives this answer to the question about saving. Cancel makes
    // CanCloseAllDocuments return false, and the document stays open and modified.
    m_Host->answers = {IDCANCEL};
    EXPECT_FALSE(m_Shell.CanCloseAllDocuments());
    EXPECT_EQ(m_Host->messages.size(), 1u);
    // The document is still modified, so closing it asks once more, and No lets it close without
    // saving.
    m_Host->answers = {IDNO};
    m_Shell.Commands().UpdateAll();
    m_Shell.Commands().Execute(ID_FILE_CLOSE);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_Shell.DocManager().GetAllDocuments().empty());
    // A count of 1 also shows that the cancelled attempt before closed nothing.
    EXPECT_EQ(CTestDoc::s_Closed, 1);
}

// A worker (sorting, acquisition, a long analysis) may ask for a progress window: the window is made,
// updated and destroyed on the window's thread, and the worker sees Cancel through it.
TEST_F(ShellTest, AProgressWindowAskedForByAWorkerLivesOnTheWindowsThread)
{
    m_Host.reset();   // the program's own host
    // The two threads take turns through this number: at 0 the worker is starting, at 1 it has its
    // window and waits, at 2 the test has looked at the window and the worker may go on, at 3 the
    // worker has given the window up. The worker sets 1 and 3, the test sets 2.
    std::atomic<int> stage{0};
    // Starts as true, so the false expected at the end must have been read through the progress
    // window.
    std::atomic<bool> cancelled{true};
    std::thread worker([&] {
        auto progress = Host().BeginProgress("Worker at work", true);
        progress->SetRange(0, 10);
        progress->SetPos(5);
        cancelled = progress->Cancelled();
        stage = 1;
        while (stage == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Given up on the worker's thread, although the window itself must be destroyed on its
        // own, so the test goes on handling events until stage is 3.
        progress.reset();
        stage = 3;
    });
    // One clock serves both waiting loops: the second has what the first left of the ten seconds.
    QElapsedTimer clock;
    clock.start();
    while (stage == 0 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QList<CInterruptProg*> shown = m_Shell.MainFrame()->findChildren<CInterruptProg*>();
    // The size is tested first because front must not be called on an empty list. The result is
    // kept and checked after the join: a failed ASSERT here would leave the test with the thread
    // still joinable, and the destructor of std::thread then ends the whole program.
    const bool onWindowsThread = shown.size() == 1 && shown.front()->thread() == QCoreApplication::instance()->thread();
    stage = 2;
    while (stage == 2 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Joining any earlier would stop this thread from handling events while the worker still needs
    // it for the window.
    worker.join();
    EXPECT_TRUE(onWindowsThread);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(stage, 3);
    EXPECT_TRUE(m_Shell.MainFrame()->findChildren<CInterruptProg*>().isEmpty());   // gone with the work
}
