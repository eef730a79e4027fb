// The trace auto- and cross-correlation dialogs from their menu items on a two-trace recording
// (trace 2 is trace 1 delayed by 2.5 ms plus another signal): coefficients against statsmodels and
// numpy, the planted lag found, Ljung-Box, rhythmicity, confidence lines and their correction, the
// window messages and the Copy text.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "frequency/TraceAutocorr.h"
#include "frequency/TraceCrosscorr.h"
#include "graphs/GraphCopyButton.h"
#include "graphs/XYGraph.h"
#include "gui/acquisition/HelpTopicTestUtil.h"
#include "kit/EditEnter.h"
#include "kit/TraceEdit.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

// sin(a i) + 0.25 ((7919 i) mod 101) / 101 + b cos(0.011 i).
double CorrTestSignal(int i, double a, double b)
{
    return std::sin(a * i) + 0.25 * double((std::int64_t(i) * 7919) % 101) / 101.0 + b * std::cos(0.011 * i);
}

float CorrTestSample(int t, int i)
{
    if (t == 0) return float(CorrTestSignal(i, 0.37, 0.5));
    return float((i >= 25 ? 0.8 * CorrTestSignal(i - 25, 0.37, 0.5) : 0.0) + 0.3 * CorrTestSignal(i, 1.1, 0.0));
}

}   // namespace

class TraceCorrelationMenuTest : public ShellTest {
protected:
    TraceCorrelationMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CMemDoc source(2, 20000, 0.1, CorrTestSample);
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "corr.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        ASSERT_NE(m_Shell.OpenDocumentFile(m_Path), nullptr);
        QApplication::processEvents();
        m_Shell.Commands().UpdateAll();
    }
    // Opens the dialog of the menu item and runs act on it, then closes it.
    template <typename T>
    void RunFromMenu(const char* item, const std::function<void(T*)>& act)
    {
        QAction* action = FindMenuItem(m_Shell.MainFrame(), {"Analyse", item});
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        bool ran = false;
        CModalSequence dialogs({[&](QWidget* w) {
            T* dlg = qobject_cast<T*>(w);
            ASSERT_NE(dlg, nullptr);
            act(dlg);
            ran = true;
            dlg->accept();
        }});
        action->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.Done(); }, 5000));
        EXPECT_TRUE(ran);
    }
    std::string m_Path;
};

// User time 0 - 50 ms (500 samples) and 10 ms of lag (100 samples). Reference values from the
// recording's float samples: the autocovariance sum (x_i - m)(x_(i+k) - m) / (n s^2), s^2 with
// divisor n - 1, is statsmodels 0.13.5 acf(x[:500], nlags=100, fft=False) times 499 / 500, and the
// Ljung-Box Q of those coefficients acorr_ljungbox(x[:500], lags=[100]) (15241.056269) times
// (499 / 500)^2; the first trough at lag 9 and the peak after it at lag 17 give index
// (r17 - r9) / 2 = 0.7776507 and period 1.7 ms; scipy 1.10.1 norm.ppf(0.995) / sqrt(500) = 0.1151946.
TEST_F(TraceCorrelationMenuTest, AutoCorrelationOfTheUserWindow)
{
    RunFromMenu<CTraceAutocorr>("Auto-correlation", [](CTraceAutocorr* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Trace Auto-Correlation");
        EXPECT_EQ(dlg->GetNumSamples(), 500u);
        ASSERT_EQ(dlg->Coefs().size(), 100u);
        EXPECT_NEAR(dlg->Coefs()[0], 0.929926747232608, 2e-6);
        EXPECT_NEAR(dlg->Coefs()[9], -0.4908557721828962, 2e-6);
        EXPECT_NEAR(dlg->Coefs()[99], 0.5239695684395137, 2e-6);
        EXPECT_FLOAT_EQ(dlg->LagTimes()[16], 1.7f);
        EXPECT_NEAR(dlg->QEdit()->text().toDouble(), 15180.153, 0.05);
        EXPECT_EQ(dlg->ProbEdit()->text(), "0.000");
        EXPECT_EQ(dlg->IndexEdit()->text(), "0.778");
        EXPECT_EQ(dlg->PeriodEdit()->text(), "1.700");
        ASSERT_EQ(dlg->Graph()->Data().GetNumPolyLines(), 2);
        EXPECT_NEAR(dlg->Graph()->GetPolyLine(0)[0], 0.1151946, 1e-6);
        EXPECT_NEAR(dlg->Graph()->GetPolyLine(1)[0], -0.1151946, 1e-6);
        // Copy text: the header with p and the upper line, then the points.
        dlg->CopyButton()->Action(ID_GRAPH_COPY_TEXT)->trigger();
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Auto-correlation: p = 0.0100, +/- 0.115195\n"));

        // Confidence off and on; manual adjust puts the cursors on points 75 and 25 of the series.
        dlg->ShowConfidenceCheck()->click();
        EXPECT_EQ(dlg->Graph()->Data().GetNumPolyLines(), 0);
        dlg->ShowConfidenceCheck()->click();
        EXPECT_EQ(dlg->Graph()->Data().GetNumPolyLines(), 2);
        dlg->ManualCheck()->click();
        ASSERT_EQ(dlg->Graph()->GetNumVertCursors(), 2);
        EXPECT_FLOAT_EQ(dlg->Graph()->GetVertCursorPos(0), 7.6f);
        EXPECT_FLOAT_EQ(dlg->Graph()->GetVertCursorPos(1), 2.6f);
        EXPECT_EQ(dlg->IndexEdit()->text(), QString::number((dlg->Coefs()[75] - dlg->Coefs()[25]) / 2.0f, 'f', 3));
        dlg->ManualCheck()->click();
        EXPECT_EQ(dlg->Graph()->GetNumVertCursors(), 0);

        // The window messages: start not before end, then a window shorter than twice the lag.
        CMessageCatcher messages;
        dlg->StartEdit()->setText("50");
        dlg->EndEdit()->setText("50");
        dlg->WindowRadio(2)->click();
        EXPECT_EQ(messages.Last(), "The start time must be before the end time.");
        EXPECT_EQ(dlg->Graph()->GetNumSeries(), 0);
        EXPECT_EQ(dlg->Caption(), "");
        dlg->EndEdit()->setText("69.9");
        dlg->WindowRadio(2)->click();
        EXPECT_EQ(messages.Last(), "The analysis window must be at least twice as long as the maximum lag.");
        EXPECT_EQ(dlg->Caption(), "Change a parameter to recalculate correlation");
        dlg->EndEdit()->setText("70");
        dlg->WindowRadio(2)->click();
        EXPECT_EQ(dlg->GetNumSamples(), 200u);
        EXPECT_EQ(dlg->Graph()->GetNumSeries(), 1);
    });
}

// numpy 1.24.2 np.correlate(y - y.mean(), x - x.mean(), 'full') / sqrt(SSx SSy) of the recording's
// float samples: over 0 - 50 ms lag 0 -0.5807254 and lag +25 0.9137871 (the peak); over the whole
// file lag 0 -0.5542743 and lag +25 0.9472604 (the peak). The window divides by (n + 1) s1 s2 (s
// with divisor n - 1): numpy's values times (n - 1) / (n + 1). The lag-1 autocovariances of the two
// traces over 0 - 50 ms (statsmodels' acf times 499 / 500; r1 r2 = 0.8141416) widen the limits by
// sqrt((1 + r1 r2) / (1 - r1 r2)) = 3.1242407, to 0.3598956 for p = 0.01.
TEST_F(TraceCorrelationMenuTest, CrossCorrelationFindsThePlantedLag)
{
    RunFromMenu<CTraceCrosscorr>("Cross-correlation", [](CTraceCrosscorr* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Trace Cross-Correlation");
        dlg->Trace2Edit()->SetTrace(1, true, false);
        QApplication::processEvents();
        ASSERT_EQ(dlg->Coefs().size(), 201u);
        ASSERT_EQ(dlg->GetNumSamples(), 500u);
        const double part = 499.0 / 501.0, whole = 19999.0 / 20001.0;
        EXPECT_NEAR(dlg->Coefs()[100], -0.5807253883993959 * part, 2e-6);
        EXPECT_NEAR(dlg->Coefs()[125], 0.9137870601627718 * part, 2e-6);
        const auto peak = std::max_element(dlg->Coefs().begin(), dlg->Coefs().end()) - dlg->Coefs().begin();
        EXPECT_FLOAT_EQ(dlg->LagTimes()[std::size_t(peak)], 2.5f);
        EXPECT_FLOAT_EQ(dlg->LagTimes()[0], -10.0f);
        EXPECT_NEAR(dlg->GetCorrection(), 3.1242407411733475, 1e-5);
        EXPECT_NEAR(dlg->Graph()->GetPolyLine(0)[0], 0.359895626315162, 1e-5);
        dlg->AutoCorrectCheck()->click();
        EXPECT_NEAR(dlg->Graph()->GetPolyLine(0)[0], 0.1151946, 1e-6);

        dlg->WindowRadio(0)->click();
        EXPECT_EQ(dlg->GetNumSamples(), 20000u);
        EXPECT_NEAR(dlg->Coefs()[100], -0.5542743320831949 * whole, 2e-6);
        EXPECT_NEAR(dlg->Coefs()[125], 0.9472604050929919 * whole, 2e-6);
        // The same trace twice: (n - 1) / (n + 1) at lag 0.
        dlg->Trace2Edit()->SetTrace(0, true, false);
        QApplication::processEvents();
        EXPECT_FLOAT_EQ(dlg->Coefs()[100], float(whole));
        // F1 opens the help's section, which states the convention.
        const QStringList topics = HelpTopicsOfF1([dlg] { QTest::keyClick(dlg, Qt::Key_F1); });
        EXPECT_EQ(topics, QStringList{QStringLiteral("crosscorrelation")});
        QFile page(QStringLiteral(":/help/Skelmora.html"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        const QString section =
            html.section(QStringLiteral("name=\"crosscorrelation\""), 1).section(QStringLiteral("<h2>"), 0, 0);
        EXPECT_TRUE(section.contains(QStringLiteral("(n + 1) s1 s2"))) << section.toStdString();
        EXPECT_TRUE(section.contains(QStringLiteral("(n - 1) / (n + 1)"))) << section.toStdString();
        // p beyond what the quantile takes is refused by the edit, and nothing throws.
        CMessageCatcher messages;
        dlg->PEdit()->setText("2.5");
        EXPECT_FALSE(dlg->UpdateData(true));
        EXPECT_TRUE(messages.WaitFor(1));
        dlg->PEdit()->setText("0.01");
    });
}
