/*
 * Computes the layout of bitmap frames and converts 32-bit pixels into them. For 8-bit frames,
 * DibHalftoneIndex calculates the nearest palette entry directly instead of searching the table,
 * so its arithmetic must match the order in which MakeDibHalftonePalette adds the colours.
 */
#include "platform/DibFrame.h"

#include <array>

namespace {

constexpr int kDibCubeLevels = 6;
constexpr int kDibGreys = 40;

// Spaces the greys strictly between black and white, which the cube already has: k = 0 gives 6 and
// k = 39 gives 248.
int DibGreyLevel(int k) { return (k + 1) * 255 / (kDibGreys + 1); }

std::vector<std::uint32_t> MakeDibHalftonePalette()
{
    std::vector<std::uint32_t> p;
    p.reserve(256);
    // This nesting puts a cube colour at index 36r + 6g + b, 0 to 215; the greys follow from 216.
    for (int r = 0; r < kDibCubeLevels; ++r)
        for (int g = 0; g < kDibCubeLevels; ++g)
            for (int b = 0; b < kDibCubeLevels; ++b)
                p.push_back(std::uint32_t(r * 51) << 16 | std::uint32_t(g * 51) << 8 | std::uint32_t(b * 51));
    for (int k = 0; k < kDibGreys; ++k) {
        const std::uint32_t v = std::uint32_t(DibGreyLevel(k));
        p.push_back(v << 16 | v << 8 | v);
    }
    return p;
}

} // namespace

// Five pixels at 24 bits are 120 bits: (120 + 31) / 32 = 4 words, so 16 bytes. The 64-bit product
// avoids overflow for wide rows.
int DibRowBytes(int width, int bitsPerPixel) { return int((std::int64_t(width) * bitsPerPixel + 31) / 32 * 4); }

std::int64_t DibImageSize(int width, int height, int bitsPerPixel)
{
    return std::int64_t(DibRowBytes(width, bitsPerPixel)) * height;
}

int DibColourCount(int bitsPerPixel) { return bitsPerPixel <= 8 ? 1 << bitsPerPixel : 0; }

const std::vector<std::uint32_t>& DibHalftonePalette()
{
    static const std::vector<std::uint32_t> palette = MakeDibHalftonePalette();
    return palette;
}

std::uint8_t DibHalftoneIndex(std::uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    // Adding 25 rounds to the nearest level: 76 goes to level 1 (51), 77 to level 2 (102).
    const int cr = (r + 25) / 51, cg = (g + 25) / 51, cb = (b + 25) / 51;
    const int dr = r - cr * 51, dg = g - cg * 51, db = b - cb * 51;
    const int cubeErr = dr * dr + dg * dg + db * db;
    // The nearest grey to the mean, among the 40 greys.
    const int mean = (r + g + b + 1) / 3;
    // Inverts DibGreyLevel roughly; integer division can land one off, so both neighbours are
    // tried too. For 0x808080 the cube's error is 3 x 25² = 1875 and k is 19; level 20 (130) has
    // the smallest error, 12, so the result is 236.
    int k = mean * (kDibGreys + 1) / 255 - 1;
    int best = -1, bestErr = cubeErr;
    for (int j = k - 1; j <= k + 1; ++j) {
        if (j < 0 || j >= kDibGreys) continue;
        const int v = DibGreyLevel(j);
        const int e = (r - v) * (r - v) + (g - v) * (g - v) + (b - v) * (b - v);
        // On a tie the cube colour, or the darker grey found first, is kept.
        if (e < bestErr) {
            bestErr = e;
            best = j;
        }
    }
    if (best >= 0) return std::uint8_t(216 + best);
    return std::uint8_t(cr * 36 + cg * 6 + cb);
}

void ConvertToDib(const std::uint32_t* pixels, int width, int height, int strideWords, int bitsPerPixel,
                  std::vector<std::uint8_t>& out)
{
    const int rowBytes = DibRowBytes(width, bitsPerPixel);
    // The zero fill also supplies the row padding and the fourth byte of 32-bit pixels, which the
    // loop doesn't write.
    out.assign(std::size_t(rowBytes) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* src = pixels + std::ptrdiff_t(y) * strideWords;
        std::uint8_t* dst = out.data() + std::ptrdiff_t(height - 1 - y) * rowBytes;   // bottom-up
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = src[x];
            switch (bitsPerPixel) {
            case 8: dst[x] = DibHalftoneIndex(c); break;
            case 24:
                dst[3 * x] = std::uint8_t(c);
                dst[3 * x + 1] = std::uint8_t(c >> 8);
                dst[3 * x + 2] = std::uint8_t(c >> 16);
                break;
            default:
                dst[4 * x] = std::uint8_t(c);
                dst[4 * x + 1] = std::uint8_t(c >> 8);
                dst[4 * x + 2] = std::uint8_t(c >> 16);
                break;
            }
        }
    }
}
