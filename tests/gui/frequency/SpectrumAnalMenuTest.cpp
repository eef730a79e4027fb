// The spectrum, cross-spectrum and coherence dialog from its menu item: the opening resolution, a
// sine's peak power, coherence and its critical level, the resolution lowered for a short region,
// the maximum with significant digits, and the view paged from the dialog.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/transforms/TransformTestUtil.h"
#include "frequency/SpectrumAnalDlg.h"
#include "frequency/SpectrumGraphPanel.h"
#include "graphs/XYGraph.h"
#include "gui/graphs/GraphTestSupport.h"
#include "kit/TraceEdit.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

class SpectrumAnalMenuTest : public ShellTest {
protected:
    SpectrumAnalMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        // 1 ms samples: trace 1 a sine of amplitude 2 at 125 Hz (bin 32 of 256-sample segments),
        // trace 2 the same plus a slower sine, trace 3 the first at 1/256 of its size.
        CMemDoc source(3, 20000, 1.0, [](int t, int i) {
            const double s = 2.0 * std::sin(2 * std::numbers::pi * 125.0 * i / 1000.0);
            if (t == 2) return float(s / 256.0);
            return float(t == 0 ? s : s + std::sin(2 * std::numbers::pi * 0.0371 * i));
        });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "spec.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        ASSERT_NE(m_Shell.OpenDocumentFile(m_Path), nullptr);
        QApplication::processEvents();
        m_View = dynamic_cast<CSkelmora*>(GetActiveTraceView());
        ASSERT_NE(m_View, nullptr);
        ASSERT_TRUE(m_View->SetTimeWindow({0.0, 10000.0}));
    }
    std::string m_Path;
    CSkelmora* m_View = nullptr;
};

TEST_F(SpectrumAnalMenuTest, PowerCoherenceAndResolutionThroughTheMenu)
{
    m_Shell.Commands().UpdateAll();
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Spectrum, Cross-spectrum, Coherence"});
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CSpectrumAnalDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        // 10,000 samples at 50 % overlap: 1024 bins (K 8), as 2048 bins would give only 3.
        EXPECT_EQ(dlg->m_nFreqBins, 1024);
        EXPECT_EQ(dlg->m_nSegments, 8);
        EXPECT_EQ(dlg->m_nAveraged, 8);
        EXPECT_EQ(dlg->WindowCombo()->currentText(), "Hamming");
        // Rectangle window, 128 bins, no overlap: the sine's a^2 / 2 = 2 in the bin of 125 Hz.
        dlg->m_nOverlap = 0;
        dlg->m_nWindow = 0;
        dlg->SetTypedBins(200);
        EXPECT_EQ(dlg->m_nFreqBins, 128);
        ASSERT_EQ(dlg->m_Result.size(), 129u);
        EXPECT_NEAR(dlg->m_Frequencies[32], 125.0, 1e-9);
        EXPECT_NEAR(dlg->m_Result[32], 2.0, 1e-6);
        EXPECT_NEAR(dlg->m_Result[31], 0.0, 1e-9);
        // The maximum with significant digits, never a bare 0.000.
        EXPECT_EQ(dlg->MaxFreqEdit()->text(), "125");
        EXPECT_EQ(dlg->MaxValueEdit()->text(), "2");
        const QString text = dlg->Panel()->Text();
        EXPECT_TRUE(text.startsWith("Bin\tHz\tPower (mean sq amp)\r\n  0\t0.00\t")) << text.toStdString();
        EXPECT_TRUE(text.contains("\r\n 32\t125.00\t2\r\n")) << text.toStdString();
        EXPECT_TRUE(dlg->Panel()->LogY()->isChecked());
        EXPECT_EQ(dlg->Panel()->LogValues()[31], -14.0);   // a zero shows at -14 on the log axis

        // Trace 3, the sine at 1/256 of the size: a maximum of (2/256)^2 / 2 = 3.0517578125e-05 shows as
        // such.
        dlg->TraceEdit(0)->SetTrace(2, true, false);
        QApplication::processEvents();
        EXPECT_NEAR(dlg->m_Result[32], 3.0517578125e-05, 1e-11);
        EXPECT_EQ(dlg->MaxValueEdit()->text(), "3.052e-05");
        EXPECT_GE(dlg->MaxValueEdit()->width(), dlg->MaxValueEdit()->fontMetrics().horizontalAdvance("3.052e-05"));
        dlg->TraceEdit(0)->SetTrace(0, true, false);
        QApplication::processEvents();

        // Coherence of two traces without overlap: the critical level for 39 segments.
        EXPECT_FALSE(dlg->SignificanceCheck()->isEnabled());
        dlg->ModeRadio(2)->click();
        EXPECT_FALSE(dlg->ScalingRadio(0)->isEnabled());
        EXPECT_EQ(dlg->m_nSegments, 39);
        EXPECT_NEAR(dlg->m_Result[32], 1.0, 1e-3);   // both carry the same 125 Hz sine
        ASSERT_TRUE(dlg->SignificanceCheck()->isEnabled());
        dlg->SignificanceCheck()->click();
        dlg->m_nPValue = 1;
        dlg->ShowSignificance();
        EXPECT_NEAR(dlg->m_CriticalLevel, 1 - std::pow(0.05, 2.0 / 37), 1e-9);
        EXPECT_EQ(dlg->CriticalEdit()->text(), QString::number(dlg->m_CriticalLevel, 'f', 3));
        // The line sits at log10 of the level on the log axis.
        ASSERT_EQ(dlg->Panel()->Graph()->GetNumHorzCursors(), 1);
        EXPECT_NEAR(dlg->Panel()->Graph()->GetHorzCursorPos(0), std::log10(dlg->m_CriticalLevel), 1e-6);

        // Paging the view moves the analysis with it.
        dlg->NavButton(33401)->click();
        EXPECT_NEAR(dlg->m_StartTime, 10000.0, 1e-6);
        EXPECT_NEAR(m_View->GetStartTime(), 10000.0, 1e-6);

        // A resolution finer than the region holds is lowered once, with the message.
        m_Host->messages.clear();
        dlg->SetTypedBins(65536);
        EXPECT_EQ(dlg->m_nFreqBins, 4096);   // 10,000 samples: one 8192-sample segment
        ASSERT_EQ(m_Host->messages.size(), 1u);
        EXPECT_EQ(m_Host->messages[0].text,
                  "The requested frequency resolution is too high for the amount of data; reducing it.\nIncrease the "
                  "viewport duration (><) if you want higher frequency resolution.");

        // The magnifier: a line dragged across the plot becomes the x range, auto-scaling off; a
        // cancelled drag changes nothing.
        CXYGraph* graph = dlg->Panel()->Graph();
        auto* magnifier = dlg->findChild<QPushButton*>(QStringLiteral("magnifier"));
        ASSERT_NE(magnifier, nullptr);
        const CRect plot = graph->GetPlotRect();
        const int y = (plot.top + plot.bottom) / 2, x1 = plot.left + 20, x2 = plot.left + 90;
        const double from = graph->ClientToData(CPoint(x1, y)).first, to = graph->ClientToData(CPoint(x2, y)).first;
        ScriptMouse(graph, {{SMouseStep::press, x1, y}, {SMouseStep::move, x2, y}, {SMouseStep::release, x2, y}});
        magnifier->click();
        EXPECT_DOUBLE_EQ(graph->GetXMin(), from);
        EXPECT_DOUBLE_EQ(graph->GetXMax(), to);
        EXPECT_EQ(graph->IsAutoScaleX(), 0);
        EXPECT_FALSE(dlg->Panel()->AutoXCheck()->isChecked());
        ScriptMouse(graph, {{SMouseStep::press, x1, y}, {SMouseStep::move, x2, y}, {SMouseStep::escape}});
        magnifier->click();
        EXPECT_DOUBLE_EQ(graph->GetXMin(), from);
        EXPECT_DOUBLE_EQ(graph->GetXMax(), to);

        // The symbol type takes 0 to 9: 12 typed and left is refused aloud, the box showing its value.
        QLineEdit* symbol = dlg->Panel()->SymbolEdit();
        const QString shown = symbol->text();
        CMessageCatcher catcher;
        symbol->setFocus();
        symbol->selectAll();
        QTest::keyClicks(symbol, QStringLiteral("12"));
        EXPECT_EQ(symbol->text(), QStringLiteral("12"));
        QTest::keyClick(symbol, Qt::Key_Tab);
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_EQ(catcher.Last(), QStringLiteral("Please enter an integer between 0 and 9."));
        EXPECT_EQ(symbol->text(), shown);
        dlg->reject();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(seen);
}
