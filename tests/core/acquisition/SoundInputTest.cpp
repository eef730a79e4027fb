// The sound-card device with a file-backed input: buffer sizes, the first buffer dropped, a short
// buffer reported as an overrun, a full storage ring, a burst larger than the ring stored whole (also
// run under ThreadSanitizer by scripts/tsan-threads), open failures and their messages; the chunked
// copy of a saved window and the recording extension in any case.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "AcqTestUtil.h"
#include "acquisition/AcqStorage.h"
#include "acquisition/SampleRingBuffer.h"
#include "acquisition/sound/AudioInput.h"
#include "acquisition/sound/RecordAudioThread.h"
#include "acquisition/sound/SoundSave.h"
#include "platform/File.h"

namespace {

struct cSoundPosted {
    std::mutex m_Lock;
    std::vector<EAcqMessage> m_List;
    AcqPostFn Fn()
    {
        return [this](EAcqMessage m) {
            const std::lock_guard lock(m_Lock);
            m_List.push_back(m);
        };
    }
    int Count(EAcqMessage m)
    {
        const std::lock_guard lock(m_Lock);
        return int(std::count(m_List.begin(), m_List.end(), m));
    }
};

std::vector<std::uint8_t> SoundRamp(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t((i * 7 + i / 256) & 0xFF);
    return v;
}

bool SoundWaitFor(const std::function<bool()>& pred, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}   // namespace

// A sixtieth of a second, rounded up to a power of two: 735 -> 1,024 bytes (22,050 Hz mono 16-bit),
// 2,940 -> 4,096 (44,100 Hz stereo 16-bit), 183 -> 256 (11,025 Hz mono 8-bit).
TEST(SoundInput, BufferBytesFollowTheFormat)
{
    EXPECT_EQ(AudioBufferBytes(MakePcmFormat(1, 22050, 16)), 1024u);
    EXPECT_EQ(AudioBufferBytes(MakePcmFormat(2, 44100, 16)), 4096u);
    EXPECT_EQ(AudioBufferBytes(MakePcmFormat(1, 11025, 8)), 256u);
}

// Five full buffers and a short one: the first is dropped, the next four are the blocks (byte for
// byte), the short one posts a single overrun.
TEST(SoundInput, FirstBufferDroppedAndShortBufferIsAnOverrun)
{
    const std::vector<std::uint8_t> bytes = SoundRamp(5 * 1024 + 100);
    CFileAudioInput input(bytes);
    CRecordAudioThread audio;
    audio.SetInput(&input);
    audio.SetFormat(MakePcmFormat(1, 22050, 16));
    ASSERT_EQ(audio.GetBlockBytes(), 1024u);
    SampleRingBuffer storage(64, 1024), display(64, 1024);
    cSoundPosted posted;
    audio.Start(&storage, &display, posted.Fn());
    ASSERT_TRUE(SoundWaitFor([&] { return input.IsFinished(); }, 2000));
    audio.Stop();
    EXPECT_EQ(posted.Count(EAcqMessage::kDataReady), 4);
    EXPECT_EQ(posted.Count(EAcqMessage::kOverrun), 1);
    EXPECT_TRUE(audio.IsStopped());
    for (int b = 0; b < 4; ++b) {
        const std::uint8_t* item = nullptr;
        ASSERT_TRUE(storage.Front(item));
        EXPECT_TRUE(std::equal(item, item + 1024, bytes.begin() + (b + 1) * 1024)) << "block " << b;
        storage.Pop();
    }
    const std::uint8_t* none = nullptr;
    EXPECT_FALSE(storage.Front(none));
}

// A storage ring that nobody empties: the third block waits for a free slot as long as the storage
// wait (50 ms here), then posts the one overrun, which says that writing fell behind by all the ring
// holds (2 blocks of 256 bytes at 11,025 bytes a second: 0.05 s); the rest is dropped.
TEST(SoundInput, FullStorageRingOverrunsOnceAndDropsTheRest)
{
    CFileAudioInput input(SoundRamp(10 * 256));
    CRecordAudioThread audio;
    audio.SetInput(&input);
    audio.SetFormat(MakePcmFormat(1, 11025, 8));
    audio.SetStorageWait(std::chrono::milliseconds(50));
    SampleRingBuffer storage(3, 256);   // holds 2 blocks
    cSoundPosted posted;
    audio.Start(&storage, nullptr, posted.Fn());
    ASSERT_TRUE(SoundWaitFor([&] { return input.IsFinished(); }, 2000));
    audio.Stop();
    EXPECT_EQ(posted.Count(EAcqMessage::kDataReady), 2);
    EXPECT_EQ(posted.Count(EAcqMessage::kOverrun), 1);
    EXPECT_EQ(audio.GetOverrunReason(),
              "Writing to disk did not keep up with the sound input: 0.05 s of recording were waiting to be written.");
}

// 431 buffers of 1,024 bytes (10 s of mono 16-bit sound at 22,050 Hz) handed over at once, 2.5 times
// what the rings hold (4 s: 174 slots of 1,024 bytes): each buffer that finds the storage ring full waits for the storage
// thread to free a slot, so that every byte after the dropped first buffer is stored, in order, and
// nothing overruns.
TEST(SoundInput, BurstLargerThanTheRingIsStoredWhole)
{
    const WAVEFORMATEX format = MakePcmFormat(1, 22050, 16);
    constexpr std::uint32_t kStored = 431 * 1024;
    const std::vector<std::uint8_t> bytes = SoundRamp(1024 + kStored);
    CFileAudioInput input(bytes, 0.0, bytes.size());
    CRecordAudioThread audio;
    audio.SetInput(&input);
    audio.SetFormat(format);
    ASSERT_EQ(audio.GetStorageSlots(), 174u);
    ASSERT_EQ(audio.GetDisplaySlots(), 174u);
    SampleRingBuffer storage(audio.GetStorageSlots(), 1024);
    TempDir dir;
    CFile file(dir.File("raw"), CFile::modeCreate | CFile::modeReadWrite);
    std::mutex lock;
    cSoundPosted posted;
    CAcqStorage storing;
    storing.StartStorageThread(storage, cAcqStorageTarget{&file, &lock, 0, 0}, kStored, false, posted.Fn());
    audio.Start(&storage, nullptr, posted.Fn());
    ASSERT_TRUE(SoundWaitFor([&] { return input.IsFinished(); }, 10000));
    audio.Stop();
    storing.StopStorageThread();
    EXPECT_EQ(posted.Count(EAcqMessage::kOverrun), 0) << audio.GetOverrunReason();
    ASSERT_EQ(storing.GetStoredBytes(), kStored);
    const std::string stored = TempDir::ReadAll(dir.File("raw"));
    ASSERT_EQ(stored.size(), kStored);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), bytes.begin() + 1024,
                           [](char a, std::uint8_t b) { return std::uint8_t(a) == b; }));
}

TEST(SoundInput, OpenFailuresCarryTheirMessages)
{
    struct cCase {
        int code;
        const char* systemText;
        const char* message;
    };
    for (const cCase& c :
         {cCase{kAudioBadDeviceId, "no device",
                "Specified input device identifier is out of range.\nHave you plugged in the microphone or other "
                "input and set it as the default audio input source?"},
          cCase{kAudioBadFormat, "The sound input cannot record 22050 Hz.", "The sound input cannot record 22050 Hz."},
          cCase{kAudioAllocated, "The device is in use.", "The device is in use."}, cCase{1, "unknown", ""}}) {
        CFileAudioInput input({});
        input.FailWith(c.code, c.systemText);
        CRecordAudioThread audio;
        audio.SetInput(&input);
        audio.SetFormat(MakePcmFormat(1, 22050, 16));
        SampleRingBuffer storage(4, 1024);
        cSoundPosted posted;
        audio.Start(&storage, nullptr, posted.Fn());
        EXPECT_EQ(posted.Count(EAcqMessage::kOpenFailed), 1) << c.code;
        EXPECT_EQ(audio.GetOpenError(), c.code);
        EXPECT_EQ(audio.GetOpenErrorMessage(), c.message);
    }
}

// One second of mono 16-bit sound at 22,050 Hz (44,100 bytes) goes in pieces of 16,384, 16,384 and
// 11,332 bytes.
TEST(SoundInput, WindowCopiedInChunks)
{
    const std::vector<std::uint8_t> bytes = SoundRamp(44 + 3 * 44100);
    CMemFile src, dst;
    src.Write(bytes.data(), bytes.size());
    std::vector<std::uint32_t> chunks;
    EXPECT_EQ(CopySoundChunks(src, 44 + 44100, 44100, dst, &chunks), 44100u);
    EXPECT_EQ(chunks, (std::vector<std::uint32_t>{16384, 16384, 11332}));
    std::vector<std::uint8_t> out(44100);
    dst.SeekToBegin();
    ASSERT_EQ(dst.Read(out.data(), out.size()), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 44 + 44100));
}

TEST(SoundInput, RecordingExtensionInAnyCase)
{
    EXPECT_TRUE(IsRecordingExtension("/tmp/cell.skmr-rec"));
    EXPECT_TRUE(IsRecordingExtension("/tmp/CELL.SKMR-REC"));
    EXPECT_FALSE(IsRecordingExtension("/tmp/cell.wav"));
    EXPECT_FALSE(IsRecordingExtension("/tmp/skmr-rec"));
}
