#pragma once
// CArchive: the program's binary encoding over a CFile, little-endian.
//  - strings: 0xFF, u16 0xFFFE, then the length in UTF-16 units (u8 below 255; 0xFF + u16 below 0xFFFE;
//    0xFF, 0xFFFF + u32; 0xFF, 0xFFFF, 0xFFFFFFFF + u64), then UTF-16LE units. Reading also accepts the
//    8-bit form (same length prefix, no 0xFFFE mark, then 8-bit characters, taken as Latin-1).
//  - counts: u16 below 0xFFFF; else 0xFFFF + u32; else 0xFFFF, 0xFFFFFFFF + u64.
//  - bool: one byte, 0 or 1.
// Text in memory is UTF-8 std::string.
// Loading checks every length and count against the bytes left before allocating, and throws
// CArchiveException. The version of the file being loaded is carried by the archive (SetLoadVersion).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/File.h"

class CArchiveException : public std::runtime_error {
public:
    enum Cause { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema, badCount };
    CArchiveException(Cause cause, const std::string& message) : std::runtime_error(message), m_cause(cause) {}
    Cause m_cause;
};

struct LOGFONTW;   // platform/GdiTypes.h; the archive reads and writes its stored form

class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    static constexpr std::size_t kDefaultBuffer = 4096;

    CArchive(CFile& file, Mode mode, std::size_t bufferSize = kDefaultBuffer);
    ~CArchive();   // Flush, errors ignored (call Close to see them)
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    CFile& GetFile() { return m_file; }
    // Storing: writes the buffered bytes to the file. Loading: drops the read-ahead and moves the
    // file back to the archive's read position.
    void Flush();
    void Close();                 // Flush; the archive is unusable afterwards

    // Version of the file being loaded or stored; nested objects choose their layout by it.
    void SetLoadVersion(int v) { m_version = v; }
    int GetLoadVersion() const { return m_version; }

    // Bytes between the read position and the end of the file (loading).
    std::uint64_t BytesLeft() const;
    // Throws badCount unless count * elementSize bytes are left (no overflow).
    void CheckAvailable(std::uint64_t count, std::uint64_t elementSize) const;
    // Skip n bytes forward (loading).
    void Skip(std::uint64_t n);
    // File position of the next byte read or written.
    std::uint64_t GetPosition() const;

    void Read(void* dst, std::size_t n);          // exactly n bytes or throws endOfFile
    void Write(const void* src, std::size_t n);

    // Scalars.
    template <typename T> requires std::is_arithmetic_v<T>
    CArchive& operator<<(T v) { StoreScalar(v); return *this; }
    template <typename T> requires std::is_arithmetic_v<T>
    CArchive& operator>>(T& v) { v = LoadScalar<T>(); return *this; }
    template <typename T> requires std::is_arithmetic_v<T>
    T Get() { return LoadScalar<T>(); }
    // A count, index, position or other bounded number, checked where it is read: outside lo .. hi
    // (or, for a floating-point value, not a finite number) the file is refused with badIndex and a
    // text naming the field ("The file "x" is damaged: the parent trace is 500, outside 1 .. 128.").
    // shown: added to the value and the bounds in that text (1 for an index shown counted from 1).
    template <typename T>
    requires std::is_arithmetic_v<T> T GetInRange(const char* field, T lo, T hi, T shown = T(0));
    // A floating-point value field: NaN and infinities are refused as above.
    template <typename T>
    requires std::is_floating_point_v<T> T GetFinite(const char* field);

    // Strings.
    void WriteString(const std::string& utf8);
    // Appends to out the bytes WriteString stores for utf8: for callers that put many small records
    // into one buffer and write it at once.
    static void AppendStringBytes(std::vector<std::uint8_t>& out, const std::string& utf8);
    std::string ReadString();
    CArchive& operator<<(const std::string& s) { WriteString(s); return *this; }
    CArchive& operator>>(std::string& s) { s = ReadString(); return *this; }
    CArchive& operator<<(const char* s) { WriteString(s); return *this; }

    // Counts (element counts of lists and arrays).
    void WriteCount(std::uint64_t n);
    // Reads a count and checks that count * minElementSize bytes remain (0 disables the check).
    std::uint64_t ReadCount(std::uint64_t minElementSize = 0);

    // A counted list of i32.
    void WriteIntList(const std::vector<std::int32_t>& v);
    std::vector<std::int32_t> ReadIntList();

    // Font (92-byte form) and 60-byte form with single-byte face name (older files).
    void WriteFont(const LOGFONTW& f);
    LOGFONTW ReadFont();
    LOGFONTW ReadFontNarrow();

private:
    template <typename T> void StoreScalar(T v);
    template <typename T> T LoadScalar();
    void FillBuffer(std::size_t need);
    std::string Where() const;                  // "the file "<path>"", or "the data" for memory
    std::string Damaged() const;                // "The file "<path>" is damaged: "
    void CheckUsable(Mode wanted) const;        // open and in the wanted direction, or throws
    [[noreturn]] void ThrowEndOfFile(std::uint64_t need) const;
    [[noreturn]] void ThrowOutOfRange(const char* field, const std::string& value, const std::string& range) const;
    void WriteStringLength(std::uint64_t n);
    std::uint64_t ReadStringLength(bool& wide);

    CFile& m_file;
    Mode m_mode;
    int m_version = 0;
    std::vector<std::uint8_t> m_buf;
    std::size_t m_bufPos = 0;   // next byte in m_buf
    std::size_t m_bufLen = 0;   // valid bytes in m_buf (loading)
    bool m_closed = false;
};

// Sizes and conversions shared by the encodings.
namespace skm {
std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);
std::string Latin1ToUtf8(const std::string& s);
}

#include <bit>
static_assert(std::endian::native == std::endian::little, "archives are little-endian; add byte swapping");

template <typename T> void CArchive::StoreScalar(T v)
{
    if constexpr (std::is_same_v<T, bool>) {
        const std::uint8_t b = v ? 1 : 0;
        Write(&b, 1);
    } else {
        Write(&v, sizeof v);
    }
}

template <typename T>
requires std::is_arithmetic_v<T> T CArchive::GetInRange(const char* field, T lo, T hi, T shown)
{
    const T v = LoadScalar<T>();
    if (v >= lo && v <= hi) return v;   // false for NaN
    const auto text = [](long double x) {
        char buf[64];
        std::snprintf(buf, sizeof buf, std::is_floating_point_v<T> ? "%Lg" : "%.0Lf", x);
        return std::string(buf);
    };
    ThrowOutOfRange(field, text((long double)v + (long double)shown),
                    text((long double)lo + (long double)shown) + " .. " + text((long double)hi + (long double)shown));
}

template <typename T>
requires std::is_floating_point_v<T> T CArchive::GetFinite(const char* field)
{
    const T v = LoadScalar<T>();
    if (std::isfinite(v)) return v;
    ThrowOutOfRange(field, std::isnan(v) ? "not a number" : "infinite", {});
}

template <typename T> T CArchive::LoadScalar()
{
    if constexpr (std::is_same_v<T, bool>) {
        std::uint8_t b = 0;
        Read(&b, 1);
        return b != 0;
    } else {
        T v;
        Read(&v, sizeof v);
        return v;
    }
}
