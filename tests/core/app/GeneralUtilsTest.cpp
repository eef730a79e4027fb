#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/TempDir.h"
#include "app/GeneralUtils.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"

TEST(GeneralUtils, FormatSignificant)
{
    struct Case {
        double x;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {1234.5678, 3, "1230"}, {0.0012345, 2, "0.0012"}, {0.0, 3, "0"}, {-0.0, 3, "0"},
        {1234.5678, 6, "1234.57"}, {-1234.5678, 3, "-1230"}, {2.5, 1, "3"}, {-2.5, 1, "-3"},
        {1000.0, 3, "1000"}, {0.2, 2, "0.20"}, {99.96, 3, "100.0"}, {7.0, 1, "7"},
        {1234567890123.0, 13, "1234567890123"},   // scaled value beyond the int range
    };
    for (const Case& c : cases) EXPECT_EQ(FormatSignificant(c.x, c.digits), c.text) << c.x << " " << c.digits;
    EXPECT_EQ(FormatSignificant(NAN, 3), "nan");
    EXPECT_EQ(FormatSignificant(-INFINITY, 3), "-inf");
}

TEST(GeneralUtils, FormatDoubleTrimmedAndNumericFields)
{
    const std::pair<double, const char*> trimmed[] = {
        {2.5, "2.5"}, {3.0, "3"}, {-0.25, "-0.25"}, {100.0, "100"}, {0.0, "0"}, {1e-7, "0"}, {1234567.125, "1234567.125"},
    };
    for (const auto& [x, text] : trimmed) EXPECT_EQ(FormatDoubleTrimmed(x), text) << x;

    const std::pair<const char*, int> fields[] = {
        {"1.5\t-2e3   ", 2}, {"  3 4 5", 3}, {"", 0}, {"   ", 0}, {"1.0 x", -1}, {"1,2", -1},
        {"+1E-3\r\n", 1}, {"nan", -1},
    };
    for (const auto& [line, n] : fields) EXPECT_EQ(CountNumericFields(line), n) << line;
}

TEST(GeneralUtils, ReadFloatTokenAndDescendingOrder)
{
    float value = 0;
    EXPECT_EQ(ReadFloatToken("  1.5e2 7", value), 7);
    EXPECT_FLOAT_EQ(value, 150.0f);
    EXPECT_EQ(ReadFloatToken("-3\t", value), 2);
    EXPECT_FLOAT_EQ(value, -3.0f);
    EXPECT_EQ(ReadFloatToken("abc 2", value), 3);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(ReadFloatToken("", value), 0);
    EXPECT_EQ(ReadFloatToken("1e999", value), 5);
    EXPECT_TRUE(std::isinf(value));

    std::vector<float> v{3.f, -1.f, 7.5f, 3.f, 0.f};
    std::qsort(v.data(), v.size(), sizeof(float), CompareFloatsDescending);
    EXPECT_EQ(v, (std::vector<float>{7.5f, 3.f, 3.f, 0.f, -1.f}));
    const float a = 1.f, b = 2.f;
    EXPECT_EQ(CompareFloatsDescending(&a, &b), 1);
    EXPECT_EQ(CompareFloatsDescending(&b, &a), -1);
    EXPECT_EQ(CompareFloatsDescending(&a, &a), 0);
}

TEST(GeneralUtils, PlotCoordinates)
{
    const CRect r(10, 20, 110, 220);   // 100 wide, 200 high
    struct Case {
        double value;
        int x;
        int y;
    };
    // Values from -50 to 50 across the area.
    const Case cases[] = {
        {-50.0, 10, 220}, {50.0, 110, 20}, {0.0, 60, 120}, {-49.5, 10, 219}, {12.34, 72, 95},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueToPixelX(c.value, 50.0, -50.0, r), c.x) << c.value;
        EXPECT_EQ(ValueToPixelY(c.value, 50.0, -50.0, r), c.y) << c.value;
    }
    EXPECT_DOUBLE_EQ(PixelToValueX(10, 50.0, -50.0, r), -50.0);
    EXPECT_DOUBLE_EQ(PixelToValueX(110, 50.0, -50.0, r), 50.0);
    EXPECT_DOUBLE_EQ(PixelToValueX(35, 50.0, -50.0, r), -25.0);
    EXPECT_DOUBLE_EQ(PixelToValueY(220, 50.0, -50.0, r), -50.0);
    EXPECT_DOUBLE_EQ(PixelToValueY(20, 50.0, -50.0, r), 50.0);
    EXPECT_DOUBLE_EQ(PixelToValueY(70, 50.0, -50.0, r), 25.0);
    // Degenerate ranges and areas give an edge instead of dividing by zero.
    EXPECT_EQ(ValueToPixelX(3.0, 5.0, 5.0, r), 10);
    EXPECT_EQ(ValueToPixelY(3.0, 5.0, 5.0, r), 220);
    EXPECT_EQ(PixelToValueX(4, 5.0, 1.0, CRect(3, 3, 3, 3)), 1.0);
    EXPECT_EQ(ValueToPixelX(1e300, 1.0, 0.0, r), INT_MAX);
    EXPECT_EQ(ValueToPixelX(NAN, 1.0, 0.0, r), 10);
}

TEST(GeneralUtils, ReverseFloatFileAcrossBlocks)
{
    // 40,000 values (160,000 bytes: two whole 65,536-byte blocks and 7,232 values left over), plus
    // two stray bytes that make no whole value.
    TempDir dir;
    const std::string path = dir.File("fwd.bin");
    constexpr std::size_t n = 40000;
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = float(i) * 0.5f - 7.f;
    std::string bytes(reinterpret_cast<const char*>(values.data()), n * 4);
    TempDir::WriteAll(path, bytes + "xy");

    CFile source(path, CFile::modeRead);
    CMemFile destination;
    ReverseFloatFile(&source, &destination);
    EXPECT_EQ(source.GetPosition(), 0u);
    EXPECT_EQ(destination.GetPosition(), 0u);
    ASSERT_EQ(destination.GetLength(), n * 4);
    std::vector<float> reversed(n);
    std::memcpy(reversed.data(), destination.Data().data(), n * 4);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(reversed[i], values[n - 1 - i]) << i;
}

TEST(GeneralUtils, ReverseFloatFileSmallAndEmpty)
{
    std::vector<std::uint8_t> bytes;
    for (float f : {1.f, 2.f, 3.f}) {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    CMemFile source(bytes);
    CMemFile destination;
    ReverseFloatFile(&source, &destination);
    std::vector<float> out(3);
    ASSERT_EQ(destination.GetLength(), 12u);
    std::memcpy(out.data(), destination.Data().data(), 12);
    EXPECT_EQ(out, (std::vector<float>{3.f, 2.f, 1.f}));

    CMemFile empty, emptyOut;
    ReverseFloatFile(&empty, &emptyOut);
    EXPECT_EQ(emptyOut.GetLength(), 0u);
}

TEST(GeneralUtils, CopyFileIntoArchive)
{
    std::vector<std::uint8_t> bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7 + 3);
    CMemFile source(bytes);
    source.Seek(123, CFile::begin);   // the copy starts at the beginning whatever the position
    CMemFile target;
    {
        CArchive ar(target, CArchive::store);
        ar << std::int32_t(-1);
        CopyFileIntoArchive(&source, ar);
        ar.Close();
    }
    ASSERT_EQ(target.GetLength(), bytes.size() + 4);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), target.Data().begin() + 4));
}

TEST(GeneralUtils, SaveTextToFile)
{
    TempDir dir;
    CScriptedHost host;
    const std::string path = dir.File("out.txt");
    TempDir::WriteAll(path, "old content that is longer");
    EXPECT_TRUE(SaveTextToFile(path, "a\r\nb\nc"));
    EXPECT_EQ(TempDir::ReadAll(path), "a\r\nb\r\nc");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});

    // Empty path: asks; Cancel gives false without a message.
    EXPECT_FALSE(SaveTextToFile("", "x"));
    EXPECT_TRUE(host.messages.empty());
    host.fileChoices.push_back({dir.File("chosen.txt")});
    EXPECT_TRUE(SaveTextToFile("", "chosen"));
    EXPECT_EQ(TempDir::ReadAll(dir.File("chosen.txt")), "chosen");

    // A folder that does not exist.
    EXPECT_FALSE(SaveTextToFile(dir.File("no/such/folder.txt"), "x"));
    EXPECT_EQ(host.LastMessage(), "Couldn't open file");
}
