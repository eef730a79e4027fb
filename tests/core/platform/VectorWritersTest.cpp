// The EPS and HP-GL writers under the picture devices: the EPS bounding box in whole points, its
// trailer and text literals; HP-GL coordinates in plotter units with y upwards, pens by colour.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/EpsWriter.h"
#include "platform/HpglWriter.h"
#include "support/TempDir.h"

TEST(EpsWriter, BoundingBoxInWholePointsRoundedOutwards)
{
    EXPECT_EQ(EpsBoundingBoxLines(288.0, 144.0), "%%BoundingBox: 0 0 288 144\n%%HiResBoundingBox: 0 0 288.000000 144.000000\n");
    EXPECT_EQ(EpsBoundingBoxLines(237.6, 79.2).substr(0, 27), "%%BoundingBox: 0 0 238 80\n%");
}

TEST(EpsWriter, StringLiteralsEscapeAndUseLatin1)
{
    EXPECT_EQ(EpsStringLiteral("a(b)c\\"), "(a\\(b\\)c\\\\)");
    EXPECT_EQ(EpsStringLiteral("10 \xC2\xB5V"), "(10 \\265V)");   // micro sign
    EXPECT_EQ(EpsStringLiteral("\xE2\x82\xAC"), "(?)");           // beyond Latin-1
}

TEST(EpsWriter, PageInDeviceUnitsEndsWithShowpage)
{
    TempDir dir;
    CEpsWriter w(dir.File("p.eps"), 200, 100, 144);   // 100 x 50 points
    w.SetColour(255, 0, 0);
    const double xy[] = {0, 0, 200, 100};
    w.StrokePath(xy, 2, false);
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.eps"))) << "nothing before Close";
    w.Close();
    const std::string eps = TempDir::ReadAll(dir.File("p.eps"));
    EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n", 0), 0u);
    EXPECT_NE(eps.find("0 50.000000 translate 0.500000 -0.500000 scale\n"), std::string::npos);
    EXPECT_NE(eps.find("1.0000 0.0000 0.0000 setrgbcolor\n"), std::string::npos);
    EXPECT_NE(eps.find("newpath 0 0 moveto 200 100 lineto stroke\n"), std::string::npos);
    EXPECT_EQ(eps.substr(eps.size() - 15), "showpage\n%%EOF\n");
}

TEST(HpglWriter, PlotterUnitsUpwardsAndPensByColour)
{
    EXPECT_EQ(CHpglWriter::PenForColour(0, 0, 0), 1);
    EXPECT_EQ(CHpglWriter::PenForColour(250, 10, 10), 2);
    EXPECT_EQ(CHpglWriter::PenForColour(0, 0, 200), 4);
    TempDir dir;
    CHpglWriter w(dir.File("p.plt"), 96, 48, 96);   // one inch by half an inch
    w.SetColour(255, 0, 0);
    const double xy[] = {0, 0, 96, 48};
    w.StrokePath(xy, 2, false);
    w.Text(0, 48, "Hi", 12);
    w.Close();
    const std::string plt = TempDir::ReadAll(dir.File("p.plt"));
    EXPECT_EQ(plt.rfind("IN;", 0), 0u);
    EXPECT_NE(plt.find("SP2;\nPU0,508;PD1016,0;PU;\n"), std::string::npos) << plt;
    EXPECT_NE(plt.find("PU0,0;LBHi\x03"), std::string::npos);
    EXPECT_EQ(plt.substr(plt.size() - 8), "PU;SP0;\n");
}
