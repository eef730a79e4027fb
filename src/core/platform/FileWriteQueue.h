#pragma once
// The write-behind of a large output file (CFile::SetWriteBehind): writes are gathered in pieces of
// 1 MiB and written by a thread of their own, so that the writer's thread waits for the disk only
// when 16 MiB are already on their way, and the final sync runs on that thread too. While the
// caller waits it calls the thread's file wait poll (SetFileWaitPoll) every few milliseconds, so a
// long operation's Cancel is answered even when the disk is slow.
//
// Positions are kept here, not in the descriptor: pieces go to their own offsets (pwrite), and a
// read first waits until everything queued is written. A failed write is reported by the next call
// that waits or queues; nothing is written after it.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CFileWriteQueue {
public:
    // fd stays the caller's: it is closed here only when Abandon() says so.
    CFileWriteQueue(int fd, std::string path, std::uint64_t position, std::uint64_t length);
    ~CFileWriteQueue();   // stops the thread at once (what is queued is dropped) and waits for it
    CFileWriteQueue(const CFileWriteQueue&) = delete;
    CFileWriteQueue& operator=(const CFileWriteQueue&) = delete;

    // Queues a copy of the bytes at the position. Throws CFileException for an earlier failed write.
    void Write(const void* data, std::size_t count);
    // Reads at the position once everything queued is on the file.
    std::size_t Read(void* data, std::size_t count);
    void SetLength(std::uint64_t newLength);
    // Returns once everything queued is written; throws CFileException for a failed write.
    // poll false: the file wait poll is not called (a destructor's wait).
    void Drain(bool poll = true);
    // Drains, then syncs the file to the disk; throws CFileException when either fails.
    void Sync();
    // Drains and ends the thread; the descriptor's offset is set to the position.
    void Finish(bool poll = true);
    // Drops what is queued and lets the thread go. Returns true when the descriptor is now the
    // thread's to close (it is in a write); false: the caller closes it.
    bool Abandon();

    std::uint64_t position = 0;
    std::uint64_t length = 0;

private:
    struct cPiece {
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct cShared;
    static void Run(std::shared_ptr<cShared> shared);
    static int WritePiece(const cShared& shared, const cPiece& piece);
    void Push(bool poll);
    void ThrowIfFailed() const;   // with the shared state's lock held

    std::shared_ptr<cShared> m_Shared;
    std::thread m_Thread;   // started by the first piece queued or the first sync
    cPiece m_Piece;         // the piece being gathered
    std::string m_Path;
};
