#include "formats/AxgxFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Archive.h"
#include "platform/Host.h"

namespace {

// A trace header of format version 6: its own version (2), then the fields. Versions 3 to 5 store
// one layout of header without a version: the X column, the Y column, the error-bar column and the
// trace identifier first, then display settings, 156 bytes in all.
constexpr int kTraceHeaderBytes = 164;
constexpr int kUnversionedTraceHeaderBytes = 156;
constexpr std::int32_t kMaxTextBytes = 16 << 20;
constexpr std::size_t kReadChunkPoints = 1 << 15;

[[noreturn]] void Abandon(const std::string& text, unsigned icon = MB_ICONERROR)
{
    throw CAxgxException(text, icon);
}

[[noreturn]] void AxgxDamaged(const std::string& detail)
{
    Abandon("The AxoGraph file is truncated or damaged: " + detail + ".\r\nAbandoning load.");
}

int BytesPerPoint(int type)
{
    switch (type) {
    case 4: case 10: return 2;
    case 5: case 6: return 4;
    case 7: return 8;
    default: return 0;
    }
}

// Sequential big-endian reading of the file's headers, buffered, with every length checked
// against the bytes that remain.
class CBigEndianReader {
public:
    explicit CBigEndianReader(CFile& file) : m_file(file), m_length(file.GetLength()) {}

    std::uint64_t Position() const { return m_pos; }
    std::uint64_t Remaining() const { return m_length - m_pos; }

    void Read(void* out, std::size_t n, const char* what)
    {
        if (n > Remaining())
            AxgxDamaged(StrFormat("the file ends inside %s", what));
        auto* dst = static_cast<std::uint8_t*>(out);
        while (n > 0) {
            if (m_bufPos == m_bufLen)
                Fill();
            const std::size_t k = std::min(n, m_bufLen - m_bufPos);
            std::memcpy(dst, m_buf.data() + m_bufPos, k);
            m_bufPos += k;
            m_pos += k;
            dst += k;
            n -= k;
        }
    }
    std::int32_t Int(const char* what)
    {
        std::uint8_t b[4];
        Read(b, 4, what);
        return std::int32_t(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3]);
    }
    double Real(const char* what)
    {
        std::uint8_t b[8];
        Read(b, 8, what);
        std::uint64_t u = 0;
        for (const std::uint8_t x : b)
            u = u << 8 | x;
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    // A text of length bytes of UTF-16 big-endian: each character keeps its low byte, taken as an
    // 8-bit character; the text ends at the first zero.
    std::string Text(std::int32_t length, const char* what)
    {
        if (length <= 0)
            return {};
        if (length > kMaxTextBytes)
            AxgxDamaged(StrFormat("%s claims %d bytes", what, length));
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(length));
        Read(raw.data(), raw.size(), what);
        std::string s;
        for (std::size_t i = 1; i < raw.size(); i += 2) {
            if (raw[i] == 0)
                break;
            s += char(raw[i]);
        }
        return skm::Latin1ToUtf8(s);
    }
    void Skip(std::uint64_t n, const char* what)
    {
        if (n > Remaining())
            AxgxDamaged(StrFormat("the file ends inside %s", what));
        const std::uint64_t inBuffer = m_bufLen - m_bufPos;
        if (n <= inBuffer) {
            m_bufPos += std::size_t(n);
        } else {
            m_bufPos = m_bufLen = 0;   // refill from the new position
        }
        m_pos += n;
    }

private:
    void Fill()
    {
        m_file.Seek(std::int64_t(m_pos), CFile::begin);
        m_buf.resize(1 << 16);
        m_bufLen = m_file.Read(m_buf.data(), std::size_t(std::min<std::uint64_t>(m_buf.size(), Remaining())));
        m_bufPos = 0;
        if (m_bufLen == 0)
            AxgxDamaged("the file could not be read to its end");
    }

    CFile& m_file;
    std::uint64_t m_length;
    std::uint64_t m_pos = 0;
    std::vector<std::uint8_t> m_buf;
    std::size_t m_bufPos = 0;
    std::size_t m_bufLen = 0;
};

struct TraceHeader {
    std::int32_t version = 0, xColumn = 0, yColumn = 0, id = 0;
};

}  // namespace

void CAxgxFile::Close()
{
    m_File.Abort();
    m_Warnings.clear();
    m_nVersion = 0;
    m_TimeTitle.clear();
    m_StartTime = m_SampleInterval = 0.0;
    m_Comment.clear();
    m_nPoints = -1;
    m_nTraces = m_nEpisodes = 0;
    m_Columns.clear();
}

void CAxgxFile::Open(const std::string& path)
{
    Close();
    if (!m_File.Open(path, CFile::modeRead | CFile::typeBinary))
        Abandon("Failed to open file.", 0);
    try {
        Parse();
    } catch (const CFileException& e) {
        m_File.Abort();
        // A seek past what the file holds is damage; anything else is the system's failure to read it.
        if (e.m_cause == CFileException::badSeek) AxgxDamaged(e.what());
        Abandon(std::string(e.what()) + ".\r\nAbandoning load.");
    } catch (...) {
        m_File.Abort();
        throw;
    }
}

void CAxgxFile::Parse()
{
    CBigEndianReader in(m_File);

    // File type and version.
    char type[4] = {};
    if (in.Remaining() >= 4)
        in.Read(type, 4, "the file type");
    if (std::memcmp(type, "AxGr", 4) == 0)
        Abandon("Skelmora can only read AxoGraph X format files. Abandoning load");
    if (std::memcmp(type, "axgx", 4) != 0)
        Abandon("File is not in AxoGraph format. Abandoning load");
    m_nVersion = in.Int("the version");
    if (m_nVersion < 3 || m_nVersion > 6)
        Abandon(StrFormat("Skelmora does not recognize version %d of the AxoGraph X format. Abandoning load.", m_nVersion));
    if (m_nVersion < 6)
        m_Warnings.push_back(StrFormat("Skelmora may not display AxoGraph X version %d format correctly.", m_nVersion));

    const std::int32_t columns = in.Int("the number of columns");
    if (columns < 2)
        Abandon(StrFormat("Skelmora expects at least 2 columns in an AxoGraph file, but found %d", columns));
    if (std::uint64_t(columns) > in.Remaining() / 12)
        AxgxDamaged(StrFormat("it announces %d columns", columns));

    // The time base: first value and increment of an evenly spaced series, in seconds.
    const std::int32_t timePoints = in.Int("the time column");
    const std::int32_t timeType = in.Int("the time column");
    m_TimeTitle = in.Text(in.Int("the time column"), "the time column's title");
    if (timeType != 9)
        Abandon("Skelmora expects the first column in the file to be timebase information. It was not. Abandoning load.");
    if (timePoints < 0)
        AxgxDamaged(StrFormat("the time column has %d points", timePoints));
    m_StartTime = in.Real("the time column");
    const double increment = in.Real("the time column");
    if (!(increment > 0.0) || !std::isfinite(increment) || !std::isfinite(m_StartTime))
        AxgxDamaged(StrFormat("the time base has an increment of %g s", increment));
    m_SampleInterval = increment * 1000.0;

    // Data column headers; the samples are skipped and their positions kept.
    m_Columns.resize(std::size_t(columns - 1));
    for (auto& col : m_Columns) {
        const std::int32_t points = in.Int("a column header");
        if (points < 0)
            AxgxDamaged(StrFormat("a column has %d points", points));
        if (m_nPoints < 0)
            m_nPoints = points;
        else if (points != m_nPoints)
            Abandon("Traces or episodes have differing numbers of samples.\r\nUnfortunately Skelmora cannot handle this. Abandoning load.");
        col.m_nType = in.Int("a column header");
        if (col.m_nType < 0 || col.m_nType > 14)
            Abandon(StrFormat("Unrecognized column data type %d. Abandoning load.", col.m_nType));
        const std::int32_t titleLength = in.Int("a column header");
        col.m_Title = in.Text(titleLength, "a column title");
        if (col.m_nType == 9)
            Abandon("Skelmora cannot read AxoGraph files with multiple timebase settings.\r\nAbandoning load.");
        if (col.m_nType == 10) {
            col.m_Scale = in.Real("a column header");
            col.m_Offset = in.Real("a column header");
        }
        const int size = BytesPerPoint(col.m_nType);
        if (size == 0)   // a type whose layout is unknown cannot be skipped
            Abandon(StrFormat("Unrecognized column data type %d. Abandoning load.", col.m_nType));
        col.m_DataPos = in.Position();
        in.Skip(std::uint64_t(points) * std::uint64_t(size), "a column's samples");
    }

    // Notes: the first text is not used, the second is the comment.
    in.Text(in.Int("the notes"), "the notes");
    m_Comment = in.Text(in.Int("the comment"), "the comment");

    // Trace headers: in version 6 reading stops at the first of another version than 2, and the
    // headers not read keep zero in every field.
    const bool versioned = m_nVersion >= 6;
    const int headerBytes = versioned ? kTraceHeaderBytes : kUnversionedTraceHeaderBytes;
    const std::int32_t headerCount = in.Int("the number of trace headers");
    if (headerCount < 0)
        AxgxDamaged(StrFormat("it announces %d trace headers", headerCount));
    if (std::uint64_t(headerCount) > in.Remaining() / std::uint64_t(headerBytes))
        AxgxDamaged(StrFormat("it announces %d trace headers", headerCount));
    std::vector<TraceHeader> headers(static_cast<std::size_t>(headerCount));
    for (auto& h : headers) {
        std::uint8_t raw[kTraceHeaderBytes];
        in.Read(raw, std::size_t(headerBytes), "a trace header");
        auto field = [&](int at) {
            return std::int32_t(std::uint32_t(raw[at]) << 24 | std::uint32_t(raw[at + 1]) << 16 |
                                std::uint32_t(raw[at + 2]) << 8 | raw[at + 3]);
        };
        if (!versioned) {
            h = TraceHeader{0, field(0), field(4), field(12)};
            continue;
        }
        if (field(0) != 2) {
            m_Warnings.push_back("Sadly, unable to read AxoGraph header information. Data may not display correctly.");
            break;
        }
        h = TraceHeader{field(0), field(4), field(8), field(20)};
    }

    const int dataColumns = int(m_Columns.size());
    if (headerCount != dataColumns)
        Abandon(StrFormat("Skelmora read %d data columns and %d column trace headers, but expected equal numbers.\r\n"
                          "Skelmora cannot display the data correctly. Abandoning load.", dataColumns, headerCount));

    for (int i = 0; i < dataColumns; ++i)
        if (headers[std::size_t(i)].xColumn != 0 || headers[std::size_t(i)].yColumn != i + 1)
            Abandon("Unable to parse column references in trace header information. Please inform author. "
                    "Data may not display correctly.",
                    MB_ICONWARNING);
    const std::int32_t firstId = headers[0].id;
    std::int64_t expected = std::int64_t(firstId) + 1;
    m_nTraces = dataColumns;
    for (int i = 1; i < dataColumns; ++i) {
        const std::int32_t id = headers[std::size_t(i)].id;
        if (id == expected) {
            ++expected;
        } else if (id == firstId) {
            expected = std::int64_t(firstId) + 1;
            m_nTraces = std::min(m_nTraces, i);
        } else {
            Abandon("Trace identifiers are not in the expected order in the file.\r\nSkelmora cannot handle this. "
                    "Abandoning load.");
        }
    }
    if (dataColumns % m_nTraces != 0)
        Abandon(
            "There are an unequal number of episodes in each trace.\r\nSkelmora cannot handle this. Abandoning load.");
    m_nEpisodes = dataColumns / m_nTraces;
    if (m_nTraces > kMaxTraces)
        Abandon(StrFormat("This file has %d traces in each episode. Skelmora can only handle %d.\r\nAbandoning load.",
                          m_nTraces, kMaxTraces));
    if (m_nPoints < 0)
        m_nPoints = 0;
}

const CAxgxColumn& CAxgxFile::GetColumn(int trace, int episode) const
{
    if (trace < 0 || trace >= m_nTraces || episode < 0 || episode >= m_nEpisodes)
        throw CAxgxException(StrFormat("Trace %d of episode %d does not exist.", trace + 1, episode + 1), MB_ICONERROR);
    return m_Columns[std::size_t(episode) * std::size_t(m_nTraces) + std::size_t(trace)];
}

void CAxgxFile::ReadTrace(int trace, std::int64_t first, int count, float* out, double gain)
{
    if (!IsOpen() || trace < 0 || trace >= m_nTraces || first < 0 || count < 0 || first > GetNumSamples() - count)
        throw CAxgxException(StrFormat("Samples %lld to %lld of trace %d lie outside the recording.",
                                       static_cast<long long>(first), static_cast<long long>(first + count - 1), trace + 1),
                             MB_ICONERROR);
    const bool divide = gain != 1.0 && gain != 0.0;
    int done = 0;
    while (done < count) {
        const std::int64_t pos = first + done;
        const int episode = int(pos / m_nPoints);
        const int offset = int(pos % m_nPoints);
        const int chunk = int(std::min<std::int64_t>(std::min<std::int64_t>(m_nPoints - offset, count - done),
                                                     std::int64_t(kReadChunkPoints)));
        const CAxgxColumn& col = GetColumn(trace, episode);
        const int size = BytesPerPoint(col.m_nType);
        m_Buffer.resize(std::size_t(chunk) * std::size_t(size));
        try {
            m_File.Seek(std::int64_t(col.m_DataPos + std::uint64_t(offset) * std::uint64_t(size)), CFile::begin);
            if (m_File.Read(m_Buffer.data(), m_Buffer.size()) != m_Buffer.size())
                throw CAxgxException("The AxoGraph file ends before the samples it announces.", MB_ICONERROR);
        } catch (const CFileException& e) {
            throw CAxgxException(e.what(), MB_ICONERROR);
        }
        const std::uint8_t* b = m_Buffer.data();
        float* dst = out + done;
        switch (col.m_nType) {
        case 4:
        case 10: {
            const double scale = col.m_nType == 10 ? (divide ? col.m_Scale / gain : col.m_Scale) : 1.0;
            const double shift = col.m_nType == 10 ? col.m_Offset : 0.0;
            const double after = col.m_nType == 4 && divide ? gain : 1.0;
            for (int i = 0; i < chunk; ++i) {
                const auto v = std::int16_t(std::uint16_t(b[2 * i] << 8 | b[2 * i + 1]));
                dst[i] = float((v * scale + shift) / after);
            }
            break;
        }
        case 5:
            for (int i = 0; i < chunk; ++i) {
                const auto v = std::int32_t(std::uint32_t(b[4 * i]) << 24 | std::uint32_t(b[4 * i + 1]) << 16 |
                                            std::uint32_t(b[4 * i + 2]) << 8 | b[4 * i + 3]);
                dst[i] = float(divide ? v / gain : double(v));
            }
            break;
        case 6:
            for (int i = 0; i < chunk; ++i) {
                const std::uint32_t u = std::uint32_t(b[4 * i]) << 24 | std::uint32_t(b[4 * i + 1]) << 16 |
                                        std::uint32_t(b[4 * i + 2]) << 8 | b[4 * i + 3];
                float f;
                std::memcpy(&f, &u, 4);
                dst[i] = divide ? float(f / gain) : f;
            }
            break;
        case 7:
            for (int i = 0; i < chunk; ++i) {
                std::uint64_t u = 0;
                for (int k = 0; k < 8; ++k)
                    u = u << 8 | b[8 * i + k];
                double d;
                std::memcpy(&d, &u, 8);
                dst[i] = float(divide ? d / gain : d);
            }
            break;
        }
        done += chunk;
    }
}
