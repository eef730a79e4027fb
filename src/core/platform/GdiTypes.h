#pragma once
// The colour and font values that settings, documents and drawing code exchange, in their stored
// forms: a COLORREF is 0x00BBGGRR; a LOGFONTW is the 92-byte font description (CArchive::WriteFont
// and ReadFont read and write it).
#include <array>
#include <cstdint>
#include <string>

using COLORREF = std::uint32_t;   // 0x00BBGGRR
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

// Font description as stored in files: 92 bytes (5 x i32, 8 x u8, 32 UTF-16 units of face name).
struct LOGFONTW {
    std::int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
    std::uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0, lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
    std::array<char16_t, 32> lfFaceName{};
    std::string FaceName() const;               // UTF-8
    void SetFaceName(const std::string& utf8);  // cut to 31 units, zero-terminated
    bool operator==(const LOGFONTW&) const = default;
};
