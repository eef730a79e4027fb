// Colour choosing: the swatch button, the chooser, the colour map and the ramp editor with its
// palette files.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QPushButton>

#include "platform/GdiTypes.h"
#include "support/TempDir.h"
#include "support/KitTestSupport.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/ColourMap.h"
#include "kit/DialogPalette.h"
#include "kit/EditEnter.h"
#include "support/ScriptedHost.h"

namespace {
// Colour of the middle of an entry's cell in the editor's image.
QColor CellColour(const CDialogPalette& d, int entry)
{
    // Sixteen entries to a row: entry 128 is column 0, row 8. The position is relative to the
    // image, so it lacks the 10 pixel margin that the mouse positions in the click test include.
    const int x = CDialogPalette::kPitch * (entry % 16) + CDialogPalette::kCellWidth / 2;
    const int y = CDialogPalette::kPitch * (entry / 16) + CDialogPalette::kCellHeight / 2;
    return d.GetImage().pixelColor(x, y);
}
} // namespace

TEST(ClrButton, DisabledCaptionIsEmbossedOnTheDisabledBackground)
{
    CClrButton b(QStringLiteral("IIIIIIII"));
    b.resize(120, 40);
    // A COLORREF holds red in its low byte, so 0x0000FF is red and 0x00FF00 green.
    b.SetColours(0x000000, 0x00FF00, 0x0000FF);
    EXPECT_EQ(b.GetColour(), 0x00FF00u);
    QImage enabled = b.grab().toImage();
    EXPECT_EQ(enabled.pixel(10, 20), qRgb(0, 255, 0));   // background green
    b.setEnabled(false);
    QImage disabled = b.grab().toImage();
    EXPECT_EQ(disabled.pixel(10, 20), qRgb(255, 0, 0));   // disabled background red (0x0000FF)
    // The caption is drawn twice: white one pixel right of and below the grey.
    int white = 0, grey = 0;
    // The scan stays clear of the button's edges, so that a light or grey border is not counted as
    // caption.
    for (int y = 5; y < 35; ++y) {
        for (int x = 15; x < 105; ++x) {
            const QColor c = disabled.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++white;
            // The tolerance admits 105 to 151 in each channel, which leaves room for smoothed
            // glyph edges. The red background, with green and blue at 0, counts neither as grey
            // nor as white.
            if (qAbs(c.red() - 0x80) < 24 && qAbs(c.green() - 0x80) < 24 && qAbs(c.blue() - 0x80) < 24) ++grey;
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(grey, 0);
    b.SetColour(0xFFFFFF, 0x000000);   // SetColour resets the disabled background to the face
    EXPECT_EQ(b.GetDisabledBackground(), CClrButton::FromQColor(b.palette().color(QPalette::Button)));
}

TEST(ChooseColour, OneClickChoosesAndCloses)
{
    struct Case { int swatch; COLORREF colour; };
    // Written as blue, green, red: 0x808000 is teal, and 0x4080FF is an orange with red 255, green
    // 128 and blue 64.
    const Case cases[] = {{5, 0x808000}, {0, 0x000000}, {8, 0x0000FF}, {14, 0xFFFFFF}, {15, 0x4080FF}};
    for (const Case& c : cases) {
        CChooseColour dlg;
        // Queued before DoModal and run inside its loop; the single click must also end that loop,
        // or the test would hang here.
        QTimer::singleShot(0, [&] { QTest::mouseClick(dlg.GetSwatch(c.swatch), Qt::LeftButton); });
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.swatch;
        EXPECT_EQ(dlg.GetColour(), c.colour) << c.swatch;
    }
    CChooseColour cancelled;
    QTimer::singleShot(0, [&] { cancelled.reject(); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST(ChooseColour, NewPicksTheCustomColour)
{
    CChooseColour dlg;
    QTimer::singleShot(0, [&] {
        // Has to be armed before the click on New, which does not return until the colour dialog
        // has closed.
        WhenShown<QColorDialog>([](QColorDialog* d) {
            d->setCurrentColor(QColor(10, 20, 30));
            d->accept();
        });
        dlg.GetNewButton()->click();
        EXPECT_TRUE(dlg.isVisible());   // the chooser stays open
        // The custom colour replaces the one in the last swatch, but it becomes the result only
        // through the click that follows.
        EXPECT_EQ(dlg.GetSwatch(15)->GetColour(), RGB(10, 20, 30));
        QTest::mouseClick(dlg.GetSwatch(15), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetColour(), RGB(10, 20, 30));
}

TEST(ColourMap, ZeroLine)
{
    // Zero lies a quarter of the way from -1 to 3, which is 64 of 256 bands; at two units a band
    // that gives 128. From -1 to 1 it is halfway, 128 bands, hence 256 below.
    EXPECT_EQ(CColourMap::ZeroLineHeight(-1.0f, 3.0f), 128);   // between bands 63 and 64
    // A limit that is itself zero gives no line, reported as -1; zero must lie strictly between
    // the two.
    EXPECT_EQ(CColourMap::ZeroLineHeight(0.0f, 3.0f), -1);
    EXPECT_EQ(CColourMap::ZeroLineHeight(0.0f, -3.0f), -1);
    EXPECT_EQ(CColourMap::ZeroLineHeight(1.0f, 3.0f), -1);      // zero below the map
    EXPECT_EQ(CColourMap::ZeroLineHeight(-3.0f, -1.0f), -1);    // zero above it
    EXPECT_EQ(CColourMap::ZeroLineHeight(-2.0f, -2.0f), -1);
    EXPECT_EQ(CColourMap::ZeroLineHeight(-1.0f, 1.0f), 256);
}

TEST(ColourMap, EditWritesTheRampBackThroughTheIndexMapping)
{
    COLORREF table[256];
    // Red rises while blue falls, so an entry read from the wrong end of the table is noticed.
    for (int i = 0; i < 256; ++i) table[i] = RGB(i, 0, 255 - i);
    CColourMap map;
    map.m_pTable = table;
    map.m_Reversed = 1;
    map.m_Bottom = -1.0f;
    map.m_Top = 3.0f;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(map.m_pBottomEdit->text(), QStringLiteral("-1.00"));
        EXPECT_EQ(map.m_pTopEdit->text(), QStringLiteral("3.00"));
        WhenShown<CDialogPalette>([](CDialogPalette* d) {
            EXPECT_EQ(d->m_Ramp.m_Red[0], 255);   // reversed: entry 0 is table[255]
            EXPECT_EQ(d->m_Ramp.m_Blue[0], 0);
            EXPECT_EQ(d->m_Ramp.m_Nodes[48], 1);
            EXPECT_EQ(d->m_Ramp.m_Nodes[49], 0);
            // With the mapping reversed this edit must come back in table[255], turning RGB(255,
            // 0, 0) into RGB(255, 77, 0), while table[0] stays as it was.
            d->m_Ramp.m_Green[0] = 77;
            d->accept();
        });
        // Returns only after the handler above has accepted the palette dialog, so the new top
        // value is typed after the ramp edit is finished.
        map.OnEdit();
        map.m_pTopEdit->setText(QStringLiteral("4.5"));
        map.accept();
    });
    EXPECT_EQ(map.DoModal(), IDOK);
    EXPECT_EQ(table[255], RGB(255, 77, 0));
    EXPECT_EQ(table[0], RGB(0, 0, 255));
    EXPECT_FLOAT_EQ(map.m_Top, 4.5f);
}

TEST(DialogPalette, BlackToWhiteRampIsGreyAndEndNodesStay)
{
    CDialogPalette d;
    // Nodes at 0, 48, 96, 144, 192, 240 and 255.
    for (int i = 0; i < 256; ++i) d.m_Ramp.m_Nodes[i] = i % 48 == 0 || i == 255;
    d.m_Ramp.m_Red[255] = d.m_Ramp.m_Green[255] = d.m_Ramp.m_Blue[255] = 255;
    d.m_Ramp.m_Red[96] = 200;   // a coloured inner node that Delete all removes
    d.show();
    // With the inner nodes gone, the entries are interpolated between black at 0 and white at 255,
    // so entry 128 becomes 255 * 128 / 255 = 128 in each channel.
    d.OnDeleteAll();
    EXPECT_EQ(d.m_Ramp.m_Nodes[0], 1);
    EXPECT_EQ(d.m_Ramp.m_Nodes[255], 1);
    EXPECT_EQ(d.m_Ramp.m_Nodes[96], 0);
    EXPECT_EQ(d.m_Ramp.m_Red[128], 128);
    EXPECT_EQ(d.m_Ramp.m_Green[128], 128);
    EXPECT_EQ(d.m_Ramp.m_Blue[128], 128);
    EXPECT_EQ(CellColour(d, 128), QColor(128, 128, 128));
    // In the ramp strip, x = 128 shows entry 128 too.
    EXPECT_EQ(d.GetImage().pixelColor(128, CDialogPalette::kRampTop + 5), QColor(128, 128, 128));

    d.SelectEntry(0);
    d.OnDelete();   // the end nodes cannot be deleted
    EXPECT_EQ(d.m_Ramp.m_Nodes[0], 1);
    d.SelectEntry(255);
    d.OnDelete();
    EXPECT_EQ(d.m_Ramp.m_Nodes[255], 1);
    d.SelectEntry(64);
    // The new node takes the colour the ramp already has there, which is 64 at entry 64, so the
    // red field reads the same as the selection.
    d.OnAdd();
    EXPECT_EQ(d.m_Ramp.m_Nodes[64], 1);
    EXPECT_EQ(d.m_pSelectionEdit->text(), QStringLiteral("64"));
    EXPECT_EQ(d.m_pRedEdit->text(), QStringLiteral("64"));
}

TEST(DialogPalette, ClicksSelectCellsAndTheRampStripIsNoCell)
{
    CDialogPalette d;
    d.show();
    int entry = -1;
    struct Case { QPoint p; int entry; };   // -1: no cell
    // Cells start 10 pixels in and repeat every 22. The third point is column 3, row 2, so entry 2
    // * 16 + 3 = 35.
    const Case cases[] = {
        {QPoint(10 + 5, 10 + 5), 0},
        {QPoint(10 + 22 * 15 + 3, 10 + 22 * 15 + 3), 255},
        {QPoint(10 + 22 * 3 + 1, 10 + 22 * 2 + 1), 35},
        {QPoint(10 + 5, 10 + 22 * 16 + 5), -1},    // the ramp strip, row 16
        {QPoint(10 + 22 * 16 + 1, 10 + 5), -1},    // right of the grid
        {QPoint(5, 5), -1},
    };
    for (const Case& c : cases) {
        const bool hit = CDialogPalette::HitCell(c.p, entry);
        EXPECT_EQ(hit, c.entry >= 0);
        // The entry is compared only on a hit, since a miss promises nothing about its value.
        if (hit) {
            EXPECT_EQ(entry, c.entry);
        }
    }
    QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(10 + 22 * 3 + 1, 10 + 22 * 2 + 1));
    EXPECT_EQ(d.GetSelected(), 35);
    // A click that hits no cell keeps the earlier selection instead of clearing it.
    QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(10 + 5, 10 + 22 * 16 + 5));
    EXPECT_EQ(d.GetSelected(), 35);
}

TEST(DialogPalette, SaveAndLoadPalFiles)
{
    TempDir dir;
    CScriptedHost host;
    CDialogPalette d;
    for (int i = 0; i < 256; ++i) {
        // Red and green differ from entry to entry, so swapped channels or a shifted entry would
        // show up in the file.
        d.m_Ramp.m_Red[i] = std::uint8_t(i);
        d.m_Ramp.m_Green[i] = std::uint8_t(255 - i);
        d.m_Ramp.m_Blue[i] = 9;
    }
    d.m_Ramp.m_Nodes[0] = d.m_Ramp.m_Nodes[255] = 1;
    d.show();
    host.fileChoices.push_back({dir.File("ramp.PAL")});
    d.OnSave();
    const std::string bytes = TempDir::ReadAll(dir.File("ramp.PAL"));
    // 256 entries of four bytes. Red and green come first and the node flag last: entry 10 starts
    // at byte 40 with 10 and 245, byte 3 is the flag of entry 0 and byte 7 that of entry 1.
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(std::uint8_t(bytes[4 * 10]), 10);
    EXPECT_EQ(std::uint8_t(bytes[4 * 10 + 1]), 245);
    EXPECT_EQ(std::uint8_t(bytes[3]), 1);
    EXPECT_EQ(std::uint8_t(bytes[7]), 0);

    // A second dialog, so that the ramp it shows can only have come from the file.
    CDialogPalette e;
    e.show();
    host.fileChoices.push_back({dir.File("ramp.PAL")});
    e.OnLoad();
    EXPECT_EQ(e.m_Ramp.m_Red, d.m_Ramp.m_Red);
    EXPECT_EQ(e.m_Ramp.m_Nodes, d.m_Ramp.m_Nodes);
    // Checks that loading also redraws the image, and covers the blue channel, which the byte
    // checks leave out.
    EXPECT_EQ(CellColour(e, 10), QColor(10, 245, 9));

    CMessageCatcher catcher;
    host.fileChoices.push_back({dir.File("missing.PAL")});
    // The failure box blocks OnLoad, so the call runs from a timer while the catcher waits. The
    // ramp must survive the failed load.
    QTimer::singleShot(0, [&] { e.OnLoad(); });
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Failed to open file."));
    EXPECT_EQ(e.m_Ramp.m_Red, d.m_Ramp.m_Red);

    host.fileChoices.push_back({dir.File("no-such-folder/x.PAL")});
    QTimer::singleShot(0, [&] { e.OnSave(); });
    // The same catcher goes on counting, so the second message is awaited as number two.
    ASSERT_TRUE(catcher.WaitFor(2));
    EXPECT_EQ(catcher.Last(), QStringLiteral("Unable to open file for writing"));
}
