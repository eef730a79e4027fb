#pragma once
// CAcqStorage: the storage thread of one recording. It is the only consumer of the storage ring and
// appends each block, in arrival order, to the end of the recording's raw file under the file's lock,
// counts the bytes stored and posts kDone once, when the first block arrives after the wanted
// amount was stored; later blocks are consumed silently until it is stopped. A stop writes what the
// ring still holds before the thread ends. A monitor run (no save) counts without writing. While the
// ring is empty the thread sleeps; each block pushed (and the stop) wakes it at once.
//
// Counts are 64-bit, so that any time limit at any rate fits. After every write the file's frame
// count field (when the file has one) is brought up to the frames stored, so that a recording whose
// program is killed keeps a file whose samples read back. A write that fails (a full disk, a size
// limit) ends the thread: what was written before stays, the reason is kept (GetWriteError) and
// kWriteFailed is posted.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "acquisition/AcqMessages.h"

class CFile;
class SampleRingBuffer;

// Where the blocks go: the open raw file and the lock that guards it (held around every seek and
// write here and every seek and read of the window's thread).
struct cAcqStorageTarget {
    CFile* m_pFile = nullptr;
    std::mutex* m_pLock = nullptr;
    std::uint64_t m_nCountPos = 0;   // position of the u32 frame count; 0: the file has none
    std::uint32_t m_nBytesPerFrame = 0;
};

class CAcqStorage {
public:
    CAcqStorage() = default;
    ~CAcqStorage() { StopStorageThread(); }
    CAcqStorage(const CAcqStorage&) = delete;
    CAcqStorage& operator=(const CAcqStorage&) = delete;

    // Clears the stop flag and the stored count and starts the thread on ring (whose item size is the
    // block size). wantedBytes is fixed for the run.
    void StartStorageThread(SampleRingBuffer& ring, const cAcqStorageTarget& target, std::uint64_t wantedBytes,
                            bool noSave, AcqPostFn post);
    // Asks the thread to end and waits for it: called once the producer has stopped, it writes the
    // blocks still in the ring (up to the wanted amount), then ends.
    void StopStorageThread();
    bool IsRunning() const { return m_Thread.joinable(); }

    std::uint64_t GetStoredBytes() const { return m_nStoredBytes.load(); }
    std::uint64_t GetWantedBytes() const { return m_nWantedBytes; }
    bool HasWriteFailed() const { return m_bWriteFailed.load(); }
    // The reason of a failed write (read after the thread has stopped or kWriteFailed arrived).
    std::string GetWriteError() const;

    // Called on the storage thread after block number n (from 0) was written (for measurements).
    void SetWrittenHook(std::function<void(std::uint64_t)> hook) { m_WrittenHook = std::move(hook); }

private:
    void Storage();

    SampleRingBuffer* m_pStorageRing = nullptr;
    std::uint64_t m_nWakeSeen = 0;   // the ring's wake count at the start (a stop wakes it)
    cAcqStorageTarget m_Target;
    std::uint32_t m_nBlockBytes = 0;
    std::uint64_t m_nWantedBytes = 0;
    std::atomic<std::uint64_t> m_nStoredBytes{0};
    std::atomic<int> m_bStopStorage{1};
    std::atomic<int> m_bNoSave{0};
    std::atomic<bool> m_bWriteFailed{false};
    mutable std::mutex m_ErrorLock;
    std::string m_WriteError;
    AcqPostFn m_Post;
    std::function<void(std::uint64_t)> m_WrittenHook;
    std::thread m_Thread;
};
