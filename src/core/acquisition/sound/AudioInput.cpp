/*
 * Replays stored PCM bytes from a worker thread as if a sound device delivered them, and works out
 * buffer sizes and open-error texts. Start ends any earlier run before it launches the thread;
 * Stop raises a flag and joins. The flag and the finished mark are atomic because both threads use
 * them.
 */
#include "acquisition/sound/AudioInput.h"

#include <algorithm>
#include <chrono>

std::string AudioOpenErrorMessage(int code, const std::string& text)
{
    switch (code) {
    case kAudioBadDeviceId:
        return "Specified input device identifier is out of range.\nHave you plugged in the microphone or other input "
               "and set it as the default audio input source?";
    case kAudioAllocated:
    case kAudioNoDriver:
    case kAudioNoMem:
    case kAudioBadFormat: return text;
    default: return {};
    }
}

std::uint32_t AudioBufferBytes(const WAVEFORMATEX& format)
{
    // 44,100 Hz 16-bit stereo is 176,400 bytes a second: 2,940 here, so the result is 4,096.
    const std::uint32_t sixtieth = format.nAvgBytesPerSec / 60;
    std::uint32_t bytes = 1;
    while (bytes < sixtieth) bytes <<= 1;
    return bytes;
}

int CFileAudioInput::Start(const WAVEFORMATEX& format, std::uint32_t bufferBytes, AudioBufferFn onBuffer,
                           std::string* text)
{
    Stop();
    if (m_nFail != kAudioOk) {
        if (text) *text = m_strFail;
        return m_nFail;
    }
    m_Format = format;
    m_bFinished.store(false);
    m_bStop.store(false);
    m_Thread = std::thread([this, bufferBytes, onBuffer = std::move(onBuffer)] {
        using clock = std::chrono::steady_clock;
        const clock::time_point t0 = clock::now();
        std::size_t at = 0;
        for (std::uint64_t n = 0; at < m_Bytes.size() && !m_bStop.load(); ++n) {
            const std::size_t count = std::min<std::size_t>(bufferBytes, m_Bytes.size() - at);
            // Due when its last byte is, or, in bursts, when the last byte of its burst is.
            std::size_t due = at + count;
            // Rounds up to the burst's end: with bursts of 4,096, the buffer ending at 1,024 is
            // due with byte 4,096. The cap lets an incomplete last burst fall due at the end of
            // the data.
            if (m_nBurstBytes > 0)
                due = std::min((due + m_nBurstBytes - 1) / m_nBurstBytes * m_nBurstBytes, m_Bytes.size());
            if (m_dSpeed > 0.0 && m_Format.nAvgBytesPerSec > 0)
                std::this_thread::sleep_until(t0 +
                                              std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(
                                                  double(due) / (double(m_Format.nAvgBytesPerSec) * m_dSpeed))));
            onBuffer(m_Bytes.data() + at, std::uint32_t(count));
            at += count;
        }
        m_bFinished.store(at >= m_Bytes.size());
    });
    return kAudioOk;
}

void CFileAudioInput::Stop()
{
    // The flag is read only between buffers, so the join may last through one sleep and one
    // call-back.
    m_bStop.store(true);
    if (m_Thread.joinable()) m_Thread.join();
}
