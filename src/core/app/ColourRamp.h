#pragma once
// CColourRamp: the 256-entry colour ramp that colours power and wavelet surfaces, edited in the ramp
// editor. Some entries are nodes; the entries between two nodes are interpolated per channel.
//
// Palette file (".PAL"): 1,024 bytes, no header, 256 records in entry order, each
//   red (u8), green (u8), blue (u8), node flag (u8: 1 node, 0 not).
#include <array>
#include <cstdint>
#include <string>

class CColourRamp {
public:
    static constexpr int kEntries = 256;
    static constexpr std::size_t kFileSize = 1024;

    enum LoadResult { loaded, openFailed, readError };

    // Interpolates every stretch between consecutive nodes: with s = (c[b] - c[a]) / (b - a) in
    // single precision, c[k] = trunc(k * s + (c[a] - trunc(a * s))) for k = a .. b - 1. Entries
    // before the first and after the last node keep their colour; the last node keeps its own.
    void Interpolate();

    // Writes the 1,024 bytes completely or not at all. Throws CFileException on failure; an
    // existing file is then unchanged.
    void SavePalFile(const std::string& path) const;
    // Reads the records in order. openFailed: nothing changed. readError: reading failed; the records
    // read before keep their new values. A file shorter than 1,024 bytes leaves the entries after its
    // last whole record as they were.
    LoadResult LoadPalFile(const std::string& path);

    std::array<std::uint8_t, kEntries> m_Red{};
    std::array<std::uint8_t, kEntries> m_Green{};
    std::array<std::uint8_t, kEntries> m_Blue{};
    std::array<int, kEntries> m_Nodes{};   // 1 for a node, 0 otherwise
};
