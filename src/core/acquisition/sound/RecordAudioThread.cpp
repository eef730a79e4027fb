/*
 * Takes sound buffers on the input's thread and passes them to a storage ring and a display ring,
 * while another thread starts and stops the run. Start resets the run's state before it opens the
 * input, because buffers may arrive before that call returns. OnWimData then does the work for
 * each buffer until Stop, or until an overrun sets m_bStopped. Texts that cross threads have their
 * own mutexes; the flags are atomic.
 */
#include "acquisition/sound/RecordAudioThread.h"

#include <algorithm>
#include <cmath>

#include "acquisition/SampleRingBuffer.h"
#include "platform/Host.h"

namespace {

// Slots for kBurstSeconds of sound in blocks of blockBytes (one slot always stays free), least at
// the fewest.
std::uint32_t BurstSlots(const WAVEFORMATEX& format, std::uint32_t blockBytes, std::uint32_t least)
{
    // At 176,400 bytes a second and 4,096-byte blocks, four seconds are 172.3 blocks: 173 rounded
    // up, plus the free slot, gives 174.
    const double blocks = CRecordAudioThread::kBurstSeconds * double(format.nAvgBytesPerSec) /
                          double(std::max<std::uint32_t>(blockBytes, 1));
    return std::max(least, std::uint32_t(std::ceil(blocks)) + 1);
}

}   // namespace

std::uint32_t CRecordAudioThread::GetStorageSlots() const
{
    return BurstSlots(m_wfx, m_nBufferBytes, 64);
}

std::uint32_t CRecordAudioThread::GetDisplaySlots() const
{
    return BurstSlots(m_wfx, m_nBufferBytes, 32);
}

std::string CRecordAudioThread::GetOverrunReason() const
{
    const std::lock_guard lock(m_ReasonLock);
    return m_strOverrun;
}

void CRecordAudioThread::Overrun(std::string reason)
{
    {
        // The reason is stored before the flag and the message, so whoever handles kOverrun finds
        // it in place.
        const std::lock_guard lock(m_ReasonLock);
        m_strOverrun = std::move(reason);
    }
    m_bStopped.store(true);
    if (m_Post) m_Post(EAcqMessage::kOverrun);
}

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
    m_bStopping.store(false);
    // Read before the input starts, so that the count predates any wait of this run.
    m_nWakeSeen = storage ? storage->GetWakeCount() : 0;
    {
        const std::lock_guard lock(m_ReasonLock);
        m_strOverrun.clear();
    }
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
        // Set after the message, so a reader who sees the code can fetch its text. m_bRunning
        // stays false, which makes a later Stop do nothing.
        m_nOpenError.store(code);
        if (m_Post) m_Post(EAcqMessage::kOpenFailed);
        return;
    }
    m_bRunning = true;
}

void CRecordAudioThread::Stop()
{
    if (!m_bRunning) return;
    // Must come before the input's Stop: that call waits for the call-back, which may itself be
    // waiting for room in the ring.
    m_bStopping.store(true);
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
    if (bytes != m_nBufferBytes) {
        Overrun(StrFormat("The sound input stopped delivering sound: it handed over %u bytes where a buffer holds %u.",
                          unsigned(bytes), unsigned(m_nBufferBytes)));
        return;
    }
    // A burst that fills the ring: the buffer waits for the storage thread to free a slot (looking at
    // the stop now and then), and only a ring that stays full is an overrun.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + m_StorageWait;
    // Each wait is followed by another Push before the time is checked, so a slot freed during the
    // last wait still counts.
    while (!m_pStorage->Push(data)) {
        if (m_bStopping.load()) return;
        const Clock::time_point now = Clock::now();
        if (now >= giveUp) {
            const double blockSecs = double(m_nBufferBytes) / double(std::max<std::uint32_t>(m_wfx.nAvgBytesPerSec, 1));
            Overrun(StorageFellBehind("the sound input", blockSecs * double(m_pStorage->GetSlotCount() - 1)));
            return;
        }
        // Slices of at most 50 ms let the loop notice m_bStopping. Rounding up keeps a remainder
        // such as 0.3 ms from becoming a wait of zero.
        const auto slice = std::min<Clock::duration>(giveUp - now, std::chrono::milliseconds(50));
        m_pStorage->WaitForRoom(std::chrono::ceil<std::chrono::milliseconds>(slice), m_nWakeSeen);
    }
    // A full display ring costs no recorded data: the block is already in storage, and the flag
    // only asks for a resync.
    if (m_pDisplay && !m_pDisplay->Push(data)) m_bDisplayResync.store(true);
    if (m_Post) m_Post(EAcqMessage::kDataReady);
}
