#include "formats/SonFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "formats/FormatBytes.h"

namespace {

constexpr std::size_t kFileHeaderSize = 512;
constexpr std::size_t kChanHeaderSize = 140;
constexpr std::size_t kBlockHeaderSize = 20;
constexpr int kMaxSystemId = 9;          // newer files belong to the 64-bit filing system
constexpr int kMaxFileChannels = 451;
constexpr char kCopyright[] = "(C) CED 87";

// Offsets in the file header.
enum : std::size_t {
    fhSystemId = 0, fhCopyright = 2, fhUsPerTime = 20, fhTimePerAdc = 22, fhChannels = 30,
    fhChanSize = 32, fhMaxTime = 40, fhTimeBase = 44, fhTimeDate = 52, fhComments = 112,
};
// Offsets in a channel header.
enum : std::size_t {
    chFirstBlock = 6, chLastBlock = 10, chBlocks = 14, chExtra = 16, chPreTrig = 18, chPhySize = 22,
    chComment = 26, chMaxTime = 98, chLongDivide = 102, chTitle = 108, chIdealRate = 118, chKind = 122,
    chScale = 124, chOffset = 128, chUnits = 132, chDivide = 138, chInitLow = 124,
};

}  // namespace

std::string SonErrorText(int code)
{
    switch (code) {
    case -1: return "Request to use an unknown file";
    case -2: return "File cannot be found";
    case -3: return "Part or all of the path you supplied does not exist";
    case -4: return "Too many files already open";
    case -5: return "File access denied";
    case -6: return "File not open in library";
    case -7: return "Internal memory allocation error in SON library";
    case -8: return "System out of memory";
    case -9: return "Data channel out of allowed range";
    case -10: return "Channel number already in use";
    case -11: return "Channel number not in use";
    case -12: return "Trying to move past end of file";
    case -13: return "Not a SON library file, or from newer version";
    case -14: return "No extra data, or trying to move past extra data";
    case -15: return "Invalid drive";
    case -16: return "SON library has run out of handles";
    case -17: return "SON disk read error";
    case -18: return "SON disk write error";
    case -19: return "SON file is corrupt past header section";
    case -20: return "Trying to move before start of SON file";
    case -21: return "Trying to write to a read-only SON file";
    case -600: return "File already open";
    default: return std::string();
    }
}

CSonFile::CSonFile(const std::string& path)
{
    CFileException error;
    if (!m_File.Open(path, CFile::modeRead | CFile::typeBinary, &error))
        throw CSonError(error.m_cause == CFileException::accessDenied ? kSonNoAccess : kSonNoFile);
    try {
        m_Length = m_File.GetLength();
    } catch (const CFileException&) {
        throw CSonError(kSonReadError);
    }
    ReadHeader();
}

CSonFile::~CSonFile() = default;

void CSonFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count)
{
    if (offset > m_Length || count > m_Length - offset)
        throw CSonError(kSonCorrupt);
    try {
        m_File.Seek(std::int64_t(offset), CFile::begin);
        if (m_File.Read(buffer, count) != count) throw CSonError(kSonReadError, "the file ends early");
    } catch (const CFileException& e) {
        throw CSonError(kSonReadError, e.what());
    }
}

void CSonFile::ReadHeader()
{
    if (m_Length < kFileHeaderSize)
        throw CSonError(kSonNotSon);
    std::uint8_t h[kFileHeaderSize];
    ReadAt(0, h, sizeof h);
    m_SystemId = GetI16LE(h + fhSystemId);
    if (std::memcmp(h + fhCopyright, kCopyright, 10) != 0 || m_SystemId < 1 || m_SystemId > kMaxSystemId)
        throw CSonError(kSonNotSon);
    const int chans = GetI16LE(h + fhChannels);
    // The channel-header area (its size rounded up to whole 512-byte pieces) holds 140 bytes a channel.
    if (chans < 1 || chans > kMaxFileChannels || GetU16LE(h + fhChanSize) < chans * int(kChanHeaderSize))
        throw CSonError(kSonNotSon);
    m_UsPerTime = GetU16LE(h + fhUsPerTime);
    m_TimePerAdc = GetU16LE(h + fhTimePerAdc);
    if (m_UsPerTime < 1 || m_TimePerAdc < 1)
        throw CSonError(kSonCorrupt);
    m_MaxTime = GetI32LE(h + fhMaxTime);
    // The time base exists from version 6; older files count in microseconds.
    m_TimeBase = 1e-6;
    if (m_SystemId >= 6) {
        const double tb = GetF64LE(h + fhTimeBase);
        if (tb > 0.0 && tb < 1.0)
            m_TimeBase = tb;
    }
    std::memcpy(m_TimeDate, h + fhTimeDate, 8);
    for (int i = 0; i < 5; ++i)
        m_Comments[i] = GetCountedString(h + fhComments + 80 * std::size_t(i), 80);

    m_DataStart = kFileHeaderSize + std::uint64_t(chans) * kChanHeaderSize;
    if (m_DataStart > m_Length)
        throw CSonError(kSonCorrupt);
    std::vector<std::uint8_t> headers(std::size_t(chans) * kChanHeaderSize);
    ReadAt(kFileHeaderSize, headers.data(), headers.size());
    m_Chans.resize(std::size_t(chans));
    for (int c = 0; c < chans; ++c)
        ReadChannelHeader(c, headers.data() + std::size_t(c) * kChanHeaderSize);
}

void CSonFile::ReadChannelHeader(int chan, const std::uint8_t* h)
{
    cChan& c = m_Chans[std::size_t(chan)];
    c.m_Kind = h[chKind];
    if (c.m_Kind > kSonRealWave)
        return;   // unknown kinds are reported as they are and never read
    c.m_Title = GetCountedString(h + chTitle, 10);
    c.m_Comment = GetCountedString(h + chComment, 72);
    c.m_IdealRate = GetF32LE(h + chIdealRate);
    c.m_Extra = GetI16LE(h + chExtra);
    c.m_PreTrig = GetI16LE(h + chPreTrig);
    c.m_MaxTime = GetI32LE(h + chMaxTime);
    if (c.m_Extra < 0)
        throw CSonError(kSonCorrupt);
    switch (c.m_Kind) {
    case kSonAdc: case kSonAdcMark: case kSonRealWave: {
        c.m_Scale = GetF32LE(h + chScale);
        c.m_Offset = GetF32LE(h + chOffset);
        c.m_Units = GetCountedString(h + chUnits, 6);
        // Up to version 5 the divide counts ADC conversions; from version 6 it counts ticks.
        const std::int64_t divide = m_SystemId >= 6 ? std::int64_t(GetI32LE(h + chLongDivide))
                                                    : std::int64_t(GetI16LE(h + chDivide)) * m_TimePerAdc;
        if (divide < 1 || divide > std::numeric_limits<std::int32_t>::max())
            throw CSonError(kSonCorrupt);
        c.m_Divide = std::int32_t(divide);
        break;
    }
    case kSonEventBoth:
        c.m_InitLow = h[chInitLow] != 0;
        break;
    default:
        break;
    }
    switch (c.m_Kind) {
    case kSonAdc: c.m_ItemSize = 2; break;
    case kSonRealWave: c.m_ItemSize = 4; break;
    case kSonEventFall: case kSonEventRise: case kSonEventBoth: c.m_ItemSize = 4; break;
    case kSonMarker: c.m_ItemSize = 8; break;
    case kSonAdcMark: case kSonRealMark: case kSonTextMark: c.m_ItemSize = 8 + c.m_Extra; break;
    default: c.m_ItemSize = 0; break;
    }
    if (c.m_Kind == kSonAdcMark && c.m_Extra < 2)
        throw CSonError(kSonCorrupt);
    if (c.m_Kind == kSonChanOff)
        return;
    const int blocks = GetI16LE(h + chBlocks);
    const std::int32_t first = GetI32LE(h + chFirstBlock);
    if (blocks != 0 && first != -1)
        WalkBlocks(chan, first, GetU16LE(h + chPhySize));
    if (c.m_Kind == kSonAdcMark)
        IndexMarks(c);
}

void CSonFile::WalkBlocks(int chan, std::int32_t firstBlock, int physicalSize)
{
    cChan& c = m_Chans[std::size_t(chan)];
    std::unordered_set<std::int64_t> seen;
    std::int64_t offset = firstBlock;
    std::int64_t items = 0;
    const std::int64_t maxBlocks = std::int64_t(m_Length / kBlockHeaderSize);
    while (offset != -1) {
        if (offset < std::int64_t(m_DataStart) || std::uint64_t(offset) + kBlockHeaderSize > m_Length ||
            !seen.insert(offset).second || std::int64_t(c.m_Blocks.size()) >= maxBlocks)
            throw CSonError(kSonCorrupt);
        std::uint8_t b[kBlockHeaderSize];
        ReadAt(std::uint64_t(offset), b, sizeof b);
        cBlock block;
        block.m_Offset = std::uint64_t(offset);
        block.m_Start = GetI32LE(b + 8);
        block.m_End = GetI32LE(b + 12);
        block.m_Items = GetU16LE(b + 18);
        block.m_FirstItem = items;
        // The low byte of the stored channel number is the channel + 1 (the high byte has other uses).
        if ((GetU16LE(b + 16) & 0xFF) != ((chan + 1) & 0xFF))
            throw CSonError(kSonCorrupt);
        const std::uint64_t bytes = std::uint64_t(block.m_Items) * std::uint64_t(c.m_ItemSize);
        if ((physicalSize >= int(kBlockHeaderSize) && bytes + kBlockHeaderSize > std::uint64_t(physicalSize)) ||
            block.m_Offset + kBlockHeaderSize + bytes > m_Length)
            throw CSonError(kSonCorrupt);
        if (block.m_Items > 0) {
            if (block.m_End < block.m_Start || (!c.m_Blocks.empty() && block.m_Start < c.m_Blocks.back().m_End))
                throw CSonError(kSonCorrupt);
            c.m_Blocks.push_back(block);
            items += block.m_Items;
        }
        offset = GetI32LE(b + 4);
    }
    c.m_NumItems = items;
}

void CSonFile::IndexMarks(cChan& c)
{
    c.m_MarkTimes.reserve(std::size_t(c.m_NumItems));
    c.m_MarkOffsets.reserve(std::size_t(c.m_NumItems));
    std::vector<std::uint8_t> data;
    for (const cBlock& b : c.m_Blocks) {
        data.resize(std::size_t(b.m_Items) * std::size_t(c.m_ItemSize));
        ReadAt(b.m_Offset + kBlockHeaderSize, data.data(), data.size());
        for (int i = 0; i < b.m_Items; ++i) {
            const std::size_t at = std::size_t(i) * std::size_t(c.m_ItemSize);
            const std::int32_t t = GetI32LE(data.data() + at);
            if (!c.m_MarkTimes.empty() && t < c.m_MarkTimes.back())
                throw CSonError(kSonCorrupt);
            c.m_MarkTimes.push_back(t);
            c.m_MarkOffsets.push_back(b.m_Offset + kBlockHeaderSize + at);
        }
    }
}

const CSonFile::cChan* CSonFile::Chan(int chan) const
{
    if (chan < 0 || chan >= int(m_Chans.size()))
        return nullptr;
    return &m_Chans[std::size_t(chan)];
}

std::int64_t CSonFile::GetNumItems(int chan) const
{
    const cChan* c = Chan(chan);
    return c ? c->m_NumItems : 0;
}

std::string CSonFile::GetChanUnits(int chan) const
{
    const cChan* c = Chan(chan);
    return c ? c->m_Units : std::string();
}

void CSonFile::GetTimeDate(std::uint8_t out[8]) const
{
    std::memcpy(out, m_TimeDate, 8);
}

std::string CSonFile::GetFileComment(int line) const
{
    return line >= 0 && line < 5 ? m_Comments[line] : std::string();
}

int CSonFile::ChanKind(int chan) const
{
    const cChan* c = Chan(chan);
    return c ? c->m_Kind : kSonBadChannel;
}

std::int32_t CSonFile::ChanMaxTime(int chan) const
{
    const cChan* c = Chan(chan);
    if (!c || c->m_Blocks.empty())
        return -1;
    // The last item's tick; a wavemark ends with its last mark's tick as well.
    return c->m_Blocks.back().m_End;
}

std::int32_t CSonFile::ChanDivide(int chan) const
{
    const cChan* c = Chan(chan);
    return c ? c->m_Divide : 1;
}

void CSonFile::GetIdealLimits(int chan, float& rate, float& low, float& high) const
{
    rate = low = high = 0.0f;
    const cChan* c = Chan(chan);
    if (!c)
        return;
    rate = c->m_IdealRate;
    if (c->m_Kind == kSonAdc || c->m_Kind == kSonAdcMark) {
        // The values that the extreme 16-bit samples stand for.
        low = float(-32768.0f * c->m_Scale / 6553.6f + c->m_Offset);
        high = float(32767.0f * c->m_Scale / 6553.6f + c->m_Offset);
    } else {
        low = -1.0f;
        high = 1.0f;
    }
}

void CSonFile::GetAdcInfo(int chan, float& scale, float& offset, std::string& units) const
{
    const cChan* c = Chan(chan);
    scale = c ? c->m_Scale : 1.0f;
    offset = c ? c->m_Offset : 0.0f;
    units = c ? c->m_Units : std::string();
}

std::string CSonFile::GetChanTitle(int chan) const
{
    const cChan* c = Chan(chan);
    return c ? c->m_Title : std::string();
}

std::string CSonFile::GetChanComment(int chan) const
{
    const cChan* c = Chan(chan);
    return c ? c->m_Comment : std::string();
}

std::size_t CSonFile::FirstBlockEndingAtOrAfter(const cChan& c, std::int32_t t) const
{
    const auto it = std::lower_bound(c.m_Blocks.begin(), c.m_Blocks.end(), t,
                                     [](const cBlock& b, std::int32_t v) { return b.m_End < v; });
    return std::size_t(it - c.m_Blocks.begin());
}

const std::uint8_t* CSonFile::BlockItems(int chan, std::size_t b)
{
    if (m_CachedChan != chan || m_CachedBlock != b) {
        const cChan& c = m_Chans[std::size_t(chan)];
        const cBlock& block = c.m_Blocks[b];
        m_CachedChan = -1;
        m_CachedItems.resize(std::size_t(block.m_Items) * std::size_t(c.m_ItemSize));
        ReadAt(block.m_Offset + kBlockHeaderSize, m_CachedItems.data(), m_CachedItems.size());
        m_CachedChan = chan;
        m_CachedBlock = b;
    }
    return m_CachedItems.data();
}

int CSonFile::GetAdcData(int chan, std::int16_t* buffer, int max, std::int32_t start, std::int32_t end,
                         std::int32_t* first)
{
    const cChan* pc = Chan(chan);
    if (!pc || max <= 0 || end < start || (pc->m_Kind != kSonAdc && pc->m_Kind != kSonAdcMark))
        return 0;
    const cChan& c = *pc;
    const std::int64_t d = c.m_Divide;
    int count = 0;
    std::int64_t next = 0;   // tick the next sample must have to continue the run
    std::uint8_t raw[2 * 4096];

    // Copies samples i0.. of a run of n samples starting at tick t0 whose samples sit at byteOffset.
    auto copyRun = [&](std::uint64_t byteOffset, std::int64_t t0, std::int64_t n, std::int64_t i0) {
        const std::int64_t lastAllowed = (std::int64_t(end) - t0) / d;   // index of the last sample <= end
        std::int64_t i = i0;
        const std::int64_t stop = std::min(n - 1, lastAllowed);
        if (count == 0)
            *first = std::int32_t(t0 + i0 * d);
        while (i <= stop && count < max) {
            const std::int64_t chunk = std::min<std::int64_t>({stop - i + 1, max - count, 4096});
            ReadAt(byteOffset + std::uint64_t(i) * 2, raw, std::size_t(chunk) * 2);
            for (std::int64_t k = 0; k < chunk; ++k)
                buffer[count++] = GetI16LE(raw + 2 * k);
            i += chunk;
        }
        next = t0 + i * d;
        return i == n;   // the whole run was taken: the next one may continue it
    };
    auto firstIndex = [&](std::int64_t t0) {
        return std::int64_t(start) <= t0 ? std::int64_t(0) : (std::int64_t(start) - t0 + d - 1) / d;
    };

    if (c.m_Kind == kSonAdc) {
        for (std::size_t b = FirstBlockEndingAtOrAfter(c, start); b < c.m_Blocks.size() && count < max; ++b) {
            const cBlock& block = c.m_Blocks[b];
            const std::int64_t t0 = block.m_Start;
            if (count > 0 && t0 != next)
                break;   // not contiguous with what was read
            const std::int64_t i0 = count > 0 ? 0 : firstIndex(t0);
            if (i0 >= block.m_Items)
                continue;
            if (t0 + i0 * d > end)
                break;
            if (!copyRun(block.m_Offset + kBlockHeaderSize, t0, block.m_Items, i0))
                break;
        }
        return count;
    }

    // Wavemark: each mark is a run of points samples from its tick (the first trace of the record).
    const std::int64_t points = c.m_Extra / 2;
    const std::int64_t reach = (points - 1) * d;
    auto it = std::lower_bound(c.m_MarkTimes.begin(), c.m_MarkTimes.end(), std::int64_t(start) - reach,
                               [](std::int32_t t, std::int64_t v) { return std::int64_t(t) < v; });
    for (std::size_t m = std::size_t(it - c.m_MarkTimes.begin()); m < c.m_MarkTimes.size() && count < max; ++m) {
        const std::int64_t t0 = c.m_MarkTimes[m];
        if (count > 0 && t0 != next)
            break;
        const std::int64_t i0 = count > 0 ? 0 : firstIndex(t0);
        if (i0 >= points)
            continue;
        if (t0 + i0 * d > end)
            break;
        if (!copyRun(c.m_MarkOffsets[m] + 8, t0, points, i0))
            break;
    }
    return count;
}

template <class Take>
int CSonFile::ReadItems(int chan, int max, std::int32_t start, std::int32_t end, Take take)
{
    const cChan& c = m_Chans[std::size_t(chan)];
    int count = 0;
    for (std::size_t b = FirstBlockEndingAtOrAfter(c, start); b < c.m_Blocks.size() && count < max; ++b) {
        const cBlock& block = c.m_Blocks[b];
        if (block.m_Start > end)
            break;
        const std::uint8_t* items = BlockItems(chan, b);
        for (int i = 0; i < block.m_Items && count < max; ++i) {
            const std::uint8_t* p = items + std::size_t(i) * std::size_t(c.m_ItemSize);
            const std::int32_t t = GetI32LE(p);
            if (t < start)
                continue;
            if (t > end)
                return count;
            take(p, block.m_FirstItem + i);
            ++count;
        }
    }
    return count;
}

int CSonFile::GetEventData(int chan, std::int32_t* buffer, int max, std::int32_t start, std::int32_t end,
                           bool* levelHigh)
{
    const cChan* c = Chan(chan);
    if (levelHigh)
        *levelHigh = false;
    if (!c || max <= 0 || c->m_Kind < kSonEventFall || c->m_Kind > kSonEventBoth)
        return 0;
    std::int64_t firstIndex = -1;
    const int n = ReadItems(chan, max, start, end, [&](const std::uint8_t* p, std::int64_t index) {
        if (firstIndex < 0)
            firstIndex = index;
        *buffer++ = GetI32LE(p);
    });
    // Each transition toggles the level: the level before the first one returned follows from the
    // initial level and the number of transitions before it.
    if (levelHigh && c->m_Kind == kSonEventBoth && n > 0)
        *levelHigh = (!c->m_InitLow) != ((firstIndex & 1) != 0);
    return n;
}

int CSonFile::GetMarkData(int chan, cSonMarker* buffer, int max, std::int32_t start, std::int32_t end)
{
    const cChan* c = Chan(chan);
    if (!c || max <= 0 || !IsMarkerKind(c->m_Kind))
        return 0;
    return ReadItems(chan, max, start, end, [&](const std::uint8_t* p, std::int64_t) {
        buffer->m_Time = GetI32LE(p);
        std::memcpy(buffer->m_Codes, p + 4, 4);
        ++buffer;
    });
}

void CSonFile::GetExtMarkInfo(int chan, int& points, int& preTrig) const
{
    const cChan* c = Chan(chan);
    points = c && c->m_Kind == kSonAdcMark ? c->m_Extra / 2 : 0;
    preTrig = c ? c->m_PreTrig : 0;
}

int CSonFile::ItemSize(int chan) const
{
    const cChan* c = Chan(chan);
    return c && IsMarkerKind(c->m_Kind) ? c->m_ItemSize : 0;
}

int CSonFile::GetExtMarkData(int chan, std::uint8_t* buffer, int max, std::int32_t start, std::int32_t end)
{
    const cChan* c = Chan(chan);
    if (!c || max <= 0 || !IsMarkerKind(c->m_Kind))
        return 0;
    const std::size_t size = std::size_t(c->m_ItemSize);
    return ReadItems(chan, max, start, end, [&](const std::uint8_t* p, std::int64_t) {
        std::memcpy(buffer, p, size);
        buffer += size;
    });
}
