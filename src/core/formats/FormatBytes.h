#pragma once
// Little-endian fields of foreign binary files, read from a byte buffer at a given offset. Callers
// check that offset + size lies inside the buffer before reading; these helpers only assemble bytes.
#include <cstdint>
#include <cstring>
#include <string>

inline std::uint16_t GetU16LE(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::int16_t GetI16LE(const std::uint8_t* p) { return std::int16_t(GetU16LE(p)); }
inline std::uint32_t GetU32LE(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::int32_t GetI32LE(const std::uint8_t* p) { return std::int32_t(GetU32LE(p)); }
inline float GetF32LE(const std::uint8_t* p)
{
    const std::uint32_t u = GetU32LE(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
inline double GetF64LE(const std::uint8_t* p)
{
    const std::uint64_t u = std::uint64_t(GetU32LE(p)) | (std::uint64_t(GetU32LE(p + 4)) << 32);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

// A string stored as a length byte followed by up to fieldSize - 1 characters (the field is
// fieldSize bytes). A length beyond the field is cut to it; the text also ends at a zero byte.
inline std::string GetCountedString(const std::uint8_t* p, std::size_t fieldSize)
{
    if (fieldSize == 0)
        return {};
    std::size_t n = p[0];
    if (n > fieldSize - 1)
        n = fieldSize - 1;
    std::string s(reinterpret_cast<const char*>(p + 1), n);
    const std::size_t zero = s.find('\0');
    if (zero != std::string::npos)
        s.resize(zero);
    return s;
}

// Characters up to the first zero byte, at most fieldSize of them.
inline std::string GetZeroEndedString(const std::uint8_t* p, std::size_t fieldSize)
{
    std::size_t n = 0;
    while (n < fieldSize && p[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}
