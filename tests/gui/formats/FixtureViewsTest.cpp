// Every recording of the shared fixtures opens through the shell, quietly, in a trace view that
// shows all of the document's traces and paints a picture with something drawn in it.
#include "support/Fixtures.h"
#include "support/ShellFixture.h"

#include <QDialog>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <set>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "doc/DataDoc.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedReaderQuestions.h"
#include "view/Skelmora.h"

namespace fs = std::filesystem;

namespace {

// The recordings: every file of the format folders but the annotation-only hypnogram.
std::vector<fs::path> FixtureRecordings()
{
    const std::set<std::string> formats = {"abf", "axgx", "cfs", "edf", "smr", "wav", "wdq"};
    std::vector<fs::path> files;
    for (const auto& dir : fs::directory_iterator(skmtest::FixturesDir())) {
        if (!dir.is_directory() || !formats.count(dir.path().filename().string())) continue;
        for (const auto& f : fs::directory_iterator(dir.path())) {
            const std::string name = f.path().filename().string();
            if (!f.is_regular_file() || name.find("Hypnogram") != std::string::npos) continue;
            if (f.path().extension() == ".txt" || f.path().extension() == ".md") continue;
            files.push_back(f.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The number of distinct colours among the pixels of img (up to limit).
int Colours(const QImage& img, int limit)
{
    std::set<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            seen.insert(img.pixel(x, y));
            if (int(seen.size()) >= limit) return limit;
        }
    return int(seen.size());
}

class FixtureViewsTest : public ShellTest {
protected:
    FixtureViewsTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
    }
};

TEST_F(FixtureViewsTest, EveryRecordingOpensInATraceViewAndPaints)
{
    CScriptedReaderQuestions questions;
    // A dialog that shows while opening quietly is a fault; it is closed so the test goes on.
    QStringList dialogs;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&dialogs] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialogs << d->windowTitle();
            d->reject();
        }
    });
    watchdog.start(50);

    SKM_REQUIRE_FIXTURES();
    const std::vector<fs::path> files = FixtureRecordings();
    ASSERT_GE(files.size(), 16u);
    CMainFrame* frame = m_Shell.MainFrame();
    ASSERT_TRUE(ShowActive(frame));
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        m_Host->messages.clear();
        dialogs.clear();
        CDocument* doc = m_Shell.OpenDocumentFile(file.string());
        ASSERT_NE(doc, nullptr) << (m_Host->messages.empty() ? std::string() : m_Host->messages.back().text);
        CDataDoc* data = doc->AsDataDoc();
        ASSERT_NE(data, nullptr);
        QApplication::processEvents();
        CSkelmora* view = GetActiveSkelmora();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetDocument(), data);
        EXPECT_GT(data->GetNumTraces(), 0);
        EXPECT_EQ(view->GetNumTraces(), data->GetNumTraces());

        QImage img(view->size(), QImage::Format_RGB32);
        img.fill(Qt::black);
        view->render(&img);
        // Background, axes, labels and traces: a painted view has many colours.
        EXPECT_GE(Colours(img, 4), 4);
        EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(QStringLiteral(", ")).toStdString();
        // The readers' own notices (a format version they read only in part, a file with no
        // waveform channel) are shown and the file still opens; they are listed for the record.
        for (const auto& m : m_Host->messages) std::printf("%s: %s\n", file.filename().c_str(), m.text.c_str());
        m_Shell.CloseDocument(doc);
        QApplication::processEvents();
    }
}

// The AxoGraph X sample file (version 5) through the shell's open: its trace headers are read, so the
// only warning is the version's (then the small-signal notice); its six columns, which share one trace
// identifier, show as six episodes of one trace, the view on the first, whose samples are the
// independent reader's first channel.
TEST_F(FixtureViewsTest, TheAxoGraphSampleFileShowsSixEpisodesOfOneTraceWithTheVersionWarningOnly)
{
    SKM_REQUIRE_FIXTURES();
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    m_Host->messages.clear();
    CDocument* doc = m_Shell.OpenDocumentFile(skmtest::FixturesDir() + "/axgx/AxoGraph X File.axgx");
    ASSERT_NE(doc, nullptr) << (m_Host->messages.empty() ? std::string() : m_Host->messages.back().text);
    QApplication::processEvents();
    ASSERT_EQ(m_Host->messages.size(), 2u);
    EXPECT_EQ(m_Host->messages[0].text, "Skelmora may not display AxoGraph X version 5 format correctly.");
    EXPECT_EQ(m_Host->messages[1].text.rfind("Some traces have very small signals in the initial display.", 0), 0u);
    CDataDoc* data = doc->AsDataDoc();
    EXPECT_EQ(data->GetNumTraces(), 1);
    EXPECT_EQ(data->GetNumEvents(0), 6);
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    EXPECT_DOUBLE_EQ(view->GetStartTime(), 0.0);
    EXPECT_NEAR(view->GetEndTime(), 50.0, 1e-9);
    // The first of the 1,000 samples of the window, one a point at most: the reference's first five
    // samples of its first channel (3.084677e-12 A ...), the view's window holding 1,000 of them.
    const double first5[] = {3.084677419354839e-12, -2.5403225806451616e-12, -1.2903225806451613e-12,
                             6.83467741935484e-12, -5.040322580645162e-12};
    for (int i = 0; i < 5; ++i) {
        const int point = view->TimeToEnvelopeIndex(i * 0.05);
        EXPECT_NEAR(view->GetEnvMax(0)[point], first5[i], 1e-6 * 4.59e-10) << i;
    }
    m_Shell.CloseDocument(doc);
}

// Traces > Autoscale on the AxoGraph sample, whose currents are of the order of 1e-10 A: the axis
// takes the first episode's extremes (the independent reader's first channel: 1.974597e-10 and
// -2.944153e-10 A), as on recordings in larger units.
TEST_F(FixtureViewsTest, AutoscaleOfTheAxoGraphSampleTakesItsExtremesWhateverTheirScale)
{
    SKM_REQUIRE_FIXTURES();
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    CDocument* doc = m_Shell.OpenDocumentFile(skmtest::FixturesDir() + "/axgx/AxoGraph X File.axgx");
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    CSkelmora* view = GetActiveSkelmora();
    ASSERT_NE(view, nullptr);
    view->SelectTraceAxis(0, true);
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("Traces"), QStringLiteral("Autoscale")});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    EXPECT_NEAR(view->GetTraceAxisMax(0), 1.974597e-10, 1e-6 * 4.92e-10);
    EXPECT_NEAR(view->GetTraceAxisMin(0), -2.944153e-10, 1e-6 * 4.92e-10);
    m_Shell.CloseDocument(doc);
}

}   // namespace
