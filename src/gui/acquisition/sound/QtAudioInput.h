#pragma once
// CQtAudioInput: the computer's default sound input through Qt Multimedia. The input runs in a
// thread of its own with an event loop; the bytes it delivers are gathered into buffers of the
// size asked and each full buffer is handed on from that thread. When the input stops by itself
// (unplugged, a device error) what was gathered is handed on as a short buffer.
#include <memory>

#include "acquisition/sound/AudioInput.h"

class QThread;
class CQtAudioWorker;

class CQtAudioInput : public IAudioInput {
public:
    CQtAudioInput();
    ~CQtAudioInput() override;
    int Start(const WAVEFORMATEX& format, std::uint32_t bufferBytes, AudioBufferFn onBuffer,
              std::string* text) override;
    void Stop() override;

private:
    std::unique_ptr<QThread> m_pThread;
    CQtAudioWorker* m_pWorker = nullptr;   // lives in m_pThread
};
