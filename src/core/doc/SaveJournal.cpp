#include "doc/SaveJournal.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/PageMemory.h"
#include <climits>

namespace {

constexpr char kJournalMagic[8] = {'S', 'K', 'M', 'R', 'J', 'R', 'N', 'L'};
// Version 3 adds the new length after the old one and, after the pieces, the new bytes' segments
// (count, then offset, end and checksum each). Version 2 ends with cJournalHash; version 1 (the same
// layout) ended with FNV-1a over every byte. Both are still replayed.
constexpr std::uint32_t kJournalVersion = 3;
// The old bytes go from the data file into the journal in pieces of at most this.
constexpr std::uint64_t kJournalCopyBytes = std::uint64_t(4) << 20;
constexpr std::uint64_t kJournalMaxBytes = std::uint64_t(1) << 32;   // far above any tail
// The new bytes are recorded in segments within a page of the file, checksummed per 128 bytes.
constexpr std::uint64_t kSegmentPage = 4096;
constexpr std::uint64_t kSumPiece = 128;
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull, kFnvPrime = 0x100000001b3ull;

// FNV-1a, 64 bits, a byte at a time (version 1): enough to tell a complete journal from a damaged
// one, but one multiplication after another, about 50 ms for a 32 MB journal.
std::uint64_t JournalChecksumV1(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t h = kFnvBasis;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
    return h;
}

}   // namespace

// The checksum of version 2: four independent 64-bit lanes, each taking a word of every 32 bytes
// (xor, multiply, rotate), then the lanes, the bytes after the last whole 32 and the length through
// FNV-1a. It tells damaged journals apart as well and runs at memory speed. Fed in pieces of any size.
class cJournalHash {
public:
    void Update(const std::uint8_t* p, std::size_t n)
    {
        m_Length += n;
        if (m_Fill) {
            const std::size_t k = std::min(n, sizeof m_Pending - m_Fill);
            std::memcpy(m_Pending + m_Fill, p, k);
            m_Fill += k;
            p += k;
            n -= k;
            if (m_Fill < sizeof m_Pending) return;
            Step(m_Pending);
            m_Fill = 0;
        }
        for (; n >= sizeof m_Pending; p += sizeof m_Pending, n -= sizeof m_Pending) Step(p);
        std::memcpy(m_Pending, p, n);
        m_Fill = n;
    }
    std::uint64_t Final() const
    {
        std::uint64_t h = kFnvBasis;
        const auto word = [&h](std::uint64_t v) {
            for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * kFnvPrime;
        };
        for (const std::uint64_t lane : m_Lanes) word(lane);
        for (std::size_t i = 0; i < m_Fill; ++i) h = (h ^ m_Pending[i]) * kFnvPrime;
        word(m_Length);
        return h;
    }

private:
    void Step(const std::uint8_t* p)
    {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w = 0;
            for (int i = 0; i < 8; ++i) w |= std::uint64_t(p[8 * k + i]) << (8 * i);   // little-endian
            m_Lanes[k] = std::rotl((m_Lanes[k] ^ w) * kFnvPrime, 31);
        }
    }
    std::uint64_t m_Lanes[4] = {kFnvBasis, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull};
    std::uint8_t m_Pending[32] = {};
    std::size_t m_Fill = 0;
    std::uint64_t m_Length = 0;
};

namespace {

std::uint64_t JournalChecksum(std::uint64_t version, const std::uint8_t* p, std::size_t n)
{
    if (version == 1) return JournalChecksumV1(p, n);
    cJournalHash h;
    h.Update(p, n);
    return h.Final();
}

void JournalPut(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// Little-endian reader over the journal's bytes; false once anything is missing.
struct cJournalReader {
    const std::vector<std::uint8_t>& data;
    std::size_t pos = 0;
    bool Get(std::uint64_t& v, int bytes)
    {
        if (data.size() - pos < std::size_t(bytes)) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t(data[pos + std::size_t(i)]) << (8 * i);
        pos += std::size_t(bytes);
        return true;
    }
};

void JournalFolderSync(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (InjectedFileError(eFileCall::syncFolder, folder)) return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Removes the journal at path; true once it is gone. A removal that fails is tried again (a passing
// fault), and one that reports a failure but took place counts as done. err: the last failure.
bool RemoveJournalFile(const std::string& path, int& err)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        err = InjectedFileError(eFileCall::remove, path);
        if (!err) {
            if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
            err = errno;
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
    }
    return false;
}

// Cuts the journal at path to no bytes and syncs it: a journal that does not check was never
// complete, so no opening replays it (the next one removes it). True once it is cut.
bool EmptyJournalFile(const std::string& path, int& err)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        err = InjectedFileError(eFileCall::open, path);
        if (err) continue;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            err = errno;
            continue;
        }
        err = InjectedFileError(eFileCall::truncate, path);
        if (!err && ::ftruncate(fd, 0) != 0) err = errno;
        if (!err && !InjectedFileError(eFileCall::sync, path)) ::fsync(fd);
        ::close(fd);
        if (!err) return true;
    }
    return false;
}

// "datXXXX.tmp" (four hex digits): the name earlier versions gave the temporary files of whole-file
// writes and transforms beside their output.
bool IsWholeWriteTempName(const std::string& entry)
{
    if (entry.size() != 11 || entry.compare(0, 3, "dat") != 0 || entry.compare(7, 4, ".tmp") != 0) return false;
    for (std::size_t i = 3; i < 7; ++i)
        if (!std::isxdigit((unsigned char)entry[i])) return false;
    return true;
}

std::string FolderPart(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.skmr-journal" beside path itself.
std::string JournalBeside(const std::string& path)
{
    return FolderPart(path) + "." + NamePart(path) + ".skmr-journal";
}

// What a symbolic link points at; other paths as they are.
std::string ResolvedPath(const std::string& path)
{
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Renames a journal that is not its file's to "NAME.set-aside.skmr-journal" (or "-2", "-3" ... when
// taken) beside it: kept for the user, never found as a journal again. Returns where it is now.
std::string SetJournalAside(const std::string& journalPath, const std::string& dataPath)
{
    const std::string stem = FolderPart(journalPath) + NamePart(dataPath) + ".set-aside";
    for (int i = 1; i < 1000; ++i) {
        const std::string target = stem + (i == 1 ? std::string() : "-" + std::to_string(i)) + ".skmr-journal";
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) continue;
        if (InjectedFileError(eFileCall::rename, target) || ::rename(journalPath.c_str(), target.c_str()) != 0) break;
        JournalFolderSync(target);
        return target;
    }
    return journalPath;
}

}   // namespace

CSaveJournal::CSaveJournal(std::string dataPath) : m_DataPath(std::move(dataPath)) {}

CSaveJournal::~CSaveJournal() = default;

void CSaveJournal::NoteNewBytes(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        std::uint64_t end = std::min(offset + count, (offset / kSumPiece + 1) * kSumPiece);
        if (offset < m_OldLength) end = std::min(end, m_OldLength);
        const bool extend = m_Open && m_Segments.back().to == offset &&
                            m_Segments.back().from / kSegmentPage == offset / kSegmentPage &&
                            (m_Segments.back().from < m_OldLength) == (offset < m_OldLength);
        if (!extend) {
            CloseChunk();
            m_Segments.push_back({offset, offset, m_Sums.size()});
        } else if (offset % kSumPiece == 0) {
            CloseChunk();
        }
        if (!m_Open) m_Open = std::make_unique<cJournalHash>();
        const std::size_t n = std::size_t(end - offset);
        m_Open->Update(bytes, n);
        m_Segments.back().to = end;
        bytes += n;
        count -= n;
        offset = end;
    }
}

void CSaveJournal::CloseChunk()
{
    if (!m_Open) return;
    m_Sums.push_back(std::uint32_t(m_Open->Final()));
    m_Open.reset();
}

CSaveJournal::eMatch CSaveJournal::MatchFile(CFile& file) const
{
    const std::uint64_t length = file.GetLength();
    if (length < m_OldLength) return eMatch::foreign;   // a save in place never shortens the file
    if (!m_Identified) return eMatch::belongs;          // an earlier journal tells no more
    if (length > std::max(m_OldLength, m_NewLength)) return eMatch::foreign;
    std::vector<const cPiece*> pieces;
    for (const cPiece& p : m_Pieces) pieces.push_back(&p);
    std::sort(pieces.begin(), pieces.end(), [](const cPiece* a, const cPiece* b) { return a->offset < b->offset; });
    // The old bytes of [from, to), when a piece holds them.
    const auto oldBytes = [&pieces](std::uint64_t from, std::uint64_t to) -> const std::uint8_t* {
        auto it = std::upper_bound(pieces.begin(), pieces.end(), from,
                                   [](std::uint64_t v, const cPiece* p) { return v < p->offset; });
        if (it == pieces.begin()) return nullptr;
        const cPiece& p = **std::prev(it);
        return to <= p.offset + p.bytes.size() ? p.bytes.data() + (from - p.offset) : nullptr;
    };
    int torn = 0;
    bool anyNew = false;
    std::vector<std::uint8_t> now;
    for (const cSegment& s : m_Segments) {
        const std::uint64_t present = std::min(s.to, length);
        now.resize(std::size_t(present > s.from ? present - s.from : 0));
        if (!now.empty()) {
            file.Seek(std::int64_t(s.from), CFile::begin);
            if (file.Read(now.data(), now.size()) != now.size()) return eMatch::foreign;
        }
        const std::uint8_t* old = s.to <= m_OldLength ? oldBytes(s.from, s.to) : nullptr;
        // Piece by piece: new ones, at most one that is neither (where the save stopped), old ones
        // (past the old end: absent).
        enum { newPart, cut, oldPart } phase = newPart;
        bool sawNew = false, sawOld = false;
        std::size_t k = s.firstSum;
        for (std::uint64_t c = s.from; c < s.to; ++k) {
            const std::uint64_t e = std::min(s.to, (c / kSumPiece + 1) * kSumPiece);
            const std::size_t at = std::size_t(c - s.from), n = std::size_t(e - c);
            bool isNew = false, isOld = false;
            if (e <= length) {
                cJournalHash h;
                h.Update(now.data() + at, n);
                isNew = std::uint32_t(h.Final()) == m_Sums[k];
                isOld = old && std::memcmp(old + at, now.data() + at, n) == 0;
            } else {
                isOld = c >= length && c >= m_OldLength;   // not written yet
            }
            if (isNew && !isOld) {
                if (phase != newPart) return eMatch::foreign;
                sawNew = true;
            } else if (isOld && !isNew) {
                phase = oldPart;
                sawOld = true;
            } else if (!isNew && !isOld) {
                if (phase != newPart) return eMatch::foreign;
                phase = cut;
            }
            c = e;
        }
        if (phase == cut || (sawNew && sawOld)) {
            if (++torn > 1) return eMatch::foreign;
        }
        anyNew = anyNew || sawNew;
    }
    return !anyNew && torn == 0 && length == m_OldLength ? eMatch::before : eMatch::belongs;
}

std::vector<std::string> CSaveJournal::FindLeftOverTemporaries(const std::string& dataPath, int idleSeconds)
{
    const auto slash = dataPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : dataPath.substr(0, slash);
    const auto now = std::filesystem::file_time_type::clock::now();
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsWholeWriteTempName(it->path().filename().string()) || !it->is_regular_file(ec)) continue;
        const auto written = std::filesystem::last_write_time(it->path(), ec);
        if (!ec && now - written >= std::chrono::seconds(idleSeconds)) found.push_back(it->path().string());
        ec.clear();
    }
    std::sort(found.begin(), found.end());
    return found;
}

void CSaveJournal::OfferToRemoveLeftOvers(const std::string& dataPath)
{
    const std::vector<std::string> found = FindLeftOverTemporaries(dataPath, kLeftOverIdleSeconds);
    if (found.empty()) return;
    std::string names;
    for (std::size_t i = 0; i < found.size() && i < 5; ++i)
        names += (i ? ", " : "") + std::filesystem::path(found[i]).filename().string();
    if (found.size() > 5) names += ", ...";
    const std::string folder = std::filesystem::path(found.front()).parent_path().string();
    const std::string text = "The folder " + folder + " holds " + std::to_string(found.size()) +
                             " temporary file(s) left behind by saves that did not finish (" + names +
                             "). Remove them?";
    if (Host().MessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    std::error_code ec;
    for (const std::string& p : found) std::filesystem::remove(p, ec);
}

std::string CSaveJournal::PathFor(const std::string& dataPath)
{
    return JournalBeside(ResolvedPath(dataPath));
}

void CSaveJournal::Add(std::uint64_t offset, std::vector<std::uint8_t> oldBytes)
{
    m_Pieces.push_back({offset, std::move(oldBytes)});
}

void CSaveJournal::AddFromFile(std::uint64_t offset, std::uint64_t count)
{
    m_Pieces.push_back({offset, {}, count});
}

void CSaveJournal::Commit(CFile* dataFile)
{
    // Written as it is checksummed, so that a large journal needs no copy of itself in memory: the
    // small parts through a buffer, the bytes copied from the data file in large pieces (one read and
    // one write each) through a buffer of large pages.
    CAtomicFile file(PathFor(m_DataPath));
    cJournalHash hash;
    std::vector<std::uint8_t> out(kJournalMagic, kJournalMagic + sizeof kJournalMagic);
    const auto flush = [&] {
        hash.Update(out.data(), out.size());
        file.Write(out.data(), out.size());
        out.clear();
    };
    CloseChunk();
    JournalPut(out, kJournalVersion, 4);
    JournalPut(out, m_OldLength, 8);
    JournalPut(out, std::max(m_NewLength, m_OldLength), 8);
    JournalPut(out, m_Pieces.size(), 4);
    std::uint64_t fromFile = 0;
    for (const cPiece& p : m_Pieces) fromFile += p.fromFile;
    CPageMemory copy;
    for (const cPiece& p : m_Pieces) {
        const std::uint64_t length = p.fromFile ? p.fromFile : p.bytes.size();
        JournalPut(out, p.offset, 8);
        JournalPut(out, length, 8);
        if (!p.fromFile) {
            out.insert(out.end(), p.bytes.begin(), p.bytes.end());
            if (out.size() >= (std::size_t(1) << 20)) flush();
            continue;
        }
        if (!dataFile) throw CFileException(CFileException::generic, m_DataPath, "the journal has no file to copy from.");
        flush();
        if (!copy.Data()) copy = CPageMemory(std::size_t(std::min<std::uint64_t>(fromFile, kJournalCopyBytes)));
        auto* buffer = static_cast<std::uint8_t*>(copy.Data());
        for (std::uint64_t done = 0; done < length;) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(length - done, copy.Size()));
            dataFile->Seek(std::int64_t(p.offset + done), CFile::begin);
            if (dataFile->Read(buffer, n) != n)
                throw CFileException(CFileException::endOfFile, m_DataPath, "the file is shorter than its header says.");
            hash.Update(buffer, n);
            file.Write(buffer, n);
            done += n;
        }
    }
    JournalPut(out, m_Segments.size(), 8);
    for (std::size_t i = 0; i < m_Segments.size(); ++i) {
        const cSegment& seg = m_Segments[i];
        JournalPut(out, seg.from, 8);
        JournalPut(out, seg.to, 8);
        const std::size_t last = i + 1 < m_Segments.size() ? m_Segments[i + 1].firstSum : m_Sums.size();
        for (std::size_t k = seg.firstSum; k < last; ++k) JournalPut(out, m_Sums[k], 4);
        if (out.size() >= (std::size_t(1) << 20)) flush();
    }
    flush();
    std::vector<std::uint8_t> tail;
    JournalPut(tail, hash.Final(), 8);
    file.Write(tail.data(), tail.size());
    file.Commit();   // synced, renamed, the folder synced
}

void CSaveJournal::RollBack(CFile& file) const
{
    for (const cPiece& p : m_Pieces) {
        file.Seek(std::int64_t(p.offset), CFile::begin);
        file.Write(p.bytes.data(), p.bytes.size());
    }
    if (file.GetLength() != m_OldLength) file.SetLength(m_OldLength);
    file.Flush();
}

bool CSaveJournal::Remove(std::string* why) const
{
    const std::string path = PathFor(m_DataPath);
    int err = 0;
    if (RemoveJournalFile(path, err)) {
        JournalFolderSync(path);
        return true;
    }
    // It stays: emptied, no opening replays it.
    int emptyErr = 0;
    if (EmptyJournalFile(path, emptyErr)) {
        RemoveJournalFile(path, emptyErr);
        return true;
    }
    if (why) *why = std::strerror(err);
    return false;
}

void CSaveJournal::RemoveOrphanTemporaries(const std::string& dataPath)
{
    // Beside the path and, for a symbolic link, beside the file it points at (where writes go); the
    // journal's own, beside the real file and (as earlier saves put it) beside the link.
    RemoveStaleTemporariesOf(dataPath);
    RemoveStaleTemporariesOf(PathFor(dataPath));
    if (JournalBeside(dataPath) != PathFor(dataPath)) RemoveStaleTemporariesOf(JournalBeside(dataPath));
}

std::string CSaveJournal::FindFor(const std::string& dataPath)
{
    // Beside the real file; a save through a link before journals went there left it beside the link.
    for (const std::string& candidate : {PathFor(dataPath), JournalBeside(dataPath)}) {
        struct stat st {};
        if (::lstat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
    }
    return {};
}

namespace {

// A file read with pieces of old bytes laid over it and its length cut to the old one.
class CFileAsBefore final : public CFile {
public:
    CFileAsBefore(const std::string& path, std::uint64_t length,
                  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> pieces)
        : m_Length(length), m_Pieces(std::move(pieces))
    {
        CFileException error;
        if (!CFile::Open(path, CFile::modeRead | CFile::typeBinary, &error)) throw error;
    }
    std::size_t Read(void* buffer, std::size_t count) override
    {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(count, m_Pos < m_Length ? m_Length - m_Pos : 0));
        CFile::Seek(std::int64_t(m_Pos), CFile::begin);
        auto* out = static_cast<std::uint8_t*>(buffer);
        const std::size_t got = CFile::Read(out, n);
        std::fill(out + got, out + n, std::uint8_t(0));
        for (const auto& [offset, bytes] : m_Pieces) {
            const std::uint64_t from = std::max(offset, m_Pos), to = std::min(offset + bytes.size(), m_Pos + n);
            if (from < to) std::memcpy(out + (from - m_Pos), bytes.data() + (from - offset), std::size_t(to - from));
        }
        m_Pos += n;
        return n;
    }
    void Write(const void*, std::size_t) override
    {
        throw CFileException(CFileException::accessDenied, m_path, "The file is read-only.");
    }
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override
    {
        const std::int64_t base = from == begin ? 0 : from == current ? std::int64_t(m_Pos) : std::int64_t(m_Length);
        if (base + offset < 0)
            throw CFileException(CFileException::badSeek, m_path, "Cannot seek before the start of the file.");
        m_Pos = std::uint64_t(base + offset);
        return m_Pos;
    }
    std::uint64_t GetPosition() const override { return m_Pos; }
    std::uint64_t GetLength() const override { return m_Length; }
    void SetLength(std::uint64_t) override { Write(nullptr, 0); }
    void Flush() override {}

private:
    std::uint64_t m_Length, m_Pos = 0;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> m_Pieces;
};

}   // namespace

std::unique_ptr<CFile> CSaveJournal::OpenAsBeforeSave(const std::string& dataPath)
{
    CSaveJournal journal(dataPath);
    const std::string journalPath = FindFor(dataPath);
    if (journalPath.empty() || !journal.Load(journalPath)) return nullptr;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> pieces;
    for (cPiece& p : journal.m_Pieces) pieces.emplace_back(p.offset, std::move(p.bytes));
    return std::make_unique<CFileAsBefore>(dataPath, journal.m_OldLength, std::move(pieces));
}

bool CSaveJournal::Load(const std::string& journalPath)
{
    struct stat st {};
    if (::lstat(journalPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    bool complete = false;
    if (std::uint64_t(st.st_size) <= kJournalMaxBytes) {
        std::vector<std::uint8_t> data(std::size_t(st.st_size));
        // A journal that cannot be read now is not a damaged one: the error goes to the caller, and
        // the journal stays for an opening that can read it.
        CFile in;
        CFileException error;
        if (!in.Open(journalPath, CFile::modeRead | CFile::typeBinary, &error)) {
            if (error.m_cause == CFileException::fileNotFound) return false;
            throw error;
        }
        if (in.Read(data.data(), data.size()) == data.size()) {
            cJournalReader r{data};
            std::uint64_t version = 0, count = 0, sum = 0;
            r.pos = sizeof kJournalMagic;
            complete = data.size() >= sizeof kJournalMagic + 12 &&
                       std::memcmp(data.data(), kJournalMagic, sizeof kJournalMagic) == 0 && r.Get(version, 4) &&
                       version >= 1 && version <= kJournalVersion &&
                       JournalChecksum(version, data.data(), data.size() - 8) ==
                           (cJournalReader{data, data.size() - 8}.Get(sum, 8), sum);
            m_Identified = version >= 3;
            complete = complete && r.Get(m_OldLength, 8) && (!m_Identified || r.Get(m_NewLength, 8)) && r.Get(count, 4);
            for (std::uint64_t i = 0; complete && i < count; ++i) {
                std::uint64_t offset = 0, length = 0;
                complete = r.Get(offset, 8) && r.Get(length, 8) && r.pos <= data.size() - 8 &&
                           length <= data.size() - 8 - r.pos;
                if (!complete) break;
                Add(offset, std::vector<std::uint8_t>(data.begin() + std::ptrdiff_t(r.pos),
                                                      data.begin() + std::ptrdiff_t(r.pos + length)));
                r.pos += std::size_t(length);
            }
            if (complete && m_Identified) {
                complete = r.Get(count, 8) && count <= (data.size() - 8 - r.pos) / 20;
                for (std::uint64_t i = 0; complete && i < count; ++i) {
                    cSegment seg{0, 0, m_Sums.size()};
                    complete = r.Get(seg.from, 8) && r.Get(seg.to, 8) && seg.from < seg.to &&
                               seg.to - seg.from <= kSegmentPage &&
                               seg.from / kSegmentPage == (seg.to - 1) / kSegmentPage;
                    const std::uint64_t sums = complete ? (seg.to - 1) / kSumPiece - seg.from / kSumPiece + 1 : 0;
                    for (std::uint64_t k = 0; complete && k < sums; ++k) {
                        std::uint64_t v = 0;
                        complete = r.Get(v, 4);
                        m_Sums.push_back(std::uint32_t(v));
                    }
                    m_Segments.push_back(seg);
                }
            }
            complete = complete && r.pos == data.size() - 8;
        }
    }
    return complete;
}

CSaveJournal::cRecovery CSaveJournal::RecoverInterruptedSave(const std::string& dataPath)
{
    RemoveOrphanTemporaries(dataPath);
    const std::string journalPath = FindFor(dataPath);
    if (journalPath.empty()) return {};
    CSaveJournal journal(dataPath);
    const bool complete = journal.Load(journalPath);
    if (!complete) {
        // Journals are renamed into place whole: one that does not check was never complete (or was
        // emptied once its save was done), and the save touches nothing before its journal is.
        int err = 0;
        RemoveJournalFile(journalPath, err);
        JournalFolderSync(journalPath);
        return {};
    }

    eMatch match = eMatch::foreign;   // a file that is gone is not the one the journal was written for
    {
        CFile file;
        CFileException error;
        if (file.Open(dataPath, CFile::modeRead | CFile::typeBinary, &error))
            match = journal.MatchFile(file);
        else if (error.m_cause != CFileException::fileNotFound)
            throw error;   // it cannot be told now: the journal stays for an opening that can read the file
    }
    if (match == eMatch::foreign) return {eRecovery::setAside, SetJournalAside(journalPath, dataPath)};
    if (match == eMatch::belongs) {
        CFile file;
        CFileException error;
        if (!file.Open(dataPath, CFile::modeReadWrite | CFile::typeBinary, &error))
            return {eRecovery::readOnly, error.what()};
        journal.RollBack(file);
        file.Close();
    }
    // The file is as it was before that save; a journal that stays (it cannot be removed now) finds it
    // so at the next opening and changes nothing.
    int err = 0;
    if (RemoveJournalFile(journalPath, err)) JournalFolderSync(journalPath);
    return {eRecovery::putBack, {}};
}
