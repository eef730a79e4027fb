#pragma once
// Sound out: one buffer of PCM sound played once from its start, as the view's Sound menu and the
// spectrogram play a stretch of data. IAudioOutput is the device; CQtAudioOutput plays through
// Qt Multimedia's QAudioSink on the default output, CMemoryAudioOutput keeps the sound and plays
// it against a clock (tests, and machines without a sound device). A device that cannot play says
// why in words; playing never blocks.
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/WavFile.h"

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Starts playing data in format; false, with error set, when it cannot.
    virtual bool Start(const WAVEFORMATEX& format, std::vector<std::uint8_t> data, QString& error) = 0;
    // Playing and not yet at the end.
    virtual bool IsPlaying() const = 0;
    // How far playing has come, 0 to 1.
    virtual float GetPositionFraction() const = 0;
    virtual void Stop() = 0;
    // Why playing ended early (the device failed), or empty.
    virtual QString GetError() const { return {}; }
};

using AudioOutputFactory = std::function<std::unique_ptr<IAudioOutput>()>;
// The device the program plays through (QAudioSink unless replaced, as tests do).
std::unique_ptr<IAudioOutput> CreateAudioOutput();
// Replaces the factory; an empty one restores QAudioSink. Returns the previous one.
AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory factory);

class CQtAudioOutput : public IAudioOutput {
public:
    CQtAudioOutput();
    ~CQtAudioOutput() override;
    bool Start(const WAVEFORMATEX& format, std::vector<std::uint8_t> data, QString& error) override;
    bool IsPlaying() const override;
    float GetPositionFraction() const override;
    void Stop() override;
    QString GetError() const override;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m;
};

class CMemoryAudioOutput : public IAudioOutput {
public:
    // What the last Start received (the tests read it).
    WAVEFORMATEX m_Format;
    std::vector<std::uint8_t> m_Data;
    int m_Starts = 0;
    // A refusal to play with this text, when set.
    QString m_FailWith;

    bool Start(const WAVEFORMATEX& format, std::vector<std::uint8_t> data, QString& error) override;
    bool IsPlaying() const override;
    float GetPositionFraction() const override;
    void Stop() override { m_Playing = false; }

private:
    double DurationMs() const;
    bool m_Playing = false;
    QElapsedTimer m_Clock;
};

// CSound: one sound of one owner (the view or the spectrogram): a buffer made once, played once.
// Destroying it stops the sound.
class CSound {
public:
    CSound();
    ~CSound();
    // Keeps the format and size bytes of data; false with error when no device can take it.
    bool CreateBuffer(const WAVEFORMATEX& format, std::size_t size, const std::uint8_t* data, QString& error);
    // Plays the buffer once from its start (flags 0).
    bool Play(int flags, QString& error);
    bool IsPlaying() const;
    float GetPositionFraction() const;
    QString GetError() const;

private:
    std::unique_ptr<IAudioOutput> m_Output;
    WAVEFORMATEX m_Format;
    std::vector<std::uint8_t> m_Data;
};
