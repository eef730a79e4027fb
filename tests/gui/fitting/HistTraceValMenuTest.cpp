// Analyse > Amplitude histogram: the histogram of a trace over the whole file, the one-normal mixture
// from the data, a two-normal fit to the bins, Back, the proportions rule in the edits, and a
// trace without variability.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "fitting/HistTraceVal.h"
#include "formats/FormatRegistry.h"
#include "graphs/ClusterCtrl.h"
#include "graphs/HistCursorsCurves.h"
#include "kit/EditEnter.h"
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
