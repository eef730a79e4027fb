// The spike-sorter wizard run from Event analyse > Spike sorter wizard on a recording of three units
// with known spike times, whose noise is taken from a real recording: the source page reads the
// spikes (refusing a missing destination channel), the PCA page clusters them, the template page
// builds the templates, saves them and writes the sorted spikes; a second run loads the saved set.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "commands/CommandHost.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "graphs/ClusterColours.h"
#include "graphs/HistWithCursors.h"
#include "graphs/XYGraph.h"
#include "graphs/gl/GLScatterGraph.h"
#include "gui/graphs/GraphTestSupport.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/IntEdit.h"
#include "scopes/Scope.h"
#include "scopes/ScopeGeometry.h"
#include "sorting/FindShapes.h"
#include "sorting/FindShapesSort.h"
#include "support/Fixtures.h"
#include "support/KitTestSupport.h"
#include "support/LabelledControl.h"
#include "support/ResultLine.h"
#include "support/ScriptedReaderQuestions.h"
#include "support/ShellFixture.h"
#include "support/SpinArrows.h"
#include "view/Skelmora.h"
#include "view/VertAxis.h"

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
    CDataDoc* MakeRecording(bool overlaps = false)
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
        m_Second.clear();
        for (int k = 0; k < 180; ++k) {
            times.push_back(200.0 * (k + 1) + std::uniform_real_distribution<double>(0.0, 1.0)(rng));
            m_Truth.push_back(int(rng() % 3));
        }
        // Every sixth spike overlaps a spike of another unit 4 to 8 samples later.
        for (int k = 0; k < 180; ++k)
            m_Second.push_back(overlaps && k % 6 == 5 ? (m_Truth[std::size_t(k)] + 1 + k % 2) % 3 : -1);
        auto shape = [](int unit, double d) {
            const double a[3] = {1.0, 2.0, 1.4}, w[3] = {2.0, 1.5, 2.5}, b[3] = {0.4, 0.8, 0.1};
            return a[unit] * std::exp(-d * d / (2 * w[unit] * w[unit])) - b[unit] * std::exp(-(d - 8) * (d - 8) / 18.0);
        };
        CMemDoc source(1, kN, 0.05, [&](int, int t) {
            double v = (noise[std::size_t(t)] - mean) * scale;
            const int k = std::clamp(int(std::lround(t / 200.0)) - 1, 0, 179);
            for (int j = std::max(k - 1, 0); j <= std::min(k + 1, 179); ++j)
                if (std::fabs(t - times[std::size_t(j)]) < 40) {
                    v += shape(m_Truth[std::size_t(j)], t - times[std::size_t(j)]);
                    if (m_Second[std::size_t(j)] >= 0)
                        v += shape(m_Second[std::size_t(j)], t - times[std::size_t(j)] - 4 - j % 5);
                }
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
    // Source page to template page with three clusters and thresholds of 4, then Next.
    void ToUnassignPage(CFindShapes* w, int clusters = 3)
    {
        w->m_pSource->m_pRead->click();
        w->m_pSource->m_pDestEdit->SetChan(1, false);
        w->next();
        w->m_pPCA->m_pTarget->SetValue(clusters, false);
        w->m_pPCA->m_pCluster->click();
        w->next();
        ThresholdsOf4ThenNext(w);
    }
    // On the template page (which builds its templates anew at each visit): every template's
    // threshold 4, then Next.
    static void ThresholdsOf4ThenNext(CFindShapes* w)
    {
        CFindShapesSelectTemplates* tp = w->m_pTemplates;
        for (int t = 1; t <= int(w->m_State.m_Clusters.size()); ++t) {
            tp->m_pClusterID->SetValue(t, false);
            tp->OnClusterIDChanged(true);
            tp->m_pThreshEdit->setText(QStringLiteral("4.0"));
            tp->OnThresholdEdited();
        }
        w->next();
    }
    // The unassign page's graph and scope controls, on template 1: "Zoom" and "Sel grp" by rubber
    // bands, "Unassign" of the selected points, the trace buttons and the template colours.
    void GraphChecks(CFindShapes* w)
    {
        CFindShapesUnassign* up = w->m_pUnassign;
        CSpikeClassifier& u = up->Classifier();
        up->m_pTmplID->SetValue(1, true);
        CXYGraph* g = up->m_pGraph;
        const CRect plot = g->GetPlotRect();
        auto band = [&](int l, int t, int r, int b) {
            ScriptMouse(g, {{SMouseStep::press, l, t},
                            {SMouseStep::move, r, t},
                            {SMouseStep::move, r, b},
                            {SMouseStep::move, l, b},
                            {SMouseStep::release, l, b}});
        };
        // The colour list: one item per template in the cluster colours, following the template.
        const int T = int(w->m_State.m_Clusters.size());
        EXPECT_EQ(up->m_pColours->count(), T);
        for (int t = 0; t < T; ++t) EXPECT_EQ(up->m_pColours->ItemColour(t), ClusterColour(t));
        up->m_pTmplID->SetValue(2, true);
        EXPECT_EQ(up->m_pColours->currentIndex(), 1);
        up->m_pTmplID->SetValue(1, true);
        // A band where no point lies (the top tenth of the plot, above 135 Hz).
        band(plot.left + 2, plot.top + 2, plot.right - 2, plot.top + plot.Height() / 10);
        up->m_pSelGrp->click();
        EXPECT_EQ(m_Host->LastMessage(), "No data points selected.");
        EXPECT_TRUE(up->m_Selected.empty());
        // "Zoom" to the left half of the plot: the axes take the band's data range.
        // (the plot's rectangle as it is now: the template's frequencies may have widened its margin)
        const CRect now = g->GetPlotRect();
        const double x0 = g->GetXMin(), x1 = g->GetXMax(), left = g->ClientToData(CPoint(now.left + 1, 0)).first;
        band(now.left + 1, now.top + 1, now.left + now.Width() / 2, now.bottom - 1);
        up->m_pZoom->click();
        EXPECT_EQ(g->GetXMin(), left);
        EXPECT_NEAR(g->GetXMax(), x0 + (x1 - x0) / 2, (x1 - x0) / 50);
        up->m_pFit->click();
        g->SetXMin(x0);
        g->SetXMax(x1);
        // "Sel grp" round the whole plot selects every point: red, "Unsel", the number edits locked.
        const int count = int(w->m_State.m_Matches[0].size()), unassigned = u.m_Unassigned;
        band(plot.left + 1, plot.top + 1, plot.right - 1, plot.bottom - 1);
        up->m_pSelGrp->click();
        EXPECT_EQ(int(up->m_Selected.size()), count - 1);
        EXPECT_EQ(up->m_pSelGrp->text(), "Unsel");
        EXPECT_FALSE(up->m_pSpikeID->isEnabled());
        EXPECT_EQ(std::count(up->m_PointColours.begin(), up->m_PointColours.end(), RGB(255, 0, 0)), count - 1);
        std::set<int> candidates;
        for (int p : up->m_Selected)
            candidates.insert(w->m_State.m_Matches[0][std::size_t(u.CandidateOfPoint(0, p))].spike);
        up->m_pUnassign->click();
        EXPECT_EQ(int(w->m_State.m_Matches[0].size()), count - int(candidates.size()));
        EXPECT_GE(u.m_Unassigned, unassigned + 1);
        EXPECT_EQ(up->m_pSelGrp->text(), "Sel grp");
        EXPECT_TRUE(up->m_pSpikeID->isEnabled());
        // Trace up moves both scope bands and the sorted trace in the view.
        const CSharedFloatMatrix before = up->m_pScope->GetAxesRanges();
        const double viewMax = w->View()->GetTraceAxisMax(w->m_State.m_Trace);
        up->m_TraceButtons[0]->click();
        for (std::uint32_t b = 0; b < 2; ++b) {
            const auto want = ScopeRangeStep(EScopeRangeStep::Up, before.At(b, 0), before.At(b, 1));
            EXPECT_EQ(up->m_pScope->GetAxesRanges().At(b, 0), want.first);
            EXPECT_EQ(up->m_pScope->GetAxesRanges().At(b, 1), want.second);
        }
        EXPECT_NE(w->View()->GetTraceAxisMax(w->m_State.m_Trace), viewMax);
    }
    // The assign page's highlight for the current spike, against the spikes of its template's
    // channel: between two spikes, the interval that would go (red) and the two new ones (blue).
    void AssignHighlightChecks(CFindShapes* w, CDataDoc* doc)
    {
        CFindShapesAssign* ap = w->m_pAssign;
        ASSERT_GE(ap->m_Spike, 0);
        const int chan = w->m_State.m_DestChan + 1 + ap->m_Current;
        const int p = w->m_State.m_SpikePos[std::size_t(ap->m_Spike)];
        int prev = -1, next = -1;
        for (int e = 0; e < doc->GetNumEvents(chan); ++e) {
            const int at = doc->GetEventStart(chan, e);
            if (at <= p) prev = at;
            if (at > p && next < 0) next = at;
        }
        const double dt = doc->GetSampleInterval();
        if (prev >= 0 && next >= 0) {
            EXPECT_EQ(ap->m_HiColours, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 255)}));
            EXPECT_NEAR(ap->m_HiX[0], next * dt, 1e-9);
            EXPECT_NEAR(ap->m_HiY[0], 1000.0 / ((next - prev) * dt), 1e-9);
            EXPECT_NEAR(ap->m_HiX[1], p * dt, 1e-9);
            EXPECT_NEAR(ap->m_HiY[1], 1000.0 / ((p - prev) * dt), 1e-9);
            EXPECT_NEAR(ap->m_HiY[2], 1000.0 / ((next - p) * dt), 1e-9);
        } else {
            EXPECT_EQ(ap->m_HiColours[2], RGB(0, 0, 255));
            EXPECT_EQ(ap->m_HiColours[0], RGB(255, 255, 255));
        }
        EXPECT_GE(ap->m_HiSeries, 0);
    }
    std::string m_Path;
    std::vector<int> m_Truth, m_Second;
    std::unique_ptr<CScriptedReaderQuestions> m_pQuestions;
};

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
    // spikes that fit no loaded template in one more (mixed) template. The file's first field is not
    // looked at: a set whose format number reads 2 loads the same.
    {
        std::fstream f(saved, std::ios::in | std::ios::out | std::ios::binary);
        f.put(2);
    }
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

// The whole sort on three units of which every sixth spike overlaps another unit's: the unassign page
// classifies every spike (each in one class or unassigned) and writes the block of channels 2 to 5
// (1-based); Back puts the channels back and keeps the document's modified flag; Next, "Auto assign"
// and Finish keep the result. A second run cancelled on the assign page leaves the first result and
// the flag as they were, and an event channel above the block is never touched.
TEST_F(SpikeSorterWizardTest, SortsOverlapsThroughUnassignAndAssignPages)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording(true);
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    doc->GetEventChan(6)->AddEvent(std::make_unique<CEventSK>(100, 110, 0.0f, 0, 0));
    doc->SetModifiedFlag(true);
    std::vector<int> shapeAlone;
    int spikes = 0, pure = 0, ignored = 0, mix = 0, unass = -1, afterBack = -1, unassAfterAuto = -1;
    bool modifiedAfterBack = false, unassignMoved = false;
    std::vector<std::string> descriptions;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        ToUnassignPage(w, 4);
        ASSERT_EQ(w->currentId(), int(CFindShapes::kUnassignPage));
        CSpikeClassifier& u = w->m_pUnassign->Classifier();
        spikes = int(u.m_Assignment.size());
        for (int a : u.m_Assignment) {
            pure += a >= 1;
            ignored += a == -1;
        }
        mix = u.m_TotalMix;
        unass = u.m_Unassigned;
        shapeAlone = w->m_State.m_TemplateOfSpike;
        for (int c = 1; c <= 4; ++c) descriptions.push_back(doc->GetEventChanDescription(c));
        // The proposed spike of template 1 unassigned: its event moves to the unassigned channel.
        CFindShapesUnassign* up = w->m_pUnassign;
        EXPECT_GE(up->m_EvInClustID, 0);
        const int spike = w->m_State.m_Matches[0][std::size_t(std::max(up->m_EvInClustID, 0))].spike;
        const int firstBefore = doc->GetNumEvents(1);
        up->m_pUnassign->click();
        unassignMoved = doc->GetNumEvents(1) == firstBefore + 1 && u.m_Assignment[std::size_t(spike)] == 0 &&
                        u.FindSpikeInTemplate(0, spike) < 0;
        GraphChecks(w);
        w->back();
        afterBack = doc->GetNumEvents(1) + doc->GetNumEvents(2) + doc->GetNumEvents(3) + doc->GetNumEvents(4);
        modifiedAfterBack = doc->IsModified();
        w->next();
        ASSERT_EQ(w->currentId(), int(CFindShapes::kUnassignPage));
        // The page classifies anew in a classifier of its own: the one above is gone. It leaves
        // spikes unassigned (the overlaps no template fits alone), so Next reaches the assign page.
        ASSERT_GT(w->m_pUnassign->Classifier().m_Unassigned, 0);
        w->next();
        ASSERT_EQ(w->currentId(), int(CFindShapes::kAssignPage));
        AssignHighlightChecks(w, doc);
        w->m_pAssign->m_pAutoAssign->click();
        unassAfterAuto = w->m_pAssign->m_pAssigner->m_Unassigned;
        EXPECT_EQ(doc->GetNumEvents(1), unassAfterAuto);
        w->button(QWizard::FinishButton)->click();
    });
    item->trigger();
    ASSERT_EQ(spikes, 180);
    EXPECT_EQ(mix + unass + pure + ignored, spikes);   // every spike in exactly one class
    EXPECT_EQ(descriptions, (std::vector<std::string>{"unassigned wavType", "wavType 1", "wavType 2", "wavType 3"}));
    EXPECT_TRUE(unassignMoved);
    EXPECT_EQ(afterBack, 0);
    EXPECT_TRUE(modifiedAfterBack);
    EXPECT_EQ(doc->GetNumEvents(6), 1);

    // Which channels hold each spike (by the source event's index).
    std::vector<std::set<int>> in(180);
    for (int c = 2; c <= 4; ++c)
        for (int e = 0; e < doc->GetNumEvents(c); ++e) {
            const int k = std::clamp(int(std::lround(doc->GetEventStart(c, e) / 200.0)) - 1, 0, 179);
            in[std::size_t(k)].insert(c - 2);
        }
    // Each template stands for the unit most of its single spikes come from.
    std::map<int, std::map<int, int>> votes;
    for (int k = 0; k < 180; ++k)
        if (m_Second[std::size_t(k)] < 0 && in[std::size_t(k)].size() == 1)
            ++votes[*in[std::size_t(k)].begin()][m_Truth[std::size_t(k)]];
    std::map<int, int> unitOf;
    for (const auto& [t, counts] : votes)
        unitOf[t] =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    auto isTrue = [&](int k, int t) {
        return unitOf.count(t) && (unitOf[t] == m_Truth[std::size_t(k)] || unitOf[t] == m_Second[std::size_t(k)]);
    };
    int single = 0, singleRight = 0, placed = 0, wrong = 0, overlapSorter = 0, overlapShape = 0, overlapBoth = 0;
    for (int k = 0; k < 180; ++k) {
        int bad = 0;
        for (int t : in[std::size_t(k)]) bad += !isTrue(k, t);
        placed += int(in[std::size_t(k)].size());
        wrong += bad;
        if (m_Second[std::size_t(k)] < 0) {
            ++single;
            singleRight += in[std::size_t(k)].size() == 1 && bad == 0;
        } else {
            overlapSorter += !in[std::size_t(k)].empty() && bad == 0;
            overlapBoth += in[std::size_t(k)].size() == 2 && bad == 0;
            const int s = shapeAlone[std::size_t(k)];
            overlapShape += s >= 0 && isTrue(k, s);
        }
    }
    const double correct = double(singleRight) / single, falsePos = double(wrong) / std::max(placed, 1);
    skmtest::PrintResult(QString::asprintf("non-overlapping sorted to their unit %.3f (%d/%d); false positives %.3f "
                                           "(%d/%d); overlaps in true units only: sorter %d, shape alone %d, both "
                                           "units %d of 30; unassigned after auto %d",
                                           correct, singleRight, single, falsePos, wrong, placed, overlapSorter,
                                           overlapShape, overlapBoth, unassAfterAuto)
                             .toStdString());
    EXPECT_GE(correct, 0.95);
    EXPECT_LE(falsePos, 0.05);
    EXPECT_GT(overlapSorter, overlapShape);

    // Cancel on the assign page: the first result and the flag come back.
    std::vector<std::vector<int>> before(5);
    for (int c = 1; c <= 4; ++c)
        for (int e = 0; e < doc->GetNumEvents(c); ++e) before[std::size_t(c)].push_back(doc->GetEventStart(c, e));
    doc->SetModifiedFlag(false);
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        m_Host->answers.push_back(IDYES);   // overwrite the channels of the first sort
        ToUnassignPage(w, 4);
        ASSERT_EQ(w->currentId(), int(CFindShapes::kUnassignPage));
        ASSERT_GT(w->m_pUnassign->Classifier().m_Unassigned, 0);
        w->next();
        EXPECT_EQ(w->currentId(), int(CFindShapes::kAssignPage));
        w->reject();
    });
    item->trigger();
    for (int c = 1; c <= 4; ++c) {
        std::vector<int> after;
        for (int e = 0; e < doc->GetNumEvents(c); ++e) after.push_back(doc->GetEventStart(c, e));
        EXPECT_EQ(after, before[std::size_t(c)]) << c;
    }
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetNumEvents(6), 1);
}

// Back and Next across the last pages, as a user goes back to look again: "Auto assign", a half-window
// typed on the assign page and left by a click on Back, Next, Back twice to the template page (whose
// templates start anew, so the thresholds are set again) and Next twice. Each visit of the assign
// page offers what the unassign page has left unassigned at that moment, and "Auto assign" then sorts
// as it does on the straight way through.
TEST_F(SpikeSorterWizardTest, BackAndNextAcrossTheLastPagesSortAsTheStraightWay)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording(true);
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    const auto sorted = [doc] {
        std::vector<std::vector<int>> starts(5);
        for (int c = 1; c <= 4; ++c)
            for (int e = 0; e < doc->GetNumEvents(c); ++e) starts[std::size_t(c)].push_back(doc->GetEventStart(c, e));
        return starts;
    };
    int straightLeft = -1, left = -2;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        ToUnassignPage(w, 4);
        ASSERT_GT(w->m_pUnassign->Classifier().m_Unassigned, 0);
        w->next();
        ASSERT_EQ(w->currentId(), int(CFindShapes::kAssignPage));
        w->m_pAssign->m_pAutoAssign->click();
        straightLeft = w->m_pAssign->m_pAssigner->m_Unassigned;
        w->button(QWizard::FinishButton)->click();
    });
    item->trigger();
    const std::vector<std::vector<int>> straight = sorted();
    ASSERT_GE(straightLeft, 0);

    WhenShown<CFindShapes>([&](CFindShapes* w) {
        CFindShapesAssign* ap = w->m_pAssign;
        const auto toAssign = [&](const char* when) {
            w->next();
            ASSERT_EQ(w->currentId(), int(CFindShapes::kAssignPage)) << when;
            const int unassigned = w->m_pUnassign->Classifier().m_Unassigned;
            EXPECT_EQ(ap->m_pAssigner->m_Unassigned, unassigned) << when;
            EXPECT_EQ(ap->m_pUnass->text(), QString::number(unassigned)) << when;
        };
        ToUnassignPage(w, 4);
        ASSERT_EQ(w->currentId(), int(CFindShapes::kUnassignPage));
        toAssign("first");
        ap->m_pAutoAssign->click();
        ASSERT_TRUE(FocusInto(ap->m_pHalfWindow));
        ap->m_pHalfWindow->selectAll();
        QTest::keyClicks(ap->m_pHalfWindow, QStringLiteral("12"));
        QTest::mouseClick(w->button(QWizard::BackButton), Qt::LeftButton);
        Pump();
        ASSERT_EQ(w->currentId(), int(CFindShapes::kUnassignPage));
        toAssign("after Back");
        EXPECT_EQ(ap->m_pAssigner->m_Settings.halfWindow, 12);
        w->back();
        w->back();
        ASSERT_EQ(w->currentId(), int(CFindShapes::kTemplatePage));
        ThresholdsOf4ThenNext(w);
        ASSERT_EQ(w->currentId(), int(CFindShapes::kUnassignPage));
        toAssign("after the template page");
        ap->m_pAutoAssign->click();
        left = ap->m_pAssigner->m_Unassigned;
        w->button(QWizard::FinishButton)->click();
    });
    item->trigger();
    EXPECT_EQ(left, straightLeft);
    EXPECT_EQ(sorted(), straight);
}

// The window buttons of the source page, the PCA page's statistics and 3-D buttons, and the template
// page's error histogram, frequency graph and "Sel IDs only", all from their controls. The recording
// runs at 0.05 ms a sample; the window starts at 61 samples (3.0 ms) from -30 (-1.5 ms).
TEST_F(SpikeSorterWizardTest, WindowButtonsHistogramAndGraphControls)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    std::vector<std::pair<int, int>> windows;   // (pre-trigger, duration) samples after each button
    std::vector<int> readCols;
    std::string statsBefore, stats;
    bool statsEnabledBefore = true;
    float sideX = 1, sideY = 1;
    bool zoomedAuto = true, fitAuto = false;
    std::vector<float> counts8, counts4;
    double feedMax = 0;
    float dragged = 0;
    QString threshText;
    double prob = 0, probWant = 0;
    int unallocBefore = -1, unallocAfter = -1, visible = -1, visibleWant = -2, freqPoints = -1, fitCount = -1;
    double freqTop = 0, yMax = 0;
    std::pair<float, float> upWant, upGot;
    std::string hugeSaid;
    std::pair<int, int> hugeBefore, hugeAfter;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        CFindShapesChooseSource* src = w->m_pSource;
        src->m_pFreqMult->setCurrentIndex(0);   // quick reads while the window changes
        src->m_pRead->click();
        CScope* scope = src->m_pScope;
        scope->setFixedSize(400, 300);
        QApplication::processEvents();
        auto note = [&] {
            windows.emplace_back(src->m_PreTrig, src->m_Duration);
            readCols.push_back(int(src->m_Spikes.GetNumCols()));
        };
        src->m_pExpand->click();   // 3.0 x 0.6666667 ms -> 40 + 1 samples
        note();
        src->m_pCompress->click();   // 2.0 x 1.5 ms -> 60 + 1
        note();
        src->m_pEarlier->click();   // -1.5 - 0.75 ms -> -45
        note();
        src->m_pLater->click();   // back to -30
        note();
        // The pre-trigger cursor dropped at pixel 100 of 400 (fraction 100 / 399): -3.0 x 0.2506 ms -> -15.
        QTest::mousePress(scope, Qt::LeftButton, {}, QPoint(scope->CursorX(0), 150));
        QTest::mouseRelease(scope, Qt::LeftButton, {}, QPoint(100, 150));
        note();
        // Zoom to pixels 100 to 300 (0.25 to 0.75 of the width): 1.5 ms from 0.75 - 0.75 ms, and the
        // zoom takes one sample less than the duration's sample count (30 - 1).
        src->m_pZoom->click();
        QTest::mousePress(scope, Qt::LeftButton, {}, QPoint(100, 150));
        QTest::mouseMove(scope, QPoint(300, 150));
        QTest::mouseRelease(scope, Qt::LeftButton, {}, QPoint(300, 150));
        note();
        const CSharedFloatMatrix range = scope->GetAxesRanges();
        upWant = ScopeRangeStep(EScopeRangeStep::Up, range.At(0, 0), range.At(0, 1));
        src->m_TraceButtons[0]->click();
        upGot = {scope->GetAxesRanges().At(0, 0), scope->GetAxesRanges().At(0, 1)};
        // A window longer than the recording holds no spike: refused with the range, the window kept.
        hugeBefore = {src->m_PreTrig, src->m_Duration};
        src->m_pDurationEdit->setText(QStringLiteral("1e12"));
        emit src->m_pDurationEdit->KillFocus(0);
        hugeSaid = m_Host->LastMessage();
        hugeAfter = {src->m_PreTrig, src->m_Duration};
        // Back to the default window and alignment for sorting.
        src->m_pFreqMult->setCurrentIndex(4);
        src->m_pPreTrigEdit->setText(QStringLiteral("-1.5"));
        src->m_pDurationEdit->setText(QStringLiteral("3"));
        emit src->m_pDurationEdit->KillFocus(0);
        src->m_pDestEdit->SetChan(1, false);
        w->next();
        CFindShapesPCA* pca = w->m_pPCA;
        statsEnabledBefore = pca->m_pStats->isEnabled();
        pca->m_pTarget->SetValue(3, false);
        pca->m_pCluster->click();
        pca->m_pStats->click();
        stats = m_Host->LastMessage();
        pca->m_GraphButtons.views[2]->click();   // Side
        sideX = pca->m_pGraph->GetAngleX();
        sideY = pca->m_pGraph->GetAngleY();
        // "zoom": a lasso round the middle of the graph; the ranges stop following the data.
        CGLSelectableScatterGraph* g = pca->m_pGraph;
        pca->m_GraphButtons.zoom->click();
        const QPoint c(g->width() / 2, g->height() / 2);
        QTest::mousePress(g, Qt::LeftButton, {}, c + QPoint(-60, -60));
        for (QPoint p : {QPoint(60, -60), QPoint(60, 60), QPoint(-60, 60)}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(c + p), g->mapToGlobal(QPointF(c + p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(g, &move);
        }
        QTest::mouseRelease(g, Qt::LeftButton, {}, c + QPoint(-60, 60));
        zoomedAuto = g->GetAutoScaleX();
        pca->m_GraphButtons.fit->click();
        fitAuto = g->GetAutoScaleX() && g->GetAutoScaleY() && g->GetAutoScaleZ();
        w->next();
        ASSERT_EQ(w->currentId(), int(CFindShapes::kTemplatePage));
        CFindShapesSelectTemplates* tp = w->m_pTemplates;
        // The histogram of known errors in the primary template's column.
        const std::uint32_t rows = w->m_State.m_Spikes.GetNumRows(), T = std::uint32_t(w->m_State.m_Clusters.size());
        CSharedFloatMatrix errors(rows, T);
        for (std::uint32_t i = 0; i < rows; ++i)
            for (std::uint32_t k = 0; k < T; ++k)
                errors[i][k] = float(double(((i * 37) % 101) * ((i * 37) % 101)) / 1000.0 + 0.003);
        const CSharedFloatMatrix kept = tp->Fitter()->Errors();
        tp->Fitter()->SetErrors(errors);
        tp->OnClusterIDChanged(true);
        const std::valarray<float> c8 = tp->m_pHist->GetCounts();
        counts8.assign(std::begin(c8), std::end(c8));
        tp->m_pHist->SetXMax(4.0);   // as typed into the histogram's x maximum
        emit tp->m_pHist->FeedHistogram(tp->m_pHist);
        feedMax = w->m_State.m_Clusters[0].m_dHistMaxX;
        const std::valarray<float> c4 = tp->m_pHist->GetCounts();
        counts4.assign(std::begin(c4), std::end(c4));
        tp->Fitter()->SetErrors(kept);
        tp->OnClusterIDChanged(true);
        // The threshold cursor dropped at 1.5.
        unallocBefore = tp->m_pUnalloc->text().toInt();
        tp->m_pHist->SetVertCursorPos(0, 1.5);
        emit tp->m_pHist->HistLineDragged(1);
        dragged = w->m_State.m_Clusters[0].m_fErrThresh;
        threshText = tp->m_pThreshEdit->text();
        prob = tp->m_pProbEdit->text().toDouble();
        probWant = ProbabilityOfThreshold(1.5f, w->m_State.m_Clusters[0].m_nTmplSamp);
        unallocAfter = tp->m_pUnalloc->text().toInt();
        // Frequency graph: one point per interval between the spikes fitting template 1; spikes come
        // 200 samples (10 ms) apart, so the largest is about 100 Hz and "Fit" gives 0 - 150 Hz.
        fitCount = w->m_State.m_Clusters[0].m_iCount;
        freqPoints = int(tp->m_FreqY.size());
        for (double f : tp->m_FreqY) freqTop = std::max(freqTop, f);
        tp->m_pFitFreq->click();
        yMax = tp->m_pFreqGraph->GetYMax();
        // "Sel IDs only" without a comparison template: the primary cluster's spikes and the spikes
        // fitting it.
        tp->m_pSelIdsOnly->setChecked(true);
        visible = 0;
        visibleWant = 0;
        for (std::uint32_t i = 0; i < rows; ++i) {
            visible += tp->m_pGraph->IsPointVisible(int(i));
            visibleWant += tp->Fitter()->Home()[i] == 0 || tp->Fitter()->Fit()[i] == 0;
        }
        w->reject();
    });
    item->trigger();
    using W = std::pair<int, int>;
    EXPECT_EQ(windows, (std::vector<W>{{-30, 41}, {-30, 61}, {-45, 61}, {-30, 61}, {-15, 61}, {0, 29}}));
    EXPECT_EQ(readCols, (std::vector<int>{41, 61, 61, 61, 61, 29}));   // the spikes were read again
    EXPECT_EQ(upGot, upWant);
    EXPECT_EQ(hugeSaid.rfind("Please enter a number between 0 and ", 0), 0u) << hugeSaid;
    EXPECT_EQ(hugeAfter, hugeBefore);
    EXPECT_FALSE(statsEnabledBefore);
    EXPECT_NE(stats.find("sub class 3"), std::string::npos) << stats;
    EXPECT_EQ(sideX, 0.0f);
    EXPECT_EQ(sideY, -90.0f);
    EXPECT_FALSE(zoomedAuto);
    EXPECT_TRUE(fitAuto);
    // numpy.histogram(v, bins=40, range=(0, 8)) and range=(0, 4), numpy 1.24, on the float32 values
    // v_i = ((37 i) mod 101)^2 / 1000 + 0.003, i = 0 .. 179.
    const std::vector<float> want8{27, 9, 9, 7, 5, 5, 6, 4, 5, 3, 4, 4, 4, 3, 3, 4, 4, 2, 3, 4,
                                   1,  4, 2, 3, 2, 3, 2, 2, 4, 2, 1, 2, 3, 2, 2, 2, 4, 2, 1, 2};
    const std::vector<float> want4{18, 9, 5, 4, 6, 3, 4, 3, 2, 3, 4, 1, 4, 2, 2, 2, 3, 2, 2, 1,
                                   2,  2, 2, 2, 2, 2, 1, 2, 2, 1, 2, 2, 2, 2, 2, 0, 2, 1, 2, 2};
    EXPECT_EQ(counts8, want8);
    EXPECT_EQ(feedMax, 4.0);
    EXPECT_EQ(counts4, want4);
    EXPECT_EQ(dragged, 1.5f);
    EXPECT_EQ(threshText, "1.5");
    EXPECT_NEAR(prob, probWant, 1e-3 * probWant);
    EXPECT_GE(unallocAfter, unallocBefore);   // a lower threshold accepts no more spikes
    EXPECT_EQ(freqPoints, fitCount - 1);
    EXPECT_NEAR(freqTop, 100.0, 1.0);
    EXPECT_EQ(yMax, 150.0);
    EXPECT_EQ(visible, visibleWant);
    EXPECT_LT(visible, 180);
}

// What the document shows of channels 0 to 8: description, event starts and colours; and its
// modified flag.
struct cDocState {
    std::vector<std::string> descriptions;
    std::vector<std::vector<int>> starts;
    std::vector<std::vector<COLORREF>> colours;
    bool modified = false;
    bool operator==(const cDocState&) const = default;
};

cDocState StateOf(CDataDoc* doc)
{
    cDocState s;
    for (int c = 0; c <= 8; ++c) {
        s.descriptions.push_back(doc->GetEventChanDescription(c));
        std::vector<int> starts;
        for (int e = 0; e < doc->GetNumEvents(c); ++e) starts.push_back(doc->GetEventStart(c, e));
        s.starts.push_back(starts);
        s.colours.push_back(doc->GetEventChan(c)->GetEventColours());
    }
    s.modified = doc->IsModified();
    return s;
}

// Each way out of each page, through the wizard's own buttons: Back goes to the page before and
// leaves the channels as they were (from the unassign page it puts back the sorted block; from the
// assign page the unassign page writes it anew), Cancel on every page leaves every channel and the
// modified flag as they were before the wizard opened, Finish writes its page's result and closes
// with the result kept. Finish on the unassign page with every spike assigned, after Next refused
// ("All events have been assigned. Finish or Cancel"), finishes; a Next refused there and then
// Cancel puts the block back. The sheet's Finish appears left of Back, so Next does not move.
TEST_F(SpikeSorterWizardTest, EveryWayOutOfEveryPage)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording(true);
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    doc->GetEventChan(6)->AddEvent(std::make_unique<CEventSK>(100, 110, 0.0f, 0, 0));
    doc->SetEventChanDescription(2, "kept");
    doc->GetEventChan(2)->AddEvent(std::make_unique<CEventSK>(50, 51, 0.0f, 0, 0));
    doc->SetModifiedFlag(false);
    const cDocState before = StateOf(doc);

    enum EExit { kBackThenCancel, kFinish, kRefusedThenFinish, kRefusedThenCancel };
    struct Case {
        int page;
        EExit exit;
        float threshold;   // the templates' thresholds (1000: every spike fits a template)
    } cases[] = {
        {CFindShapes::kPcaPage, kBackThenCancel, 4.0f},
        {CFindShapes::kPcaPage, kFinish, 4.0f},
        {CFindShapes::kTemplatePage, kBackThenCancel, 4.0f},
        {CFindShapes::kTemplatePage, kFinish, 4.0f},
        {CFindShapes::kUnassignPage, kBackThenCancel, 4.0f},
        {CFindShapes::kUnassignPage, kRefusedThenFinish, 1000.0f},
        {CFindShapes::kUnassignPage, kRefusedThenCancel, 1000.0f},
        {CFindShapes::kAssignPage, kBackThenCancel, 4.0f},
        {CFindShapes::kAssignPage, kFinish, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << ", exit " << int(c.exit));
        int backTo = -1, refusedOn = -1, templates = 0, unassigned = -1;
        cDocState afterBack, beforeExit, firstBlock;
        bool nextStays = false, finishLeftOfBack = false;
        std::vector<QSize> minimumSizes;   // the wizard's least size on each page visited
        m_Host->answers.clear();
        m_Host->answers.push_back(IDYES);   // overwrite channels that hold events
        WhenShown<CFindShapes>([&](CFindShapes* w) {
            auto press = [w](QWizard::WizardButton b) { w->button(b)->click(); };
            auto cluster = [&] {
                QApplication::processEvents();
                const QRect next = w->button(QWizard::NextButton)->geometry();
                w->m_pPCA->m_pTarget->SetValue(3, false);
                w->m_pPCA->m_pCluster->click();
                QApplication::processEvents();
                nextStays = w->button(QWizard::NextButton)->geometry() == next;
                finishLeftOfBack = w->button(QWizard::CustomButton1)->isVisible() &&
                                   w->button(QWizard::CustomButton1)->geometry().right() <
                                       w->button(QWizard::BackButton)->geometry().left();
            };
            auto forward = [&] {
                switch (w->currentId()) {
                case CFindShapes::kSourcePage:
                    w->m_pSource->m_pRead->click();
                    w->m_pSource->m_pDestEdit->SetChan(1, false);
                    break;
                case CFindShapes::kPcaPage: cluster(); break;
                case CFindShapes::kTemplatePage: {
                    CFindShapesSelectTemplates* tp = w->m_pTemplates;
                    templates = int(w->m_State.m_Clusters.size());
                    for (int t = 1; t <= templates; ++t) {
                        tp->m_pClusterID->SetValue(t, false);
                        tp->OnClusterIDChanged(true);
                        tp->m_pThreshEdit->setText(QString::number(double(c.threshold)));
                        tp->OnThresholdEdited();
                    }
                    break;
                }
                case CFindShapes::kUnassignPage:
                    firstBlock = StateOf(doc);
                    // The proposed spike unassigned, so that the assign page has one to offer.
                    w->m_pUnassign->m_pUnassign->click();
                    break;
                default: break;
                }
                press(QWizard::NextButton);
            };
            while (w->currentId() != c.page) {
                minimumSizes.push_back(w->minimumSizeHint());
                const int was = w->currentId();
                forward();
                ASSERT_NE(w->currentId(), was) << m_Host->LastMessage();
            }
            if (c.page == CFindShapes::kPcaPage && c.exit == kFinish) cluster();
            minimumSizes.push_back(w->minimumSizeHint());
            if (c.page >= CFindShapes::kUnassignPage) {
                unassigned = w->m_pUnassign->Classifier().m_Unassigned;
                templates = int(w->m_State.m_Clusters.size());   // the acceptable ones, after the hand-over
            }
            beforeExit = StateOf(doc);
            switch (c.exit) {
            case kBackThenCancel:
                press(QWizard::BackButton);
                backTo = w->currentId();
                afterBack = StateOf(doc);
                press(QWizard::CancelButton);
                break;
            case kFinish:
                if (c.page == CFindShapes::kAssignPage)
                    press(QWizard::FinishButton);
                else
                    press(QWizard::CustomButton1);
                break;
            case kRefusedThenFinish:
            case kRefusedThenCancel:
                press(QWizard::NextButton);
                refusedOn = w->currentId();
                press(c.exit == kRefusedThenFinish ? QWizard::CustomButton1 : QWizard::CancelButton);
                break;
            }
            // Whatever was pressed, the wizard must be closed now.
            if (w->isVisible()) {
                ADD_FAILURE() << "the wizard stayed open";
                w->reject();
            }
        });
        item->trigger();
        const cDocState after = StateOf(doc);
        EXPECT_EQ(after.starts[6], before.starts[6]);   // above the block: never touched
        switch (c.exit) {
        case kBackThenCancel:
            EXPECT_EQ(backTo, c.page - 1);
            if (c.page == CFindShapes::kAssignPage)
                EXPECT_EQ(afterBack, firstBlock);   // the unassign page classified anew: its first block
            else
                EXPECT_EQ(afterBack, before);
            EXPECT_EQ(after, before);
            break;
        case kRefusedThenCancel:
            EXPECT_EQ(unassigned, 0);
            EXPECT_EQ(refusedOn, int(CFindShapes::kUnassignPage));
            EXPECT_EQ(m_Host->LastMessage(), "All events have been assigned. Finish or Cancel");
            EXPECT_EQ(after, before);
            break;
        case kFinish:
        case kRefusedThenFinish:
            EXPECT_TRUE(after.modified);
            if (c.page <= CFindShapes::kTemplatePage) {
                // One event per spike in the destination channel, the rest as before.
                EXPECT_EQ(after.starts[1].size(), 180u);
                EXPECT_EQ(after.descriptions[1],
                          c.page == CFindShapes::kPcaPage ? "SS-wiz: PCA" : before.descriptions[1]);
                EXPECT_EQ(after.starts[2], before.starts[2]);
            } else {
                // The sorted block: the unassigned channel and one per template.
                EXPECT_EQ(after.descriptions[1], "unassigned wavType");
                for (int t = 1; t <= templates; ++t)
                    EXPECT_EQ(after.descriptions[std::size_t(1 + t)], "wavType " + std::to_string(t));
                std::size_t sorted = 0;
                for (int ch = 1; ch <= 1 + templates; ++ch) sorted += after.starts[std::size_t(ch)].size();
                EXPECT_GE(sorted, 180u);
                if (c.exit == kRefusedThenFinish) {
                    EXPECT_EQ(unassigned, 0);
                    EXPECT_EQ(refusedOn, int(CFindShapes::kUnassignPage));
                    EXPECT_TRUE(after.starts[1].empty());
                    EXPECT_EQ(after.starts, beforeExit.starts);   // what the page wrote, kept
                }
            }
            break;
        }
        if (c.page == CFindShapes::kPcaPage && c.exit == kFinish) {
            EXPECT_TRUE(nextStays);
            EXPECT_TRUE(finishLeftOfBack);
        }
        if (c.page == CFindShapes::kAssignPage) {
            EXPECT_GT(unassigned, 0);
        }
        // Every page fits a 1,280 x 800 screen with room for the title bar and a panel.
        for (const QSize& m : minimumSizes) {
            EXPECT_LE(m.width(), 1260);
            EXPECT_LE(m.height(), 720);
        }
        // Back to the state before the wizard for the next case.
        for (int ch = 1; ch <= 5; ++ch) {
            doc->GetEventChan(ch)->Reset();
            doc->SetEventChanDescription(ch, before.descriptions[std::size_t(ch)]);
        }
        doc->GetEventChan(2)->AddEvent(std::make_unique<CEventSK>(50, 51, 0.0f, 0, 0));
        doc->SetModifiedFlag(false);
        ASSERT_EQ(StateOf(doc), before);
    }
}

// The pages' scopes show the spikes: after Read the scope's range holds every spike value and the
// spikes fill at least a twentieth of it, whatever range the view gives the trace (here its full
// input range of +/-1000); a gain or shift set with one page's buttons is the range of the next.
TEST_F(SpikeSorterWizardTest, ScopesShowTheSpikesAndKeepTheUsersRange)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    std::pair<float, float> read{0, 0}, spikes{0, 0}, source{0, 0}, pca{0, 0}, afterPca{0, 0}, templ{0, 0};
    auto range = [](const CScope* s) {
        return std::make_pair(s->GetAxesRanges().At(0, 0), s->GetAxesRanges().At(0, 1));
    };
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        CVertAxis* axis = w->View()->GetAxis(w->View()->GetTraceAxis(0));
        ASSERT_NE(axis, nullptr);
        axis->m_Max = 1000.0;
        axis->m_Min = -1000.0;
        CFindShapesChooseSource* src = w->m_pSource;
        src->m_pRead->click();
        read = range(src->m_pScope);
        spikes = {-1e30f, 1e30f};
        for (std::uint32_t i = 0; i < src->m_Spikes.GetNumRows(); ++i) {
            const std::valarray<float> r = src->m_Spikes.Row(i);
            spikes = {std::max(spikes.first, r.max()), std::min(spikes.second, r.min())};
        }
        src->m_TraceButtons[2]->click();   // gain +
        source = range(src->m_pScope);
        src->m_pDestEdit->SetChan(1, false);
        w->next();
        pca = range(w->m_pPCA->m_pScope);
        w->m_pPCA->m_TraceButtons[0]->click();   // up
        afterPca = range(w->m_pPCA->m_pScope);
        w->m_pPCA->m_pTarget->SetValue(3, false);
        w->m_pPCA->m_pCluster->click();
        w->next();
        templ = range(w->m_pTemplates->m_pScope);
        w->reject();
    });
    item->trigger();
    EXPECT_GE(read.first, spikes.first);
    EXPECT_LE(read.second, spikes.second);
    EXPECT_GE(spikes.first - spikes.second, 0.05f * (read.first - read.second));
    EXPECT_LT(source.first - source.second, read.first - read.second);   // more gain: a narrower range
    EXPECT_EQ(pca, source);
    EXPECT_NE(afterPca, pca);
    EXPECT_EQ(templ, afterPca);
}

// The PCA page's read-only display edits give the spike window's limits (its start and the time of
// its last column), and follow a new window; on a single motor unit of smr/motor_units.smr the
// automatic clustering finds one cluster: the page says what to change, and Next refuses with the
// page's message.
TEST_F(SpikeSorterWizardTest, PcaPageWindowEditsAndOneClusterHint)
{
    SKM_REQUIRE_FIXTURES();
    CDocument* opened = m_Shell.OpenDocumentFile(skmtest::FixturesDir() + "/smr/motor_units.smr");
    ASSERT_NE(opened, nullptr);
    QApplication::processEvents();
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    QString dispStart, dispSpan, analStart, analSpan, dispStart2, dispSpan2, hint, count;
    bool readOnly = false, hintShown = false;
    int page = -1;
    std::string refusal;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        CFindShapesChooseSource* src = w->m_pSource;
        src->m_pRead->click();   // the first WaveMark channel, 3 ms from -1.5 ms at 0.04 ms a sample
        w->next();
        CFindShapesPCA* pca = w->m_pPCA;
        dispStart = pca->m_pDispStartEdit->text();
        dispSpan = pca->m_pDispSpanEdit->text();
        analStart = pca->m_pStartEdit->text();
        analSpan = pca->m_pDurationEdit->text();
        readOnly = pca->m_pDispStartEdit->isReadOnly() && pca->m_pDispSpanEdit->isReadOnly();
        pca->m_pCluster->click();
        count = pca->m_pClusterCount->text();
        hint = pca->m_pClusterHint->text();
        hintShown = !pca->m_pClusterHint->isHidden();
        w->next();
        page = w->currentId();
        refusal = m_Host->LastMessage();
        // A window of 2 ms from -1 ms: the display edits follow.
        w->back();
        src->m_pPreTrigEdit->setText(QStringLiteral("-1"));
        src->m_pDurationEdit->setText(QStringLiteral("2"));
        emit src->m_pDurationEdit->KillFocus(0);
        w->next();
        dispStart2 = pca->m_pDispStartEdit->text();
        dispSpan2 = pca->m_pDispSpanEdit->text();
        w->reject();
    });
    item->trigger();
    // -1.5 ms is 37.5 samples: TimeToSample's nearest sample, -38 (-1.52 ms); 3 ms is 75 samples.
    EXPECT_EQ(dispStart, "-1.52");
    EXPECT_EQ(dispSpan, "3");
    EXPECT_TRUE(readOnly);
    // The middle third: 75 / 3 + 1 = 26 samples from column 25 (-38 + 25 = -13: -0.52 ms).
    EXPECT_EQ(analStart, "-0.52");
    EXPECT_EQ(analSpan, "1");
    EXPECT_EQ(count, "1");
    EXPECT_TRUE(hintShown);
    EXPECT_NE(hint.indexOf(QStringLiteral("Target cluster count")), -1) << hint.toStdString();
    EXPECT_EQ(page, int(CFindShapes::kPcaPage));
    EXPECT_EQ(refusal, "You have not got any clusters yet. Click Cluster.");
    EXPECT_EQ(dispStart2, "-1");
    EXPECT_EQ(dispSpan2, "2");
}

// The template page names the templates that are not acceptable and the threshold that would accept
// a mixed one; typing that threshold accepts it. With fewer than two acceptable templates Next is
// refused and the note says so.
TEST_F(SpikeSorterWizardTest, TemplatePageSaysWhatToChange)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    QString note, refusedNote, acceptedNote;
    std::string refusal;
    bool mixedBefore = false, mixedAfter = true;
    int page = -1;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        w->m_pSource->m_pRead->click();
        w->m_pSource->m_pDestEdit->SetChan(1, false);
        w->next();
        w->m_pPCA->m_pTarget->SetValue(3, false);
        w->m_pPCA->m_pCluster->click();
        w->next();
        CFindShapesSelectTemplates* tp = w->m_pTemplates;
        // Templates 1 and 2 at a threshold of 0.05: almost none of their spikes fit, both mixed.
        for (int t : {2, 1}) {
            tp->m_pClusterID->SetValue(t, false);
            tp->OnClusterIDChanged(true);
            tp->m_pThreshEdit->setText(QStringLiteral("0.05"));
            tp->OnThresholdEdited();
        }
        mixedBefore = w->m_State.m_Clusters[0].m_bMixedTmpl;
        note = tp->m_pMixedNote->text();
        w->next();
        page = w->currentId();
        refusal = m_Host->LastMessage();
        refusedNote = tp->m_pMixedNote->text();
        // The threshold the note gives for template 1, typed into its Thresh edit.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("template 1 is mixed: .*? a threshold \\(Thresh\\) of ([0-9.]+)"))
                .match(note);
        if (m.hasMatch()) {
            tp->m_pThreshEdit->setText(m.captured(1));
            tp->OnThresholdEdited();
        }
        mixedAfter = w->m_State.m_Clusters[0].m_bMixedTmpl;
        acceptedNote = tp->m_pMixedNote->text();
        w->reject();
    });
    item->trigger();
    EXPECT_TRUE(mixedBefore);
    EXPECT_NE(note.indexOf(QStringLiteral("template 1 is mixed")), -1) << note.toStdString();
    EXPECT_NE(note.indexOf(QStringLiteral("template 2 is mixed")), -1) << note.toStdString();
    EXPECT_EQ(page, int(CFindShapes::kTemplatePage));
    EXPECT_EQ(refusal, "You have fewer than 2 acceptable clusters, no point in looking at mixtures.");
    EXPECT_TRUE(refusedNote.startsWith(QStringLiteral("Next needs at least 2 acceptable templates (1 now)")))
        << refusedNote.toStdString();
    EXPECT_FALSE(mixedAfter);
    EXPECT_EQ(acceptedNote.indexOf(QStringLiteral("template 1 ")), -1) << acceptedNote.toStdString();
}

// The source page shows how many events its source and destination channels hold, and follows a
// change of either channel.
TEST_F(SpikeSorterWizardTest, SourcePageShowsTheEventCounts)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording();
    ASSERT_NE(doc, nullptr);
    doc->GetEventChan(2)->AddEvent(std::make_unique<CEventSK>(100, 101, 0.0f, 0, 0));
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    QString source, dest, destAfter;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        CFindShapesChooseSource* src = w->m_pSource;
        auto* sourceCount = src->findChild<QLineEdit*>(QStringLiteral("sourceCount"));
        auto* destCount = src->findChild<QLineEdit*>(QStringLiteral("destCount"));
        if (sourceCount) source = sourceCount->text();
        if (destCount) dest = destCount->text();
        src->m_pDestEdit->SetChan(2, true);
        QApplication::processEvents();
        if (destCount) destAfter = destCount->text();
        w->reject();
    });
    item->trigger();
    EXPECT_EQ(source, QStringLiteral("180"));
    EXPECT_EQ(dest, QStringLiteral("0"));
    EXPECT_EQ(destAfter, QStringLiteral("1"));
}

// Each page's instruction line is shown whole (the label as tall as its wrapped text), inside the
// wizard and left of its buttons.
TEST_F(SpikeSorterWizardTest, EveryPageInstructionFitsItsLine)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording(true);
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    std::vector<std::string> cut;
    int pages = 0;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        auto check = [&] {
            ++pages;
            QLabel* line = nullptr;
            for (QLabel* l : w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (l->text() == w->Instruction() && l->isVisible()) line = l;
            if (!line) {
                cut.push_back("page " + std::to_string(w->currentId()) + ": no instruction line");
                return;
            }
            int buttonsLeft = w->width();
            for (QWizard::WizardButton b : {QWizard::CustomButton1, QWizard::BackButton, QWizard::NextButton,
                                            QWizard::FinishButton, QWizard::CancelButton})
                if (QAbstractButton* button = w->button(b); button && button->isVisible())
                    buttonsLeft = std::min(buttonsLeft, button->mapTo(w, QPoint(0, 0)).x());
            const QRect r = line->geometry();
            if (r.height() < line->heightForWidth(r.width()) || r.top() < 0 || r.bottom() >= w->height() ||
                r.right() >= buttonsLeft)
                cut.push_back("page " + std::to_string(w->currentId()) + ": '" + line->text().toStdString() + "' in " +
                              std::to_string(r.width()) + " x " + std::to_string(r.height()) + " needs height " +
                              std::to_string(line->heightForWidth(r.width())));
        };
        QApplication::processEvents();
        w->m_pSource->m_pRead->click();
        w->m_pSource->m_pDestEdit->SetChan(1, false);
        check();
        w->next();
        w->m_pPCA->m_pTarget->SetValue(4, false);
        w->m_pPCA->m_pCluster->click();
        check();
        w->next();
        QApplication::processEvents();
        check();
        CFindShapesSelectTemplates* tp = w->m_pTemplates;
        for (int t = 1; t <= int(w->m_State.m_Clusters.size()); ++t) {
            tp->m_pClusterID->SetValue(t, false);
            tp->OnClusterIDChanged(true);
            tp->m_pThreshEdit->setText(QStringLiteral("4.0"));
            tp->OnThresholdEdited();
        }
        w->next();
        QApplication::processEvents();
        check();
        if (w->m_pUnassign->Classifier().m_Unassigned > 0) {
            w->next();
            QApplication::processEvents();
            check();
        }
        w->reject();
    });
    item->trigger();
    EXPECT_EQ(pages, 5);
    EXPECT_TRUE(cut.empty()) << cut.front();
}

// The assign page's trendline settings: defaults, a change of the confidence limits kept in the
// template's record, the smoothing with its half-window lowered to what the template's frequency
// points allow (and shown), and "Zoom" refusing a rectangle without points.
TEST_F(SpikeSorterWizardTest, AssignPageTrendlineAndZoomControls)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording(true);
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    bool reached = false;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        ToUnassignPage(w, 4);
        if (w->currentId() != CFindShapes::kUnassignPage || w->m_pUnassign->Classifier().m_Unassigned == 0)
            return w->reject();
        w->next();
        CFindShapesAssign* ap = w->m_pAssign;
        reached = w->currentId() == CFindShapes::kAssignPage;
        const char* names[] = {"half-window", "robust iter 0=non-robust", "fit outlier thresh",
                               "confidence limits (*MAD)", "degree"};
        const int defaults[] = {30, 2, 6, 3, 2};
        CIntEdit* edits[5] = {};
        for (int k = 0; k < 5; ++k) {
            edits[k] = qobject_cast<CIntEdit*>(ControlBeside(ap, QString::fromLatin1(names[k])));
            if (!edits[k])
                ADD_FAILURE() << "no edit " << names[k];
            else
                EXPECT_EQ(edits[k]->GetValue(), defaults[k]) << names[k];
        }
        QRadioButton *polynomial = nullptr, *smooth = nullptr;
        for (QRadioButton* r : ap->findChildren<QRadioButton*>()) {
            if (r->text() == QStringLiteral("polynomial")) polynomial = r;
            if (r->text() == QStringLiteral("smooth")) smooth = r;
        }
        QPushButton* zoom = nullptr;
        for (QPushButton* b : ap->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Zoom")) zoom = b;
        if (!polynomial || !smooth || !zoom || std::count(edits, edits + 5, nullptr) > 0) {
            ADD_FAILURE() << "controls missing: " << !polynomial << !smooth << !zoom;
            return w->reject();
        }
        EXPECT_TRUE(polynomial->isChecked());
        const int t = ap->m_Current;
        const cTemplateTrend& tr = ap->m_pAssigner->m_Trends[std::size_t(t)];
        edits[3]->SetValue(5, true);
        Pump();
        EXPECT_EQ(tr.band, 5);
        const std::vector<double> polyTrend = tr.trend;
        smooth->click();
        Pump();
        EXPECT_EQ(tr.type, 1);
        // Frequency points of the template: one fewer than its spikes; 2h + 1 below them.
        const int m = int(w->m_State.m_Matches[std::size_t(t)].size()) - 1;
        if (2 * 30 + 1 >= m && m / 2 - 1 >= 2) {
            EXPECT_EQ(tr.halfWindow, m / 2 - 1);
            EXPECT_EQ(edits[0]->GetValue(), m / 2 - 1);
        }
        EXPECT_EQ(int(tr.trend.size()), m);
        EXPECT_NE(tr.trend, polyTrend);
        // "Zoom" round a corner of the plot above every point.
        CXYGraph* g = ap->m_pGraph;
        const CRect plot = g->GetPlotRect();
        ScriptMouse(g, {{SMouseStep::press, plot.left + 2, plot.top + 2},
                        {SMouseStep::move, plot.left + 12, plot.top + 2},
                        {SMouseStep::move, plot.left + 12, plot.top + 8},
                        {SMouseStep::release, plot.left + 12, plot.top + 8}});
        zoom->click();
        EXPECT_EQ(m_Host->LastMessage(), "No data points selected.");
        w->reject();
    });
    item->trigger();
    EXPECT_TRUE(reached);
}

// The number of spikes to process: leaving its box unchanged keeps the spikes read; a number above the
// channel's events shows as that count and drops them.
TEST_F(SpikeSorterWizardTest, SpikeCountBoxKeepsTheSpikesUnlessChanged)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    std::uint32_t kept = 0, dropped = 1;
    QString shown;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        CFindShapesChooseSource* src = w->m_pSource;
        src->m_pRead->click();
        emit src->m_pCountEdit->KillFocus(0);
        kept = src->m_Spikes.GetNumRows();
        src->m_pCountEdit->setText(QStringLiteral("500"));
        emit src->m_pCountEdit->KillFocus(0);
        shown = src->m_pCountEdit->text();
        dropped = src->m_Spikes.GetNumRows();
        w->reject();
    });
    item->trigger();
    EXPECT_EQ(kept, 180u);
    EXPECT_EQ(shown, QStringLiteral("180"));
    EXPECT_EQ(dropped, 0u);
}

// The template page's threshold box has arrows stepping by 1 within 0 to 1,000,000; a mixture library
// build cancelled on Next says so and goes back to the PCA page.
TEST_F(SpikeSorterWizardTest, ThresholdArrowsAndACancelledLibraryBuild)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording();
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    float before = 0.0f, after = 0.0f;
    int page = -1;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        w->m_pSource->m_pRead->click();
        w->m_pSource->m_pDestEdit->SetChan(1, false);
        w->next();
        w->m_pPCA->m_pTarget->SetValue(3, false);
        w->m_pPCA->m_pCluster->click();
        w->next();
        CFindShapesSelectTemplates* tp = w->m_pTemplates;
        before = w->m_State.m_Clusters[0].m_fErrThresh;
        ExpectSpinPropertiesStepIt(BoxBesideLabel(tp, QStringLiteral("Thresh")), 1.0, 0.0, 1000000.0, "1");
        after = w->m_State.m_Clusters[0].m_fErrThresh;
        m_Host->cancelAtText = "Library 1 of 3.";
        ThresholdsOf4ThenNext(w);
        m_Host->cancelAtText.clear();
        page = w->currentId();
        w->reject();
    });
    item->trigger();
    EXPECT_NEAR(after, before + 1.0f, 1e-5f);
    EXPECT_EQ(m_Host->LastMessage(), "User cancelled.");
    EXPECT_EQ(page, int(CFindShapes::kPcaPage));
}

// A maximum frequency the unassign page refuses gives way to the value last taken: "Restart" keeps
// the classification shown, and entering the page again classifies and writes the spikes with it.
TEST_F(SpikeSorterWizardTest, UnassignPageRefusedMaxFreqKeepsTheValueInForce)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording(true);
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    struct Seen {
        std::size_t messages = 0;
        QString shown;
        int unassigned = -1, written = 0;
    };
    auto written = [&] {
        int n = 0;
        for (int c = 1; c <= 4; ++c) n += doc->GetNumEvents(c);
        return n;
    };
    Seen at20, restartNan, enteredAbc, restart20;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        ToUnassignPage(w, 4);
        CFindShapesUnassign* up = w->m_pUnassign;
        auto restartWith = [&](const char* maxFreq) {
            up->m_pMaxFreq->setText(QString::fromLatin1(maxFreq));
            up->m_pRestart->click();
        };
        auto look = [&] {
            return Seen{m_Host->messages.size(), up->m_pMaxFreq->text(), up->Classifier().m_Unassigned, written()};
        };
        // 20 Hz: far below the units' rates, so many spikes are taken out of their templates.
        restartWith("20");
        at20 = look();
        restartWith("nan");
        restartNan = look();
        up->m_pMaxFreq->setText(QStringLiteral("abc"));
        w->back();
        w->next();
        enteredAbc = look();
        // (the template page hands on its result anew, so the reference is taken after the return)
        restartWith("20");
        restart20 = look();
        w->reject();
    });
    item->trigger();
    EXPECT_EQ(m_Host->LastMessage(), "Please enter a number between 0.01 and 99999.");
    EXPECT_EQ(restartNan.messages, at20.messages + 1);
    EXPECT_EQ(enteredAbc.messages, at20.messages + 2);
    EXPECT_EQ(restartNan.shown, QStringLiteral("20"));
    EXPECT_EQ(enteredAbc.shown, QStringLiteral("20"));
    EXPECT_EQ(restartNan.unassigned, at20.unassigned);
    EXPECT_EQ(restartNan.written, at20.written);
    EXPECT_EQ(enteredAbc.unassigned, restart20.unassigned);
    EXPECT_EQ(enteredAbc.written, restart20.written);
    EXPECT_GT(restart20.unassigned, 0);
    EXPECT_GT(restart20.written, 0);
}

// After each "Unassign" the page proposes the next most suspicious spike and selects it (shown, with
// "Unassign" enabled), also when the proposal has the spike number the edit already shows.
TEST_F(SpikeSorterWizardTest, EachUnassignSelectsTheNextProposal)
{
    SKM_REQUIRE_FIXTURES();
    CDataDoc* doc = MakeRecording(true);
    ASSERT_NE(doc, nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    int sameNumber = 0, notSelected = -1;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        ToUnassignPage(w, 4);
        CFindShapesUnassign* up = w->m_pUnassign;
        for (int k = 0; k < 20 && notSelected < 0 && up->m_pUnassign->isEnabled(); ++k) {
            const int before = up->m_pSpikeID->GetValue();
            up->m_pUnassign->click();
            const int now = up->m_pSpikeID->GetValue();
            sameNumber += now == before;
            if (now > 0 && (up->m_EvInClustID != now - 1 || !up->m_pUnassign->isEnabled())) notSelected = k;
        }
        w->reject();
    });
    item->trigger();
    EXPECT_EQ(notSelected, -1);
    EXPECT_GT(sameNumber, 0);
}

// The unassign page's trendline: its upper limit (the median absolute residual times "confidence
// limits") can lie above every frequency point; the graph's y range still shows it, after the
// trendline is switched on and after "Fit".
TEST_F(SpikeSorterWizardTest, TrendlineLimitsStayOnTheFrequencyGraph)
{
    SKM_REQUIRE_FIXTURES();
    ASSERT_NE(MakeRecording(true), nullptr);
    QAction* item = Item();
    ASSERT_NE(item, nullptr);
    double highestPoint = 0.0, upperLimit = 0.0, yMaxOn = 0.0, yMaxFit = 0.0;
    WhenShown<CFindShapes>([&](CFindShapes* w) {
        ToUnassignPage(w, 4);
        ASSERT_EQ(w->currentId(), int(CFindShapes::kUnassignPage));
        CFindShapesUnassign* up = w->m_pUnassign;
        up->m_pTmplID->SetValue(1, true);
        up->m_pTrendline->click();
        CXYGraph* g = up->m_pGraph;
        const int n = int(up->m_Freq.freqs.size());
        ASSERT_GE(g->GetNumSeries(), 4);   // points, trend, upper and lower limits
        for (int i = 0; i < n; ++i) {
            highestPoint = std::max(highestPoint, up->m_Freq.freqs[std::size_t(i)]);
            upperLimit = std::max(upperLimit, g->GetPointY(2, i));
        }
        yMaxOn = g->GetYMax();
        up->m_pFit->click();
        yMaxFit = g->GetYMax();
        w->reject();
    });
    item->trigger();
    ASSERT_GT(upperLimit, 150.0) << "the recording no longer puts the limit above the points' range";
    ASSERT_LT(highestPoint, 150.0);
    EXPECT_GE(yMaxOn, upperLimit);
    EXPECT_GE(yMaxFit, upperLimit);
}

}   // namespace
