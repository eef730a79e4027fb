// The automatic save modes on the chooser's simulated board: "Auto save, no append" with a timer
// series writes each episode under the next number; "Auto save + append" with an automatically
// re-armed external trigger writes every triggered sweep into one file; each file read back sample
// for sample against the board's own values. A save into a folder that cannot be written keeps the
// recording, says why, ends the series, and the recording then saves elsewhere.
#include "SimBoardChooserFixture.h"

#include <QFile>
#include <cerrno>
#include <cstring>

#include "acquisition/AcqPropPageRecGen.h"
#include "app/QtHost.h"
#include "doc/EventChan.h"

namespace {

// The A/D run of the simulated board (after run `after`) whose codes the frames [from, from + count)
// of rec are, channel by channel, from the run's first frame on; 0 when none of the next 20 is.
std::uint64_t AutoSaveRunOf(CAcqDoc& rec, int from, int count, std::uint64_t after)
{
    CSimBoardLib& board = DTSimBoard();
    for (std::uint64_t run = after + 1; run <= after + 20; ++run) {
        bool same = true;
        for (int ch = 0; ch < rec.GetNumTraces() && same; ++ch) {
            std::vector<float> got(std::size_t(count), 0.0f);
            rec.ReadSamples(ch, from, count, got.data());
            for (int f = 0; f < count && same; ++f)
                same = got[std::size_t(f)] == ChooserMillivolts(board.DemoSineCodeOfRun(ch, std::uint64_t(f), run));
        }
        if (same) return run;
    }
    return 0;
}

// Messages are recorded and answered; the open documents are the program's (an append series
// finds its file among them).
class CAutoSaveHost : public CScriptedHost {
public:
    explicit CAutoSaveHost(IHost& program) : m_Program(program) {}
    CDataDoc* FindOpenDocument(const std::string& path) override { return m_Program.FindOpenDocument(path); }

private:
    IHost& m_Program;
};

}   // namespace

class SimBoardAutoSaveTest : public SimBoardChooserTest {
protected:
    void SetUp() override
    {
        SimBoardChooserTest::SetUp();
        m_Host.reset();
        m_Host = std::make_unique<CAutoSaveHost>(*m_Shell.QtHost());
    }
    // The board window with channels 1 and 2 at 10 kHz, sweeps of 0.2 s (2,001 frames), and the
    // save mode chosen on the Acquisition page, its automatic name set to base in the test's folder.
    CDTGenAcqView* OpenAutoSaving(int saveMode, const std::string& base)
    {
        CDTGenAcqView* view = OpenBoard(2, 0.2);
        if (!view) return nullptr;
        view->GetSheetBar()->SetActivePage(view->GetRecGenPage());
        m_Host->fileChoices.push_back({base});
        view->GetRecGenPage()->m_pSave[std::size_t(saveMode)]->click();
        return view;
    }
    // The trigger mode chosen on the Trigger page, which stays shown.
    static void ChooseTrigger(CDTGenAcqView* view, int mode)
    {
        view->GetSheetBar()->SetActivePage(view->GetTrigPage());
        view->GetTrigPage()->m_pMode[std::size_t(mode)]->click();
    }
    // A timer series of count episodes 1 s apart, typed on the Trigger page.
    static void ChooseSeries(CDTGenAcqView* view, int count)
    {
        ChooseTrigger(view, 1);
        view->GetTrigPage()->m_pInterval->setText(QStringLiteral("1"));
        view->GetTrigPage()->m_pCount->setText(QString::number(count));
    }
    static constexpr int kSweep = 2001;
};

// Timer series of 3 episodes in "Auto save, no append" from rat0001: rat0001, rat0002 and rat0003
// hold one episode each, 2,001 frames of both channels, each the board's codes of its own A/D run,
// the runs one after another; the page then names rat0004 and the window keeps nothing unsaved.
TEST_F(SimBoardAutoSaveTest, AutoSaveModeThreeWritesEachEpisodeUnderTheNextName)
{
    CDTGenAcqView* view = OpenAutoSaving(3, Path("rat0001.skmr-rec"));
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    ASSERT_EQ(doc.m_nSaveMode, 3);
    EXPECT_EQ(view->GetRecGenPage()->m_pAutoName->text(), QStringLiteral("rat0001.skmr-rec"));
    ChooseSeries(view, 3);
    const std::size_t shown = m_Host->messages.size();
    const std::uint64_t runsBefore = DTSimBoard().GetADStarts();

    Click(view, CAcqGenDlgBar::IDC_START);
    ASSERT_EQ(g_eAcqState, eAcqWaitNext) << m_Host->LastMessage();
    ASSERT_TRUE(PumpFor([view] { return view->GetEpisodesDone() == 3 && g_eAcqState == eAcqIdle; }, 20.0))
        << m_Host->LastMessage();
    EXPECT_EQ(m_Host->messages.size(), shown) << m_Host->LastMessage();
    EXPECT_FALSE(view->GetSeriesTimer()->isActive());
    EXPECT_EQ(doc.m_nEpisodeCount, 3);

    std::uint64_t lastRun = runsBefore;
    for (const char* name : {"rat0001.skmr-rec", "rat0002.skmr-rec", "rat0003.skmr-rec"}) {
        SCOPED_TRACE(name);
        // Each saved file opened in a window of its own (auto-load).
        auto* rec = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(Path(name)));
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(rec->GetNumTraces(), 2);
        ASSERT_EQ(rec->GetNumSamples(0), kSweep);
        const std::uint64_t run = AutoSaveRunOf(*rec, 0, kSweep, lastRun);
        EXPECT_GT(run, lastRun) << "not the board's values of a later run";
        lastRun = run;
    }
    EXPECT_EQ(lastRun, runsBefore + 3);
    EXPECT_FALSE(std::filesystem::exists(Path("rat0004.skmr-rec")));
    EXPECT_EQ(view->GetRecGenPage()->m_pAutoName->text(), QStringLiteral("rat0004.skmr-rec"));
    EXPECT_FALSE(doc.HasFramesToSave());
    EXPECT_FALSE(doc.HoldsUnsavedData());
}

// "Auto save + append" with the external trigger re-armed automatically: the board's trigger (every
// 2 s) starts 3 sweeps; the first is saved as trig0001 and the next two are appended to it: one
// file of 6,003 frames with episode marks at 0, 2,001 and 4,002, each sweep the board's codes of its
// own run. The bar counts the sweeps; Disarm, then Done ends the series and gives the pages back,
// with nothing marked unsaved.
TEST_F(SimBoardAutoSaveTest, AutoSaveModeTwoAppendsEveryTriggeredSweepToOneFile)
{
    CDTGenAcqView* view = OpenAutoSaving(2, Path("trig0001.skmr-rec"));
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    ASSERT_EQ(doc.m_nSaveMode, 2);
    ChooseTrigger(view, 2);
    view->GetTrigPage()->m_pAutoRearm->click();
    ASSERT_EQ(doc.m_nTrigMode, 2);
    ASSERT_EQ(doc.m_bAutoRearm, 1);
    const std::size_t shown = m_Host->messages.size();
    const std::uint64_t runsBefore = DTSimBoard().GetADStarts();

    Click(view, CAcqGenDlgBar::IDC_ARM);
    ASSERT_EQ(g_eAcqState, eAcqArmed) << m_Host->LastMessage();
    ASSERT_TRUE(PumpFor([&doc] { return doc.m_nAppendCount == 3 && g_eAcqState == eAcqArmed; }, 15.0))
        << m_Host->LastMessage();
    EXPECT_EQ(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_MSG)->property("text").toString(),
              QStringLiteral("n sweep: 3"));
    EXPECT_EQ(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_SAVE)->property("text").toString(),
              QStringLiteral("Append"));
    EXPECT_FALSE(view->GetRecGenPage()->m_pSave[0]->isEnabled());   // the series' set-up stays
    Click(view, CAcqGenDlgBar::IDC_ARM);                            // Disarm
    ASSERT_EQ(g_eAcqState, eAcqIdle);
    Click(view, CAcqGenDlgBar::IDC_DONE);
    EXPECT_EQ(doc.m_nAppendCount, 0);
    EXPECT_EQ(doc.m_pAppendDoc, nullptr);
    // Every sweep is in the file: the Window menu lists the recording window without its "*".
    Pump(5);
    EXPECT_FALSE(doc.IsModified());
    CChildFrame* frame = m_Shell.MainFrame()->GetChildFrames(&doc).value(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("DT data acquisition"));
    EXPECT_EQ(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_SAVE)->property("text").toString(), QStringLiteral("Save"));
    EXPECT_TRUE(view->GetRecGenPage()->m_pSave[0]->isEnabled());
    EXPECT_EQ(m_Host->messages.size(), shown) << m_Host->LastMessage();

    // The file on disk, read afresh.
    EXPECT_FALSE(std::filesystem::exists(Path("trig0002.skmr-rec")));
    CAcqDoc rec;
    QuietOpen = 1;
    ASSERT_TRUE(rec.OnOpenDocument(Path("trig0001.skmr-rec"))) << m_Host->LastMessage();
    QuietOpen = 0;
    ASSERT_EQ(rec.GetNumTraces(), 2);
    ASSERT_EQ(rec.GetNumSamples(0), 3 * kSweep);
    const CEventChan* marks = rec.GetEventChan(0);
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->GetNumEvents(), 3);
    std::uint64_t lastRun = runsBefore;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(rec.GetEvent(0, k)->GetStart(), k * kSweep);
        const std::uint64_t run = AutoSaveRunOf(rec, k * kSweep, kSweep, lastRun);
        EXPECT_GT(run, lastRun) << "not the board's values of a later run";
        lastRun = run;
    }
    // Each mark says when its sweep's recording began: whole seconds since the first (label) and
    // the same in ms (value). The third was armed after two triggers 2 s apart, so 2 s or more.
    int lastSeconds = 0;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const CEventSK* mark = rec.GetEvent(0, k);
        const int seconds = std::stoi(mark->GetLabel());
        EXPECT_FLOAT_EQ(mark->GetValue(), float(seconds) * 1000.0f);
        EXPECT_GE(seconds, lastSeconds);
        lastSeconds = seconds;
    }
    EXPECT_EQ(rec.GetEvent(0, 0)->GetLabel(), "0");
    EXPECT_GE(lastSeconds, 2);
}

// The automatic name lies under a regular file, which no one (root neither) can make a folder of:
// the first episode of a series of 3 cannot be saved. The message gives the system's reason, the
// series ends, and the window keeps the episode (the board's codes) for saving; named anew on the
// page, File > Save writes it.
TEST_F(SimBoardAutoSaveTest, AutoSaveIntoAFolderThatCannotBeWrittenKeepsTheRecording)
{
    {
        QFile plain(QString::fromStdString(Path("plain.txt")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const std::string unwritable = Path("plain.txt/rec0001.skmr-rec");
    CDTGenAcqView* view = OpenAutoSaving(3, unwritable);
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    ASSERT_EQ(doc.m_nSaveMode, 3);
    ChooseSeries(view, 3);
    const std::size_t shown = m_Host->messages.size();
    const std::uint64_t runsBefore = DTSimBoard().GetADStarts();

    Click(view, CAcqGenDlgBar::IDC_START);
    ASSERT_TRUE(PumpFor([this, shown] { return m_Host->messages.size() > shown && g_eAcqState == eAcqIdle; }, 10.0));
    Pump(50);
    ASSERT_EQ(m_Host->messages.size(), shown + 1) << m_Host->LastMessage();
    const std::string said = m_Host->LastMessage();
    EXPECT_EQ(said.rfind("Couldn't open Save file. Abandoning\n", 0), 0u) << said;
    EXPECT_NE(said.find(std::strerror(ENOTDIR)), std::string::npos) << said;
    EXPECT_EQ(view->GetEpisodesDone(), 0);
    EXPECT_FALSE(view->GetSeriesTimer()->isActive());
    EXPECT_EQ(g_eAcqState, eAcqIdle);

    ASSERT_EQ(doc.GetNumSamples(0), kSweep);
    EXPECT_TRUE(doc.HoldsUnsavedData());
    EXPECT_EQ(AutoSaveRunOf(doc, 0, kSweep, runsBefore), runsBefore + 1);
    QAction* save = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Save")});
    ASSERT_NE(save, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(save->isEnabled());

    // Named anew, in a folder that can be written: File > Save writes the kept episode.
    view->GetSheetBar()->SetActivePage(view->GetRecGenPage());
    ASSERT_TRUE(view->GetRecGenPage()->m_pSetName->isEnabled());
    m_Host->fileChoices.push_back({Path("kept0001.skmr-rec")});
    view->GetRecGenPage()->m_pSetName->click();
    m_Shell.Commands().UpdateAll();
    save->trigger();
    Pump(20);
    CAcqDoc rec;
    QuietOpen = 1;
    ASSERT_TRUE(rec.OnOpenDocument(Path("kept0001.skmr-rec"))) << m_Host->LastMessage();
    QuietOpen = 0;
    ASSERT_EQ(rec.GetNumSamples(0), kSweep);
    EXPECT_EQ(AutoSaveRunOf(rec, 0, kSweep, runsBefore), runsBefore + 1);
    EXPECT_FALSE(doc.HoldsUnsavedData());
}

// "Manual save + append" with "Show latest epi" (on by default): the second recording, appended to
// the saved file, is what that file's window shows: its episode mark at 2,001 frames (200.1 ms at
// 0.1 ms) is the window's start.
TEST_F(SimBoardAutoSaveTest, AppendedRecordingIsShownInTheFileWindow)
{
    CDTGenAcqView* view = OpenBoard(2, 0.2);
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    view->GetSheetBar()->SetActivePage(view->GetRecGenPage());
    view->GetRecGenPage()->m_pSave[1]->click();
    ASSERT_EQ(doc.m_nSaveMode, 1);
    ASSERT_EQ(doc.m_bShowLatestEpisode, 1);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        Click(view, CAcqGenDlgBar::IDC_START);
        ASSERT_TRUE(PumpFor([] { return g_eAcqState == eAcqIdle; })) << m_Host->LastMessage();
        ASSERT_EQ(doc.GetNumSamples(0), kSweep);
        if (k == 0) {
            m_Host->fileChoices.push_back({Path("series.skmr-rec")});
            WhenShown<CFileComment>([](CFileComment* d) { d->accept(); });
        }
        Click(view, CAcqGenDlgBar::IDC_SAVE);
        ASSERT_EQ(doc.m_nAppendCount, k + 1) << m_Host->LastMessage();
    }
    auto* rec = dynamic_cast<CAcqDoc*>(m_Shell.DocManager().FindDocumentExact(Path("series.skmr-rec")));
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->GetNumSamples(0), 2 * kSweep);
    ASSERT_EQ(rec->GetEventStart(0, 1), kSweep);
    CSkelmora* shown = ViewOf(rec);
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->GetStartTime(), kSweep * 0.1, 1e-9);
}
