#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "app/ColourRamp.h"

namespace {

CColourRamp BlackToWhite()
{
    CColourRamp r;
    r.m_Nodes[0] = r.m_Nodes[255] = 1;
    r.m_Red[255] = r.m_Green[255] = r.m_Blue[255] = 255;
    return r;
}

} // namespace

TEST(ColourRamp, BlackToWhiteIsGreyEverywhere)
{
    CColourRamp r = BlackToWhite();
    r.Interpolate();
    EXPECT_EQ(r.m_Red[128], 128);
    EXPECT_EQ(r.m_Green[128], 128);
    EXPECT_EQ(r.m_Blue[128], 128);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(r.m_Red[i], i);
        EXPECT_EQ(r.m_Green[i], r.m_Red[i]);
        EXPECT_EQ(r.m_Blue[i], r.m_Red[i]);
    }
}

TEST(ColourRamp, FallingStretchTruncatesAndLeavesTheOutsideAlone)
{
    // Nodes 10 (red 255) and 14 (red 0): s = -63.75, trunc(10 s) = -637, so
    // c[k] = trunc(-63.75 k + 892): 10 -> 254 (the stretch's first node is recomputed too),
    // 11 -> 190, 12 -> 127, 13 -> 63; the last node keeps 0 (hand-computed).
    CColourRamp r;
    r.m_Red.fill(7);
    r.m_Nodes[10] = r.m_Nodes[14] = 1;
    r.m_Red[10] = 255;
    r.m_Red[14] = 0;
    r.Interpolate();
    EXPECT_EQ(r.m_Red[9], 7);
    EXPECT_EQ(r.m_Red[10], 254);
    EXPECT_EQ(r.m_Red[11], 190);
    EXPECT_EQ(r.m_Red[12], 127);
    EXPECT_EQ(r.m_Red[13], 63);
    EXPECT_EQ(r.m_Red[14], 0);
    EXPECT_EQ(r.m_Red[15], 7);
}

TEST(ColourRamp, PalFileRoundTripGivesTheSameBytes)
{
    TempDir dir;
    CColourRamp a = BlackToWhite();
    a.m_Nodes[100] = 1;
    a.m_Red[100] = 200;
    a.Interpolate();
    a.SavePalFile(dir.File("a.PAL"));
    const std::string bytes = TempDir::ReadAll(dir.File("a.PAL"));
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a.PAL"});

    CColourRamp b;
    ASSERT_EQ(b.LoadPalFile(dir.File("a.PAL")), CColourRamp::loaded);
    b.SavePalFile(dir.File("b.PAL"));
    EXPECT_EQ(TempDir::ReadAll(dir.File("b.PAL")), bytes);
    EXPECT_EQ(b.m_Nodes, a.m_Nodes);
    EXPECT_EQ(b.m_Red, a.m_Red);
}

TEST(ColourRamp, HandBuiltAndShortFiles)
{
    TempDir dir;
    // Record i: red i, green 255 - i, blue 3, node on every 16th entry.
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += char(i);
        bytes += char(255 - i);
        bytes += char(3);
        bytes += char(i % 16 == 0 ? 1 : 0);
    }
    TempDir::WriteAll(dir.File("hand.PAL"), bytes);
    CColourRamp r;
    ASSERT_EQ(r.LoadPalFile(dir.File("hand.PAL")), CColourRamp::loaded);
    EXPECT_EQ(r.m_Red[200], 200);
    EXPECT_EQ(r.m_Green[200], 55);
    EXPECT_EQ(r.m_Blue[200], 3);
    EXPECT_EQ(r.m_Nodes[32], 1);
    EXPECT_EQ(r.m_Nodes[33], 0);

    // Two and a half records: the two are taken, the rest stays.
    CColourRamp s;
    s.m_Red.fill(9);
    TempDir::WriteAll(dir.File("short.PAL"), bytes.substr(0, 10));
    ASSERT_EQ(s.LoadPalFile(dir.File("short.PAL")), CColourRamp::loaded);
    EXPECT_EQ(s.m_Red[1], 1);
    EXPECT_EQ(s.m_Red[2], 9);

    EXPECT_EQ(s.LoadPalFile(dir.File("missing.PAL")), CColourRamp::openFailed);
    EXPECT_EQ(s.m_Red[1], 1);
}
