// Analyse > Measure Data > Trace statistics: the report of the listed traces over the whole file and a
// user window, a refused trace list, refused times put back, and Clear.
#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "fitting/TraceStats.h"
#include "kit/EditEnter.h"
#include "support/TransformShellFixture.h"

class TraceStatsMenuTest : public TransformShellTest {
protected:
    int SourceTraces() const override { return 2; }
};

TEST_F(TraceStatsMenuTest, MeasuresListedTracesThroughTheMenu)
{
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Measure Data", "Trace statistics"});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(item->isEnabled());
    QString report;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CTraceStats*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "Trace Statistics");
        EXPECT_FALSE(dlg->StartEdit()->isEnabled());
        EXPECT_FALSE(dlg->GapsNote()->isVisible());
        // Trace 2 (sample i = 100 + i % 100, 2,000 samples): numpy 1.24 mean 149.5, std(ddof=1)
        // 28.873289, median 149.5, MAD 25.
        dlg->TraceListEdit()->setText(QStringLiteral("2"));
        dlg->Measure();
        // Trace 1 over 10 to 15 ms (samples 100 .. 149: 0 .. 49): mean 24.5, std 14.57738, median 24.5, MAD 12.5.
        dlg->RegionRadio(2)->click();
        EXPECT_TRUE(dlg->StartEdit()->isEnabled());
        dlg->StartEdit()->setText(QStringLiteral("10"));
        dlg->EndEdit()->setText(QStringLiteral("15"));
        dlg->TraceListEdit()->setText(QStringLiteral("1"));
        dlg->Measure();
        // End typed before the start: kept as typed with no message, the times in use stay; Measure
        // then names the box to change and adds no line.
        m_Forward->messages.clear();
        dlg->EndEdit()->setText(QStringLiteral("5"));
        emit dlg->EndEdit()->KillFocus(0);
        EXPECT_TRUE(m_Forward->messages.empty());
        EXPECT_EQ(dlg->m_EndTime, 15.0);
        EXPECT_EQ(dlg->EndEdit()->text(), "5");
        const QString before = dlg->m_OutputText;
        dlg->Measure();
        EXPECT_EQ(m_Forward->LastMessage(), std::string(kTraceStatsTimesText) +
                                                "\n\nChange \"End\", which reads 5, or \"Start\", which reads 10.");
        EXPECT_EQ(dlg->m_OutputText, before);
        dlg->EndEdit()->setText(QStringLiteral("15"));
        emit dlg->EndEdit()->KillFocus(0);
        // A trace beyond the document: the parser refuses the list and no line is added.
        dlg->TraceListEdit()->setText(QStringLiteral("5"));
        dlg->Measure();
        EXPECT_EQ(m_Forward->LastMessage(), "The list is empty or only contains out-of-range values.");
        report = dlg->m_OutputText;
        dlg->OnClear();
        EXPECT_EQ(dlg->m_OutputText, "ID\tDur (ms)\tcount\tMean\tS.D.\tMax\tMin\tMedian\tMAD\r\n");
        dlg->reject();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_EQ(report, "ID\tDur (ms)\tcount\tMean\tS.D.\tMax\tMin\tMedian\tMAD\r\n"
                      "2\t200.00\t2000\t149.500000\t28.873289\t199.000000\t100.000000\t149.500000\t25.000000\r\n"
                      "1\t5.00\t50\t24.500000\t14.577380\t49.000000\t0.000000\t24.500000\t12.500000\r\n");
}

// User times on samples typed as decimals that are not exact in binary (2.3 and 2.9 ms at 0.1 ms): the
// samples 23 to 28 of trace 1 (values 23 .. 28), not one sample earlier.
TEST_F(TraceStatsMenuTest, UserTimesOnSamplesTakeThoseSamples)
{
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Measure Data", "Trace statistics"});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    QString report;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CTraceStats*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->RegionRadio(2)->click();
        dlg->StartEdit()->setText(QStringLiteral("2.3"));
        dlg->EndEdit()->setText(QStringLiteral("2.9"));
        dlg->Measure();
        report = dlg->m_OutputText;
        dlg->reject();
    });
    item->trigger();
    QApplication::processEvents();
    // numpy: mean 25.5, std(ddof=1) 1.870829, median 25.5, MAD 1.5.
    EXPECT_TRUE(report.endsWith("1\t0.60\t6\t25.500000\t1.870829\t28.000000\t23.000000\t25.500000\t1.500000\r\n"))
        << report.toStdString();
}
