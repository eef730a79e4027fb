// The event operations of point processes, frequency filter, bursts and latency groups through their
// menu items on a native recording: a spike train with three bursts in channel a and enclosing events
// in channel b.
#include "support/ShellFixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <fstream>

#include "app/MainFrame.h"
#include "app/MainFrameActions.h"
#include "commands/CommandIds.h"
#include "doc/DataDoc.h"
#include "doc/EventMeasures.h"
#include "events/analysis/DetectEventLatencyPhaseGroups.h"
#include "events/analysis/EventBurstDetect.h"
#include "events/edit/EventFreqFilter.h"
#include "events/edit/EventInsertRandomPointProcess.h"
#include "events/edit/EventPartition.h"
#include "events/edit/EventPointProcessSettings.h"
#include "events/edit/EventShuffleResample.h"
#include "events/edit/EventValueFilter.h"
#include "events/edit/MakePointProcess.h"
#include "events/edit/PCANipals.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "numerics/Random.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "support/KitTestSupport.h"

namespace {

// 2 s at 0.1 ms. Channel a: single spikes at 50 + 100 k ms and bursts of six spikes 1 ms apart at
// 300, 900 and 1500 ms; channel b: [295, 310), [600, 620) and [895, 910) ms; channel c: six events of
// 20 samples. The trace is a sawtooth of period 7 samples.
void WriteTrainRecording(const std::string& path)
{
    class CTrainDoc : public CDataDoc {
    public:
        CTrainDoc()
        {
            SetNumTraces(1);
            SetSampleInterval(0.1);
            SetNumSamples(20000);
            SetTraceMax(0, 1.0);
            SetTraceMin(0, -1.0);
            SetTraceFlag(0, 1);
        }
        void FillCacheBlock() override
        {
            cBlockRange r;
            if (!BeginCacheBlock(r)) return;
            for (int k = 0; k < r.count; ++k) CacheRow(0)[k] = float((r.start + k) % 7) / 7.0f;
            EndCacheBlock();
        }
    } doc;
    for (int k = 0; k < 20; ++k) doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(500 + 1000 * k, 501 + 1000 * k, 0.0f, 0, 0));
    for (int b : {3000, 9000, 15000})
        for (int i = 0; i < 6; ++i) doc.EventChans().AddEvent(0, std::make_unique<CEventSK>(b + 10 * i, b + 10 * i + 1, 0.0f, 0, 0));
    for (auto [s, e] : {std::pair{2950, 3100}, std::pair{6000, 6200}, std::pair{8950, 9100}})
        doc.EventChans().AddEvent(1, std::make_unique<CEventSK>(s, e, 0.0f, 0, 0));
    for (int k = 0; k < 6; ++k) doc.EventChans().AddEvent(2, std::make_unique<CEventSK>(100 + 403 * k, 120 + 403 * k, 0.0f, 0, 0));
    for (int c : {0, 1, 2}) doc.GetEventChan(c)->SetParentTrace(0);
    CAtomicFile file(path);
    CArchive ar(file, CArchive::store);
    doc.WriteFloatHeader(ar);
    doc.WriteAllTraceSamples(ar);
    doc.WriteFloatTailAll(ar);
    ar.Close();
    file.Commit();
}

using CTable = std::vector<std::pair<int, int>>;
CTable Events(const CDataDoc& doc, int chan)
{
    CTable t;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i) t.emplace_back(doc.GetEventStart(chan, i), doc.GetEventEnd(chan, i));
    return t;
}

class EventOpsCommandsTest : public ShellTest {
protected:
    EventOpsCommandsTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "train.skmr-dat").string();
        WriteTrainRecording(path);
        CDocument* d = m_Shell.OpenDocumentFile(path);
        ASSERT_NE(d, nullptr);
        m_Doc = d->AsDataDoc();
        ASSERT_NE(m_Doc, nullptr);
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    }
    // The enabled item with text in the menu at path, or null.
    QAction* Item(const QString& path, const QString& text)
    {
        QMenu* menu = m_Shell.MainFrame()->Actions().FindSubMenu(path);
        m_Shell.Commands().UpdateAll();
        if (menu)
            for (QAction* a : menu->actions())
                if (MenuText(a->text()) == text && a->isEnabled()) return a;
        return nullptr;
    }
    // Triggers the item; fill runs on the modal dialog of type D, which is then accepted.
    template <typename D> bool RunModal(const QString& path, const QString& text, std::function<void(D&)> fill)
    {
        QAction* a = Item(path, text);
        if (!a) return false;
        bool seen = false;
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<D*>(w);
            seen = dlg != nullptr;
            if (!dlg) return static_cast<QDialog*>(w)->reject();
            fill(*dlg);
            dlg->m_pOkButton->click();
            if (dlg->isVisible()) dlg->reject();
        });
        a->trigger();
        return seen;
    }
    // Triggers the item and returns the modeless window it opened in slot.
    template <typename D> D* OpenWindow(const QString& path, const QString& text, EOwnedWnd slot)
    {
        QAction* a = Item(path, text);
        if (!a) return nullptr;
        a->trigger();
        return qobject_cast<D*>(m_Shell.Commands().Host().OwnedWindow(slot));
    }
    CDataDoc* m_Doc = nullptr;
};

TEST_F(EventOpsCommandsTest, PointProcessesAndShuffle)
{
    const QString timing = QStringLiteral("Event edit/Timing");
    ASSERT_TRUE(RunModal(timing, QStringLiteral("Make point process"), std::function<void(CMakePointProcess&)>([](CMakePointProcess& d) {
                             d.m_pSourceEdit->SetChan(1, true);
                             Pump();
                             d.m_pPosition[0]->click();
                             d.m_pFractionEdit->setText(QStringLiteral("0.5"));
                             d.m_pDestEdit->SetChan(4, false);
                         })));
    EXPECT_EQ(Events(*m_Doc, 4), (CTable{{3025, 3026}, {6100, 6101}, {9025, 9026}}));

    ASSERT_TRUE(RunModal(QStringLiteral("Event edit/Insert"), QStringLiteral("Regular/random point process"),
                         std::function<void(CEventInsertRandomPointProcess&)>([](CEventInsertRandomPointProcess& d) {
                             // Window, first event and distribution each show their stored choice
                             // (the three share one parent).
                             const auto& s = d.Settings();
                             for (int i = 0; i < 4; ++i) EXPECT_EQ(d.m_pWindow[i]->isChecked(), i == s.m_Window) << i;
                             for (int i = 0; i < 3; ++i) EXPECT_EQ(d.m_pFirst[i]->isChecked(), i == s.m_FirstRule) << i;
                             for (int i = 0; i < 5; ++i)
                                 EXPECT_EQ(d.m_pDistribution[i]->isChecked(), i == s.m_Distribution) << i;
                             d.m_pDistribution[4]->click();
                             d.m_pWindow[3]->click();
                             d.m_pCountEdit->setText(QStringLiteral("3"));
                             d.m_pMeanEdit->setText(QStringLiteral("100"));
                             d.m_pStartTimeEdit->setText(QStringLiteral("0"));
                             d.m_pDestEdit->SetChan(5, false);
                         })));
    EXPECT_EQ(Events(*m_Doc, 5), (CTable{{0, 1}, {1000, 1001}, {2000, 2001}}));
    EXPECT_NE(m_Doc->GetHistoryText().find("Regular, interval = 100.000000"), std::string::npos);

    ASSERT_TRUE(RunModal(timing, QStringLiteral("Random shuffle/resample intervals"),
                         std::function<void(CEventShuffleResample&)>([](CEventShuffleResample& d) {
                             d.m_pSourceEdit->SetChan(0, true);
                             Pump();
                             d.m_pType[0]->click();
                             d.m_pDestEdit->SetChan(6, false);
                         })));
    EXPECT_EQ(m_Doc->GetNumEvents(6), m_Doc->GetNumEvents(0));
    EXPECT_NE(Events(*m_Doc, 6), Events(*m_Doc, 0));
}

// Resampling draws the intervals with replacement, so their sum may pass the end of the recording:
// the events stay inside it (20,000 samples), in order and with their durations.
TEST_F(EventOpsCommandsTest, ResampledIntervalsKeepEveryEventInsideTheRecording)
{
    numerics::g_RandomEngine.seed(7);
    const CTable source = Events(*m_Doc, 0);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(RunModal(QStringLiteral("Event edit/Timing"), QStringLiteral("Random shuffle/resample intervals"),
                             std::function<void(CEventShuffleResample&)>([](CEventShuffleResample& d) {
                                 d.m_pSourceEdit->SetChan(0, true);
                                 Pump();
                                 d.m_pType[1]->click();
                                 d.m_pDestEdit->SetChan(6, false);
                             })));
        const CTable made = Events(*m_Doc, 6);
        ASSERT_EQ(made.size(), source.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_GE(made[i].first, 0) << i;
            EXPECT_LE(made[i].second, 20000) << i;
            EXPECT_EQ(made[i].second - made[i].first, source[i].second - source[i].first) << i;
            if (i > 0) {
                EXPECT_GE(made[i].first, made[i - 1].first) << i;
            }
        }
    }
}

TEST_F(EventOpsCommandsTest, FreqFilterBurstsAndLatencyWindows)
{
    auto* freq = OpenWindow<CEventFreqFilter>(QStringLiteral("Event edit/Filter"), QStringLiteral("Freq filter"), kEventFreqFilter);
    ASSERT_NE(freq, nullptr);
    freq->m_pSourceEdit->SetChan(1, true);
    freq->m_pSecondEdit->SetChan(0, true);
    freq->m_pDestEdit->SetChan(7, false);
    freq->m_pApplyButton->click();
    EXPECT_EQ(Events(*m_Doc, 7), (CTable{{2950, 3100}, {8950, 9100}}));
    freq->m_pCancelButton->click();
    Pump();

    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    auto* burst = OpenWindow<CEventBurstDetect>(QStringLiteral("Event edit"), QStringLiteral("Burst detect"), kEventBurstDetect);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(Item(QStringLiteral("Event edit"), QStringLiteral("Burst detect")), nullptr);   // one window open
    burst->m_pSourceEdit->SetChan(0, true);
    burst->m_pDestEdit->SetChan(8, false);
    burst->m_pRegion[0]->click();
    burst->m_pMethod[0]->click();
    burst->m_pMaxInBurstEdit->setText(QStringLiteral("5"));
    burst->m_pApplyButton->click();
    EXPECT_EQ(Events(*m_Doc, 8), (CTable{{3000, 3051}, {9000, 9051}, {15000, 15051}}));
    EXPECT_EQ(m_Doc->GetEventChan(8)->GetType(), 5);
    burst->m_pMethod[1]->click();   // rank surprise; each burst's five intervals give RS 2.02
    burst->m_pSurpriseEdit->setText(QStringLiteral("1"));
    burst->m_pApplyButton->click();
    EXPECT_EQ(m_Doc->GetEventChan(8)->GetType(), 6);
    EXPECT_EQ(m_Doc->GetNumEvents(8), 3);
    burst->m_pCancelButton->click();
    Pump();

    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    auto* lat = OpenWindow<CDetectEventLatencyPhaseGroups>(QStringLiteral("Event edit"), QStringLiteral("Latency/phase detect"),
                                                           kDetectEventLatencyPhaseGroups);
    ASSERT_NE(lat, nullptr);
    lat->m_pSourceEdit->SetChan(0, true);
    lat->m_pSecondEdit->SetChan(1, true);
    lat->m_pDestEdit->SetChan(9, false);
    lat->m_pType[0]->click();
    lat->m_pLatencyEdit->setText(QStringLiteral("5"));
    lat->m_pLatencySlopEdit->setText(QStringLiteral("1"));
    lat->m_pApplyButton->click();
    EXPECT_EQ(Events(*m_Doc, 9), (CTable{{2950, 3100}, {8950, 9100}}));
    EXPECT_TRUE(lat->IsApplied());
    lat->m_pOkButton->click();   // applied already: closes without applying again
    Pump();
    EXPECT_EQ(m_Shell.Commands().Host().OwnedWindow(kDetectEventLatencyPhaseGroups), nullptr);
}

// Intervals typed far beyond the recording (1e10 ms is more samples than an int holds) act as the
// longest possible limits: every interval is short enough to be in a burst and every gap short
// enough to merge; a latency slop that wide lets each base event take its nearest event.
TEST_F(EventOpsCommandsTest, IntervalsBeyondTheRecordingActAsNoLimit)
{
    auto* burst =
        OpenWindow<CEventBurstDetect>(QStringLiteral("Event edit"), QStringLiteral("Burst detect"), kEventBurstDetect);
    ASSERT_NE(burst, nullptr);
    burst->m_pSourceEdit->SetChan(0, true);
    burst->m_pDestEdit->SetChan(8, false);
    burst->m_pRegion[0]->click();
    burst->m_pMethod[2]->click();   // manual
    burst->m_pMaxInBurstEdit->setText(QStringLiteral("1e10"));
    burst->m_pMaxContinuingEdit->setText(QStringLiteral("1e10"));
    burst->m_pApplyButton->click();
    EXPECT_EQ(Events(*m_Doc, 8), (CTable{{500, 19501}}));   // the first event's start to the last one's end
    burst->m_pMaxInBurstEdit->setText(QStringLiteral("5"));
    burst->m_pMaxContinuingEdit->setText(QStringLiteral("5"));
    burst->m_pMinInterBurstEdit->setText(QStringLiteral("1e10"));
    burst->m_pApplyButton->click();
    EXPECT_EQ(Events(*m_Doc, 8), (CTable{{3000, 15051}}));   // the three bursts merged
    burst->m_pMethod[0]->click();                            // Poisson: one run over the whole train
    burst->m_pMaxInBurstEdit->setText(QStringLiteral("1e10"));
    burst->m_pMinInterBurstEdit->setText(QStringLiteral("0"));
    burst->m_pApplyButton->click();
    // Python (scipy.stats.poisson.sf, every sub-run scored, greedy choice): the three bursts, each
    // P = 6.7253e-08 at the train's rate of 37 events in 19,000 samples.
    EXPECT_EQ(Events(*m_Doc, 8), (CTable{{3000, 3051}, {9000, 9051}, {15000, 15051}}));
    EXPECT_NEAR(m_Doc->GetEvent(8, 0)->GetValue(), 7.1723f, 1e-3f);
    burst->m_pCancelButton->click();
    Pump();

    ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
    auto* lat = OpenWindow<CDetectEventLatencyPhaseGroups>(
        QStringLiteral("Event edit"), QStringLiteral("Latency/phase detect"), kDetectEventLatencyPhaseGroups);
    ASSERT_NE(lat, nullptr);
    lat->m_pSourceEdit->SetChan(0, true);
    lat->m_pSecondEdit->SetChan(1, true);
    lat->m_pDestEdit->SetChan(9, false);
    lat->m_pType[0]->click();
    lat->m_pLatencyEdit->setText(QStringLiteral("0"));
    lat->m_pLatencySlopEdit->setText(QStringLiteral("1e10"));
    lat->m_pApplyButton->click();
    // Nearest starts: 3000 to 2950; 5500 and 6500 equally far from 6000 (the later taken); 9000 to 8950.
    EXPECT_EQ(Events(*m_Doc, 9), (CTable{{2950, 3100}, {6000, 6501}, {8950, 9100}}));
    lat->m_pCancelButton->click();
    Pump();
}

TEST_F(EventOpsCommandsTest, PrincipalComponentWeightsAskForTheAnalysis)
{
    // The value filter on "PC1 wt" of a channel without weights opens the analysis dialog first.
    auto* filter = OpenWindow<CEventValueFilter>(QStringLiteral("Event edit/Filter"), QStringLiteral("Value filter"),
                                                 kEventValueFilter);
    ASSERT_NE(filter, nullptr);
    filter->m_pSourceEdit->SetChan(2, true);
    Pump();
    filter->m_pMeasureCombo->SelectParam(39, GetEvParamName);
    filter->m_pDestEdit->SetChan(12, false);
    bool asked = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CPCANipals*>(w);
        asked = dlg != nullptr;
        if (!dlg) return static_cast<QDialog*>(w)->reject();
        EXPECT_EQ(dlg->m_pTraceEdit->text(), QStringLiteral("1"));
        dlg->m_pToleranceEdit->setText(QStringLiteral("1e-9"));
        dlg->m_pOkButton->click();
        if (dlg->isVisible()) dlg->reject();
    });
    filter->m_pApplyButton->click();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(m_Doc->GetEventChan(2)->HasExtraValues());
    // Six waveforms of a period-7 sawtooth at starts 403 k (phase 4 k mod 7): the first component
    // separates them, so the weights are not all equal.
    std::vector<float> w;
    for (int i = 0; i < 6; ++i) w.push_back(m_Doc->GetEventChan(2)->GetExtraValue(i, 0));
    EXPECT_NE(*std::min_element(w.begin(), w.end()), *std::max_element(w.begin(), w.end()));
    filter->m_pCancelButton->click();
    Pump();
}

TEST_F(EventOpsCommandsTest, PartitionFileSplitsAChannel)
{
    // Header lines, then 2, 1, 2 for channel b's three events: channels a-c hold events, so the
    // partitions go to channels 4 and 5 (counted from 1), with b's parent trace.
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "parts.txt").string();
    std::ofstream(path) << "Partitions\nand events\n2\n1\n2\n";
    m_Host->fileChoices.push_back({path});
    QAction* item = Item(QStringLiteral("Event edit"), QStringLiteral("Import partition file"));
    ASSERT_NE(item, nullptr);
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CEventPartition*>(w);
        seen = dlg != nullptr;
        if (!dlg) return static_cast<QDialog*>(w)->reject();
        EXPECT_EQ(dlg->m_NumPartitionChans, 2);
        EXPECT_EQ(dlg->m_FirstChan, 3);
        dlg->SourceEdit()->SetChan(1, true);
        dlg->accept();
    });
    item->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(Events(*m_Doc, 3), (CTable{{6000, 6200}}));
    EXPECT_EQ(Events(*m_Doc, 4), (CTable{{2950, 3100}, {8950, 9100}}));
    EXPECT_EQ(m_Doc->GetEventChanParentTrace(4), 0);
}

}   // namespace
