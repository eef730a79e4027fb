// The refractory protocol: the stimulus buffer and the sweep's length, the auto search against a
// simulated nerve whose recovery curve is known (through the board thread), Try and Accept, a
// failed sweep, and the sweeps saved as a recording file and loaded back.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "AcqTestUtil.h"
#include "acquisition/AcqState.h"
#include "acquisition/dt/DTThread.h"
#include "acquisition/dt/SimBoardLib.h"
#include "acquisition/refr/RefrProtocol.h"
#include "support/ScriptedHost.h"

// A protocol on the simulated board through its board thread, one input at 10 kHz; the notices
// that come from the board thread are counted.
class RefrProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Lib = std::make_unique<CSimBoardLib>(CSimBoardLib::DemoBoard());
        cSimRefractory r;   // threshold 2 V, recovery 1 - exp(-(t - 1 ms) / 4 ms), step 2 ms after the trial
        m_Lib->SetRefractoryResponse(r);
        m_Thread.GetHost().SetBoard(m_Lib.get(), "Simulated board (demonstration)");
        ASSERT_TRUE(m_Thread.Start());
        m_Doc.SetADCConverter(10.0, -10.0, 16, 0, 16, 0);
        m_Doc.SetDACConverter(10.0, -10.0, 16, 0, 2);
        m_Doc.m_eInterface = eIfDTRefrAuto;
        m_Doc.SetRefractoryDefaults();
        m_Doc.SetSampleInterval(0.1);
        m_Doc.SetNumTraces(1);
        m_Doc.m_fTrialDelayInit = 10.0f;
        m_Doc.m_fMonitorStart = 10.0f;
        m_Doc.m_fMonitorEnd = 15.0f;
        m_pProt = std::make_unique<CRefrProtocol>(m_Doc, m_Thread);
        m_pProt->Attach();
        const std::thread::id me = std::this_thread::get_id();
        m_pProt->SetNotice([this, me](const cRefrNotice& n) {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Last = n;
            if (std::this_thread::get_id() != me) ++m_nBoardNotices;
            m_Wake.notify_all();
        });
        m_pProt->SetBoardConfigure([this] {
            CDTHost& host = m_Thread.GetHost();
            const unsigned chan = 0;
            double hz = 1000.0 / m_Doc.GetSampleInterval();
            return host.SetADCChannelList(1, &chan, nullptr) && host.SetADCFrequency(hz) && host.SetADCTrigger(false);
        });
    }
    void TearDown() override
    {
        m_pProt.reset();
        m_Thread.Quit();
    }
    // Runs the board for one sweep and waits for its notice; false after 10 s without one.
    bool RunSweep(cRefrNotice& out)
    {
        std::unique_lock<std::mutex> hold(m_Lock);
        const int before = m_nBoardNotices;
        hold.unlock();
        m_Lib->Advance(CRefrProtocol::SweepBufferSamples(m_pProt->GetSweepSamples(), 1));
        hold.lock();
        if (!m_Wake.wait_for(hold, std::chrono::seconds(10), [&] { return m_nBoardNotices > before; })) return false;
        out = m_Last;
        return true;
    }
    std::vector<cSweep> Sweeps(bool accepted) const
    {
        std::vector<cSweep> out;
        m_pProt->VisitSweeps([&](const cSweep& s, bool a) {
            if (a == accepted) out.push_back(s);
        });
        return out;
    }

    CScriptedHost m_Host;
    CAcqDoc m_Doc;
    std::unique_ptr<CSimBoardLib> m_Lib;
    CDTThread m_Thread;
    std::unique_ptr<CRefrProtocol> m_pProt;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    cRefrNotice m_Last;
    int m_nBoardNotices = 0;
};

// The stimulus in samples at 10 kHz (0.1 ms): pre-pulse 3 V over [10, 15), trial over [35, 40): 41
// samples become 42; amplitude 0.0 gives the pre-pulse only (16 samples); overlapping pulses add;
// a trial delay below 0 writes nothing. A 2 ms sweep at 0.05 ms holds 41 samples, its buffer 42.
TEST(RefrStimulus, PulseBufferAndSweepLengths)
{
    const auto b = CRefrProtocol::MakePulseBuffer(10000.0, 3.0f, 0.5f, 1.0f, 2.0f, 0.5f, 3.5f);
    ASSERT_EQ(b.size(), 42u);
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_EQ(b[i], i >= 10 && i < 15 ? 3.0f : i >= 35 && i < 40 ? 2.0f : 0.0f) << i;
    const auto pre = CRefrProtocol::MakePulseBuffer(10000.0, 3.0f, 0.5f, 1.0f, 0.0f, 0.5f, 3.5f);
    EXPECT_EQ(pre.size(), 16u);
    EXPECT_EQ(pre[14], 3.0f);
    EXPECT_EQ(pre[15], 0.0f);
    const auto both = CRefrProtocol::MakePulseBuffer(10000.0, 3.0f, 1.0f, 1.0f, 2.0f, 0.5f, 1.5f);
    EXPECT_EQ(both.size(), 22u);
    EXPECT_EQ(both[14], 3.0f);
    EXPECT_EQ(both[15], 5.0f);
    EXPECT_EQ(both[19], 5.0f);
    const auto early = CRefrProtocol::MakePulseBuffer(10000.0, 3.0f, 0.5f, 1.0f, 2.0f, 0.5f, -1.0f);
    EXPECT_EQ(early.size(), 16u);
    EXPECT_EQ(std::count(early.begin(), early.end(), 2.0f), 0);

    EXPECT_EQ(CRefrProtocol::SweepSamples(0.05, 2.0f), 41);
    EXPECT_EQ(CRefrProtocol::SweepBufferSamples(41, 1), 42u);
    EXPECT_EQ(CRefrProtocol::SweepSamples(0.05, 40.0f), 801);
    EXPECT_EQ(CRefrProtocol::SweepBufferSamples(801, 3), 2404u);
    const float a[] = {1.0f, -2.0f, 3.0f}, z[] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(CRefrProtocol::SumAbsDiff(a, z, 3), 6.0f);
    EXPECT_EQ(CRefrProtocol::SumAbsDiff(a, z, 0), 0.0f);
    EXPECT_EQ(CRefrProtocol::CountText(12), "count: 12");
}

// The auto search from delay 10 ms down to 3 ms (1 ms before the trial the pre-pulse): at each
// delay the first spike comes at the lowest amplitude of the 0.5 V grid above 2 V / recovery(delay
// - 1 ms), so the threshold curve is found within one step; every sweep's test agrees with what
// the simulated nerve did; the run stops by itself below 3 ms.
TEST_F(RefrProtocolTest, AutoSearchRecoversTheRecoveryCurve)
{
    ASSERT_TRUE(m_pProt->StartAuto(40.0));
    EXPECT_EQ(m_pProt->GetState(), eAcqEpisode);
    cRefrNotice n;
    int sweeps = 0;
    for (;; ++sweeps) {
        ASSERT_LT(sweeps, 400);
        ASSERT_TRUE(RunSweep(n));
        ASSERT_FALSE(n.m_bSweepFailed);
        if (n.m_bRunEnded) break;
        EXPECT_EQ(n.m_nState, eAcqWaitNext);
        m_pProt->OnTimerTick();
    }
    EXPECT_EQ(m_pProt->GetState(), eAcqIdle);
    EXPECT_EQ(n.m_nTotalSpikes, 8);
    EXPECT_EQ(n.m_strCount, CRefrProtocol::CountText(sweeps + 1));
    EXPECT_EQ(n.m_fMonStart, 10.0f);   // the window back where it was set

    const std::vector<cSweep> all = Sweeps(false);
    const std::vector<cSimStimulusSeen> seen = m_Lib->GetStimuliSeen();
    ASSERT_EQ(all.size(), seen.size());
    std::vector<float> thresholdAmps;
    for (std::size_t j = 0; j < all.size(); ++j) {
        const bool spike = all[j].m_Colour == m_Doc.m_SpikeColour;
        EXPECT_EQ(seen[j].m_nPulses, 2) << j;
        if (spike || all[j].m_fDelta > 0.0f) {
            EXPECT_EQ(spike, seen[j].m_bSpike) << j;
        }
        if (spike) thresholdAmps.push_back(all[j].m_fTrialAmp);
    }
    ASSERT_EQ(thresholdAmps.size(), 8u);
    const cSimRefractory r;
    for (int i = 0; i < 8; ++i) {
        const double interval = 9.0 - i;   // delays 10 .. 3 ms, pre-pulse at 1 ms
        const double curve = r.m_dThresholdVolts / r.Recovery(interval);
        EXPECT_GT(thresholdAmps[std::size_t(i)], curve) << interval;
        EXPECT_LE(thresholdAmps[std::size_t(i)] - 0.5f, curve) << interval;
    }
    // The curve 2 / (1 - exp(-(d - 2) / 4)) at delays d = 10 .. 3 ms (python math): 2.313, 2.421, 2.574,
    // 2.803, 3.164, 3.791, 5.083, 9.042 V; the grid's next amplitudes above them:
    EXPECT_EQ(thresholdAmps, (std::vector<float>{2.5f, 2.5f, 3.0f, 3.0f, 3.5f, 4.0f, 5.5f, 9.5f}));

    // Saved: one episode event per sweep, its delta as the value; loaded again with its sweeps.
    TempDir dir;
    const std::string path = dir.File("run.skmr-rec");
    ASSERT_TRUE(m_pProt->SaveSweeps(path, "slice 2"));
    EXPECT_EQ(m_Doc.GetNumEvents(0), 0);
    EXPECT_EQ(m_Doc.GetFileComment(), "");
    auto rec = OpenRecording(path);
    ASSERT_TRUE(rec);
    const int p = m_pProt->GetSweepSamples();
    EXPECT_EQ(p, 401);
    EXPECT_EQ(rec->GetNumSamples(0), int(all.size()) * p);
    EXPECT_EQ(rec->GetFileComment(), "slice 2");
    ASSERT_EQ(rec->GetNumEvents(0), int(all.size()));
    EXPECT_EQ(rec->GetEvent(0, 0)->GetLabel(), "0.000000");
    for (int j = 0; j < int(all.size()); ++j) {
        EXPECT_EQ(rec->GetEvent(0, j)->GetStart(), j * p);
        EXPECT_EQ(rec->GetEventValue(0, j), all[std::size_t(j)].m_fDelta);
        EXPECT_EQ(rec->GetEvent(0, j)->GetColour(), all[std::size_t(j)].m_Colour);
    }
    std::vector<float> row(static_cast<std::size_t>(p));
    rec->ReadSamples(0, 5 * p, p, row.data());
    EXPECT_EQ(row, all[5].m_pChan[0]);

    m_pProt->ClearAll();
    ASSERT_TRUE(m_pProt->LoadRecordingFile(path));
    const std::vector<cSweep> back = Sweeps(false);
    ASSERT_EQ(back.size(), all.size());
    for (std::size_t j = 0; j < all.size(); ++j) {
        EXPECT_EQ(back[j].m_pChan[0], all[j].m_pChan[0]);
        EXPECT_EQ(back[j].m_fDelta, all[j].m_fDelta);
        EXPECT_EQ(back[j].m_Colour, all[j].m_Colour);
    }
    EXPECT_TRUE(m_Doc.m_bHasAcqData);
}

// Manual search: the first Try keeps the initial amplitude, the next adds the step (auto-increment);
// a sweep in millivolts shows the simulated step (3000 codes of 20 V / 65536 = 915.53 mV) 2 ms after
// the trial pulse at 10 ms; Accept keeps only the last try, resets the amplitude, steps the delay.
// A sweep the board failed makes no record and ends the try. A manual recording is not loaded.
TEST_F(RefrProtocolTest, TryAcceptAndAFailedSweep)
{
    m_Doc.m_eInterface = eIfDTRefrManual;
    m_Doc.m_bAutoIncrement = 1;
    m_Doc.m_fTrialAmpInit = 4.5f;
    m_pProt->ResetTrialAmp();
    cRefrNotice n;
    ASSERT_TRUE(m_pProt->Try());
    EXPECT_EQ(m_pProt->GetState(), eAcqRecording);
    ASSERT_TRUE(RunSweep(n));
    EXPECT_EQ(n.m_nState, eAcqIdle);
    ASSERT_TRUE(m_pProt->Try());
    ASSERT_TRUE(RunSweep(n));
    std::vector<cSweep> tries = Sweeps(false);
    ASSERT_EQ(tries.size(), 2u);
    EXPECT_EQ(tries[0].m_fTrialAmp, 4.5f);
    EXPECT_EQ(tries[1].m_fTrialAmp, 5.0f);
    const std::vector<float>& v = tries[1].m_pChan[0];
    ASSERT_EQ(v.size(), 401u);
    EXPECT_NEAR(v[119], 0.0, 7.0);
    EXPECT_NEAR(v[120], 915.53, 7.0);
    EXPECT_NEAR(v[400], 915.53, 7.0);

    ASSERT_TRUE(m_pProt->Accept());
    EXPECT_EQ(m_pProt->GetNumSweeps(), 0);
    const std::vector<cSweep> kept = Sweeps(true);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].m_fTrialAmp, 5.0f);
    EXPECT_EQ(kept[0].m_Colour, kRefrAcceptedColour);
    EXPECT_EQ(kept[0].m_pChan[0], v);
    EXPECT_EQ(m_pProt->GetCurAmp(), 4.5f);
    EXPECT_EQ(m_pProt->GetCurDelay(), 9.0f);
    EXPECT_EQ(m_pProt->Snapshot().m_strCount, "count: 1");
    EXPECT_FALSE(m_pProt->Accept());   // no try left

    ASSERT_TRUE(m_pProt->Try());
    EXPECT_EQ(m_pProt->ProcessSweep(0, nullptr), 1);
    EXPECT_EQ(m_pProt->GetState(), eAcqIdle);
    EXPECT_EQ(m_pProt->GetNumSweeps(), 0);
    m_Thread.Request(CDTThread::kStop, 0);

    TempDir dir;
    const std::string path = dir.File("manual.skmr-rec");
    ASSERT_TRUE(m_pProt->SaveSweeps(path, ""));
    auto rec = OpenRecording(path);
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->GetNumEvents(0), 1);
    EXPECT_EQ(rec->GetEventValue(0, 0), 5.0f);   // a manual search stores the trial amplitude
    EXPECT_FALSE(m_pProt->LoadRecordingFile(path));
    EXPECT_EQ(m_Host.LastMessage(), "You can only load skmr-rec files saved from Autosearch threshold detection.");

    // A file that cannot be made is refused before anything is written, with the system's reason.
    EXPECT_FALSE(m_pProt->SaveSweeps(dir.File("no/such/folder/x.skmr-rec"), ""));
    const std::string said = m_Host.LastMessage();
    EXPECT_EQ(said.rfind("Couldn't open save file\n", 0), 0u) << said;
    EXPECT_NE(said.find(std::strerror(ENOENT)), std::string::npos) << said;
}

// Start refuses a sweep that does not fit the stimulus period; a tick outside a run starts nothing;
// a board that fails to start leaves the try and the run idle, the failure reported.
TEST_F(RefrProtocolTest, StartRefusesASweepLongerThanThePeriod)
{
    m_Doc.m_fTrialRate = 20.0f;   // 50 ms between stimuli: 46 + 5 ms does not fit
    EXPECT_FALSE(m_pProt->StartAuto(46.0));
    EXPECT_EQ(m_Host.LastMessage(), "The sweep duration is too long for the search rate.");
    EXPECT_EQ(m_pProt->GetState(), eAcqIdle);
    m_pProt->OnTimerTick();
    EXPECT_EQ(m_Thread.GetHost().IsADCRunning(), 0u);
    EXPECT_EQ(m_pProt->TimerPeriodMs(), 50);

    m_Lib->FailNextStart(kDTDeviceError);
    EXPECT_FALSE(m_pProt->StartAuto(40.0));
    EXPECT_EQ(m_pProt->GetState(), eAcqIdle);
    EXPECT_FALSE(m_Host.messages.empty());
    m_Doc.m_eInterface = eIfDTRefrManual;
    m_Lib->FailNextStart(kDTDeviceError);
    EXPECT_FALSE(m_pProt->Try());
    EXPECT_EQ(m_pProt->GetState(), eAcqIdle);
}
