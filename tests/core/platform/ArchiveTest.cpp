/*
 * Pins down, byte by byte, what CArchive writes for strings, counts, integer lists, scalars and
 * fonts, and checks that the same bytes load back to the same values. Most tests run a lambda
 * through Store, which collects the output in a CMemFile, compare the result with hand-written
 * bytes, then open a second archive over those bytes to read them. Later tests feed cut or
 * oversized input and expect a CArchiveException with a given cause. The last ones cover buffer
 * sizes, positions, direction, the load version and colour packing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/Archive.h"
#include "platform/GdiTypes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs fn on a storing archive over a memory file and returns what reached the file. The inner
// scope matters: the archive buffers, so it has to be closed and gone before Detach takes the
// bytes, or the tail would be missing.
Bytes Store(const std::function<void(CArchive&)>& fn, std::size_t buffer = CArchive::kDefaultBuffer)
{
    CMemFile mem;
    {
        CArchive ar(mem, CArchive::store, buffer);
        fn(ar);
        ar.Close();
    }
    return mem.Detach();
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives the low n bytes of v, lowest first, so Le(700, 4) is BC 02 00 00. n may be at most 8,
// since a shift by 64 or more is undefined. Negative values are cast to std::uint32_t by the
// caller first.
Bytes Le(std::uint64_t v, int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
    return b;
}

// The length is clamped, so output that is too short gives a shorter vector and a failed
// comparison rather than a read past the end.
Bytes Prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + std::ptrdiff_t(std::min(n, b.size()))); }

// Loads one string from bytes that hold nothing else. The check for leftovers doesn't stop the
// function, so the caller still gets the text to compare and a failure shows both problems.
std::string ReadStringFrom(const Bytes& bytes)
{
    CMemFile mem(bytes);
    CArchive ar(mem, CArchive::load);
    std::string s = ar.ReadString();
    EXPECT_EQ(ar.BytesLeft(), 0u) << "a string should use every byte given";
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Strings

TEST(ArchiveString, LengthPrefixesAtEveryBoundary)
{
    const Bytes mark = {0xFF, 0xFE, 0xFF};
    // Lengths count UTF-16 units after the mark. Up to 254 they take one byte, up to 65533 an FF
    // and two bytes, and from 65534 an FF, FF FF and four bytes. 65534 can't use the two-byte form
    // because FF followed by FE FF is the mark itself. For example 70000 is 0x11170, stored as 70
    // 11 01 00.
    struct Case { std::size_t units; Bytes prefix; } cases[] = {
        {0, Cat(mark, {0x00})},
        {1, Cat(mark, {0x01})},
        {254, Cat(mark, {0xFE})},
        {255, Cat(mark, {0xFF, 0xFF, 0x00})},
        {65533, Cat(mark, {0xFF, 0xFD, 0xFF})},
        {65534, Cat(mark, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Cat(mark, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, Cat(mark, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        std::string text(c.units, 'x');
        // Every seventh character gets a letter that depends on its position, so text that is
        // shifted or has a block repeated doesn't compare equal as a plain run of x could.
        for (std::size_t i = 0; i < text.size(); i += 7)
            text[i] = char('a' + i % 26);
        const Bytes bytes = Store([&](CArchive& ar) { ar << text; });
        // Stops the test on a wrong size, because the loop below indexes up to the last expected
        // byte. For 254 units the size is 4 + 508 = 512.
        ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.units);
        EXPECT_EQ(Prefix(bytes, c.prefix.size()), c.prefix);
        // UTF-16LE units follow the prefix.
        for (std::size_t i = 0; i < c.units; ++i) {
            ASSERT_EQ(bytes[c.prefix.size() + 2 * i], std::uint8_t(text[i]));
            ASSERT_EQ(bytes[c.prefix.size() + 2 * i + 1], 0);
        }
        EXPECT_EQ(ReadStringFrom(bytes), text);
    }
}

// The bytes a caller appends for many records at once are the bytes WriteString stores (checked
// above): at the length boundaries, for text that is not ASCII and for invalid UTF-8.
TEST(ArchiveString, AppendedBytesAreTheStoredBytes)
{
    std::vector<std::string> texts = {"", "a", "\xC2\xB5V", "\xF0\x9D\x84\x9E clef", "bad \xC3( byte", "\xFF"};
    for (std::size_t n : {254u, 255u, 65533u, 65534u, 65535u, 70000u}) texts.emplace_back(n, 'q');
    // 302 bytes of UTF-8 but 301 UTF-16 units, so a length taken from the byte count would be
    // wrong here. The expected length bytes are FF 2D 01.
    texts.push_back(std::string(300, 'x') + "\xC3\xA9");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        Bytes appended = {7};   // appended after what is there
        CArchive::AppendStringBytes(appended, text);
        EXPECT_EQ(appended, Cat({7}, Store([&](CArchive& ar) { ar << text; })));
    }
}

TEST(ArchiveString, NonAsciiTextIsStoredAsUtf16AndReadBack)
{
    // The length is in units, not characters: U+1F600 is the pair D83D DE00, stored with length 2
    // as 3D D8 00 DE. The text with an inner zero is built with an explicit size of 3, since a
    // plain literal would end at the zero.
    struct Case { std::string utf8; Bytes bytes; } cases[] = {
        {"\xC3\xA9", {0xFF, 0xFE, 0xFF, 0x01, 0xE9, 0x00}},                                  // é
        {"\xE2\x82\xAC", {0xFF, 0xFE, 0xFF, 0x01, 0xAC, 0x20}},                              // €
        {"\xF0\x9F\x98\x80", {0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}},              // U+1F600, a pair
        {std::string("a\0b", 3), {0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 0, 0, 'b', 0}},            // inner zero kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        const Bytes bytes = Store([&](CArchive& ar) { ar.WriteString(c.utf8); });
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(ReadStringFrom(bytes), c.utf8);
    }
    const std::string mixed = "Z\xC3\xBCrich \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(ReadStringFrom(Store([&](CArchive& ar) { ar << mixed; })), mixed);
}

TEST(ArchiveString, NarrowFormIsReadAsLatin1)
{
    // Without the FF FE FF mark the length counts single bytes. FF announces a two-byte length,
    // and 2C 01 is 0x012C = 300.
    Bytes long300 = {0xFF, 0x2C, 0x01};
    long300.resize(3 + 300, 'q');
    long300[3] = 0xC4;   // Ä
    // Each byte is taken as the code point of the same value, so 0x80 becomes U+0080, which is C2
    // 80 in UTF-8. The literal before "b" is split because the hex escape would otherwise take the
    // b as another digit.
    struct Case { Bytes bytes; std::string utf8; } cases[] = {
        {{0x00}, ""},
        {{0x03, 'a', 0xE9, 'b'}, "a\xC3\xA9" "b"},
        {{0x02, 0xFF, 0x80}, "\xC3\xBF\xC2\x80"},
        {long300, "\xC3\x84" + std::string(299, 'q')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(ReadStringFrom(c.bytes), c.utf8);
    }
}

TEST(ArchiveString, SeveralStringsInARowKeepTheirBoundaries)
{
    // The neighbours use different length forms: one byte for the short and empty texts, FF and
    // two bytes for the 300 characters. A reader that took one byte too many or too few would
    // garble every string after it.
    const std::vector<std::string> texts = {"start FltTail", "", std::string(300, 'k'), "\xC3\xA9t\xC3\xA9", "guard string"};
    const Bytes bytes = Store([&](CArchive& ar) {
        for (const auto& t : texts)
            ar << t;
    });
    CMemFile mem(bytes);
    CArchive ar(mem, CArchive::load);
    for (const auto& t : texts)
        EXPECT_EQ(ar.ReadString(), t);
    EXPECT_EQ(ar.BytesLeft(), 0u);
}

// ---------------------------------------------------------------------------------------------------
// Text conversions

TEST(ArchiveText, InvalidUtf8BecomesReplacementCharacters)
{
    const std::u16string R = u"\uFFFD";
    // A sequence cut short after a valid start gives one U+FFFD for the whole piece, so E2 82
    // before x gives one. Where the second byte can't follow the first, each byte is replaced on
    // its own: E0 80 80 gives three and F4 90 80 80 gives four. The character after a cut sequence
    // must survive.
    struct Case { std::string in; std::u16string out; } cases[] = {
        {"plain", u"plain"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"a\xFF" "b", u"a" + R + u"b"},
        {"\xC3", R},                                // cut after the lead byte
        {"\xE2\x82" "x", R + u"x"},                 // cut sequence, next character kept
        {"\xC0\xAF", R + R},                        // overlong
        {"\xE0\x80\x80", R + R + R},                // overlong three-byte form
        {"\xED\xA0\x80", R + R + R},                // encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},        // above U+10FFFF
        {"\x80\xBF", R + R},                        // stray continuation bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(skm::Utf8ToUtf16(c.in), c.out);
    }
    // Stored text with invalid bytes reads back with U+FFFD in their place.
    EXPECT_EQ(ReadStringFrom(Store([](CArchive& ar) { ar << "a\xFF" "b"; })), "a\xEF\xBF\xBD" "b");
}

TEST(ArchiveText, Utf16ToUtf8ReplacesUnpairedSurrogates)
{
    struct Case { std::u16string in; std::string out; } cases[] = {
        {u"abc", "abc"},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xDC00), u'x'}, "\xEF\xBF\xBDx"},
        {std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skm::Utf16ToUtf8(c.in), c.out);
    EXPECT_EQ(skm::Latin1ToUtf8("A\xE9\xFF"), "A\xC3\xA9\xC3\xBF");
}

// ---------------------------------------------------------------------------------------------------
// Counts, lists, scalars

TEST(ArchiveCount, EncodingAtEveryBoundary)
{
    // Two bytes hold counts up to 0xFFFE; FF FF leads to four bytes, and FF FF FF FF in those
    // leads to eight. The largest value of each width is thus an escape and has to move to the
    // next width. Unlike string lengths, 0xFFFE stays in the short form, as counts have no mark to
    // collide with.
    struct Case { std::uint64_t n; Bytes bytes; } cases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {0xFFFFFFFEu, {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
        {0xFFFFFFFFu, Cat({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Le(0xFFFFFFFFu, 8))},
        {0x123456789Aull, Cat({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Le(0x123456789Aull, 8))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const Bytes bytes = Store([&](CArchive& ar) { ar.WriteCount(c.n); });
        EXPECT_EQ(bytes, c.bytes);
        CMemFile mem(bytes);
        CArchive ar(mem, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), c.n);   // no element size: no check against what is left
    }
}

TEST(ArchiveCount, IntListRoundTripAndBytes)
{
    EXPECT_EQ(Store([](CArchive& ar) { ar.WriteIntList({1, -2}); }),
              (Bytes{0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}));
    for (std::size_t n : {0u, 1u, 1000u, 0xFFFEu, 0xFFFFu, 70000u}) {
        SCOPED_TRACE(n);
        std::vector<std::int32_t> v(n);
        // The product is cut to 32 bits, which scatters the values over the whole signed range:
        // item 1 is 2654435761 - 4294967296 = -1640531535. Lost high bytes or a wrong sign would
        // show.
        for (std::size_t i = 0; i < n; ++i)
            v[i] = std::int32_t(i * 2654435761u);
        // The -7 behind the list shows that ReadIntList stops exactly at its end, also for the
        // empty list.
        const Bytes bytes = Store([&](CArchive& ar) { ar.WriteIntList(v); ar << std::int32_t(-7); });
        CMemFile mem(bytes);
        CArchive ar(mem, CArchive::load);
        EXPECT_EQ(ar.ReadIntList(), v);
        EXPECT_EQ(ar.Get<std::int32_t>(), -7);
    }
}

TEST(ArchiveScalar, LittleEndianBytesAndBool)
{
    // The C++ type of each operand picks the stored width, which is why the casts are needed. The
    // widths are 2, 2, 4, 4, 4, 8, 1, 1, 8 and 1, so 35 bytes with no padding between them.
    const Bytes bytes = Store([](CArchive& ar) {
        ar << std::int16_t(-2) << std::uint16_t(0x1234) << std::int32_t(-1) << std::uint32_t(0x01020304)
           << 1.5f << 1.0 << true << false << std::int64_t(-3) << std::uint8_t(0xAB);
    });
    const Bytes expected = {0xFE, 0xFF, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01,
                            0x00, 0x00, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x01, 0x00,
                            0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xAB};
    EXPECT_EQ(bytes, expected);

    CMemFile mem(bytes);
    CArchive ar(mem, CArchive::load);
    EXPECT_EQ(ar.Get<std::int16_t>(), -2);
    EXPECT_EQ(ar.Get<std::uint16_t>(), 0x1234);
    EXPECT_EQ(ar.Get<std::int32_t>(), -1);
    EXPECT_EQ(ar.Get<std::uint32_t>(), 0x01020304u);
    EXPECT_EQ(ar.Get<float>(), 1.5f);
    EXPECT_EQ(ar.Get<double>(), 1.0);
    EXPECT_TRUE(ar.Get<bool>());
    EXPECT_FALSE(ar.Get<bool>());
    std::int64_t i64 = 0;
    std::uint8_t u8 = 0;
    ar >> i64 >> u8;
    EXPECT_EQ(i64, -3);
    EXPECT_EQ(u8, 0xAB);

    CMemFile other(Bytes{0x02});
    CArchive ar2(other, CArchive::load);
    EXPECT_TRUE(ar2.Get<bool>()) << "any non-zero byte reads as true";
}

// ---------------------------------------------------------------------------------------------------
// Fonts

TEST(ArchiveFont, WideFormIs92BytesAndReadsBack)
{
    // Every field gets its own value so that two swapped fields can't go unnoticed. The 92 bytes
    // are five 4-byte integers, eight single bytes and a face name of 32 UTF-16 units: 20 + 8 +
    // 64.
    LOGFONTW f;
    f.lfHeight = -13; f.lfWidth = 2; f.lfEscapement = 900; f.lfOrientation = 450; f.lfWeight = 700;
    f.lfItalic = 1; f.lfUnderline = 2; f.lfStrikeOut = 3; f.lfCharSet = 4;
    f.lfOutPrecision = 5; f.lfClipPrecision = 6; f.lfQuality = 7; f.lfPitchAndFamily = 8;
    f.SetFaceName("Ar\xC3\xA9");
    const Bytes bytes = Store([&](CArchive& ar) { ar.WriteFont(f); });
    ASSERT_EQ(bytes.size(), 92u);
    EXPECT_EQ(Prefix(bytes, 4), Le(std::uint32_t(-13), 4));
    // The weight is the fifth integer, hence offset 16; the eight byte fields start at 20 and the
    // face name at 28.
    EXPECT_EQ(Bytes(bytes.begin() + 16, bytes.begin() + 20), Le(700, 4));
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 28), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Bytes(bytes.begin() + 28, bytes.begin() + 38), (Bytes{'A', 0, 'r', 0, 0xE9, 0, 0, 0, 0, 0}));

    CMemFile mem(bytes);
    CArchive ar(mem, CArchive::load);
    const LOGFONTW g = ar.ReadFont();
    EXPECT_EQ(g, f);
    EXPECT_EQ(g.FaceName(), "Ar\xC3\xA9");
}

TEST(ArchiveFont, NarrowFormIs60BytesWithLatin1Face)
{
    // Builds the narrow form by hand: 20 bytes of integers, 8 single bytes and a 32-byte face
    // name, 60 in all. After the eight name bytes the data is 36 long, and resize fills the rest
    // of the name field with zeros.
    Bytes bytes = Cat(Cat(Le(std::uint32_t(-11), 4), Le(0, 4)), Cat(Le(0, 4), Le(0, 4)));
    bytes = Cat(bytes, Le(400, 4));
    bytes = Cat(bytes, {0, 1, 0, 0, 3, 2, 1, 34});
    const Bytes face = {'C', 'o', 'u', 'r', 'i', 'e', 'r', 0xE9};
    bytes = Cat(bytes, face);
    bytes.resize(60, 0);
    bytes.push_back(0x5A);   // the next field

    CMemFile mem(bytes);
    CArchive ar(mem, CArchive::load);
    const LOGFONTW f = ar.ReadFontNarrow();
    EXPECT_EQ(ar.GetPosition(), 60u);
    EXPECT_EQ(ar.Get<std::uint8_t>(), 0x5A);
    EXPECT_EQ(f.lfHeight, -11);
    EXPECT_EQ(f.lfWeight, 400);
    EXPECT_EQ(f.lfUnderline, 1);
    EXPECT_EQ(f.lfOutPrecision, 3);
    EXPECT_EQ(f.lfPitchAndFamily, 34);
    EXPECT_EQ(f.FaceName(), "Courier\xC3\xA9");
    // Looks at the raw units as well: the Latin-1 byte E9 has become one unit, and the terminator
    // follows directly.
    EXPECT_EQ(f.lfFaceName[7], char16_t(0xE9));
    EXPECT_EQ(f.lfFaceName[8], u'\0');
}

TEST(ArchiveFont, FaceNameIsCutTo31UnitsWithoutSplittingAPair)
{
    // The field has 32 units, the last kept for the terminator. Thirty c's and a pair need 32
    // units, so only half the pair would fit and the whole pair is dropped. Twenty-nine d's and a
    // pair need exactly 31 and stay whole.
    struct Case { std::string in; std::string out; } cases[] = {
        {std::string(40, 'a'), std::string(31, 'a')},
        {std::string(31, 'b'), std::string(31, 'b')},
        {std::string(30, 'c') + "\xF0\x9F\x98\x80", std::string(30, 'c')},
        {std::string(29, 'd') + "\xF0\x9F\x98\x80", std::string(29, 'd') + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        LOGFONTW f;
        // Filling the field first makes a missing terminator visible, since old z's would
        // otherwise remain at the end.
        f.lfFaceName.fill(u'z');
        f.SetFaceName(c.in);
        EXPECT_EQ(f.FaceName(), c.out);
        EXPECT_EQ(f.lfFaceName[31], u'\0');
    }
}

// ---------------------------------------------------------------------------------------------------
// Damaged input: every length is checked before anything is allocated.

TEST(ArchiveDamage, TruncatedAndLyingLengthsFailCleanly)
{
    using C = CArchiveException;
    enum What { String, IntList, Count4, Font, FontNarrow, Int32, Double };
    // A fixed-size piece that is cut gives endOfFile; a length that is complete but asks for more
    // than is left gives badCount. For example 5 units need 10 bytes where 2 are left. The huge
    // values are picked to wrap in 64 bits: 2^63 units of 2 bytes and 2^62 items of 4 bytes both
    // multiply to 0, which would seem to fit. A second mark where a length belongs gives
    // badSchema.
    struct Case { const char* name; What what; Bytes bytes; C::Cause cause; } cases[] = {
        {"empty input, string", String, {}, C::endOfFile},
        {"mark cut", String, {0xFF, 0xFE}, C::endOfFile},
        {"length cut", String, {0xFF, 0xFE, 0xFF, 0xFF, 0x10}, C::endOfFile},
        {"text cut", String, {0xFF, 0xFE, 0xFF, 0x05, 'a', 0}, C::badCount},
        {"narrow text cut", String, {0x09, 'a', 'b'}, C::badCount},
        {"u32 length in a 10-byte file", String, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}, C::badCount},
        {"u32 escape without u64", String, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, C::endOfFile},
        {"u64 length 2^63", String, Cat({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Le(1ull << 63, 8)), C::badCount},
        {"u64 length max", String, Cat({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Le(~0ull, 8)), C::badCount},
        {"narrow u64 length max", String, Cat({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Le(~0ull, 8)), C::badCount},
        {"second mark", String, {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0, 0, 0}, C::badSchema},
        {"list count 0xFFFFFFFE", IntList, {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, C::badCount},
        {"list count 2^62", IntList, Cat({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Le(1ull << 62, 8)), C::badCount},
        {"list one short", IntList, {0x02, 0x00, 1, 0, 0, 0, 2, 0, 0}, C::badCount},
        {"list count cut", IntList, {0xFF, 0xFF, 0x01}, C::endOfFile},
        {"count of 8-byte items", Count4, {0x03, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, C::badCount},
        {"font cut", FontNarrow, Bytes(59, 0), C::endOfFile},
        {"wide font cut", Font, Bytes(91, 0), C::endOfFile},
        {"int cut", Int32, {1, 2, 3}, C::endOfFile},
        {"double cut", Double, {1, 2, 3, 4, 5, 6, 7}, C::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMemFile mem(c.bytes);
        CArchive ar(mem, CArchive::load);
        try {
            switch (c.what) {
            case String: ar.ReadString(); break;
            case IntList: ar.ReadIntList(); break;
            // The element size is 8 here: 3 items need 24 bytes and only 16 follow the count, so
            // the count is refused before any item is read.
            case Count4: ar.ReadCount(8); break;
            case Font: ar.ReadFont(); break;
            case FontNarrow: ar.ReadFontNarrow(); break;
            case Int32: ar.Get<std::int32_t>(); break;
            case Double: ar.Get<double>(); break;
            }
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            // badCount proves the check came before the allocation and the read.
            EXPECT_EQ(e.m_cause, c.cause) << e.what();
            EXPECT_GT(std::string(e.what()).size(), 20u);
        }
        // Anything else (std::bad_alloc, std::length_error) escapes and fails the test.
    }
}

TEST(ArchiveDamage, MessagesNameTheFileAndTheNumbers)
{
    // The length 0xFFFFFFFE is 4294967294, and its prefix uses up all ten bytes: mark, FF, FF FF
    // and the four-byte value. Hence the message must speak of 0 bytes left.
    CMemFile mem(Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF});
    CArchive ar(mem, CArchive::load);
    try {
        ar.ReadString();
        FAIL();
    } catch (const CArchiveException& e) {
        const std::string msg = e.what();
        EXPECT_NE(msg.find("4294967294"), std::string::npos) << msg;
        EXPECT_NE(msg.find("0 bytes are left"), std::string::npos) << msg;
    }
    CMemFile small(Bytes{1, 2});
    CArchive ar2(small, CArchive::load);
    try {
        ar2.Get<std::int32_t>();
        FAIL();
    } catch (const CArchiveException& e) {
        // The whole text is fixed: the number is the full size of the item asked for, not the two
        // bytes lacking, and the position is where the item starts.
        EXPECT_EQ(std::string(e.what()), "Unexpected end of the data: 4 more bytes were expected at byte 0.");
    }
}

TEST(ArchiveDamage, CheckAvailableGuardsOverflow)
{
    CMemFile mem(Bytes(100, 0));
    CArchive ar(mem, CArchive::load);
    // 25 x 4 is exactly the 100 bytes there, 26 x 4 is 104. For 2^62 + 1 items of 4 bytes the
    // product wraps to 4, so comparing a plain product would let it through. All cases share one
    // archive, so a check must not move the position: 100 x 1 passes only if 25 x 4 used nothing
    // up.
    struct Case { std::uint64_t count, size; bool ok; } cases[] = {
        {25, 4, true}, {26, 4, false}, {100, 1, true}, {101, 1, false}, {0, 1000, true},
        {1000, 0, true}, {~0ull, 2, false}, {(1ull << 62) + 1, 4, false}, {1, ~0ull, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.size));
        if (c.ok)
            EXPECT_NO_THROW(ar.CheckAvailable(c.count, c.size));
        else
            EXPECT_THROW(ar.CheckAvailable(c.count, c.size), CArchiveException);
    }
}

// ---------------------------------------------------------------------------------------------------
// Buffering, positions, direction

TEST(ArchiveBuffer, MixedSizesRoundTripWithAnyBufferSize)
{
    std::vector<std::int32_t> big(5000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::int32_t(i) - 2500;
    // Each record is 4 + 1 + 8 = 13 bytes, so items don't line up with the buffers. With 64 bytes
    // the fifth double lies at 57 to 64 and crosses the buffer's end. The block of 20000 bytes is
    // larger than all buffers but the last.
    const auto write = [&](CArchive& ar) {
        for (int i = 0; i < 300; ++i)
            ar << std::int32_t(i) << std::uint8_t(i) << double(i) / 3;
        ar << std::string(1000, 'w');
        ar.Write(big.data(), big.size() * 4);
        ar << "tail";
    };
    const Bytes reference = Store(write);
    // The buffer size must change neither the stored bytes nor what is read. Size 1 can't even
    // hold one integer, and 1 MiB holds the whole output at once.
    for (std::size_t bufSize : {std::size_t(1), std::size_t(64), std::size_t(100), std::size_t(4096), std::size_t(1 << 20)}) {
        SCOPED_TRACE(bufSize);
        EXPECT_EQ(Store(write, bufSize), reference);
        CMemFile mem(reference);
        CArchive ar(mem, CArchive::load, bufSize);
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(ar.Get<std::int32_t>(), i);
            ASSERT_EQ(ar.Get<std::uint8_t>(), std::uint8_t(i));
            ASSERT_EQ(ar.Get<double>(), double(i) / 3);
        }
        EXPECT_EQ(ar.GetPosition(), 300u * 13);
        EXPECT_EQ(ar.ReadString(), std::string(1000, 'w'));
        std::vector<std::int32_t> got(big.size());
        ar.Read(got.data(), got.size() * 4);
        EXPECT_EQ(got, big);
        EXPECT_EQ(ar.ReadString(), "tail");
        EXPECT_EQ(ar.BytesLeft(), 0u);
        EXPECT_THROW(ar.Get<std::uint8_t>(), CArchiveException);
    }
}

TEST(ArchiveBuffer, PositionsSkipAndFlushBackToTheFile)
{
    // Each byte holds its own offset modulo 256, so a value read tells where it came from: offset
    // 517 gives 5.
    Bytes bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i);
    CMemFile mem(bytes);
    mem.Seek(10, CFile::begin);   // an archive starts where the file stands
    CArchive ar(mem, CArchive::load, 128);
    EXPECT_EQ(ar.GetPosition(), 10u);
    EXPECT_EQ(ar.BytesLeft(), 990u);
    EXPECT_EQ(ar.Get<std::uint8_t>(), 10);
    // One byte was read at 10, so the skip goes from 11 to 16. After the byte at 16 the skip of
    // 500 goes from 17 to 517, beyond the 128 bytes the buffer can hold.
    ar.Skip(5);
    EXPECT_EQ(ar.Get<std::uint8_t>(), 16);
    ar.Skip(500);   // past the buffered bytes
    EXPECT_EQ(ar.GetPosition(), 517u);
    EXPECT_EQ(ar.Get<std::uint8_t>(), std::uint8_t(517));
    EXPECT_EQ(ar.BytesLeft(), 482u);
    // 518 bytes are behind the reader and 482 are left, so 483 is one too many. The refused skip
    // must leave the position alone, which the flush below relies on to find 518.
    EXPECT_THROW(ar.Skip(483), CArchiveException);
    ar.Flush();   // the file comes back to the reader's position
    EXPECT_EQ(mem.GetPosition(), 518u);
    EXPECT_EQ(ar.Get<std::uint8_t>(), std::uint8_t(518));
    ar.Skip(481);
    EXPECT_EQ(ar.BytesLeft(), 0u);

    CMemFile out;
    CArchive st(out, CArchive::store, 64);
    st << std::int32_t(1) << std::int64_t(2);
    // The archive's position counts the 4 + 8 bytes still in its buffer, while the file stays
    // empty until Flush.
    EXPECT_EQ(st.GetPosition(), 12u);
    EXPECT_EQ(out.GetLength(), 0u) << "still buffered";
    st.Flush();
    EXPECT_EQ(out.GetLength(), 12u);
}

TEST(ArchiveBuffer, DestructorFlushesAndWrongDirectionThrows)
{
    CMemFile out;
    {
        CArchive st(out, CArchive::store);
        st << std::uint16_t(0xBEEF);
        // Reading from a storing archive is refused and must not disturb the two bytes waiting in
        // the buffer; there is no Close here, so the destructor has to write them out.
        EXPECT_THROW(st.Get<std::int32_t>(), CArchiveException);
        EXPECT_THROW(st.BytesLeft(), CArchiveException);
    }
    EXPECT_EQ(out.Data(), (Bytes{0xEF, 0xBE}));

    out.SeekToBegin();
    CArchive ld(out, CArchive::load);
    try {
        ld << 1;
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
    // The file was rewound and nothing has been read, so two bytes are still there. The exception
    // therefore comes from the closed archive, not from the end of the data.
    ld.Close();
    EXPECT_THROW(ld.Get<std::uint8_t>(), CArchiveException);
}

TEST(ArchiveVersion, LoadVersionIsCarriedByTheArchive)
{
    // An empty file is enough, as the version isn't read from the data: it is 0 until the loading
    // code sets it.
    CMemFile mem;
    CArchive ar(mem, CArchive::load);
    EXPECT_EQ(ar.GetLoadVersion(), 0);
    ar.SetLoadVersion(48);
    EXPECT_EQ(ar.GetLoadVersion(), 48);
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_FALSE(ar.IsStoring());
}

TEST(ArchiveColour, RgbPacksRedLowest)
{
    // Red is the lowest byte, green the next and blue the third: 0x12 + (0x34 << 8) + (0x56 << 16)
    // = 0x563412.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x00563412u);
    EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}
