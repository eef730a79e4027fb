#pragma once
// The sound input of a sound-card recording. IAudioInput opens the default input with a PCM format
// and hands every filled buffer to a call-back on the input's own thread; a buffer shorter than
// asked means the input stopped. CFileAudioInput plays stored PCM bytes as such an input (tests,
// and checks without a sound device).
//
// Open failures carry the codes of the classic wave-input layer, so that each gets its message
// (AudioOpenErrorMessage).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/WavFile.h"

enum EAudioOpenError : int {
    kAudioOk = 0,
    kAudioBadDeviceId = 2,   // no such input device (none plugged in or chosen)
    kAudioAllocated = 4,     // the device is in use
    kAudioNoDriver = 6,
    kAudioNoMem = 7,
    kAudioBadFormat = 32,   // the device refuses the format
};

// The message for an open failure (text: the system's words for it); empty for codes that get none.
std::string AudioOpenErrorMessage(int code, const std::string& text);

// Bytes of each buffer: the smallest power of two not below a sixtieth of a second of sound.
std::uint32_t AudioBufferBytes(const WAVEFORMATEX& format);

using AudioBufferFn = std::function<void(const std::uint8_t* data, std::uint32_t bytes)>;

class IAudioInput {
public:
    virtual ~IAudioInput() = default;
    // Opens and starts the input; kAudioOk, or an error code with the system's text in *text.
    virtual int Start(const WAVEFORMATEX& format, std::uint32_t bufferBytes, AudioBufferFn onBuffer,
                      std::string* text) = 0;
    // Stops the input; when it returns, the call-back is not called again.
    virtual void Stop() = 0;
};

class CFileAudioInput : public IAudioInput {
public:
    // bytes: the PCM data to play (frames interleaved); speed: 1 at the format's byte rate, 4 at
    // four times it, 0 as fast as the taker goes. burstBytes > 0: the sound comes in bursts, as some
    // sound systems hand it over: each run of burstBytes is handed over at once (buffer after
    // buffer, as fast as the taker goes) when the last of it is due.
    explicit CFileAudioInput(std::vector<std::uint8_t> bytes, double speed = 0.0, std::size_t burstBytes = 0)
        : m_Bytes(std::move(bytes)), m_dSpeed(speed), m_nBurstBytes(burstBytes)
    {}
    ~CFileAudioInput() override { Stop(); }
    CFileAudioInput(const CFileAudioInput&) = delete;
    CFileAudioInput& operator=(const CFileAudioInput&) = delete;

    // The open error to give (kAudioOk: opens).
    void FailWith(int code, std::string text)
    {
        m_nFail = code;
        m_strFail = std::move(text);
    }
    int Start(const WAVEFORMATEX& format, std::uint32_t bufferBytes, AudioBufferFn onBuffer,
              std::string* text) override;
    void Stop() override;
    // Whether every byte was handed out.
    bool IsFinished() const { return m_bFinished.load(); }
    WAVEFORMATEX GetFormat() const { return m_Format; }

private:
    std::vector<std::uint8_t> m_Bytes;
    double m_dSpeed = 0.0;
    std::size_t m_nBurstBytes = 0;
    int m_nFail = kAudioOk;
    std::string m_strFail;
    WAVEFORMATEX m_Format;
    std::atomic<bool> m_bStop{true};
    std::atomic<bool> m_bFinished{false};
    std::thread m_Thread;
};
