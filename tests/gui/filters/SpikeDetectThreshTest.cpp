// Event edit > Spikes by threshold crossing: the window opens from its menu item, is filled and
// analyses the open recording in place; a locked destination channel receives nothing; on a recording
// of a format only read, without a new file, the user is told where the result went.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>

#include "app/MainFrame.h"
#include "app/QtHost.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "events/detect/SpikeDetectThresh.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "support/TestWav.h"
#include "support/TransformShellFixture.h"
#include "transforms/TransformRunner.h"

namespace {

// Trace 1 (the second) is 0 with pulses of 5 for three samples at 100, 400, 405 and 1500, and a
// dip to -5 at 1800; trace 0 is flat.
float SpikeSample(int t, int i)
{
    if (t == 0) return 0.0f;
    for (int at : {100, 400, 405, 1500})
        if (i >= at && i < at + 3) return 5.0f;
    return i == 1800 ? -5.0f : 0.0f;
}

}  // namespace

class SpikeDetectThreshTest : public TransformShellTest {
protected:
    int SourceTraces() const override { return 2; }
    float SourceSample(int t, int i) const override { return SpikeSample(t, i); }
    void TearDown() override
    {
        m_Shell.Commands().Host().DeleteOwnedWindows();
        TransformShellTest::TearDown();
    }
};

TEST_F(SpikeDetectThreshTest, MenuItemOpensTheWindowThatFillsTheChannel)
{
    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    QAction* action = commands.Action(ID_SPIKE_DETECT_THRESHOLD);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text().remove(QLatin1Char('&')), QStringLiteral("Spikes by threshold crossing"));
    EXPECT_EQ(action->statusTip(), QStringLiteral("Detect spikes by various threshold crossing methods"));
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CSpikeDetectThresh*>(commands.Host().OwnedWindow(kSpikeDetectThresh));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Detect Spikes by Threshold"));
    // A second trigger brings the same window forward: the command stays one window.
    action->trigger();
    EXPECT_EQ(commands.Host().OwnedWindow(kSpikeDetectThresh), w);

    // Trace 2, channel c, typed thresholds +/- 2.5, 1 ms dead time, in place (no transform, Replace,
    // no new file).
    w->m_pTraceEdit->SetTrace(1, true, false);
    w->m_pChanEdit->SetChan(2, true);
    QApplication::processEvents();
    w->m_pTransform[0]->click();
    w->m_pSource[0]->click();
    w->m_pDirection[0]->click();
    w->m_pUpper->setText(QStringLiteral("2.5"));
    w->m_pLower->setText(QStringLiteral("-2.5"));
    w->m_pRefrac->setText(QStringLiteral("1"));
    w->m_pLabel->setText(QStringLiteral("units"));
    w->m_pDescr->setText(QStringLiteral("threshold 2.5"));
    w->m_pReplace->click();
    w->m_pWriteNewFile->setChecked(false);
    w->m_pAnalyse->click();
    QApplication::processEvents();

    // Onsets 100, 400, 405 (5 samples after 400: within 1 ms, dropped), 1500 and the dip at 1800.
    ASSERT_EQ(m_Doc->GetNumEvents(2), 4);
    const int starts[] = {100, 400, 1500, 1800}, ends[] = {103, 403, 1503, 1801};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_Doc->GetEventStart(2, i), starts[i]);
        EXPECT_EQ(m_Doc->GetEventEnd(2, i), ends[i]);
    }
    EXPECT_EQ(m_Doc->GetEventChan(2)->GetType(), 0);   // the finished run leaves an ordinary channel
    EXPECT_EQ(m_Doc->GetEventChanParentTrace(2), 1);
    EXPECT_EQ(m_Doc->GetEventChanName(2), "units");
    EXPECT_EQ(m_Doc->GetEventChanDescription(2), "threshold 2.5");
    EXPECT_EQ(w->m_pEventCount->text(), QStringLiteral("4"));
    EXPECT_TRUE(m_Forward->messages.empty());

    // "+ve" only, into a locked channel: refused with the lock's message, the events stay.
    m_Doc->GetEventChan(2)->SetLocked(true);
    w->m_pDirection[1]->click();
    w->m_pAnalyse->click();
    QApplication::processEvents();
    EXPECT_EQ(m_Doc->GetNumEvents(2), 4);
    ASSERT_FALSE(m_Forward->messages.empty());
    EXPECT_EQ(m_Forward->LastMessage(), kLockedChannelText);
    m_Doc->GetEventChan(2)->SetLocked(false);
    m_Forward->messages.clear();

    // Unlocked, "+ve" leaves out the dip.
    w->m_pAnalyse->click();
    QApplication::processEvents();
    EXPECT_EQ(m_Doc->GetNumEvents(2), 3);
    EXPECT_EQ(m_Doc->GetEventStart(2, 2), 1500);
}

TEST_F(SpikeDetectThreshTest, ForeignRecordingWithoutNewFileSaysWhereTheResultWent)
{
    // A WAV (a format only read) with "Write new file" off: the result cannot replace it, so it goes to
    // bat.skmr-dat beside it, and the user is told its name and folder.
    const std::filesystem::path folder = m_Dir.path().toStdString();
    const std::string wav = (folder / "bat.wav").string();
    WriteTestWav(wav, 2000);
    const auto wavSize = std::filesystem::file_size(wav);
    ASSERT_NE(m_Shell.OpenDocumentFile(wav), nullptr);
    QApplication::processEvents();
    m_Forward->messages.clear();

    CCommandTable& commands = m_Shell.Commands();
    commands.UpdateAll();
    commands.Action(ID_SPIKE_DETECT_THRESHOLD)->trigger();
    QApplication::processEvents();
    auto* w = qobject_cast<CSpikeDetectThresh*>(commands.Host().OwnedWindow(kSpikeDetectThresh));
    ASSERT_NE(w, nullptr);
    w->m_pTransform[0]->click();
    w->m_pSource[0]->click();
    w->m_pDirection[1]->click();
    w->m_pUpper->setText(QStringLiteral("0.001"));   // the sawtooth rises through it once per 200 samples
    w->m_pReplace->click();
    w->m_pWriteNewFile->setChecked(false);
    w->m_pAnalyse->click();
    QApplication::processEvents();

    const std::string out = (folder / "bat.skmr-dat").string();
    ASSERT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(std::filesystem::file_size(wav), wavSize);
    const auto info = std::find_if(m_Forward->messages.begin(), m_Forward->messages.end(),
                                   [](const auto& m) { return m.text.find("only reads") != std::string::npos; });
    ASSERT_NE(info, m_Forward->messages.end()) << Messages();
    EXPECT_EQ(info->text, StrFormat(kForeignOutputText, "bat.wav", "bat.skmr-dat", folder.string().c_str()));
    // The output is open in a window of its own and holds the detected events.
    CDataDoc* result = m_Shell.QtHost()->FindOpenDocument(out);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetNumEvents(w->m_pChanEdit->GetChan()), 10);
}
