/*
 * Loads a recording's header and trailer once, at construction, and then serves calibrated samples
 * on request. The constructor opens the file, takes its length and runs Parse; a failure in any of
 * these throws, so a finished object has its counts, offsets and channel calibration checked
 * against that length. File reads go through ReadAt, which tests the bounds first. SetPosition and
 * GetData share m_Position: GetData advances it, so successive calls continue where the last one
 * stopped.
 */
#include "formats/WinDaqFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/FormatBytes.h"
#include "formats/ForeignText.h"

namespace {

constexpr std::size_t kFixedHeader = 110;     // the elements before the channel records
constexpr std::size_t kStandardHeader = 1156;
// Parse reads the units tag at bytes 24 to 29 of a record, so a shorter record would run into the
// next one.
constexpr std::size_t kMinChannelRecord = 30;
constexpr std::size_t kMaxFramesRead = 4096;  // frames converted per file read

std::string TrimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

}  // namespace

CWinDaqFile::CWinDaqFile(const std::string& path) : m_Path(path)
{
    CFileException error;
    if (!m_File.Open(path, CFile::modeRead | CFile::typeBinary, &error))
        throw CWinDaqError(error.what());
    try {
        m_Length = m_File.GetLength();
    } catch (const CFileException& e) {
        throw CWinDaqError(e.what());
    }
    Parse();
}

CWinDaqFile::~CWinDaqFile() = default;

void CWinDaqFile::Damaged(const std::string& what) const
{
    throw CWinDaqError("\"" + m_Path + "\" is not a WinDaq recording, or it is damaged: " + what + ".");
}

// Comparing count with what is left after offset avoids the sum offset + count, which could wrap.
// A short read without an exception falls through to the last throw.
void CWinDaqFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count)
{
    if (offset > m_Length || count > m_Length - offset)
        Damaged("it is shorter than its header says");
    try {
        m_File.Seek(std::int64_t(offset), CFile::begin);
        if (m_File.Read(buffer, count) == count)
            return;
    } catch (const CFileException& e) {
        throw CWinDaqError(e.what());
    }
    throw CWinDaqError("Reading \"" + m_Path + "\" failed.");
}

void CWinDaqFile::Parse()
{
    if (m_Length < kFixedHeader)
        Damaged("it is too short for a header");
    // The header's own size is at bytes 6-7, so a fixed part is read first and the full buffer is
    // sized from it.
    std::uint8_t fixed[kFixedHeader];
    ReadAt(0, fixed, sizeof fixed);
    m_HeaderSize = GetU16LE(fixed + 6);
    if (m_HeaderSize < int(kFixedHeader) || std::uint64_t(m_HeaderSize) > m_Length)
        Damaged("the header size is impossible");
    std::vector<std::uint8_t> h(static_cast<std::size_t>(m_HeaderSize));
    ReadAt(0, h.data(), h.size());

    // A first byte of 0x24 means 4 channels in a 1156-byte header, but 36 in a header of another
    // size.
    const int channels = std::size_t(m_HeaderSize) == kStandardHeader ? (h[0] & 0x1F) : h[0];
    const std::size_t recordAt = h[4];
    const std::size_t recordSize = h[5];
    // With 36-byte records at offset 110, 29 channels end at 110 + 29 x 36 = 1154, which still
    // fits in 1156 bytes.
    if (channels < 1 || recordSize < kMinChannelRecord || recordAt < 100 ||
        recordAt + std::size_t(channels) * recordSize > std::size_t(m_HeaderSize))
        Damaged("the channel records do not fit in the header");
    const std::uint32_t dataBytes = GetU32LE(h.data() + 8);
    const std::uint32_t eventBytes = GetU32LE(h.data() + 12);
    const std::uint32_t annotationBytes = GetU16LE(h.data() + 16);
    m_Interval = GetF64LE(h.data() + 28);
    m_StartTime = GetI32LE(h.data() + 36);
    const int flags = std::size_t(m_HeaderSize) >= 102 ? GetU16LE(h.data() + 100) : 0;
    // GetData computes file positions from a fixed 2 bytes per channel in every frame, so packed
    // data must be refused here.
    if (flags & 0x4000)
        throw CWinDaqError("\"" + m_Path + "\" is a packed WinDaq recording, which cannot be read. "
                           "Unpack it in WinDaq first.");
    m_HighRes = (flags & 0x0002) != 0;
    // The negated test also rejects NaN; GetSampleRate divides by this value.
    if (!(m_Interval > 0.0) || !std::isfinite(m_Interval))
        Damaged("the sample interval is impossible");
    // Bytes that do not fill a last frame are not counted: 10 bytes of 2 channels give 2 samples.
    // The trailer is still located from dataBytes, not from the sample count.
    const std::uint64_t frameBytes = 2ull * std::uint64_t(channels);
    const std::uint64_t dataEnd = std::uint64_t(m_HeaderSize) + dataBytes;
    if (dataEnd > m_Length)
        Damaged("the data are shorter than the header says");
    const std::uint64_t samples = dataBytes / frameBytes;
    if (samples > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        Damaged("it holds more samples than can be read");
    m_Samples = std::int32_t(samples);

    m_Channels.resize(std::size_t(channels));
    for (int c = 0; c < channels; ++c) {
        const std::uint8_t* r = h.data() + recordAt + std::size_t(c) * recordSize;
        cChannel& ch = m_Channels[std::size_t(c)];
        ch.m_Slope = GetF64LE(r + 8);
        ch.m_Intercept = GetF64LE(r + 16);
        ch.m_Units = ForeignTextToUtf8(TrimRight(GetZeroEndedString(r + 24, 6)));
    }

    // The trailer: event markers, annotations, comments.
    if (eventBytes > m_Length - dataEnd || annotationBytes > m_Length - dataEnd - eventBytes)
        Damaged("the event markers and annotations run past the end of the file");
    // Everything to the end of the file is loaded, because the comments follow the annotations and
    // no size is read for them.
    std::vector<std::uint8_t> trailer(static_cast<std::size_t>(m_Length - dataEnd));
    ReadAt(dataEnd, trailer.data(), trailer.size());
    const std::size_t annotationsAt = eventBytes;
    std::size_t at = annotationsAt;
    // Channels left over when the annotation bytes run out keep an empty annotation.
    for (int c = 0; c < channels && at < annotationsAt + annotationBytes; ++c) {
        const std::string text = GetZeroEndedString(trailer.data() + at, annotationsAt + annotationBytes - at);
        m_Channels[std::size_t(c)].m_Annotation = ForeignTextToUtf8(text);
        at += text.size() + 1;   // the bytes in the file, before conversion
    }
    // Each pass takes one or two words. The words -500 and 0x80000010 give one event at sample
    // 500, its comment 16 bytes after the start of the annotations. If the top bit of the second
    // word is clear, the word is skipped and the comment stays empty.
    for (std::size_t e = 0; e + 4 <= eventBytes; e += 4) {
        const std::int32_t p = GetI32LE(trailer.data() + e);
        cEvent ev;
        // The smallest 32-bit value has no positive counterpart, so std::abs must not see it.
        ev.m_Sample = p == std::numeric_limits<std::int32_t>::min() ? 0 : std::abs(p);
        if (p < 0 && e + 8 <= eventBytes) {
            e += 4;
            const std::uint32_t extra = GetU32LE(trailer.data() + e);
            if (extra & 0x80000000u) {
                const std::size_t offset = extra & 0x7FFFFFFFu;
                if (offset >= trailer.size() - annotationsAt)
                    Damaged("an event comment lies outside the file");
                ev.m_Comment = ForeignTextToUtf8(GetZeroEndedString(trailer.data() + annotationsAt + offset,
                                                                    trailer.size() - annotationsAt - offset));
            }
        }
        m_Events.push_back(ev);
    }
}

std::string CWinDaqFile::GetChannelText(std::int16_t channel) const
{
    if (channel < 0 || channel >= std::int16_t(m_Channels.size()))
        return std::string();
    return m_Channels[std::size_t(channel)].m_Annotation;
}

// The position may equal m_Samples; GetData then delivers only zeros. The second argument is
// ignored.
void CWinDaqFile::SetPosition(std::int32_t sample, std::int16_t)
{
    m_Position = std::clamp(sample, std::int32_t(0), m_Samples);
}

// The buffer must hold count x channel count doubles, interleaved frame by frame. Frames past the
// end of the recording are set to 0, and a failed read throws.
void CWinDaqFile::GetData(double* buffer, std::int32_t count)
{
    const std::size_t n = m_Channels.size();
    std::int32_t done = 0;
    while (done < count) {
        const std::int32_t available = m_Samples - m_Position;
        const std::int32_t frames = std::min<std::int32_t>({count - done, available, std::int32_t(kMaxFramesRead)});
        if (frames <= 0)
            break;
        m_Raw.resize(std::size_t(frames) * n * 2);
        ReadAt(std::uint64_t(m_HeaderSize) + std::uint64_t(m_Position) * n * 2, m_Raw.data(), m_Raw.size());
        for (std::size_t k = 0; k < std::size_t(frames) * n; ++k) {
            // A word of 9 gives 9 >> 2 = 2 in a standard file and 2.25 in a high-resolution one.
            const std::int16_t word = GetI16LE(m_Raw.data() + 2 * k);
            // 14-bit counts above two flag bits; high-resolution files keep all 16 bits as quarters.
            const double count14 = m_HighRes ? word / 4.0 : double(word >> 2);
            // Channels alternate word by word, so k % n is the channel: with 2 channels, word 3 is
            // the second sample of channel 1.
            const cChannel& ch = m_Channels[k % n];
            buffer[std::size_t(done) * n + k] = count14 * ch.m_Slope + ch.m_Intercept;
        }
        done += frames;
        m_Position += frames;
    }
    std::fill(buffer + std::size_t(done) * n, buffer + std::size_t(count) * n, 0.0);
}
