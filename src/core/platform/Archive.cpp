/*
 * Converts text between UTF-8, UTF-16 and Latin-1, and moves scalars, strings, counts and fonts
 * through one memory buffer to or from a CFile. Encoders end in Write and decoders in Read, and
 * both first check that the archive is open in the right direction. When storing, m_bufPos counts
 * bytes not yet written. When loading, the unread bytes lie between m_bufPos and m_bufLen, so the
 * file stands ahead of the reader until Flush moves it back. Lengths and counts grow through
 * escape values, so the writing and reading halves must change together. Close must be called to
 * see a failed final write, since the destructor swallows it.
 */
#include "platform/Archive.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/GdiTypes.h"

// ---------------------------------------------------------------------------------------------------
// Text conversions

namespace skm {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Picks the shortest form by range, with six payload bits in each trailing byte: U+00E9 gives 0xC0
// | 3 and 0x80 | 0x29, so C3 A9. Surrogates are not checked here; Utf16ToUtf8 replaces unpaired
// ones before calling.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // Beyond the 16-bit range the value is split into two ten-bit halves. U+1F600 becomes
        // 0xF600 here; its upper bits 0x3D give D83D and its lower bits 0x200 give DE00.
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    }
}
}  // namespace

// The lead byte sets how many bytes follow and the range allowed for the second one; each later
// byte adds six bits. E2 82 AC starts with c = 2, becomes 0x82 and ends as U+20AC.
std::u16string Utf8ToUtf16(const std::string& s)
{
    // Strict decoding; each maximal invalid subsequence becomes one U+FFFD.
    std::u16string out;
    // One unit per input byte is enough: four-byte sequences give two units, and each replacement
    // consumes at least one byte.
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += char16_t(b);
            ++i;
            continue;
        }
        int extra;
        char32_t c;
        unsigned char lo = 0x80, hi = 0xBF;   // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            extra = 1; c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2; c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;          // no overlong forms
            if (b == 0xED) hi = 0x9F;          // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3; c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;          // nothing above U+10FFFF
        } else {
            // Stray continuation bytes, C0 and C1 (which could only start overlong forms) and F5
            // to FF cannot begin a character, so one byte is consumed.
            out += char16_t(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            const unsigned char t = j < n ? p[j] : 0;
            // Only the second byte has a narrowed range; the later ones accept all of 80 to BF.
            const unsigned char tlo = k == 0 ? lo : 0x80, thi = k == 0 ? hi : 0xBF;
            if (j >= n || t < tlo || t > thi) {
                ok = false;
                break;
            }
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            out += char16_t(kReplacement);
            // With E2 41 the loop stops at 41, so the output is U+FFFD followed by "A". Since j
            // starts at i + 1, the outer loop moves forward even when the first following byte is
            // wrong.
            i = j;   // resume at the byte that broke the sequence
            continue;
        }
        AppendUtf16(out, c);
        i = j;
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        // The i + 1 test comes before s[i + 1] is examined, so a high surrogate at the very end
        // falls through to the unpaired case.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra ++i then steps over the low half.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);   // unpaired surrogate
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::string Latin1ToUtf8(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    // Latin-1 codes equal the first 256 Unicode code points. The cast to unsigned char matters
    // where char is signed: without it E9 would turn into a huge code point.
    for (const char ch : s)
        AppendUtf8(out, char32_t(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace skm

// ---------------------------------------------------------------------------------------------------
// Archive

CArchive::CArchive(CFile& file, Mode mode, std::size_t bufferSize)
    : m_file(file), m_mode(mode), m_buf(std::max<std::size_t>(bufferSize, 64))
{
}

CArchive::~CArchive()
{
    // Still reached after a Close that threw, because m_closed is set only once Flush succeeds. A
    // storing buffer was already marked empty by then, so nothing is written twice.
    if (m_closed)
        return;
    try {
        Flush();
    } catch (...) {
        // Destructors must not throw; Close() reports the error.
    }
}

std::string CArchive::Where() const
{
    const std::string& path = m_file.GetFilePath();
    return path.empty() ? std::string("the data") : "the file \"" + path + "\"";
}

std::string CArchive::Damaged() const
{
    std::string s = Where() + " is damaged: ";
    // Both forms returned by Where start with a lower-case "the", and here the text opens a
    // sentence. A new form in Where must keep that first letter.
    s[0] = 'T';
    return s;
}

void CArchive::ThrowOutOfRange(const char* field, const std::string& value, const std::string& range) const
{
    // An empty range drops the "outside" part; GetFinite uses this, as NaN and infinity have no
    // bounds worth naming.
    throw CArchiveException(CArchiveException::badIndex,
                            Damaged() + field + " is " + value + (range.empty() ? "." : ", outside " + range + "."));
}

void CArchive::CheckUsable(Mode wanted) const
{
    // Closed is tested before the direction, so a closed archive reports that even when it was
    // also used the wrong way.
    if (m_closed)
        throw CArchiveException(CArchiveException::generic, "The archive on " + Where() + " is closed.");
    if (m_mode != wanted) {
        if (wanted == store)
            throw CArchiveException(CArchiveException::readOnly, "Cannot write to " + Where() + ": it is open for reading.");
        throw CArchiveException(CArchiveException::writeOnly, "Cannot read from " + Where() + ": it is open for writing.");
    }
}

void CArchive::Flush()
{
    if (m_closed)
        return;
    if (m_mode == store) {
        if (m_bufPos) {
            const std::size_t n = m_bufPos;
            // The buffer is marked empty before the write, so a write that throws is not repeated
            // by a later Flush or by the destructor.
            m_bufPos = 0;
            m_file.Write(m_buf.data(), n);
        }
    } else if (m_bufLen > m_bufPos) {
        // Give the unread bytes back, so the file stands where the archive's reader stands.
        const std::int64_t back = std::int64_t(m_bufLen - m_bufPos);
        m_bufPos = m_bufLen = 0;
        m_file.Seek(-back, CFile::current);
    } else {
        m_bufPos = m_bufLen = 0;
    }
}

void CArchive::Close()
{
    if (m_closed)
        return;
    Flush();
    m_closed = true;
}

std::uint64_t CArchive::GetPosition() const
{
    // Storing adds what is buffered but not yet in the file; loading subtracts what was read
    // ahead. With the file at 4096 and 96 bytes unread, the reader stands at 4000.
    if (m_mode == store)
        return m_file.GetPosition() + m_bufPos;
    return m_file.GetPosition() - (m_bufLen - m_bufPos);
}

std::uint64_t CArchive::BytesLeft() const
{
    CheckUsable(load);
    const std::uint64_t pos = m_file.GetPosition(), len = m_file.GetLength();
    // The unread buffer counts as left although the file is already past it. The comparison keeps
    // the unsigned difference from wrapping when the position lies beyond the end.
    return (m_bufLen - m_bufPos) + (len > pos ? len - pos : 0);
}

void CArchive::CheckAvailable(std::uint64_t count, std::uint64_t elementSize) const
{
    if (count == 0 || elementSize == 0)
        return;
    const std::uint64_t buffered = m_bufLen - m_bufPos;
    // Dividing the bytes instead of multiplying the count avoids overflow with a huge count. With
    // 10 bytes and elements of 4, 10 / 4 = 2, so a count of 3 does not fit.
    if (m_mode == load && !m_closed && count <= buffered / elementSize)
        return;   // no need to ask the file
    const std::uint64_t left = BytesLeft();
    if (count > left / elementSize) {
        throw CArchiveException(CArchiveException::badCount,
            Damaged() + "at byte " + std::to_string(GetPosition()) + " it announces " +
            std::to_string(count) + (count == 1 ? " item" : " items") + " of " + std::to_string(elementSize) +
            (elementSize == 1 ? " byte" : " bytes") + ", but only " + std::to_string(left) +
            (left == 1 ? " byte is" : " bytes are") + " left.");
    }
}

void CArchive::ThrowEndOfFile(std::uint64_t need) const
{
    throw CArchiveException(CArchiveException::endOfFile,
        "Unexpected end of " + Where() + ": " + std::to_string(need) +
        (need == 1 ? " more byte was" : " more bytes were") + " expected at byte " +
        std::to_string(GetPosition()) + ".");
}

void CArchive::Skip(std::uint64_t n)
{
    CheckUsable(load);
    const std::uint64_t buffered = m_bufLen - m_bufPos;
    if (n <= buffered) {
        m_bufPos += std::size_t(n);
        return;
    }
    // Checked before the buffer is dropped, so the error names the position where the skip began.
    if (n > BytesLeft())
        ThrowEndOfFile(n);
    // The file already stands behind the buffered bytes, so only the part beyond them is still to
    // be passed.
    const std::uint64_t rest = n - buffered;
    m_bufPos = m_bufLen = 0;
    if (rest > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        ThrowEndOfFile(n);
    m_file.Seek(std::int64_t(rest), CFile::current);
}

void CArchive::FillBuffer(std::size_t need)
{
    // Keeps the unread bytes and reads more behind them until need bytes are buffered or the file ends.
    const std::size_t kept = m_bufLen - m_bufPos;
    // The old and new places can overlap, which memcpy would not allow.
    if (kept && m_bufPos)
        std::memmove(m_buf.data(), m_buf.data() + m_bufPos, kept);
    m_bufPos = 0;
    m_bufLen = kept;
    while (m_bufLen < need) {
        // Asks for all the free space, not just the missing bytes, so that small reads to come are
        // served from memory. need must not exceed the buffer size; Read calls this only with n
        // below it.
        const std::size_t got = m_file.Read(m_buf.data() + m_bufLen, m_buf.size() - m_bufLen);
        if (got == 0)
            break;
        m_bufLen += got;
    }
}

void CArchive::Read(void* dst, std::size_t n)
{
    CheckUsable(load);
    if (n == 0)
        return;
    auto* out = static_cast<std::uint8_t*>(dst);
    std::size_t buffered = m_bufLen - m_bufPos;
    if (n <= buffered) {
        std::memcpy(out, m_buf.data() + m_bufPos, n);
        m_bufPos += n;
        return;
    }
    if (n < m_buf.size()) {
        FillBuffer(n);
        // FillBuffer left m_bufPos at 0 and the partial data in place, so GetPosition still gives
        // the start of the failed read.
        if (m_bufLen < n)
            ThrowEndOfFile(n);
        std::memcpy(out, m_buf.data(), n);
        m_bufPos = n;
        return;
    }
    // A large block: hand over what is buffered, read the rest straight from the file.
    std::memcpy(out, m_buf.data() + m_bufPos, buffered);
    m_bufPos = m_bufLen = 0;
    const std::size_t got = m_file.Read(out + buffered, n - buffered);
    if (got < n - buffered) {
        // Put the position back where the failed read started, so the message names it.
        m_file.Seek(-std::int64_t(buffered + got), CFile::current);
        ThrowEndOfFile(n);
    }
}

void CArchive::Write(const void* src, std::size_t n)
{
    CheckUsable(store);
    if (n == 0)
        return;
    const auto* in = static_cast<const std::uint8_t*>(src);
    if (n <= m_buf.size() - m_bufPos) {
        std::memcpy(m_buf.data() + m_bufPos, in, n);
        m_bufPos += n;
        return;
    }
    // The data does not fit behind what is buffered, so the older bytes go out first to keep the
    // order. With 4000 of 4096 bytes used, a write of 200 flushes the 4000 and starts the buffer
    // again with the 200.
    Flush();
    if (n >= m_buf.size()) {
        m_file.Write(in, n);
        return;
    }
    std::memcpy(m_buf.data(), in, n);
    m_bufPos = n;
}

// ---------------------------------------------------------------------------------------------------
// Strings

void CArchive::WriteStringLength(std::uint64_t n)
{
    // Each escape value means that a wider number follows: 300 is stored as FF 2C 01. The 16-bit
    // step stops below 0xFFFE because ReadStringLength takes that value for the wide-text mark.
    if (n < 0xFF) {
        *this << std::uint8_t(n);
        return;
    }
    *this << std::uint8_t(0xFF);
    if (n < 0xFFFE) {
        *this << std::uint16_t(n);
        return;
    }
    *this << std::uint16_t(0xFFFF);
    if (n < 0xFFFFFFFFu) {
        *this << std::uint32_t(n);
        return;
    }
    *this << std::uint32_t(0xFFFFFFFFu) << std::uint64_t(n);
}

// Static, so it needs no open archive, and it only adds behind what out already holds. Its length
// encoding repeats WriteStringLength, and a change to one must be made to both or ReadString will
// misread one of them.
void CArchive::AppendStringBytes(std::vector<std::uint8_t>& out, const std::string& utf8)
{
    const auto put = [&out](const void* p, std::size_t n) {
        const std::size_t at = out.size();
        out.resize(at + n);
        std::memcpy(out.data() + at, p, n);
    };
    const auto putLength = [&put](std::uint64_t n) {
        // As WriteStringLength.
        const std::uint8_t ff = 0xFF;
        if (n < 0xFF) {
            const std::uint8_t b = std::uint8_t(n);
            put(&b, 1);
            return;
        }
        put(&ff, 1);
        if (n < 0xFFFE) {
            const std::uint16_t w = std::uint16_t(n);
            put(&w, 2);
            return;
        }
        const std::uint16_t wff = 0xFFFF;
        put(&wff, 2);
        if (n < 0xFFFFFFFFu) {
            const std::uint32_t d = std::uint32_t(n);
            put(&d, 4);
            return;
        }
        const std::uint32_t dff = 0xFFFFFFFFu;
        put(&dff, 4);
        put(&n, 8);
    };
    // The byte FF followed by 0xFFFE in little-endian order, the same three bytes WriteString puts
    // out as two scalars.
    const std::uint8_t mark[3] = {0xFF, 0xFE, 0xFF};
    put(mark, 3);
    // An empty string also passes this test and is stored as FF FE FF 00.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // ASCII (event labels nearly always): one UTF-16 unit per byte, no conversion.
        putLength(utf8.size());
        const std::size_t at = out.size();
        out.resize(at + 2 * utf8.size());
        // Taken after the resize, which may move the vector's storage.
        std::uint8_t* o = out.data() + at;
        for (const char c : utf8) {
            *o++ = static_cast<std::uint8_t>(c);
            *o++ = 0;
        }
        return;
    }
    const std::u16string u = skm::Utf8ToUtf16(utf8);
    // The length counts UTF-16 units, not UTF-8 bytes: U+00E9 takes two bytes in memory but counts
    // as 1 here.
    putLength(u.size());
    put(u.data(), u.size() * sizeof(char16_t));
}

void CArchive::WriteString(const std::string& utf8)
{
    const std::u16string u = skm::Utf8ToUtf16(utf8);
    *this << std::uint8_t(0xFF) << std::uint16_t(0xFFFE);
    WriteStringLength(u.size());
    Write(u.data(), u.size() * sizeof(char16_t));
}

// Consumes the prefix and leaves the reader on the first character. wide tells the caller whether
// n counts two-byte units or single bytes.
std::uint64_t CArchive::ReadStringLength(bool& wide)
{
    wide = false;
    std::uint8_t b = Get<std::uint8_t>();
    if (b < 0xFF)
        return b;
    std::uint16_t w = Get<std::uint16_t>();
    if (w == 0xFFFE) {
        // The wide-text mark; the length follows it.
        wide = true;
        b = Get<std::uint8_t>();
        if (b < 0xFF)
            return b;
        w = Get<std::uint16_t>();
        // A second mark where the length belongs. Six bytes were consumed by then (FF, FFFE, FF,
        // FFFE), so subtracting 6 names the start of the text.
        if (w == 0xFFFE)
            throw CArchiveException(CArchiveException::badSchema,
                Damaged() + "a text at byte " + std::to_string(GetPosition() - 6) + " has no valid length.");
    }
    // Shared by both forms: w is the first 16-bit value for narrow text and the one after the mark
    // for wide text. Only 0xFFFF gets past this test.
    if (w < 0xFFFE)
        return w;
    const std::uint32_t d = Get<std::uint32_t>();
    if (d < 0xFFFFFFFFu)
        return d;
    return Get<std::uint64_t>();
}

std::string CArchive::ReadString()
{
    bool wide = false;
    const std::uint64_t n = ReadStringLength(wide);
    // Must come before the strings below are sized, or a damaged length could ask for an enormous
    // allocation.
    CheckAvailable(n, wide ? 2 : 1);
    if (wide) {
        std::u16string u(static_cast<std::size_t>(n), u'\0');
        Read(u.data(), u.size() * sizeof(char16_t));
        return skm::Utf16ToUtf8(u);
    }
    std::string s(static_cast<std::size_t>(n), '\0');
    Read(s.data(), s.size());
    return skm::Latin1ToUtf8(s);
}

// ---------------------------------------------------------------------------------------------------
// Counts and lists

void CArchive::WriteCount(std::uint64_t n)
{
    // Counts have no wide-text mark, so 0xFFFE is an ordinary value here, unlike in string
    // lengths. 70000 is stored as FF FF 70 11 01 00.
    if (n < 0xFFFF) {
        *this << std::uint16_t(n);
        return;
    }
    *this << std::uint16_t(0xFFFF);
    if (n < 0xFFFFFFFFu) {
        *this << std::uint32_t(n);
        return;
    }
    *this << std::uint32_t(0xFFFFFFFFu) << std::uint64_t(n);
}

std::uint64_t CArchive::ReadCount(std::uint64_t minElementSize)
{
    std::uint64_t n = Get<std::uint16_t>();
    if (n == 0xFFFF) {
        n = Get<std::uint32_t>();
        if (n == 0xFFFFFFFFu)
            n = Get<std::uint64_t>();
    }
    // With a minimum size of 0 the count comes back unchecked, and the caller must bound it before
    // allocating by it.
    if (minElementSize)
        CheckAvailable(n, minElementSize);
    return n;
}

void CArchive::WriteIntList(const std::vector<std::int32_t>& v)
{
    WriteCount(v.size());
    // An empty vector may have a null data pointer; Write returns on zero bytes before using it.
    Write(v.data(), v.size() * sizeof(std::int32_t));
}

std::vector<std::int32_t> CArchive::ReadIntList()
{
    const std::uint64_t n = ReadCount(sizeof(std::int32_t));
    std::vector<std::int32_t> v(static_cast<std::size_t>(n));
    Read(v.data(), v.size() * sizeof(std::int32_t));
    return v;
}

// ---------------------------------------------------------------------------------------------------
// Fonts

namespace {
// The order and field widths are the stored layout, shared by both font forms, and must match
// WriteFont.
void ReadFontNumbers(CArchive& ar, LOGFONTW& f)
{
    ar >> f.lfHeight >> f.lfWidth >> f.lfEscapement >> f.lfOrientation >> f.lfWeight;
    ar >> f.lfItalic >> f.lfUnderline >> f.lfStrikeOut >> f.lfCharSet;
    ar >> f.lfOutPrecision >> f.lfClipPrecision >> f.lfQuality >> f.lfPitchAndFamily;
}
}  // namespace

void CArchive::WriteFont(const LOGFONTW& f)
{
    *this << f.lfHeight << f.lfWidth << f.lfEscapement << f.lfOrientation << f.lfWeight;
    *this << f.lfItalic << f.lfUnderline << f.lfStrikeOut << f.lfCharSet;
    *this << f.lfOutPrecision << f.lfClipPrecision << f.lfQuality << f.lfPitchAndFamily;
    Write(f.lfFaceName.data(), f.lfFaceName.size() * sizeof(char16_t));
}

LOGFONTW CArchive::ReadFont()
{
    LOGFONTW f;
    ReadFontNumbers(*this, f);
    Read(f.lfFaceName.data(), f.lfFaceName.size() * sizeof(char16_t));
    return f;
}

LOGFONTW CArchive::ReadFontNarrow()
{
    LOGFONTW f;
    ReadFontNumbers(*this, f);
    // Only the face differs from ReadFont: 32 single bytes instead of 64, which accounts for 60
    // against 92 bytes. All 32 are consumed even when the name is shorter, so the reader ends up
    // behind the record.
    std::array<std::uint8_t, 32> face{};
    Read(face.data(), face.size());
    // Single-byte face names are taken as Latin-1; the name ends at its first zero.
    for (std::size_t i = 0; i < face.size() && face[i] != 0; ++i)
        f.lfFaceName[i] = char16_t(face[i]);
    return f;
}
