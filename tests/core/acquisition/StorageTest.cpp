// The storage thread and a whole recording run: 2.5 blocks wanted, a monitor run, a disk that
// refuses a write, a producer and the storage at full speed (also run under ThreadSanitizer by
// scripts/tsan-threads), and a recording whose process is killed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AcqTestUtil.h"
#include "acquisition/AcqRecorder.h"
#include "acquisition/AcqStorage.h"
#include "acquisition/AcqTestSource.h"
#include "acquisition/SampleRingBuffer.h"
#include "support/ScriptedHost.h"

namespace {

// Messages the storage thread posted, for the test's thread.
struct CPosted {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<EAcqMessage> list;
    AcqPostFn Fn()
    {
        return [this](EAcqMessage m) {
            {
                const std::lock_guard guard(lock);
                list.push_back(m);
            }
            changed.notify_all();
        };
    }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5), [&] { return list.size() >= count; });
    }
    std::vector<EAcqMessage> Get()
    {
        const std::lock_guard guard(lock);
        return list;
    }
};

// Waits (at most 5 s) until the consumer has taken every block of the ring.
bool Drained(const SampleRingBuffer& ring)
{
    for (int i = 0; i < 5000; ++i) {
        if (ring.GetReadIndex() == ring.GetWriteIndex()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::vector<std::uint8_t> Block(std::uint32_t size, std::uint8_t fill)
{
    return std::vector<std::uint8_t>(size, fill);
}

}   // namespace

// 2.5 blocks wanted: 2.5 blocks counted, 3 whole blocks written, one kDone when the 4th arrives.
// A monitor run counts the same and posts the same, and writes nothing.
TEST(Storage, StoresWantedAmountAndReportsDoneOnce)
{
    for (const bool monitor : {false, true}) {
        TempDir dir;
        CFile file(dir.File("raw"), CFile::modeCreate | CFile::modeReadWrite);
        std::mutex lock;
        constexpr std::uint32_t kBlock = 1000;
        SampleRingBuffer ring(64, kBlock);
        CPosted posted;
        CAcqStorage storage;
        cAcqStorageTarget target{&file, &lock, 0, 0};
        storage.StartStorageThread(ring, target, 2500, monitor, posted.Fn());
        for (std::uint8_t b = 1; b <= 3; ++b) ring.Push(Block(kBlock, b).data());
        ASSERT_TRUE(Drained(ring));
        EXPECT_EQ(storage.GetStoredBytes(), 2500u);
        EXPECT_TRUE(posted.Get().empty());
        ring.Push(Block(kBlock, 4).data());
        ASSERT_TRUE(posted.WaitFor(1));
        ring.Push(Block(kBlock, 5).data());
        ASSERT_TRUE(Drained(ring));
        storage.StopStorageThread();
        EXPECT_EQ(posted.Get(), std::vector<EAcqMessage>{EAcqMessage::kDone}) << monitor;
        EXPECT_EQ(storage.GetStoredBytes(), 2500u);
        const std::string bytes = TempDir::ReadAll(dir.File("raw"));
        if (monitor) {
            EXPECT_TRUE(bytes.empty());
        } else {
            ASSERT_EQ(bytes.size(), 3000u);
            EXPECT_EQ(bytes[0], 1);
            EXPECT_EQ(bytes[2999], 3);
        }
    }
}

// A stop comes after the producer has stopped: the blocks still in the ring are written before the
// thread ends, also when the thread had not yet taken the first of them (an overrun that stops a
// recording whose storage thread had not yet run kept nothing before).
TEST(Storage, StopWritesWhatTheRingStillHolds)
{
    TempDir dir;
    CFile file(dir.File("raw"), CFile::modeCreate | CFile::modeReadWrite);
    std::mutex lock;
    constexpr std::uint32_t kBlock = 100;
    SampleRingBuffer ring(64, kBlock);
    for (int b = 1; b <= 63; ++b) ASSERT_EQ(ring.Push(Block(kBlock, std::uint8_t(b)).data()), 1);
    CPosted posted;
    CAcqStorage storage;
    const cAcqStorageTarget target{&file, &lock, 0, 0};
    {
        // The thread waits for the file until the stop has been asked for.
        std::unique_lock<std::mutex> held(lock);
        storage.StartStorageThread(ring, target, 50 * kBlock + 30, false, posted.Fn());
        std::thread stopper([&storage] { storage.StopStorageThread(); });
        held.unlock();
        stopper.join();
    }
    EXPECT_EQ(storage.GetStoredBytes(), 50u * kBlock + 30u);
    EXPECT_EQ(posted.Get(), std::vector<EAcqMessage>{EAcqMessage::kDone});
    const std::string bytes = TempDir::ReadAll(dir.File("raw"));
    ASSERT_EQ(bytes.size(), 51u * kBlock);   // whole blocks, the last one counted in part
    for (int b = 0; b < 51; ++b) EXPECT_EQ(bytes[std::size_t(b) * kBlock], char(b + 1)) << b;
    EXPECT_EQ(ring.GetReadIndex(), ring.GetWriteIndex());
}

// The test source at full speed through a whole run: every frame stored in order, one kDone,
// the run stopped by it, the document holding the frames wanted.
TEST(Storage, RecordingRunAtFullSpeed)
{
    CScriptedHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    CAcqDoc doc;
    SetUpBoard(doc, 4, 0.01, 10.0, -10.0, 16, 0);
    CAcqTestSource::cSettings s;
    s.m_nChannels = 4;
    s.m_nFramesPerBlock = 256;
    s.m_bWaitWhenFull = true;
    CAcqTestSource source(s);
    CAcqRecorder recorder(doc, source);
    constexpr std::uint64_t kFrames = 256 * 300 + 100;
    ASSERT_TRUE(recorder.Start(kFrames, false));
    std::vector<EAcqMessage> handled;
    while (recorder.IsRunning() && recorder.WaitForMessage(5000))
        for (EAcqMessage m : recorder.HandleMessages())
            if (m != EAcqMessage::kDataReady) handled.push_back(m);
    ASSERT_FALSE(recorder.IsRunning());
    EXPECT_EQ(handled, std::vector<EAcqMessage>{EAcqMessage::kDone});
    EXPECT_EQ(doc.GetNumSamples(0), int(kFrames));
    // The raw file: header, then the ramp, whole blocks.
    const std::string raw = TempDir::ReadAll(doc.GetTempFilePath());
    ASSERT_GE(raw.size(), doc.m_nDataStart + kFrames * 8);
    bool ramp = true;
    for (std::uint64_t k = 0; k < kFrames * 4 && ramp; ++k) {
        std::uint16_t v;
        std::memcpy(&v, raw.data() + doc.m_nDataStart + 2 * k, 2);
        ramp = v == std::uint16_t(k);
    }
    EXPECT_TRUE(ramp);
    // The count field follows the stored frames.
    std::uint32_t count;
    std::memcpy(&count, raw.data() + doc.m_nCountPos, 4);
    EXPECT_EQ(count, kFrames);
}

// A disk that takes no more (a file size limit): the run stops with a message, what was written stays
// in the temporary file, the recording saves and the saved file opens with those frames.
TEST(Storage, WriteFailureStopsTheRecordingAndKeepsWhatWasWritten)
{
    CScriptedHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    CAcqDoc doc;
    SetUpBoard(doc, 2, 0.1, 32768.0, 0.0, 16, 0);
    doc.m_dChanGain[0] = doc.m_dChanGain[1] = 500.0;   // values then equal the codes
    CAcqTestSource::cSettings s;
    s.m_nChannels = 2;
    s.m_nFramesPerBlock = 1024;     // 4,096 bytes per block
    s.m_dBlocksPerSecond = 100.0;   // slow enough that the ring never fills on a busy machine
    CAcqTestSource source(s);
    CAcqRecorder recorder(doc, source);

    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 140 + 2 * 4096 + 1000;   // the header (140 bytes, as the golden file's) and 2 blocks fit
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool started = recorder.Start(1000000, false);
    while (recorder.IsRunning() && recorder.WaitForMessage(5000)) recorder.HandleMessages();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(started);
    EXPECT_EQ(doc.m_nDataStart, 140u);
    ASSERT_FALSE(recorder.IsRunning());
    EXPECT_TRUE(recorder.GetStorage().HasWriteFailed());
    EXPECT_NE(host.LastMessage().find("could not be written to disk"), std::string::npos) << host.LastMessage();
    EXPECT_EQ(host.messages.back().type, unsigned(MB_ICONERROR));
    EXPECT_EQ(doc.GetNumSamples(0), 2048);
    EXPECT_TRUE(doc.IsModified());

    const std::string path = dir.File("kept.skmr-rec");
    ASSERT_TRUE(doc.SaveWholeRecording(path));
    CAcqDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path)) << host.LastMessage();
    EXPECT_EQ(saved.GetNumSamples(0), 2048);
    EXPECT_FLOAT_EQ(saved.GetSampleValue(0, 2047), 4094.0f);
    EXPECT_FLOAT_EQ(saved.GetSampleValue(1, 2047), 4095.0f);
}

// A recording whose process is killed: the temporary file keeps the header and the frames stored
// up to then, and opens as a recording with those samples, each trace scaled to what it recorded.
TEST(Storage, KilledRecordingLeavesItsSamplesReadable)
{
    TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        CScriptedHost host;
        CTmpDirScope tmp(dir);
        CAcqDoc doc;
        SetUpBoard(doc, 2, 0.1, 32768.0, 0.0, 16, 0);
        doc.m_dChanGain[0] = doc.m_dChanGain[1] = 500.0;
        CAcqTestSource::cSettings s;
        s.m_nChannels = 2;
        s.m_nFramesPerBlock = 512;
        s.m_dBlocksPerSecond = 200.0;
        CAcqTestSource source(s);
        CAcqRecorder recorder(doc, source);
        if (!recorder.Start(10000000, false)) ::_exit(2);
        // Tell the parent the file and, from time to time, the frames stored, until killed.
        const std::string path = doc.GetTempFilePath() + "\n";
        (void)!::write(pipeFds[1], path.data(), path.size());
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const std::uint64_t frames = recorder.GetStorage().GetStoredBytes() / 4;
            (void)!::write(pipeFds[1], &frames, sizeof frames);
        }
    }
    ::close(pipeFds[1]);
    std::string path;
    char c;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') path += c;
    std::uint64_t frames = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (frames < 20000 && std::chrono::steady_clock::now() < giveUp)
        if (::read(pipeFds[0], &frames, sizeof frames) != ssize_t(sizeof frames)) break;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(frames, 20000u) << "the recording stopped early";

    CScriptedHost host;
    CAcqDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << host.LastMessage();
    EXPECT_GE(doc.GetNumSamples(0), int(frames));
    EXPECT_NE(host.LastMessage().find("was not completed"), std::string::npos);
    const int last = doc.GetNumSamples(0) - 1;
    EXPECT_FLOAT_EQ(doc.GetSampleValue(0, last), float(std::uint16_t(2 * last)));
    EXPECT_FLOAT_EQ(doc.GetSampleValue(1, last), float(std::uint16_t(2 * last + 1)));
    // No display ranges were kept: each axis spans what was recorded (and a little more), so that no
    // trace is drawn across its neighbour's axis.
    for (int t = 0; t < 2; ++t) {
        std::vector<float> v(std::size_t(last + 1));
        doc.ReadSamples(t, 0, last + 1, v.data());
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        EXPECT_LE(doc.GetTraceMin(t), double(*lo)) << t;
        EXPECT_GE(doc.GetTraceMax(t), double(*hi)) << t;
        EXPECT_LE(doc.GetTraceMax(t) - doc.GetTraceMin(t), 1.25 * double(*hi - *lo)) << t;
    }
    EXPECT_EQ(::unlink(path.c_str()), 0);
}
