// The picture devices and writers: one paint routine drawn into SVG, EPS, HP-GL, EMF and PNG, each
// file opened by an independent program where installed (rsvg-convert, Ghostscript, hp2xx,
// LibreOffice); the clipboard's formats; files written completely or not at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <regex>

#include "export/PictureExport.h"
#include "export/VectorPaintDevice.h"
#include "support/ScriptedHost.h"
#include "support/ExternalTools.h"
#include "support/TempDir.h"

namespace {

// All coordinates in the tests follow from this size. At 96 dpi, 400 x 200 pixels become 400 * 72
// / 96 = 300 by 150 points, so a change here also needs new bounding box limits and a new probe
// point for the blue bar.
const QSize kSize(400, 200);

// A small figure like the graphs draw: a frame, a red trace, a filled blue bar, a dashed line,
// a label and a little picture.
void PaintFigure(QPainter& p)
{
    // The white ground has to be painted, because InkedPixels counts whatever is not pure white
    // and drops alpha.
    p.fillRect(QRect(QPoint(0, 0), kSize), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(10, 10, 380, 180);
    p.setPen(QPen(QColor(255, 0, 0), 2));
    QPolygonF trace;
    // Gives 90 points from x = 20 to 376, with y between 40 and 160, so the trace stays inside the
    // frame.
    for (int x = 0; x < 360; x += 4) trace << QPointF(20 + x, 100 + 60 * std::sin(x / 30.0));
    p.drawPolyline(trace);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 255));
    // Without a pen the bar is pure blue up to its edges and covers x 300 to 339 and y 120 to 179.
    // The Ghostscript test reads a pixel in its middle.
    p.drawRect(300, 120, 40, 60);
    p.setPen(QPen(QColor(0, 128, 0), 1, Qt::DashLine));
    p.drawLine(20, 40, 380, 40);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("Arial"), 10));
    p.drawText(30, 185, QStringLiteral("10 ms (µV)"));
    p.save();
    p.translate(200, 0);
    // The clip is set after the translation, so in picture coordinates it covers x 200 to 249 and
    // y 0 to 49. A writer must therefore combine transform, clip and image scaling to place the
    // yellow square correctly.
    p.setClipRect(0, 0, 50, 50);
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(QColor(255, 200, 0));
    p.drawImage(QRect(0, 0, 100, 100), img);   // clipped to 50 x 50
    p.restore();
}

// Pixels of a PNG that are not white.
int InkedPixels(const QString& png)
{
    QImage img(png);
    // With -1 for an unreadable file, a missing picture fails the same lower limits as a blank
    // one.
    if (img.isNull()) return -1;
    img = img.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++n;
    return n;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TEST(PictureExport, EveryFormatWritesAFileOfItsKind)
{
    TempDir dir;
    // The start is a std::string because the EMF signature contains zero bytes. Its case passes
    // the length 4, since a plain literal would end after the first byte.
    struct Case { EPictureFormat f; const char* name; std::string start; };
    const Case cases[] = {{EPictureFormat::Png, "f.png", "\x89PNG"},
                          {EPictureFormat::Svg, "f.svg", "<?xml"},
                          {EPictureFormat::Eps, "f.eps", "%!PS-Adobe-3.0 EPSF-3.0"},
                          {EPictureFormat::Hpgl, "f.plt", "IN;"},
                          {EPictureFormat::Emf, "f.emf", std::string("\x01\0\0\0", 4)}};
    for (const Case& c : cases) {
        WritePictureFile(c.f, Q(dir.File(c.name)), kSize, PaintFigure, 96, QStringLiteral("Figure"));
        const std::string b = TempDir::ReadAll(dir.File(c.name));
        // Stops the test on a short file. The checks below rely on this, as they cut at offset 40
        // of the metafile and 15 bytes before the end of the EPS.
        ASSERT_GT(b.size(), 100u) << c.name;
        EXPECT_EQ(b.substr(0, c.start.size()), c.start) << c.name;
    }
    const std::string eps = TempDir::ReadAll(dir.File("f.eps"));
    // 400 x 200 device pixels at 96 dpi: 300 x 150 points, in whole points.
    EXPECT_NE(eps.find("%%BoundingBox: 0 0 300 150\n"), std::string::npos);
    // The trailer is 9 bytes of showpage and 6 of %%EOF, line ends included, which makes 15.
    EXPECT_EQ(eps.substr(eps.size() - 15), "showpage\n%%EOF\n");
    // PostScript ends a string at an unbalanced parenthesis, so both are escaped. The micro sign
    // is 0xB5 in Latin-1, written in octal as 265.
    EXPECT_NE(eps.find("(10 ms \\(\\265V\\)) show"), std::string::npos) << "Latin-1 text escaped";
    const std::string emf = TempDir::ReadAll(dir.File("f.emf"));
    // The EMF header holds its signature after two 4-byte fields and two 16-byte rectangles, thus
    // at offset 40.
    EXPECT_EQ(emf.substr(40, 4), " EMF");
    EXPECT_EQ(dir.Entries().size(), 5u) << "no temporary file is left behind";
}

TEST(PictureExport, AFileThatCannotBeWrittenThrowsAndLeavesNothing)
{
    for (EPictureFormat f : {EPictureFormat::Svg, EPictureFormat::Eps, EPictureFormat::Hpgl, EPictureFormat::Emf,
                             EPictureFormat::Png}) {
        // A missing folder makes the opening fail whatever rights the test runs with, whereas a
        // read-only one would not stop root.
        EXPECT_THROW(WritePictureFile(f, QStringLiteral("/nonexistent-folder/f.x"), kSize, PaintFigure), CPictureExportError);
    }
}

TEST(PictureExport, ClipboardCarriesMetafileSvgAndPixels)
{
    CopyPictureToClipboard(kSize, PaintFigure);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(QString::fromLatin1(kMimeEmf)));
    EXPECT_TRUE(mime->hasFormat(QString::fromLatin1(kMimeSvg)));
    EXPECT_TRUE(mime->hasImage());
    EXPECT_EQ(mime->data(QString::fromLatin1(kMimeEmf)).mid(40, 4), QByteArray(" EMF"));
    EXPECT_TRUE(mime->data(QString::fromLatin1(kMimeSvg)).contains("<svg"));
    // This replaces the clipboard's contents, so mime must not be used from here on.
    CopyTextToClipboard(QStringLiteral("0.000000\t1.000000\t\r\n"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0.000000\t1.000000\t\r\n"));
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    CopyImageToClipboard(img);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(3, 2));
}

TEST(PictureExport, SaveImageAsPngAsksAndWrites)
{
    CScriptedHost host;
    TempDir dir;
    QImage img(5, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    // An empty name stands for a cancelled dialog: the call returns false and no file appears. The
    // next answer is pushed only after this one is used.
    host.fileChoices.push_back({""});
    EXPECT_FALSE(SaveImageAsPng(img, "Save view"));
    EXPECT_TRUE(dir.Entries().empty());
    host.fileChoices.push_back({dir.File("v.png")});
    EXPECT_TRUE(SaveImageAsPng(img, "Save view"));
    // A file that is missing or not a picture loads as a null image of size 0 x 0, so this check
    // covers that too.
    EXPECT_EQ(QImage(Q(dir.File("v.png"))).size(), QSize(5, 4));
}

// ---------------------------------------------------------------------------------------------------
// Independent readers

TEST(PictureExportTools, RsvgConvertRendersTheSvg)
{
    SKM_REQUIRE_TOOL("rsvg-convert");
    TempDir dir;
    WritePictureFile(EPictureFormat::Svg, Q(dir.File("f.svg")), kSize, PaintFigure);
    const auto r = skmtest::RunTool("rsvg-convert -o " + skmtest::Quote(dir.File("f.png")) + " " + skmtest::Quote(dir.File("f.svg")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The bar alone covers 40 x 60 = 2400 pixels at scale one, so 1000 separates a drawn figure
    // from a blank one without depending on fonts or smoothing.
    EXPECT_GT(InkedPixels(Q(dir.File("f.png"))), 1000);
}

TEST(PictureExportTools, GhostscriptDrawsTheEpsInsideItsBox)
{
    SKM_REQUIRE_TOOL("gs");
    TempDir dir;
    WritePictureFile(EPictureFormat::Eps, Q(dir.File("f.eps")), kSize, PaintFigure);
    // The bbox device reports the area that drawing really marks, not the box declared in the
    // file.
    const auto bbox = skmtest::RunTool("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + skmtest::Quote(dir.File("f.eps")));
    ASSERT_EQ(bbox.exitCode, 0) << bbox.output;
    std::smatch m;
    // The match keeps iterators into bbox.output, so that string has to live as long as m. Groups
    // 3 and 4 are the right and top edges in points.
    ASSERT_TRUE(std::regex_search(bbox.output, m, std::regex(R"(%%BoundingBox: (\d+) (\d+) (\d+) (\d+))"))) << bbox.output;
    EXPECT_LE(std::stoi(m[3]), 300);
    EXPECT_LE(std::stoi(m[4]), 150);
    // EPSCrop cuts the page to the declared box, and 96 dpi turns 300 x 150 points back into 400 x
    // 200 pixels. Pixel positions then equal the coordinates in PaintFigure.
    const auto png = skmtest::RunTool("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r96 -sDEVICE=png16m -o " +
                                      skmtest::Quote(dir.File("e.png")) + " " + skmtest::Quote(dir.File("f.eps")));
    ASSERT_EQ(png.exitCode, 0) << png.output;
    const QImage img(Q(dir.File("e.png")));
    EXPECT_EQ(img.size(), kSize);
    // The blue bar and the red trace are where they were drawn.
    EXPECT_EQ(img.pixelColor(320, 150).rgb() & 0xFFFFFFu, 0x0000FFu);
    EXPECT_GT(InkedPixels(Q(dir.File("e.png"))), 1000);
}

TEST(PictureExportTools, Hp2xxReadsThePlot)
{
    SKM_REQUIRE_TOOL("hp2xx");
    TempDir dir;
    WritePictureFile(EPictureFormat::Hpgl, Q(dir.File("f.plt")), kSize, PaintFigure);
    const auto r = skmtest::RunTool("cd " + skmtest::Quote(dir.Path().string()) + " && hp2xx -q -m png -f f.png f.plt");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // No scale or resolution is passed, so the pixel count depends on the defaults of hp2xx. The
    // low limit asks only for a plot that is not blank.
    EXPECT_GT(InkedPixels(Q(dir.File("f.png"))), 200) << r.output;
}

TEST(PictureExportTools, LibreOfficeConvertsTheMetafileToAPictureThatIsNotBlank)
{
    SKM_REQUIRE_TOOL("soffice");
    TempDir dir;
    WritePictureFile(EPictureFormat::Emf, Q(dir.File("f.emf")), kSize, PaintFigure);
    // A profile of its own, so that a LibreOffice the user runs does not take the conversion over.
    const std::string profile = "file://" + dir.File("profile");
    // The converter writes f.png into the current folder, hence the cd. If it hangs, timeout ends
    // it with a nonzero exit code, which the next check catches.
    const auto r = skmtest::RunTool("cd " + skmtest::Quote(dir.Path().string()) + " && timeout 180 soffice --headless " +
                                    "-env:UserInstallation=" + skmtest::Quote(profile) + " --convert-to png f.emf");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const int inked = InkedPixels(Q(dir.File("f.png")));
    EXPECT_GT(inked, 1000) << r.output;
    // The blue bar, the red trace and the yellow picture survive the reading.
    QImage img(Q(dir.File("f.png")));
    bool blue = false, red = false, yellow = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // With alpha masked off, the flat blue can be compared exactly, while the thin red
            // line gets a tolerance for smoothing. The green limits keep red and yellow apart: the
            // picture's green of 200 is too high for red, and the trace's 0 too low for yellow.
            const QRgb c = img.pixel(x, y) & 0xFFFFFFu;
            blue |= c == 0x0000FFu;
            red |= qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
            yellow |= qRed(c) > 200 && qGreen(c) > 150 && qBlue(c) < 60;
        }
    EXPECT_TRUE(blue);
    EXPECT_TRUE(red);
    EXPECT_TRUE(yellow);
}
