#pragma once
// Shared helpers of the Spike2, CFS and WinDaq reader tests: the fixtures' reference values, their
// bytes, and damaged copies written to a temporary folder.
#include "support/Fixtures.h"
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fmtfix {

inline const nlohmann::json& Reference()
{
    static const nlohmann::json ref = [] {
        std::ifstream in(skmtest::FixturesDir() + "/reference.json");
        return nlohmann::json::parse(in);
    }();
    return ref;
}

inline std::string FixturePath(const std::string& key) { return skmtest::FixturesDir() + "/" + key; }

inline std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

inline void PutI16(std::vector<std::uint8_t>& b, std::size_t at, std::int16_t v)
{
    b[at] = std::uint8_t(std::uint16_t(v));
    b[at + 1] = std::uint8_t(std::uint16_t(v) >> 8);
}

// Single-quoted for the shell.
inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs skmr-dump (with options before the path) on path; the JSON it printed, or null when it failed.
inline nlohmann::json RunDump(const std::string& path, const std::string& options = {})
{
    const std::string command = std::string(SKMR_DUMP) + " " + options + " " + ShellQuoted(path) + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return nullptr;
    std::string out;
    std::array<char, 65536> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
    return out.empty() ? nlohmann::json(nullptr) : nlohmann::json::parse(out, nullptr, false);
}

// A deterministic generator for damaged copies (xorshift).
struct cRng {
    std::uint64_t m_State = 0x9E3779B97F4A7C15ull;
    std::uint64_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 7;
        m_State ^= m_State << 17;
        return m_State;
    }
    std::size_t Below(std::size_t n) { return n ? std::size_t(Next() % n) : 0; }
};

}  // namespace fmtfix
