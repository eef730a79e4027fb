/*
 * Writes a file's new contents to a temporary beside it and renames that over the target, so the
 * target's name leads to either the old contents or the complete new ones. The constructor settles
 * the real target and creates the temporary; Commit closes, renames and syncs the folder, while
 * Abort or the destructor deletes it. Release instead hands the closed temporary to the caller.
 * m_path and m_committed record which of these has happened. Temporary names carry the process
 * number, by which later runs recognise and delete those left by processes that have ended.
 */
#include "platform/AtomicFile.h"
#include "platform/File.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A bare name lies in the current folder, and "/x" lies in "/", where cutting at the slash would
// leave an empty string.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void AtomicSyncFolder(const std::string& folder)
{
    // An injected error skips the sync silently, just as a folder that cannot be opened does.
    if (InjectedFileError(eFileCall::syncFolder, folder)) return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Makes the rename durable; failure here loses nothing already renamed. It waits for the
        // file system's journal, which much being written elsewhere can hold: long work keeps polling.
        try {
            RunWhilePolling([fd] { ::fsync(fd); });
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
    }
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool AllHex(const std::string& s, std::size_t from, std::size_t count)
{
    if (from + count > s.size()) return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

}  // namespace

// Returns an open descriptor, or -1 with errno set; tempPath changes only on success. The
// temporary shares the target's folder because rename cannot cross file systems. For "/d/a.txt"
// and process 42 a name looks like "/d/.a.txt.42-0123456789ab.tmp".
int CreateTempFileBeside(const std::string& targetPath, std::string& tempPath)
{
    RemoveStaleTemporariesOf(targetPath);
    const auto slash = targetPath.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1)) + "." +
                               NameOf(targetPath) + "." + std::to_string(::getpid()) + "-";
    std::random_device rd;
    std::mt19937_64 gen((std::uint64_t(rd()) << 32) ^ rd() ^ std::uint64_t(::getpid()));
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        char suffix[24];
        // The mask keeps 48 bits, so there are exactly 12 hex digits; IsStaleTempOf depends on
        // that length.
        std::snprintf(suffix, sizeof suffix, "%012llx.tmp", static_cast<unsigned long long>(gen() & 0xFFFFFFFFFFFFull));
        const std::string candidate = prefix + suffix;
        if (const int injected = InjectedFileError(eFileCall::open, candidate)) {
            errno = injected;
            return -1;
        }
        // O_EXCL makes an existing name fail instead of being opened, so another writer's
        // temporary is never taken over.
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = candidate;
            return fd;
        }
        // An interrupted open is treated like a name collision and tried again under a new name.
        // Other errors end the loop and reach the caller through errno.
        err = errno == EINTR ? EEXIST : errno;
    }
    errno = err;
    return -1;
}

bool IsStaleTempOf(const std::string& entry, const std::string& targetName)
{
    const std::string stem = "." + targetName + ".";
    // 16 is the 12 hex digits plus ".tmp". The size test comes first so that the subtractions
    // below cannot wrap.
    if (entry.size() < stem.size() + 16 || entry.compare(0, stem.size(), stem) != 0 ||
        entry.compare(entry.size() - 4, 4, ".tmp") != 0)
        return false;
    const std::string middle = entry.substr(stem.size(), entry.size() - stem.size() - 4);
    if (middle.size() == 12) return AllHex(middle, 0, 12);   // written before process numbers were kept
    // Expects one to ten digits, the dash and 12 hex digits: "42-0123456789ab" has its dash at 2
    // and a length of 2 + 13 = 15.
    const auto dash = middle.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 10 || middle.size() != dash + 13 ||
        !AllHex(middle, dash + 1, 12))
        return false;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (middle[i] < '0' || middle[i] > '9') return false;
        pid = pid * 10 + (middle[i] - '0');
    }
    if (pid <= 0 || pid == long(::getpid())) return false;   // ours: still being written or about to be renamed
    // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH counts as
    // gone; a refusal for lack of permission means it is running, so its file is kept.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void RemoveStaleTemporariesOf(const std::string& targetPath)
{
    // For a symbolic link both folders are searched, the link's own and that of the file it leads
    // to.
    std::vector<std::string> places{targetPath};
    struct stat lst {};
    if (::lstat(targetPath.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(targetPath.c_str(), resolved)) places.emplace_back(resolved);
    }
    for (const std::string& place : places) {
        DIR* dir = ::opendir(FolderOf(place).c_str());
        if (!dir) continue;
        const std::string name = NameOf(place), folder = FolderOf(place);
        // Names are gathered first and deleted after closedir, so the folder does not change while
        // it is being listed.
        std::vector<std::string> stale;
        while (const dirent* e = ::readdir(dir))
            if (IsStaleTempOf(e->d_name, name)) stale.push_back(folder + "/" + e->d_name);
        ::closedir(dir);
        for (const std::string& p : stale) {
            struct stat st {};
            // lstat does not follow links, so a link or folder that happens to have a matching
            // name is left alone.
            if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(p.c_str());
        }
    }
}

CAtomicFile::CAtomicFile(const std::string& targetPath) : m_target(targetPath)
{
    // Replace what a symbolic link points at, not the link itself.
    struct stat st {};
    bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode))
            throw CFileException::FromErrno(EISDIR, "Cannot write the file", m_target);
        struct stat lst {};
        if (::lstat(m_target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            char resolved[PATH_MAX];
            if (::realpath(m_target.c_str(), resolved))
                m_target = resolved;
        }
    }

    const int fd = CreateTempFileBeside(m_target, m_path);
    if (fd < 0) {
        // Saved at once, because building the folder string below may change errno.
        const int err = errno;
        throw CFileException::FromErrno(err, "Cannot create a temporary file in the folder", FolderOf(m_target));
    }
    m_fd = fd;
    // The mask drops the file type bits that st_mode also holds. A new target keeps the mode the
    // temporary was created with.
    if (exists) ::fchmod(fd, st.st_mode & 07777);   // the replacement keeps the original's permissions
    SetWriteBehind(true);                           // Commit flushes it
}

CAtomicFile::~CAtomicFile()
{
    if (!m_committed)
        Abort();
}

// Flushes explicitly so that a write error gets out of Commit before the rename, leaving the
// target untouched. The temporary stays on disk until Commit, Abort or the caller of Release deals
// with it.
void CAtomicFile::Close()
{
    if (m_fd < 0)
        return;
    try {
        CFile::Flush();
    } catch (...) {
        CFile::Abort();
        throw;
    }
    CFile::Close();
}

void CAtomicFile::Abort()
{
    CFile::Abort();
    if (!m_committed && !m_path.empty()) {
        // A second try when the first fails: a temporary of this process is not cleared away by
        // others while it runs.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int injected = InjectedFileError(eFileCall::remove, m_path);
            // A file that is already missing counts as removed, so it needs no second try.
            if (!injected && (::unlink(m_path.c_str()) == 0 || errno == ENOENT)) break;
        }
        // The empty path marks the file as abandoned: Commit and Release then throw, and another
        // Abort has nothing to delete.
        m_path.clear();
    }
}

void CAtomicFile::Commit()
{
    if (m_committed)
        return;
    if (m_path.empty())
        throw CFileException(CFileException::generic, m_target, "Cannot write the file \"" + m_target + "\": it was abandoned.");
    Close();
    if (const int injected = InjectedFileError(eFileCall::rename, m_target))
        throw CFileException::FromErrno(injected, "Cannot replace the file", m_target);
    // On failure m_committed stays false, so the destructor still removes the temporary.
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        throw CFileException::FromErrno(errno, "Cannot replace the file", m_target);
    // Set before the sync, which can throw: the rename has already happened, and Abort must not
    // treat the file as unfinished.
    m_committed = true;
    AtomicSyncFolder(FolderOf(m_target));
}

std::string CAtomicFile::Release()
{
    if (m_path.empty())
        throw CFileException(CFileException::generic, m_target, "Cannot write the file \"" + m_target + "\": it was abandoned.");
    Close();
    std::string temp;
    // Emptying m_path passes ownership to the caller; otherwise the destructor would delete the
    // file just handed out.
    temp.swap(m_path);
    return temp;
}

// Release syncs no folder, so a caller that renames the released file itself can use this to make
// the rename durable.
void SyncFolderOf(const std::string& path)
{
    AtomicSyncFolder(FolderOf(path));
}
