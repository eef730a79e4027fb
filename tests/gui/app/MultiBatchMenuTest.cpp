// Batch > Multi-process batch over recordings of three formats, equal to the same operations run one
// at a time through their own menu items; File > Load config file with a batch file: the batch dialog
// opens with its list, and a file that is not a batch file or is cut short is refused with a message
// naming the problem; a settings file too short to name its dialog shows the archive's read error.
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "app/BatchBaseSettings.h"
#include "app/FileUtils.h"
#include "app/Globals.h"
#include "app/MultiBatch.h"
#include "doc/EventChan.h"
#include "doc/EventSK.h"
#include "events/detect/EventThreshold.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/edit/EventLogicSettings.h"
#include "filters/GenSmoothSettings.h"
#include "kit/BatchBaseDlg.h"
#include "kit/EditEnter.h"
#include "platform/Document.h"
#include "registry/MultiBatch.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/TransformShellFixture.h"
#include "transforms/AvgTraces.h"
#include "transforms/TransformRunner.h"

namespace {

namespace fs = std::filesystem;

class MultiBatchMenuTest : public TransformShellTest {
protected:
    void SetUp() override
    {
        TransformShellTest::SetUp();
        m_Root = fs::path(m_Dir.path().toStdString());
        // The operations' settings files: a moving average (20 ms) of trace 1 in place, a threshold at mean
        // + 2 SD of the whole of trace 1 into channel c, and NOT of c into d.
        CGenSmoothSettings smooth;
        smooth.m_HalfWindowTime = 20.0f;   // ms: at least a sample interval of each recording
        smooth.m_Iterations = 2;
        smooth.m_AddMode = 0;
        smooth.m_WriteNewFile = 0;
        StoreSettingsFile(smooth, m_Smooth = (m_Root / "smooth.skmr-cfg").string());
        CEventThresholdSettings threshold;
        threshold.m_DestChan = 2;
        threshold.m_ParentTrace = 0;
        threshold.m_nThreshSource = CEventThresholdSettings::kMeanSD;
        threshold.m_nStatsSource = CEventThresholdSettings::kStatsWholeFile;
        threshold.m_fMultOn = 2.0f;
        threshold.m_fMultOff = 2.0f;
        StoreSettingsFile(threshold, m_Threshold = (m_Root / "threshold.skmr-cfg").string());
        CEventLogicSettings invert(CEventLogicSettings::kNot);
        invert.m_SourceChan = 2;
        invert.m_DestChan = 3;
        StoreSettingsFile(invert, m_Invert = (m_Root / "invert.skmr-cfg").string());
    }
    void Trigger(int id)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = m_Shell.Commands().Action(id);
        ASSERT_TRUE(a && a->isEnabled()) << id;
        a->trigger();
        QApplication::processEvents();
    }
    // Triggers command id with its dialog filled from the settings file config (as File > Load config
    // file fills it).
    void TriggerConfigured(int id, const std::string& config)
    {
        PendingConfigPath = config;
        Trigger(id);
        PendingConfigPath.clear();
    }
    fs::path m_Root;
    std::string m_Smooth, m_Threshold, m_Invert;
};

// Presses OK on the next modal dialog other than outer once it shows (Cancel when OK leaves it open,
// so that a refused entry cannot hang the test); *seen counts the dialogs met. A message box met
// first (a notice of a view that opens) is answered with OK and its text kept in g_MenuBatchNotices.
std::vector<std::string> g_MenuBatchNotices;
void AcceptNextModalOver(QWidget* outer, int* seen)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    ++modal_answers::Waiting();
    modal_answers::WaitingTimers().emplace_back(timer);
    QObject::connect(timer, &QTimer::timeout, [timer, outer, seen] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || dlg == outer) return;
        if (auto* box = qobject_cast<QMessageBox*>(dlg)) {
            g_MenuBatchNotices.push_back(box->text().toStdString());
            box->accept();
            return;
        }
        timer->stop();
        timer->deleteLater();
        --modal_answers::Waiting();
        ++*seen;
        dlg->accept();
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open after OK";
            dlg->reject();
        }
    });
    timer->start();
}

// Fails and closes any modal window left open for more than 20 s, so that an unanswered one cannot
// hang the test.
class CModalWatchdog {
public:
    CModalWatchdog()
    {
        m_Timer.setInterval(250);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w != m_Seen) {
                m_Seen = w;
                m_Since.restart();
                return;
            }
            if (!w || m_Since.elapsed() < 20000) return;
            ADD_FAILURE() << "a modal window was left open: " << w->metaObject()->className() << " \""
                          << w->windowTitle().toStdString() << "\"";
            if (auto* dlg = qobject_cast<QDialog*>(w))
                dlg->reject();
            else
                w->close();
        });
        m_Since.start();
        m_Timer.start();
    }

private:
    QTimer m_Timer;
    QPointer<QWidget> m_Seen;
    QElapsedTimer m_Since;
};

const char* const kMenuBatchFixtures[] = {"abf/2020_06_16_0001.abf", "smr/motor_units.smr", "edf/short_psg.edf"};

TEST_F(MultiBatchMenuTest, ADamagedBatchFileIsRefusedNamingTheProblem)
{
    // A settings file where a batch file belongs, and a batch file cut short.
    const std::string notBatch = (m_Root / "smooth-as.skmr-batch").string();
    fs::copy_file(m_Smooth, notBatch);
    CMultiBatchSettingsList list;
    ASSERT_TRUE(LoadSettingsFile(*(list.Begin("CGenSmooth")), m_Smooth));
    list.Commit();
    const std::string whole = (m_Root / "whole.skmr-batch").string();
    StoreMultiBatchFile(list.Entries(), whole);
    const std::string cut = (m_Root / "cut.skmr-batch").string();
    {
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 5);
    }
    for (const std::string& path : {notBatch, cut}) {
        m_Forward->messages.clear();
        bool seen = false;
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<CMultiBatch*>(w);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->m_pList->count(), 0);
            seen = true;
            dlg->reject();
        });
        m_Forward->fileChoices.push_back({path});
        Trigger(ID_FILE_LOAD_CONFIG);
        EXPECT_TRUE(seen);
        ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
        const std::string text = m_Forward->messages[0].text;
        if (path == notBatch)
            EXPECT_EQ(text, kNotMultiBatchText);
        else
            EXPECT_NE(text.find("cut.skmr-batch"), std::string::npos) << text;
    }
}

// A settings file of two bytes, too short to hold the class name it begins with: the archive's read
// error is shown, naming the file, and no dialog opens.
TEST_F(MultiBatchMenuTest, ASettingsFileTooShortForItsClassNameShowsTheReadError)
{
    // A name of 5 characters with 1 of them there; a name's length mark cut short.
    for (const std::string& bytes : {std::string{'\x05', 'C'}, std::string{'\xFF', '\xFE'}}) {
        const std::string tiny = (m_Root / "tiny.skmr-cfg").string();
        std::ofstream(tiny, std::ios::binary) << bytes;
        ASSERT_EQ(fs::file_size(tiny), 2u);
        m_Forward->messages.clear();
        m_Forward->fileChoices.push_back({tiny});
        Trigger(ID_FILE_LOAD_CONFIG);
        ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
        EXPECT_NE(m_Forward->messages[0].text.find("\"" + tiny + "\""), std::string::npos) << Messages();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(MultiBatchMenuTest, ThreeOperationsEqualThemRunOneAtATimeThroughTheirMenus)
{
    SKM_REQUIRE_FIXTURES();
    CModalWatchdog watchdog;
    fs::create_directories(m_Root / "batch");
    fs::create_directories(m_Root / "single");
    auto copyFixture = [](const char* name, const fs::path& folder) {
        const fs::path copy = folder / fs::path(name).filename();
        fs::copy_file(fs::path(skmtest::FixturesDir()) / name, copy);
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
        return copy.string();
    };

    // Batch > Multi-process batch: the three settings files dropped on the dialog, each entry's own
    // dialog confirmed, "Do Batch" over the three recordings (several files at once where the
    // machine has the cores).
    std::vector<std::string> batchPaths;
    for (const char* f : kMenuBatchFixtures) batchPaths.push_back(copyFixture(f, m_Root / "batch"));
    m_Forward->fileChoices.push_back(batchPaths);
    int entryDialogs = 0;
    bool batchShown = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CMultiBatch*>(w);
        if (!dlg) {
            ADD_FAILURE() << "not the batch dialog";
            if (auto* other = qobject_cast<QDialog*>(w)) other->reject();
            return;
        }
        batchShown = true;
        for (const std::string& config : {m_Smooth, m_Threshold, m_Invert}) {
            AcceptNextModalOver(dlg, &entryDialogs);
            dlg->OnDropFiles({config});
        }
        EXPECT_EQ(dlg->m_pList->count(), 3);
        dlg->accept();
    });
    Trigger(ID_BATCH_MULTI_PROCESS);
    ASSERT_TRUE(batchShown);
    EXPECT_EQ(entryDialogs, 3);
    // The batch ends with its report: what it wrote and in which folder, nothing failed.
    ASSERT_EQ(m_Forward->messages.size(), 1u) << Messages();
    EXPECT_EQ(m_Forward->messages[0].caption, kMultiBatchTitle);
    std::string written;
    for (const char* f : kMenuBatchFixtures) written += "\t" + fs::path(f).stem().string() + "_tr.skmr-dat\r\n";
    EXPECT_EQ(m_Forward->messages[0].text, "Multi-process batch of 3 files: 3 written, 0 failed.\r\n\r\nWritten in " +
                                               (m_Root / "batch").string() + ":\r\n" + written);
    m_Forward->messages.clear();

    // The same three, one at a time, each through its own menu item on the active document: the
    // moving average into a new native file (which opens), the threshold window's Analyse on it, and
    // NOT.
    for (const char* f : kMenuBatchFixtures) {
        SCOPED_TRACE(f);
        const std::string in = copyFixture(f, m_Root / "single");
        // Opened by the user, the Spike2 recording asks about its traces' sample rates: OK keeps the
        // offered choice, the one the batch's quiet open takes.
        int readerDialogs = 0;
        const bool asks = GetPathExtension(in) == ".smr";
        if (asks) AcceptNextModalOver(nullptr, &readerDialogs);
        ASSERT_NE(m_Shell.OpenDocumentFile(in), nullptr);
        QApplication::processEvents();
        ASSERT_EQ(readerDialogs, asks ? 1 : 0);
        int shown = 0;
        AcceptNextModalOver(nullptr, &shown);
        TriggerConfigured(ID_SMOOTH_MOVING_AVERAGE, m_Smooth);
        ASSERT_EQ(shown, 1);
        const std::string out = RemovePathExtension(in) + ".skmr-dat";
        CDataDoc* single = m_Shell.Commands().Host().ActiveDataDoc();
        ASSERT_TRUE(single && single->GetPathName() == out) << (single ? single->GetPathName() : "none");
        // Without a new file, a recording of a format only read gets its result beside it, and the
        // user is told which file and where.
        auto& notes = m_Forward->messages;
        ASSERT_EQ(notes.size(), 1u) << Messages();
        EXPECT_EQ(notes[0].text, StrFormat(kForeignOutputText, GetPathFileName(in).c_str(),
                                           GetPathFileName(out).c_str(), GetPathFolder(out).c_str()));
        notes.clear();

        TriggerConfigured(ID_EVENT_THRESHOLD, m_Threshold);
        auto* threshold = qobject_cast<CEventThreshold*>(m_Shell.Commands().Host().OwnedWindow(kEventThreshold));
        ASSERT_NE(threshold, nullptr);
        threshold->m_pAnalyseButton->click();
        threshold->close();
        QApplication::processEvents();

        AcceptNextModalOver(nullptr, &shown);
        TriggerConfigured(ID_EVENT_LOGIC_NOT, m_Invert);
        ASSERT_EQ(shown, 2);
        DropViewNotices();
        EXPECT_TRUE(m_Forward->messages.empty()) << Messages();

        auto batch = OpenNativeDataFile(RemovePathExtension((m_Root / "batch" / fs::path(f).filename()).string()) +
                                        "_tr.skmr-dat");
        ASSERT_TRUE(batch);
        EXPECT_GT(single->GetEventChan(2)->GetNumEvents(), 0);
        EXPECT_GT(single->GetEventChan(3)->GetNumEvents(), 0);
        ExpectSameSamplesAndEvents(*single, *batch);
        EXPECT_TRUE(g_MenuBatchNotices.empty()) << g_MenuBatchNotices.front();   // no value refused
        single->SetModifiedFlag(false);                                          // nothing to ask when the shell closes
    }
}

// An "Average traces" entry is set up for files not yet chosen: its dialog gives the new traces as
// "n+1" and "n+2", after the n traces of each file.
TEST_F(MultiBatchMenuTest, AnAverageTracesEntryNamesTheNewTracesAfterEachFilesOwn)
{
    CModalWatchdog watchdog;
    bool shown = false;
    QString average, sd;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CMultiBatch*>(w);
        if (!dlg) {
            ADD_FAILURE() << "not the batch dialog";
            if (auto* other = qobject_cast<QDialog*>(w)) other->reject();
            return;
        }
        const QList<QTreeWidgetItem*> leaves =
            dlg->m_pTree->findItems(QStringLiteral("Average traces"), Qt::MatchExactly | Qt::MatchRecursive);
        if (leaves.size() == 1) {
            dlg->m_pTree->setCurrentItem(leaves[0]);
            WhenShown<CAvgTraces>([&](CAvgTraces* avg) {
                shown = true;
                average = avg->m_pAverageTrace->text();
                sd = avg->m_pSDTrace->text();
                avg->reject();
            });
            dlg->m_pAdd->click();
        } else {
            ADD_FAILURE() << leaves.size() << " leaves named Average traces";
        }
        dlg->reject();
    });
    Trigger(ID_BATCH_MULTI_PROCESS);
    ASSERT_TRUE(shown);
    EXPECT_EQ(average, QStringLiteral("n+1"));
    EXPECT_EQ(sd, QStringLiteral("n+2"));
}

}   // namespace
