// The board layer on the simulated board: set-up per capability set, clocks, streaming into the
// recording's rings, the overrun, the output buffers and the codes played, the resting outputs, the
// board thread's requests; and the comedi library where no device exists.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <thread>

#include "AcqTestUtil.h"
#include "acquisition/SampleRingBuffer.h"
#include "acquisition/dt/ComediBoardLib.h"
#include "acquisition/dt/DTThread.h"
#include "acquisition/dt/SimBoardLib.h"
#include "acquisition/stimulus/OutputPulse.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"

namespace {

// A code that tells channel and frame apart: channel x 1000 + frame (16 bits).
std::int32_t DtChanFrameCode(int ch, std::uint64_t frame)
{
    return std::int32_t((std::uint64_t(ch) * 1000u + frame) & 0xFFFFu);
}

class DTBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Spec = CSimBoardLib::DemoBoard();
        m_Doc.SetDACConverter(10.0, -10.0, 12, 0, 2);
    }
    // A host on a simulated board of m_Spec, set up on this thread.
    bool Open()
    {
        m_pHost.reset();
        m_pLib = std::make_unique<CSimBoardLib>(m_Spec);
        m_pLib->SetGenerator(DtChanFrameCode);
        m_pHost = std::make_unique<CDTHost>();
        m_pHost->SetBoard(m_pLib.get(), m_Spec.m_strName);
        return m_pHost->InitBoard();
    }
    bool Said(const std::string& text) const
    {
        for (const auto& m : m_Host.messages)
            if (m.text == text) return true;
        return false;
    }

    CScriptedHost m_Host;
    CAcqDoc m_Doc;   // outlives the host, whose outputs rest at its levels
    cSimBoardSpec m_Spec;
    std::unique_ptr<CSimBoardLib> m_pLib;
    std::unique_ptr<CDTHost> m_pHost;
};

// The set-up follows the board's capabilities: what a board lacks either ends the set-up with its
// message or only disables the outputs.
TEST_F(DTBoardTest, SetUpBranchesPerCapabilitySet)
{
    struct SCase {
        const char* name;
        std::function<void(cSimBoardSpec&)> change;
        bool ok;
        unsigned dacs;
        const char* message;
    };
    const SCase cases[] = {
        {"demo", [](cSimBoardSpec&) {}, true, 2, nullptr},
        {"no D/A", [](cSimBoardSpec& s) { s.m_nDAs = 0; }, true, 0, nullptr},
        {"no buffering", [](cSimBoardSpec& s) { s.m_AD.m_Caps.erase(kCapBuffering); }, false, 0,
         "A/D Subsystem does not support buffering. It needs to!"},
        {"D/A cannot post", [](cSimBoardSpec& s) { s.m_DA.m_Caps.erase(kCapPosting); }, true, 0,
         "A/D Subsystem does not support message posting. DAC disabled."},
        {"no list kind", [](cSimBoardSpec& s) { s.m_AD.m_Caps.erase(kCapListKind0); }, false, 0,
         "This board does not support the necessary AD channel list! Please inform author if you think it should."},
        {"no clock", [](cSimBoardSpec& s) { s.m_AD.m_Caps.erase(kCapInternalClock); }, false, 0,
         "PROBLEM: the board ADC does not support an internal clock. We need one!"},
    };
    for (const SCase& c : cases) {
        m_Host.messages.clear();
        m_Spec = CSimBoardLib::DemoBoard();
        c.change(m_Spec);
        EXPECT_EQ(Open(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(m_pHost->m_nDACChannels, c.dacs) << c.name;
        }
        if (c.message)
            EXPECT_TRUE(Said(c.message)) << c.name << ": " << m_Host.LastMessage();
        else
            EXPECT_TRUE(m_Host.messages.empty()) << c.name << ": " << m_Host.LastMessage();
    }

    // List kinds, sample bytes and gains.
    for (const int kind : {0, 1, 2}) {
        m_Spec = CSimBoardLib::DemoBoard();
        m_Spec.m_AD.m_Caps.erase(kCapListKind0);
        m_Spec.m_AD.m_Caps[kCapListKind0 + kind] = 1;
        m_Spec.m_AD.m_nBits = kind == 2 ? 20 : 12;
        ASSERT_TRUE(Open());
        EXPECT_EQ(m_pHost->m_nChanListKind, kind);
        EXPECT_EQ(m_pHost->m_nADCSampleBytes, kind == 2 ? 4 : 2);
        EXPECT_EQ(m_pHost->GetADCBufferBytes(), kind == 2 ? 4000u : 2000u);
    }
    EXPECT_TRUE(m_pHost->HasProgrammableGain());
    EXPECT_EQ(m_pHost->m_nMaxSEChannels, 16u);
    EXPECT_EQ(m_pHost->m_nMaxDIChannels, 8u);
    EXPECT_TRUE(m_pHost->m_bDigitalOut);

    // Differential inputs only: single-ended is refused and the type stays.
    m_Spec = CSimBoardLib::DemoBoard();
    m_Spec.m_AD.m_Caps.erase(kCapSingleEnded);
    ASSERT_TRUE(Open());
    EXPECT_EQ(m_pHost->m_nMaxSEChannels, 0u);
    EXPECT_TRUE(m_pHost->IsDifferential());
    m_pHost->SetInputMode(false);
    EXPECT_EQ(m_Host.LastMessage(), "This board does not support single-ended input.");
    EXPECT_TRUE(m_pHost->IsDifferential());

    // Busy: a second host cannot open the board the first holds.
    CDTHost second;
    second.SetBoard(m_pLib.get(), m_Spec.m_strName);
    EXPECT_FALSE(second.InitBoard());
    EXPECT_EQ(m_Host.LastMessage(), "The board is in use by another program");
}

// Clocks: a D/A request above its maximum is set to the maximum after the message; a board whose
// clock divides 19.968 MHz gives 79,872 Hz for 80,000.
TEST_F(DTBoardTest, ClockRequestsAreClampedAndTheBoardsRateIsReturned)
{
    m_Spec.m_dBaseClockHz = 19968000.0;
    ASSERT_TRUE(Open());
    double hz = 80000.0;
    ASSERT_TRUE(m_pHost->SetADCFrequency(hz));
    EXPECT_DOUBLE_EQ(hz, 79872.0);
    double da = 1e6;
    ASSERT_TRUE(m_pHost->SetDACFrequency(da));
    EXPECT_EQ(m_Host.LastMessage(),
              "The frequency is outside the allowed range for this number of channels. Setting to closest value.");
    EXPECT_DOUBLE_EQ(da, 19968000.0 / 40.0);
    EXPECT_DOUBLE_EQ(m_pHost->m_dDACRate, da);
}

// Streaming 4 channels in buffers of 1,000 frames: the storage ring gets every block in the board's
// codes, the display ring its copy, one kDataReady each. A storage ring that refuses a block gives
// one kOverrun; later buffers are dropped; the next start clears the overrun and blocks flow again.
TEST_F(DTBoardTest, StreamingIntoTheRingsAndOneOverrunClearedByTheNextStart)
{
    ASSERT_TRUE(Open());
    const unsigned chans[] = {0, 1, 2, 3};
    ASSERT_TRUE(m_pHost->SetADCChannelList(4, chans, nullptr));
    ASSERT_TRUE(m_pHost->SetADCBufferSize(4000));
    ASSERT_TRUE(m_pHost->ConfigureADC());
    SampleRingBuffer storage(3, m_pHost->GetADCBufferBytes()), display(3, m_pHost->GetADCBufferBytes());
    std::vector<EAcqMessage> posted;
    m_pHost->SetRecording(&storage, &display, [&posted](EAcqMessage m) { posted.push_back(m); });

    m_pHost->StartADC();
    m_pLib->Advance(2000);   // two blocks
    ASSERT_EQ(posted.size(), 2u);
    const std::uint8_t* block = nullptr;
    ASSERT_EQ(storage.Front(block), 1);
    for (const int f : {0, 999})
        for (int ch = 0; ch < 4; ++ch) {
            std::uint16_t code = 0;
            std::memcpy(&code, block + (std::size_t(f) * 4 + std::size_t(ch)) * 2, 2);
            EXPECT_EQ(code, DtChanFrameCode(ch, std::uint64_t(f)));
        }
    m_pLib->Advance(3000);   // the third block fills the ring; the fourth and fifth are refused
    EXPECT_TRUE(m_pHost->IsOverrun());
    EXPECT_EQ(std::count(posted.begin(), posted.end(), EAcqMessage::kOverrun), 1);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), EAcqMessage::kDataReady), 2);

    m_pHost->Stop();
    while (storage.Front(block)) storage.Pop();
    while (display.Front(block)) display.Pop();
    posted.clear();
    m_pHost->StartADC();
    EXPECT_FALSE(m_pHost->IsOverrun());
    m_pLib->Advance(1000);
    EXPECT_EQ(posted, std::vector<EAcqMessage>{EAcqMessage::kDataReady});
    EXPECT_EQ(storage.Front(block), 1);
}

// A train on one output at 10 kHz (1 V for 2 ms from 1 ms, ramps of 0.5 ms, three pulses 1 s apart,
// 12-bit offset binary over +-10 V): 20,050 samples in buffers of at most 10,000 (three);
// the codes played are the pulse model's; stop, abort and a failed start leave 0 V on the outputs.
TEST_F(DTBoardTest, PulseOutputPlaysTheModelsCodesAndRestsAtZeroVolts)
{
    ASSERT_TRUE(Open());
    m_pHost->SetDocument(&m_Doc);
    m_Doc.m_nDACsInUse = 1;
    m_Doc.m_dOutputClockKHz = 10.0;
    for (int i = 0; i < 3; ++i)
        m_Doc.m_arOutputPulses[0].push_back(
            std::make_unique<COutputPulse>(1.0f + 1000.0f * float(i), 0.5f, 0.5f, 2.0f, 1.0f));
    // Duration 2000 + 1 + 0.5 + 2 + 0.5 + 1 = 2005 ms: 20,050 samples.
    double hz = 10000.0;
    ASSERT_TRUE(m_pHost->SetDACFrequency(hz));
    ASSERT_TRUE(m_pHost->BuildPulseOutput());
    EXPECT_EQ(m_pHost->GetDACBufferCount(), 3u);
    const unsigned chans[] = {0};
    ASSERT_TRUE(m_pHost->SetADCChannelList(1, chans, nullptr));
    hz = 10000.0;
    ASSERT_TRUE(m_pHost->SetADCFrequency(hz));
    SampleRingBuffer storage(64, m_pHost->GetADCBufferBytes());
    m_pHost->SetRecording(&storage, nullptr, {});
    m_pHost->StartADCandDAC();
    m_pLib->Advance(19000);
    const std::vector<std::vector<std::int32_t>> played = m_pLib->GetPlayedCodes();
    ASSERT_EQ(played.size(), 1u);
    ASSERT_EQ(played[0].size(), 19000u);
    // 0 V is 2048; 1 V is trunc(11 x 4096 / 20) = 2252; the rising ramp's 0.2 V and 0.4 V steps are
    // 2088 and 2129 (trunc((v + 10) x 204.8)); the first pulse starts at sample 10.
    const std::pair<int, int> expect[] = {{0, 2048},     {9, 2048},     {10, 2048},   {11, 2088}, {12, 2129},
                                          {15, 2252},    {34, 2252},    {35, 2252},   {36, 2211}, {40, 2048},
                                          {10010, 2048}, {10015, 2252}, {18000, 2048}};
    for (const auto& [s, code] : expect) EXPECT_EQ(played[0][std::size_t(s)], code) << "sample " << s;
    m_pHost->Stop();
    EXPECT_EQ(m_pLib->GetDALevel(0), 2048);

    // A DC level of 2 V is the resting level; a failed start rests there too and runs nothing.
    m_Doc.m_fDCLevel[0] = 2.0f;
    m_pLib->FailNextStart(kDTDeviceError);
    m_pHost->StartADCandDAC();
    EXPECT_EQ(m_Host.LastMessage(), "The device reported an error");
    EXPECT_EQ(m_pHost->IsADCRunning(), 0u);
    EXPECT_EQ(m_pLib->GetDALevel(0), 2457);   // trunc(12 x 204.8)

    // Odd totals: one output gets one more frame; nothing in use queues nothing.
    m_Doc.m_arOutputPulses[0].clear();
    m_Doc.m_arOutputPulses[0].push_back(std::make_unique<COutputPulse>(0.0f, 0.0f, 0.0f, 0.05f, 1.0f));
    ASSERT_TRUE(m_pHost->BuildPulseOutput());   // 1.05 ms: 10 samples, even
    EXPECT_EQ(m_pHost->GetDACBufferCount(), 1u);
    // A pulse delayed beyond the frames an output can count: refused aloud, nothing queued.
    m_Doc.m_arOutputPulses[0].push_back(std::make_unique<COutputPulse>(1e30f, 0.0f, 0.0f, 5.0f, 1.0f));
    EXPECT_FALSE(m_pHost->BuildPulseOutput());
    EXPECT_EQ(m_Host.LastMessage(), "The stimulus lasts too long to be played: shorten its pulses' delays or times.");
    EXPECT_EQ(m_pHost->GetDACBufferCount(), 0u);
    m_Doc.m_arOutputPulses[0].pop_back();
    m_Doc.m_nDACsInUse = 0;
    ASSERT_TRUE(m_pHost->BuildPulseOutput());
    EXPECT_EQ(m_pHost->GetDACBufferCount(), 0u);
    EXPECT_FALSE(m_pHost->BuildWaveOutput(std::vector<float>(5, 0.0f)));
    EXPECT_EQ(m_Host.LastMessage(), "Buffer size for pulse output must be even. Please inform author");
}

// The board thread: the set-up signals once; a start with lParam 0 runs the A/D only, with 2 both;
// a stop while idle still answers; the thread's end puts the outputs at rest; after a failed set-up
// nothing can be posted.
TEST_F(DTBoardTest, BoardThreadAnswersEachRequestOnce)
{
    CSimBoardLib lib(m_Spec);
    CDTThread thread;
    thread.GetHost().SetBoard(&lib, m_Spec.m_strName);
    ASSERT_TRUE(thread.Start());
    CDTHost& host = thread.GetHost();
    host.SetDocument(&m_Doc);
    double hz = 1000.0;
    ASSERT_TRUE(host.SetDACFrequency(hz));
    m_Doc.m_nDACsInUse = 1;
    m_Doc.m_arOutputPulses[0].push_back(std::make_unique<COutputPulse>(0.0f, 0.0f, 0.0f, 100.0f, 5.0f));
    ASSERT_TRUE(host.BuildPulseOutput());

    thread.Request(CDTThread::kStop, 0);
    thread.Request(CDTThread::kStart, 0);
    EXPECT_NE(host.IsADCRunning(), 0u);
    EXPECT_EQ(host.IsDACRunning(), 0u);
    thread.Request(CDTThread::kStop, 0);
    thread.Request(CDTThread::kStart, 2);
    EXPECT_NE(host.IsDACRunning(), 0u);
    lib.Advance(10);
    EXPECT_EQ(lib.GetDALevel(0), 3072);   // 5 V
    EXPECT_EQ(thread.GetRequestsHandled(), 4);
    thread.Quit();
    EXPECT_EQ(host.IsADCRunning(), 0u);
    EXPECT_EQ(lib.GetDALevel(0), 2048);
    EXPECT_FALSE(thread.PostRequest(CDTThread::kStart, 0));

    cSimBoardSpec none = m_Spec;
    none.m_AD.m_Caps.erase(kCapBuffering);
    CSimBoardLib bad(none);
    CDTThread failed;
    failed.GetHost().SetBoard(&bad, none.m_strName);
    EXPECT_FALSE(failed.Start());
    EXPECT_EQ(m_Host.LastMessage(), "A/D Subsystem does not support buffering. It needs to!");
    EXPECT_FALSE(failed.PostRequest(CDTThread::kStart, 0));
}

// Real-time pacing through the thread: 4 channels at 10 kHz for 0.3 s fill the storage ring with
// consecutive frames, and the notifications arrive on the board thread.
TEST_F(DTBoardTest, PacedBoardStreamsThroughTheBoardThread)
{
    CSimBoardLib lib(m_Spec);
    lib.SetGenerator(DtChanFrameCode);
    CDTThread thread;
    thread.GetHost().SetBoard(&lib, m_Spec.m_strName);
    ASSERT_TRUE(thread.Start());
    CDTHost& host = thread.GetHost();
    const unsigned chans[] = {0, 1, 2, 3};
    ASSERT_TRUE(host.SetADCChannelList(4, chans, nullptr));
    double hz = 40000.0;
    ASSERT_TRUE(host.SetADCFrequency(hz));
    ASSERT_TRUE(host.SetADCBufferSize(400));
    SampleRingBuffer storage(64, host.GetADCBufferBytes());
    std::atomic<int> ready{0};
    host.SetRecording(&storage, nullptr, [&ready](EAcqMessage) { ++ready; });
    lib.SetPaced(true);
    thread.Request(CDTThread::kStart, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    thread.Request(CDTThread::kStop, 0);
    lib.SetPaced(false);
    host.SetRecording(nullptr, nullptr, {});
    std::uint64_t frame = 0;
    const std::uint8_t* block = nullptr;
    while (storage.Front(block)) {
        for (int f = 0; f < 100; ++f, ++frame) {
            std::uint16_t code = 0;
            std::memcpy(&code, block + std::size_t(f) * 8 + 6, 2);
            ASSERT_EQ(code, DtChanFrameCode(3, frame));
        }
        storage.Pop();
    }
    EXPECT_GE(frame, 1000u);
    EXPECT_EQ(ready.load(), 0);   // no display ring: nothing announced
    EXPECT_FALSE(host.IsOverrun());
}

// comedi without a device: no /dev/comedi* gives no boards and the chooser says so; a missing
// device and a file that is no device fail with the library's words.
TEST_F(DTBoardTest, ComediWithoutADeviceFailsClearly)
{
    TempDir dir;
    EXPECT_TRUE(CComediBoardLib::FindDevices(dir.Path()).empty());
    {
        std::ofstream(dir.File("comedi0")) << "x";
    }
    std::ofstream(dir.File("comedi_not")) << "x";
    EXPECT_EQ(CComediBoardLib::FindDevices(dir.Path()), std::vector<std::string>{dir.File("comedi0")});

    CComediBoardLib comedi;
    DTHandle board = 0;
    EXPECT_EQ(comedi.OpenBoard(dir.File("comedi7"), board), kDTNoSuchBoard);
    EXPECT_EQ(comedi.ErrorText(kDTNoSuchBoard), "No such board");
    const int status = comedi.OpenBoard(dir.File("comedi0"), board);
    EXPECT_NE(status, kDTOk);
    EXPECT_EQ(board, 0u);
    EXPECT_FALSE(comedi.ErrorText(status).empty());

    CDTHost host;
    host.SetBoard(&comedi, dir.File("comedi0"));
    EXPECT_FALSE(host.InitBoard());
    EXPECT_FALSE(m_Host.LastMessage().empty());

    if (!CComediBoardLib::FindDevices().empty()) GTEST_SKIP() << "this machine has comedi devices";
    bool told = false;
    EXPECT_FALSE(host.SelectBoard(
        {&comedi}, [](const std::vector<std::string>&) { return std::optional<std::string>(); },
        [&told] { told = true; }));
    EXPECT_TRUE(told);
}

// An output stored in an archive: six codes of two channels load as one buffer on outputs 1 and 2,
// a peek shows them and leaves the queue whole, and the board plays them; a count beyond what the
// archive holds, or channels the board lacks, load nothing.
TEST_F(DTBoardTest, StoredOutputLoadsPeeksAndPlays)
{
    ASSERT_TRUE(Open());
    m_pHost->SetDocument(&m_Doc);
    double hz = 1000.0;
    ASSERT_TRUE(m_pHost->SetDACFrequency(hz));
    unsigned valid = 7;
    EXPECT_EQ(m_pHost->PeekOutputBuffer(valid), nullptr);
    EXPECT_EQ(valid, 0u);

    const std::vector<std::uint16_t> codes = {100, 200, 101, 201, 102, 202};
    const auto store = [](CMemFile& file, const std::vector<std::uint16_t>& c, std::uint32_t count) {
        {
            CArchive ar(file, CArchive::store);
            ar << count;
            for (std::uint16_t v : c) ar << v;
            ar.Close();
        }
        file.SeekToBegin();
    };
    {
        CMemFile file;
        store(file, codes, 6);
        CArchive ar(file, CArchive::load);
        ASSERT_TRUE(m_pHost->LoadOutputBuffer(ar, 2));
    }
    EXPECT_EQ(m_pHost->GetDACBufferCount(), 1u);
    for (int twice = 0; twice < 2; ++twice) {
        const std::uint16_t* peeked = m_pHost->PeekOutputBuffer(valid);
        ASSERT_NE(peeked, nullptr);
        ASSERT_EQ(valid, 6u);
        EXPECT_EQ(std::vector<std::uint16_t>(peeked, peeked + 6), codes);
    }
    const unsigned chans[] = {0};
    ASSERT_TRUE(m_pHost->SetADCChannelList(1, chans, nullptr));
    hz = 1000.0;
    ASSERT_TRUE(m_pHost->SetADCFrequency(hz));
    SampleRingBuffer storage(64, m_pHost->GetADCBufferBytes());
    m_pHost->SetRecording(&storage, nullptr, {});
    m_pHost->StartADCandDAC();
    m_pLib->Advance(3);
    const auto played = m_pLib->GetPlayedCodes();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], (std::vector<std::int32_t>{100, 101, 102}));
    EXPECT_EQ(played[1], (std::vector<std::int32_t>{200, 201, 202}));
    m_pHost->Stop();

    {
        CMemFile file;
        store(file, codes, 7);   // one code short
        CArchive ar(file, CArchive::load);
        EXPECT_THROW(m_pHost->LoadOutputBuffer(ar, 2), CArchiveException);
    }
    EXPECT_EQ(m_pHost->GetDACBufferCount(), 0u);
    {
        CMemFile file;
        store(file, codes, 6);
        CArchive ar(file, CArchive::load);
        EXPECT_FALSE(m_pHost->LoadOutputBuffer(ar, 3));
    }
    EXPECT_EQ(m_Host.LastMessage(), "An output of 3 channels cannot be played on this board's 2 outputs.");
    EXPECT_EQ(m_pHost->GetDACBufferCount(), 0u);
}

// The demonstration board, advanced by hand: output 2 is read on input 2 and output 1 on input 1,
// each within the board's noise (200 codes); the nerve on output 1 answers the 3 V pre-pulse and a
// trial of 2.5 V 14 ms later (2.5 x (1 - exp(-13 / 4)) = 2.40 > 2 V) with a half-sine of 2 V from
// 2 ms after each onset, and does not answer a trial of 2 V (1.92 V); input 3, wired to nothing,
// gives its sine of 15 Hz and 2.5 V.
TEST_F(DTBoardTest, DemonstrationWiresOutputsToInputsAndDrivesTheNerve)
{
    cSimDemonstration demo;
    demo.m_bRealTime = false;
    CSimBoardLib lib(CSimBoardLib::DemoBoard(), demo);
    CDTHost host;
    host.SetBoard(&lib, lib.Spec().m_strName);
    ASSERT_TRUE(host.InitBoard());
    m_Doc.SetDACConverter(10.0, -10.0, 16, 0, 2);
    host.SetDocument(&m_Doc);
    m_Doc.m_nDACsInUse = 2;
    m_Doc.m_dOutputClockKHz = 10.0;
    const unsigned chans[] = {0, 1, 2};
    ASSERT_TRUE(host.SetADCChannelList(3, chans, nullptr));
    double hz = 30000.0;   // 10 kHz frames
    ASSERT_TRUE(host.SetADCFrequency(hz));
    ASSERT_TRUE(host.SetADCBufferSize(3 * 400));
    const auto adCode = [](double volts) { return std::lround((volts + 10.0) * 65536.0 / 20.0); };
    for (const float trial : {2.5f, 2.0f}) {
        SCOPED_TRACE(trial);
        for (auto& pulses : m_Doc.m_arOutputPulses) pulses.clear();
        m_Doc.m_arOutputPulses[0].push_back(std::make_unique<COutputPulse>(1.0f, 0.0f, 0.0f, 0.5f, 3.0f));
        m_Doc.m_arOutputPulses[0].push_back(std::make_unique<COutputPulse>(15.0f, 0.0f, 0.0f, 0.5f, trial));
        m_Doc.m_arOutputPulses[1].push_back(std::make_unique<COutputPulse>(5.0f, 0.0f, 0.0f, 2.0f, 1.0f));
        hz = 10000.0;
        ASSERT_TRUE(host.SetDACFrequency(hz));
        ASSERT_TRUE(host.BuildPulseOutput());
        SampleRingBuffer storage(4, host.GetADCBufferBytes());
        host.SetRecording(&storage, nullptr, {});
        host.StartADCandDAC();
        lib.Advance(400);
        host.Stop();
        host.SetRecording(nullptr, nullptr, {});
        const std::uint8_t* block = nullptr;
        ASSERT_EQ(storage.Front(block), 1);
        const auto code = [block](int frame, int ch) {
            std::uint16_t v = 0;
            std::memcpy(&v, block + (std::size_t(frame) * 3 + std::size_t(ch)) * 2, 2);
            return long(v);
        };
        const auto nerve = [trial](int frame) {
            double v = 0.0;
            for (const double onset : {10.0, trial > 2.0f ? 150.0 : -1e9}) {
                const double since = frame - (onset + 20.0);
                if (since >= 0.0 && since < 30.0) v += 2.0 * std::sin(std::numbers::pi * since / 30.0);
            }
            return v;
        };
        for (int f = 0; f < 400; ++f) {
            const double out1 = (f >= 10 && f < 15) ? 3.0 : (f >= 150 && f < 155) ? double(trial) : 0.0;
            const double out2 = f >= 50 && f < 70 ? 1.0 : 0.0;
            // The D/A's codes of those volts are a code below them at most (truncation).
            EXPECT_NEAR(code(f, 0), adCode(out1 + nerve(f)), 201) << "input 1, frame " << f;
            EXPECT_NEAR(code(f, 1), adCode(out2), 201) << "input 2, frame " << f;
            EXPECT_NEAR(code(f, 2), adCode(2.5 * std::sin(2.0 * std::numbers::pi * 15.0 * f / 10000.0)), 201)
                << "input 3, frame " << f;
        }
        ASSERT_FALSE(lib.GetStimuliSeen().empty());
        EXPECT_EQ(lib.GetStimuliSeen().back().m_bSpike, trial > 2.0f);
    }
}

}   // namespace
