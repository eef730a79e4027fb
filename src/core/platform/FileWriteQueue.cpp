#include "platform/FileWriteQueue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <unistd.h>

#include "platform/File.h"

namespace {

constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
constexpr std::size_t kMaxQueuedBytes = std::size_t(16) << 20;
// Every 8 MiB written, the disk is set writing what is new and the stretch before is waited for,
// so that the final sync has little left.
constexpr std::size_t kWriteBehindBytes = std::size_t(8) << 20;
constexpr auto kWaitSlice = std::chrono::milliseconds(5);
// Written pieces are kept for the next ones, as many as can be on their way: no fresh memory (and no
// page faults, which stall under memory pressure) once the queue has been full.
constexpr std::size_t kSparePieces = kMaxQueuedBytes / kPieceBytes + 1;

thread_local std::function<void()> tFileWaitPoll;
std::atomic<void (*)()> gWriteBehindHook{nullptr};

// Waits on done until ready() holds, calling the file wait poll between slices of the wait (with
// the lock released; the poll may throw).
template <class Ready>
void WaitUntilPolled(std::unique_lock<std::mutex>& lock, std::condition_variable& done, Ready ready)
{
    while (!ready()) {
        if (done.wait_for(lock, kWaitSlice, ready)) return;
        if (!tFileWaitPoll) continue;
        lock.unlock();
        tFileWaitPoll();
        lock.lock();
    }
}

}   // namespace

void SetFileWriteBehindHook(void (*hook)())
{
    gWriteBehindHook = hook;
}

std::function<void()> SetFileWaitPoll(std::function<void()> poll)
{
    std::function<void()> previous = std::move(tFileWaitPoll);
    tFileWaitPoll = std::move(poll);
    return previous;
}

void RunWhilePolling(const std::function<void()>& work)
{
    if (!tFileWaitPoll) {
        work();
        return;
    }
    struct cState {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto state = std::make_shared<cState>();
    std::thread worker([state, work] {
        work();
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    });
    try {
        std::unique_lock lock(state->mutex);
        WaitUntilPolled(lock, state->done, [&] { return state->finished; });
    } catch (...) {
        // The work cannot be stopped half way: a stop the poll asks for waits for the operation's
        // next poll, which asks again (a progress window keeps its Cancel).
    }
    worker.join();
}

struct CFileWriteQueue::cShared {
    explicit cShared(int f) : fd(f) {}
    const int fd;
    std::mutex mutex;
    std::condition_variable work, done;
    std::deque<cPiece> queue;
    std::vector<std::vector<std::uint8_t>> spare;   // written pieces' memory, for the next ones
    std::size_t unwritten = 0;                      // bytes queued or being written
    std::uint64_t syncsAsked = 0, syncsDone = 0;
    int syncError = 0;
    int writeError = 0;
    bool finish = false;
    bool closeFd = false;            // abandoned in a write: the thread closes the descriptor
    std::atomic<bool> stop{false};   // drop the rest at once
};

namespace {

// Waits on done until ready() holds; with poll, calling the file wait poll between slices of the
// wait.
template <class Ready>
void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& done, bool poll, Ready ready)
{
    if (poll) {
        WaitUntilPolled(lock, done, ready);
        return;
    }
    done.wait(lock, ready);
}

}   // namespace

CFileWriteQueue::CFileWriteQueue(int fd, std::string path, std::uint64_t pos, std::uint64_t len)
    : position(pos), length(len), m_Shared(std::make_shared<cShared>(fd)), m_Path(std::move(path))
{}

CFileWriteQueue::~CFileWriteQueue()
{
    if (!m_Thread.joinable()) return;
    {
        std::lock_guard lock(m_Shared->mutex);
        m_Shared->stop = true;
    }
    m_Shared->work.notify_all();
    m_Thread.join();
}

int CFileWriteQueue::WritePiece(const cShared& shared, const cPiece& piece)
{
    const std::uint8_t* p = piece.bytes.data();
    std::size_t left = piece.bytes.size();
    std::uint64_t offset = piece.offset;
    while (left > 0 && !shared.stop) {
        const ssize_t n = ::pwrite(shared.fd, p, left, off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        p += n;
        left -= std::size_t(n);
        offset += std::uint64_t(n);
    }
    return 0;
}

void CFileWriteQueue::Run(std::shared_ptr<cShared> s)
{
    std::size_t sinceKick = 0;
    std::unique_lock lock(s->mutex);
    for (;;) {
        s->work.wait(lock, [&] { return s->stop || s->finish || !s->queue.empty() || s->syncsAsked != s->syncsDone; });
        if (s->stop) break;
        if (!s->queue.empty()) {
            cPiece piece = std::move(s->queue.front());
            s->queue.pop_front();
            const bool failed = s->writeError != 0;   // after a failure nothing more goes to the file
            lock.unlock();
            if (auto* hook = gWriteBehindHook.load()) hook();
            const int err = failed ? 0 : WritePiece(*s, piece);
            if (!failed && !err && (sinceKick += piece.bytes.size()) >= kWriteBehindBytes) {
                sinceKick = 0;
                // Only a hint: a failure leaves the work to the final sync.
                ::sync_file_range(s->fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE);
            }
            lock.lock();
            if (err && !s->writeError) s->writeError = err;
            s->unwritten -= piece.bytes.size();
            if (s->spare.size() < kSparePieces) {
                piece.bytes.clear();
                s->spare.push_back(std::move(piece.bytes));
            }
            s->done.notify_all();
        } else if (s->syncsAsked != s->syncsDone) {
            const std::uint64_t asked = s->syncsAsked;
            lock.unlock();
            int r;
            do {
                r = ::fsync(s->fd);
            } while (r != 0 && errno == EINTR);
            // Some file systems (pipes, special files) cannot sync; that is no write failure.
            const int err = r != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
            lock.lock();
            s->syncError = err;
            s->syncsDone = asked;
            s->done.notify_all();
        } else {
            break;   // finished, nothing left
        }
    }
    const bool close = s->closeFd;
    lock.unlock();
    if (close) ::close(s->fd);
}

void CFileWriteQueue::ThrowIfFailed() const
{
    if (m_Shared->writeError) throw CFileException::FromErrno(m_Shared->writeError, "Cannot write the file", m_Path);
}

void CFileWriteQueue::Write(const void* data, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        if (!m_Piece.bytes.empty() && m_Piece.offset + m_Piece.bytes.size() != position) Push(true);
        if (m_Piece.bytes.empty()) {
            m_Piece.offset = position;
            if (m_Piece.bytes.capacity() < kPieceBytes) {
                std::lock_guard lock(m_Shared->mutex);
                ThrowIfFailed();
                if (!m_Shared->spare.empty()) {
                    m_Piece.bytes = std::move(m_Shared->spare.back());
                    m_Shared->spare.pop_back();
                }
            }
            m_Piece.bytes.reserve(kPieceBytes);
        }
        const std::size_t n = std::min(count, kPieceBytes - m_Piece.bytes.size());
        m_Piece.bytes.insert(m_Piece.bytes.end(), p, p + n);
        p += n;
        count -= n;
        position += n;
        length = std::max(length, position);
        if (m_Piece.bytes.size() == kPieceBytes) Push(true);
    }
}

void CFileWriteQueue::Push(bool poll)
{
    const std::size_t size = m_Piece.bytes.size();
    cShared& s = *m_Shared;
    std::unique_lock lock(s.mutex);
    WaitUntil(lock, s.done, poll, [&] { return s.unwritten + size <= kMaxQueuedBytes || s.writeError; });
    ThrowIfFailed();
    s.unwritten += size;
    s.queue.push_back(std::move(m_Piece));
    m_Piece = {};
    if (!m_Thread.joinable()) m_Thread = std::thread(Run, m_Shared);
    lock.unlock();
    s.work.notify_one();
}

void CFileWriteQueue::Drain(bool poll)
{
    if (!m_Piece.bytes.empty()) Push(poll);
    if (!m_Thread.joinable()) return;   // nothing was ever queued
    cShared& s = *m_Shared;
    std::unique_lock lock(s.mutex);
    WaitUntil(lock, s.done, poll, [&] { return s.unwritten == 0; });
    ThrowIfFailed();
}

void CFileWriteQueue::Sync()
{
    Drain();
    cShared& s = *m_Shared;
    std::unique_lock lock(s.mutex);
    if (!m_Thread.joinable()) m_Thread = std::thread(Run, m_Shared);
    const std::uint64_t ticket = ++s.syncsAsked;
    s.work.notify_one();
    WaitUntil(lock, s.done, true, [&] { return s.syncsDone >= ticket; });
    if (s.syncError) throw CFileException::FromErrno(s.syncError, "Cannot flush the file", m_Path);
}

std::size_t CFileWriteQueue::Read(void* data, std::size_t count)
{
    Drain();
    auto* p = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_Shared->fd, p + done, count - done, off_t(position + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CFileException::FromErrno(errno, "Cannot read the file", m_Path);
        }
        if (n == 0) break;   // end of file
        done += std::size_t(n);
    }
    position += done;
    return done;
}

void CFileWriteQueue::SetLength(std::uint64_t newLength)
{
    Drain();
    int r;
    do {
        r = ::ftruncate(m_Shared->fd, off_t(newLength));
    } while (r != 0 && errno == EINTR);
    if (r != 0) throw CFileException::FromErrno(errno, "Cannot set the length of the file", m_Path);
    length = newLength;
}

void CFileWriteQueue::Finish(bool poll)
{
    Drain(poll);
    if (m_Thread.joinable()) {
        {
            std::lock_guard lock(m_Shared->mutex);
            m_Shared->finish = true;
        }
        m_Shared->work.notify_one();
        m_Thread.join();
    }
    ::lseek(m_Shared->fd, off_t(position), SEEK_SET);
}

bool CFileWriteQueue::Abandon()
{
    m_Piece.bytes.clear();
    if (!m_Thread.joinable()) return false;
    {
        std::lock_guard lock(m_Shared->mutex);
        m_Shared->queue.clear();
        m_Shared->closeFd = true;
        m_Shared->stop = true;
    }
    m_Shared->work.notify_one();
    m_Thread.detach();
    return true;
}
