/*
 * Tells whether a file still holds what it held when its identity was taken. Taking one stores the
 * descriptor's stamp and, up to a size limit, a content digest. A later comparison looks at the
 * stamps first and reads the content again only when nothing but the times differ. The describing
 * calls report no change until an identity with an existing stamp has been taken. They are const
 * yet may replace the stored stamp, so threads sharing one object must take turns.
 */
#include "platform/FileIdentity.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<std::uint64_t> g_DigestLimit{CFileIdentity::kDefaultDigestLimit};

cFileStamp StampOfDescriptor(int fd)
{
    struct stat st {};
    // A negative descriptor or a failed fstat gives the default stamp, whose exists is false;
    // callers rely on that instead of an error.
    if (fd < 0 || ::fstat(fd, &st) != 0) return {};
    cFileStamp s;
    s.exists = true;
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.size = std::uint64_t(st.st_size);
    // Widened to 64 bits before the multiplication; 2 s and 5 ns become 2000000005.
    s.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

bool SameStamp(const cFileStamp& a, const cFileStamp& b)
{
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs;
}

// A 64-bit digest of the first size bytes of the file open on fd, read by position (the file's own
// position is left alone); none when a read fails or the file is shorter. Not a cryptographic hash:
// it tells a rewrite from a touch, not a file made to collide.
std::optional<std::uint64_t> DigestOf(int fd, std::uint64_t size)
{
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    // Eight spare bytes let the last word of a piece be loaded whole; a 10-byte file gets an
    // 18-byte buffer.
    std::vector<std::uint8_t> buf(std::size_t(std::min<std::uint64_t>(size, kPiece)) + 8);
    // The size is part of the seed because the tail is padded with zeros: "abc" and "abc" plus a
    // zero byte load the same words and would otherwise get the same digest.
    std::uint64_t h1 = 0x9E3779B97F4A7C15ull ^ size, h2 = 0xC2B2AE3D27D4EB4Full;
    const auto mix = [](std::uint64_t h, std::uint64_t w) {
        h ^= w * 0x87C37B91114253D5ull;
        h = (h << 31) | (h >> 33);
        return h * 0x4CF5AD432745937Full + 0x52DCE729;
    };
    for (std::uint64_t at = 0; at < size;) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(size - at, kPiece));
        std::size_t got = 0;
        while (got < want) {
            const ssize_t r = ::pread(fd, buf.data() + got, want - got, off_t(at + got));
            if (r < 0 && errno == EINTR) continue;
            // Zero means the file ended before size bytes; a digest of part of it would be
            // misleading, so there is none.
            if (r <= 0) return std::nullopt;
            got += std::size_t(r);
        }
        // Clears what an earlier, longer read left behind the tail. With want = 20, the block at
        // 16 loads bytes 16 to 23: four of the file, four zeros.
        std::memset(buf.data() + want, 0, 8);
        for (std::size_t i = 0; i < want; i += 16) {
            std::uint64_t a = 0, b = 0;
            std::memcpy(&a, buf.data() + i, 8);
            // Skipped when the tail has no second word, which then stays 0; this also keeps the
            // load inside the buffer.
            if (i + 8 < want) std::memcpy(&b, buf.data() + i + 8, 8);
            h1 = mix(h1, a);
            h2 = mix(h2, b ^ (at + i));
        }
        at += want;
    }
    h1 ^= h2 + 0x9E3779B97F4A7C15ull + (h1 << 6) + (h1 >> 2);
    h1 ^= h1 >> 33;
    h1 *= 0xFF51AFD7ED558CCDull;
    return h1 ^ (h1 >> 33);
}

// The clause for times that moved while the size stayed, when the content cannot be compared.
std::string TimesMovedText(const cFileStamp& was, const cFileStamp& now, const std::string& why)
{
    const char* which = now.modifiedNs != was.modifiedNs
                            ? "its modification time changed while its size did not"
                            : "its status-change time moved while its size and modification time did not (as when a "
                              "program rewrites a file and puts its modification time back)";
    return std::string(which) + ", and " + why;
}

}   // namespace

std::uint64_t CFileIdentity::SetDigestLimit(std::uint64_t bytes)
{
    // Identities already taken keep the digest or the too-large mark they have; the new limit
    // counts from the next one.
    return g_DigestLimit.exchange(bytes);
}

void CFileIdentity::Clear()
{
    m_Stamp = {};
    m_HasDigest = m_TooLarge = false;
    m_Digest = 0;
}

void CFileIdentity::Take(int fd)
{
    Clear();
    const cFileStamp before = StampOfDescriptor(fd);
    if (!before.exists) return;
    m_Stamp = before;
    // A file of exactly the limit still gets a digest.
    m_TooLarge = before.size > g_DigestLimit.load();
    if (m_TooLarge) return;
    const std::optional<std::uint64_t> digest = DigestOf(fd, before.size);
    // A file written while it was read has no digest: its content was not one state.
    if (digest && SameStamp(before, StampOfDescriptor(fd))) {
        m_HasDigest = true;
        m_Digest = *digest;
    }
}

void CFileIdentity::TakeOpen(int fd)
{
    Take(fd);
}

void CFileIdentity::TakePath(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Take(fd);
    if (fd >= 0) ::close(fd);
}

cFileChange CFileIdentity::Compare(const cFileStamp& now, int fd) const
{
    cFileChange change;
    change.what = DescribeFileChange(m_Stamp, now);
    // A different file or size is settled without reading any content.
    if (change.empty() || !OnlyTimesDiffer(m_Stamp, now)) return change;
    // Only the times moved: the content tells a touch from a rewrite.
    if (!m_HasDigest) {
        change.uncertain = true;
        change.what = TimesMovedText(m_Stamp, now,
                                     m_TooLarge ? "it is too large (" + std::to_string(m_Stamp.size) +
                                                      " bytes) to compare with its content at the opening"
                                                : std::string("its content at the opening could not be read to "
                                                              "compare with"));
        return change;
    }
    // Reads as many bytes as the stored digest covered, since the sizes are known to be equal
    // here.
    const std::optional<std::uint64_t> digest = fd >= 0 ? DigestOf(fd, now.size) : std::nullopt;
    if (!digest) {
        change.uncertain = true;
        change.what = TimesMovedText(m_Stamp, now,
                                     "its content could not be read to compare with its content at the "
                                     "opening");
        return change;
    }
    if (*digest == m_Digest && SameStamp(now, StampOfDescriptor(fd))) {
        // With the new stamp stored, the next comparison finds the stamps equal and need not read
        // the content again.
        m_Stamp = now;   // touched, the content as it was: no change
        return {};
    }
    change.what = "its content was changed by another program (its size is the same)";
    return change;
}

cFileChange CFileIdentity::DescribeOpenChange(int fd) const
{
    if (!m_Stamp.exists || fd < 0) return {};
    // The stamp comes from the descriptor, so renaming the file or putting another at its path
    // does not count as a replacement here.
    const cFileStamp now = StampOfDescriptor(fd);
    if (!now.exists) return {};
    return Compare(now, fd);
}

cFileChange CFileIdentity::DescribePathChange(const std::string& path) const
{
    if (!m_Stamp.exists) return {};
    // Opened afresh, so a file that has replaced the old one shows its own inode and content.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const cFileStamp now = StampOfDescriptor(fd);
    cFileChange change;
    if (!now.exists)
        change.what = "it was deleted";
    else
        change = Compare(now, fd);
    if (fd >= 0) ::close(fd);
    return change;
}
