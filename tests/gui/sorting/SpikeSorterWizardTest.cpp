// The spike-sorter wizard run from Event analyse > Spike sorter wizard on a recording of three units
// with known spike times, whose noise is taken from a real recording: the source page reads the
// spikes (refusing a missing destination channel), the PCA page clusters them, the template page
// builds the templates, saves them and writes the sorted spikes; a second run loads the saved set.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "graphs/ClusterColours.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/IntEdit.h"
#include "sorting/FindShapes.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/ScriptedReaderQuestions.h"
#include "support/ShellFixture.h"

namespace {

// Fraction of the items whose label agrees with the truth when each label stands for the unit most
// of its items come from; items with the label unsorted count as wrong.
double Agreement(const std::vector<int>& truth, const std::vector<long>& label, long unsorted)
{
    std::map<long, std::map<int, int>> votes;
    for (std::size_t i = 0; i < truth.size(); ++i) ++votes[label[i]][truth[i]];
    int good = 0;
    for (const auto& [l, counts] : votes) {
        if (l == unsorted) continue;
        int best = 0;
        for (const auto& [t, n] : counts) best = std::max(best, n);
        good += best;
    }
    return double(good) / double(truth.size());
}

class SpikeSorterWizardTest : public ShellTest {
protected:
    SpikeSorterWizardTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        GapsNoticeSuppressed = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        m_pQuestions = std::make_unique<CScriptedReaderQuestions>();
    }
    QAction* Item()
    {
        m_Shell.Commands().UpdateAll();
        return FindMenuItem(m_Shell.MainFrame(), {"Event analyse", "Spike sorter wizard"});
    }
    // 40,000 samples at 20 kHz: the fixture's noise scaled to SD 0.08, plus 180 spikes 200 samples
    // apart of three units (peaks 1.0, 2.0 and 1.4, of different widths and after-waves) at
    // fractional times; channel 0 marks each spike with a 10-sample event.
    CDataDoc* MakeRecording()
    {
        CDocument* wav =
            m_Shell.OpenDocumentFile(skmtest::FixturesDir() + "/wav/BYB_Recording_2022-01-13_13.18.29.wav");
        if (!wav) return nullptr;
        constexpr int kN = 40000;
        std::vector<float> noise(kN);
        wav->AsDataDoc()->ReadSamples(0, 20000, kN, noise.data());
        double mean = 0, ss = 0;
        for (float v : noise) mean += v / kN;
        for (float v : noise) ss += (v - mean) * (v - mean);
        const double scale = 0.08 / std::sqrt(ss / (kN - 1));
        std::mt19937 rng(11);
        std::vector<double> times;
        m_Truth.clear();
        for (int k = 0; k < 180; ++k) {
            times.push_back(200.0 * (k + 1) + std::uniform_real_distribution<double>(0.0, 1.0)(rng));
            m_Truth.push_back(int(rng() % 3));
        }
        auto shape = [](int unit, double d) {
            const double a[3] = {1.0, 2.0, 1.4}, w[3] = {2.0, 1.5, 2.5}, b[3] = {0.4, 0.8, 0.1};
            return a[unit] * std::exp(-d * d / (2 * w[unit] * w[unit])) - b[unit] * std::exp(-(d - 8) * (d - 8) / 18.0);
        };
        CMemDoc source(1, kN, 0.05, [&](int, int t) {
            double v = (noise[std::size_t(t)] - mean) * scale;
            const int k = std::clamp(int(std::lround(t / 200.0)) - 1, 0, 179);
            for (int j = std::max(k - 1, 0); j <= std::min(k + 1, 179); ++j)
                if (std::fabs(t - times[std::size_t(j)]) < 40)
                    v += shape(m_Truth[std::size_t(j)], t - times[std::size_t(j)]);
            return float(v);
        });
        m_Path = (std::filesystem::path(m_Dir.path().toStdString()) / "units.skmr-dat").string();
        WriteNativeCopy(source, m_Path);
        CDataDoc* doc = m_Shell.OpenDocumentFile(m_Path)->AsDataDoc();
        QApplication::processEvents();
        for (double t : times)
            doc->GetEventChan(0)->AddEvent(std::make_unique<CEventSK>(int(t) - 5, int(t) + 5, 0.0f, 0, 0));
        doc->SetEventChanParent(0, 0);
        return doc;
    }
    std::string m_Path;
    std::vector<int> m_Truth;
    std::unique_ptr<CScriptedReaderQuestions> m_pQuestions;
};

}   // namespace

TEST_F(SpikeSorterWizardTest, SortsThreeUnitsPageByPageThenLoadsTheSavedSet)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    const std::string saved = m_Dir.filePath(QStringLiteral("SpikeSort.skmr-cfg")).toStdString();
    std::vector<long> fitted;
    int templates = 0, clusters = 0, rows = 0, unalloc = -1;
    std::size_t savedSize = 0;
    QString instruction;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        CFindShapesChooseSource* src = w->m_pSource;
        instruction = w->Instruction();
        EXPECT_EQ(src->m_pDestEdit->GetChan(), 1);
        // The preview draws the interpolated sweep over the raw one: at 1 times the rate they agree.
        WhenShown<CFreqMult>([&](CFreqMult* dlg) {
            EXPECT_EQ(dlg->m_Interpolated.size(), std::size_t((src->m_Duration - 1) * 16 + 1));
            dlg->m_pFreqMult->setCurrentIndex(0);
            EXPECT_EQ(dlg->m_Interpolated, dlg->m_Raw);
            dlg->accept();
        });
        src->m_pPreview->click();
        // Next before reading, and with no destination channel, stays on the page with a message.
        w->next();
        EXPECT_EQ(m_Host->LastMessage(), "You have not yet read any spike data.");
        src->m_pRead->click();
        rows = int(src->m_Spikes.GetNumRows());
        src->m_pDestEdit->SetChan(-1, false);
        w->next();
        EXPECT_EQ(w->currentId(), int(CFindShapes::kSourcePage));
        EXPECT_NE(m_Host->LastMessage().find("destination"), std::string::npos) << m_Host->LastMessage();
        src->m_pDestEdit->SetChan(1, false);
        w->next();
        ASSERT_EQ(w->currentId(), int(CFindShapes::kPcaPage));
        CFindShapesPCA* pca = w->m_pPCA;
        pca->m_pTarget->SetValue(3, false);
        pca->m_pCluster->click();
        clusters = pca->m_ClustersFound;
        w->next();
        ASSERT_EQ(w->currentId(), int(CFindShapes::kTemplatePage));
        CFindShapesSelectTemplates* tp = w->m_pTemplates;
        templates = tp->m_pNumTmpls->text().toInt();
        // A probability of 0.05 over the span sets the threshold from the chi-square inverse.
        tp->m_pProbEdit->setText(QStringLiteral("0.05"));
        tp->OnProbabilityEdited();
        EXPECT_NEAR(w->m_State.m_Clusters[0].m_fErrThresh,
                    ThresholdForProbability(0.05, w->m_State.m_Clusters[0].m_nTmplSamp), 1e-6);
        // Sub-sample jitter of the narrow unit's alignment adds to the residual: every template gets
        // a threshold of 4.
        for (int t = 1; t <= 3; ++t) {
            tp->m_pClusterID->SetValue(t, false);
            tp->OnClusterIDChanged(true);
            tp->m_pThreshEdit->setText(QStringLiteral("4.0"));
            tp->OnThresholdEdited();
            EXPECT_EQ(w->m_State.m_Clusters[std::size_t(t - 1)].m_fErrThresh, 4.0f);
        }
        unalloc = tp->m_pUnalloc->text().toInt();
        m_Host->fileChoices.push_back({saved});
        tp->m_pSave->click();
        savedSize = std::filesystem::exists(saved) ? std::filesystem::file_size(saved) : 0;
        w->button(QWizard::CustomButton1)->click();   // Finish: the template page's result
    });
    item->trigger();
    EXPECT_EQ(instruction, "Set parameters; Read.");
    ASSERT_EQ(rows, 180);
    EXPECT_EQ(clusters, 3);
    ASSERT_EQ(templates, 3);
    // Three templates of 61 samples (3 ms at 20 kHz): 24 + 3 x (4 x 61 + 14) bytes.
    EXPECT_EQ(savedSize, 798u);
    ASSERT_EQ(doc->GetNumEvents(1), 180);
    for (int i = 0; i < 180; ++i) fitted.push_back(long(doc->GetEventChan(1)->GetEventColour(i)));
    EXPECT_GE(Agreement(m_Truth, fitted, long(ClusterColour(3))), 0.95);
    EXPECT_LE(unalloc, 9);
    // Each sorted spike sits on its peak: the sample at or next to the true peak time.
    for (int i = 0; i < 180; ++i)
        EXPECT_LE(std::abs(doc->GetEventStart(1, i) - (doc->GetEventStart(0, i) + 5)), 1) << i;

    // Loading the saved set goes from the source page straight to the template page, with the
    // spikes that fit no loaded template in one more (mixed) template.
    int loaded = 0;
    int page = -1;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        w->m_pSource->m_pRead->click();
        m_Host->fileChoices.push_back({saved});
        w->m_pSource->m_pLoad->click();
        page = w->currentId();
        loaded = int(w->m_State.m_Clusters.size());
        w->reject();
    });
    item->trigger();
    EXPECT_EQ(page, int(CFindShapes::kTemplatePage));
    EXPECT_EQ(loaded, 4);
}
