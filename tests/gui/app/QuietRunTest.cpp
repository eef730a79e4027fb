// The program prints nothing: with its own host answering (not a test's), a run that opens a
// recording, sorts its spikes through Event analyse > Spike sorter wizard (principal components and
// clustering, templates) and records through File > Record/Stimulate > DT board writes no byte on
// standard output or error and sends Qt no message.
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <random>
#include <unistd.h>

#include "../acquisition/DTGenAcqFixture.h"
#include "acquisition/AcqState.h"
#include "app/QtHost.h"
#include "app/Shell.h"
#include "core/transforms/TransformTestUtil.h"
#include "doc/DataDoc.h"
#include "kit/EventChanEdit.h"
#include "kit/IntEdit.h"
#include "sorting/FindShapes.h"

namespace {

std::vector<std::string>& QtMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

void RecordQtMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    // The offscreen platform the tests run on says this of every window it sizes; a display does not.
    if (text == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    QtMessages().push_back(text.toStdString());
}

// Standard output and error go to a file from construction to Stop(), which returns what was written.
class CCapturedOutput {
public:
    CCapturedOutput()
    {
        m_File.open();
        std::fflush(stdout);
        std::fflush(stderr);
        m_Out = dup(1);
        m_Err = dup(2);
        dup2(m_File.handle(), 1);
        dup2(m_File.handle(), 2);
    }
    ~CCapturedOutput() { Stop(); }
    std::string Stop()
    {
        if (m_Out < 0) return m_Text;
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_Out, 1);
        dup2(m_Err, 2);
        close(m_Out);
        close(m_Err);
        m_Out = m_Err = -1;
        m_File.seek(0);
        m_Text = m_File.readAll().toStdString();
        return m_Text;
    }

private:
    QTemporaryFile m_File;
    int m_Out = -1, m_Err = -1;
    std::string m_Text;
};

}   // namespace

class QuietRunTest : public DTGenAcqViewTest {
protected:
    // 40,000 samples at 20 kHz: noise of S.D. 0.08 plus 180 spikes 200 samples apart of three units,
    // each marked in channel 1 by a 10-sample event.
    CDataDoc* OpenSpikeRecording()
    {
        std::mt19937 rng(5);
        std::normal_distribution<double> noise(0.0, 0.08);
        std::vector<int> units;
        for (int k = 0; k < 180; ++k) units.push_back(int(rng() % 3));
        std::vector<float> samples(40000);
        for (float& v : samples) v = float(noise(rng));
        const double a[3] = {1.0, 2.0, 1.4}, w[3] = {2.0, 1.5, 2.5};
        for (int k = 0; k < 180; ++k)
            for (int d = -20; d <= 20; ++d) {
                const int u = units[std::size_t(k)];
                samples[std::size_t(200 * (k + 1) + d)] += float(a[u] * std::exp(-d * d / (2 * w[u] * w[u])));
            }
        CMemDoc source(1, 40000, 0.05, [&samples](int, int t) { return samples[std::size_t(t)]; });
        // Its trace shown from -1 to 3, as a recording saved by the program is.
        source.SetTraceFlag(0, 1);
        source.SetTraceMax(0, 3.0);
        source.SetTraceMin(0, -1.0);
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "units.skmr-dat").string();
        WriteNativeCopy(source, path);
        CDocument* d = m_Shell.OpenDocumentFile(path);
        if (!d) return nullptr;
        CDataDoc* doc = d->AsDataDoc();
        for (int k = 0; k < 180; ++k)
            doc->GetEventChan(0)->AddEvent(
                std::make_unique<CEventSK>(200 * (k + 1) - 5, 200 * (k + 1) + 5, 0.0f, 0, 0));
        doc->SetEventChanParent(0, 0);
        QApplication::processEvents();
        return doc;
    }
};

TEST_F(QuietRunTest, OpeningSortingAndRecordingPrintNothing)
{
    // The program's own host, as in a run of the program; its message boxes (none are expected) are
    // answered with OK so that the test cannot hang.
    m_Host.reset();
    ASSERT_EQ(&Host(), static_cast<IHost*>(m_Shell.QtHost()));
    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    // The file's details dialog on opening stays away, as after its "do not show again" box.
    QuietOpen = 1;
    GapsNoticeSuppressed = 1;
    std::vector<std::string> boxes;
    const modal_answers::CStandingAnswer standing;   // message boxes are answered by the closer
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.push_back(box->text().toStdString());
            box->accept();
        }
    });
    closer.start(20);
    QtMessages().clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordQtMessage);
    CCapturedOutput output;

    CDataDoc* doc = OpenSpikeRecording();
    ASSERT_NE(doc, nullptr);
    int clusters = 0;
    WhenShown<CFindShapes>([&clusters](CFindShapes* w) {
        w->m_pSource->m_pRead->click();
        w->m_pSource->m_pDestEdit->SetChan(1, false);
        w->next();
        w->m_pPCA->m_pTarget->SetValue(3, false);
        w->m_pPCA->m_pCluster->click();
        clusters = w->m_pPCA->m_ClustersFound;
        w->next();
        w->reject();
    });
    m_Shell.Commands().UpdateAll();
    QAction* sorter = FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "Spike sorter wizard"});
    ASSERT_NE(sorter, nullptr);
    ASSERT_TRUE(sorter->isEnabled());
    sorter->trigger();
    QApplication::processEvents();

    CDTGenAcqView* view = OpenView();
    ASSERT_NE(view, nullptr);
    m_Lib.SetPaced(true);
    ClickBar(view, CAcqGenDlgBar::IDC_START);
    EXPECT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }));
    m_Lib.SetPaced(false);
    const int recorded = view->GetAcqDocument().GetNumSamples(0);
    for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
    Pump(20);

    const std::string printed = output.Stop();
    qInstallMessageHandler(previous);
    closer.stop();
    EXPECT_EQ(clusters, 3);
    EXPECT_EQ(recorded, 501);   // 0.05 s at 0.1 ms, both ends
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(printed, "");
    std::string messages;
    for (const std::string& m : QtMessages()) messages += m + "\n";
    EXPECT_EQ(messages, "");
}
