#pragma once
// Device-independent bitmap frames as AVI streams and the platform's bitmaps store them: rows
// bottom-up, each padded to a multiple of 4 bytes; 8 bits per pixel index a colour table of 256
// entries, 24 bits are blue, green, red, 32 bits blue, green, red and a zero byte.
#include <cstdint>
#include <vector>

// Bytes per row of a frame width pixels wide at bpp bits per pixel: ((width x bpp + 31) / 32) x 4.
int DibRowBytes(int width, int bitsPerPixel);
// Row bytes x height.
std::int64_t DibImageSize(int width, int height, int bitsPerPixel);
// Colour-table entries: 2^bpp for 8 bits or fewer, else none.
int DibColourCount(int bitsPerPixel);

// The fixed 256-colour table of 8-bit frames: a 6 x 6 x 6 colour cube (levels 0, 51, .., 255, blue
// varying fastest) followed by 40 greys between its levels. Entries are 0x00RRGGBB.
const std::vector<std::uint32_t>& DibHalftonePalette();
// The entry of DibHalftonePalette() nearest to an 0x..RRGGBB colour.
std::uint8_t DibHalftoneIndex(std::uint32_t rgb);

// Converts top-down 32-bit pixels (0xAARRGGBB words, stride in words) into a frame of bpp 8
// (halftone palette), 24 or 32 bits per pixel; out gets DibImageSize bytes.
void ConvertToDib(const std::uint32_t* pixels, int width, int height, int strideWords, int bitsPerPixel,
                  std::vector<std::uint8_t>& out);
