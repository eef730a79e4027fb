// Outside data: the two-column row parser (commas, tabs, semicolons, header rows, carriage returns,
// a third number), the file reader's 100,000-line cap, the dropped-file rule, the table parser of
// the moving line chart with its errors and column layouts, the spline lines and the text export,
// all in the C locale whatever the process's locale.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

#include "graphs/ExternalXYData.h"
#include "graphs/MovingLineTable.h"
#include "support/TempDir.h"

TEST(ExternalXYData, Rows)
{
    struct Case {
        const char* row;
        bool ok;
        double x, y;
    };
    const Case cases[] = {
        {"1,5", true, 1, 5},               // commas separate: no decimal commas
        {"1.5\t2", true, 1.5, 2},
        {"  -3e2   4.25xyz", true, -300, 4.25},
        {"1.5;2", false, 0, 0},            // one number only
        {"1 2 3", true, 1, 2},             // a third number is ignored
        {"x\ty", false, 0, 0},
        {"\r", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        EXPECT_EQ(ParseXYRow(c.row, x, y), c.ok) << c.row;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(x, c.x) << c.row;
            EXPECT_DOUBLE_EQ(y, c.y) << c.row;
        }
    }
}

TEST(ExternalXYData, ClipboardAndFileDifferInHeaderRows)
{
    // Two header rows: silent on the clipboard, a notice each from a file.
    const std::string text = "time\tvalue\nms\tmV\n1\t2\n3\t4\n";
    SXYParseResult clip = ParseXYClipboardText(text);
    EXPECT_EQ(clip.x, (std::vector<double>{1, 3}));
    EXPECT_EQ(clip.y, (std::vector<double>{2, 4}));
    EXPECT_EQ(clip.ignoredRows, 0);
    SXYParseResult file = ParseXYFileLines({"time\tvalue", "ms\tmV", "1\t2", "3\t4"});
    EXPECT_EQ(file.x.size(), 2u);
    EXPECT_EQ(file.ignoredRows, 2);
    // CRLF text with a trailing blank line: the row holding only a carriage return raises the notice;
    // an empty line between bare line feeds gives no row at all.
    EXPECT_EQ(ParseXYClipboardText("1,2\r\n3,4\r\n\r\n").ignoredRows, 1);
    EXPECT_EQ(ParseXYClipboardText("1,2\n\n3,4\n").ignoredRows, 0);
    // In a file an empty line counts wherever it stands.
    EXPECT_EQ(ParseXYFileLines({"1,2", "", "3,4"}).ignoredRows, 1);
    EXPECT_TRUE(ParseXYClipboardText("a\nb\n").x.empty());
}

TEST(ExternalXYData, FileLinesAreCappedAndDropsChecked)
{
    TempDir dir;
    auto write = [&](const std::string& name, int lines) {
        std::ofstream f(dir.File(name), std::ios::binary);
        for (int i = 0; i < lines; ++i) f << i << "," << 2 * i << "\r\n";
        return dir.File(name);
    };
    std::vector<std::string> lines;
    bool truncated = true;
    ASSERT_TRUE(ReadTextFileLines(write("exact.txt", 100000), lines, truncated));
    EXPECT_EQ(lines.size(), 100000u);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(lines.back(), "99999,199998");   // the line end is not part of the line
    ASSERT_TRUE(ReadTextFileLines(write("more.txt", 100001), lines, truncated));
    EXPECT_EQ(lines.size(), 100000u);
    EXPECT_TRUE(truncated);
    EXPECT_FALSE(ReadTextFileLines(dir.File("absent.txt"), lines, truncated));

    EXPECT_TRUE(IsDroppableDataFile("/a/b.txt"));
    EXPECT_TRUE(IsDroppableDataFile("/a/b.csv"));
    EXPECT_FALSE(IsDroppableDataFile("/a/b.TXT"));
    EXPECT_FALSE(IsDroppableDataFile("/a/b.CSV"));
    EXPECT_FALSE(IsDroppableDataFile("/a.txt/b"));

    std::vector<double> x{2, 1, 2, 0}, y{5, 7, 3, 1};
    SortXYByX(x, y);
    EXPECT_EQ(x, (std::vector<double>{0, 1, 2, 2}));
    EXPECT_EQ(y, (std::vector<double>{1, 7, 3, 5}));
}

TEST(MovingLineTable, TableErrors)
{
    struct Case {
        const char* text;
        const char* error;   // empty: usable
    };
    const Case cases[] = {
        {"", kMLNoRows},
        {" \r\n\t\n", kMLNoRows},
        {"1\n2\n", kMLTwoColumns},
        {"1 2 3 4\n5 6 7\n", kMLRagged},
        {"x coord, y coord\n1,2\n", kMLRagged},   // a header with spaces splits into more cells
        {"1,,2, 3  4\n5\t6\t7\t8\n", ""},         // runs of separators count as one
    };
    for (const Case& c : cases) {
        CTextTable t;
        EXPECT_EQ(SplitTextTable(c.text, t), c.error) << c.text;
    }
    CTextTable t;
    ASSERT_EQ(SplitTextTable("a b c d e\n1 0 2 3 4\n5 0 6 7 8\n", t), "");
    std::vector<std::vector<float>> lines;
    struct Layout {
        SColumnLayout l;
        const char* error;
    };
    const Layout layouts[] = {
        {{1, 0, 0, 0, 0}, kMLLayout},          // 5 columns are not pairs
        {{1, 1, 0, 0, 0}, ""},                 // skip one column: pairs (0,2), (3,4)
        {{0, 1, 0, 0, 0}, kMLNotNumbers},      // the header row is not numbers
        {{3, 1, 0, 0, 0}, kMLNoDataRows},      // no row left
        {{1, 1, 0, 2, 0}, kMLTwoPairs},        // one group of four
    };
    for (const Layout& c : layouts) EXPECT_EQ(ExtractTableLines(t, c.l, lines), c.error) << c.l.topRows << c.l.leftCols;
    ASSERT_EQ(ExtractTableLines(t, {1, 1, 0, 0, 0}, lines), "");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (std::vector<float>{0, 3}));
    EXPECT_EQ(lines[1], (std::vector<float>{2, 4}));
    EXPECT_EQ(lines[3], (std::vector<float>{6, 8}));
}

TEST(MovingLineTable, SplineLinesAndText)
{
    // One row of five points on y = x^2.
    const std::vector<std::vector<float>> orig = {{0, 1, 2, 3, 4}, {0, 1, 4, 9, 16}};
    const auto withEnds = BuildDisplayLines(orig, 1, 50, true);
    ASSERT_EQ(withEnds.size(), 2u);
    ASSERT_EQ(withEnds[0].size(), 52u);   // n + 2 points
    EXPECT_FLOAT_EQ(withEnds[0].front(), 0.0f);
    EXPECT_FLOAT_EQ(withEnds[0][1], 1.0f);     // the curve starts at the second point ...
    EXPECT_NEAR(withEnds[0][50], 3.0f, 1e-5);  // ... and ends at the second-last
    EXPECT_FLOAT_EQ(withEnds[1].back(), 16.0f);
    const auto whole = BuildDisplayLines(orig, 1, 50, false);
    ASSERT_EQ(whole[0].size(), 50u);
    EXPECT_NEAR(whole[0].front(), 0.0f, 1e-5);
    EXPECT_NEAR(whole[1].back(), 16.0f, 1e-4);
    // Rows the curve cannot take are drawn as read: three points, a repeated point.
    const std::vector<std::vector<float>> shortRow = {{0, 1, 2}, {0, 1, 0}};
    EXPECT_EQ(BuildDisplayLines(shortRow, 1, 50, true), shortRow);
    const std::vector<std::vector<float>> repeated = {{0, 1, 1, 2}, {0, 1, 1, 0}};
    EXPECT_EQ(BuildDisplayLines(repeated, 1, 50, true), repeated);
    EXPECT_EQ(BuildDisplayLines(orig, 0, 50, true), orig);

    EXPECT_EQ(EveryNthRow(10, 3), (std::vector<int>{0, 3, 6, 9}));

    // The text keeps its decimal points under a locale with decimal commas.
    const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string text = MovingLinesAsText({{0.5f, 1.0f}, {2.25f, -3.0f}});
    if (old) std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "X 1\tY 1\tX 2\tY 2\r\n0.5\t2.25\t1\t-3\r\n");
}
