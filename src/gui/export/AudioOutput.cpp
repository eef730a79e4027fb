/*
 * Plays a block of PCM sound without waiting for it to end. CSound holds the format and bytes, and
 * hands them to the device it got from CreateAudioOutput when it was built. Start must come first;
 * after that, IsPlaying, GetPositionFraction and GetError are polled from the running device. The
 * Qt device feeds a QAudioSink from a buffer it owns, while the memory device works out its
 * progress from a clock and the length of the data.
 */
#include "export/AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace {

// The static lives inside the function, so it is built at the first call, whatever the order in
// which other globals start up.
AudioOutputFactory& OutputFactory()
{
    static AudioOutputFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<IAudioOutput> CreateAudioOutput()
{
    if (OutputFactory()) return OutputFactory()();
    return std::make_unique<CQtAudioOutput>();
}

AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory factory)
{
    // The old factory is moved out before the slot is overwritten, so the caller can hand it back
    // later to undo the replacement.
    AudioOutputFactory previous = std::move(OutputFactory());
    OutputFactory() = std::move(factory);
    return previous;
}

// ---- QAudioSink -----------------------------------------------------------------------------------

struct CQtAudioOutput::SImpl {
    std::unique_ptr<QAudioSink> sink;
    QByteArray bytes;
    QBuffer buffer;
    bool started = false;
};

CQtAudioOutput::CQtAudioOutput() : m(std::make_unique<SImpl>()) {}

CQtAudioOutput::~CQtAudioOutput() { Stop(); }

bool CQtAudioOutput::Start(const WAVEFORMATEX& f, std::vector<std::uint8_t> data, QString& error)
{
    // Stop also closes the buffer of an earlier sound; QBuffer ignores setData while it is open.
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        error = QStringLiteral("No sound output device is available: the sound cannot be played.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(int(f.nSamplesPerSec));
    format.setChannelCount(f.nChannels);
    format.setSampleFormat(f.wBitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        error = QStringLiteral("The sound device \"%1\" cannot play %2 samples per second.")
                    .arg(device.description())
                    .arg(f.nSamplesPerSec);
        return false;
    }
    m->bytes = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    m->buffer.setData(m->bytes);
    m->buffer.open(QIODevice::ReadOnly);
    m->sink = std::make_unique<QAudioSink>(device, format);
    m->sink->start(&m->buffer);
    if (m->sink->error() != QAudio::NoError) {
        // The text is fetched before Stop, because Stop drops the sink and GetError returns
        // nothing without one.
        error = GetError();
        Stop();
        return false;
    }
    m->started = true;
    return true;
}

bool CQtAudioOutput::IsPlaying() const
{
    if (!m->sink || !m->started) return false;
    if (m->sink->error() != QAudio::NoError) return false;
    const QAudio::State s = m->sink->state();
    // An idle sink has run out of input: at the end of the buffer the sound is over, before it the
    // sink is only waiting for more.
    return s == QAudio::ActiveState || (s == QAudio::IdleState && !m->buffer.atEnd());
}

float CQtAudioOutput::GetPositionFraction() const
{
    if (!m->sink || m->bytes.isEmpty()) return 0.0f;
    // Converts the time played into bytes: at 8000 samples a second, 8-bit mono, 500000
    // microseconds are 4000 bytes, which is 0.25 of a 16000-byte sound.
    const qint64 played = m->sink->format().bytesForDuration(m->sink->processedUSecs());
    return std::clamp(float(double(played) / double(m->bytes.size())), 0.0f, 1.0f);
}

void CQtAudioOutput::Stop()
{
    if (m->sink) {
        m->sink->stop();
        m->sink.reset();
    }
    m->buffer.close();
    m->started = false;
}

QString CQtAudioOutput::GetError() const
{
    if (!m->sink) return {};
    switch (m->sink->error()) {
    case QAudio::NoError: return {};
    case QAudio::OpenError: return QStringLiteral("The sound device could not be opened.");
    case QAudio::IOError: return QStringLiteral("The sound device failed while playing.");
    case QAudio::UnderrunError: return QStringLiteral("The sound device ran out of data.");
    case QAudio::FatalError: return QStringLiteral("The sound device is not available.");
    }
    return QStringLiteral("The sound device failed.");
}

// ---- In memory ------------------------------------------------------------------------------------

bool CMemoryAudioOutput::Start(const WAVEFORMATEX& format, std::vector<std::uint8_t> data, QString& error)
{
    // Refused starts count too, and leave the format, data and clock of the start before them.
    ++m_Starts;
    if (!m_FailWith.isEmpty()) {
        error = m_FailWith;
        return false;
    }
    m_Format = format;
    m_Data = std::move(data);
    m_Playing = true;
    m_Clock.start();
    return true;
}

double CMemoryAudioOutput::DurationMs() const
{
    // 16000 bytes at 8000 samples a second and 2 bytes a block last 1000 ms. A zero block size
    // counts as 1, and a zero rate gives a length of 0, which reads as not playing.
    const double bytesPerSecond = double(m_Format.nSamplesPerSec) * std::max<int>(1, m_Format.nBlockAlign);
    return bytesPerSecond > 0.0 ? 1000.0 * double(m_Data.size()) / bytesPerSecond : 0.0;
}

bool CMemoryAudioOutput::IsPlaying() const { return m_Playing && double(m_Clock.elapsed()) < DurationMs(); }

float CMemoryAudioOutput::GetPositionFraction() const
{
    const double d = DurationMs();
    return d > 0.0 && m_Playing ? float(std::min(1.0, double(m_Clock.elapsed()) / d)) : 0.0f;
}

// ---- CSound ---------------------------------------------------------------------------------------

CSound::CSound() : m_Output(CreateAudioOutput()) {}

CSound::~CSound()
{
    if (m_Output) m_Output->Stop();
}

bool CSound::CreateBuffer(const WAVEFORMATEX& format, std::size_t size, const std::uint8_t* data, QString& error)
{
    if (!m_Output) {
        error = QStringLiteral("No sound output device is available: the sound cannot be played.");
        return false;
    }
    m_Format = format;
    // Copies the bytes, so the caller may free its own. The format is not tested here; a device
    // that cannot play it says so in Play.
    m_Data.assign(data, data + size);
    return true;
}

bool CSound::Play(int, QString& error)
{
    if (!m_Output) return false;
    return m_Output->Start(m_Format, m_Data, error);
}

bool CSound::IsPlaying() const { return m_Output && m_Output->IsPlaying(); }

float CSound::GetPositionFraction() const { return m_Output ? m_Output->GetPositionFraction() : 0.0f; }

QString CSound::GetError() const { return m_Output ? m_Output->GetError() : QString(); }
