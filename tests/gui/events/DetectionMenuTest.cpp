// Threshold, activity-level, peak-to-peak spike and outlier detection through their menu items on a
// native recording of two traces (20,000 samples at 0.1 ms): trace 0 is 0 with pulses of 2 at
// [1000, 1010) and [5000, 5020) and a swing of -3 at [8000, 8005); trace 1 a sawtooth of period 7.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/MainFrame.h"
#include "commands/CommandTable.h"
#include "core/transforms/TransformTestUtil.h"
#include "doc/EventChan.h"
#include "events/detect/ActivityDetection.h"
#include "events/detect/EventActivity.h"
#include "events/detect/EventHillAnalysis.h"
#include "events/detect/EventOsc.h"
#include "events/detect/EventOutlierDetect.h"
#include "events/detect/EventThreshold.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/detect/HillDetection.h"
#include "events/detect/OutlierDetection.h"
#include "events/detect/PatternRecognition.h"
#include "events/detect/PatternRecognitionSettings.h"
#include "events/detect/RhythmDataDetection.h"
#include "events/detect/SpikeDetectPk2Pk.h"
#include "events/detect/SpikeDetectThresh.h"
#include "events/detect/SpikePk2PkDetection.h"
#include "graphs/ChartWnd.h"
#include "kit/DataExchange.h"
#include "kit/EditEnter.h"
#include "kit/EventChanEdit.h"
#include "kit/TraceEdit.h"
#include "support/KitTestSupport.h"
#include "support/ShellFixture.h"
#include "view/Skelmora.h"

namespace {

using CDetTable = std::vector<std::pair<int, int>>;
CDetTable DetectedEvents(const CDataDoc& doc, int chan)
{
    CDetTable t;
    for (int i = 0; i < doc.GetNumEvents(chan); ++i)
        t.emplace_back(doc.GetEventStart(chan, i), doc.GetEventEnd(chan, i));
    return t;
}

// One exclusive choice of a dialog: its radios in index order and the index its settings hold.
struct SChoice {
    const char* name;
    std::vector<QRadioButton*> radios;
    int stored;
};
template <std::size_t N>
SChoice Choice(const char* name, QRadioButton* (&radios)[N], int stored)
{
    return {name, std::vector<QRadioButton*>(radios, radios + N), stored};
}

// Each choice shows its stored value, and only that.
void ExpectChoicesShown(const char* dialog, const std::vector<SChoice>& choices)
{
    for (const SChoice& c : choices)
        for (std::size_t i = 0; i < c.radios.size(); ++i)
            EXPECT_EQ(c.radios[i]->isChecked(), int(i) == c.stored)
                << dialog << ": " << c.name << " radio " << i << " (stored " << c.stored << ")";
}

float DetectSample(int t, int i)
{
    if (t == 1) return float(i % 7) / 7.0f;
    if ((i >= 1000 && i < 1010) || (i >= 5000 && i < 5020)) return 2.0f;
    return i >= 8000 && i < 8005 ? -3.0f : 0.0f;
}

class DetectionMenuTest : public ShellTest {
protected:
    DetectionMenuTest() { m_Register = nullptr; }
    void SetUp() override
    {
        ShellTest::SetUp();
        QuietOpen = 1;
        ASSERT_TRUE(ShowActive(m_Shell.MainFrame()));
        CMemDoc source(2, 20000, 0.1, DetectSample);
        for (int t = 0; t < 2; ++t) {
            source.SetTraceFlag(t, 1);
            source.SetTraceMax(t, 4.0);
            source.SetTraceMin(t, -4.0);
        }
        const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "detect.skmr-dat").string();
        WriteNativeCopy(source, path);
        CDocument* d = m_Shell.OpenDocumentFile(path);
        ASSERT_NE(d, nullptr);
        m_Doc = d->AsDataDoc();
        ASSERT_NE(m_Doc, nullptr);
        m_Doc->SetModifiedFlag(false);
        Pump();
    }
    QAction* Item(const char* text)
    {
        m_Shell.Commands().UpdateAll();
        QAction* a = FindMenuItem(m_Shell.MainFrame(), {QStringLiteral("Event edit"), QString::fromLatin1(text)});
        return a && a->isEnabled() ? a : nullptr;
    }
    template <typename D>
    D* Open(const char* text, EOwnedWnd slot)
    {
        QAction* a = Item(text);
        if (!a) return nullptr;
        a->trigger();
        Pump();
        return qobject_cast<D*>(m_Shell.Commands().Host().OwnedWindow(slot));
    }
    // Event edit > Threshold with the whole recording in view, writing to channel 3.
    CEventThreshold* OpenThresholdOnTheWholeRecording()
    {
        auto* view = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
        if (!view) return nullptr;
        view->SetTimeWindow({0.0, 2000.0});
        auto* dlg = Open<CEventThreshold>("Threshold", kEventThreshold);
        if (dlg) dlg->m_pDestEdit->SetChan(3, true);
        return dlg;
    }
    static void Type(QLineEdit* e, const char* text)
    {
        e->setText(QString::fromLatin1(text));
        if (auto* enter = qobject_cast<CEditEnter*>(e)) emit enter->KillFocus(0);
    }
    // Every message shown so far, for failure reports.
    std::string Shown() const
    {
        std::string all;
        for (const auto& m : m_Host->messages) all += "[" + m.text + "] ";
        return all;
    }
    CDataDoc* m_Doc = nullptr;
};

TEST_F(DetectionMenuTest, ThresholdWritesEventsAndRefusesALockedChannel)
{
    auto* view = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
    ASSERT_NE(view, nullptr);
    view->SetTimeWindow({0.0, 2000.0});   // the whole recording is visible
    auto* dlg = Open<CEventThreshold>("Threshold", kEventThreshold);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Open<CEventThreshold>("Threshold", kEventThreshold), dlg);   // one of its kind
    dlg->m_pDestEdit->SetChan(3, true);
    Pump();
    dlg->m_pOffEqualsOn->setChecked(false);
    dlg->m_pDirection[2]->click();
    Type(dlg->m_pLevel[0], "1");
    Type(dlg->m_pLevel[1], "0.5");
    Type(dlg->m_pLevel[3], "-1");
    Type(dlg->m_pLevel[4], "-0.5");
    Type(dlg->m_pMinOn, "0.6");   // 6 samples: the 5-sample swing goes
    // The preview over the visible part marks what Analyse will write.
    EXPECT_EQ(dlg->PreviewChan().GetNumEvents(), 2);
    dlg->m_pAnalyseButton->click();
    EXPECT_EQ(DetectedEvents(*m_Doc, 3), (CDetTable{{1000, 1010}, {5000, 5020}}));
    EXPECT_EQ(m_Doc->GetEventChan(3)->GetType(), 4);
    EXPECT_TRUE(m_Doc->IsModified());
    EXPECT_NE(m_Doc->GetHistoryText().find("Onset direction: +/-ve"), std::string::npos);
    EXPECT_TRUE(m_Host->messages.empty()) << Shown();

    // Statistics: mean +/- 5 s.d. of the whole file (mean 0.0085, s.d. 0.1893 from the pulses).
    dlg->m_pThreshSource[1]->click();
    dlg->m_pStatsSource[0]->click();
    const CEventThresholdSettings& s = dlg->Settings();
    EXPECT_NEAR(s.m_dMean, (30 * 2.0 - 5 * 3.0) / 20000.0, 1e-9);
    EXPECT_EQ(dlg->m_pStat[0]->text(), QStringLiteral("0.00"));
    EXPECT_FLOAT_EQ(s.m_fOnPos, float(s.m_dMean + 5.0 * s.m_dSD));

    m_Doc->GetEventChan(3)->SetLocked(true);
    m_Doc->SetModifiedFlag(false);
    dlg->m_pAnalyseButton->click();
    ASSERT_EQ(m_Host->messages.size(), 1u) << Shown();
    EXPECT_EQ(m_Host->LastMessage(), kLockedChannelText);
    EXPECT_EQ(DetectedEvents(*m_Doc, 3), (CDetTable{{1000, 1010}, {5000, 5020}}));
    EXPECT_FALSE(m_Doc->IsModified());
    dlg->m_pOkButton->click();
}

TEST_F(DetectionMenuTest, ActivityLevelThroughItsModalDialog)
{
    const auto run = [this](bool lockedSeen) {
        QAction* a = Item("Activity level");
        ASSERT_NE(a, nullptr);
        bool seen = false;
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<CEventActivity*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            dlg->m_pDestEdit->SetChan(4, true);
            Pump();
            Type(dlg->m_pWindowEdit, "2");   // 20 samples
            dlg->m_pType[2]->click();        // highest only
            dlg->m_pMeasure[1]->click();     // sum of values
            dlg->m_pOkButton->click();
            if (dlg->isVisible()) {
                EXPECT_TRUE(lockedSeen);
                dlg->reject();
            }
        });
        a->trigger();
        EXPECT_TRUE(seen);
    };
    run(false);
    // The 20-sample window of the largest sum: the longer pulse.
    EXPECT_EQ(DetectedEvents(*m_Doc, 4), (CDetTable{{5000, 5020}}));
    EXPECT_EQ(m_Doc->GetEventChan(4)->GetEvent(0)->Label(), "Max");
    EXPECT_TRUE(m_Doc->IsModified());
    m_Doc->GetEventChan(4)->SetLocked(true);
    run(true);
    ASSERT_EQ(m_Host->messages.size(), 1u) << Shown();
    EXPECT_EQ(m_Host->LastMessage(), kLockedChannelText);
    EXPECT_EQ(DetectedEvents(*m_Doc, 4), (CDetTable{{5000, 5020}}));
}

TEST_F(DetectionMenuTest, PeakToPeakSpikesAndOutlierThreshold)
{
    auto* pk = Open<CSpikeDetectPk2Pk>("Spikes by peak-to-peak difference", kSpikeDetectPk2Pk);
    ASSERT_NE(pk, nullptr);
    EXPECT_EQ(Open<CSpikeDetectPk2Pk>("Spikes by peak-to-peak difference", kSpikeDetectPk2Pk), pk);
    pk->m_pDestEdit->SetChan(5, true);
    Pump();
    pk->m_pTraceEdit->SetTrace(0, true, false);
    Type(pk->m_pThresholdEdit, "2.5");   // only the swing of -3 exceeds 2.5 within 1 ms
    Type(pk->m_pDurationEdit, "1");
    pk->m_pAnalyseButton->click();
    EXPECT_EQ(DetectedEvents(*m_Doc, 5), (CDetTable{{7999, 8001}}));
    EXPECT_EQ(pk->m_pCountEdit->text(), QStringLiteral("1"));
    EXPECT_TRUE(m_Doc->IsModified());
    m_Doc->GetEventChan(5)->SetLocked(true);
    pk->m_pAnalyseButton->click();
    ASSERT_EQ(m_Host->messages.size(), 1u) << Shown();
    EXPECT_EQ(m_Host->LastMessage(), kLockedChannelText);
    pk->close();

    // The outlier command opens a new window at each use, the slot holding the newest; the 5th
    // percentile of the visible stretch of trace 1 (a sawtooth of 7 values) is its smallest value,
    // 0; Analyse changes nothing.
    QPointer<CEventOutlierDetect> first = Open<CEventOutlierDetect>("Outlier detection", kEventOutlierDetect);
    ASSERT_NE(first, nullptr);
    auto* out = Open<CEventOutlierDetect>("Outlier detection", kEventOutlierDetect);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out, first.data());
    EXPECT_TRUE(first->isVisible());
    first->close();
    Pump();
    out->Settings().m_ParentTrace = 1;
    out->UpdateData(false);
    out->m_pMethod[2]->click();
    out->m_pReReadButton->click();
    EXPECT_EQ(out->Settings().m_fOutlierThresh, 0.0f);
    out->m_pMethod[0]->click();
    Type(out->m_pMultEdit, "2");
    out->m_pReReadButton->click();
    EXPECT_GT(out->Settings().m_fOutlierThresh, 0.5f);   // 2 x s.d. of 0, 1/7 .. 6/7 (0.2857 each)
    EXPECT_LT(out->Settings().m_fOutlierThresh, 0.6f);
    m_Doc->SetModifiedFlag(false);
    out->m_pAnalyseButton->click();
    EXPECT_EQ(m_Host->LastMessage(), "Routine not written yet");
    EXPECT_FALSE(m_Doc->IsModified());
    out->close();
}

// Return in a box of the Threshold window, which stays open beside the view, finishes the entry as
// Tab does: a level typed key by key and the destination's label are taken, the window stays open
// (its Close button is the default), and Analyse writes the events under that label.
TEST_F(DetectionMenuTest, ReturnInAThresholdBoxTakesTheEntryAndKeepsTheWindowOpen)
{
    auto* dlg = OpenThresholdOnTheWholeRecording();
    ASSERT_NE(dlg, nullptr);
    Pump();
    dlg->activateWindow();
    Type(dlg->m_pLevel[1], "0.5");
    const std::pair<QLineEdit*, const char*> entries[] = {{dlg->m_pLevel[0], "1.5"}, {dlg->m_pLabelEdit, "pulses"}};
    for (const auto& [box, typed] : entries) {
        SCOPED_TRACE(typed);
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(typed));
        QTest::keyClick(box, Qt::Key_Return);
        Pump();
        ASSERT_TRUE(dlg->isVisible());
        EXPECT_EQ(box->text(), QString::fromLatin1(typed));
        EXPECT_NE(dlg->focusWidget(), box);   // left, as with Tab
    }
    EXPECT_EQ(dlg->Settings().m_fOnPos, 1.5f);
    dlg->m_pAnalyseButton->click();
    EXPECT_EQ(DetectedEvents(*m_Doc, 3), (CDetTable{{1000, 1010}, {5000, 5020}}));
    EXPECT_EQ(m_Doc->GetEventChanName(3), "pulses");
    EXPECT_TRUE(m_Host->messages.empty()) << Shown();
    m_Doc->SetModifiedFlag(false);
    dlg->close();
}

// With "Off = On" a multiplier typed for the onset is the offset's too: on the sawtooth (mean 3/7,
// s.d. 2/7) 0.75 s.d. puts both levels at 4.5/7, so each event holds the samples 5/7 and 6/7.
TEST_F(DetectionMenuTest, ThresholdOffsetMultiplierFollowsTheOnsetOne)
{
    auto* dlg = OpenThresholdOnTheWholeRecording();
    ASSERT_NE(dlg, nullptr);
    dlg->m_pTraceEdit->SetTrace(1, true, false);
    Pump();
    ASSERT_TRUE(dlg->m_pOffEqualsOn->isChecked());
    dlg->m_pThreshSource[1]->click();
    dlg->m_pStatsSource[0]->click();
    Type(dlg->m_pMult[0], "0.75");
    EXPECT_EQ(dlg->m_pMult[1]->text(), QStringLiteral("0.75"));
    EXPECT_EQ(dlg->Settings().m_fOffPos, dlg->Settings().m_fOnPos);
    dlg->m_pAnalyseButton->click();
    const CDetTable found = DetectedEvents(*m_Doc, 3);
    ASSERT_EQ(found.size(), 2857u);
    EXPECT_EQ(found[0], std::make_pair(5, 7));
    EXPECT_EQ(found[1], std::make_pair(12, 14));
    EXPECT_TRUE(m_Host->messages.empty()) << Shown();
    m_Doc->SetModifiedFlag(false);
    dlg->m_pOkButton->click();
}

// Durations the time boxes accept beyond any sample count act as unbounded: a maximum duration of
// 1e10 ms keeps every event, a minimum one of 1e10 ms keeps none, and a minimum gap of 1e10 ms
// merges all into one.
TEST_F(DetectionMenuTest, ThresholdHugeDurationsActAsUnbounded)
{
    auto* dlg = OpenThresholdOnTheWholeRecording();
    ASSERT_NE(dlg, nullptr);
    Pump();
    Type(dlg->m_pLevel[0], "1");
    const struct {
        const char *minOff, *minOn, *maxOn;
        CDetTable events;
    } rows[] = {{"0", "0", "1e10", {{1000, 1010}, {5000, 5020}}},
                {"0", "1e10", "1e10", {}},
                {"1e10", "0", "1e10", {{1000, 5020}}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.minOff) + " " + r.minOn + " " + r.maxOn);
        Type(dlg->m_pMinOff, r.minOff);
        Type(dlg->m_pMinOn, r.minOn);
        Type(dlg->m_pMaxOn, r.maxOn);
        dlg->m_pAnalyseButton->click();
        EXPECT_EQ(DetectedEvents(*m_Doc, 3), r.events);
    }
    EXPECT_TRUE(m_Host->messages.empty()) << Shown();
    m_Doc->SetModifiedFlag(false);
    dlg->m_pOkButton->click();
}

// "nan" and "inf" typed into a level scan as numbers but are no level, and 1e39 is a finite number
// no float holds: each refused with a message that says which, the level keeps its value, and
// Analyse writes what the last good levels find.
TEST_F(DetectionMenuTest, ThresholdLevelsRefuseNaNAndInfinity)
{
    auto* dlg = OpenThresholdOnTheWholeRecording();
    ASSERT_NE(dlg, nullptr);
    Pump();
    Type(dlg->m_pLevel[0], "1");
    Type(dlg->m_pLevel[1], "0.5");
    const std::string beyondFloat = "Please enter a number between -3.40282e+38 and 3.40282e+38.";
    const std::pair<const char*, std::string> rows[] = {
        {"nan", kFiniteRealMessage}, {"inf", kFiniteRealMessage}, {"-Infinity", kFiniteRealMessage},
        {"1e39", beyondFloat},       {"-3.5e38", beyondFloat},
    };
    for (const auto& [text, message] : rows) {
        SCOPED_TRACE(text);
        CMessageCatcher catcher;
        Type(dlg->m_pLevel[0], text);
        ASSERT_TRUE(catcher.WaitFor(1));
        EXPECT_EQ(catcher.Last().toStdString(), message);
        EXPECT_EQ(dlg->Settings().m_fOnPos, 1.0f);
    }
    Type(dlg->m_pLevel[0], "1");
    dlg->m_pAnalyseButton->click();
    EXPECT_EQ(DetectedEvents(*m_Doc, 3), (CDetTable{{1000, 1010}, {5000, 5020}}));
    m_Doc->SetModifiedFlag(false);
    dlg->m_pOkButton->click();
}

// Every radio group of every detection dialog, opened from its menu item, shows the value its
// settings hold (several groups sharing one box once made Qt treat them as one group, so that only
// the last group exchanged showed a tick).
TEST_F(DetectionMenuTest, EachRadioGroupShowsItsStoredValueAtOpening)
{
    auto* view = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
    ASSERT_NE(view, nullptr);
    struct SRow {
        const char* item;
        EOwnedWnd slot;
        std::function<std::vector<SChoice>(QWidget*)> choices;
    };
    const auto region = [](CEventWndBaseDlg* d) {
        return Choice("analysis region", d->m_pRegion, d->RegionSettings().m_nAnalysisRgn);
    };
    const std::vector<SRow> rows = {
        {"Threshold", kEventThreshold,
         [&](QWidget* w) {
             auto* d = qobject_cast<CEventThreshold*>(w);
             const CEventThresholdSettings& s = d->Settings();
             return std::vector<SChoice>{region(d), Choice("direction", d->m_pDirection, s.m_nDirection),
                                         Choice("level source", d->m_pThreshSource, s.m_nThreshSource),
                                         Choice("statistics source", d->m_pStatsSource, s.m_nStatsSource),
                                         Choice("limit rule", d->m_pLimitMode, s.m_nLimitMode)};
         }},
        {"Hill-valley analysis", kEventHillAnalysis,
         [&](QWidget* w) {
             auto* d = qobject_cast<CEventHillAnalysis*>(w);
             // Hills (the only direction offered) and the histogram of raw relative heights.
             return std::vector<SChoice>{region(d), Choice("direction", d->m_pDirection, 0),
                                         Choice("measure from", d->m_pMeasureFrom, d->Settings().m_nMeasureFrom),
                                         Choice("histogram", d->m_pHistShow, 0)};
         }},
        {"Rhythm in data", kEventOsc,
         [&](QWidget* w) {
             auto* d = qobject_cast<CEventOsc*>(w);
             return std::vector<SChoice>{region(d),
                                         Choice("coefficients", d->m_pCoeffType, d->Settings().m_nCoeffType)};
         }},
        {"Outlier detection", kEventOutlierDetect,
         [&](QWidget* w) {
             auto* d = qobject_cast<CEventOutlierDetect*>(w);
             const CEventOutlierSettings& s = d->Settings();
             return std::vector<SChoice>{Choice("direction", d->m_pDirection, s.m_nOutlierDirection),
                                         Choice("method", d->m_pMethod, s.m_nOutlierMethod)};
         }},
        {"Spikes by peak-to-peak difference", kSpikeDetectPk2Pk,
         [&](QWidget* w) {
             auto* d = qobject_cast<CSpikeDetectPk2Pk*>(w);
             return std::vector<SChoice>{Choice("threshold source", d->m_pSource, d->Settings().m_nSource)};
         }},
        {"Spikes by threshold crossing", kSpikeDetectThresh,
         [&](QWidget* w) {
             auto* d = qobject_cast<CSpikeDetectThresh*>(w);
             const CSpikeDetectThreshSettings& s = d->m_Settings;
             return std::vector<SChoice>{Choice("transform", d->m_pTransform, s.m_nTransform),
                                         Choice("threshold source", d->m_pSource, s.m_nThreshSource),
                                         Choice("direction", d->m_pDirection, s.m_nDirection),
                                         Choice("count rule", d->m_pDetectType, s.m_nDetectType)};
         }},
        {"Template recognition", kPatternRecognition,
         [&](QWidget* w) {
             auto* d = qobject_cast<CPatternRecognition*>(w);
             return std::vector<SChoice>{region(d), Choice("template type", d->m_pType, d->Settings().m_nTemplateType)};
         }},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.item);
        QAction* a = Item(row.item);
        ASSERT_NE(a, nullptr);
        a->trigger();
        Pump();
        QWidget* w = m_Shell.Commands().Host().OwnedWindow(row.slot);
        ASSERT_NE(w, nullptr);
        ExpectChoicesShown(row.item, row.choices(w));
        w->close();
        Pump();
    }
    // The modal activity-level dialog.
    QAction* a = Item("Activity level");
    ASSERT_NE(a, nullptr);
    bool seen = false;
    OnNextModal([&](QWidget* w) {
        auto* d = qobject_cast<CEventActivity*>(w);
        ASSERT_NE(d, nullptr);
        seen = true;
        ExpectChoicesShown("Activity level", {region(d), Choice("type", d->m_pType, d->Settings().m_nActivityType),
                                              Choice("measure", d->m_pMeasure, d->Settings().m_nActivityMeasure)});
        d->reject();
    });
    a->trigger();
    EXPECT_TRUE(seen);
}

// The threshold dialog's choices stay shown as the user makes them: a click on "+/-ve" stays ticked
// through the refresh that follows, beside the level source and limit rule; a statistics source
// chosen shows with them.
TEST_F(DetectionMenuTest, ThresholdChoicesStayTickedAfterClicks)
{
    auto* dlg = Open<CEventThreshold>("Threshold", kEventThreshold);
    ASSERT_NE(dlg, nullptr);
    dlg->m_pDirection[2]->click();
    dlg->m_pApplyLimit->click();
    dlg->m_pLimitMode[1]->click();
    dlg->m_pThreshSource[2]->click();
    dlg->m_pStatsSource[0]->click();
    const CEventThresholdSettings& s = dlg->Settings();
    EXPECT_EQ(s.m_nDirection, 2);
    EXPECT_EQ(s.m_nLimitMode, 1);
    EXPECT_EQ(s.m_nThreshSource, 2);
    EXPECT_EQ(s.m_nStatsSource, 0);
    ExpectChoicesShown("Threshold",
                       {Choice("direction", dlg->m_pDirection, 2), Choice("limit rule", dlg->m_pLimitMode, 1),
                        Choice("level source", dlg->m_pThreshSource, 2),
                        Choice("statistics source", dlg->m_pStatsSource, 0)});
    // The level lines follow the median +/- robust s.d. of the whole file (the levels are no longer typed).
    EXPECT_FALSE(dlg->m_pLocCur->isEnabled());
    dlg->close();
}

// "User time" with Start 5 and End 5: Analyse says that the start must be before the end, runs over
// 5 - 15 ms and shows End 15, so that the next Analyse runs without the message.
TEST_F(DetectionMenuTest, CorrectedUserTimeIsShownInTheDialog)
{
    auto* dlg = OpenThresholdOnTheWholeRecording();
    ASSERT_NE(dlg, nullptr);
    Pump();
    dlg->m_pRegion[2]->click();
    Type(dlg->m_pStartEdit, "5");
    Type(dlg->m_pEndEdit, "5");
    Type(dlg->m_pLevel[0], "1");
    dlg->m_pAnalyseButton->click();
    ASSERT_EQ(m_Host->messages.size(), 1u) << Shown();
    EXPECT_EQ(m_Host->LastMessage(), "The start time must be before the end time.");
    EXPECT_EQ(dlg->m_pEndEdit->text().toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(dlg->RegionSettings().m_dAnalEnd, 15.0);
    EXPECT_NE(m_Doc->GetHistoryText().find("Start = 5.000000, End = 15.000000"), std::string::npos);
    dlg->m_pAnalyseButton->click();
    EXPECT_EQ(m_Host->messages.size(), 1u) << Shown();
    EXPECT_EQ(dlg->m_pEndEdit->text().toDouble(), 15.0);
    dlg->close();
}

// The detectors read a parent trace: the threshold and template dialogs refuse "none" for it, and a
// switch to a document whose destination channel has no parent keeps the trace the user chose.
TEST_F(DetectionMenuTest, DetectorsKeepAParentTraceAcrossDocuments)
{
    auto* thr = Open<CEventThreshold>("Threshold", kEventThreshold);
    ASSERT_NE(thr, nullptr);
    auto* tpl = Open<CPatternRecognition>("Template recognition", kPatternRecognition);
    ASSERT_NE(tpl, nullptr);
    for (CEventWndBaseDlg* dlg : std::initializer_list<CEventWndBaseDlg*>{thr, tpl}) {
        dlg->m_pTraceEdit->SetTrace(-1, true, false);   // "none", as the spin's step below trace 1 gives it
        Pump();
        EXPECT_EQ(dlg->m_pTraceEdit->GetTrace(), 0) << dlg->windowTitle().toStdString();
        dlg->m_pTraceEdit->SetTrace(1, true, false);
        Pump();
    }
    m_Host->messages.clear();

    // A second recording of the same layout, with no events: its channels have no parent trace.
    CMemDoc other(2, 20000, 0.1, DetectSample);
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "other.skmr-dat").string();
    WriteNativeCopy(other, path);
    CDocument* d = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(d, nullptr);
    Pump();
    for (CEventWndBaseDlg* dlg : std::initializer_list<CEventWndBaseDlg*>{thr, tpl}) {
        ASSERT_EQ(dlg->GetDoc(), d->AsDataDoc()) << dlg->windowTitle().toStdString();
        EXPECT_EQ(dlg->m_pTraceEdit->GetTrace(), 1) << dlg->windowTitle().toStdString();
        EXPECT_EQ(dlg->EventSettings().m_ParentTrace, 1) << dlg->windowTitle().toStdString();
    }
    thr->close();
    tpl->close();
}

// The spike window's chart names its start edit "Start time" (it shows a stretch of the recording,
// not sweeps about a trigger), and the label lies wholly inside the chart.
TEST_F(DetectionMenuTest, SpikeChartStartEditIsLabelledStartTime)
{
    auto* dlg = Open<CSpikeDetectThresh>("Spikes by threshold crossing", kSpikeDetectThresh);
    ASSERT_NE(dlg, nullptr);
    dlg->resize(1000, 700);
    Pump();
    auto* label = dlg->m_pChart->findChild<QLabel*>(QStringLiteral("startLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Start time"));
    EXPECT_GE(label->geometry().left(), 0);
    EXPECT_LT(label->geometry().right(), dlg->m_pChart->StartEdit()->geometry().left());
    dlg->close();
}

// A template retrieved from the channel an earlier run wrote can be analysed again at once, in a
// fresh window, and finds what that run found.
TEST_F(DetectionMenuTest, RetrievedTemplateCanBeAnalysed)
{
    auto* view = qobject_cast<CSkelmora*>(m_Shell.Commands().Host().ActiveMainView());
    ASSERT_NE(view, nullptr);
    view->AddVertCursorAtTime(99.0);
    view->AddVertCursorAtTime(102.0);
    auto* dlg = Open<CPatternRecognition>("Template recognition", kPatternRecognition);
    ASSERT_NE(dlg, nullptr);
    dlg->m_pCaptureButton->click();
    ASSERT_TRUE(dlg->m_pAnalyseButton->isEnabled()) << Shown();
    dlg->m_pDestEdit->SetChan(4, true);
    Pump();
    dlg->m_pAnalyseButton->click();
    const CDetTable found = DetectedEvents(*m_Doc, 4);
    ASSERT_FALSE(found.empty());
    dlg->close();
    Pump();

    dlg = Open<CPatternRecognition>("Template recognition", kPatternRecognition);
    ASSERT_NE(dlg, nullptr);
    dlg->m_pDestEdit->SetChan(4, true);
    Pump();
    ASSERT_TRUE(dlg->m_pRetrieveButton->isEnabled());
    dlg->m_pRetrieveButton->click();
    EXPECT_TRUE(dlg->m_pAnalyseButton->isEnabled());
    m_Doc->GetEventChan(4)->DeleteAllEvents();
    dlg->m_pAnalyseButton->click();
    EXPECT_EQ(DetectedEvents(*m_Doc, 4), found);
    dlg->close();
}

}   // namespace
