// Analyse > Amplitude histogram: the histogram of a trace over the whole file, the one-normal mixture
// from the data, a two-normal fit to the bins, Back, the proportions rule in the edits, and a
// trace without variability.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "fitting/HistTraceVal.h"
#include "formats/FormatRegistry.h"
#include "graphs/ClusterCtrl.h"
#include "graphs/GraphGenXY.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/ChooseColour.h"
#include "kit/ClrButton.h"
#include "kit/EditEnter.h"
#include "kit/NumericEditWithSpin.h"
#include "kit/TraceEdit.h"
#include "registry/CoreRegistry.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/TransformShellFixture.h"

namespace {
void HistEnter(CEditEnter* edit, const char* text)
{
    edit->setText(QString::fromLatin1(text));
    emit edit->textEdited(edit->text());
    emit edit->KillFocus(0);
}
}   // namespace

class HistTraceValMenuTest : public TransformShellTest {
protected:
    int SourceTraces() const override { return 2; }
    // Trace 0: two groups, 3.5 + 2 sin(0.37 i) (1,200 samples) and 46 + 2 sin(0.53 i) (800); trace 1
    // constant.
    float SourceSample(int t, int i) const override
    {
        if (t == 1) return 5.0f;
        return i % 5 < 3 ? float(3.5 + 2.0 * std::sin(0.37 * i)) : float(46.0 + 2.0 * std::sin(0.53 * i));
    }
};

TEST_F(HistTraceValMenuTest, HistogramAndMixtureThroughTheMenu)
{
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Amplitude histogram"});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    ASSERT_TRUE(item->isEnabled());
    bool ran = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CHistTraceVal*>(w);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        EXPECT_EQ(dlg->windowTitle(), "Trace Amplitude Histogram");
        dlg->m_pRegion[0]->click();
        ASSERT_EQ(dlg->Values().size(), 2000u);
        const STraceValueHist& h = dlg->Hist();
        // Autoscaled over 1.5 .. 47.99998: [1.5, 48.1) in 50 bins; every value in range.
        EXPECT_EQ(h.m_XMin, 1.5);
        EXPECT_NEAR(h.m_XMax, 48.1, 1e-12);
        EXPECT_EQ(h.m_nInRange, 2000);
        EXPECT_EQ(dlg->m_pTotal->text(), "2000");
        // One normal at the data's mean and S.D. (numpy 1.24 over the float32 samples: mean
        // 20.502842417836188, std(ddof=1) 20.872810538086057).
        EXPECT_EQ(dlg->m_Mix.m_n, 1);
        EXPECT_NEAR(dlg->m_Mix.m_m[0], 20.502842417836188, 1e-9);
        EXPECT_NEAR(dlg->m_Mix.m_s[0], 20.872810538086057, 1e-9);
        EXPECT_FALSE(dlg->m_pFit->isEnabled());
        ASSERT_EQ(dlg->Graph()->GetCurve(0).m_X.size(), 500u);

        // Two components, proportions 0.5 / 0.5, then a fit to the bins finds the two groups.
        HistEnter(dlg->m_pNumGauss, "2");
        EXPECT_TRUE(dlg->m_pFit->isEnabled());
        dlg->m_pEqualSD->click();   // own S.D.s
        HistEnter(dlg->m_pProp[0], "0.5");
        HistEnter(dlg->m_pMean[0], "3");
        HistEnter(dlg->m_pMean[1], "45");
        HistEnter(dlg->m_pSD[1], "3");
        EXPECT_NEAR(dlg->m_Mix.m_p[1], 0.5, 1e-12);
        const double before = dlg->m_Figures.m_NegLL;
        dlg->OnFit();
        EXPECT_LT(dlg->m_Figures.m_NegLL, before);
        // The multinomial -LL of the same 50 bins over [1.5, 48.1) minimised by scipy 1.10
        // (Nelder-Mead, numpy.histogram of the float32 samples): means 2.69758951, 46.7240657, S.D.s
        // 1.9403508, 1.91745357, first proportion 0.6102447462, -LL 4780.7551387482035.
        EXPECT_NEAR(dlg->m_Mix.m_m[0], 2.69758951, 1e-3);
        EXPECT_NEAR(dlg->m_Mix.m_m[1], 46.7240657, 1e-3);
        EXPECT_NEAR(dlg->m_Mix.m_s[0], 1.9403508, 1e-3);
        EXPECT_NEAR(dlg->m_Mix.m_s[1], 1.91745357, 1e-3);
        EXPECT_NEAR(dlg->m_Mix.m_p[0], 0.6102447462, 1e-4);
        EXPECT_NEAR(dlg->m_Figures.m_NegLL, 4780.7551387482035, 1e-4);
        // Back restores the snapshot before the fit (typed values make none: the one of "equal SDs").
        dlg->OnBack();
        EXPECT_EQ(dlg->m_Mix.m_n, 2);
        EXPECT_FALSE(dlg->m_Mix.m_bEqualSD);
        EXPECT_NEAR(dlg->m_Mix.m_m[0], dlg->Hist().m_Mean, 1e-5);

        // "Cluster" on points at the histogram's quantiles (never more than kClusterPoints rows),
        // two clusters asked for: the two groups, 1,200 and 800 samples.
        bool clustered = false;
        WhenShown<CClusterCtrl>([&clustered](CClusterCtrl* cluster) {
            EXPECT_EQ(cluster->GetNumDims(), 1);
            cluster->TargetEdit()->setText(QStringLiteral("2"));
            cluster->ClusterButton()->click();
            clustered = cluster->m_K == 2;
            cluster->accept();
        });
        dlg->m_pCluster->click();
        ASSERT_TRUE(clustered);
        ASSERT_EQ(dlg->m_Mix.m_n, 2);
        EXPECT_FALSE(dlg->m_Mix.m_bEqualSD);
        const int low = dlg->m_Mix.m_m[0] < dlg->m_Mix.m_m[1] ? 0 : 1;
        EXPECT_NEAR(dlg->m_Mix.m_m[low], 3.5, 0.3);
        EXPECT_NEAR(dlg->m_Mix.m_m[1 - low], 46.0, 0.3);
        EXPECT_NEAR(dlg->m_Mix.m_p[low], 0.6, 0.02);
        EXPECT_NEAR(dlg->m_Mix.m_s[low], 1.4, 0.3);   // 2 sin: S.D. sqrt(2)

        // A trace without variability: the message and S.D. 1.
        m_Forward->messages.clear();
        HistEnter(dlg->m_pTrace, "2");
        dlg->SetParamsFromData();
        EXPECT_EQ(m_Forward->LastMessage(), kHistTraceValNoVariability);
        EXPECT_EQ(dlg->m_Mix.m_s[0], 1.0);
        dlg->reject();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ran);
}

namespace {
// Pixels of one colour in the histogram window's picture.
int HistPixels(CHistCursorsCurves* g, COLORREF c)
{
    const QImage img = g->GrabImage();
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == want;
    return n;
}
}   // namespace

// "Opt" with its LogP graph, the y scaling and autoscale, "Show histogram", the rug plot, the colour
// buttons, the mouse read-out and the Num Gauss spin, on the two groups of the first test.
TEST_F(HistTraceValMenuTest, OptLogPRugScalingAndColours)
{
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Amplitude histogram"});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    bool ran = false;
    std::vector<double> logP;
    float cursor = 0;
    QString title;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CHistTraceVal*>(w);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        dlg->m_pRegion[0]->click();
        ASSERT_EQ(dlg->Values().size(), 2000u);
        // Knuth's log posterior for 1 to 50 bins over [min, max + |max| / 1000): scipy 1.10
        // gammaln and numpy 1.24 histogram of the float32 samples give the optimum 46, and LogP
        // 0.0 (1 bin), 3227.889928652965 (10), 3501.1110845153007 (46), 3215.1640507451357 (50).
        dlg->m_pShowGraph->click();
        WhenShown<CGraphGenXY>([&](CGraphGenXY* g) {
            title = g->m_strTitle;
            if (!g->m_YData.empty()) logP.assign(g->m_YData[0], g->m_YData[0] + g->m_Counts[0]);
            if (!g->m_Cursors.empty()) cursor = g->m_Cursors[0].m_RelPos;
            g->accept();
        });
        dlg->m_pOpt->click();
        EXPECT_EQ(dlg->m_nBins, 46);
        EXPECT_EQ(dlg->m_pBins->text(), "46");
        EXPECT_EQ(dlg->Graph()->GetNumBins(), 46);
        // Y scaling: percentages of the in-range count; autoscale Y off keeps the y range.
        dlg->m_pScaling->setCurrentIndex(1);
        emit dlg->m_pScaling->activated(1);
        EXPECT_EQ(dlg->Graph()->GetDrawStyle(), 2);
        dlg->m_pAutoY->click();
        EXPECT_FALSE(dlg->Graph()->IsAutoScaleY());
        dlg->m_pScaling->setCurrentIndex(0);
        emit dlg->m_pScaling->activated(0);
        dlg->m_pAutoY->click();
        EXPECT_TRUE(dlg->Graph()->IsAutoScaleY());
        // The mixture curve hidden, the rug markers are the only red in the picture; "Show histogram"
        // off (with the curve off: the message) leaves no bar colour.
        dlg->resize(900, 600);
        QApplication::processEvents();
        dlg->m_pPdfMix->click();
        EXPECT_EQ(HistPixels(dlg->Graph(), RGB(255, 0, 0)), 0);
        dlg->m_pRug->click();
        EXPECT_GT(HistPixels(dlg->Graph(), RGB(255, 0, 0)), 0);
        EXPECT_GT(HistPixels(dlg->Graph(), RGB(0, 128, 128)), 0);
        m_Forward->messages.clear();
        dlg->m_pShowHist->click();
        EXPECT_EQ(m_Forward->LastMessage(), "Presumably you want to show something in the graph, so suggest "
                                            "activate Kernel Density Estimate or PDF Mix.");
        EXPECT_EQ(HistPixels(dlg->Graph(), RGB(0, 128, 128)), 0);
        dlg->m_pShowHist->click();
        // "Bin colour": blue bars.
        WhenShown<CChooseColour>([](CChooseColour* c) { c->GetSwatch(10)->click(); });
        dlg->m_pBinColour->click();
        const COLORREF blue = CChooseColour::Palette()[10];
        EXPECT_EQ(dlg->m_BinColour, blue);
        EXPECT_GT(HistPixels(dlg->Graph(), blue), 0);
        dlg->m_pPdfMix->click();
        WhenShown<CChooseColour>([](CChooseColour* c) { c->GetSwatch(10)->click(); });
        dlg->m_pLineColour->click();
        EXPECT_EQ(dlg->Graph()->GetCurve(0).m_Colour, blue);
        // The read-out: the data point under the mouse, 3 decimals.
        const CRect plot = dlg->Graph()->GetPlotRect();
        const CPoint mid((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
        QMouseEvent move(QEvent::MouseMove, QPointF(mid.x, mid.y), dlg->Graph()->mapToGlobal(QPointF(mid.x, mid.y)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dlg->Graph(), &move);
        EXPECT_EQ(dlg->m_pXRead->text(), QString::number(dlg->Graph()->ClientToData(mid).first, 'f', 3));
        // The Num Gauss spin's up arrow: two components.
        dlg->m_pNumGauss->SetIntValue(2, true);
        EXPECT_EQ(dlg->m_Mix.m_n, 2);
        EXPECT_TRUE(dlg->m_pFit->isEnabled());

        // 21 samples (0 to 2 ms), where counts of bins do worse than one bin: the LogP graph's y
        // axis still runs from 0 (one bin's LogP) to the largest.
        dlg->m_pRegion[2]->click();
        HistEnter(dlg->m_pStart, "0");
        HistEnter(dlg->m_pEnd, "2");
        ASSERT_EQ(dlg->Values().size(), 21u);
        std::vector<double> shortLogP;
        double yMin = -1.0, yMax = -1.0;
        WhenShown<CGraphGenXY>([&](CGraphGenXY* g) {
            if (!g->m_YData.empty()) shortLogP.assign(g->m_YData[0], g->m_YData[0] + g->m_Counts[0]);
            yMin = g->Graph()->GetYMin();
            yMax = g->Graph()->GetYMax();
            g->accept();
        });
        dlg->m_pOpt->click();
        ASSERT_FALSE(shortLogP.empty());
        EXPECT_LT(*std::min_element(shortLogP.begin(), shortLogP.end()), 0.0);
        EXPECT_EQ(yMin, 0.0);
        EXPECT_EQ(yMax, *std::max_element(shortLogP.begin(), shortLogP.end()));
        dlg->reject();
    });
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ran);
    EXPECT_EQ(title, "LogP of bin number");
    ASSERT_EQ(logP.size(), 50u);
    EXPECT_NEAR(logP[0], 0.0, 1e-9);
    EXPECT_NEAR(logP[9], 3227.889928652965, 1e-7);
    EXPECT_NEAR(logP[45], 3501.1110845153007, 1e-7);
    EXPECT_NEAR(logP[49], 3215.1640507451357, 1e-7);
    EXPECT_EQ(cursor, 46.0f);
}

// User times that fall on samples, typed as decimals (5 and 5.3 ms at 0.1 ms, neither exact in
// binary): the region runs from the sample at 5 ms to the one at 5.3 ms, both included.
TEST_F(HistTraceValMenuTest, UserTimesOnSamplesTakeThoseSamples)
{
    QAction* item = FindMenuItem(m_Shell.MainFrame(), {"Analyse", "Amplitude histogram"});
    ASSERT_NE(item, nullptr);
    m_Shell.Commands().UpdateAll();
    bool ran = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CHistTraceVal*>(w);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        dlg->m_pRegion[2]->click();
        HistEnter(dlg->m_pStart, "5");
        HistEnter(dlg->m_pEnd, "5.3");
        std::vector<float> expected;
        for (int i = 50; i <= 53; ++i) expected.push_back(SourceSample(0, i));
        EXPECT_EQ(dlg->Values(), expected);
        dlg->reject();
    });
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ran);
}

// The whole-file histogram of the shared WAV fixture (471,308 int16 samples) over [-4400, 4200) in 43
// bins, streamed block by block. Reference: numpy 1.24 np.histogram of scipy.io.wavfile's samples with
// the same bins and range; mean and std(ddof=1) of the samples.
TEST(HistTraceValFixture, WavHistogramMatchesNumpy)
{
    SKM_REQUIRE_FIXTURES();
    RegisterCoreClasses();
    std::unique_ptr<CDataDoc> doc =
        OpenDataDocumentQuietly(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav");
    ASSERT_TRUE(doc);
    const float counts[43] = {2,     5,     11,    18,    22,   35,    45,    82,    109,   136,   162,
                              209,   394,   1195,  3130,  6557, 10826, 15450, 22703, 37125, 59776, 82126,
                              83927, 61887, 36034, 18433, 8725, 4394,  2940,  2614,  2587,  2341,  2100,
                              1815,  1490,  996,   560,   211,  90,    24,    14,    5,     3};
    STraceValueHist h;
    h.m_nBins = 43;
    h.m_XMin = -4400.0;
    h.m_XMax = 4200.0;
    BinTraceValuesStreamed(*doc, 0, TraceValueRuns(*doc, {0, 0, 0, 0}), false, h);
    ASSERT_EQ(h.m_Counts.size(), 43u);
    for (int k = 0; k < 43; ++k) EXPECT_EQ(h.m_Counts[std::size_t(k)], counts[k]) << k;
    EXPECT_EQ(h.m_nInRange, 471308);
    EXPECT_NEAR(h.m_Mean, 0.11285825829393942, 1e-9);
    EXPECT_NEAR(h.m_SD, 629.4764271959633, 1e-7);
}
