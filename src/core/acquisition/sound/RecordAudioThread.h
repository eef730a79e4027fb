#pragma once
// CRecordAudioThread: the sound input as a recording device. Each buffer the input returns goes,
// on the input's thread, first into the storage ring, then into the display ring, and is announced
// (kDataReady). The first buffer after the start is dropped (it holds the input's settling). A full
// storage ring, or a buffer that comes back short (the input stopped), posts kOverrun once; later
// buffers are dropped until the next start. An input that cannot be opened posts kOpenFailed; its
// message (GetOpenErrorMessage) is shown by the window's thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "acquisition/AcqDevice.h"
#include "acquisition/sound/AudioInput.h"

class CRecordAudioThread : public IAcqDevice {
public:
    CRecordAudioThread() = default;
    ~CRecordAudioThread() override { Stop(); }
    CRecordAudioThread(const CRecordAudioThread&) = delete;
    CRecordAudioThread& operator=(const CRecordAudioThread&) = delete;

    void SetInput(IAudioInput* input) { m_pInput = input; }
    // The format of the next run; the buffer (and block) size follows from it.
    void SetFormat(const WAVEFORMATEX& format);
    const WAVEFORMATEX& GetFormat() const { return m_wfx; }

    std::uint32_t GetBlockBytes() const override { return m_nBufferBytes; }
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
    SampleRingBuffer* m_pStorage = nullptr;
    SampleRingBuffer* m_pDisplay = nullptr;
    AcqPostFn m_Post;
    bool m_bRunning = false;
    std::atomic<bool> m_bFirstBuffer{true};
    std::atomic<bool> m_bStopped{false};
    std::atomic<bool> m_bDisplayResync{false};
    std::atomic<int> m_nOpenError{0};
    mutable std::mutex m_ErrorLock;
    std::string m_strOpenError;
};
