// The spike detection window of Event edit > Spikes by threshold crossing on a real sound recording:
// a level typed into "upper" or "lower" is the level the chart draws, whether the box is left with
// Tab or with Return, and the line drawn at the level before is gone; the chart's Start box rounds a
// start to whole samples and refuses one beyond the samples it can count.
#include <QImage>
#include <QLineEdit>
#include <cmath>

#include "events/detect/SpikeDetectThresh.h"
#include "graphs/ChartWnd.h"
#include "support/KitTestSupport.h"
#include "support/RecordingShellFixture.h"

namespace {

// The rows of the chart's plot drawn across (nine tenths of its width or more) in colour.
std::vector<int> RowsDrawnAcross(CChartWnd* chart, QColor colour)
{
    const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect plot = chart->PlotRect();
    std::vector<int> rows;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        int n = 0;
        for (int x = plot.left(); x <= plot.right(); ++x) n += image.pixel(x, y) == colour.rgb();
        if (n * 10 >= plot.width() * 9) rows.push_back(y);
    }
    return rows;
}

bool DrawnAt(const std::vector<int>& rows, int y)
{
    for (int r : rows)
        if (std::abs(r - y) <= 1) return true;
    return false;
}

}   // namespace

class SpikeThresholdLinesTest : public RecordingShellTest {};

TEST_F(SpikeThresholdLinesTest, TypedLevelsAreTheLinesDrawn)
{
    ASSERT_NE(Open("wav/BYB_Recording_2022-01-13_13.18.29.wav"), nullptr);
    auto* dlg = qobject_cast<CSpikeDetectThresh*>(
        Launch({QStringLiteral("Event edit"), QStringLiteral("Spikes by threshold crossing")}, kSpikeDetectThresh));
    ASSERT_NE(dlg, nullptr);
    dlg->resize(1000, 760);
    Pump();
    CChartWnd* chart = dlg->m_pChart;
    // Levels inside the transformed trace's axis, as whole numbers of its units.
    const double top = chart->GetAxisMax(1), bottom = chart->GetAxisMin(1);
    ASSERT_GT(top - bottom, 20.0);
    const auto level = [&](double fraction) { return std::round(bottom + fraction * (top - bottom)); };
    struct SBox {
        const char* name;
        QLineEdit* edit;
        QColor colour;   // upper red, lower blue
        double first, second;
    };
    const SBox boxes[] = {{"upper", dlg->m_pUpper, QColor(255, 0, 0), level(0.85), level(0.7)},
                          {"lower", dlg->m_pLower, QColor(0, 0, 255), level(0.15), level(0.3)}};
    for (const SBox& b : boxes) {
        SCOPED_TRACE(b.name);
        double before = b.edit->text().toDouble();
        for (const auto& [value, key] : {std::pair{b.first, Qt::Key_Tab}, std::pair{b.second, Qt::Key_Return}}) {
            SCOPED_TRACE(key == Qt::Key_Tab ? "left with Tab" : "left with Return");
            TypeAndPress(b.edit, QString::number(value), key);
            Pump();
            const std::vector<int> rows = RowsDrawnAcross(chart, b.colour);
            EXPECT_TRUE(DrawnAt(rows, chart->YFromValue(1, value)))
                << "no line at the typed level " << value << " (row " << chart->YFromValue(1, value) << ")";
            EXPECT_FALSE(DrawnAt(rows, chart->YFromValue(1, before))) << "a line stays at the level before, " << before;
            before = value;
        }
    }
}

// The sweep's start as the chart's Start box takes it: rounded to whole samples, and refused aloud with
// its range when it lies beyond the samples a start can count (not taken as a start far before zero).
TEST_F(SpikeThresholdLinesTest, StartBoxRoundsToSamplesAndRefusesAStartBeyondItsRange)
{
    ASSERT_NE(Open("wav/BYB_Recording_2022-01-13_13.18.29.wav"), nullptr);
    auto* dlg = qobject_cast<CSpikeDetectThresh*>(
        Launch({QStringLiteral("Event edit"), QStringLiteral("Spikes by threshold crossing")}, kSpikeDetectThresh));
    ASSERT_NE(dlg, nullptr);
    Pump();
    CChartWnd* chart = dlg->m_pChart;
    ASSERT_FLOAT_EQ(chart->GetSampleInterval(), 0.1f);
    TypeAndPress(chart->StartEdit(), QStringLiteral("1.2345"), Qt::Key_Tab);
    Pump();
    EXPECT_FLOAT_EQ(chart->GetStartTime(), 1.2f);
    // 2e8 ms is 2e9 samples at 0.1 ms; beyond it the count would not fit.
    for (const char* typed : {"1e9", "-1e308"}) {
        CMessageCatcher catcher;
        TypeAndPress(chart->StartEdit(), QString::fromLatin1(typed), Qt::Key_Tab);
        ASSERT_TRUE(catcher.WaitFor(1)) << typed;
        EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter a number between -2e+08 and 2e+08.")) << typed;
        Pump();
        EXPECT_FLOAT_EQ(chart->GetStartTime(), 1.2f) << typed;
        EXPECT_EQ(chart->StartEdit()->text(), QStringLiteral("1.2")) << typed;
    }
}
