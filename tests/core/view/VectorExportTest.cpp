// The trace view's SVG, EPS and HP-GL exports: golden files of a small document, the size rules,
// the thinning to at most two points per column on a million samples, the layout of bands, scale
// bars, markers and event channels, and the files opened by independent programs (rsvg-convert,
// Ghostscript, hp2xx) where they are installed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/Globals.h"
#include "app/StdioFile.h"
#include "numerics/Rounding.h"
#include "doc/Marker.h"
#include "doc/ScaleBar.h"
#include "support/ScriptedHost.h"
#include "support/ExternalTools.h"
#include "ExportTestDoc.h"
#include "view/HpglExport.h"
#include "view/WriteVectorPlot.h"
#include "view/VectorExport.h"

namespace {

// The small document of the golden files: 40 samples at 1 ms of three traces. Trace 0 (lines) and
// trace 1 (lines, red) share axis 0; axis 1 is hidden; trace 2 is drawn as dots on axis 2. A
// vertical scale bar on traces 0 and 1, a horizontal one, two markers and an event channel whose
// events begin before the window, lie inside it and start after it.
struct SGoldenDoc {
    CExportTestDoc doc{3, 40, 1.0, [](int t, int i) {
                           if (t == 0) return float(std::sin(i * 0.4));
                           if (t == 1) return float((i % 10) - 5) / 5.0f;
                           return float(i % 3) - 1.0f;
                       }};
    CViewExportState view = MakeExportState(3, 200, 100, 5.5, 35.5);
    SGoldenDoc()
    {
        doc.SetTraceColour(1, RGB(255, 0, 0));
        doc.SetTraceColour(2, RGB(0, 0, 255));
        doc.SetTraceLineMode(2, 0);   // dots
        doc.SetDotSize(2);
        view.traceAxis = {0, 0, 2};
        view.axisVisible = {1, 0, 1};
        view.numVisibleAxes = 2;
        doc.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 0.5f, 0, 0.9f, 0.1f, 1, LOGFONTW{}, 0, "mV"));
        doc.AddVertScaleBar(std::make_unique<cVertScaleBar>(1, 1.0f, 1, 0.8f, 0.2f, 1, LOGFONTW{}, 0, "mV"));
        doc.SetHorzScaleBar(std::make_unique<cHorzScaleBar>(1, 10.0f, 0.1f, 0.95f, 1, LOGFONTW{}, 0));
        doc.Marks().AddMarker(std::make_unique<CMarker>(10.0, "a"));
        doc.Marks().AddMarker(std::make_unique<CMarker>(50.0, "outside"));
        CEventChan& ch = *doc.GetEventChan(0);
        ch.AddEvent(std::make_unique<CEventSK>(2, 8, 0.0f, 0, 0));     // begins before the window
        ch.AddEvent(std::make_unique<CEventSK>(20, 24, 0.0f, 0, 0));   // inside
        ch.AddEvent(std::make_unique<CEventSK>(38, 39, 0.0f, 0, 0));   // after the window
        doc.SetEventChanDisplayPos(0, 0.5);
        doc.SetEventChanColour(0, RGB(0, 128, 0));
    }
};

CGraphicsFileFormatSettings Settings(int format, float inches, int resolutionIndex)
{
    CGraphicsFileFormatSettings s;
    s.m_Format = format;
    s.SetWidthInches(inches);
    s.m_ResolutionIndex = resolutionIndex;
    return s;
}

std::string GoldenPath(const std::string& name) { return std::string(SKM_TEST_DATA) + "/golden/" + name; }

// Compares the written file with the golden file; SKM_UPDATE_GOLDEN=1 rewrites the golden file
// instead (for a deliberate change of the format, reviewed by hand).
void ExpectGolden(const std::string& written, const std::string& name)
{
    const std::string got = TempDir::ReadAll(written);
    if (const char* up = std::getenv("SKM_UPDATE_GOLDEN"); up && std::string(up) == "1") {
        TempDir::WriteAll(GoldenPath(name), got);
        return;
    }
    const std::string want = TempDir::ReadAll(GoldenPath(name));
    ASSERT_FALSE(want.empty()) << "missing golden file " << GoldenPath(name);
    EXPECT_EQ(got, want) << "differs from " << GoldenPath(name);
}

std::string Export(const std::string& path, CDataDoc& doc, const CViewExportState& view,
                   const CGraphicsFileFormatSettings& s)
{
    EXPECT_TRUE(ExportViewVectorFile(path, doc, view, s));
    return ReadTextFile(path);
}

// The "x,y" points of the first polyline element whose style holds colour.
std::vector<std::pair<int, int>> SvgPolylinePoints(const std::string& svg, const std::string& colour)
{
    std::vector<std::pair<int, int>> pts;
    const auto at = svg.find("stroke:" + colour);
    if (at == std::string::npos) return pts;
    const auto open = svg.find("points=\"", at) + 8, close = svg.find('"', open);
    std::string body = svg.substr(open, close - open);
    std::replace(body.begin(), body.end(), ',', ' ');
    std::istringstream in(body);
    int x, y;
    while (in >> x >> y) pts.emplace_back(x, y);
    return pts;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Settings and size rules

TEST(VectorExport, ResolutionListAndWidthPair)
{
    CGraphicsFileFormatSettings s;
    EXPECT_EQ(s.GetDpi(), 1200);
    EXPECT_FLOAT_EQ(s.m_WidthInches, 4.0f);
    const int expected[] = {72, 96, 150, 300, 600, 1000, 1200, 2000, 2400, 2400};
    for (int i = 0; i <= 9; ++i) {
        s.m_ResolutionIndex = i;
        EXPECT_EQ(s.GetDpi(), expected[i]) << i;
    }
    s.m_ResolutionIndex = -1;
    EXPECT_EQ(s.GetDpi(), 2400);
    s.SetWidthMm(50.8f);
    EXPECT_FLOAT_EQ(s.m_WidthInches, 2.0f);
    s.SetWidthInches(1.5f);
    EXPECT_FLOAT_EQ(s.m_WidthMm, 38.1f);
}

TEST(VectorExport, DefaultSizeOfAn800By400DataArea)
{
    CExportTestDoc doc(1, 100, 1.0, [](int, int i) { return float(i % 7) / 7.0f; });
    const CViewExportState view = MakeExportState(1, 800, 400, 0.0, 100.0);
    const CVectorTarget t = ComputeVectorTarget(CGraphicsFileFormatSettings(), 800, 400, 100.0, 1.0);
    EXPECT_EQ(t.width, 4800);
    EXPECT_EQ(t.height, 2400);
    EXPECT_FLOAT_EQ(t.scale, 6.0f);
    EXPECT_FLOAT_EQ(t.heightInches, 2.0f);

    TempDir dir;
    const std::string svg = Export(dir.File("a.svg"), doc, view, Settings(1, 4.0f, 6));
    EXPECT_NE(svg.find("width=\"4.000000in\" height=\"2.000000in\" viewBox=\"0 0 4799 2399\""), std::string::npos);
    // Band margin round(10 x 6) = 60: the one band runs 60..2340; value 0 of -1..1 lands at 1200.
    const auto pts = SvgPolylinePoints(svg, "#000000");
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.front(), std::make_pair(0, 1200));
    const std::string eps = Export(dir.File("a.eps"), doc, view, Settings(0, 4.0f, 6));
    EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 288 144\n", 0), 0u);
    EXPECT_NE(eps.find("%%HiResBoundingBox: 0 0 288.000000 144.000000\n"), std::string::npos);
    EXPECT_NE(eps.find("0 144.000000 translate\n0.060000 -0.060000 scale\n4.000000 setlinewidth\n"), std::string::npos);
    EXPECT_EQ(eps.substr(eps.size() - 15), "showpage\n%%EOF\n");
    // Text files: every line ends with a carriage return and a line feed.
    const std::string raw = TempDir::ReadAll(dir.File("a.svg"));
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), std::count(raw.begin(), raw.end(), '\r'));
}

TEST(VectorExport, BoundingBoxRoundsOutwardToWholePoints)
{
    // 3.3 inches at 300 dpi of a 3 x 1 area: 237.6 x 79.2 points.
    CExportTestDoc doc(1, 10, 1.0, [](int, int) { return 0.0f; });
    TempDir dir;
    const std::string eps = Export(dir.File("b.eps"), doc, MakeExportState(1, 300, 100, 0, 10), Settings(0, 3.3f, 3));
    EXPECT_NE(eps.find("%%BoundingBox: 0 0 238 80\n"), std::string::npos) << eps.substr(0, 200);
}

// ---------------------------------------------------------------------------------------------------
// Golden files

TEST(VectorExport, GoldenFilesOfASmallDocument)
{
    SGoldenDoc g;
    TempDir dir;
    const int saved = EventChannelNumber;
    EventChannelNumber = 26;
    ASSERT_TRUE(ExportViewVectorFile(dir.File("g.svg"), g.doc, g.view, Settings(1, 1.0f, 2)));
    ASSERT_TRUE(ExportViewVectorFile(dir.File("g.eps"), g.doc, g.view, Settings(0, 1.0f, 2)));
    ASSERT_TRUE(ExportViewHpglFile(dir.File("g.plt"), g.doc, g.view));
    EventChannelNumber = saved;
    ExpectGolden(dir.File("g.svg"), "small.svg");
    ExpectGolden(dir.File("g.eps"), "small.eps");
    ExpectGolden(dir.File("g.plt"), "small.plt");
}

// What the golden files hold, worked out by hand: 150 dpi, 1 inch: W = 150, H = 75, s = 0.75;
// two shown bands of 37 with a margin of 8; a window of 30 ms from 5.5 ms.
TEST(VectorExport, SmallDocumentGeometryByHand)
{
    SGoldenDoc g;
    TempDir dir;
    const std::string svg = Export(dir.File("h.svg"), g.doc, g.view, Settings(1, 1.0f, 2));
    // Trace 0: the first sample at or after 5.5 ms is sample 6, offset round(0.5 x 150 / 30) = 3;
    // band 0 spans 8..29, g = 21 / 2; sin(2.4) = 0.6755 lands at round(8 + 0.3245 x 10.5) = 11.
    const auto t0 = SvgPolylinePoints(svg, "#000000");
    ASSERT_FALSE(t0.empty());
    EXPECT_EQ(t0.front(), std::make_pair(3, 11));
    // Sample 35 lies at 3 + round(29 x 5) = 148; sample 36 would pass W = 150 (153).
    EXPECT_EQ(t0.back().first, 148);
    // Trace 1 shares band 0 (same rows), trace 2 has band 1 (the hidden axis closes up): 45..66.
    const auto t1 = SvgPolylinePoints(svg, "#ff0000");
    ASSERT_FALSE(t1.empty());
    EXPECT_EQ(t1.front(), std::make_pair(3, 16));   // 0.2 -> round(8 + 0.8 x 10.5)
    // Dots of dot size 2: radius 10, in the trace's colour; sample 6 of trace 2 is -1 -> 66.
    EXPECT_NE(svg.find("<circle cx=\"3\" cy=\"66\" r=\"10\" style=\"fill:#0000ff\" />"), std::string::npos);
    // Scale bars: trace 0's bar at (135, 8), length round(0.5 x 10.5) = 5, label at (137, 13).
    EXPECT_NE(svg.find("points=\"135,8 135,13\"/>\n<text x=\"137\" y=\"13\" style=\"font-family: Arial; font-size: 48px;\">0.50</text>"),
              std::string::npos);
    // The horizontal bar: 10 ms = 50 pixels from (15, 71), its label 2 above.
    EXPECT_NE(svg.find("points=\"15,71 65,71\"/>\n<text x=\"15\" y=\"69\""), std::string::npos);
    // The marker at 10 ms: x = round(4.5 x 5) = 23, h = round(3.75) = 4 (the one at 50 ms is out).
    EXPECT_NE(svg.find("x1=\"19\" y1=\"6\" x2=\"27\" y2=\"6\"/>"), std::string::npos);
    EXPECT_EQ(svg.find("x1=\"248\""), std::string::npos);
    // Event channel at 0.5: baseline 38, pulse top 38 - 8 = 30. The first event (2..8 ms) began
    // before the window: high from x = 0 to round((7.5 - 5.5) x 5) = 10; the second pulse runs
    // 20..24 -> x 70..90; the third starts after the window and ends the path at W.
    const auto ev = SvgPolylinePoints(svg, "#008000");
    const std::vector<std::pair<int, int>> expectEv = {{0, 30}, {10, 30}, {10, 38}, {70, 38}, {70, 30},
                                                       {90, 30}, {90, 38}, {150, 38}};
    EXPECT_EQ(ev, expectEv);
}

// ---------------------------------------------------------------------------------------------------
// Thinning

TEST(VectorExport, AMillionSamplesGiveAtMostTwoPointsPerColumn)
{
    // A noisy sine with one spike up and one down far inside.
    CExportTestDoc doc(1, 1000000, 0.05, [](int, int i) {
        if (i == 123457) return 0.95f;
        if (i == 765433) return -0.95f;
        return float(0.5 * std::sin(i * 0.001) + 0.1 * std::sin(i * 1.7));
    });
    const CViewExportState view = MakeExportState(1, 800, 400, 0.0, 50000.0);
    TempDir dir;
    const std::string svg = Export(dir.File("m.svg"), doc, view, Settings(1, 4.0f, 6));
    const auto pts = SvgPolylinePoints(svg, "#000000");
    std::map<int, int> perColumn;
    int minY = 1 << 30, maxY = -(1 << 30);
    for (const auto& [x, y] : pts) {
        ++perColumn[x];
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    ASSERT_GT(pts.size(), 4000u);
    EXPECT_LE(pts.size(), 2u * 4801u);
    for (const auto& [x, n] : perColumn) {
        ASSERT_LE(n, 2) << "column " << x;
        ASSERT_GE(x, 0);
        ASSERT_LE(x, 4800);
    }
    // The spikes survive the thinning: 0.95 lands at round(60 + 0.05 x 1140) = 117, -0.95 at 2283.
    EXPECT_EQ(minY, 117);
    EXPECT_EQ(maxY, 2283);
    // Lines of the file stay short: a line end every 20 samples' written points.
    std::istringstream lines(svg);
    std::string line;
    std::size_t longest = 0;
    while (std::getline(lines, line)) longest = std::max(longest, line.size());
    EXPECT_LT(longest, 2000u);
}

// ---------------------------------------------------------------------------------------------------
// Walk and layout edge cases

TEST(VectorExport, StartOnASampleHasNoOffsetAndAShortRecordingEndsThePathEarly)
{
    CExportTestDoc doc(1, 20, 1.0, [](int, int) { return 0.0f; });
    TempDir dir;
    // 0..40 ms of a 20-sample recording at W = 150: samples 0..19 at x = round(i x 3.75).
    const auto pts = SvgPolylinePoints(Export(dir.File("s.svg"), doc, MakeExportState(1, 200, 100, 0.0, 40.0),
                                              Settings(1, 1.0f, 2)),
                                       "#000000");
    ASSERT_EQ(pts.size(), 20u);
    EXPECT_EQ(pts.front().first, 0);
    EXPECT_EQ(pts.back().first, 71);
}

TEST(VectorExport, EventChannelCases)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> events;   // start, end samples
        std::vector<std::pair<int, int>> path;
    };
    // Window 10..40 ms at 1 ms, W = 150 (5 pixels per ms), H = 75, baseline 38, top 30.
    const std::vector<Case> cases = {
        {"covers the whole window", {{5, 60}}, {{0, 30}, {150, 30}}},
        {"ends after the window", {{20, 60}}, {{0, 38}, {48, 38}, {48, 30}, {150, 30}}},
        {"none in the window", {{1, 3}, {50, 60}}, {{0, 38}, {150, 38}}},
        {"first one in range after the window", {{41, 42}}, {{0, 38}, {150, 38}}},
    };
    for (const Case& c : cases) {
        CExportTestDoc doc(1, 100, 1.0, [](int, int) { return 0.0f; });
        for (const auto& [s, e] : c.events) doc.GetEventChan(3)->AddEvent(std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
        doc.SetEventChanDisplayPos(3, 0.5);
        TempDir dir;
        const std::string svg = Export(dir.File("e.svg"), doc, MakeExportState(1, 200, 100, 10.0, 40.0), Settings(1, 1.0f, 2));
        // A flat channel is written "0,y,W,y", which reads as the two points.
        EXPECT_EQ(SvgPolylinePoints(svg.substr(svg.rfind("<polyline")), "#"), c.path) << c.what;
    }
    // A channel without events is not written at all; a hidden one neither.
    CExportTestDoc doc(1, 100, 1.0, [](int, int) { return 0.0f; });
    doc.GetEventChan(4)->AddEvent(std::make_unique<CEventSK>(12, 14, 0.0f, 0, 0));
    doc.SetEventChanShown(4, 0);
    TempDir dir;
    const std::string svg = Export(dir.File("n.svg"), doc, MakeExportState(1, 200, 100, 10.0, 30.0), Settings(1, 1.0f, 2));
    std::size_t polylines = 0;
    for (std::size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) ++polylines;
    EXPECT_EQ(polylines, 1u) << "only the trace's polyline";
}

TEST(VectorExport, NoShownAxisWritesNoTraceButTheRest)
{
    SGoldenDoc g;
    g.view.axisVisible = {0, 0, 0};
    g.view.numVisibleAxes = 0;
    TempDir dir;
    const std::string eps = Export(dir.File("x.eps"), g.doc, g.view, Settings(0, 1.0f, 2));
    EXPECT_EQ(eps.find("%Trace"), std::string::npos);
    EXPECT_EQ(eps.find("vertical scale bar"), std::string::npos);
    EXPECT_NE(eps.find("%horizontal scale bar"), std::string::npos);
    EXPECT_NE(eps.find("%markers"), std::string::npos);
    EXPECT_NE(eps.find("%Event chan 0"), std::string::npos);
}

TEST(VectorExport, EpsDotsHaveTheRadiusOfTheDotSize)
{
    CExportTestDoc doc(1, 4, 1.0, [](int, int) { return 0.0f; });
    doc.SetTraceLineMode(0, 0);
    TempDir dir;
    for (int size = 0; size <= 3; ++size) {
        doc.SetDotSize(size);
        const std::string eps = Export(dir.File("d.eps"), doc, MakeExportState(1, 200, 100, 0.0, 4.0), Settings(0, 1.0f, 2));
        EXPECT_NE(eps.find(StrFormat("newpath 0 38 %d 0 360 arc closepath fill \n", VectorDotRadius(size))), std::string::npos)
            << size;
    }
    EXPECT_EQ(VectorDotRadius(3), 25);
}

TEST(VectorExport, CancelLeavesNoFile)
{
    CExportTestDoc doc(1, 200000, 1.0, [](int, int i) { return float(i % 5); });
    CScriptedHost host;
    host.cancelAfterPolls = 0;   // Cancel at the first poll
    TempDir dir;
    auto progress = host.BeginProgress("Writing", true);
    const std::string path = dir.File("c.svg");
    EXPECT_FALSE(ExportViewVectorFile(path, doc, MakeExportState(1, 800, 400, 0, 200000.0), Settings(1, 4.0f, 6),
                                      progress.get()));
    EXPECT_GT(host.progressPolls, 0);
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(VectorExport, AFileThatCannotBeOpenedSaysSo)
{
    CExportTestDoc doc(1, 10, 1.0, [](int, int) { return 0.0f; });
    CScriptedHost host;
    EXPECT_FALSE(ExportViewVectorFile("/nonexistent-folder/x.svg", doc, MakeExportState(1, 200, 100, 0, 10),
                                      Settings(1, 1.0f, 2)));
    EXPECT_EQ(host.LastMessage(), "Failed to open file.");
    EXPECT_FALSE(ExportViewHpglFile("/nonexistent-folder/x.plt", doc, MakeExportState(1, 200, 100, 0, 10)));
    EXPECT_EQ(host.LastMessage(), "Couldn't open file");
}

// ---------------------------------------------------------------------------------------------------
// HP-GL

TEST(HpglExport, HeaderBandsAndPens)
{
    // A 400-pixel data area, two shown axes around a hidden one, margin 10.
    CExportTestDoc doc(3, 100, 1.0, [](int t, int) { return t == 0 ? 1.0f : -1.0f; });
    CViewExportState view = MakeExportState(3, 600, 400, 0.0, 50.0);
    view.axisVisible = {1, 0, 1};
    view.numVisibleAxes = 2;
    TempDir dir;
    ASSERT_TRUE(ExportViewHpglFile(dir.File("h.plt"), doc, view));
    const std::string plt = ReadTextFile(dir.File("h.plt"));
    EXPECT_EQ(plt.rfind("IN;SP1; IP; SC 0,8000,0,4000;PU;SP 1; PA 0,0; PD; PA 1000,0; PU;", 0), 0u);
    EXPECT_NE(plt.find("SP 1; PA 0,2100; PD; PA 0,3900; PU;SP 2; PA 0,3900; PD;"), std::string::npos);
    EXPECT_NE(plt.find("SP 1; PA 0,100; PD; PA 0,1900; PU;SP 4; PA 0,100; PD;"), std::string::npos);
    EXPECT_EQ(plt.find("SP 3;"), std::string::npos);   // the trace of the hidden axis
    EXPECT_EQ(plt.substr(plt.size() - 12), "PU; IN; SP;\n");
    EXPECT_EQ(std::count(plt.begin(), plt.end(), '\n'), 1) << "the whole plot is one line";
}

TEST(HpglExport, EightThousandSamplesAllWrittenOneMoreThinned)
{
    for (int n : {8000, 8001}) {
        CExportTestDoc doc(1, 20000, 1.0, [](int, int i) { return float(i % 2); });
        TempDir dir;
        ASSERT_TRUE(ExportViewHpglFile(dir.File("n.plt"), doc, MakeExportState(1, 800, 400, 0.0, double(n), 0.0, 1.0)));
        const std::string plt = ReadTextFile(dir.File("n.plt"));
        const auto pa = std::count(plt.begin(), plt.end(), 'A') - 4;   // PA of the time bar and the axis line
        if (n == 8000) {
            EXPECT_EQ(pa, 8000) << "every sample";
        } else {
            EXPECT_LE(pa, 1 + 2 * 8000) << "at most two points per column";
            EXPECT_GT(pa, 8000);
        }
    }
}

TEST(HpglExport, AWindowOfNoSampleDoesNotDivideByZero)
{
    CExportTestDoc doc(1, 100, 1.0, [](int, int) { return 0.5f; });
    TempDir dir;
    ASSERT_TRUE(ExportViewHpglFile(dir.File("z.plt"), doc, MakeExportState(1, 800, 400, 10.0, 10.2, 0.0, 1.0)));
    const std::string plt = ReadTextFile(dir.File("z.plt"));
    EXPECT_NE(plt.find("SP 2; PA 0,2000; PD;PU;PU; IN; SP;"), std::string::npos) << plt;
}

// ---------------------------------------------------------------------------------------------------
// Independent readers

TEST(VectorExportTools, RsvgConvertRendersTheSvg)
{
    SKM_REQUIRE_TOOL("rsvg-convert");
    SGoldenDoc g;
    TempDir dir;
    ASSERT_TRUE(ExportViewVectorFile(dir.File("r.svg"), g.doc, g.view, Settings(1, 1.0f, 2)));
    const auto r = skmtest::RunTool("rsvg-convert -f png -o " + skmtest::Quote(dir.File("r.png")) + " " +
                                    skmtest::Quote(dir.File("r.svg")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GT(std::filesystem::file_size(dir.File("r.png")), 100u);
}

TEST(VectorExportTools, GhostscriptFindsTheDrawingInsideTheBoundingBox)
{
    SKM_REQUIRE_TOOL("gs");
    SGoldenDoc g;
    TempDir dir;
    ASSERT_TRUE(ExportViewVectorFile(dir.File("g.eps"), g.doc, g.view, Settings(0, 1.0f, 2)));
    // The bbox device reports where marks were made, in points; the picture is 72 x 36 points.
    const auto r = skmtest::RunTool("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + skmtest::Quote(dir.File("g.eps")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m, std::regex(R"(%%BoundingBox: (-?\d+) (-?\d+) (-?\d+) (-?\d+))"))) << r.output;
    // Half a line width may stick out at the edges, and the label of the scale bar near the right
    // edge runs past it (it is placed beside the bar, 8 points high); nothing else lies outside.
    EXPECT_GE(std::stoi(m[1]), -2);
    EXPECT_GE(std::stoi(m[2]), -2);
    EXPECT_LE(std::stoi(m[3]), 72 + 12);
    EXPECT_LE(std::stoi(m[4]), 36 + 2);
    EXPECT_GT(std::stoi(m[3]) - std::stoi(m[1]), 50) << "the traces span the width";
    EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
}

TEST(VectorExportTools, Hp2xxReadsThePlot)
{
    SKM_REQUIRE_TOOL("hp2xx");
    SGoldenDoc g;
    TempDir dir;
    ASSERT_TRUE(ExportViewHpglFile(dir.File("p.plt"), g.doc, g.view));
    const auto r = skmtest::RunTool("cd " + skmtest::Quote(dir.Path().string()) + " && hp2xx -q -m pbm -f p.pbm p.plt");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(std::filesystem::exists(dir.File("p.pbm"))) << r.output;
    EXPECT_GT(std::filesystem::file_size(dir.File("p.pbm")), 20u);
}

// ---------------------------------------------------------------------------------------------------
// The writer a window drives point by point (the scope view)

TEST(WriteVectorPlot, PointsScaleBarsAndTheDocumentsEnds)
{
    CScriptedHost host;
    TempDir dir;
    for (int format : {1, 0}) {
        const std::string path = dir.File(format ? "p.svg" : "p.eps");
        host.fileChoices.push_back({path});
        {
            // A 200 x 100 drawing rectangle at (10, 20), 1 inch at 150 dpi: W = 150, H = 75, s = 0.75;
            // a 30 ms sweep at 1 ms: 5 target pixels a sample.
            WriteVectorPlot plot(Settings(format, 1.0f, 2), CRect(10, 20, 210, 120), 30.0f, 1.0f);
            ASSERT_TRUE(plot.HasFile());
            EXPECT_EQ(plot.m_TargetWidth, 150);
            EXPECT_FLOAT_EQ(plot.m_PixPerSample, 5.0f);
            // y = round((axisTop - 20) x 0.75) + round((max - (v + offset)) x pixPerUnit x 0.75).
            for (int i = 0; i < 3; ++i) plot.AddPoint(60, 10.0f, 2.0f, float(i), 0.5f, 4, i, RGB(0, 0, 255));
            plot.EndTrace();
            plot.WriteHorzScaleBar(cHorzScaleBar(1, 10.0f, 0.1f, 0.9f, 2, LOGFONTW{}, 0));
            plot.WriteVertScaleBar(cVertScaleBar(1, 1.0f, 0, 0.5f, 0.2f, 1, LOGFONTW{}, 0, "mV"), 10.0f, RGB(255, 0, 0));
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        const std::string text = ReadTextFile(path);
        if (format) {
            // 30 + round(1.5 x 7.5) = 41, 30 + 4 = 34 (round(0.5 x 7.5) = 4), 30 + round(-0.5 x 7.5) = 26.
            EXPECT_NE(text.find("style=\"fill:none;stroke:#0000ff;stroke-width:0.500000\"\n\t\t\t\t\t\t\t\tpoints=\"0,41 5,34 10,26 \"/>"),
                      std::string::npos) << text;
            EXPECT_NE(text.find("points=\"15,68 65,68\"/>\n\t\t\t\t\t\t <text x=\"15\" y=\"66\""), std::string::npos);
            EXPECT_NE(text.find("font-size: 96px;\">1.00</text>"), std::string::npos);
            EXPECT_EQ(text.substr(text.size() - 7), "</svg>\n");
        } else {
            EXPECT_NE(text.find("%Trace 4\nnewpath\n0.000000 0.000000 1.000000 setrgbcolor\n0 41 m\n5 34 l 10 26 l stroke\n"),
                      std::string::npos) << text;
            EXPECT_NE(text.find("newpath 0 0 0 setrgbcolor 1.000000 setlinewidth\n15 68 m 65 68 l stroke\n"), std::string::npos);
            EXPECT_NE(text.find("%vertical scale bar\nnewpath 1.000000 0.000000 0.000000 setrgbcolor 0.500000 setlinewidth\n75 15 m 75 23 l "),
                      std::string::npos);
            EXPECT_EQ(text.substr(text.size() - 15), "showpage\n%%EOF\n");
        }
    }
    // Cancel: no file, and every operation does nothing.
    host.fileChoices.push_back({""});
    WriteVectorPlot none(Settings(1, 1.0f, 2), CRect(0, 0, 100, 50), 10.0f, 1.0f);
    EXPECT_FALSE(none.HasFile());
    none.AddPoint(0, 1.0f, 1.0f, 0.0f, 0.0f, 0, 0, 0);
    none.EndTrace();
}
