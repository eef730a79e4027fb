#include "acquisition/sound/RecordAudioThread.h"

#include "acquisition/SampleRingBuffer.h"

void CRecordAudioThread::SetFormat(const WAVEFORMATEX& format)
{
    m_wfx = format;
    m_nBufferBytes = AudioBufferBytes(format);
}

void CRecordAudioThread::Start(SampleRingBuffer* storage, SampleRingBuffer* display, AcqPostFn post)
{
    Stop();
    m_pStorage = storage;
    m_pDisplay = display;
    m_Post = std::move(post);
    m_bFirstBuffer.store(true);
    m_bStopped.store(false);
    m_bDisplayResync.store(false);
    m_nOpenError.store(0);
    {
        const std::lock_guard lock(m_ErrorLock);
        m_strOpenError.clear();
    }
    std::string text;
    const int code = m_pInput ? m_pInput->Start(
                                    m_wfx, m_nBufferBytes,
                                    [this](const std::uint8_t* d, std::uint32_t n) { OnWimData(d, n); }, &text)
                              : int(kAudioBadDeviceId);
    if (code != kAudioOk) {
        {
            const std::lock_guard lock(m_ErrorLock);
            m_strOpenError = AudioOpenErrorMessage(code, text);
        }
        m_nOpenError.store(code);
        if (m_Post) m_Post(EAcqMessage::kOpenFailed);
        return;
    }
    m_bRunning = true;
}

void CRecordAudioThread::Stop()
{
    if (!m_bRunning) return;
    m_pInput->Stop();
    m_bRunning = false;
}

std::string CRecordAudioThread::GetOpenErrorMessage() const
{
    const std::lock_guard lock(m_ErrorLock);
    return m_strOpenError;
}

void CRecordAudioThread::OnWimData(const std::uint8_t* data, std::uint32_t bytes)
{
    if (m_bFirstBuffer.exchange(false)) return;   // the settling buffer goes nowhere
    if (m_bStopped.load()) return;
    if (bytes != m_nBufferBytes || !m_pStorage->Push(data)) {
        m_bStopped.store(true);
        if (m_Post) m_Post(EAcqMessage::kOverrun);
        return;
    }
    if (m_pDisplay && !m_pDisplay->Push(data)) m_bDisplayResync.store(true);
    if (m_Post) m_Post(EAcqMessage::kDataReady);
}
