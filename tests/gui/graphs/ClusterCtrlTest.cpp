// The cluster dialog on tables of points: the colours it gives back and restores on Cancel, the
// colour key, the statistics text, and its refusals.
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

#include "graphs/ClusterColours.h"
#include "graphs/ClusterCtrl.h"
#include "kit/EditEnter.h"
#include "support/KitTestSupport.h"

namespace {

// groups x perGroup rows (row i in group i mod groups) around (10 g, 10 (g mod 2)), spread 0.3.
CDoubleMatrix Blobs(int groups, int perGroup, int cols = 2)
{
    CDoubleMatrix m(std::uint32_t(groups * perGroup), std::uint32_t(cols));
    for (int i = 0; i < groups * perGroup; ++i) {
        const int g = i % groups;
        m[std::uint32_t(i)][0] = 10.0 * g + 0.3 * std::sin(1.7 * i);
        if (cols > 1) m[std::uint32_t(i)][1] = 10.0 * (g % 2) + 0.3 * std::cos(2.3 * i);
    }
    return m;
}

}   // namespace

TEST(ClusterCtrl, ColoursGivenBackAndRestoredOnCancel)
{
    const COLORREF before = RGB(1, 2, 3);
    std::vector<COLORREF> colours(60, before);
    QWidget parent;
    CClusterCtrl dlg(Blobs(3, 20), -1, colours.data(), &parent);
    int changes = 0;
    QObject::connect(&dlg, &CClusterCtrl::ClusterSelChanged, [&changes] { ++changes; });
    dlg.m_bAutoRun = 1;
    dlg.show();
    QApplication::processEvents();
    ASSERT_EQ(dlg.m_K, 3);
    ASSERT_EQ(dlg.m_Labels.size(), 60u);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(dlg.m_Labels[std::size_t(i)], dlg.m_Labels[std::size_t(i % 3)]) << i;
        EXPECT_EQ(colours[std::size_t(i)], ClusterColours[dlg.m_Labels[std::size_t(i)]]) << i;
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dlg.m_Stats.size(), 3u);
    EXPECT_TRUE(dlg.StatsText().startsWith(QStringLiteral("sub class 1\r\n\tprop:\t0.333333\r\n\tmeans\t")))
        << dlg.StatsText().toStdString();
    // Colour key: labels 1 to 3 only.
    EXPECT_TRUE(dlg.KeyLabel()->isVisible());
    for (int k = 0; k < 20; ++k) EXPECT_EQ(dlg.KeySwatch(k)->isVisible(), k < 3) << k;
    dlg.reject();
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    for (COLORREF c : colours) EXPECT_EQ(c, before);
    EXPECT_EQ(changes, 2);
}

TEST(ClusterCtrl, DataOnlyOneColumnShowsStandardDeviations)
{
    CDoubleMatrix data = Blobs(2, 30, 1);
    CClusterCtrl dlg(data, nullptr);
    dlg.m_bAutoRun = 1;
    dlg.show();
    QApplication::processEvents();
    ASSERT_EQ(dlg.m_K, 2);
    EXPECT_FALSE(dlg.KeyLabel()->isVisible());
    EXPECT_FALSE(dlg.KeySwatch(0)->isVisible());
    const QString text = dlg.StatsText();
    EXPECT_TRUE(text.contains(QStringLiteral("\tmean\t"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n\ts.d.\t"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("covar")));
    // The run happened, so OK closes at once.
    dlg.accept();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // Tabs: wider by 16, narrower not below 16.
    dlg.OnBnClickedWiderTabs();
    EXPECT_EQ(dlg.GetTabWidth(), 64);
    for (int i = 0; i < 5; ++i) dlg.OnBnClickedNarrowerTabs();
    EXPECT_EQ(dlg.GetTabWidth(), 16);
}

TEST(ClusterCtrl, Refusals)
{
    CMessageCatcher catcher;
    // OK before a run stays open.
    CClusterCtrl first(Blobs(3, 20), nullptr);
    first.show();
    QApplication::processEvents();
    first.accept();
    ASSERT_TRUE(catcher.WaitFor(1));
    EXPECT_EQ(catcher.Last(), QString::fromLatin1(kClusterNotRunText));
    EXPECT_TRUE(first.isVisible());
    // A target count above 12 is refused by the range check; nothing runs.
    first.TargetEdit()->setText(QStringLiteral("13"));
    first.ClusterButton()->click();
    ASSERT_TRUE(catcher.WaitFor(2));
    EXPECT_EQ(first.m_K, 0);
    first.reject();
    // 8 rows of 2 parameters give no cluster at all.
    CClusterCtrl few(Blobs(2, 4), nullptr);
    few.show();
    QApplication::processEvents();
    few.ClusterButton()->click();
    ASSERT_TRUE(catcher.WaitFor(3));
    EXPECT_EQ(catcher.Last(), QString::fromLatin1(kClusterUnableText));
    EXPECT_EQ(few.m_K, 0);
    few.reject();
}

// Means of five digits before the point ("-12345.678000") are wider than the first tab stops: the
// stops widen so that every field stays in its column, the means under their row's heading as the
// covariances are.
TEST(ClusterCtrl, StatisticsRowsKeepTheirTabStops)
{
    CDoubleMatrix m = Blobs(2, 20);
    for (std::uint32_t i = 0; i < m.GetNumRows(); ++i) m[i][0] = m[i][0] - 12345.678;
    std::vector<COLORREF> colours(40, RGB(1, 2, 3));
    QWidget parent;
    CClusterCtrl dlg(m, -1, colours.data(), &parent);
    dlg.m_bAutoRun = 1;
    dlg.show();
    QApplication::processEvents();
    ASSERT_EQ(dlg.m_K, 2);
    auto* stats = dlg.findChild<QPlainTextEdit*>();
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(stats->toPlainText().contains(QStringLiteral("-12345.")));
    const QFontMetricsF fm(stats->font());
    for (const QString& line : stats->toPlainText().split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        for (int f = 0; f + 1 < fields.size(); ++f)
            EXPECT_LT(fm.horizontalAdvance(fields[f]), stats->tabStopDistance())
                << "'" << fields[f].toStdString() << "' runs past its tab stop in '" << line.toStdString() << "'";
    }
    dlg.reject();
}
