// Analyse (external data) > Histogram: the circular plot under each y scaling, and the log-data and
// show-histogram boxes against an open mixture or density window.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "GeneralHistOpen.h"
#include "fitting/FitHistMixtures.h"
#include "fitting/GeneralHist.h"
#include "graphs/CircularPlot.h"
#include "graphs/HistCursorsCurves.h"
#include "support/KitTestSupport.h"
#include "support/TransformShellFixture.h"

class GeneralHistMenuTest : public TransformShellTest {
protected:
    CGeneralHist* OpenWithValues(const char* text) { return OpenGeneralHistWith(m_Shell, QString::fromLatin1(text)); }
    static void ChooseScaling(CGeneralHist* window, int item)
    {
        window->ScalingCombo()->setCurrentIndex(item);
        emit window->ScalingCombo()->activated(item);
    }
};

TEST_F(GeneralHistMenuTest, CircularPlotWedgesStayInsideTheCircleUnderEveryScaling)
{
    // Ten values over [1, 10) in 9 bins: counts 1 2 3 2 1 0 0 0 1.
    QPointer<CGeneralHist> window = OpenWithValues("1\n2\n2\n3\n3\n3\n4\n4\n5\n9.98\n");
    ASSERT_NE(window, nullptr);
    TypeAndPress(window->BinsEdit(), "9", Qt::Key_Tab);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    window->OnBnClickedCircPlot();
    ASSERT_NE(window->CircularPlot(), nullptr);
    CCircPlotWnd* plot = window->CircularPlot()->Plot();
    // Each scaling ("Normal", "%age Y", "Density", "Ln(Y)", "Sqrt(Y)") draws the same counts round the
    // circle; the count at the full radius is the top of the graph's axis, read as a count, so the
    // tallest wedge (3) reaches no further than the circle.
    for (int item = 0; item < 5; ++item) {
        ChooseScaling(window, item);
        SCOPED_TRACE(window->ScalingCombo()->currentText().toStdString());
        ASSERT_EQ(plot->GetCounts().size(), 9u);
        EXPECT_EQ(plot->GetCounts().max(), 3.0f);
        EXPECT_GE(plot->GetScaleMax(), 3.0f - 1e-5f);
        EXPECT_LT(plot->GetScaleMax(), 6.0f);
    }
    window->close();
}

TEST_F(GeneralHistMenuTest, LogDataRefusedWhileAPoissonLineIsShown)
{
    CMessageCatcher boxes;
    // Whole-number bins of width 1 over [1, 10): a Poisson line can be drawn.
    QPointer<CGeneralHist> window = OpenWithValues("1\n2\n2\n3\n3\n3\n4\n4\n5\n9.98\n");
    ASSERT_NE(window, nullptr);
    TypeAndPress(window->BinsEdit(), "9", Qt::Key_Tab);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    window->MixtureCheck()->click();
    CFitHistMixtures* mix = window->MixtureWindow();
    ASSERT_NE(mix, nullptr);
    mix->m_pType[kMixPoisson]->click();
    ASSERT_EQ(mix->GetType(), kMixPoisson) << Messages();
    ASSERT_GT(window->Graph()->GetCurve(0).m_X.size(), 0u);

    QCheckBox* log = window->LogCheck();
    log->click();
    ASSERT_TRUE(boxes.WaitFor(1));
    // The box is cleared; the histogram keeps its values and the Poisson line stays.
    EXPECT_FALSE(log->isChecked());
    EXPECT_DOUBLE_EQ(window->Graph()->GetXMin(), 1.0);
    EXPECT_EQ(mix->GetType(), kMixPoisson);
    EXPECT_GT(window->Graph()->GetCurve(0).m_X.size(), 0u);
    window->close();
}

TEST_F(GeneralHistMenuTest, HidingTheBinsWithTheDensityLineShownAsksNothing)
{
    CMessageCatcher boxes;
    QPointer<CGeneralHist> window = OpenWithValues("1\n2\n2\n3\n3\n3\n4\n4\n5\n9.98\n");
    ASSERT_NE(window, nullptr);
    window->KernelDensityCheck()->click();
    ASSERT_NE(window->KernelDensityWindow(), nullptr);
    window->ShowHistCheck()->click();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.Last().toStdString();
    EXPECT_FALSE(window->ShowHistCheck()->isChecked());
    // With neither line shown, hiding the bins suggests one.
    window->ShowHistCheck()->click();
    window->KernelDensityCheck()->click();
    ASSERT_EQ(window->KernelDensityWindow(), nullptr);
    window->ShowHistCheck()->click();
    EXPECT_TRUE(boxes.WaitFor(1));
    window->close();
}

TEST_F(GeneralHistMenuTest, LogDataStatisticsOfTheValuesInsideTheHistogram)
{
    QPointer<CGeneralHist> window = OpenWithValues("1\n2\n2\n3\n3\n3\n4\n4\n5\n9.98\n");
    ASSERT_NE(window, nullptr);
    window->LogCheck()->click();
    ASSERT_TRUE(window->LogCheck()->isChecked());
    // log10 of the values spans [0, 1): all ten are in the histogram, whose statistics stay those of
    // the values themselves (numpy: mean 3.698, std ddof 1 2.491059).
    EXPECT_DOUBLE_EQ(window->Graph()->GetXMin(), 0.0);
    EXPECT_EQ(window->Graph()->GetTotal(), 10);
    EXPECT_TRUE(window->StatsText().startsWith("mean val in hist\t3.698000\r\ns.d. of vals in hist\t2.491059\r\n"
                                               "counts in hist\t10\r\n"))
        << window->StatsText().toStdString();
    window->close();
}
