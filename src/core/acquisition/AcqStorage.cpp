#include "acquisition/AcqStorage.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "acquisition/AcqDevice.h"
#include "acquisition/SampleRingBuffer.h"
#include "platform/File.h"
#include "platform/Host.h"

namespace {

// How long the thread sleeps on an empty ring before it looks again by itself (a block or a stop
// wakes it at once).
constexpr std::chrono::milliseconds kIdleWait{100};

}   // namespace

std::string StorageFellBehind(const char* device, double heldSeconds)
{
    return StrFormat("Writing to disk did not keep up with %s: %.2f s of recording were waiting to be written.", device,
                     heldSeconds);
}

void CAcqStorage::StartStorageThread(SampleRingBuffer& ring, const cAcqStorageTarget& target, std::uint64_t wantedBytes,
                                     bool noSave, AcqPostFn post)
{
    StopStorageThread();
    m_pStorageRing = &ring;
    m_Target = target;
    m_nBlockBytes = ring.GetItemSize();
    m_nWantedBytes = wantedBytes;
    m_nStoredBytes.store(0);
    m_bNoSave.store(noSave ? 1 : 0);
    m_bWriteFailed.store(false);
    {
        const std::lock_guard lock(m_ErrorLock);
        m_WriteError.clear();
    }
    m_Post = std::move(post);
    m_bStopStorage.store(0);
    m_nWakeSeen = ring.GetWakeCount();
    m_Thread = std::thread([this] { Storage(); });
}

void CAcqStorage::StopStorageThread()
{
    m_bStopStorage.store(1);
    if (!m_Thread.joinable()) return;
    m_pStorageRing->Wake();
    m_Thread.join();
}

std::string CAcqStorage::GetWriteError() const
{
    const std::lock_guard lock(m_ErrorLock);
    return m_WriteError;
}

void CAcqStorage::Storage()
{
    std::uint64_t stored = 0, block = 0;
    const std::uint64_t wanted = m_nWantedBytes;
    const std::uint32_t blockBytes = m_nBlockBytes;
    bool doneReported = false;
    for (;;) {
        // The stop comes after the device has stopped: what it pushed before is in the ring and is
        // written before the thread ends, so that a stop (an overrun's too) loses nothing stored.
        const bool stopping = m_bStopStorage.load() != 0;
        const std::uint8_t* item = nullptr;
        if (!m_pStorageRing->Front(item)) {
            if (stopping) break;
            // Asleep until the device pushes a block (or the stop comes): a burst of blocks is taken
            // as it arrives, and waiting costs no processor.
            m_pStorageRing->WaitForItem(kIdleWait, m_nWakeSeen);
            continue;
        }
        const std::uint64_t n = std::min<std::uint64_t>(wanted - stored, blockBytes);
        if (n > 0) {
            if (!m_bNoSave.load()) {
                try {
                    const std::lock_guard lock(*m_Target.m_pLock);
                    CFile& file = *m_Target.m_pFile;
                    file.SeekToEnd();
                    file.Write(item, blockBytes);
                    if (m_Target.m_nCountPos != 0 && m_Target.m_nBytesPerFrame != 0) {
                        const auto frames = std::uint32_t((stored + n) / m_Target.m_nBytesPerFrame);
                        file.Seek(std::int64_t(m_Target.m_nCountPos), CFile::begin);
                        file.Write(&frames, sizeof frames);
                    }
                } catch (const std::exception& e) {
                    {
                        const std::lock_guard lock(m_ErrorLock);
                        m_WriteError = e.what();
                    }
                    m_bWriteFailed.store(true);
                    if (m_Post) m_Post(EAcqMessage::kWriteFailed);
                    return;
                }
                if (m_WrittenHook) m_WrittenHook(block);
            }
            stored += n;
            m_nStoredBytes.store(stored);
        } else if (!doneReported) {
            if (m_Post) m_Post(EAcqMessage::kDone);
            doneReported = true;
        }
        ++block;
        m_pStorageRing->Pop();
    }
}
