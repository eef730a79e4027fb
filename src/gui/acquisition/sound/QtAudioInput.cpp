/*
 * Records from the default sound input on a thread of its own and passes the bytes on in buffers
 * of a fixed size. Start checks the device and the format, starts the thread and has the worker
 * open the source there, waiting for its result code. From then on the audio source writes into
 * the sink, which calls the receiver from the worker's thread. Stop closes the source in that same
 * thread before ending it, and Start begins with Stop, so one object runs one recording at a time.
 */
#include "acquisition/sound/QtAudioInput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <vector>

// The sink the audio source writes into: gathers buffers and hands each on.
class CQtAudioSink : public QIODevice {
public:
    CQtAudioSink(std::uint32_t bufferBytes, AudioBufferFn onBuffer)
        : m_nBufferBytes(bufferBytes), m_OnBuffer(std::move(onBuffer))
    {
        m_Buffer.reserve(bufferBytes);
    }
    void FlushShort()
    {
        if (!m_Buffer.empty()) m_OnBuffer(m_Buffer.data(), std::uint32_t(m_Buffer.size()));
        m_Buffer.clear();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        qint64 left = len;
        while (left > 0) {
            // Takes no more than the room left, so the buffer never outgrows its size. With
            // 4096-byte buffers, 4000 bytes held and 300 arriving, the first pass takes 96 and
            // hands the buffer on; the second keeps 204.
            const auto take = std::min<qint64>(left, qint64(m_nBufferBytes - m_Buffer.size()));
            m_Buffer.insert(m_Buffer.end(), data, data + take);
            data += take;
            left -= take;
            if (m_Buffer.size() == m_nBufferBytes) {
                m_OnBuffer(m_Buffer.data(), m_nBufferBytes);
                // The storage is used again for the next buffer, so the receiver must finish with
                // the pointer, or copy the bytes, before it returns.
                m_Buffer.clear();
            }
        }
        return len;
    }

private:
    std::uint32_t m_nBufferBytes;
    AudioBufferFn m_OnBuffer;
    std::vector<std::uint8_t> m_Buffer;
};

class CQtAudioWorker : public QObject {
public:
    int Open(const QAudioDevice& device, const QAudioFormat& format, std::uint32_t bufferBytes, AudioBufferFn onBuffer,
             std::string* text)
    {
        m_pSink = std::make_unique<CQtAudioSink>(bufferBytes, std::move(onBuffer));
        m_pSink->open(QIODevice::WriteOnly);
        m_pSource = std::make_unique<QAudioSource>(device, format);
        m_pSource->setBufferSize(qsizetype(bufferBytes) * 5);
        // Flushes only when the source stops with an error; a stop without one leaves a
        // part-filled buffer undelivered.
        QObject::connect(m_pSource.get(), &QAudioSource::stateChanged, this, [this](QAudio::State s) {
            if (s == QAudio::StoppedState && m_pSource && m_pSource->error() != QAudio::NoError && m_pSink)
                m_pSink->FlushShort();
        });
        m_pSource->start(m_pSink.get());
        if (m_pSource->error() == QAudio::OpenError) {
            if (text) *text = "The sound input could not be opened.";
            Close();
            return kAudioAllocated;
        }
        if (m_pSource->error() != QAudio::NoError) {
            if (text) *text = "The sound input failed as it started.";
            Close();
            return kAudioNoDriver;
        }
        return kAudioOk;
    }
    void Close()
    {
        // The source goes before the sink because it writes into it.
        if (m_pSource) m_pSource->stop();
        m_pSource.reset();
        m_pSink.reset();
    }

private:
    std::unique_ptr<QAudioSource> m_pSource;
    std::unique_ptr<CQtAudioSink> m_pSink;
};

CQtAudioInput::CQtAudioInput() = default;

CQtAudioInput::~CQtAudioInput()
{
    Stop();
}

int CQtAudioInput::Start(const WAVEFORMATEX& format, std::uint32_t bufferBytes, AudioBufferFn onBuffer,
                         std::string* text)
{
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        if (text) *text = "There is no sound input device.";
        return kAudioBadDeviceId;
    }
    QAudioFormat f;
    f.setSampleRate(int(format.nSamplesPerSec));
    f.setChannelCount(format.nChannels);
    f.setSampleFormat(format.wBitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(f)) {
        if (text)
            *text = "The sound input cannot record " + std::to_string(format.nSamplesPerSec) + " Hz, " +
                    std::to_string(format.nChannels) + " channel(s) of " + std::to_string(format.wBitsPerSample) +
                    " bits.";
        return kAudioBadFormat;
    }
    m_pThread = std::make_unique<QThread>();
    // Created without a parent, since Qt does not move an object that has one to another thread.
    m_pWorker = new CQtAudioWorker;
    m_pWorker->moveToThread(m_pThread.get());
    QObject::connect(m_pThread.get(), &QThread::finished, m_pWorker, &QObject::deleteLater);
    m_pThread->start();
    int code = kAudioOk;
    // The lambda refers to locals of Start, so the call must block until Open has returned.
    QMetaObject::invokeMethod(
        m_pWorker, [&] { code = m_pWorker->Open(device, f, bufferBytes, std::move(onBuffer), text); },
        Qt::BlockingQueuedConnection);
    if (code != kAudioOk) Stop();
    return code;
}

void CQtAudioInput::Stop()
{
    if (!m_pThread) return;
    // Blocks until the worker's thread has run Close, so calling Stop from the buffer callback,
    // which runs in that thread, would deadlock.
    if (m_pWorker)
        QMetaObject::invokeMethod(
            m_pWorker, [this] { m_pWorker->Close(); }, Qt::BlockingQueuedConnection);
    m_pThread->quit();
    m_pThread->wait();
    m_pWorker = nullptr;   // deleted as its thread finished
    m_pThread.reset();
}
