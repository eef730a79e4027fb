#include "doc/SaveJournal.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/File.h"
#include "platform/Host.h"
#include "platform/PageMemory.h"

namespace {

constexpr char kJournalMagic[8] = {'S', 'K', 'M', 'R', 'J', 'R', 'N', 'L'};
// Version 2 ends with cJournalHash; version 1 (the same layout) ended with FNV-1a over every byte,
// and is still replayed.
constexpr std::uint32_t kJournalVersion = 2;
// The old bytes go from the data file into the journal in pieces of at most this.
constexpr std::uint64_t kJournalCopyBytes = std::uint64_t(4) << 20;
constexpr std::uint64_t kJournalMaxBytes = std::uint64_t(1) << 32;   // far above any tail
constexpr std::uint64_t kFnvBasis = 0xcbf29ce484222325ull, kFnvPrime = 0x100000001b3ull;

// FNV-1a, 64 bits, a byte at a time (version 1): enough to tell a complete journal from a damaged
// one, but one multiplication after another, about 50 ms for a 32 MB journal.
std::uint64_t JournalChecksumV1(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t h = kFnvBasis;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
    return h;
}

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
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The temporary files a write of name (or of its journal) leaves when cut short: ".NAME.<12 hex>.tmp".
bool IsOrphanTempOf(const std::string& entry, const std::string& name)
{
    for (const std::string& stem : {"." + name + ".", ".." + name + ".skmr-journal."}) {
        if (entry.size() != stem.size() + 16 || entry.compare(0, stem.size(), stem) != 0) continue;
        if (entry.compare(entry.size() - 4, 4, ".tmp") != 0) continue;
        bool hex = true;
        for (std::size_t i = stem.size(); i < stem.size() + 12; ++i) hex = hex && std::isxdigit((unsigned char)entry[i]);
        if (hex) return true;
    }
    return false;
}

// "datXXXX.tmp" (four hex digits): the name of the temporary files whole-file writes take beside their
// output.
bool IsWholeWriteTempName(const std::string& entry)
{
    if (entry.size() != 11 || entry.compare(0, 3, "dat") != 0 || entry.compare(7, 4, ".tmp") != 0) return false;
    for (std::size_t i = 3; i < 7; ++i)
        if (!std::isxdigit((unsigned char)entry[i])) return false;
    return true;
}

}  // namespace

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
    const auto slash = dataPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : dataPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? dataPath : dataPath.substr(slash + 1);
    return folder + "." + name + ".skmr-journal";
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
    JournalPut(out, kJournalVersion, 4);
    JournalPut(out, m_OldLength, 8);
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

void CSaveJournal::Remove() const
{
    ::unlink(PathFor(m_DataPath).c_str());
    JournalFolderSync(m_DataPath);
}

void CSaveJournal::RemoveOrphanTemporaries(const std::string& dataPath)
{
    // Beside the path and, for a symbolic link, beside the file it points at (where writes go).
    std::vector<std::string> places{dataPath};
    std::error_code ec;
    if (std::filesystem::is_symlink(dataPath, ec)) {
        const std::filesystem::path target = std::filesystem::canonical(dataPath, ec);
        if (!ec) places.push_back(target.string());
    }
    for (const std::string& place : places) {
        const auto slash = place.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : place.substr(0, slash);
        const std::string name = slash == std::string::npos ? place : place.substr(slash + 1);
        std::vector<std::filesystem::path> orphans;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (IsOrphanTempOf(it->path().filename().string(), name) && it->is_regular_file(ec)) orphans.push_back(it->path());
        for (const auto& p : orphans) std::filesystem::remove(p, ec);
        ec.clear();
    }
}

bool CSaveJournal::RecoverInterruptedSave(const std::string& dataPath)
{
    RemoveOrphanTemporaries(dataPath);
    const std::string journalPath = PathFor(dataPath);
    struct stat st {};
    if (::lstat(journalPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    CSaveJournal journal(dataPath);
    bool complete = false;
    if (std::uint64_t(st.st_size) <= kJournalMaxBytes) {
        std::vector<std::uint8_t> data(std::size_t(st.st_size));
        CFile in;
        if (in.Open(journalPath, CFile::modeRead | CFile::typeBinary) && in.Read(data.data(), data.size()) == data.size()) {
            cJournalReader r{data};
            std::uint64_t version = 0, count = 0, sum = 0;
            r.pos = sizeof kJournalMagic;
            complete = data.size() >= sizeof kJournalMagic + 12 &&
                       std::memcmp(data.data(), kJournalMagic, sizeof kJournalMagic) == 0 && r.Get(version, 4) &&
                       (version == 1 || version == kJournalVersion) &&
                       JournalChecksum(version, data.data(), data.size() - 8) ==
                           (cJournalReader{data, data.size() - 8}.Get(sum, 8), sum);
            complete = complete && r.Get(journal.m_OldLength, 8) && r.Get(count, 4);
            for (std::uint64_t i = 0; complete && i < count; ++i) {
                std::uint64_t offset = 0, length = 0;
                complete = r.Get(offset, 8) && r.Get(length, 8) && r.pos <= data.size() - 8 &&
                           length <= data.size() - 8 - r.pos;
                if (!complete) break;
                journal.Add(offset, std::vector<std::uint8_t>(data.begin() + std::ptrdiff_t(r.pos),
                                                              data.begin() + std::ptrdiff_t(r.pos + length)));
                r.pos += std::size_t(length);
            }
            complete = complete && r.pos == data.size() - 8;
        }
    }
    if (complete) {
        CFile file(dataPath, CFile::modeReadWrite | CFile::typeBinary);
        journal.RollBack(file);
        file.Close();
    }
    journal.Remove();
    return complete;
}
