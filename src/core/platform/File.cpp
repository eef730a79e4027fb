/*
 * Wraps POSIX files in a class that throws exceptions built from errno, with an in-memory
 * counterpart, save locks, identity stamps and read-ahead checks beside it. An open CFile works
 * directly on its descriptor until write-behind is switched on; from then on reads, writes, seeks
 * and length changes go to a queue, which keeps its own position and length. The queue has to be
 * finished or abandoned before the descriptor is closed. Hooks consulted ahead of the system calls
 * let tests make operations fail or stop short. Failed direct reads are also tallied per thread,
 * unless a scope object suspends the counting.
 */
#include "platform/File.h"

#include "platform/FileWriteQueue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

// Folds many errno values into a few causes; a path component that is no folder counts as not
// found, and a file over the size limit as a full disk.
CFileException::Cause CauseOf(int err)
{
    switch (err) {
    case ENOENT: case ENOTDIR: return CFileException::fileNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return CFileException::accessDenied;
    case ENOSPC: case EDQUOT: case EFBIG: return CFileException::diskFull;
    case EIO: return CFileException::hardIO;
    case EINVAL: case ESPIPE: case EOVERFLOW: return CFileException::badSeek;
    default: return CFileException::generic;
    }
}

// Yields text such as: Cannot open the file "/a/b": No such file or directory. An empty path is
// left out together with its quotes.
std::string Describe(const std::string& what, const std::string& path, int err)
{
    std::string msg = what;
    if (!path.empty())
        msg += " \"" + path + "\"";
    msg += ": ";
    msg += std::strerror(err);
    return msg;
}

}  // namespace

CFileException CFileException::FromErrno(int err, const std::string& what, const std::string& path)
{
    CFileException e(CauseOf(err), path, Describe(what, path, err));
    // The cause merges several errors, so the exact number is kept for callers that need to tell
    // them apart.
    e.m_errno = err;
    return e;
}

// Narrower than the accessDenied cause: EISDIR maps to that cause but is not a permission matter
// here.
bool IsPermissionError(int err)
{
    return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY;
}

// Takes two strings in this order: the file, then the reason.
const char* const kSaveLockedText =
    "Couldn't save file %s: %s.\nNothing was written and your changes are kept here: save again once the other "
    "save has ended.";

// Takes an exclusive flock on the file itself without waiting. The lock lives as long as the
// descriptor, so m_fd stays open for the object's whole life.
CSaveLock::CSaveLock(const std::string& path)
{
    do {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) return;
    int r;
    do {
        r = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    // Only a lock held elsewhere clears m_Held. A file that cannot be opened, such as one not yet
    // created, or a file system without flock leaves it as it was. The test has to precede the
    // close below, which may overwrite errno.
    if (r != 0 && errno == EWOULDBLOCK) m_Held = false;
    if (r != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

CSaveLock::~CSaveLock()
{
    if (m_fd >= 0) ::close(m_fd);   // closing gives the lock back
}

std::string CSaveLock::Why() const
{
    return m_Held ? std::string() : "another window or another instance of Skelmora is saving it at this moment";
}

CFile::CFile() = default;

CFile::CFile(const std::string& path, unsigned flags)
{
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

CFile::~CFile()
{
    // The queue works on m_fd, so it is finished and destroyed before the descriptor is closed.
    if (m_queue) {
        try {
            m_queue->Finish(false);
        } catch (const CFileException&) {
            // A destructor cannot report it; Close would have.
        }
        m_queue.reset();
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

void CFile::SetWriteBehind(bool on)
{
    if (on && !m_queue && m_fd >= 0) {
        // The position and length are taken from the descriptor while m_queue is still null;
        // afterwards both are answered by the queue.
        m_queue = std::make_unique<CFileWriteQueue>(m_fd, m_path, GetPosition(), GetLength());
    } else if (!on && m_queue) {
        m_queue->Finish();
        m_queue.reset();
    }
}

// Returns false and fills error, if given, instead of throwing. m_fd and m_path are assigned only
// once everything has succeeded. A file already open is given up through Abort, not Close, so
// nothing about it is reported.
bool CFile::Open(const std::string& path, unsigned flags, CFileException* error)
{
    if (m_fd >= 0)
        Abort();
    int oflags = O_CLOEXEC;
    switch (flags & 3u) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        // Truncation is asked for only with write access, since POSIX leaves O_TRUNC with O_RDONLY
        // undefined.
        if (!(flags & modeNoTruncate) && (flags & 3u) != modeRead)
            oflags |= O_TRUNC;
    }
    int fd = -1;
    // An injected error takes the place of the system call, so no file is created or truncated in
    // that case.
    int err = InjectedFileError(eFileCall::open, path);
    if (!err) {
        do {
            fd = ::open(path.c_str(), oflags, 0666);
        } while (fd < 0 && errno == EINTR);
        err = fd < 0 ? errno : 0;
    }
    if (fd >= 0) {
        // A folder opens for reading on POSIX but is no file.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            fd = -1;
            err = EISDIR;
        }
    }
    if (fd < 0) {
        if (error)
            *error = CFileException::FromErrno(err, "Cannot open the file", path);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void CFile::CheckOpen() const
{
    if (m_fd < 0)
        throw CFileException(CFileException::generic, m_path, "The file is not open.");
}

namespace {
FileFaultHook gFileFaultHook = nullptr;
// Atomic, so a hook can be exchanged while other threads are using files.
std::atomic<FileCallHook> gFileCallHook{nullptr};

// Where a seek by offset from the beginning, the position or the length goes; none before the
// beginning or past what a file offset can hold.
std::optional<std::uint64_t> SeekTarget(CFile::SeekPosition from, std::int64_t offset, std::uint64_t position,
                                        std::uint64_t length)
{
    const std::uint64_t base = from == CFile::begin ? 0 : from == CFile::current ? position : length;
    constexpr std::uint64_t kMax = std::uint64_t(std::numeric_limits<off_t>::max());
    // Adding 1 before negating avoids overflow for the smallest 64-bit value. From base 10, offset
    // -10 compares 9 >= 10 and passes, landing on 0, while -11 compares 10 >= 10 and is refused.
    if (base > kMax || (offset < 0 && std::uint64_t(-(offset + 1)) >= base) ||
        (offset > 0 && std::uint64_t(offset) > kMax - base))
        return std::nullopt;
    // A negative offset wraps as an unsigned number and the sum wraps back, so 10 with -3 gives 7.
    return base + std::uint64_t(offset);
}

// count, or fewer when a fault is injected (closing asks with 0, so that a test can stop there too).
std::size_t AllowedByFaultHook(std::size_t count)
{
    // The minimum means a hook can shorten a request but never enlarge it.
    return gFileFaultHook ? std::min(count, gFileFaultHook(count)) : count;
}
}  // namespace

void SetFileFaultHook(FileFaultHook hook) { gFileFaultHook = hook; }

void SetFileCallHook(FileCallHook hook)
{
    gFileCallHook.store(hook);
}

int InjectedFileError(eFileCall call, const std::string& path)
{
    // Loaded once, so the pointer tested is the one called even if another thread clears the hook
    // in between.
    const FileCallHook hook = gFileCallHook.load();
    return hook ? hook(call, path) : 0;
}

namespace {
cFileStamp StampOfStat(const struct stat& st)
{
    cFileStamp s;
    s.exists = true;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::uint64_t(st.st_size);
    // Seconds and nanoseconds are joined into one integer so that stamps compare exactly: 1 s and
    // 5 ns give 1000000005.
    s.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}
}   // namespace

// Follows symbolic links, so the stamp describes the target. If stat fails for whatever reason,
// the result is a default stamp.
cFileStamp StampOfPath(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return StampOfStat(st);
}

// Asks the descriptor rather than the path, so it still describes the opened file after another
// has been renamed over it. Comparing it with StampOfPath reveals such a replacement.
cFileStamp StampOfOpenFile(const CFile& file)
{
    struct stat st {};
    if (!file.IsOpen() || file.GetDescriptor() < 0 || ::fstat(file.GetDescriptor(), &st) != 0) return {};
    return StampOfStat(st);
}

// Tests run from the strongest difference to the weakest, because a replaced file usually differs
// in size and times as well. An empty result means the stamps agree.
std::string DescribeFileChange(const cFileStamp& was, const cFileStamp& now)
{
    if (!now.exists) return "it was deleted";
    if (now.device != was.device || now.inode != was.inode) return "it was replaced by another file";
    if (now.size != was.size)
        return "its size changed from " + std::to_string(was.size) + " to " + std::to_string(now.size) + " bytes";
    // The change time is compared too, as it moves even when a program sets the modification time
    // back.
    if (now.modifiedNs != was.modifiedNs || now.changedNs != was.changedNs) return "it was changed by another program";
    return {};
}

// True for a mere touch, but also for a rewrite of equal size, so it does not prove that the
// contents are the same.
bool OnlyTimesDiffer(const cFileStamp& was, const cFileStamp& now)
{
    return was.exists && now.exists && now.device == was.device && now.inode == was.inode && now.size == was.size &&
           (now.modifiedNs != was.modifiedNs || now.changedNs != was.changedNs);
}

// Closing an unopened file is harmless. If finishing the queue throws, the descriptor and queue
// are still held, and the destructor or Abort releases them.
void CFile::Close()
{
    AllowedByFaultHook(0);
    if (m_fd < 0)
        return;
    if (m_queue) {
        m_queue->Finish();
        m_queue.reset();
    }
    const int fd = m_fd;
    // Cleared before closing, so an exception below leaves the object closed and the descriptor is
    // not closed twice.
    m_fd = -1;
    const int injected = InjectedFileError(eFileCall::close, m_path);
    // EINTR is not retried: Linux has released the descriptor by then, and its number may already
    // belong to another file. An injected error is thrown only after the real close, so nothing
    // leaks.
    if (::close(fd) != 0 && errno != EINTR)
        throw CFileException::FromErrno(errno, "Cannot close the file", m_path);
    if (injected) throw CFileException::FromErrno(injected, "Cannot close the file", m_path);
}

// Gives the file up without reporting a failed close. When the queue's thread takes over the
// descriptor, m_fd must be cleared first, or it would be closed here as well.
void CFile::Abort()
{
    AllowedByFaultHook(0);
    if (m_queue) {
        if (m_queue->Abandon()) m_fd = -1;   // its thread closes it
        m_queue.reset();
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

namespace {
thread_local cFailedReads t_FailedReads;
// A depth rather than a flag, so CUncountedReads objects can nest; counting resumes when the
// outermost one ends. Being per thread, each object must be destroyed on the thread that made it.
thread_local int t_UncountedReads = 0;

// The error of a failed read of path, counted for the thread unless its reads are not counted now.
CFileException FailedRead(int err, const std::string& path)
{
    CFileException e = CFileException::FromErrno(err, "Cannot read the file", path);
    if (t_UncountedReads == 0) {
        ++t_FailedReads.count;
        t_FailedReads.last = e.what();
    }
    return e;
}
}   // namespace

const cFailedReads& FailedReadsOnThread()
{
    return t_FailedReads;
}

bool ReadFailuresCounted()
{
    return t_UncountedReads == 0;
}

CUncountedReads::CUncountedReads()
{
    ++t_UncountedReads;
}

CUncountedReads::~CUncountedReads()
{
    --t_UncountedReads;
}

// Keeps reading until count bytes have arrived, so on the direct path a smaller result means the
// end of the file, not an interrupted or partial read.
std::size_t CFile::Read(void* buffer, std::size_t count)
{
    CheckOpen();
    if (const int err = InjectedFileError(eFileCall::read, m_path)) throw FailedRead(err, m_path);
    if (m_queue) return m_queue->Read(buffer, count);
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FailedRead(errno, m_path);
        }
        if (n == 0)
            break;   // end of file
        done += std::size_t(n);
    }
    return done;
}

// Either writes everything or throws, but bytes written before a failure stay in the file.
void CFile::Write(const void* buffer, std::size_t count)
{
    CheckOpen();
    if (const int err = InjectedFileError(eFileCall::write, m_path))
        throw CFileException::FromErrno(err, "Cannot write the file", m_path);
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    // If the hook allows 4 of 10 bytes, those 4 are really written and the call then fails with
    // ENOSPC, as on a disk that fills up midway.
    const std::size_t allowed = AllowedByFaultHook(count);
    if (m_queue) {
        m_queue->Write(p, allowed);
        if (allowed < count) throw CFileException::FromErrno(ENOSPC, "Cannot write the file", m_path);
        return;
    }
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(m_fd, p + done, allowed - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException::FromErrno(errno, "Cannot write the file", m_path);
        }
        // No progress without an error would loop forever, so it is treated as a full disk.
        if (n == 0)
            throw CFileException::FromErrno(ENOSPC, "Cannot write the file", m_path);
        done += std::size_t(n);
    }
    if (done < count) throw CFileException::FromErrno(ENOSPC, "Cannot write the file", m_path);
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from)
{
    CheckOpen();
    if (m_queue) {
        // With a queue only its position changes; the descriptor's own offset is left alone.
        const auto to = SeekTarget(from, offset, m_queue->position, m_queue->length);
        if (!to) throw CFileException::FromErrno(EINVAL, "Cannot seek in the file", m_path);
        return m_queue->position = *to;
    }
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(m_fd, off_t(offset), whence);
    if (r < 0)
        throw CFileException::FromErrno(errno, "Cannot seek in the file", m_path);
    return std::uint64_t(r);
}

std::uint64_t CFile::GetPosition() const
{
    CheckOpen();
    if (m_queue) return m_queue->position;
    const off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0)
        throw CFileException::FromErrno(errno, "Cannot get the position in the file", m_path);
    return std::uint64_t(r);
}

std::uint64_t CFile::GetLength() const
{
    CheckOpen();
    // The queue's length is the one to trust here, as fstat would describe only what has reached
    // the file.
    if (m_queue) return m_queue->length;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw CFileException::FromErrno(errno, "Cannot get the length of the file", m_path);
    return std::uint64_t(st.st_size);
}

void CFile::SetLength(std::uint64_t length)
{
    CheckOpen();
    if (AllowedByFaultHook(1) < 1) throw CFileException::FromErrno(EIO, "Cannot set the length of the file", m_path);
    if (const int err = InjectedFileError(eFileCall::truncate, m_path))
        throw CFileException::FromErrno(err, "Cannot set the length of the file", m_path);
    // Checked before the cast, because a larger value would not fit the signed off_t.
    if (length > std::uint64_t(std::numeric_limits<off_t>::max()))
        throw CFileException::FromErrno(EFBIG, "Cannot set the length of the file", m_path);
    if (m_queue) {
        m_queue->SetLength(length);
        return;
    }
    int r;
    do {
        r = ::ftruncate(m_fd, off_t(length));
    } while (r != 0 && errno == EINTR);
    if (r != 0)
        throw CFileException::FromErrno(errno, "Cannot set the length of the file", m_path);
}

void CFile::Flush()
{
    CheckOpen();
    if (AllowedByFaultHook(1) < 1) throw CFileException::FromErrno(EIO, "Cannot flush the file", m_path);
    if (const int err = InjectedFileError(eFileCall::sync, m_path))
        throw CFileException::FromErrno(err, "Cannot flush the file", m_path);
    if (m_queue) {
        m_queue->Sync();
        return;
    }
    int r;
    do {
        // Write hands data to the kernel; fsync waits until it has been passed on to the storage
        // device.
        r = ::fsync(m_fd);
    } while (r != 0 && errno == EINTR);
    // Some file systems (pipes, special files) cannot sync; that is no write failure.
    if (r != 0 && errno != EINVAL && errno != EROFS)
        throw CFileException::FromErrno(errno, "Cannot flush the file", m_path);
}

// ---------------------------------------------------------------------------------------------------

std::size_t CMemFile::Read(void* buffer, std::size_t count)
{
    // The position can lie past the end after a seek or a shortening. Returning here also keeps
    // the subtraction below from wrapping.
    if (m_pos >= m_data.size())
        return 0;
    // With 10 bytes held and the position at 7, a request for 8 copies 3.
    const std::size_t n = std::size_t(std::min<std::uint64_t>(count, m_data.size() - m_pos));
    if (n)
        std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

void CMemFile::Write(const void* buffer, std::size_t count)
{
    if (count == 0)
        return;
    // Compares by subtraction so that position plus count cannot overflow before it is checked.
    if (count > m_data.max_size() || m_pos > m_data.max_size() - count)
        throw CFileException(CFileException::diskFull, m_path, "The data is too large for memory.");
    const std::uint64_t newEnd = m_pos + count;
    // Grows the data only when the write passes its end; a gap left by seeking beyond the end
    // becomes part of it.
    if (newEnd > m_data.size())
        m_data.resize(std::size_t(newEnd));
    std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos = newEnd;
}

// Moving past the end is allowed and does not grow the data; only a later non-empty write does.
std::uint64_t CMemFile::Seek(std::int64_t offset, SeekPosition from)
{
    const auto to = SeekTarget(from, offset, m_pos, m_data.size());
    if (!to) throw CFileException(CFileException::badSeek, m_path, "Seek outside the data in memory.");
    return m_pos = *to;
}

void CMemFile::SetLength(std::uint64_t length)
{
    if (length > m_data.max_size())
        throw CFileException(CFileException::diskFull, m_path, "The data is too large for memory.");
    // The position is not adjusted, so after shortening it may lie beyond the data, which Read and
    // Write both allow for.
    m_data.resize(std::size_t(length));
}

// Tells whether a range can be read without waiting for the disk. True also covers files without a
// descriptor and cases where the system cannot say, so callers simply read; false means that
// loading has been requested and a later try is worthwhile.
bool FileRangeReady(const CFile& file, std::uint64_t pos, std::size_t bytes)
{
    const int fd = file.GetDescriptor();
    if (fd < 0) return true;
    // Read without waiting: what is not in memory gives EAGAIN instead of a wait for the disk.
    thread_local std::vector<std::uint8_t> scratch(std::size_t(1) << 16);
    std::uint64_t at = pos;
    for (std::size_t left = bytes; left > 0;) {
        iovec v{scratch.data(), std::min(left, scratch.size())};
        // Reads at an explicit offset, which leaves the file's position untouched. A range of
        // 100000 bytes takes at least two rounds, 65536 and then 34464; if the second would wait,
        // only those remaining bytes are requested.
        const ssize_t n = ::preadv2(fd, &v, 1, off_t(at), RWF_NOWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            FileRangeWillNeed(file, at, left);
            return false;
        }
        if (n <= 0) return true;   // the end of the file, or a system that cannot tell: read as usual
        at += std::uint64_t(n);
        left -= std::size_t(n);
    }
    return true;
}

void FileRangeWillNeed(const CFile& file, std::uint64_t pos, std::size_t bytes)
{
    const int fd = file.GetDescriptor();
    // A length of 0 would mean "to the end of the file" to posix_fadvise, hence the test. The
    // result is ignored because this is only a hint.
    if (fd >= 0 && bytes > 0) ::posix_fadvise(fd, off_t(pos), off_t(bytes), POSIX_FADV_WILLNEED);
}
