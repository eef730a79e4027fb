// The kernel density and mixture windows of Analyse (external data) > Histogram: the estimate against
// scipy's gaussian_kde, the bandwidth rules and their switches, a two-normal fit to the bins, the
// proportions rule, a Poisson line refused for a fractional bin width, Back, and closing each window.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <boost/math/distributions/normal.hpp>

#include "GeneralHistOpen.h"
#include "fitting/FitHistMixtures.h"
#include "fitting/GeneralHist.h"
#include "fitting/KernelDensity.h"
#include "fitting/KernelDensityEstimation.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "support/TransformShellFixture.h"

namespace {

// 72 values -1 + 0.5 z and 48 values 2 + 0.8 z at the normal quantiles (k + 0.5) / count, value k
// being entry (37 k) % 120 of that list, one per line with 9 significant digits.
QString DensityValuesText()
{
    const boost::math::normal_distribution<double> z;
    std::vector<double> list;
    for (int k = 0; k < 72; ++k) list.push_back(-1.0 + 0.5 * boost::math::quantile(z, (k + 0.5) / 72.0));
    for (int k = 0; k < 48; ++k) list.push_back(2.0 + 0.8 * boost::math::quantile(z, (k + 0.5) / 48.0));
    QString text;
    for (int k = 0; k < 120; ++k) text += QString::number(list[std::size_t((k * 37) % 120)], 'g', 9) + "\n";
    return text;
}

void MixEnter(CEditEnter* edit, const char* text)
{
    edit->setText(QString::fromLatin1(text));
    emit edit->textEdited(edit->text());
    emit edit->KillFocus(0);
}

}   // namespace

class HistDensityMixtureTest : public TransformShellTest {
protected:
    CGeneralHist* OpenWithValues() { return OpenGeneralHistWith(m_Shell, DensityValuesText()); }
};

TEST_F(HistDensityMixtureTest, KernelDensityOverTheGeneralHistogram)
{
    QPointer<CGeneralHist> window = OpenWithValues();
    ASSERT_NE(window, nullptr);
    CHistCursorsCurves* graph = window->Graph();
    EXPECT_DOUBLE_EQ(graph->GetXMin(), -2.24);
    EXPECT_NEAR(graph->GetXMax(), 3.86, 1e-12);
    window->KernelDensityCheck()->click();
    CKernelDensityEstimation* kde = window->KernelDensityWindow();
    ASSERT_NE(kde, nullptr);
    EXPECT_EQ(kde->windowTitle(), "Kernel Density Estimation");
    // numpy 1.24 on the float32 values: s (4 / (3n))^0.2 = 0.6528406551908172; Silverman's rule with
    // quantile(method='hazen') 0.5547048384881086.
    EXPECT_NEAR(kde->m_Bandwidth, 0.6528406551908172, 1e-9);
    EXPECT_EQ(kde->m_pBandwidth->text(), "0.6528");
    // scipy 1.10 gaussian_kde(values, bw_method=h / s)(x) x 120 x bin width 0.122 at x(i) = -2.24 + i 6.1 / 512.
    const std::valarray<float>& y = graph->GetCurve(1).m_Y;
    ASSERT_EQ(graph->GetCurve(1).m_X.size(), 512u);
    EXPECT_NEAR(y[0], 1.3691290501209012, 1e-5);
    EXPECT_NEAR(y[100], 4.279839616142536, 1e-5);
    EXPECT_NEAR(y[256], 1.54450131567712, 1e-5);
    kde->m_pRule[1]->click();
    EXPECT_NEAR(kde->m_Bandwidth, 0.5547048384881086, 1e-9);

    // Optimal (safe), then the box kernel: the method becomes User keeping the bandwidth.
    kde->m_pMethod[3]->click();
    const double amise = kde->m_Bandwidth;
    EXPECT_NEAR(amise, 0.283, 0.005);   // the AMISE root over the values' range (scipy quad + brentq 0.28290)
    EXPECT_FALSE(kde->m_pRule[0]->isEnabled());
    kde->m_pKernel[1]->click();
    EXPECT_EQ(kde->m_nMethod, 1);
    EXPECT_EQ(kde->m_Bandwidth, amise);
    EXPECT_FALSE(kde->m_pMethod[3]->isEnabled());
    EXPECT_FALSE(kde->m_pBandwidth->isReadOnly());
    // A typed bandwidth of 0 is drawn with 1 after the message.
    m_Forward->messages.clear();
    kde->m_pBandwidth->setText(QStringLiteral("0"));
    emit kde->m_pBandwidth->KillFocus(0);
    EXPECT_EQ(m_Forward->LastMessage(), kKdeZeroBandwidth);
    EXPECT_EQ(kde->m_Bandwidth, 1.0);

    // Close: the curve is emptied and the box cleared.
    kde->reject();
    QApplication::processEvents();
    EXPECT_EQ(window->KernelDensityWindow(), nullptr);
    EXPECT_FALSE(window->KernelDensityCheck()->isChecked());
    EXPECT_EQ(graph->GetCurve(1).m_X.size(), 0u);
    window->close();
}

TEST_F(HistDensityMixtureTest, OptimalBandwidthOfManyValuesShowsProgressAndCancels)
{
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse (external data)", "Histogram"});
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    QPointer<CGeneralHist> window = qobject_cast<CGeneralHist*>(m_Shell.Commands().Host().OwnedWindow(kGeneralHist));
    ASSERT_NE(window, nullptr);
    // Without data the kernel density and the rug plot cannot be asked for.
    EXPECT_FALSE(window->KernelDensityCheck()->isEnabled());
    EXPECT_FALSE(window->RugCheck()->isEnabled());
    // 12,000 values: enough for the progress window.
    const boost::math::normal_distribution<double> z;
    std::vector<double> values;
    QString text;
    for (int k = 0; k < 12000; ++k) {
        const float v = float(((k * 37) % 12000 < 7000 ? 0.0 : 3.0) + boost::math::quantile(z, (k + 0.5) / 12000.0));
        values.push_back(v);
        text += QString::number(v, 'g', 9) + "\n";
    }
    QApplication::clipboard()->setText(text);
    window->OnBnClickedPaste();
    EXPECT_TRUE(window->KernelDensityCheck()->isEnabled());
    EXPECT_TRUE(window->RugCheck()->isEnabled());
    window->KernelDensityCheck()->click();
    CKernelDensityEstimation* kde = window->KernelDensityWindow();
    ASSERT_NE(kde, nullptr);
    const double standard = kde->m_Bandwidth;
    const std::valarray<float> curve = window->Graph()->GetCurve(1).m_Y;

    // Cancelled at its first poll: the method and the curve stay as they were.
    m_Forward->progressTexts.clear();
    m_Forward->cancelAfterPolls = 1;
    kde->m_pMethod[3]->click();
    EXPECT_EQ(m_Forward->progressTexts, std::vector<std::string>{"Optimal bandwidth"});
    EXPECT_EQ(kde->m_nMethod, 0);
    EXPECT_TRUE(kde->m_pMethod[0]->isChecked());
    EXPECT_FALSE(kde->m_pMethod[3]->isChecked());
    EXPECT_EQ(kde->m_Bandwidth, standard);
    EXPECT_TRUE((window->Graph()->GetCurve(1).m_Y == curve).min());

    // Run to the end: the solver's bandwidth, shown and drawn. (The chord method of "Optimal (fast)"
    // steps below 0 on these two groups.)
    m_Forward->cancelAfterPolls = -1;
    m_Forward->progressPolls = 0;
    kde->m_pMethod[3]->click();
    EXPECT_GE(m_Forward->progressPolls, 3);
    EXPECT_EQ(kde->m_nMethod, 3);
    const std::optional<double> safe = KdeSafeBandwidth(values, KdeStandardBandwidth(values));
    ASSERT_TRUE(safe);
    EXPECT_EQ(kde->m_Bandwidth, *safe);
    EXPECT_LT(kde->m_Bandwidth, standard);   // two groups: narrower than the one-normal rule
    EXPECT_FALSE((window->Graph()->GetCurve(1).m_Y == curve).min());
    kde->reject();
    window->close();
}

TEST_F(HistDensityMixtureTest, MixtureFitOverTheGeneralHistogram)
{
    QPointer<CGeneralHist> window = OpenWithValues();
    ASSERT_NE(window, nullptr);
    window->MixtureCheck()->click();
    CFitHistMixtures* mix = window->MixtureWindow();
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->windowTitle(), "Fit Mixtures");
    // One component at the values' mean and S.D. (numpy on the float32 values: 0.19999999507951,
    // variance 2.5781690331853944), in single precision.
    EXPECT_NEAR(mix->m_Mix.m_m[0], 0.2, 1e-6);
    EXPECT_NEAR(mix->m_Mix.m_s[0], std::sqrt(2.5781690331853944), 1e-6);
    EXPECT_FALSE(mix->m_pFit->isEnabled());
    ASSERT_EQ(window->Graph()->GetCurve(0).m_X.size(), 50u);

    // Three components: proportions 0.9, 0.9 become 0.9, 0.1 and the last 0.
    MixEnter(mix->m_pNum, "3");
    MixEnter(mix->m_pProp[0], "0.9");
    MixEnter(mix->m_pProp[1], "0.9");
    EXPECT_NEAR(mix->m_Mix.m_p[1], 0.1, 1e-12);
    EXPECT_NEAR(mix->m_Mix.m_p[2], 0.0, 1e-12);

    // Two components from near the groups: the fit to the bins lowers -LL and finds them.
    MixEnter(mix->m_pNum, "2");
    MixEnter(mix->m_pProp[0], "0.5");
    MixEnter(mix->m_pMean[0], "-0.5");
    MixEnter(mix->m_pMean[1], "1.5");
    MixEnter(mix->m_pSD[1], "1");
    MixEnter(mix->m_pSD[0], "1");
    const double before = mix->m_Figures.m_NegLL;
    mix->OnFit();
    EXPECT_LT(mix->m_Figures.m_NegLL, before);
    EXPECT_NEAR(mix->m_Mix.m_p[0], 0.6, 0.05);
    EXPECT_NEAR(mix->m_Mix.m_m[0], -1.0, 0.15);
    EXPECT_NEAR(mix->m_Mix.m_m[1], 2.0, 0.15);
    // Back: the snapshot before the fit, that of the change to two components (typed values make none).
    mix->OnBack();
    EXPECT_EQ(mix->m_Mix.m_n, 2);
    EXPECT_NEAR(mix->m_Mix.m_m[0], 0.2, 1e-6);

    // Poisson over bins 0.122 wide: refused with the message, back to Gaussian.
    m_Forward->messages.clear();
    MixEnter(mix->m_pMean[0], "1");
    mix->m_pType[kMixPoisson]->click();
    EXPECT_NE(m_Forward->LastMessage().find("bin width should be an integer"), std::string::npos);
    EXPECT_EQ(mix->GetType(), kMixGaussian);

    mix->reject();
    QApplication::processEvents();
    EXPECT_EQ(window->MixtureWindow(), nullptr);
    EXPECT_FALSE(window->MixtureCheck()->isChecked());
    EXPECT_EQ(window->Graph()->GetCurve(0).m_X.size(), 0u);
    window->close();
}

// Return in the bin number box moves on as Tab does: the histogram takes the bins and the window,
// modeless, stays open with its data.
TEST_F(HistDensityMixtureTest, ReturnInTheBinNumberRebinsAndKeepsTheWindowOpen)
{
    QPointer<CGeneralHist> window = OpenWithValues();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ShowActive(window));
    const double total = window->Graph()->GetTotal();
    ASSERT_GT(total, 0);
    TypeAndPress(window->BinsEdit(), QStringLiteral("20"), Qt::Key_Return);
    Pump();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Graph()->GetNumBins(), 20);
    EXPECT_EQ(window->Graph()->GetTotal(), total);
    window->close();
}
