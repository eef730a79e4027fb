#pragma once
// CRecordAudioThread: the sound input as a recording device. Each buffer the input returns goes,
// on the input's thread, first into the storage ring, then into the display ring, and is announced
// (kDataReady). The first buffer after the start is dropped (it holds the input's settling).
//
// A sound system may hand over seconds of sound at once (a burst, typically at the start). The rings
// hold kBurstSeconds of sound, and a buffer that still finds the storage ring full waits for the
// storage thread to free a slot (it is woken as one comes free), up to the storage wait; only then
// is it an overrun, whose reason says that writing to disk fell behind. A buffer that comes back
// short (the input stopped) is an overrun too. Either posts kOverrun once; later buffers are dropped
// until the next start. An input that cannot be opened posts kOpenFailed; its message
// (GetOpenErrorMessage) is shown by the window's thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "acquisition/AcqDevice.h"
#include "acquisition/sound/AudioInput.h"

class CRecordAudioThread : public IAcqDevice {
public:
    static constexpr double kBurstSeconds = 4.0;
    static constexpr std::chrono::milliseconds kStorageWait{2000};

    CRecordAudioThread() = default;
    ~CRecordAudioThread() override { Stop(); }
    CRecordAudioThread(const CRecordAudioThread&) = delete;
    CRecordAudioThread& operator=(const CRecordAudioThread&) = delete;

    void SetInput(IAudioInput* input) { m_pInput = input; }
    // The format of the next run; the buffer (and block) size follows from it.
    void SetFormat(const WAVEFORMATEX& format);
    const WAVEFORMATEX& GetFormat() const { return m_wfx; }

    std::uint32_t GetBlockBytes() const override { return m_nBufferBytes; }
    // Both rings hold kBurstSeconds of sound (at least the recording's 64 and 32 blocks).
    std::uint32_t GetStorageSlots() const override;
    std::uint32_t GetDisplaySlots() const override;
    std::string GetOverrunReason() const override;
    // How long a buffer waits for a free slot of a full storage ring before it is an overrun.
    void SetStorageWait(std::chrono::milliseconds wait) { m_StorageWait = wait; }
    void Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post) override;
    void Stop() override;
    bool TakeDisplayResync() override { return m_bDisplayResync.exchange(false); }

    // The code and message of the last failed open (0 and empty: it opened).
    int GetOpenError() const { return m_nOpenError.load(); }
    std::string GetOpenErrorMessage() const;
    bool IsStopped() const { return m_bStopped.load(); }

    // A buffer handed back by the input (its thread).
    void OnWimData(const std::uint8_t* data, std::uint32_t bytes);

private:
    IAudioInput* m_pInput = nullptr;
    WAVEFORMATEX m_wfx;
    std::uint32_t m_nBufferBytes = 1024;
    std::chrono::milliseconds m_StorageWait = kStorageWait;
    SampleRingBuffer* m_pStorage = nullptr;
    SampleRingBuffer* m_pDisplay = nullptr;
    AcqPostFn m_Post;
    bool m_bRunning = false;
    std::atomic<bool> m_bFirstBuffer{true};
    std::atomic<bool> m_bStopped{false};
    std::atomic<bool> m_bStopping{false};   // Stop has begun: a waiting buffer gives up silently
    std::uint64_t m_nWakeSeen = 0;
    mutable std::mutex m_ReasonLock;
    std::string m_strOverrun;   // the reason of the overrun of this run
    void Overrun(std::string reason);
    std::atomic<bool> m_bDisplayResync{false};
    std::atomic<int> m_nOpenError{0};
    mutable std::mutex m_ErrorLock;
    std::string m_strOpenError;
};
