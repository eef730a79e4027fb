// Copying and saving graphs through the "Copy" button and its menu: the bitmap (the window's
// pixels with a one-pixel border), the vector picture (an enhanced metafile, or SVG, with the limit
// values as text; the SVG checked by an independent reader), the data texts and their files, and
// cancelled save dialogs.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GraphTestSupport.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/Hist.h"
#include "graphs/XYGraph.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// An XY graph of two points beside a copy button (menu 1227 with the "visible" items).
struct CExportFixture {
    CScriptedHost host;
    TempDir dir;
    CGraphHost<CXYGraph> h;
    CGraphCopyButton* button;
    double x[2] = {2.0, 20.0};
    double y[2] = {4.0, 5.0};
    CExportFixture()
    {
        button = new CGraphCopyButton(&h.window, 1227);
        button->setGeometry(500, 100, 80, 24);
        button->show();
        button->SetGraph(h.graph);
        h.graph->AddSeriesDouble(x, y, 2, nullptr, RGB(255, 0, 0), 1, 2, 3, 0, nullptr, 0, true, false);
        QApplication::clipboard()->clear();
    }
    void Click(Qt::KeyboardModifiers mods)
    {
        QTest::mouseClick(button, Qt::LeftButton, mods, QPoint(10, 12));
        Settle();
    }
};

} // namespace

TEST(GraphExport, TheCopyMenu)
{
    CExportFixture f;
    QStringList items;
    for (QAction* a : f.button->menu()->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"Copy bitmap", "Copy metafile", "Copy text", "Copy text visible", "-", "Save bitmap",
                                  "Save metafile", "Save text", "Save text visible"}));
    CGraphCopyButton plain;
    EXPECT_EQ(plain.menu()->actions().size(), 7);
    EXPECT_EQ(plain.Action(ID_GRAPH_SAVE_METAFILE)->text(), QStringLiteral("Save metafile"));
}

TEST(GraphExport, ButtonClicksChooseByTheKeysHeld)
{
    CExportFixture f;
    // A plain click: the bitmap of the window with a one-pixel border.
    f.Click(Qt::NoModifier);
    const QImage img = QApplication::clipboard()->image();
    EXPECT_EQ(img.size(), QSize(402, 302));
    // With Alt: the data as text.
    f.Click(Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "X\tY\n2.000000\t4.000000\n20.000000\t5.000000\n");
    // With Ctrl (also with Alt): the vector picture.
    f.Click(Qt::ControlModifier | Qt::AltModifier);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(mime->hasImage());
}

TEST(GraphExport, PicturesFromTheMenu)
{
    CExportFixture f;
    CXYGraph& g = *f.h.graph;
    g.SetAxes(0, 10, 0, 10, {}, {});

    // Copy bitmap: the edit boxes show in the window's pixels.
    f.button->Action(ID_GRAPH_COPY_BITMAP)->trigger();
    const QImage bitmap = QApplication::clipboard()->image();
    ASSERT_EQ(bitmap.size(), QSize(402, 302));
    // The point (2, 4) at (134, 151) in the graph, one pixel further in the bitmap.
    EXPECT_EQ(bitmap.pixel(135, 152), qRgb(255, 0, 0));

    // Save bitmap: a PNG of the same pixels.
    const std::string png = f.dir.File("graph.png");
    f.host.fileChoices.push_back({png});
    f.button->Action(ID_GRAPH_SAVE_BITMAP)->trigger();
    ASSERT_EQ(f.host.fileDialogs.size(), 1u);
    EXPECT_EQ(f.host.fileDialogs[0].title, "Save graph image");
    EXPECT_EQ(f.host.fileDialogs[0].filter, "image (*.png)|*.png||");
    QImage saved(QString::fromStdString(png));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(402, 302));
    EXPECT_EQ(saved.pixel(135, 152), qRgb(255, 0, 0));

    // Save metafile: the recorded drawing, with the six limit values written as text.
    const std::string svg = f.dir.File("graph.svg");
    f.host.fileChoices.push_back({svg});
    f.button->Action(ID_GRAPH_SAVE_METAFILE)->trigger();
    const std::string text = ReadAll(svg);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find(">10.0<"), std::string::npos);   // x and y maxima
    EXPECT_NE(text.find(">0<"), std::string::npos);      // x and y minima
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty()) {
        GTEST_LOG_(INFO) << "rsvg-convert is not installed: the SVG is not checked by an independent reader";
    } else {
        QProcess p;
        p.start(rsvg, {QStringLiteral("-f"), QStringLiteral("png"), QStringLiteral("-o"),
                       QString::fromStdString(f.dir.File("rsvg.png")), QString::fromStdString(svg)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QImage drawn(QString::fromStdString(f.dir.File("rsvg.png")));
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn.size(), QSize(400, 300));
        int dark = 0;   // the y bracket at x 60 (anti-aliased over two columns)
        for (int r = 20; r < 240; ++r) dark += qGray(drawn.pixel(59, r)) < 200 || qGray(drawn.pixel(60, r)) < 200 ? 1 : 0;
        EXPECT_GT(dark, 200);
    }

    // Save metafile under the dialog's own extension: an enhanced metafile (" EMF" at byte 40 of its
    // header) whose text records carry the limit values (UTF-16).
    const auto utf16 = [](const char* s) {
        QByteArray b;
        for (; *s; ++s) b.append(*s).append('\0');
        return b;
    };
    const std::string emf = f.dir.File("Image.emf");
    f.host.fileChoices.push_back({emf});
    f.button->Action(ID_GRAPH_SAVE_METAFILE)->trigger();
    EXPECT_EQ(f.host.fileDialogs.back().title, "Save graph image");
    EXPECT_EQ(f.host.fileDialogs.back().filter, "enhanced metafile (*.emf)|*.emf||");
    EXPECT_EQ(f.host.fileDialogs.back().defaultExt, "emf");
    const QByteArray emfBytes = QByteArray::fromStdString(ReadAll(emf));
    ASSERT_GT(emfBytes.size(), 44);
    EXPECT_EQ(emfBytes.mid(40, 4), QByteArray(" EMF"));
    EXPECT_TRUE(emfBytes.contains(utf16("10.0")));

    // Copy metafile: the same picture on the clipboard, as a metafile and as SVG.
    f.button->Action(ID_GRAPH_COPY_METAFILE)->trigger();
    const QMimeData* clipMime = QApplication::clipboard()->mimeData();
    const QByteArray clip = clipMime->data(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(clip.contains(">10.0<"));
    const QByteArray clipEmf = clipMime->data(QStringLiteral("image/x-emf"));
    EXPECT_EQ(clipEmf.mid(40, 4), QByteArray(" EMF"));
    EXPECT_TRUE(clipEmf.contains(utf16("10.0")));

    // Cancelled: nothing written.
    std::filesystem::remove(emf);
    const std::size_t dialogs = f.host.fileDialogs.size();
    f.button->Action(ID_GRAPH_SAVE_METAFILE)->trigger();
    EXPECT_EQ(f.host.fileDialogs.size(), dialogs + 1);
    EXPECT_FALSE(std::filesystem::exists(emf));
}

TEST(GraphExport, TextsFromTheMenu)
{
    CExportFixture f;
    f.button->Action(ID_GRAPH_COPY_TEXT)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "X\tY\n2.000000\t4.000000\n20.000000\t5.000000\n");
    // Visible: only the point within the limits 0..10.
    f.button->Action(ID_GRAPH_COPY_TEXT_VISIBLE)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "X\tY\n2.000000\t4.000000\n");

    const std::string all = f.dir.File("all.txt"), visible = f.dir.File("visible.txt");
    f.host.fileChoices.push_back({all});
    f.host.fileChoices.push_back({visible});
    f.button->Action(ID_GRAPH_SAVE_TEXT)->trigger();
    f.button->Action(ID_GRAPH_SAVE_TEXT_VISIBLE)->trigger();
    ASSERT_EQ(f.host.fileDialogs.size(), 2u);
    EXPECT_EQ(f.host.fileDialogs[0].title, "Save graph data");
    EXPECT_EQ(f.host.fileDialogs[1].title, "Save graph data");
    EXPECT_EQ(ReadAll(all), "X\tY\r\n2.000000\t4.000000\r\n20.000000\t5.000000\r\n");
    EXPECT_EQ(ReadAll(visible), "X\tY\r\n2.000000\t4.000000\r\n");

    // A histogram saves its bins under its own title.
    CHist hist;
    hist.resize(400, 300);
    hist.SetNumBins(3, false);
    hist.SetAxes(0, 3, 0, 10, {}, {});
    hist.SetCounts({1, 2, 3});
    CGraphCopyButton button;
    button.SetGraph(&hist);
    const std::string bins = f.dir.File("bins.txt");
    f.host.fileChoices.push_back({bins});
    button.Action(ID_GRAPH_SAVE_TEXT)->trigger();
    EXPECT_EQ(f.host.fileDialogs.back().title, "Save histogram data");
    EXPECT_EQ(ReadAll(bins), "Count <\t0.000000\t0\r\nCount bin LB\t0.000000\t1.000000\r\nCount bin LB\t1.000000\t2.000000\r\n"
                             "Count bin LB\t2.000000\t3.000000\r\nCount >=\t3.000000\t0\r\n");
    button.Action(ID_GRAPH_COPY_TEXT)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().count(QLatin1Char('\n')), 5);
}
