#pragma once
// A mono 16-bit WAV recording of n samples at 10 kHz (0.1 ms per sample), a sawtooth of 200 samples.
#include <cstdint>
#include <fstream>
#include <string>

inline void WriteTestWav(const std::string& path, int n)
{
    std::string b = "RIFF";
    const auto u32 = [&b](std::uint32_t v) { for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF); };
    const auto u16 = [&b](std::uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); };
    u32(36 + 2 * std::uint32_t(n));
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(10000);
    u32(20000);
    u16(2);
    u16(16);
    b += "data";
    u32(2 * std::uint32_t(n));
    for (int i = 0; i < n; ++i) u16(std::uint16_t(std::int16_t(i % 200 - 100)));
    std::ofstream(path, std::ios::binary) << b;
}
