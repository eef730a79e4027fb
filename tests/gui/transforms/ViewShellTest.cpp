// The trace view's commands through the menus: Cursors > Measure visible traces all cursors on a
// recording with long trace labels (every column of the table starts at its tab stop whatever the
// labels, and the view's cursor labels give the same times as the table) and only with a vertical line;
// Edit > Save > View as PNG (the picture without the scroll bar); File > Write audio file (wav) from a
// trace the recording lacks.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPlainTextEdit>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "kit/EditEnter.h"
#include "support/TransformShellFixture.h"
#include "view/MeasureTrVertCur.h"
#include "view/Skelmora.h"
#include "view/SkelmoraParts.h"
#include "view/export/MakeWav.h"

class MeasureTableTest : public TransformShellTest {
protected:
    int SourceTraces() const override { return 2; }
    float SourceSample(int t, int i) const override { return float(-72.08252 + 0.001 * i + t); }
};

TEST_F(MeasureTableTest, ColumnsLineUpWhateverTheLabelsAndTimesMatchTheView)
{
    m_Doc->SetTraceInfo(0, "Imemb");
    m_Doc->SetTraceInfo(1, "10_Vm membrane potential of the second cell");
    auto* view = qobject_cast<CSkelmora*>(m_Shell.MainFrame()->GetActiveChildFrame()->GetView());
    ASSERT_NE(view, nullptr);
    for (int t : {0, 1}) view->SetAxisVisible(view->GetTraceAxis(t), true);
    view->UpdateAxisLayout();
    for (const double t : {50.13, 105.39, 150.77}) view->AddVertCursorAtTime(t);
    view->grab();   // lays out the cursors' labels
    ASSERT_EQ(view->GetNumVertCursors(), 3);
    for (int half : {0, 3}) {
        QString text;
        double tabStop = 0.0;
        QFont font;
        OnNextModal([&](QWidget* w) {
            auto* d = qobject_cast<CMeasureTrVertCur*>(w);
            ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
            if (half > 0) {
                d->m_HalfWidth = half;
                d->BuildText();
            }
            text = d->TextEdit()->toPlainText();
            tabStop = d->TextEdit()->tabStopDistance();
            font = d->TextEdit()->font();
            d->reject();
        });
        QAction* item = FindMenuItem(m_Shell.MainFrame(),
                                     {QStringLiteral("Cursors"), QStringLiteral("Measure visible traces all cursors")});
        ASSERT_NE(item, nullptr);
        m_Shell.Commands().UpdateAll();   // as opening the menu does
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QApplication::processEvents();
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4) << text.toStdString();
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Tr 1: Imemb\t")));
        EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Tr 2: 10_Vm membrane potential of the second cell\t")));
        // Each cell ends short of the next tab stop, so the n-th cell of every row starts at the n-th stop.
        const QFontMetrics fm(font);
        for (const QString& line : lines)
            for (const QString& cell : line.split(QLatin1Char('\t')))
                EXPECT_LT(fm.horizontalAdvance(cell), tabStop) << cell.toStdString();
        // The time row gives each cursor's time as its label in the view does (without the "ms").
        if (half == 0) {
            const QStringList times = lines[1].split(QLatin1Char('\t'));
            ASSERT_EQ(times.size(), 4);
            for (int i = 0; i < 3; ++i) {
                const std::string label = view->GetDatumLines().GetVertLabels(i).m_Texts[0];
                EXPECT_EQ(label, times[i + 1].toStdString() + " ms") << i;
            }
        }
    }
}

TEST_F(MeasureTableTest, PngOfTheViewLeavesOutTheScrollBar)
{
    auto* view = qobject_cast<CSkelmora*>(m_Shell.MainFrame()->GetActiveChildFrame()->GetView());
    ASSERT_NE(view, nullptr);
    view->SetTimeWindow({20.0, 60.0});   // a thumb of a fifth of the bar
    view->grab();
    const CRect thumb = view->GetSliderThumb();
    ASSERT_GT(thumb.Width(), 4);
    const std::string png = (std::filesystem::path(m_Dir.path().toStdString()) / "view.png").string();
    m_Forward->fileChoices.push_back({png});
    QAction* item = FindMenuItem(
        m_Shell.MainFrame(), {QStringLiteral("Edit"), QStringLiteral("Save"), QStringLiteral("View (bitmap: png)")});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    item->trigger();
    QApplication::processEvents();
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull()) << Messages();
    // Where the screen draws the thumb, the picture has the view's background.
    const QRgb back = view->GetBackBrush().color().rgb();
    for (int x = thumb.left + 1; x < thumb.right - 1; ++x)
        for (int y = thumb.top + 1; y < thumb.bottom - 1; ++y)
            ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, back & 0xFFFFFF) << x << "," << y;
}

// Measure visible traces all cursors, in both menus, is offered only while the view has a vertical line.
TEST_F(MeasureTableTest, MeasureAllCursorsNeedsAVerticalLine)
{
    auto* view = qobject_cast<CSkelmora*>(m_Shell.MainFrame()->GetActiveChildFrame()->GetView());
    ASSERT_NE(view, nullptr);
    const QStringList paths[] = {{QStringLiteral("Cursors"), QStringLiteral("Measure visible traces all cursors")},
                                 {QStringLiteral("Analyse"), QStringLiteral("Measure Data"),
                                  QStringLiteral("Measure visible traces all cursors")}};
    for (const bool withLine : {false, true}) {
        if (withLine) view->AddVertCursorAtTime(50.0);
        m_Shell.Commands().UpdateAll();
        for (const QStringList& path : paths) {
            QAction* item = FindMenuItem(m_Shell.MainFrame(), path);
            ASSERT_NE(item, nullptr) << path.join('/').toStdString();
            EXPECT_EQ(item->isEnabled(), withLine) << path.join('/').toStdString();
        }
    }
}

// File > Write audio file (wav) with a trace the recording does not have: refused with its number, the
// dialog stays open, no file is asked for or written.
TEST_F(MeasureTableTest, AudioFileRefusesATraceTheRecordingLacks)
{
    const std::string wav = (std::filesystem::path(m_Dir.path().toStdString()) / "out.wav").string();
    m_Forward->fileChoices.push_back({wav});
    bool stayedOpen = false;
    OnNextModal([&stayedOpen](QWidget* w) {
        auto* d = qobject_cast<CMakeWav*>(w);
        ASSERT_NE(d, nullptr) << w->windowTitle().toStdString();
        d->Ch1Edit()->setText(QStringLiteral("5"));
        d->accept();
        stayedOpen = d->isVisible() && d->result() != QDialog::Accepted;
        d->reject();
    });
    QAction* item =
        FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("File"), QStringLiteral("Write audio file (wav)")});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_Forward->LastMessage(), "Ch 1: the recording has no trace 5 (it has 2 traces).") << Messages();
    EXPECT_EQ(m_Forward->fileChoices.size(), 1u) << "no file asked for";
    EXPECT_FALSE(std::filesystem::exists(wav));
}
