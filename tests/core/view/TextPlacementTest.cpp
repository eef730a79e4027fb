// Texts of one picture kept apart: a text that meets a taken box moves down, then up, by its own
// height within its bounds, and is left out when no row is free.
#include <gtest/gtest.h>

#include "view/TextPlacement.h"

TEST(TextPlacementTest, TextsMoveToTheNextFreeRowOrAreLeftOut)
{
    CTextPlacer p;
    const CRect bounds(0, 0, 500, 60);
    p.Reserve(CRect(100, 20, 160, 35));   // a trace label
    // Free: where it was asked.
    EXPECT_EQ(p.Place(CRect(0, 0, 50, 15), bounds), CRect(0, 0, 50, 15));
    // Two markers at one time: the second goes one row down.
    EXPECT_EQ(p.Place(CRect(200, 0, 240, 15), bounds), CRect(200, 0, 240, 15));
    EXPECT_EQ(p.Place(CRect(200, 0, 240, 15), bounds), CRect(200, 15, 240, 30));
    // Over the label: down past it (rows 35-50 are free).
    EXPECT_EQ(p.Place(CRect(120, 20, 150, 35), bounds), CRect(120, 35, 150, 50));
    // Below is out of bounds, so up.
    EXPECT_EQ(p.Place(CRect(120, 45, 150, 60), bounds), CRect(120, 0, 150, 15));
    // Boxes that only touch do not meet.
    EXPECT_TRUE(p.IsFree(CRect(160, 20, 170, 35)));
    // Nowhere left in a one-row band: left out.
    CTextPlacer q;
    q.Reserve(CRect(0, 0, 100, 10));
    EXPECT_EQ(q.Place(CRect(10, 0, 20, 10), CRect(0, 0, 100, 10)), std::nullopt);
}
