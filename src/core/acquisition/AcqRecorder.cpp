#include "acquisition/AcqRecorder.h"

#include <chrono>

#include "acquisition/AcqDevice.h"
#include "acquisition/AcqDoc.h"
#include "platform/Host.h"

bool CAcqRecorder::Start(std::uint64_t wantedFrames, bool monitor)
{
    Stop();
    if (!m_pDevice) return false;
    {
        const std::lock_guard lock(m_QueueLock);
        m_Queue.clear();
    }
    if (!monitor && wantedFrames > std::uint64_t(kMaxSamplesPerTrace)) {
        MessageBoxF(MB_ICONEXCLAMATION,
                    "A recording file holds at most %d samples per channel; this recording stops there.",
                    kMaxSamplesPerTrace);
        wantedFrames = std::uint64_t(kMaxSamplesPerTrace);
    }
    const std::uint32_t blockBytes = m_pDevice->GetBlockBytes();
    m_Doc.SetNumSamples(0);
    m_pStorageRing = std::make_unique<SampleRingBuffer>(m_pDevice->GetStorageSlots(), blockBytes);
    m_pDisplayRing = std::make_unique<SampleRingBuffer>(m_pDevice->GetDisplaySlots(), blockBytes);
    if (!monitor && !m_Doc.StartRecordingFile(0)) return false;
    const std::uint64_t frameBytes =
        monitor ? std::uint64_t(m_Doc.RecordedBytesPerSample()) * std::uint64_t(m_Doc.GetNumTraces())
                : std::uint64_t(m_Doc.m_nBytesPerFrame);
    m_bMonitor = monitor;
    m_Storage.StartStorageThread(*m_pStorageRing, m_Doc.GetStorageTarget(), wantedFrames * frameBytes, monitor,
                                 [this](EAcqMessage m) { Post(m); });
    m_pDevice->Start(m_pStorageRing.get(), m_pDisplayRing.get(), [this](EAcqMessage m) { Post(m); });
    m_bRunning = true;
    return true;
}

void CAcqRecorder::Stop()
{
    if (!m_bRunning) return;
    m_pDevice->Stop();
    m_Storage.StopStorageThread();
    m_bRunning = false;
    if (!m_bMonitor && m_Doc.m_nBytesPerFrame > 0) {
        const auto frames = std::int64_t(m_Storage.GetStoredBytes() / std::uint64_t(m_Doc.m_nBytesPerFrame));
        m_Doc.SetNumSamples(frames);
        m_Doc.InvalidateCache();
        // A run that stored nothing (disarmed before its trigger) leaves nothing to save.
        m_Doc.SetModifiedFlag(frames > 0);
    }
}

void CAcqRecorder::Post(EAcqMessage m)
{
    bool first = false;
    {
        const std::lock_guard lock(m_QueueLock);
        first = m_Queue.empty();
        m_Queue.push_back(m);
    }
    m_QueueChanged.notify_all();
    // One wake-up per batch: the window takes every message queued when it wakes.
    if (first && m_Wake) m_Wake();
}

void CAcqRecorder::ReportStop(EAcqMessage m) const
{
    if (m == EAcqMessage::kOverrun) {
        std::string text = "Buffer overrun in attempting to save data to disk. Recording stopped.";
        const std::string why = m_pDevice ? m_pDevice->GetOverrunReason() : std::string();
        if (!why.empty()) text += "\n" + why;
        Host().MessageBox(text, MB_ICONERROR);
    } else if (m == EAcqMessage::kWriteFailed)
        MessageBoxF(MB_ICONERROR,
                    "The recording could not be written to disk, so it was stopped.\n%s\nWhat was recorded "
                    "before is kept and can be saved.",
                    m_Storage.GetWriteError().c_str());
}

std::vector<EAcqMessage> CAcqRecorder::TakeMessages()
{
    const std::lock_guard lock(m_QueueLock);
    std::vector<EAcqMessage> taken(m_Queue.begin(), m_Queue.end());
    m_Queue.clear();
    return taken;
}

void CAcqRecorder::DropQueued(EAcqMessage m)
{
    const std::lock_guard lock(m_QueueLock);
    std::erase(m_Queue, m);
}

bool CAcqRecorder::WaitForMessage(int milliseconds)
{
    std::unique_lock lock(m_QueueLock);
    return m_QueueChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !m_Queue.empty(); });
}

std::vector<EAcqMessage> CAcqRecorder::HandleMessages()
{
    std::deque<EAcqMessage> queue;
    {
        const std::lock_guard lock(m_QueueLock);
        queue.swap(m_Queue);
    }
    std::vector<EAcqMessage> handled(queue.begin(), queue.end());
    for (const EAcqMessage m : queue) {
        if (!m_bRunning) break;   // what the threads said after the stop is moot
        if (m == EAcqMessage::kDone) {
            Stop();
        } else if (m == EAcqMessage::kOverrun || m == EAcqMessage::kWriteFailed) {
            Stop();
            ReportStop(m);
        }
    }
    return handled;
}
