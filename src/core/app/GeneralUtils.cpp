/*
 * Converts between plot values and pixel positions, turns numbers into text and text into numbers,
 * and copies, reverses or saves file contents. Both value-to-pixel functions send their double
 * result through one clamping conversion, and the pixel-to-value functions undo the same linear
 * mapping. The copy and reverse helpers work through a fixed-size buffer, so their memory use does
 * not grow with the file. They also move the position of the files handed to them, so a caller
 * cannot count on its earlier position. Nothing is kept between calls.
 */
#include "app/GeneralUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/FileUtils.h"
#include "app/StdioFile.h"
#include "numerics/Rounding.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Host.h"

namespace {

// Truncates toward zero, clamping to the int range; NaN gives fallback.
int TruncateToInt(double v, int fallback)
{
    // NaN must be caught first: every comparison with it is false, so it would reach the cast,
    // which is undefined for values an int cannot hold.
    if (std::isnan(v)) return fallback;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads exactly count bytes or throws.
void ReadFully(CFile* file, void* buffer, std::size_t count)
{
    // Read may deliver fewer bytes than asked for, so the loop goes on from where the last piece
    // ended; only a read of 0 bytes counts as the end of the file.
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (count > 0) {
        const std::size_t n = file->Read(p, count);
        if (n == 0) throw CFileException(CFileException::endOfFile, file->GetFilePath(), "Unexpected end of file " + file->GetFilePath());
        p += n;
        count -= n;
    }
}

} // namespace

// ---- Plot coordinates ----

int ValueToPixelX(double value, double max, double min, const CRect& r)
{
    if (max == min) return r.left;
    // With a range of 0 to 10, left 100 and width 200, the value 2.5 gives 100 + 2.5 * 200 / 10 =
    // 150.
    return TruncateToInt(r.left + (value - min) * r.Width() / (max - min), r.left);
}

double PixelToValueX(int x, double max, double min, const CRect& r)
{
    if (r.Width() == 0) return min;
    return min + (max - min) * (double(x) - r.left) / r.Width();
}

int ValueToPixelY(double value, double max, double min, const CRect& r)
{
    if (max == min) return r.bottom;
    // Pixel rows grow downwards, so the offset is taken from the bottom edge: min lands on
    // r.bottom and max on r.bottom minus the height.
    return TruncateToInt(r.bottom - (value - min) * r.Height() / (max - min), r.bottom);
}

double PixelToValueY(int y, double max, double min, const CRect& r)
{
    if (r.Height() == 0) return min;
    return min + (max - min) * (double(r.bottom) - y) / r.Height();
}

// ---- Numbers and text ----

std::string FormatSignificant(double x, int digits)
{
    if (x == 0.0) return "0";
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    // For 1234.5678 and 3 digits, e is 4 and scale 0.1, so 123.45678 rounds to 123 and is divided
    // back to 1230. For 0.0012345 and 2 digits, e is -2, which gives 4 decimals and scale 10000:
    // 12.345 becomes 12, then 0.0012.
    const int e = static_cast<int>(std::ceil(std::log10(std::fabs(x))));
    const int decimals = std::max(0, digits - e);
    const double scale = std::pow(10.0, digits - e);
    const double scaled = x * scale;
    // Extreme magnitudes can make the scale overflow or vanish; printing x directly avoids
    // dividing by zero or infinity below.
    if (!std::isfinite(scale) || scale == 0.0 || !std::isfinite(scaled)) return StrFormat("%.*f", decimals, x);
    // Halves away from zero; a scaled value beyond the int range is rounded the same way in double.
    const double rounded = std::fabs(scaled) < 2147483647.0 ? double(numerics::RoundToInt(scaled)) : std::round(scaled);
    return StrFormat("%.*f", decimals, rounded / scale);
}

std::string FormatDoubleTrimmed(double x)
{
    std::string text = StrFormat("%lf", x);
    // Infinities and NaN print without a '.', and are returned as they are.
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

int CountNumericFields(const std::string& line)
{
    int fields = 0;
    bool inField = false;
    for (const char c : line) {
        if (IsWhite(c)) {
            inField = false;
            continue;
        }
        // Only characters are checked, not number syntax: "1.5 -2e3" gives 2, but a lone "e" also
        // counts as a field. An empty line gives 0.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) return -1;
        if (!inField) ++fields;
        inField = true;
    }
    return fields;
}

int ReadFloatToken(const char* text, float& value)
{
    // The value and the length are found separately: for "  1.5abc 7" the value is 1.5 while the
    // count is 8, two blanks plus the whole token. A token that is no number gives 0.
    value = std::strtof(text, nullptr);
    int n = 0;
    while (text[n] != '\0' && IsWhite(text[n])) ++n;
    while (text[n] != '\0' && !IsWhite(text[n])) ++n;
    return n;
}

int CompareFloatsDescending(const void* a, const void* b)
{
    const float x = *static_cast<const float*>(a);
    const float y = *static_cast<const float*>(b);
    if (x < y) return 1;
    if (x > y) return -1;
    return 0;
}

// ---- Files ----

void CopyFileIntoArchive(CFile* source, CArchive& archive)
{
    constexpr std::size_t kPiece = 32768;
    std::vector<std::uint8_t> buffer(kPiece);
    source->Flush();
    source->SeekToBegin();
    for (;;) {
        const std::size_t n = source->Read(buffer.data(), kPiece);
        if (n == 0) break;
        archive.Write(buffer.data(), n);
    }
}

void ReverseFloatFile(CFile* source, CFile* destination)
{
    constexpr std::size_t kBlockValues = 16384;
    constexpr std::uint64_t kBlockBytes = kBlockValues * 4;
    // Whole values only, so that every block starts on a value boundary.
    const std::uint64_t count = source->GetLength() / 4;
    // Works from the last whole value backwards. With 20000 values offset starts at 80000, one
    // full block is read at 14464, and the 3616 values left at the front are handled after the
    // loop.
    std::uint64_t offset = count * 4;
    // The values are moved as 32-bit integers, so their bit patterns arrive unchanged, whatever
    // floats they stand for.
    std::vector<std::uint32_t> block(kBlockValues);
    while (offset >= kBlockBytes) {
        offset -= kBlockBytes;
        source->Seek(std::int64_t(offset), CFile::begin);
        ReadFully(source, block.data(), kBlockBytes);
        std::reverse(block.begin(), block.end());
        destination->Write(block.data(), kBlockBytes);
    }
    const std::size_t rest = std::size_t(count % kBlockValues);
    if (rest > 0) {
        source->SeekToBegin();
        ReadFully(source, block.data(), rest * 4);
        std::reverse(block.begin(), block.begin() + std::ptrdiff_t(rest));
        destination->Write(block.data(), rest * 4);
    }
    source->SeekToBegin();
    destination->SeekToBegin();
}

bool SaveTextToFile(const std::string& path, const std::string& text)
{
    CStdioFile file;
    if (!OpenTextFileForWrite(file, {}, path)) return false;
    try {
        file.WriteString(text);
        // Closing belongs inside the try: a failure at this point is reported and gives false just
        // like a failed write.
        file.Close();
    } catch (const CFileException& e) {
        Host().MessageBox(e.what(), MB_ICONSTOP);
        return false;
    }
    return true;
}
