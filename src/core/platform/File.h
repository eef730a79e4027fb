#pragma once
// Byte files: CFile on a disk file, CMemFile in memory. Both throw CFileException on failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class CFileException : public std::runtime_error {
public:
    enum Cause { none, generic, fileNotFound, accessDenied, badSeek, hardIO, diskFull, endOfFile };
    CFileException() : std::runtime_error(std::string()) {}
    CFileException(Cause cause, const std::string& path, const std::string& message)
        : std::runtime_error(message), m_cause(cause), m_strFileName(path) {}
    // From an errno value: "<what> "<path>": <system text>".
    static CFileException FromErrno(int err, const std::string& what, const std::string& path);
    Cause m_cause = none;
    std::string m_strFileName;
    int m_errno = 0;   // the system's error number, when the system reported it
};

// The system's error number of a file error (0 when it came from elsewhere).
inline int ErrnoOf(const CFileException& e)
{
    return e.m_errno;
}
// Whether err says the file may not be written (permissions, a read-only file system), as opposed to
// a failure that may pass (a disk error, a full disk).
bool IsPermissionError(int err);

// While it lives, the one save of the file at path: an exclusive lock on the file, which every save
// of this program takes (in any of its instances), so that two saves of one file never run at once.
// Held() is false when another save holds it; Why() then says so. A file that cannot be opened or
// locked at all (none there, a file system without locks) is not contended: Held() is true.
class CSaveLock {
public:
    explicit CSaveLock(const std::string& path);
    ~CSaveLock();
    CSaveLock(const CSaveLock&) = delete;
    CSaveLock& operator=(const CSaveLock&) = delete;
    bool Held() const { return m_Held; }
    std::string Why() const;

private:
    int m_fd = -1;
    bool m_Held = true;
};
// "Couldn't save file %s: %s.\nNothing was written ..." (path, CSaveLock::Why()).
extern const char* const kSaveLockedText;

// Test seam for fault injection: when set, it is called before every Write, SetLength and Flush of a
// disk file with the bytes about to be written (0 for the other two) and returns how many of them
// may go through; a call allowed fewer writes those and fails as a full disk would. Null in use.
using FileFaultHook = std::size_t (*)(std::size_t count);
void SetFileFaultHook(FileFaultHook hook);

// Test seam for error injection on every system call the program's file code makes on a file or a
// folder: when set, it is called before each such call with what it is about to do and the path, and
// returns 0 to let the call go on or an errno value (ENOSPC, EIO ...) that the call then fails with,
// as if the system had reported it. It may be called from several threads. Null in use.
enum class eFileCall { open, read, write, truncate, sync, close, rename, remove, syncFolder, makeFolder };
using FileCallHook = int (*)(eFileCall call, const std::string& path);
void SetFileCallHook(FileCallHook hook);
// The errno the hook injects into call on path; 0 without a hook or a fault. For file code that makes
// a system call itself.
int InjectedFileError(eFileCall call, const std::string& path);

// Reads of disk files that the system failed (an I/O error) on the calling thread: how many, and the
// last one's text ("Cannot read the file "PATH": REASON"). An open compares the count before and after
// its reads, so that nothing it keeps in memory was read with a hole in it, whoever caught the error.
// Reads made while a CUncountedReads lives on the thread are left out: their caller deals with a
// failure itself (a refill of the sample cache, whose missing samples every copy reads again).
struct cFailedReads {
    std::uint64_t count = 0;
    std::string last;
};
const cFailedReads& FailedReadsOnThread();
// Whether a read failing now would be counted (no CUncountedReads lives on this thread).
bool ReadFailuresCounted();
class CUncountedReads {
public:
    CUncountedReads();
    ~CUncountedReads();
    CUncountedReads(const CUncountedReads&) = delete;
    CUncountedReads& operator=(const CUncountedReads&) = delete;
};

// The poll of the long operation running on this thread: while a file written behind waits for its
// disk, it calls the poll every few milliseconds (the poll may throw to stop the operation). Returns
// the one it replaces; an empty one stops the calls.
std::function<void()> SetFileWaitPoll(std::function<void()> poll);
// Runs work (a call that waits for the disk and must not be stopped half way, such as a rename or a
// sync) on a thread of its own while this thread calls its file wait poll every few milliseconds;
// without a poll, here. A poll that throws (to stop the operation) is not called again in this wait
// and its exception is dropped: the operation's next poll asks again.
void RunWhilePolling(const std::function<void()>& work);

// Test seam: when set, the thread of a file written behind calls it before each piece it writes
// (a test holds the disk there). Null in use.
void SetFileWriteBehindHook(void (*hook)());

class CFileWriteQueue;

class CFile;

// What tells one state of a file on disk from another: which file (device, inode), its size, its
// modification time and its status-change time (ctime: moved by every write, and by a change of
// the modification time itself, which a program may put back but cannot set).
struct cFileStamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;
};
// The stamp of the file at path (through symbolic links); exists false when there is none.
cFileStamp StampOfPath(const std::string& path);
// The stamp of the file open in file (the one it reads, whatever path now names); exists false when
// none is open.
cFileStamp StampOfOpenFile(const CFile& file);
// Empty when now is the same file in the same state as was; else what happened to it, as a clause
// ("it was deleted", "it was replaced by another file", "its size changed from 10 to 4 bytes",
// "it was changed by another program"). Times alone say that the file was touched, not that its
// content changed: FileIdentity.h settles that case by the content.
std::string DescribeFileChange(const cFileStamp& was, const cFileStamp& now);
// Whether the two stamps are of one file at one size, differing only in their times.
bool OnlyTimesDiffer(const cFileStamp& was, const cFileStamp& now);

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000, modeWrite = 0x0001, modeReadWrite = 0x0002,
        modeCreate = 0x1000,      // create, truncating an existing file (when opened for writing)
        modeNoTruncate = 0x2000,  // with modeCreate: open an existing file without truncating
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens or throws CFileException.
    CFile(const std::string& path, unsigned flags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Returns false (and fills *error when given) instead of throwing.
    virtual bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);
    virtual void Close();           // throws on a failed close (flush error)
    virtual void Abort();           // closes, ignoring errors
    virtual bool IsOpen() const { return m_fd >= 0; }

    virtual std::size_t Read(void* buffer, std::size_t count);   // returns bytes read (short at end)
    virtual void Write(const void* buffer, std::size_t count);   // all or throws
    virtual std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    std::uint64_t SeekToBegin() { return Seek(0, begin); }
    std::uint64_t SeekToEnd() { return Seek(0, end); }
    virtual std::uint64_t GetPosition() const;
    virtual std::uint64_t GetLength() const;
    virtual void SetLength(std::uint64_t length);
    virtual void Flush();           // to the operating system and the disk (fsync)
    // For a large file that will be flushed when complete: writes go to the disk from a thread of
    // their own (FileWriteQueue.h), so that the writer waits for the disk only when it is far behind,
    // and then keeps calling the thread's file wait poll; Flush waits the same way. Turned off, what
    // is queued is written first.
    void SetWriteBehind(bool on);

    const std::string& GetFilePath() const { return m_path; }
    // The system's descriptor of a disk file; -1 when none is open (or in memory).
    int GetDescriptor() const { return m_fd; }

protected:
    void CheckOpen() const;   // throws when no file is open

    int m_fd = -1;
    std::string m_path;

private:
    std::unique_ptr<CFileWriteQueue> m_queue;   // while written behind
};

// Whether the bytes [pos, pos + bytes) of the disk file open in file can be read without waiting for
// the disk (all of them in the system's page cache). When not, the system is asked to start reading
// them, and the call returns at once. A file in memory, and a system that cannot tell, count as ready.
bool FileRangeReady(const CFile& file, std::uint64_t pos, std::size_t bytes);
// Asks the system to start reading [pos, pos + bytes) of the disk file into its page cache; returns
// at once.
void FileRangeWillNeed(const CFile& file, std::uint64_t pos, std::size_t bytes);

// A growable file in memory.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<std::uint8_t> bytes) : m_data(std::move(bytes)) {}

    bool Open(const std::string&, unsigned, CFileException* = nullptr) override { return true; }
    void Close() override {}
    void Abort() override {}
    bool IsOpen() const override { return true; }
    std::size_t Read(void* buffer, std::size_t count) override;
    void Write(const void* buffer, std::size_t count) override;
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override;
    std::uint64_t GetPosition() const override { return m_pos; }
    std::uint64_t GetLength() const override { return m_data.size(); }
    void SetLength(std::uint64_t length) override;
    void Flush() override {}

    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::vector<std::uint8_t> Detach() { m_pos = 0; return std::move(m_data); }

private:
    std::vector<std::uint8_t> m_data;
    std::uint64_t m_pos = 0;
};
