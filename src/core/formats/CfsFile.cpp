/*
 * Reads a CFS file that stays open read-only and answers queries about its channels, variables,
 * sections and samples. The constructor parses the headers once and throws CCfsError when they do
 * not fit the file, so the later queries index tables already checked against its length; only
 * sample data is read from disk again. Those queries do not throw CCfsError: they record an error,
 * which the caller collects with FileError. Channels and variables count from 0, sections from 1.
 */
#include "formats/CfsFile.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "formats/FormatBytes.h"

namespace {

// Sizes in bytes of the records as they lie in the file. Parse steps through its buffers with
// them, so they must match the field offsets it uses: a channel record is 22 + 10 + 10 bytes of
// strings, two single bytes and two 16-bit values, 48 in all.
constexpr std::size_t kFixedHeader = 178;
constexpr std::size_t kChanRecord = 48;
constexpr std::size_t kVarRecord = 36;
constexpr std::size_t kSectionFixed = 30;
constexpr std::size_t kSectionChan = 24;
constexpr int kMaxChannels = 100;
constexpr int kMaxVars = 100;
constexpr char kMarker[] = "CEDFILE";

}  // namespace

// Bytes one value takes, or 0 for an unknown code, which Parse and ReadVarDescs refuse. For
// kCfsLstr the 1 is only the least size; the real one comes from the variable's description.
int CCfsFile::TypeSize(int type)
{
    switch (type) {
    case kCfsInt1: case kCfsWrd1: case kCfsLstr: return 1;
    case kCfsInt2: case kCfsWrd2: return 2;
    case kCfsInt4: case kCfsRl4: return 4;
    case kCfsRl8: return 8;
    default: return 0;
    }
}

// The object exists only if the whole header structure was accepted. The length must be known
// before Parse, since ReadAt checks each request against it.
CCfsFile::CCfsFile(const std::string& path)
{
    if (!m_File.Open(path, CFile::modeRead | CFile::typeBinary))
        Fail(kCfsErrOpen);
    try {
        m_Length = m_File.GetLength();
    } catch (const CFileException&) {
        Fail(kCfsErrOpen);
    }
    Parse();
}

CCfsFile::~CCfsFile() = default;

// Does not return, so the checks in Parse need no exit of their own after calling it.
void CCfsFile::Fail(int code)
{
    throw CCfsError(CfsErrorReport(0, kCfsFnOpenCFSFile, code), kCfsFnOpenCFSFile, code);
}

// Reads exactly count bytes or throws; a short read counts as a failure too. Only a system error
// fills m_ReadFailure, which outlives the exception when GetChanData turns it into a recorded
// error.
void CCfsFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count)
{
    // Written as a subtraction because offset + count could wrap; the first test keeps m_Length -
    // offset from going below zero.
    if (offset > m_Length || count > m_Length - offset)
        throw CCfsError(CfsErrorReport(0, kCfsFnOpenCFSFile, kCfsErrRead), kCfsFnOpenCFSFile, kCfsErrRead);
    try {
        m_File.Seek(std::int64_t(offset), CFile::begin);
        if (m_File.Read(buffer, count) == count)
            return;
    } catch (const CFileException& e) {
        // The library's report, then the system's reason on a line of its own.
        m_ReadFailure = std::string(e.what()) + ".";
        throw CCfsError(CfsErrorReport(0, kCfsFnOpenCFSFile, kCfsErrRead) + "\n" + m_ReadFailure, kCfsFnOpenCFSFile,
                        kCfsErrRead);
    }
    throw CCfsError(CfsErrorReport(0, kCfsFnOpenCFSFile, kCfsErrRead), kCfsFnOpenCFSFile, kCfsErrRead);
}

// Reads count + 1 records from p, so the caller must have that many in its buffer. A value's size
// is the gap to the next offset: offsets 0, 2 and 10 give sizes 2 and 8, the last record serving
// only as the end mark. Each value must hold its type and end within areaSize, which lets
// DecodeValue read without checks of its own.
std::vector<CCfsFile::cVarDesc> CCfsFile::ReadVarDescs(const std::uint8_t* p, int count, int areaSize)
{
    // count descriptions, then one more whose offset is the size of the value area.
    std::vector<cVarDesc> vars(std::size_t(count) + 1);
    for (int i = 0; i <= count; ++i) {
        const std::uint8_t* r = p + std::size_t(i) * kVarRecord;
        cVarDesc& v = vars[std::size_t(i)];
        v.m_Description = GetCountedString(r, 22);
        v.m_Type = GetI16LE(r + 22);
        v.m_Units = GetCountedString(r + 24, 10);
        v.m_Offset = GetI16LE(r + 34);
    }
    for (int i = 0; i < count; ++i) {
        cVarDesc& v = vars[std::size_t(i)];
        v.m_Size = vars[std::size_t(i) + 1].m_Offset - v.m_Offset;
        if (TypeSize(v.m_Type) == 0 || v.m_Offset < 0 || v.m_Size < TypeSize(v.m_Type) ||
            v.m_Offset + v.m_Size > areaSize)
            Fail(kCfsErrRead);
    }
    vars.pop_back();
    return vars;
}

// Works from the fixed header to the descriptions, then the section positions, then each section
// header. Each step checks the sizes that the next one uses for indexing, so the order matters.
void CCfsFile::Parse()
{
    if (m_Length < kFixedHeader)
        Fail(kCfsErrNotCfs);
    std::uint8_t h[kFixedHeader];
    ReadAt(0, h, sizeof h);
    // Seven characters are compared, without the terminating zero of kMarker. The eighth byte is
    // tested separately, so that a CFS file of another version gets its own error.
    if (std::memcmp(h, kMarker, 7) != 0)
        Fail(kCfsErrNotCfs);
    if (h[7] != '"')
        Fail(kCfsErrVersion);
    m_Time = GetZeroEndedString(h + 26, 8);
    m_Date = GetZeroEndedString(h + 34, 8);
    const int chans = GetI16LE(h + 42);
    const int fileVars = GetI16LE(h + 44);
    const int dsVars = GetI16LE(h + 46);
    const int fileHeadSize = GetI16LE(h + 48);
    const int dsHeadSize = GetI16LE(h + 50);
    const std::int32_t lastSection = GetI32LE(h + 52);
    const int sections = GetU16LE(h + 56);
    m_Comment = GetCountedString(h + 60, 74);
    const std::int32_t tablePos = GetI32LE(h + 134);
    // The counts are signed 16-bit values and size the buffers and offsets below, so negative ones
    // must be refused before they are cast to std::size_t.
    if (chans < 0 || chans > kMaxChannels || fileVars < 0 || fileVars > kMaxVars || dsVars < 0 || dsVars > kMaxVars)
        Fail(kCfsErrRead);

    // Channels and variable descriptions.
    const std::size_t descEnd = kFixedHeader + std::size_t(chans) * kChanRecord +
                                std::size_t(fileVars + 1 + dsVars + 1) * kVarRecord;
    if (fileHeadSize < 0 || std::size_t(fileHeadSize) < descEnd || std::uint64_t(fileHeadSize) > m_Length)
        Fail(kCfsErrRead);
    std::vector<std::uint8_t> head(static_cast<std::size_t>(fileHeadSize));
    ReadAt(0, head.data(), head.size());
    for (int c = 0; c < chans; ++c) {
        const std::uint8_t* r = head.data() + kFixedHeader + std::size_t(c) * kChanRecord;
        cChan ch;
        ch.m_Name = GetCountedString(r, 22);
        ch.m_YUnits = GetCountedString(r + 22, 10);
        ch.m_XUnits = GetCountedString(r + 32, 10);
        ch.m_Type = r[42];
        ch.m_Kind = r[43];
        ch.m_Spacing = GetI16LE(r + 44);
        ch.m_Other = GetI16LE(r + 46);
        // A spacing is the distance in bytes from one point to the next. It may exceed the type's
        // size when channels are interleaved, but below 1 the reads would not advance.
        if (TypeSize(ch.m_Type) == 0 || ch.m_Spacing < 1)
            Fail(kCfsErrRead);
        m_Chans.push_back(ch);
    }
    const std::uint8_t* vars = head.data() + kFixedHeader + std::size_t(chans) * kChanRecord;
    // The offset field, at byte 34 of each closing record, gives the size of the value area. The
    // file variables' area must fit in what the header has left after the descriptions.
    const int fileArea = GetI16LE(vars + std::size_t(fileVars) * kVarRecord + 34);
    const int dsArea = GetI16LE(vars + std::size_t(fileVars + 1 + dsVars) * kVarRecord + 34);
    if (fileArea < 0 || std::size_t(fileArea) > std::size_t(fileHeadSize) - descEnd || dsArea < 0)
        Fail(kCfsErrRead);
    m_FileVars = ReadVarDescs(vars, fileVars, fileArea);
    m_DSVars = ReadVarDescs(vars + std::size_t(fileVars + 1) * kVarRecord, dsVars, dsArea);
    m_FileVarArea.assign(head.begin() + long(descEnd), head.begin() + long(descEnd) + fileArea);

    // Positions of the data-section headers: the table, or the chain back from the last section.
    const std::size_t sectionHead = kSectionFixed + std::size_t(chans) * kSectionChan + std::size_t(dsArea);
    if (dsHeadSize < 0 || std::size_t(dsHeadSize) < sectionHead)
        Fail(kCfsErrRead);
    std::vector<std::int64_t> positions(static_cast<std::size_t>(sections));
    // The table lists the positions in section order. Without one, each section header starts with
    // the position of the section before it, so the list is filled from the end; the link in the
    // first section is read but not followed.
    if (tablePos > 0) {
        if (std::uint64_t(tablePos) + 4ull * std::uint64_t(sections) > m_Length)
            Fail(kCfsErrBadPointers);
        std::vector<std::uint8_t> table(4 * std::size_t(sections));
        ReadAt(std::uint64_t(tablePos), table.data(), table.size());
        for (int s = 0; s < sections; ++s)
            positions[std::size_t(s)] = GetI32LE(table.data() + 4 * std::size_t(s));
    } else {
        std::int64_t p = lastSection;
        for (int s = sections - 1; s >= 0; --s) {
            // The lower bound is tested first: it rules out negative positions before the cast to
            // unsigned.
            if (p < fileHeadSize || std::uint64_t(p) + 4 > m_Length)
                Fail(kCfsErrBadPointers);
            positions[std::size_t(s)] = p;
            std::uint8_t b[4];
            ReadAt(std::uint64_t(p), b, 4);
            p = GetI32LE(b);
        }
    }
    // No two sections may share a header. This also catches a chain that loops back on itself,
    // which the fixed number of steps above would otherwise let through as repeated sections.
    std::unordered_set<std::int64_t> seen;
    std::vector<std::uint8_t> sh(static_cast<std::size_t>(dsHeadSize));
    for (const std::int64_t p : positions) {
        if (p < fileHeadSize || std::uint64_t(p) + std::uint64_t(dsHeadSize) > m_Length || !seen.insert(p).second)
            Fail(kCfsErrBadPointers);
        ReadAt(std::uint64_t(p), sh.data(), sh.size());
        cSection sec;
        const std::int64_t dataStart = GetI32LE(sh.data() + 4);
        if (dataStart < 0 || std::uint64_t(dataStart) > m_Length)
            Fail(kCfsErrRead);
        sec.m_DataStart = std::uint64_t(dataStart);
        for (int c = 0; c < chans; ++c) {
            const std::uint8_t* r = sh.data() + kSectionFixed + std::size_t(c) * kSectionChan;
            cSectionChan sc;
            sc.m_Offset = GetI32LE(r);
            sc.m_Points = GetI32LE(r + 4);
            sc.m_YScale = GetF32LE(r + 8);
            sc.m_YOffset = GetF32LE(r + 12);
            sc.m_XScale = GetF32LE(r + 16);
            sc.m_XOffset = GetF32LE(r + 20);
            const cChan& ch = m_Chans[std::size_t(c)];
            // Every point of the channel must lie inside the file.
            if (sc.m_Offset < 0 || sc.m_Points < 0)
                Fail(kCfsErrRead);
            // The last point needs only its own bytes, not a full spacing. Data at 1000, offset 2,
            // 100 two-byte points spaced 4 apart end at 1000 + 2 + 99 * 4 + 2 = 1400. A channel
            // without points is not checked, as nothing is read from it.
            if (sc.m_Points > 0) {
                const std::uint64_t last = sec.m_DataStart + std::uint64_t(sc.m_Offset) +
                                           std::uint64_t(sc.m_Points - 1) * std::uint64_t(ch.m_Spacing) +
                                           std::uint64_t(TypeSize(ch.m_Type));
                if (last > m_Length)
                    Fail(kCfsErrRead);
            }
            sec.m_Chans.push_back(sc);
        }
        const std::uint8_t* area = sh.data() + kSectionFixed + std::size_t(chans) * kSectionChan;
        sec.m_Vars.assign(area, area + dsArea);
        m_Sections.push_back(std::move(sec));
    }
}

// Keeps the first error until FileError collects it; later ones are dropped. Returns false so that
// GetChanData can pass it on as a count of 0.
bool CCfsFile::SetError(int function, int code)
{
    if (!m_ErrorPending) {
        m_ErrorPending = true;
        m_ErrorFunction = function;
        m_ErrorCode = code;
    }
    return false;
}

// Hands over the pending error and clears it, so a second call returns false with zero codes. The
// handle is reported as 0, since one object serves one file.
bool CCfsFile::FileError(int& handle, int& function, int& code)
{
    handle = 0;
    function = m_ErrorFunction;
    code = m_ErrorCode;
    const bool pending = m_ErrorPending;
    m_ErrorPending = false;
    m_ErrorFunction = m_ErrorCode = 0;
    return pending;
}

void CCfsFile::GetFileInfo(int& channels, int& fileVars, int& dsVars, int& dataSections)
{
    channels = int(m_Chans.size());
    fileVars = int(m_FileVars.size());
    dsVars = int(m_DSVars.size());
    dataSections = int(m_Sections.size());
}

// On a bad channel the outputs keep what the caller had in them, so FileError is the way to tell;
// the other queries behave alike.
void CCfsFile::GetFileChan(int chan, std::string& name, std::string& yUnits, std::string& xUnits, int& dataType,
                           int& dataKind, int& spacing, int& other)
{
    if (chan < 0 || chan >= int(m_Chans.size())) {
        SetError(kCfsFnGetFileChan, kCfsErrBadChannel);
        return;
    }
    const cChan& c = m_Chans[std::size_t(chan)];
    name = c.m_Name;
    yUnits = c.m_YUnits;
    xUnits = c.m_XUnits;
    dataType = c.m_Type;
    dataKind = c.m_Kind;
    spacing = c.m_Spacing;
    other = c.m_Other;
}

void CCfsFile::GetDSChan(int chan, int section, int& startOffset, int& points, float& yScale, float& yOffset,
                         float& xScale, float& xOffset)
{
    if (chan < 0 || chan >= int(m_Chans.size())) {
        SetError(kCfsFnGetDSChan, kCfsErrBadChannel);
        return;
    }
    if (section < 1 || section > int(m_Sections.size())) {
        SetError(kCfsFnGetDSChan, kCfsErrBadSection);
        return;
    }
    // Sections count from 1 for the caller and from 0 in the vector. Each section holds one entry
    // per file channel, so the channel test above covers this index too.
    const cSectionChan& c = m_Sections[std::size_t(section) - 1].m_Chans[std::size_t(chan)];
    startOffset = c.m_Offset;
    points = c.m_Points;
    yScale = c.m_YScale;
    yOffset = c.m_YOffset;
    xScale = c.m_XScale;
    xOffset = c.m_XOffset;
}

void CCfsFile::GetVarDesc(int var, int kind, int& size, int& type, std::string& units, std::string& description)
{
    if (kind != kCfsFileVar && kind != kCfsDSVar) {
        SetError(kCfsFnGetVarDesc, kCfsErrBadKind);
        return;
    }
    const std::vector<cVarDesc>& vars = kind == kCfsFileVar ? m_FileVars : m_DSVars;
    if (var < 0 || var >= int(vars.size())) {
        SetError(kCfsFnGetVarDesc, kCfsErrBadVar);
        return;
    }
    const cVarDesc& d = vars[std::size_t(var)];
    size = d.m_Size;
    type = d.m_Type;
    units = d.m_Units;
    description = d.m_Description;
}

// Numbers of every type end up in m_Number and strings in m_Text. The area must be the one whose
// size d was checked against in ReadVarDescs.
cCfsValue CCfsFile::DecodeValue(const cVarDesc& d, const std::vector<std::uint8_t>& area)
{
    cCfsValue v;
    v.m_Type = d.m_Type;
    const std::uint8_t* p = area.data() + d.m_Offset;
    switch (d.m_Type) {
    case kCfsInt1: v.m_Number = std::int8_t(p[0]); break;
    case kCfsWrd1: v.m_Number = p[0]; break;
    case kCfsInt2: v.m_Number = GetI16LE(p); break;
    case kCfsWrd2: v.m_Number = GetU16LE(p); break;
    case kCfsInt4: v.m_Number = GetI32LE(p); break;
    case kCfsRl4: v.m_Number = GetF32LE(p); break;
    case kCfsRl8: v.m_Number = GetF64LE(p); break;
    case kCfsLstr: v.m_Text = GetCountedString(p, std::size_t(d.m_Size)); break;
    default: break;
    }
    return v;
}

void CCfsFile::GetVarVal(int var, int kind, int section, cCfsValue& value)
{
    if (kind != kCfsFileVar && kind != kCfsDSVar) {
        SetError(kCfsFnGetVarVal, kCfsErrBadKind);
        return;
    }
    const std::vector<cVarDesc>& vars = kind == kCfsFileVar ? m_FileVars : m_DSVars;
    if (var < 0 || var >= int(vars.size())) {
        SetError(kCfsFnGetVarVal, kCfsErrBadVar);
        return;
    }
    // A file variable has one value for the whole file, so section is ignored and may be out of
    // range.
    if (kind == kCfsFileVar) {
        value = DecodeValue(vars[std::size_t(var)], m_FileVarArea);
        return;
    }
    if (section < 1 || section > int(m_Sections.size())) {
        SetError(kCfsFnGetVarVal, kCfsErrBadSection);
        return;
    }
    value = DecodeValue(vars[std::size_t(var)], m_Sections[std::size_t(section) - 1].m_Vars);
}

void CCfsFile::GetGenInfo(std::string& time, std::string& date, std::string& comment)
{
    time = m_Time;
    date = m_Date;
    comment = m_Comment;
}

// Copies up to count points, packed without gaps and in the file's own type, and returns how many.
// A return of 0 can mean an error or simply no points left; FileError tells them apart.
int CCfsFile::GetChanData(int chan, int section, int first, int count, void* buffer, int bufferBytes)
{
    if (chan < 0 || chan >= int(m_Chans.size()))
        return SetError(kCfsFnGetChanData, kCfsErrBadChannel);
    if (section < 1 || section > int(m_Sections.size()))
        return SetError(kCfsFnGetChanData, kCfsErrBadSection);
    const cChan& c = m_Chans[std::size_t(chan)];
    const cSection& s = m_Sections[std::size_t(section) - 1];
    const cSectionChan& sc = s.m_Chans[std::size_t(chan)];
    const int size = TypeSize(c.m_Type);
    // Starting exactly at the end is allowed and gives 0 points; starting beyond it is an error.
    // The buffer must hold the full count asked for, even if fewer points remain, and the product
    // is taken in 64 bits so that it cannot overflow.
    if (first < 0 || count < 0 || first > sc.m_Points || std::int64_t(count) * size > bufferBytes)
        return SetError(kCfsFnGetChanData, kCfsErrBadSize);
    // With 10 points in the section, a request for 5 from point 8 is cut to 2.
    const int n = std::min(count, sc.m_Points - first);
    if (n <= 0)
        return 0;
    const std::uint64_t start = s.m_DataStart + std::uint64_t(sc.m_Offset) + std::uint64_t(first) * std::uint64_t(c.m_Spacing);
    // One read covers everything from the first point to the end of the last, including the bytes
    // between them: 3 two-byte points spaced 8 apart take 2 * 8 + 2 = 18 bytes. The loop below
    // then picks out the points.
    const std::uint64_t span = std::uint64_t(n - 1) * std::uint64_t(c.m_Spacing) + std::uint64_t(size);
    std::vector<std::uint8_t> raw(span);
    try {
        ReadAt(start, raw.data(), raw.size());
    } catch (const CCfsError&) {
        return SetError(kCfsFnGetChanData, kCfsErrRead);
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (int i = 0; i < n; ++i)
        std::memcpy(out + std::size_t(i) * std::size_t(size), raw.data() + std::size_t(i) * std::size_t(c.m_Spacing),
                    std::size_t(size));
    return n;
}
