/*
 * Reads Axon Binary Format recordings of major versions 1 and 2 and delivers their samples in
 * physical units, with sweep start times and tags. Open picks a parser by the first four bytes;
 * both parsers fill the same members, and SetUpEpisodes then turns the count of stored values into
 * samples per channel and cuts them into episodes. The queries and reads work on that state, so
 * they need a successful Open; a failed one ends in Reset. ReadEpisode goes through
 * ReadChannelSamples to ReadSamples, which serves requests from one read-ahead buffer and the file
 * position, so even reading changes the object.
 */
#include "formats/AbfFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "formats/SampleConversion.h"
#include "platform/Archive.h"
#include "platform/Host.h"

static_assert(std::endian::native == std::endian::little, "ABF samples are little-endian; add byte swapping");

namespace {

constexpr std::uint64_t kBlock = 512;              // ABF section positions count 512-byte blocks
constexpr std::size_t kReadBufferBytes = 1u << 20; // raw bytes read ahead
constexpr std::size_t kAbf1ShortHeader = 2048;     // versions before 1.6
constexpr std::size_t kAbf1LongHeader = 6144;
constexpr std::size_t kAbf2Info = 512;
// Upper limits on sizes taken from the file, applied before memory is allocated for them.
constexpr std::uint64_t kMaxStringsBytes = 1u << 20;
constexpr std::uint64_t kMaxEntryBytes = 1u << 16;  // one protocol or ADC record

// Little-endian fields of a header held in memory; a field beyond its end is a damaged header.
class CFields {
public:
    // Keeps a reference to the byte vector, not a copy: the vector must outlive this object, and a
    // later assignment to it is seen here. ParseAbf1 relies on this when it swaps the short header
    // for the long one.
    CFields(const std::vector<std::uint8_t>& bytes, const char* what) : m_b(bytes), m_what(what) {}
    template <typename T> T Get(std::size_t offset) const
    {
        if (offset + sizeof(T) > m_b.size())
            throw CAbfException(CAbfException::badHeader,
                                StrFormat("The %s of the ABF file is too short.", m_what));
        // Copied byte by byte because header fields lie at offsets that need not suit the
        // alignment of T, such as the float at 122.
        T v;
        std::memcpy(&v, m_b.data() + offset, sizeof(T));
        return v;
    }
    std::int16_t I16(std::size_t o) const { return Get<std::int16_t>(o); }
    std::int32_t I32(std::size_t o) const { return Get<std::int32_t>(o); }
    std::uint32_t U32(std::size_t o) const { return Get<std::uint32_t>(o); }
    std::int64_t I64(std::size_t o) const { return Get<std::int64_t>(o); }
    float F32(std::size_t o) const { return Get<float>(o); }
    // A fixed-width 8-bit text: cut at its first zero, trailing blanks removed, as UTF-8.
    std::string Text(std::size_t offset, std::size_t width) const
    {
        if (offset + width > m_b.size())
            throw CAbfException(CAbfException::badHeader,
                                StrFormat("The %s of the ABF file is too short.", m_what));
        const char* p = reinterpret_cast<const char*>(m_b.data() + offset);
        std::size_t n = 0;
        // The width bounds the scan, since a text that fills its field has no terminating zero.
        while (n < width && p[n] != '\0')
            ++n;
        return TrimmedText(std::string(p, n));
    }
    // Static so that ParseAbf2 can treat the texts of its strings section, which have no fixed
    // width, in the same way.
    static std::string TrimmedText(std::string s)
    {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
        return skm::Latin1ToUtf8(s);
    }

private:
    const std::vector<std::uint8_t>& m_b;
    const char* m_what;
};

[[noreturn]] void Damaged(const std::string& text)
{
    throw CAbfException(CAbfException::badHeader, "The ABF file is damaged: " + text);
}

[[noreturn]] void Truncated(const char* what, std::uint64_t end, std::uint64_t length)
{
    throw CAbfException(CAbfException::truncated,
                        StrFormat("The ABF file is truncated: its %s ends at byte %llu but the file holds "
                                  "only %llu bytes.", what, static_cast<unsigned long long>(end),
                                  static_cast<unsigned long long>(length)));
}

// Checks that count records of size bytes at offset lie inside the file; returns their end.
std::uint64_t CheckExtent(const char* what, std::uint64_t offset, std::uint64_t count, std::uint64_t size,
                          std::uint64_t fileLength)
{
    // The division tests for overflow before the product is formed; without it a huge count could
    // wrap round to a small end and pass the length test. The true end may not fit 64 bits here,
    // so the largest value is reported in its place.
    if (size != 0 && count > (std::numeric_limits<std::uint64_t>::max() - offset) / size)
        Truncated(what, std::numeric_limits<std::uint64_t>::max(), fileLength);
    const std::uint64_t end = offset + count * size;
    if (end > fileLength)
        Truncated(what, end, fileLength);
    return end;
}

// Physical scaling of an integer channel as the acquisition programs compute it: the ADC range over
// the resolution, divided by every gain in the signal path; the instrument offset less the signal
// conditioner's offset.
void SetScaling(CAbfChannel& ch, float adcRange, std::int32_t resolution, float instrumentScale,
                float programmableGain, float signalGain, float telegraphGain, float instrumentOffset,
                float signalOffset)
{
    // With an ADC range of 10, a resolution of 32768 and gains 0.02, 1, 5 and 1 the total is 0.1,
    // and one count is worth 10 / (0.1 * 32768) = 0.00305 units.
    double total = double(instrumentScale) * programmableGain * signalGain * telegraphGain;
    if (total == 0.0)
        total = 1.0;   // an unset gain reads as 1, as the acquisition programs do
    ch.m_Scale = double(adcRange) / (total * double(resolution));
    ch.m_Offset = double(instrumentOffset) - double(signalOffset);
    // A gain that is not a number passes the zero test above and is caught here through the scale
    // it produces.
    if (!std::isfinite(ch.m_Scale) || !std::isfinite(ch.m_Offset))
        Damaged(StrFormat("the scaling of channel %d is not a number.", ch.m_nPhysical));
}

// One channel of interleaved 32-bit float samples (stored in physical units).
void CopyFloatChannel(const std::uint8_t* src, std::size_t stride, std::size_t n, float* out)
{
    // The stride counts values, not bytes, and src already points at the channel's own first
    // sample, so sample i lies i * stride * 4 bytes on.
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(out + i, src + i * stride * 4, 4);
}

}  // namespace

CAbfFile::CAbfFile() = default;
CAbfFile::~CAbfFile() = default;

// Returns the object to the state without a file. The memory of m_Buffer is kept for the next
// Open; what it holds is disowned by emptying the frame window in the last line.
void CAbfFile::Reset()
{
    m_File.Abort();
    m_Path.clear();
    m_nMajor = 0;
    m_fVersion = 0.0f;
    m_nMode = 0;
    m_uStartDate = m_uStartTimeMs = 0;
    m_fIntervalUs = m_fSynchTimeUnit = m_fEpisodeStartToStart = 0.0f;
    m_nSamplesPerEpisode = m_nPreTrigger = 0;
    m_Comment.clear();
    m_Channels.clear();
    m_Scales.clear();
    m_Offsets.clear();
    m_DataOffset = 0;
    m_nSampleBytes = 2;
    m_nTotal = 0;
    m_uChunk = m_uEpisodes = m_uEpisodeLength = 0;
    m_EpisodeFirst.clear();
    m_SynchStart.clear();
    m_DamageNote.clear();
    m_TagOffset = 0;
    m_TagStride = 64;
    m_nTags = 0;
    // A window of zero frames contains no position, so the first ReadSamples after the next Open
    // has to fill the buffer and cannot be served frames of the previous file.
    m_BufferFirst = m_BufferFrames = 0;
}

void CAbfFile::Close()
{
    Reset();
}

// Leaves either a fully described file or none. The order matters: the parser must have set the
// mode, the channels and the raw totals before SetUpEpisodes divides them, and any file opened
// earlier is gone even when the new one fails.
void CAbfFile::Open(const std::string& path, unsigned chunkSamples)
{
    Reset();
    CFileException error;
    if (!m_File.Open(path, CFile::modeRead | CFile::typeBinary, &error))
        throw CAbfException(CAbfException::cannotOpen, error.what());
    m_Path = path;
    try {
        const std::uint64_t length = m_File.GetLength();
        char signature[4] = {};
        // A file of fewer than four bytes keeps the zeroed signature and is reported as not being
        // an ABF file, not as a read error.
        if (length >= 4)
            ReadBytes(0, signature, 4);
        if (std::memcmp(signature, "ABF ", 4) == 0)
            ParseAbf1(length);
        else if (std::memcmp(signature, "ABF2", 4) == 0)
            ParseAbf2(length);
        else
            throw CAbfException(CAbfException::notAbf,
                                "The file is not an Axon Binary Format file (it does not begin with \"ABF\").");
        // m_nTotal still counts the values of all channels at this point. The chunk length is
        // raised to at least 1 because gap-free recordings are divided by it.
        SetUpEpisodes(m_nTotal, std::max(1u, chunkSamples));
        // The scaling is repeated in two flat arrays, indexed like m_Channels, because
        // ScaleInt16Frames takes it in that form.
        for (const CAbfChannel& ch : m_Channels) {
            m_Scales.push_back(ch.m_Scale);
            m_Offsets.push_back(ch.m_Offset);
        }
        // Allocated once and reused by later files. Its elements are 16-bit, so half as many as
        // the byte count are needed; float files use the same memory as raw bytes.
        if (!m_Buffer)
            m_Buffer.reset(new std::int16_t[kReadBufferBytes / 2]);
    } catch (const CFileException& e) {
        // ReadBytes converts its own file errors; this handler gives those of other calls, such as
        // GetLength, the same exception type.
        Reset();
        throw CAbfException(CAbfException::readError, e.what());
    } catch (...) {
        // A parser may fail after filling some members, so they are cleared before the exception
        // goes on to the caller.
        Reset();
        throw;
    }
}

std::vector<std::uint8_t> CAbfFile::ReadStart(std::uint64_t fileLength, std::size_t count, const char* what)
{
    // Compared first so that a short file is reported as truncated, with both lengths, and not as
    // a failed read.
    if (fileLength < count)
        Truncated(what, count, fileLength);
    std::vector<std::uint8_t> bytes(count);
    ReadBytes(0, bytes.data(), count);
    return bytes;
}

// Returns the number of bytes that arrived, which may be fewer than asked for at the end of the
// file. ReadSamples needs this for reading ahead; ReadBytes is the strict form that throws on a
// short read.
std::size_t CAbfFile::ReadSome(std::uint64_t offset, void* buffer, std::size_t count)
{
    try {
        m_File.Seek(static_cast<std::int64_t>(offset), CFile::begin);
        return m_File.Read(buffer, count);
    } catch (const CFileException& e) {
        throw CAbfException(CAbfException::readError, e.what());
    }
}

void CAbfFile::ReadBytes(std::uint64_t offset, void* buffer, std::size_t count)
{
    try {
        m_File.Seek(static_cast<std::int64_t>(offset), CFile::begin);
        if (m_File.Read(buffer, count) != count)
            throw CAbfException(CAbfException::readError,
                                StrFormat("The ABF file ends before byte %llu.",
                                          static_cast<unsigned long long>(offset + count)));
    } catch (const CFileException& e) {
        throw CAbfException(CAbfException::readError, e.what());
    }
}

// The acquisition values both versions hold: the mode, the interval (per channel), the synch time
// unit, the sweep period and, for integer samples, the ADC's range and resolution.
void CAbfFile::CheckAcquisition(int dataFormat, float adcRange, std::int32_t resolution)
{
    if (m_nMode < 1 || m_nMode > 5)
        Damaged(StrFormat("operation mode %d is unknown.", m_nMode));
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused too. The interval is a divisor in SynchToSamples.
    if (!(m_fIntervalUs > 0.0f) || !std::isfinite(m_fIntervalUs))
        Damaged("its sample interval is not a positive number.");
    // A bad time unit does not stop the file from opening: 0 makes synch times count as samples of
    // all channels.
    if (!std::isfinite(m_fSynchTimeUnit) || m_fSynchTimeUnit < 0.0f)
        m_fSynchTimeUnit = 0.0f;
    // With 0 GetEpisodeStartTime does not use the sweep period.
    if (!std::isfinite(m_fEpisodeStartToStart))
        m_fEpisodeStartToStart = 0.0f;
    // Float samples are stored in physical units and need no scaling, so the ADC values matter for
    // format 0 alone. There the resolution is a divisor in SetScaling.
    if (dataFormat == 0 && (!(adcRange > 0.0f) || !std::isfinite(adcRange) || resolution <= 0))
        Damaged("its ADC range or resolution is not positive.");
}

// ---------------------------------------------------------------------------------------------------
// ABF 1.x: one header of 2,048 bytes (6,144 from version 1.6) with fixed fields.

void CAbfFile::ParseAbf1(std::uint64_t fileLength)
{
    // The short header is read first because the version that decides the header's length is
    // inside it.
    std::vector<std::uint8_t> bytes = ReadStart(fileLength, kAbf1ShortHeader, "header");
    CFields h(bytes, "header");

    m_nMajor = 1;
    m_fVersion = h.F32(4);
    if (!std::isfinite(m_fVersion) || m_fVersion <= 0.0f || m_fVersion >= 2.0f)
        Damaged(StrFormat("version %g is no ABF 1 version.", double(m_fVersion)));
    // The tolerance admits a stored version that lies a rounding error below 1.6, such as 1.59999.
    const bool longHeader = m_fVersion >= 1.6f - 1e-4f;
    // Replaces the contents of the vector h refers to, so the reads below see the long header
    // through the same object.
    if (longHeader)
        bytes = ReadStart(fileLength, kAbf1LongHeader, "header");

    m_nMode = h.I16(8);
    const std::int32_t acqLength = h.I32(10);
    const std::int16_t ignored = h.I16(14);
    const std::int32_t actualEpisodes = h.I32(16);
    const std::int32_t date = h.I32(20);
    const std::int32_t seconds = h.I32(24);
    const std::int32_t dataBlock = h.I32(40);
    const std::int32_t tagBlock = h.I32(44);
    const std::int32_t tags = h.I32(48);
    const std::int32_t synchBlock = h.I32(92);
    const std::int32_t synchEntries = h.I32(96);
    const std::int16_t dataFormat = h.I16(100);
    const std::int16_t channels = h.I16(120);
    const float aggregateInterval = h.F32(122);   // between successive samples of all channels
    m_fSynchTimeUnit = h.F32(130);
    m_nSamplesPerEpisode = h.I32(138);
    m_nPreTrigger = h.I32(142);
    m_fEpisodeStartToStart = h.F32(178);
    const float adcRange = h.F32(244);
    const std::int32_t resolution = h.I32(252);
    const std::int16_t milliseconds = h.I16(366);

    // Checked before the count multiplies the interval, bounds the loop over the sampling sequence
    // and divides the totals.
    if (channels < 1 || channels > kMaxChannels)
        Damaged(StrFormat("it names %d channels; an ABF file holds 1 to %d.", channels, kMaxChannels));
    // The tag and synch array positions are not tested here: a negative tag block is taken as 0
    // and a synch block that is not positive is skipped, both further down.
    if (acqLength < 0 || ignored < 0 || actualEpisodes < 0 || dataBlock < 0 || tags < 0 || synchEntries < 0)
        Damaged("a count or position in its header is negative.");
    if (dataFormat != 0 && dataFormat != 1)
        Damaged(StrFormat("sample format %d is unknown.", dataFormat));
    // Turns the interval between successive values into that of one channel: 4 channels at 25 us
    // give 100 us.
    m_fIntervalUs = aggregateInterval * float(channels);
    CheckAcquisition(dataFormat, adcRange, resolution);
    m_uStartDate = date < 0 ? 0u : unsigned(date);
    // Two-digit years below 80 fall in the 2000s, the others in the 1900s: 40315 has year 4 and
    // becomes 20040315, while 991231 becomes 19991231. A date of 0 stays 0.
    if (m_uStartDate > 0 && m_uStartDate < 1000000)   // yymmdd of early files
        m_uStartDate += m_uStartDate / 10000 < 80 ? 20000000u : 19000000u;
    // Negative seconds count as 0 and the milliseconds are held to 0..999, so they cannot carry
    // into the seconds.
    m_uStartTimeMs = unsigned(std::max(0, seconds)) * 1000u + unsigned(std::clamp<int>(milliseconds, 0, 999));

    // Per-channel arrays are indexed by the physical ADC number of each acquired channel.
    const bool extendedTelegraphs = longHeader && m_fVersion >= 1.8f - 1e-4f;
    for (int i = 0; i < channels; ++i) {
        CAbfChannel ch;
        ch.m_nPhysical = h.I16(410 + 2 * std::size_t(i));
        // The number is used as an index into the fixed header arrays below, so it must be in
        // range before any of them is read. ADC 3, for example, has its name at 442 + 30 = 472 and
        // its units at 602 + 24 = 626.
        if (ch.m_nPhysical < 0 || ch.m_nPhysical >= kMaxChannels)
            Damaged(StrFormat("its sampling sequence names ADC %d.", ch.m_nPhysical));
        const std::size_t p = std::size_t(ch.m_nPhysical);
        ch.m_Name = h.Text(442 + 10 * p, 10);
        ch.m_Units = h.Text(602 + 8 * p, 8);
        float telegraph = 1.0f;
        if (extendedTelegraphs) {
            // These per-ADC flags and gains lie beyond the first 2,048 bytes, so they exist in a
            // long header alone. Where the flag is 0 the stored gain is ignored and 1 is used.
            if (h.I16(4512 + 2 * p) != 0)
                telegraph = h.F32(4576 + 4 * p);
        } else if (h.I16(262) != 0 && h.I16(264) == ch.m_nPhysical) {
            telegraph = h.F32(268);   // the single auto-sampled channel of early versions
        }
        if (dataFormat == 0)
            SetScaling(ch, adcRange, resolution, h.F32(922 + 4 * p), h.F32(730 + 4 * p), h.F32(1050 + 4 * p),
                       telegraph, h.F32(986 + 4 * p), h.F32(1114 + 4 * p));
        m_Channels.push_back(std::move(ch));
    }

    // Offset 5154 is outside a short header and reading it there would throw, hence the test. A
    // long header whose comment is blank after trimming falls back on the shorter field.
    m_Comment = longHeader ? h.Text(5154, 128) : std::string();
    if (m_Comment.empty())
        m_Comment = h.Text(310, 56);

    m_nSampleBytes = dataFormat == 0 ? 2 : 4;
    // The samples to ignore are counted in values, so they are multiplied by the sample size:
    // block 12 with 10 ignored 16-bit values gives 12 * 512 + 20 = 6164.
    m_DataOffset = std::uint64_t(dataBlock) * kBlock + std::uint64_t(ignored) * std::uint64_t(m_nSampleBytes);
    CheckExtent("data", m_DataOffset, std::uint64_t(acqLength), std::uint64_t(m_nSampleBytes), fileLength);
    m_nTotal = acqLength;   // values of all channels; SetUpEpisodes turns it into samples per channel

    // The header's count for now; SetUpEpisodes checks it and replaces it with the final one.
    m_uEpisodes = unsigned(actualEpisodes);
    m_TagOffset = std::uint64_t(std::max(0, tagBlock)) * kBlock;
    m_TagStride = 64;
    m_nTags = tags;

    // Comes last because ReadSynchArray needs the mode and the number of channels. A record is two
    // 32-bit integers, hence the stride of 8.
    if (synchEntries > 0 && synchBlock > 0)
        ReadSynchArray(std::uint64_t(synchBlock) * kBlock, synchEntries, 8, fileLength);
}

// ---------------------------------------------------------------------------------------------------
// ABF 2.x: a 512-byte file information block that locates sections of records; texts sit in a
// strings section and are referred to by index.

void CAbfFile::ParseAbf2(std::uint64_t fileLength)
{
    const std::vector<std::uint8_t> info = ReadStart(fileLength, kAbf2Info, "file information block");
    CFields f(info, "file information block");

    m_nMajor = 2;
    // The lowest part of the version comes first in the file: bytes 0, 0, 6, 2 mean 2.6.
    const std::uint8_t* v = info.data() + 4;   // build, bug fix, minor, major
    if (v[3] != 2)
        Damaged(StrFormat("major version %d is no ABF 2 version.", int(v[3])));
    m_fVersion = float(v[3] + v[2] / 10.0 + v[1] / 100.0 + v[0] / 1000.0);
    const std::uint32_t actualEpisodes = f.U32(12);
    m_uStartDate = f.U32(16);
    m_uStartTimeMs = f.U32(20);
    const std::int16_t dataFormat = f.I16(30);
    if (dataFormat != 0 && dataFormat != 1)
        Damaged(StrFormat("sample format %d is unknown.", dataFormat));
    m_nSampleBytes = dataFormat == 0 ? 2 : 4;

    // The offset is already in bytes. The size is that of one record, except for the strings
    // section, which is read as a single block of that size.
    struct Section {
        std::uint64_t offset;
        std::uint64_t bytes;
        std::int64_t entries;
    };
    auto section = [&](int index, const char* name) {
        // The table starts at byte 76 with 16 bytes a section: a 32-bit block number, a 32-bit
        // record size and a 64-bit count. The data section, index 10, is therefore described at
        // 236.
        const std::size_t at = 76 + 16 * std::size_t(index);
        Section s{std::uint64_t(f.U32(at)) * kBlock, f.U32(at + 4), f.I64(at + 8)};
        if (s.entries < 0)
            Damaged(StrFormat("its %s section has %lld entries.", name, static_cast<long long>(s.entries)));
        return s;
    };
    auto readRecords = [&](const Section& s, std::uint64_t minBytes, const char* name) {
        // The lower limit ensures that the highest field used lies within each record, not in its
        // neighbour: 132 + 4 = 136 for the protocol and 78 + 4 = 82 for an ADC. The upper one
        // bounds the allocation below.
        if (s.bytes < minBytes || s.bytes > kMaxEntryBytes)
            Damaged(StrFormat("its %s records are %llu bytes long.", name, static_cast<unsigned long long>(s.bytes)));
        CheckExtent(name, s.offset, std::uint64_t(s.entries), s.bytes, fileLength);
        std::vector<std::uint8_t> bytes(std::size_t(s.bytes * std::uint64_t(s.entries)));
        ReadBytes(s.offset, bytes.data(), bytes.size());
        return bytes;
    };

    const Section protocolSection = section(0, "protocol");
    const Section adcSection = section(1, "ADC");
    const Section stringsSection = section(9, "strings");
    const Section dataSection = section(10, "data");
    const Section tagSection = section(11, "tag");
    const Section synchSection = section(15, "synch array");

    // The sections are worked through in order of need: the protocol gives the range and
    // resolution for scaling, and the strings must be split before the ADC records refer to them
    // by number.
    if (protocolSection.entries < 1)
        Damaged("it has no protocol section.");
    // The entry count is replaced by 1, so just the first protocol record is read.
    const std::vector<std::uint8_t> protocolBytes =
        readRecords(Section{protocolSection.offset, protocolSection.bytes, 1}, 136, "protocol");
    CFields p(protocolBytes, "protocol section");
    m_nMode = p.I16(0);
    m_fIntervalUs = p.F32(2);
    m_fSynchTimeUnit = p.F32(14);
    m_nSamplesPerEpisode = p.I32(22);
    m_nPreTrigger = p.I32(26);
    m_fEpisodeStartToStart = p.F32(62);
    const float adcRange = p.F32(110);
    const std::int32_t resolution = p.I32(118);
    const std::int32_t commentIndex = p.I32(132);
    CheckAcquisition(dataFormat, adcRange, resolution);

    // Strings: a 44-byte header, then zero-terminated texts numbered from 1.
    std::vector<std::string> strings;
    if (stringsSection.bytes > 0 && stringsSection.entries > 0) {
        if (stringsSection.bytes > kMaxStringsBytes)
            Damaged(StrFormat("its strings section claims %llu bytes.",
                              static_cast<unsigned long long>(stringsSection.bytes)));
        CheckExtent("strings section", stringsSection.offset, 1, stringsSection.bytes, fileLength);
        std::vector<char> text(stringsSection.bytes);
        ReadBytes(stringsSection.offset, text.data(), text.size());
        // The minimum keeps the start inside the buffer when the section is shorter than its own
        // header; the loop then finds no texts.
        std::size_t pos = std::min<std::size_t>(44, text.size());
        while (pos < text.size()) {
            const auto end = std::find(text.begin() + std::ptrdiff_t(pos), text.end(), '\0');
            // Empty texts are stored as well; leaving them out would shift the numbers of those
            // that follow.
            strings.push_back(CFields::TrimmedText(std::string(text.begin() + std::ptrdiff_t(pos), end)));
            // Steps over the terminating zero. A last text without one ends at the end of the
            // buffer, which puts pos beyond the size and stops the loop.
            pos = std::size_t(end - text.begin()) + 1;
        }
    }
    auto stringAt = [&](std::int32_t index) {
        // An index of 0, a negative one or one past the last text gives an empty string, so a bad
        // reference costs a name or unit but not the recording.
        return index >= 1 && std::size_t(index) <= strings.size() ? strings[std::size_t(index) - 1] : std::string();
    };
    m_Comment = stringAt(commentIndex);

    if (adcSection.entries < 1 || adcSection.entries > kMaxChannels)
        Damaged(StrFormat("it names %lld channels; an ABF file holds 1 to %d.",
                          static_cast<long long>(adcSection.entries), kMaxChannels));
    const std::vector<std::uint8_t> adcBytes = readRecords(adcSection, 82, "ADC");
    CFields adc(adcBytes, "ADC section");
    for (std::int64_t i = 0; i < adcSection.entries; ++i) {
        // The records stand in channel order, so fields are addressed by the record's place and
        // not, as in ABF 1, by the physical ADC number. The step is the record size from the file,
        // which may exceed the 82 bytes used.
        const std::size_t o = std::size_t(i) * std::size_t(adcSection.bytes);
        CAbfChannel ch;
        ch.m_nPhysical = adc.I16(o);
        if (ch.m_nPhysical < 0 || ch.m_nPhysical >= kMaxChannels)
            Damaged(StrFormat("its channel %lld is ADC %d.", static_cast<long long>(i), ch.m_nPhysical));
        ch.m_Name = stringAt(adc.I32(o + 74));
        ch.m_Units = stringAt(adc.I32(o + 78));
        // The gain counts if the telegraph flag of the record is set; otherwise it is taken as 1.
        const float telegraph = adc.I16(o + 2) != 0 ? adc.F32(o + 6) : 1.0f;
        if (dataFormat == 0)
            SetScaling(ch, adcRange, resolution, adc.F32(o + 40), adc.F32(o + 28), adc.F32(o + 48), telegraph,
                       adc.F32(o + 44), adc.F32(o + 52));
        m_Channels.push_back(std::move(ch));
    }

    // An empty data section may give any record size, since nothing is read with it.
    if (dataSection.entries > 0 && dataSection.bytes != std::uint64_t(m_nSampleBytes))
        Damaged(StrFormat("its samples are %llu bytes long, not %d.",
                          static_cast<unsigned long long>(dataSection.bytes), m_nSampleBytes));
    m_DataOffset = dataSection.offset;
    CheckExtent("data", m_DataOffset, std::uint64_t(dataSection.entries), std::uint64_t(m_nSampleBytes), fileLength);
    m_nTotal = dataSection.entries;

    // Tags are checked when they are read, so that a damaged tag section does not hide the data.
    if (tagSection.entries > 0) {
        // ReadTags takes fields up to byte 62 of a record, so a shorter one would run into the
        // next.
        if (tagSection.bytes < 64)
            Damaged(StrFormat("its tag records are %llu bytes long.", static_cast<unsigned long long>(tagSection.bytes)));
        m_TagOffset = tagSection.offset;
        m_TagStride = tagSection.bytes;
        // The file's count is 64-bit and m_nTags an int, so it is capped instead of being cut to
        // its low bits.
        m_nTags = int(std::min<std::int64_t>(tagSection.entries, std::numeric_limits<int>::max()));
    }

    // Must follow the ADC section, because sweep lengths are divided by the number of channels.
    if (synchSection.entries > 0) {
        if (synchSection.bytes < 8)
            Damaged(StrFormat("its synch array records are %llu bytes long.",
                              static_cast<unsigned long long>(synchSection.bytes)));
        ReadSynchArray(synchSection.offset, synchSection.entries, synchSection.bytes, fileLength);
    }
    m_uEpisodes = actualEpisodes;
}

// The synch array: per episode its start (synch time units, or samples of all channels when the unit
// is 0) and its length in samples of all channels. A variable-length recording cannot be read
// without it; for the other modes it only gives start times, so one outside the file is ignored.
void CAbfFile::ReadSynchArray(std::uint64_t offset, std::int64_t entries, std::uint64_t stride,
                              std::uint64_t fileLength)
{
    const bool needed = m_nMode == variableLengthEvents;
    if (!needed) {
        // The stride is tested before it divides. Once the count is known to be at most fileLength
        // / stride, the product in the last test cannot wrap.
        if (stride == 0 || std::uint64_t(entries) > fileLength / stride || offset + std::uint64_t(entries) * stride > fileLength) {
            // The samples are still read; the user is told the start times are gone.
            const unsigned __int128 end = (unsigned __int128)offset + (unsigned __int128)std::uint64_t(entries) * stride;
            // An ABF 2 entry count is 64-bit, so the end is computed in 128 bits and capped for
            // the message, which would otherwise show a wrapped number.
            m_DamageNote = StrFormat("The ABF file is damaged: its synch array of %lld sweeps ends at byte %llu but the "
                                     "file holds only %llu bytes, so the sweep start times are lost.",
                                     static_cast<long long>(entries),
                                     static_cast<unsigned long long>(std::uint64_t(std::min<unsigned __int128>(end, std::numeric_limits<std::uint64_t>::max()))),
                                     static_cast<unsigned long long>(fileLength));
            // m_SynchStart stays empty, which sends GetEpisodeStartTime to its other sources.
            return;
        }
    } else {
        CheckExtent("synch array", offset, std::uint64_t(entries), stride, fileLength);
    }
    std::vector<std::uint8_t> bytes(std::size_t(std::uint64_t(entries) * stride));
    ReadBytes(offset, bytes.data(), bytes.size());
    const int channels = GetNumChannels();
    m_SynchStart.resize(std::size_t(entries));
    // Holds the first sample of each sweep plus the end of the last, so entries + 1 values; a
    // sweep's length is the difference of two neighbours.
    if (needed)
        m_EpisodeFirst.assign(1, 0);
    for (std::int64_t i = 0; i < entries; ++i) {
        std::int32_t start, length;
        // The first 8 bytes of a record are used, whatever the stride.
        std::memcpy(&start, bytes.data() + std::size_t(i) * stride, 4);
        std::memcpy(&length, bytes.data() + std::size_t(i) * stride + 4, 4);
        m_SynchStart[std::size_t(i)] = start;
        if (needed) {
            // A sweep must hold whole frames, one value per channel, and at least one of them;
            // m_EpisodeFirst therefore rises strictly.
            if (length <= 0 || length % channels != 0)
                Damaged(StrFormat("sweep %lld of its synch array is %d samples long.", static_cast<long long>(i + 1), length));
            // Converts to samples per channel while summing: with 2 channels, lengths of 2000 and
            // 3000 give 0, 1000, 2500.
            m_EpisodeFirst.push_back(m_EpisodeFirst.back() + length / channels);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Episodes

void CAbfFile::SetUpEpisodes(std::int64_t totalValues, unsigned chunkSamples)
{
    const std::int64_t channels = GetNumChannels();
    // From here on m_nTotal counts samples per channel. Values left over from an incomplete last
    // frame are dropped.
    m_nTotal = totalValues / channels;
    const std::uint32_t headerEpisodes = m_uEpisodes;   // as the header counts them
    m_uEpisodes = 0;

    switch (m_nMode) {
    case gapFree: {
        // Chunks are cut by length and have no relation to the file's synch array; their start
        // times follow from the sample position instead.
        m_SynchStart.clear();
        m_uChunk = chunkSamples;
        m_uEpisodeLength = chunkSamples;
        // Rounds up so that a shorter last chunk counts: 10,500 samples in chunks of 4,000 give
        // 14,499 / 4,000 = 3 episodes.
        const std::int64_t n = (m_nTotal + chunkSamples - 1) / chunkSamples;
        if (n > std::numeric_limits<std::int32_t>::max())
            throw CAbfException(CAbfException::unsupported, "The ABF recording is too long to be cut into episodes.");
        m_uEpisodes = unsigned(n);
        break;
    }
    case variableLengthEvents: {
        // A single element is just the leading 0, so there are no sweeps.
        if (m_EpisodeFirst.size() < 2)
            Damaged("its variable-length sweeps have no synch array.");
        if (m_EpisodeFirst.back() > m_nTotal)
            Damaged(StrFormat("its sweeps hold %lld samples per channel but the data only %lld.",
                              static_cast<long long>(m_EpisodeFirst.back()), static_cast<long long>(m_nTotal)));
        // Data after the last sweep belongs to no episode and is put out of reach of ReadSamples.
        m_nTotal = m_EpisodeFirst.back();
        m_uEpisodes = unsigned(m_EpisodeFirst.size() - 1);
        std::int64_t longest = 0;
        for (std::size_t e = 1; e < m_EpisodeFirst.size(); ++e)
            longest = std::max(longest, m_EpisodeFirst[e] - m_EpisodeFirst[e - 1]);
        if (longest > std::numeric_limits<std::int32_t>::max())
            Damaged("one of its sweeps is too long.");
        // The chunk is the longest sweep. m_uEpisodeLength stays 0 in this mode, since lengths
        // come from m_EpisodeFirst.
        m_uChunk = unsigned(longest);
        break;
    }
    default: {   // fixed-length sweeps
        // The header counts a sweep's values over all channels: 20,000 values in 4 channels are
        // 5,000 samples each. A zero length would also be a divisor below.
        if (m_nSamplesPerEpisode <= 0 || m_nSamplesPerEpisode % channels != 0)
            Damaged(StrFormat("its sweeps are %lld samples long for %lld channels.",
                              static_cast<long long>(m_nSamplesPerEpisode), static_cast<long long>(channels)));
        m_uEpisodeLength = unsigned(m_nSamplesPerEpisode / channels);
        m_uChunk = m_uEpisodeLength;
        const std::int64_t inData = m_nTotal / m_uEpisodeLength;
        // A header count of 0 is replaced by the number of complete sweeps in the data.
        const std::int64_t episodes = headerEpisodes != 0 ? std::int64_t(headerEpisodes) : inData;
        // More sweeps than the data holds is an error; fewer are accepted, and the total is then
        // cut to them.
        if (episodes > inData)
            Damaged(StrFormat("it announces %lld sweeps of %u samples but holds data for %lld.",
                              static_cast<long long>(episodes), m_uEpisodeLength, static_cast<long long>(inData)));
        m_uEpisodes = unsigned(episodes);
        m_nTotal = episodes * m_uEpisodeLength;
        break;
    }
    }
    // GetEpisodeStartTime indexes this array by episode without a further check, so it must be
    // empty or match the episode count exactly.
    if (!m_SynchStart.empty() && m_SynchStart.size() != m_uEpisodes)
        m_SynchStart.clear();   // start times that do not match the sweeps are not used
}

void CAbfFile::CheckEpisode(unsigned episode) const
{
    // Episodes are numbered from 1, channels and samples from 0.
    if (episode < 1 || episode > m_uEpisodes)
        throw CAbfException(CAbfException::badArgument,
                            StrFormat("Episode %u does not exist; the file has %u.", episode, m_uEpisodes));
}

unsigned CAbfFile::GetEpisodeLength(unsigned episode) const
{
    CheckEpisode(episode);
    if (m_nMode == variableLengthEvents)
        return unsigned(m_EpisodeFirst[episode] - m_EpisodeFirst[episode - 1]);
    const std::int64_t first = GetEpisodeFirstSample(episode);
    // Shortens the last gap-free chunk: with 10,500 samples in chunks of 4,000, episode 3 starts
    // at 8,000 and has 2,500. Fixed sweeps fill the total exactly and keep their full length.
    return unsigned(std::min<std::int64_t>(m_uEpisodeLength, m_nTotal - first));
}

std::int64_t CAbfFile::GetEpisodeFirstSample(unsigned episode) const
{
    CheckEpisode(episode);
    if (m_nMode == variableLengthEvents)
        return m_EpisodeFirst[episode - 1];
    // Widened before multiplying, since the position in a long recording can exceed 32 bits.
    return std::int64_t(episode - 1) * m_uEpisodeLength;
}

std::int64_t CAbfFile::SynchToSamples(double synchTime) const
{
    // The result counts samples of all channels, not of one. At 100 us per channel and 4 channels
    // the values are 25 us apart, so a synch time of 1000 in units of 5 us is 5000 / 25 = 200.
    // With a unit of 0 the time is such a count already and is just rounded.
    const double aggregateUs = double(m_fIntervalUs) / GetNumChannels();
    return m_fSynchTimeUnit > 0.0f ? std::llround(synchTime * m_fSynchTimeUnit / aggregateUs)
                                   : std::llround(synchTime);
}

bool CAbfFile::GetEpisodeStartTime(unsigned episode, double& ms) const
{
    CheckEpisode(episode);
    const double aggregateUs = double(m_fIntervalUs) / GetNumChannels();
    // The recorded start times are preferred; the sweep period further down is used when there are
    // none.
    if (!m_SynchStart.empty()) {
        const double start = m_SynchStart[episode - 1];
        // Both branches give microseconds, then divided into milliseconds: with a unit of 0, a
        // start of 8000 at 25 us is 200 ms.
        ms = (m_fSynchTimeUnit > 0.0f ? start * m_fSynchTimeUnit : start * aggregateUs) / 1000.0;
        return true;
    }
    if (m_nMode == gapFree) {
        // Uses the per-channel interval because the position counts samples per channel: sample
        // 4000 at 100 us is 400 ms.
        ms = double(GetEpisodeFirstSample(episode)) * m_fIntervalUs / 1000.0;
        return true;
    }
    if (m_fEpisodeStartToStart > 0.0f) {
        // The period is in seconds: at 2 s, sweep 3 starts at 2 * 2 * 1000 = 4000 ms.
        ms = double(episode - 1) * m_fEpisodeStartToStart * 1000.0;
        return true;
    }
    // Reached when neither a synch array nor a sweep period is known; ms is left as the caller set
    // it.
    return false;
}

const CAbfChannel& CAbfFile::GetChannel(int index) const
{
    if (index < 0 || index >= GetNumChannels())
        throw CAbfException(CAbfException::badArgument,
                            StrFormat("Channel %d does not exist; the file has %d.", index, GetNumChannels()));
    return m_Channels[std::size_t(index)];
}

// ---------------------------------------------------------------------------------------------------
// Tags

int CAbfFile::GetNumTagsInFile() const
{
    const std::uint64_t length = m_File.GetLength();
    // These tests also protect the next line from a division by zero and from a negative
    // difference of unsigned numbers.
    if (m_nTags <= 0 || m_TagStride == 0 || m_TagOffset >= length)
        return 0;
    // Counts the records that lie completely in the file, which may be fewer than the header
    // announces: with 200 bytes after the offset and records of 64 bytes it is 3. A caller can use
    // it to keep ReadTags from throwing.
    return int(std::min<std::uint64_t>(std::uint64_t(m_nTags), (length - m_TagOffset) / m_TagStride));
}

std::vector<CAbfTag> CAbfFile::ReadTags(int first, int count)
{
    // Compares with a difference because first + count could overflow an int.
    if (first < 0 || count < 0 || first > m_nTags - count)
        throw CAbfException(CAbfException::badArgument,
                            StrFormat("Tags %d to %d do not exist; the file has %d.", first, first + count - 1, m_nTags));
    std::vector<CAbfTag> tags;
    if (count == 0)
        return tags;
    const std::uint64_t offset = m_TagOffset + std::uint64_t(first) * m_TagStride;
    // The extent of the tags is tested here against the present length of the file, since neither
    // parser does it on opening.
    CheckExtent("tag section", offset, std::uint64_t(count), m_TagStride, m_File.GetLength());
    std::vector<std::uint8_t> bytes(std::size_t(count) * std::size_t(m_TagStride));
    ReadBytes(offset, bytes.data(), bytes.size());
    CFields f(bytes, "tag section");
    tags.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::size_t o = std::size_t(i) * std::size_t(m_TagStride);
        CAbfTag tag;
        // The time is stored as a position in samples of all channels, not of one channel.
        tag.m_Time = SynchToSamples(f.I32(o));
        // The text fills bytes 4 to 59 of the record, directly before the type at 60.
        tag.m_Comment = f.Text(o + 4, 56);
        tag.m_nType = f.I16(o + 60);
        tags.push_back(std::move(tag));
    }
    return tags;
}

// ---------------------------------------------------------------------------------------------------
// Samples. The episodes lie back to back in the data section, so position p of every channel is
// frame p of the data: one read per block, then the frames are spread over the channels.

void CAbfFile::ReadSamples(std::int64_t first, int count, float* const* rows)
{
    if (!IsOpen())
        throw CAbfException(CAbfException::badArgument, "No ABF file is open.");
    // The subtraction avoids an overflow of first + count. A count of 0 passes and reads nothing.
    if (first < 0 || count < 0 || first > m_nTotal - count)
        throw CAbfException(CAbfException::badArgument,
                            StrFormat("Samples %lld to %lld lie outside the recording of %lld samples.",
                                      static_cast<long long>(first), static_cast<long long>(first + count - 1),
                                      static_cast<long long>(m_nTotal)));
    const std::size_t channels = m_Channels.size();
    // A frame is one value of every channel. Three 16-bit channels make 6 bytes, so the buffer
    // takes 174,762 whole frames and its last 4 bytes stay unused.
    const std::size_t frameBytes = channels * std::size_t(m_nSampleBytes);
    std::int64_t done = 0;
    while (done < count) {
        const std::int64_t frame = first + done;
        // One contiguous window of frames is kept between calls; a position outside it, before or
        // after, replaces the whole window.
        if (frame < m_BufferFirst || frame >= m_BufferFirst + m_BufferFrames) {
            // Read ahead as many whole frames as the buffer holds: sequential reads of small
            // blocks then cost one system call per buffer.
            // Only the frames asked for must arrive: a file cut short while open fails no more
            // than the reads that reach past its new end.
            const std::int64_t frames = std::min<std::int64_t>(std::int64_t(kReadBufferBytes / frameBytes), m_nTotal - frame);
            const std::uint64_t offset = m_DataOffset + std::uint64_t(frame) * frameBytes;
            m_BufferFirst = frame;
            // The window is emptied before the read overwrites the buffer. If the read throws or
            // falls short, the next call reads again instead of taking the changed bytes for valid
            // frames.
            m_BufferFrames = 0;
            const std::size_t got = ReadSome(offset, m_Buffer.get(), std::size_t(frames) * frameBytes);
            const std::size_t needed = std::size_t(std::min<std::int64_t>(frames, count - done)) * frameBytes;
            // At least one frame is needed here, so passing this test means the loop moves
            // forward.
            if (got < needed)
                throw CAbfException(CAbfException::readError,
                                    StrFormat("The ABF file ends before byte %llu.",
                                              static_cast<unsigned long long>(offset + needed)));
            // After a short read the window covers the complete frames that arrived; a partial one
            // at the end is left out.
            m_BufferFrames = std::int64_t(got / frameBytes);
        }
        // Limited by the request and by the end of the window; a request that crosses the window's
        // end goes round the loop again.
        const std::size_t n = std::size_t(std::min<std::int64_t>(count - done, m_BufferFirst + m_BufferFrames - frame));
        const std::size_t skip = std::size_t(frame - m_BufferFirst);
        std::array<float*, kMaxChannels> out{};
        // The caller's pointers stay at the start of the rows and the progress is added here. A
        // null row marks a channel that is not wanted and stays null.
        for (std::size_t c = 0; c < channels; ++c)
            out[c] = rows[c] ? rows[c] + done : nullptr;
        if (m_nSampleBytes == 2) {
            // The buffer pointer counts 16-bit values, so the frames to skip are multiplied by the
            // number of channels.
            ScaleInt16Frames(m_Buffer.get() + skip * channels, channels, n, m_Scales.data(), m_Offsets.data(), out.data());
        } else {
            // Float frames are addressed in bytes, because the buffer's 16-bit element type would
            // give the wrong step: 100 frames of 4 channels are 1,600 bytes.
            const auto* raw = reinterpret_cast<const std::uint8_t*>(m_Buffer.get()) + skip * frameBytes;
            for (std::size_t c = 0; c < channels; ++c)
                if (out[c])
                    CopyFloatChannel(raw + 4 * c, channels, n, out[c]);
        }
        done += std::int64_t(n);
    }
}

void CAbfFile::ReadChannelSamples(int channel, std::int64_t first, int count, float* out)
{
    GetChannel(channel);   // checks the index
    // The other rows stay null, so ReadSamples delivers this channel alone, though it still reads
    // whole frames from the file. Reading the channels in turn over the same range can reuse the
    // buffer.
    std::vector<float*> rows(std::size_t(GetNumChannels()), nullptr);
    rows[std::size_t(channel)] = out;
    ReadSamples(first, count, rows.data());
}

unsigned CAbfFile::ReadEpisode(int channel, unsigned episode, float* buffer, unsigned bufferSize)
{
    // A buffer smaller than the episode receives its beginning, without an error; the return value
    // is the number of samples written. A bad episode number throws here, before anything is read.
    const unsigned n = std::min(GetEpisodeLength(episode), bufferSize);
    ReadChannelSamples(channel, GetEpisodeFirstSample(episode), int(n), buffer);
    return n;
}
