#pragma once
// CFileIdentity: what a document remembers of the file its samples come from, to tell later whether
// the file still holds what was opened. It keeps the file's stamp (File.h: device, inode, size,
// modification and status-change times) and, for a file of up to the digest limit, a digest of its
// content taken with the stamp.
//
// Times alone do not say that the content changed: a `touch`, a change of permissions or a rename
// moves them too. A later stamp that differs in its times only (same file, same size) is therefore
// settled by the content: the same digest is no change (and the stamp is taken again), another digest
// is a change. Rewrites that put the modification time back (`touch -r`, `rsync -t --inplace`) still
// move the status-change time, which no program can set, so they are always looked at. A file larger
// than the limit has no digest: times that moved are then reported as a possible change, saying why
// it cannot be told.
#include <cstdint>
#include <string>

#include "platform/File.h"

// What happened to a file since its identity was taken.
struct cFileChange {
    std::string what;         // a clause ("its size changed from 10 to 4 bytes"); empty: no change
    bool uncertain = false;   // only its times moved, and its content could not be compared
    bool empty() const { return what.empty(); }
};

class CFileIdentity {
public:
    static constexpr std::uint64_t kDefaultDigestLimit = std::uint64_t(64) << 20;

    // Of the file open on fd; cleared when fd is -1 or cannot be looked at.
    void TakeOpen(int fd);
    void TakeOpen(const CFile& file) { TakeOpen(file.IsOpen() ? file.GetDescriptor() : -1); }
    // Of the file at path (through symbolic links); cleared when there is none.
    void TakePath(const std::string& path);
    void Clear();
    bool IsSet() const { return m_Stamp.exists; }
    const cFileStamp& Stamp() const { return m_Stamp; }

    // What happened to the file open on fd (the one read, whatever its path names now); nothing when
    // none was taken or fd is -1. A touch that left the content as it was takes the stamp again.
    cFileChange DescribeOpenChange(int fd) const;
    cFileChange DescribeOpenChange(const CFile& file) const
    {
        return DescribeOpenChange(file.IsOpen() ? file.GetDescriptor() : -1);
    }
    // What happened to the file at path: deleted and replaced by another file count as changes here.
    cFileChange DescribePathChange(const std::string& path) const;

    // The largest file given a digest (a test sets a small one); returns the former limit.
    static std::uint64_t SetDigestLimit(std::uint64_t bytes);

private:
    void Take(int fd);
    cFileChange Compare(const cFileStamp& now, int fd) const;

    mutable cFileStamp m_Stamp;
    bool m_HasDigest = false;
    bool m_TooLarge = false;   // no digest: the file was beyond the limit
    std::uint64_t m_Digest = 0;
};
