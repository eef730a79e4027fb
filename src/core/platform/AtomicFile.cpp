#include "platform/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void AtomicSyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);   // makes the rename durable; failure here loses nothing already renamed
        ::close(fd);
    }
}

}  // namespace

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

    const auto slash = m_target.find_last_of('/');
    const std::string folder = FolderOf(m_target);
    const std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    const std::string prefix = (slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1)) + "." + base + ".";

    std::random_device rd;
    std::mt19937_64 gen((std::uint64_t(rd()) << 32) ^ rd() ^ std::uint64_t(::getpid()));
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%012llx.tmp", static_cast<unsigned long long>(gen() & 0xFFFFFFFFFFFFull));
        const std::string candidate = prefix + suffix;
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_path = candidate;
            if (exists)
                ::fchmod(fd, st.st_mode & 07777);   // the replacement keeps the original's permissions
            return;
        }
        err = errno == EINTR ? EEXIST : errno;
    }
    throw CFileException::FromErrno(err, "Cannot create a temporary file in the folder", folder);
}

CAtomicFile::~CAtomicFile()
{
    if (!m_committed)
        Abort();
}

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
        ::unlink(m_path.c_str());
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
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        throw CFileException::FromErrno(errno, "Cannot replace the file", m_target);
    m_committed = true;
    AtomicSyncFolder(FolderOf(m_target));
}

std::string CAtomicFile::Release()
{
    if (m_path.empty())
        throw CFileException(CFileException::generic, m_target, "Cannot write the file \"" + m_target + "\": it was abandoned.");
    Close();
    std::string temp;
    temp.swap(m_path);
    return temp;
}

void SyncFolderOf(const std::string& path)
{
    AtomicSyncFolder(FolderOf(path));
}
