// The Arduino recording through File > Record/Stimulate > Arduino against a board played on a
// pseudo-terminal: the typed device path, the page's channel and rate choices, the recorded file
// holding the bytes the board sent, the stop byte; a wrong header closing the window, a hang-up's
// message, the frequency limit of the page and a device that does not open.
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <chrono>
#include <vector>

#include "acquisition/AcqDoc.h"
#include "acquisition/AcqGenDlgBar.h"
#include "acquisition/arduino/AcqPropPageArdRec.h"
#include "acquisition/arduino/ArdAcqView.h"
#include "acquisition/arduino/ComPortID.h"
#include "acquisition/sound/AcqPropPageMic.h"
#include "acquisition/sound/AudioInput.h"
#include "acquisition/sound/MicAcqView.h"
#include "app/ChildFrame.h"
#include "app/FileUtils.h"
#include "app/MainFrame.h"
#include "kit/FileComment.h"
#include "kit/PropSheetBar.h"
#include "platform/File.h"
#include "support/FakeArduino.h"
#include "support/SmallRecording.h"
#include "support/TempDir.h"
#include "view/VertAxis.h"

class ArdAcqViewTest : public ShellTest {
protected:
    ArdAcqViewTest() { m_Register = nullptr; }
    // The windows close while the scripted host still answers what their last reports say.
    void TearDown() override
    {
        CloseWindows();
        ShellTest::TearDown();
    }
    ~ArdAcqViewTest() override { CloseWindows(); }
    void CloseWindows()
    {
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
    }
    // Opens the window through the menu with path typed into the port chooser.
    CArdAcqView* OpenThroughMenu(const std::string& path)
    {
        WhenShown<CComPortID>([path](CComPortID* d) {
            d->Combo()->setEditText(QString::fromStdString(path));
            d->accept();
        });
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                           QStringLiteral("Arduino")});
        m_Shell.Commands().UpdateAll();
        if (!item || !item->isEnabled()) return nullptr;
        item->trigger();
        CChildFrame* frame = m_Shell.MainFrame()->GetActiveChildFrame();
        return frame ? frame->GetView()->findChild<CArdAcqView*>() : nullptr;
    }
    static void Start(CArdAcqView* view)
    {
        auto* start = qobject_cast<QPushButton*>(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_START));
        ASSERT_NE(start, nullptr);
        start->click();
    }
    template <class Pred>
    static bool PumpUntil(Pred pred, int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pump(5);
        }
        return true;
    }
};

// Two channels at 1 kHz ("2", "j") for 0.5 s in refresh mode: 501 frames stored from blocks of 100
// frames as sent, the board gets "z" at the end, and a count is shown as c x 5000/1023 mV.
TEST_F(ArdAcqViewTest, RecordsTwoChannelsThroughTheMenu)
{
    CFakeArduino::cScript script;
    script.m_bPaced = true;
    CFakeArduino board(script);
    CArdAcqView* view = OpenThroughMenu(board.SlavePath());
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    EXPECT_EQ(doc.GetTitle(), "Arduino data acquisition");
    EXPECT_EQ(doc.m_strSerialDevice, board.SlavePath());
    EXPECT_EQ(doc.m_eInterface, eIfArduino);
    EXPECT_EQ(doc.GetArduinoRateIndex(), 7);   // 200 Hz in a new window
    ASSERT_NE(view->GetSheetBar(), nullptr);
    EXPECT_EQ(view->GetSheetBar()->GetTitle(), QStringLiteral("Control"));
    CAcqPropPageArdRec* page = view->GetRecPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_pRate->currentText(), QStringLiteral("200"));

    page->m_pNumChan->setCurrentIndex(1);
    page->OnNumChanChosen(1);
    page->m_pRate->setCurrentIndex(9);
    page->CheckFrequency();
    page->m_pSweep[1]->setChecked(true);
    page->m_pTimeLimit->setText(QStringLiteral("0.5"));
    ASSERT_TRUE(page->Apply());
    EXPECT_EQ(doc.GetNumTraces(), 2);
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 1.0);

    Start(view);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    EXPECT_FALSE(page->m_pRate->isEnabled());
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }, 5000));
    EXPECT_TRUE(page->m_pRate->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return board.StopSeen(); }, 2000));
    EXPECT_EQ(board.Received().substr(0, 2), "2j");

    const std::int64_t frames = doc.GetNumSamples(0);
    ASSERT_EQ(frames, 501);
    const std::vector<std::uint8_t> sent = board.Sent();
    ASSERT_GE(sent.size(), std::size_t(frames) * 4);
    std::vector<std::uint8_t> stored(std::size_t(frames) * 4);
    {
        const std::lock_guard lock(doc.m_csFile);
        CFile& file = doc.RecordingFile();
        file.Seek(std::int64_t(doc.m_nDataStart), CFile::begin);
        ASSERT_EQ(file.Read(stored.data(), stored.size()), stored.size());
    }
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), sent.begin()));
    const std::uint8_t full[2] = {0xFF, 0x03};   // 1023
    EXPECT_FLOAT_EQ(view->GetSampleValue(full, 0, 0), 5000.0f);
}

TEST_F(ArdAcqViewTest, WrongHeaderShowsItsMessageAndClosesTheWindow)
{
    CFakeArduino::cScript script;
    script.m_Header[0] = 0x05;
    CFakeArduino board(script);
    CArdAcqView* view = OpenThroughMenu(board.SlavePath());
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    Start(view);
    ASSERT_TRUE(PumpUntil([&] { return m_Shell.MainFrame()->GetChildFrames(nullptr).isEmpty(); }, 3000));
    ASSERT_FALSE(m_Host->messages.empty());
    EXPECT_EQ(m_Host->messages.back().text, CArdReader::kHeaderMessage);
    EXPECT_EQ(m_Host->messages.back().type & 0xF0u, unsigned(MB_ICONSTOP));
    EXPECT_EQ(g_eAcqState, eAcqIdle);
}

TEST_F(ArdAcqViewTest, HangUpWhileRecordingIsReported)
{
    CFakeArduino::cScript script;
    script.m_nHangUpAfter = 200;
    script.m_bPaced = true;
    CFakeArduino board(script);
    CArdAcqView* view = OpenThroughMenu(board.SlavePath());
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    Start(view);
    ASSERT_TRUE(PumpUntil([&] { return !m_Host->messages.empty(); }, 3000));
    EXPECT_EQ(m_Host->LastMessage().rfind("Error communicating with Arduinio. ", 0), 0u) << m_Host->LastMessage();
    // The window stays with what arrived until the user stops.
    EXPECT_EQ(g_eAcqState, eAcqRecording);
    view->StopRecording();
    EXPECT_EQ(g_eAcqState, eAcqIdle);
}

// A new recording window comes to the front over a maximised recording, active and maximised like it.
TEST_F(ArdAcqViewTest, NewWindowComesToTheFrontOverAMaximisedDocument)
{
    QuietOpen = 1;
    CMainFrame* main = m_Shell.MainFrame();
    ASSERT_TRUE(ShowActive(main));
    ASSERT_NE(m_Shell.OpenDocumentFile(WriteTwoTraceRecording(m_Dir)), nullptr);
    CChildFrame* data = main->GetActiveChildFrame();
    ASSERT_NE(data, nullptr);
    data->showMaximized();
    CFakeArduino board({});
    CArdAcqView* view = OpenThroughMenu(board.SlavePath());
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    Pump(20);
    const QList<CChildFrame*> frames = main->GetChildFrames(nullptr);
    ASSERT_EQ(frames.size(), 2);
    CChildFrame* rec = frames[0] == data ? frames[1] : frames[0];
    EXPECT_TRUE(rec->isAncestorOf(view));
    EXPECT_EQ(main->GetActiveChildFrame(), rec);
    EXPECT_EQ(main->MdiArea()->subWindowList(QMdiArea::StackingOrder).last(), rec);
    EXPECT_TRUE(rec->isMaximized());
}

// 5 kHz is for one channel: with two it falls to 2 kHz, with three to 1 kHz, with a message each.
TEST_F(ArdAcqViewTest, PageBringsTheRateDownForMoreChannels)
{
    CFakeArduino board({});
    CArdAcqView* view = OpenThroughMenu(board.SlavePath());
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqPropPageArdRec* page = view->GetRecPage();
    page->m_pRate->setCurrentIndex(11);
    page->CheckFrequency();
    EXPECT_TRUE(m_Host->messages.empty());
    for (const auto& [chanIndex, rate] : {std::pair{1, QStringLiteral("2000")}, std::pair{2, QStringLiteral("1000")}}) {
        page->m_pRate->setCurrentIndex(11);
        page->m_pNumChan->setCurrentIndex(chanIndex);
        page->OnNumChanChosen(chanIndex);
        EXPECT_EQ(page->m_pRate->currentText(), rate);
        EXPECT_EQ(m_Host->LastMessage(),
                  "Maximum allowed ADC frequency is 2k Hz for 2, channels, 1 kHz for > 2 channels. Adjusting.");
        EXPECT_DOUBLE_EQ(view->GetAcqDocument().GetSampleInterval(), chanIndex == 1 ? 0.5 : 1.0);
    }
}

// A recording made at 200 Hz keeps its rate: choosing 500 Hz in the page's list asks before the
// recording goes (No puts the list back, and a later click on the page still leaves 200 Hz; Yes
// clears the recording and takes 500 Hz).
TEST_F(ArdAcqViewTest, RateChoiceAsksBeforeDroppingTheRecording)
{
    CFakeArduino::cScript script;
    script.m_bPaced = true;
    CFakeArduino board(script);
    CArdAcqView* view = OpenThroughMenu(board.SlavePath());
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    CAcqPropPageArdRec* page = view->GetRecPage();
    page->m_pSweep[1]->setChecked(true);
    page->m_pTimeLimit->setText(QStringLiteral("0.5"));
    ASSERT_TRUE(page->Apply());
    Start(view);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }, 5000));
    ASSERT_EQ(doc.GetNumSamples(0), 101);   // 0.5 s at 200 Hz

    std::size_t shown = m_Host->messages.size();
    m_Host->answers.push_back(IDNO);
    page->m_pRate->setCurrentIndex(8);
    emit page->m_pRate->activated(8);
    ASSERT_EQ(m_Host->messages.size(), shown + 1);
    EXPECT_EQ(m_Host->messages[shown].text, "Changing the sampling frequency will delete unsaved data. Continue?");
    EXPECT_EQ(page->m_pRate->currentText(), QStringLiteral("200"));
    page->m_pAutoLoad->click();   // applies the page
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 5.0);
    EXPECT_EQ(doc.GetNumSamples(0), 101);

    m_Host->answers.push_back(IDYES);
    page->m_pRate->setCurrentIndex(8);
    emit page->m_pRate->activated(8);
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 2.0);
    EXPECT_FALSE(doc.HasFramesToSave());
}

// The sound input records for 1 s (mono 16-bit at 22,050 Hz, at twice the real rate) while the
// Arduino window opens and closes again: the recording goes on, stops by itself at its time limit
// and holds its 22,051 frames.
TEST_F(ArdAcqViewTest, RecordingInAnotherWindowGoesOnWhileThisOneOpensAndCloses)
{
    CFakeArduino board({});
    const auto oldInput = CMicAcqView::InputFactory();
    CMicAcqView::InputFactory() = [] {
        return std::make_unique<CFileAudioInput>(std::vector<std::uint8_t>(100 * 1024, 7), 2.0);
    };
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                       QStringLiteral("Microphone input")});
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* mic = m_Shell.MainFrame()->GetActiveChildFrame()->GetView()->findChild<CMicAcqView*>();
    ASSERT_NE(mic, nullptr);
    CAcqDoc& doc = mic->GetAcqDocument();
    doc.m_nSweepMode = 1;
    doc.m_dRecordSecs = 1.0;
    mic->GetRecPage()->InitFromDoc();
    qobject_cast<QPushButton*>(mic->GetDlgBar()->Control(CAcqGenDlgBar::IDC_START))->click();
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();

    // While the sound input still records (a busy machine may let it reach its limit first), the
    // state word stays its recording's.
    CArdAcqView* ard = OpenThroughMenu(board.SlavePath());
    ASSERT_NE(ard, nullptr) << m_Host->LastMessage();
    if (mic->GetRecorder().IsRunning()) {
        EXPECT_EQ(g_eAcqState, eAcqRecording);
    }
    for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(&ard->GetAcqDocument())) f->close();
    Pump(20);
    if (mic->GetRecorder().IsRunning()) {
        EXPECT_EQ(g_eAcqState, eAcqRecording);
    }
    EXPECT_TRUE(PumpUntil([&] { return !mic->GetRecorder().IsRunning(); }, 5000));
    EXPECT_EQ(g_eAcqState, eAcqIdle);
    EXPECT_EQ(doc.GetNumSamples(0), 22051);
    CMicAcqView::InputFactory() = oldInput;
}

TEST_F(ArdAcqViewTest, DeviceThatDoesNotOpenLeavesNoWindow)
{
    EXPECT_EQ(OpenThroughMenu("/dev/no-such-arduino"), nullptr);
    Pump(20);
    EXPECT_TRUE(m_Shell.MainFrame()->GetChildFrames(nullptr).isEmpty());
    EXPECT_EQ(m_Host->LastMessage().rfind("Failed to open /dev/no-such-arduino for Arduino communication.", 0), 0u)
        << m_Host->LastMessage();
}

// Record/Stimulate > Load from config with an Arduino configuration asks for the serial port before
// the window opens: the typed device opens and the window shows the loaded channels and rate; Cancel
// abandons the load with no window.
TEST_F(ArdAcqViewTest, LoadFromConfigChoosesThePortFirst)
{
    CFakeArduino board({});
    TempDir dir;
    const std::string path = dir.File("ard.skmr-cfg");
    {
        CArdAcqView* view = OpenThroughMenu(board.SlavePath());
        ASSERT_NE(view, nullptr) << m_Host->LastMessage();
        CAcqPropPageArdRec* page = view->GetRecPage();
        page->m_pNumChan->setCurrentIndex(1);
        page->OnNumChanChosen(1);
        page->m_pRate->setCurrentIndex(9);   // 1 kHz
        page->CheckFrequency();
        QAction* save = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Save config")});
        ASSERT_NE(save, nullptr);
        m_Shell.Commands().UpdateAll();
        m_Host->fileChoices.push_back({path});
        WhenShown<CFileComment>([](CFileComment* d) { d->accept(); });
        save->trigger();
        ASSERT_TRUE(FileExists(path)) << m_Host->LastMessage();
        for (CChildFrame* f : m_Shell.MainFrame()->GetChildFrames(nullptr)) f->CloseQuietly();
        Pump(20);
    }
    QAction* load = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Record/Stimulate"),
                                                       QStringLiteral("Load from config")});
    ASSERT_NE(load, nullptr);
    m_Shell.Commands().UpdateAll();

    m_Host->fileChoices.push_back({path});
    WhenShown<CComPortID>([](CComPortID* d) { d->reject(); });
    load->trigger();
    Pump(20);
    EXPECT_TRUE(m_Shell.MainFrame()->GetChildFrames(nullptr).isEmpty());

    m_Host->fileChoices.push_back({path});
    const std::string device = board.SlavePath();
    WhenShown<CComPortID>([device](CComPortID* d) {
        d->Combo()->setEditText(QString::fromStdString(device));
        d->accept();
    });
    load->trigger();
    CChildFrame* frame = m_Shell.MainFrame()->GetActiveChildFrame();
    ASSERT_NE(frame, nullptr) << m_Host->LastMessage();
    auto* view = frame->GetView()->findChild<CArdAcqView*>();
    ASSERT_NE(view, nullptr);
    CAcqDoc& doc = view->GetAcqDocument();
    EXPECT_EQ(doc.GetTitle(), "Arduino data acquisition");
    EXPECT_EQ(doc.m_strSerialDevice, device);
    EXPECT_EQ(doc.m_nComPort, int(CComPortID::PortNumber(QString::fromStdString(device))));
    EXPECT_EQ(doc.GetNumTraces(), 2);
    EXPECT_DOUBLE_EQ(doc.GetSampleInterval(), 1.0);
    EXPECT_EQ(view->GetRecPage()->m_pRate->currentText(), QStringLiteral("1000"));
}

// Four inputs at 1 kHz: after the page's Apply each has an axis of its own (live too), and back to one
// input the other three axes go; the bar follows the state (idle without a recording, monitoring,
// recording, idle with one); a configuration saved with notes and loaded back keeps the four axes
// and offers its notes again at the next save.
TEST_F(ArdAcqViewTest, BarFollowsTheStateAndFourInputsHaveAnAxisEach)
{
    CFakeArduino::cScript script;
    script.m_bPaced = true;
    CFakeArduino board(script);
    CArdAcqView* view = OpenThroughMenu(board.SlavePath());
    ASSERT_NE(view, nullptr) << m_Host->LastMessage();
    CAcqDoc& doc = view->GetAcqDocument();
    CAcqPropPageArdRec* page = view->GetRecPage();
    page->m_pRate->setCurrentIndex(9);   // 1 kHz
    page->m_pNumChan->setCurrentIndex(3);
    page->OnNumChanChosen(3);
    page->m_pSweep[1]->setChecked(true);
    page->m_pTimeLimit->setText(QStringLiteral("0.3"));
    ASSERT_TRUE(page->Apply());
    const auto ownAxes = [view](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(view->GetAcqDocument().GetNumTraces(), 4);
        for (int t = 0; t < 4; ++t) {
            EXPECT_TRUE(view->IsTraceVisible(t)) << t;
            if (t > 0) {
                EXPECT_GT(view->GetAxisTop(t), view->GetAxisTop(t - 1)) << t;
            }
        }
    };
    ownAxes("after Apply");

    const auto state = [view](const char* what, bool start, bool stop, bool monitor, bool data) {
        SCOPED_TRACE(what);
        const auto on = [view](int id) { return view->GetDlgBar()->Control(id)->isEnabled(); };
        EXPECT_EQ(on(CAcqGenDlgBar::IDC_START), start);
        EXPECT_EQ(on(CAcqGenDlgBar::IDC_STOP), stop);
        EXPECT_EQ(on(CAcqGenDlgBar::IDC_MONITOR), monitor);
        EXPECT_EQ(on(CAcqGenDlgBar::IDC_CLEAR), data);
        EXPECT_EQ(on(CAcqGenDlgBar::IDC_SAVE_MENU), data);
    };
    EXPECT_FALSE(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_CLEAR)->isHidden());
    state("idle, nothing recorded", true, false, true, false);
    qobject_cast<QPushButton*>(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_MONITOR))->click();
    ASSERT_EQ(g_eAcqState, eAcqMonitor) << m_Host->LastMessage();
    state("monitoring", false, true, false, false);
    qobject_cast<QPushButton*>(view->GetDlgBar()->Control(CAcqGenDlgBar::IDC_STOP))->click();
    ASSERT_EQ(g_eAcqState, eAcqIdle);
    state("after monitoring", true, false, true, false);
    Start(view);
    ASSERT_EQ(g_eAcqState, eAcqRecording) << m_Host->LastMessage();
    state("recording", false, true, false, false);
    ownAxes("recording");
    ASSERT_TRUE(PumpUntil([] { return g_eAcqState == eAcqIdle; }, 5000));
    EXPECT_EQ(doc.GetNumSamples(0), 301);
    state("idle with a recording", true, false, true, true);

    // The configuration: saved with notes, four inputs again after one, notes offered again.
    const std::string path = (m_Dir.path() + QStringLiteral("/four.skmr-cfg")).toStdString();
    const auto menu = [this](const char* item) {
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QString::fromLatin1(item)});
        m_Shell.Commands().UpdateAll();
        return a;
    };
    m_Host->fileChoices.push_back({path});
    WhenShown<CFileComment>([](CFileComment* d) {
        d->Edit()->SetWindowText(QStringLiteral("four inputs"));
        d->accept();
    });
    menu("Save config")->trigger();
    ASSERT_TRUE(FileExists(path)) << m_Host->LastMessage();
    page->m_pNumChan->setCurrentIndex(0);
    page->OnNumChanChosen(0);   // the recording is saved nowhere: asked (Yes by default)
    EXPECT_EQ(m_Host->LastMessage(), "Changing the number of active channels will delete unsaved data. Continue?");
    ASSERT_EQ(doc.GetNumTraces(), 1);
    // One input: its axis alone stays on screen; those of inputs 2 to 4 go.
    for (int p = 0; p < 4; ++p) {
        ASSERT_NE(view->GetAxis(p), nullptr) << p;
        EXPECT_EQ(view->GetAxis(p)->isHidden(), p > 0) << p;
    }
    m_Host->fileChoices.push_back({path});
    QString shown;
    WhenShown<CFileComment>([&shown](CFileComment* d) {
        shown = d->Edit()->GetWindowText();
        d->accept();
    });
    menu("Load config")->trigger();
    EXPECT_EQ(shown, QStringLiteral("four inputs"));
    ownAxes("after Load config");
    m_Host->fileChoices.push_back({path});
    QString offered;
    WhenShown<CFileComment>([&offered](CFileComment* d) {
        offered = d->Edit()->GetWindowText();
        d->accept();
    });
    menu("Save config")->trigger();
    EXPECT_EQ(offered, QStringLiteral("four inputs"));
}
