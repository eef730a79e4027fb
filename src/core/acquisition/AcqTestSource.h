#pragma once
// The device stand-in: a producer thread that makes blocks of frames at a set rate and hands each to
// the recording's rings as a device reader does: first the storage ring, then the display ring.
// A block the storage ring refuses latches the overrun: kOverrun is posted once and every later
// block is dropped until the next start. A block the display ring refuses sets the display resync
// flag; the block is still announced (kDataReady, posted only when there is a display ring).
//
// Waveforms: a ramp (sample k of the recording, counted over frames and channels, is k modulo 2^16,
// or 2^32 for 4-byte samples), for byte-exact checks; or a sine with noise and spikes per channel, in
// offset-binary codes of the given resolution.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "acquisition/AcqDevice.h"

class CAcqTestSource : public IAcqDevice {
public:
    enum class EWave { kRamp, kSineNoiseSpikes };
    struct cSettings {
        int m_nChannels = 1;
        int m_nFramesPerBlock = 1024;
        int m_nBytesPerSample = 2;         // 2, or 4 for converters above 16 bits
        int m_nBits = 16;                  // resolution of the sine's codes
        double m_dBlocksPerSecond = 0.0;   // 0: as fast as the rings take them
        std::uint64_t m_nMaxBlocks = 0;    // 0: until stopped
        EWave m_eWave = EWave::kRamp;
        double m_dSampleRateHz = 10000.0;   // time base of the sine (per channel)
        // Waits while the storage ring is full instead of overrunning (no device can; it lets tests
        // and measurements drive the consumer as fast as it goes).
        bool m_bWaitWhenFull = false;
    };

    explicit CAcqTestSource(const cSettings& settings) : m_Settings(settings) {}
    ~CAcqTestSource() override { Stop(); }
    CAcqTestSource(const CAcqTestSource&) = delete;
    CAcqTestSource& operator=(const CAcqTestSource&) = delete;

    std::uint32_t GetBlockBytes() const override
    {
        return std::uint32_t(m_Settings.m_nChannels * m_Settings.m_nFramesPerBlock * m_Settings.m_nBytesPerSample);
    }
    // Starts the producer thread (display may be null).
    void Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post) override;
    // Stops producing and waits for the thread.
    void Stop() override;
    // Whether the producer made every block it was asked for (m_nMaxBlocks).
    bool IsFinished() const { return m_bFinished.load(); }

    std::uint64_t GetBlocksMade() const { return m_nBlocks.load(); }
    bool IsOverrun() const { return m_bOverrun.load(); }
    bool NeedsDisplayResync() const { return m_bDisplayResync.load(); }
    bool TakeDisplayResync() override { return m_bDisplayResync.exchange(false); }
    // Called on the producer thread after block n (from 0) went into the storage ring.
    void SetPushedHook(std::function<void(std::uint64_t)> hook) { m_PushedHook = std::move(hook); }

    // The block number n of a run, as the producer makes it (tests compare files with it).
    void MakeBlock(std::uint64_t n, std::vector<std::uint8_t>& block) const;

private:
    void Produce();

    cSettings m_Settings;
    SampleRingBuffer* m_pStorage = nullptr;
    SampleRingBuffer* m_pDisplay = nullptr;
    AcqPostFn m_Post;
    std::function<void(std::uint64_t)> m_PushedHook;
    std::atomic<int> m_bStop{1};
    std::atomic<bool> m_bOverrun{false};
    std::atomic<bool> m_bDisplayResync{false};
    std::atomic<bool> m_bFinished{false};
    std::atomic<std::uint64_t> m_nBlocks{0};
    std::thread m_Thread;
};
