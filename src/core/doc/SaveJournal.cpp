#include "doc/SaveJournal.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/File.h"

namespace {

constexpr char kJournalMagic[8] = {'S', 'K', 'M', 'R', 'J', 'R', 'N', 'L'};
constexpr std::uint32_t kJournalVersion = 1;
constexpr std::uint64_t kJournalMaxBytes = std::uint64_t(1) << 32;   // far above any tail

// FNV-1a, 64 bits: enough to tell a complete journal from a damaged one.
std::uint64_t JournalChecksum(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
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

}  // namespace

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

void CSaveJournal::Commit()
{
    std::vector<std::uint8_t> out(kJournalMagic, kJournalMagic + sizeof kJournalMagic);
    JournalPut(out, kJournalVersion, 4);
    JournalPut(out, m_OldLength, 8);
    JournalPut(out, m_Pieces.size(), 4);
    for (const cPiece& p : m_Pieces) {
        JournalPut(out, p.offset, 8);
        JournalPut(out, p.bytes.size(), 8);
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    }
    JournalPut(out, JournalChecksum(out.data(), out.size()), 8);
    CAtomicFile file(PathFor(m_DataPath));
    file.Write(out.data(), out.size());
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
    const auto slash = dataPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : dataPath.substr(0, slash);
    const std::string name = slash == std::string::npos ? dataPath : dataPath.substr(slash + 1);
    std::error_code ec;
    std::vector<std::filesystem::path> orphans;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsOrphanTempOf(it->path().filename().string(), name) && it->is_regular_file(ec)) orphans.push_back(it->path());
    for (const auto& p : orphans) std::filesystem::remove(p, ec);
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
            complete = data.size() >= sizeof kJournalMagic + 8 &&
                       std::memcmp(data.data(), kJournalMagic, sizeof kJournalMagic) == 0 &&
                       JournalChecksum(data.data(), data.size() - 8) ==
                           (cJournalReader{data, data.size() - 8}.Get(sum, 8), sum);
            r.pos = sizeof kJournalMagic;
            complete = complete && r.Get(version, 4) && version == kJournalVersion && r.Get(journal.m_OldLength, 8) &&
                       r.Get(count, 4);
            for (std::uint64_t i = 0; complete && i < count; ++i) {
                std::uint64_t offset = 0, length = 0;
                complete = r.Get(offset, 8) && r.Get(length, 8) && length <= data.size() - 8 - r.pos;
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
