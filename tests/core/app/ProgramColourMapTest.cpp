#include <gtest/gtest.h>

#include "app/ProgramColourMap.h"
#include "platform/GdiTypes.h"

// The start-up ramp at the ends of its five segments (colours as 0x00BBGGRR).
TEST(ProgramColourMap, StartsAsTheFiveSegmentRamp)
{
    const CProgramColourMap map = MakeDefaultProgramColourMap();
    const struct {
        int entry;
        COLORREF colour;
    } ends[] = {
        {0, 0xFF0000},     // blue
        {48, 0xFFFE00},    // cyan
        {96, 0x00FE00},    // green
        {143, 0x00FEF9},   // yellow
        {144, 0x00FDFF},
        {240, 0x0000FF},   // red
        {241, 0x0000F7},   // then down in steps of 8
        {255, 0x000087},   // dark red
    };
    for (const auto& e : ends) EXPECT_EQ(map[std::size_t(e.entry)], e.colour) << "entry " << e.entry;
    // Each component moves one way only inside a segment.
    for (int i = 1; i <= 48; ++i) EXPECT_GE((map[std::size_t(i)] >> 8) & 0xFF, (map[std::size_t(i - 1)] >> 8) & 0xFF);
    for (int i = 49; i <= 96; ++i) EXPECT_LE(map[std::size_t(i)] >> 16, map[std::size_t(i - 1)] >> 16);
    EXPECT_EQ(ProgramColourMap, map);
}
