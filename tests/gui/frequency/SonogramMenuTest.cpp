// The spectrogram from its menu item: its analysis between two cursors, the slice window showing the
// spectrum of the segments under the slice time, the sound of the analysed stretch (its written
// samples), the 3-D column graph, paging and the text export.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/transforms/TransformTestUtil.h"
#include "export/AudioOutput.h"
#include "frequency/PowerAccumulator.h"
#include "frequency/Sonogram.h"
#include "frequency/SpectrumGraphPanel.h"
#include "frequency/SpectrumResults.h"
#include "graphs/gl/ColumnGraph3D.h"
#include "graphs/gl/ColumnGraphDlg.h"
#include "kit/ColourMap.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

class SonogramMenuTest : public ShellTest {
protected:
    SonogramMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        // 1 ms samples: a sine of amplitude 2 at 125 Hz (band 16 of 64), 250 Hz after 2 s.
        CMemDoc source(1, 20000, 1.0, [](int, int i) {
            return float(2.0 * std::sin(2 * std::numbers::pi * (i < 2000 ? 125.0 : 250.0) * i / 1000.0));
        });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "sono.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        ASSERT_NE(m_Shell.OpenDocumentFile(m_Path), nullptr);
        QApplication::processEvents();
        m_View = dynamic_cast<CSkelmora*>(GetActiveTraceView());
        ASSERT_NE(m_View, nullptr);
        ASSERT_TRUE(m_View->SetTimeWindow({0.0, 10000.0}));
        m_PreviousOutput = SetAudioOutputFactory([this] {
            auto out = std::make_unique<CMemoryAudioOutput>();
            m_Output = out.get();
            return out;
        });
    }
    void TearDown() override
    {
        SetAudioOutputFactory(m_PreviousOutput);
        ShellTest::TearDown();
    }
    // Runs Analyse > Spectrogram over 1000 to 3000 ms and hands its window to check before closing it.
    void OnSpectrogram(const std::function<void(CSonogram*)>& check)
    {
        ASSERT_TRUE(m_View->SetTimeWindow({1000.0, 3000.0}));
        m_Shell.Commands().UpdateAll();
        QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spectrogram"});
        ASSERT_NE(item, nullptr);
        CModalSequence dialogs({
            [&](QWidget* w) {
                auto* dlg = qobject_cast<CSonogram*>(w);
                ASSERT_NE(dlg, nullptr);
                check(dlg);
                dlg->accept();
            },
        });
        item->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.Done());
    }
    std::string m_Path;
    CSkelmora* m_View = nullptr;
    CMemoryAudioOutput* m_Output = nullptr;
    AudioOutputFactory m_PreviousOutput;
};

TEST_F(SonogramMenuTest, SliceSoundAndThreeDThroughTheMenu)
{
    // Without cursors the analysis spans the displayed window.
    ASSERT_TRUE(m_View->SetTimeWindow({1000.0, 3000.0}));
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spectrogram"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    QPointer<CSonogram> dlg;
    bool shown3D = false;
    CModalSequence dialogs({
        [&](QWidget* w) {
            dlg = qobject_cast<CSonogram*>(w);
            ASSERT_NE(dlg, nullptr);
            const CSonogramAnalysis& a = dlg->m_Ana;
            // 1000 .. 3000 ms. N 64, A 4, 50 %: bins of 256 ms whose
            // first ends at 1320 ms; seven end before 3000 ms.
            EXPECT_FLOAT_EQ(a.m_StartTime, 1000.0f);
            EXPECT_EQ(a.m_nFreqBins, 64);
            EXPECT_EQ(a.m_nAverage, 4);
            EXPECT_EQ(a.m_nTimeBins, 7);
            EXPECT_FLOAT_EQ(a.m_EndTime, 1000.0f + 7 * 4 * 64 + 64);
            // Before 2 s the power is in band 16 (125 Hz), after it in band 32.
            EXPECT_GT(a.Power(16, 0), 100 * a.Power(32, 0));
            EXPECT_GT(a.Power(32, 6), 100 * a.Power(16, 6));

            // The slice window shows the column under the slice time: the segment spectrum of its
            // samples.
            dlg->Button("Spectrum")->click();
            ASSERT_NE(dlg->SpectrumWindow(), nullptr);
            EXPECT_FALSE(dlg->Button("Spectrum")->isEnabled());
            dlg->SetSliceTime(a.m_StartTime + 2.5f * a.m_TimeBinDur, true);
            EXPECT_EQ(dlg->SpectrumWindow()->GetColumn(), 2);
            CDataDoc& doc = *m_View->GetDocument();
            doc.SetReadPosition(1000 + 2 * 4 * 64);
            int segments = 4;
            const std::vector<double> want = SegmentSpectrum(doc, 0, 64, 1, segments, 1, nullptr);
            const std::vector<double>& shown = dlg->SpectrumWindow()->Panel()->Values();
            ASSERT_EQ(shown.size(), 65u);
            for (int k = 0; k <= 64; ++k)
                EXPECT_NEAR(shown[std::size_t(k)], want[std::size_t(k)], 1e-6 * (1 + want[std::size_t(k)])) << k;
            EXPECT_TRUE(dlg->SpectrumWindow()->Panel()->Text().startsWith("Bin\tHz\tPower (mean sq amp)\r\n"));

            // Sound: the analysed 1856 samples at 1000 per second as 8-bit bytes, the window at
            // column 0 while playing and back at the slice after stopping.
            dlg->Button("Play")->click();
            ASSERT_NE(m_Output, nullptr);
            EXPECT_TRUE(dlg->IsPlaying());
            EXPECT_EQ(m_Output->m_Format.nSamplesPerSec, 1000u);
            EXPECT_EQ(m_Output->m_Format.wBitsPerSample, 8);
            ASSERT_EQ(m_Output->m_Data.size(), 1856u);
            // 2 sin(k pi / 4) from sample 1000, scaled to 0 .. 255: trunc((v + 2) x 255 / 4).
            EXPECT_EQ(m_Output->m_Data[0], 127);
            EXPECT_EQ(m_Output->m_Data[1], 217);
            EXPECT_EQ(m_Output->m_Data[2], 255);
            EXPECT_EQ(m_Output->m_Data[6], 0);
            EXPECT_EQ(dlg->SpectrumWindow()->GetColumn(), 0);
            EXPECT_EQ(dlg->SoundCursorX(), dlg->SpectrogramRect().left() + 2);
            EXPECT_FALSE(dlg->Button("Play")->isEnabled());
            dlg->Button("Stop")->click();
            EXPECT_FALSE(dlg->IsPlaying());
            EXPECT_FALSE(dlg->Button("Stop")->isEnabled());
            EXPECT_EQ(dlg->SpectrumWindow()->GetColumn(), 2);

            // Equal saturate and threshold levels give colour 0 (no division by zero).
            dlg->m_bAutoscale = 0;
            dlg->m_Saturate = dlg->m_Threshold = 1.0f;
            EXPECT_EQ(dlg->ColourIndex(5.0f), 0);
            dlg->m_bAutoscale = 1;

            // Enter in the read-only end-time box moves on like Tab; it does not open the colour map.
            bool colourMap = false;
            QTimer::singleShot(200, [&colourMap] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* map = qobject_cast<CColourMap*>(w); map && map->isVisible()) {
                        colourMap = true;
                        map->reject();
                    }
            });
            dlg->EndEdit()->setFocus();
            QTest::keyClick(dlg->EndEdit(), Qt::Key_Return);
            QTest::qWait(300);
            EXPECT_FALSE(colourMap);
            EXPECT_NE(dlg->focusWidget(), dlg->EndEdit());

            // The text export leaves out the top band.
            const std::string text = dlg->GetDataAsText();
            EXPECT_EQ(text.find("\nfreq\n492.187500\t\t"), text.find("\nfreq\n"));
            QMetaObject::invokeMethod(dlg->Button("3D"), &QPushButton::click, Qt::QueuedConnection);
        },
        [&](QWidget* w) {
            auto* g = qobject_cast<C3DColumnGraphDlg*>(w);
            ASSERT_NE(g, nullptr);
            shown3D = true;
            EXPECT_EQ(g->windowTitle(), "3D Spectrogram Surface Graph");
            // One column per time bin and shown band (all 65).
            ASSERT_EQ(g->Columns().size(), 7u * 65u);
            EXPECT_NEAR(g->Columns()[16].value, std::log10(dlg->m_Ana.Power(16, 0)), 1e-4);
            g->reject();
        },
        [&](QWidget* w) {
            ASSERT_EQ(w, dlg.data());
            // Paging by a page keeps the length.
            const float length = dlg->m_Ana.m_EndTime - dlg->m_Ana.m_StartTime;
            dlg->Button(">>")->click();
            EXPECT_FLOAT_EQ(dlg->m_Ana.m_StartTime, 1000.0f + length);
            dlg->Button("<<")->click();
            dlg->Button("<<")->click();
            EXPECT_FLOAT_EQ(dlg->m_Ana.m_StartTime, 0.0f);
            dlg->SpectrumWindow()->close();
            QApplication::processEvents();
            EXPECT_TRUE(dlg->Button("Spectrum")->isEnabled());
            dlg->accept();
        },
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_TRUE(shown3D);
}

TEST_F(SonogramMenuTest, SliceWindowStaysOnScreenAndFollowsReset)
{
    ASSERT_TRUE(m_View->SetTimeWindow({1000.0, 3000.0}));
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spectrogram"});
    ASSERT_NE(item, nullptr);
    CModalSequence dialogs({
        [&](QWidget* w) {
            auto* dlg = qobject_cast<CSonogram*>(w);
            ASSERT_NE(dlg, nullptr);
            // The slice window opens beside the spectrogram, wholly on the screen.
            dlg->Button("Spectrum")->click();
            QApplication::processEvents();
            CSpectrumResults* slice = dlg->SpectrumWindow();
            ASSERT_NE(slice, nullptr);
            const QRect screen = dlg->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(slice->frameGeometry()))
                << slice->frameGeometry().left() << " " << slice->frameGeometry().right() << " / " << screen.right();
            // 16 bins, then Reset (64 bins): the slice window shows the new column, 65 values.
            dlg->SetBins(16);
            ASSERT_EQ(slice->Panel()->Values().size(), 17u);
            dlg->Button("Reset")->click();
            ASSERT_EQ(dlg->m_Ana.m_nFreqBins, 64);
            ASSERT_EQ(slice->Panel()->Values().size(), 65u);
            EXPECT_NEAR(slice->Panel()->Values()[16], dlg->m_Ana.Power(16, dlg->m_Ana.GetSliceTimeBin()),
                        1e-6 * dlg->m_Ana.Power(16, 0));
            dlg->accept();
        },
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.Done());
}

// A trace label that transforms have added to shows whole in its box; in greyscale the 3-D graph's
// columns are grey, as the picture is, from black at the lowest value to white at the highest.
TEST_F(SonogramMenuTest, WholeTraceLabelAndGreyColumns)
{
    const std::string label = "Spike detect threshold; RC filter; Smooth; ";
    m_View->GetDocument()->SetTraceInfo(0, label);
    ASSERT_TRUE(m_View->SetTimeWindow({1000.0, 3000.0}));
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spectrogram"});
    ASSERT_NE(item, nullptr);
    QPointer<CSonogram> dlg;
    bool shown3D = false;
    CModalSequence dialogs({
        [&](QWidget* w) {
            dlg = qobject_cast<CSonogram*>(w);
            ASSERT_NE(dlg, nullptr);
            QApplication::processEvents();
            QLineEdit* info = dlg->TraceInfoEdit();
            EXPECT_EQ(info->text().toStdString(), label);
            EXPECT_GE(info->contentsRect().width(), info->fontMetrics().horizontalAdvance(info->text()));
            EXPECT_TRUE(dlg->rect().contains(info->geometry()));
            QCheckBox* grey = nullptr;
            for (QCheckBox* c : dlg->findChildren<QCheckBox*>())
                if (c->text() == QStringLiteral("Greyscale")) grey = c;
            ASSERT_NE(grey, nullptr);
            grey->click();
            EXPECT_EQ(dlg->m_bGreyscale, 1);
            QMetaObject::invokeMethod(dlg->Button("3D"), &QPushButton::click, Qt::QueuedConnection);
        },
        [&](QWidget* w) {
            auto* g = qobject_cast<C3DColumnGraphDlg*>(w);
            ASSERT_NE(g, nullptr);
            shown3D = true;
            const SColumnScale& scale = g->Graph()->Scale();
            for (const auto& [v, level] : {std::pair{scale.valueMin, 0.0f}, std::pair{scale.valueMax, 1.0f}}) {
                float rgb[3];
                scale.GetValueColour(v, rgb);
                EXPECT_FLOAT_EQ(rgb[0], level) << v;
                EXPECT_FLOAT_EQ(rgb[1], level) << v;
                EXPECT_FLOAT_EQ(rgb[2], level) << v;
            }
            g->reject();
        },
        [&](QWidget* w) {
            ASSERT_EQ(w, dlg.data());
            dlg->accept();
        },
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.Done());
    EXPECT_TRUE(shown3D);
}

// The play cursor and the slice line being dragged invert every pixel they cross, over the
// spectrogram's cells and the raw-data display, light and dark alike.
TEST_F(SonogramMenuTest, PlayCursorAndDraggedSliceLineInvertWhatTheyCross)
{
    ASSERT_TRUE(m_View->SetTimeWindow({1000.0, 3000.0}));
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spectrogram"});
    ASSERT_NE(item, nullptr);
    const auto picture = [](CSonogram* d) {
        return d->Display()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Rows top to bottom of column x: how many are not the inverse of the picture without the line,
    // and whether the line crosses light and dark pixels.
    struct SColumn {
        int uninverted = 0;
        bool light = false, dark = false;
    };
    const auto compare = [](const QImage& without, const QImage& with, int x, int top, int bottom) {
        SColumn c;
        for (int y = top; y <= bottom; ++y) {
            const QRgb under = without.pixel(x, y);
            c.light = c.light || qGray(under) > 200;
            c.dark = c.dark || qGray(under) < 60;
            c.uninverted += (with.pixel(x, y) & 0xFFFFFF) != (~under & 0xFFFFFF);
        }
        return c;
    };
    CModalSequence dialogs({
        [&](QWidget* w) {
            auto* dlg = qobject_cast<CSonogram*>(w);
            ASSERT_NE(dlg, nullptr);
            QApplication::processEvents();
            const QRect spec = dlg->SpectrogramRect(), raw = dlg->RawRect();
            const QImage plain = picture(dlg);
            // The play cursor, 2 pixels inside the spectrogram, in both displays.
            dlg->Button("Play")->click();
            ASSERT_TRUE(dlg->IsPlaying());
            const int x = dlg->SoundCursorX();
            const QImage playing = picture(dlg);
            dlg->Button("Stop")->click();
            const SColumn overSpec = compare(plain, playing, x, spec.top(), spec.bottom());
            const SColumn overRaw = compare(plain, playing, x, raw.top(), raw.bottom());
            EXPECT_EQ(overSpec.uninverted + overRaw.uninverted, 0) << "play cursor";
            EXPECT_TRUE((overSpec.light || overRaw.light) && (overSpec.dark || overRaw.dark));
            // The slice line, from the block under its time (the start) dragged to the middle.
            dlg->SetSliceTime(dlg->m_Ana.m_StartTime, false);
            QApplication::processEvents();
            const QImage before = picture(dlg);
            const int handleY = (spec.bottom() + raw.top()) / 2;
            QTest::mousePress(dlg->Display(), Qt::LeftButton, {}, QPoint(spec.left() + 1, handleY));
            const int x1 = spec.left() + spec.width() / 2;
            QTest::mouseMove(dlg->Display(), QPoint(x1, handleY));
            const QImage dragging = picture(dlg);
            QTest::mouseRelease(dlg->Display(), Qt::LeftButton, {}, QPoint(x1, handleY));
            const SColumn line = compare(before, dragging, x1, spec.top(), raw.bottom());
            EXPECT_EQ(line.uninverted, 0) << "slice line";
            EXPECT_TRUE(line.light && line.dark);
            dlg->accept();
        },
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.Done());
}

// "Smooth output" draws the first and last time bins as the mean of each band and its two frequency
// neighbours (they have no time neighbours on both sides); a slice time at the end of the analysed
// stretch goes back to its start.
TEST_F(SonogramMenuTest, SmoothedEdgeColumnsAndSliceAtTheEnd)
{
    OnSpectrogram([&](CSonogram* dlg) {
        for (QCheckBox* c : dlg->findChildren<QCheckBox*>())
            if (c->text() == QStringLiteral("Greyscale") || c->text() == QStringLiteral("Smooth output")) c->click();
        ASSERT_EQ(dlg->m_bSmooth, 1);
        ASSERT_EQ(dlg->m_bGreyscale, 1);
        QApplication::processEvents();
        const QImage picture = dlg->Display()->grab().toImage();
        const CSonogramAnalysis& a = dlg->m_Ana;
        const QRect r = dlg->SpectrogramRect();
        const float cw = float(r.width()) / float(a.GetColumns()), rh = float(r.height()) / 65.0f;
        // Band 16 (the sine) and band 40 of the first and the last (seventh) time bin.
        for (const int column : {0, 6})
            for (const int band : {16, 40}) {
                const float v = (a.DisplayValue(band - 1, column, true) + a.DisplayValue(band, column, true) +
                                 a.DisplayValue(band + 1, column, true)) /
                                3.0f;
                const int x = r.left() + int((float(column) + 0.5f) * cw);
                const int y = r.bottom() + 1 - int((float(band) + 0.5f) * rh);
                EXPECT_EQ(qGray(picture.pixel(x, y)), dlg->ColourIndex(v)) << column << " " << band;
            }
        EXPECT_NE(
            dlg->ColourIndex(a.DisplayValue(16, 0, true)),
            dlg->ColourIndex((a.DisplayValue(15, 0, true) + a.DisplayValue(16, 0, true) + a.DisplayValue(17, 0, true)) /
                             3.0f));
        dlg->SetSliceTime(a.m_EndTime, false);
        EXPECT_FLOAT_EQ(a.m_SliceTime, a.m_StartTime);
    });
}

// A number of time bins whose matrix memory cannot hold is refused with a message; the spectrogram
// goes on with the settings it had.
TEST_F(SonogramMenuTest, TimeBinsBeyondMemoryAreRefused)
{
    OnSpectrogram([&](CSonogram* dlg) {
        QLineEdit* bins = nullptr;
        const QString tip = QStringLiteral("Edit number of time bins in sonogram.");
        for (QLineEdit* e : dlg->findChildren<QLineEdit*>())
            if (e->toolTip() == tip || (e->parentWidget() && e->parentWidget()->toolTip() == tip)) bins = e;
        ASSERT_NE(bins, nullptr);
        const float power = dlg->m_Ana.Power(16, 3);
        m_Host->messages.clear();
        // Typed, then the box loses the focus.
        bins->setText(QStringLiteral("2147483647"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(bins, &out);
        QApplication::processEvents();
        ASSERT_FALSE(m_Host->messages.empty());
        EXPECT_EQ(m_Host->messages.back().text,
                  "There is not enough memory for a spectrogram of this size: the previous settings are kept.");
        EXPECT_EQ(dlg->m_Ana.m_nTimeBins, 7);
        EXPECT_EQ(dlg->m_Ana.GetColumns(), 7);
        EXPECT_EQ(bins->text().trimmed(), QStringLiteral("7"));
        EXPECT_FLOAT_EQ(dlg->m_Ana.m_EndTime, 1000.0f + 7 * 4 * 64 + 64);
        EXPECT_EQ(dlg->m_Ana.Power(16, 3), power);
    });
}
