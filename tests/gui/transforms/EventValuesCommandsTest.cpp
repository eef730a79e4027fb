// Transform > Set data value in events, Event analyse > Make analysis into data and Event edit >
// Mark data gaps/no gaps through their menu items on an open file: the dialogs' checks and the
// written or changed data.
#include <cmath>
#include <functional>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>

#include "support/TransformShellFixture.h"
#include "doc/EventChan.h"
#include "doc/EventMeasures.h"
#include "doc/EventSK.h"
#include "events/edit/MarkGapsNoGaps.h"
#include "kit/EditEnter.h"
#include "kit/EvParamCombo.h"
#include "kit/EventChanEdit.h"
#include "kit/EventChanListEdit.h"
#include "kit/TraceEdit.h"
#include "transforms/SelectEventAnal.h"
#include "transforms/SetValueWithinEvents.h"

// Each test arranges events or a file, triggers a menu command and steers the modal dialog from a
// callback, through choices that must be refused or greyed out and then a valid set. Channel and
// trace numbers passed to the controls count from 0, while trace lists typed as text count from 1.
// Results come back from Run as a file whose samples are read as v[trace][sample]. Dialog messages
// collect in m_Forward, so a test that provokes a refusal clears them before checking that the
// accepted run was silent. The gap test checks the open document's event channels instead.
class EventValuesCommandsTest : public TransformShellTest {
protected:
    // The end is exclusive: AddEvent(0, 10, 15) covers samples 10 to 14 and has a width of 5. The
    // channel counts from 0, so 0 is channel a, and it takes ownership of the new event.
    void AddEvent(int chan, int start, int end)
    {
        m_Doc->EventChans().AddEvent(chan, std::make_unique<CEventSK>(start, end, 0.0f, 0, 0));
    }
};

TEST_F(EventValuesCommandsTest, SetDataValueInEventsReplacesTheSamplesInsideTheEvents)
{
    // Trace 2 holds 100 + i % 100. Channel a: samples 10-14 and 30-39; b: 12-19 (joined with a's first).
    AddEvent(0, 10, 15);
    AddEvent(0, 30, 40);
    AddEvent(1, 12, 20);
    auto out = Run(ID_TRANSFORM_SET_VALUE_IN_EVENTS, [](QWidget* w) {
        auto* d = qobject_cast<CSetValueWithinEvents*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->m_pConstant->isEnabled());
        // click() emits the clicked signal as a user's press does, which setChecked would not, so
        // the boxes that depend on the mode are enabled or greyed as in real use.
        d->m_pMode->button(CSetValueWithinEventsSettings::kConstant)->click();
        EXPECT_TRUE(d->m_pConstant->isEnabled());
        EXPECT_FALSE(d->m_pSource->isEnabled());
        d->m_pConstant->setText(QStringLiteral("-5"));
        d->m_pChanList->SetChanList({0, 1}, false);
        d->m_pTraceList->setText(QStringLiteral("2"));
        // Replacing writes into trace 2 itself, so the count stays at 3 and the result is in v[1].
        d->m_pReplace->setChecked(true);
    });
    ASSERT_TRUE(out);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    ASSERT_EQ(out->GetNumTraces(), 3);
    const auto v = ReadAllSamples(*out);
    // Fifty samples take in both stretches, the untouched samples 20-29 between them and ten after
    // the second. Samples 20 and 40 must still hold 120 and 140, which pins the exclusive ends,
    // and trace 1 must not change.
    for (int i = 0; i < 50; ++i) {
        const bool inside = (i >= 10 && i < 20) || (i >= 30 && i < 40);
        EXPECT_FLOAT_EQ(v[1][std::size_t(i)], inside ? -5.0f : 100.0f + float(i)) << i;
        EXPECT_FLOAT_EQ(v[0][std::size_t(i)], float(i)) << i;
    }
    EXPECT_NE(out->GetHistoryText().find("Event source: a b \r\nConstant value -5.000000\r\n"), std::string::npos)
        << out->GetHistoryText();
}

// Samples of a fraction around 1000, which a float sum or a float step added up would round off.
class EventValuesFractionTest : public EventValuesCommandsTest {
protected:
    // In trace 2 (t = 1) the values stay between about 963 and 1043. Floats from 1024 up are
    // 1.22e-4 apart, which gives the half unit that the test's tolerance is built on; a change of
    // scale here needs a new tolerance there.
    float SourceSample(int t, int i) const override { return float(1000.0 * t + 37.0 * std::sin(i * 0.37) + i % 7); }
};

TEST_F(EventValuesFractionTest, LongEventsGetTheStraightLineAndTheMeanToFloatPrecision)
{
    // One event over samples 10-1989 of trace 2.
    AddEvent(0, 10, 1990);
    // The line runs through the first and last samples inside the event, which are 1979 steps
    // apart, while the mean divides by all 1980 samples. At i = 1989 the factor is 1979 / 1979, so
    // the line ends exactly on the last value.
    const double first = SourceSample(1, 10), last = SourceSample(1, 1989);
    double sum = 0.0;
    for (int i = 10; i < 1990; ++i) sum += SourceSample(1, i);
    struct SCase {
        int mode;
        std::function<double(int)> expected;
    } cases[] = {{CSetValueWithinEventsSettings::kInterpolate,
                  [&](int i) { return first + (i - 10) * (last - first) / 1979.0; }},
                 {CSetValueWithinEventsSettings::kAverage, [&](int) { return sum / 1980.0; }}};
    for (const SCase& c : cases) {
        auto out = Run(ID_TRANSFORM_SET_VALUE_IN_EVENTS, [&c](QWidget* w) {
            auto* d = qobject_cast<CSetValueWithinEvents*>(w);
            ASSERT_NE(d, nullptr);
            d->m_pMode->button(c.mode)->click();
            d->m_pTraceList->setText(QStringLiteral("2"));
            d->m_pAdd->setChecked(true);
        });
        ASSERT_TRUE(out);
        const auto v = ReadAllSamples(*out);
        // The runs build on one another, yet index 2 holds the new trace in both passes: it goes
        // in directly after trace 2 and pushes the one from the first pass to index 3.
        const std::vector<float>& added = v[2];   // right after its source
        double worst = 0.0;                       // within a float's rounding: half a unit is 6.1e-5 at 1000
        for (int i = 10; i < 1990; ++i) worst = std::max(worst, std::abs(added[std::size_t(i)] - c.expected(i)));
        EXPECT_LT(worst, 7e-5) << "mode " << c.mode;
        // The samples next to the event are copies, so they are compared for exact equality rather
        // than within the tolerance.
        EXPECT_EQ(added[9], SourceSample(1, 9));
        EXPECT_EQ(added[1990], SourceSample(1, 1990));
    }
}

TEST_F(EventValuesCommandsTest, SubtractingTheAverageEventNeedsOneChannelOfEqualWidths)
{
    // Channel a: widths 5 and 10; channel c: three events of 5 samples holding 100..104 in trace 2.
    AddEvent(0, 10, 15);
    AddEvent(0, 30, 40);
    for (int start : {100, 200, 300}) AddEvent(2, start, start + 5);
    auto out = Run(ID_TRANSFORM_SET_VALUE_IN_EVENTS, [this](QWidget* w) {
        auto* d = qobject_cast<CSetValueWithinEvents*>(w);
        ASSERT_NE(d, nullptr);
        // Events of different widths cannot be drawn: back to the first mode.
        d->m_pMode->button(CSetValueWithinEventsSettings::kSubtractAverage)->click();
        EXPECT_EQ(m_Forward->LastMessage(),
                  "For this operation all events in the selected channel(s) must have the same duration");
        EXPECT_EQ(d->m_pMode->checkedId(), CSetValueWithinEventsSettings::kInterpolate);
        // Channel c has equal widths, so the mode that was just refused for channel a is accepted
        // at the next click.
        d->m_pChan->SetChan(2, false);
        d->m_pChanList->SetChanList({2, 0}, false);
        d->m_pMode->button(CSetValueWithinEventsSettings::kSubtractAverage)->click();
        EXPECT_TRUE(d->m_pSource->isEnabled());
        // Greying the list only keeps the user out: accept() still reads it, as the refusal of
        // channels c and a shows, and SetChanList still changes it.
        EXPECT_FALSE(d->m_pChanList->isEnabled());
        d->m_pSource->SetTrace(1, false, false);
        d->m_pCompensate->setChecked(false);
        d->m_pTraceList->setText(QStringLiteral("2"));
        d->m_pReplace->setChecked(true);
        d->accept();   // two channels listed: refused
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(m_Forward->LastMessage(), "This transform requires specifying a SINGLE event channel.");
        d->m_pChanList->SetChanList({2}, false);
        // Both refusals have been checked by now; clearing them leaves the later check to see only
        // what the final accept raises.
        m_Forward->messages.clear();
    });
    ASSERT_TRUE(out);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    // The events start at multiples of 100, where i % 100 is 0 to 4, so all three hold the same
    // 100..104 as their average. Just outside the first one, sample 99 keeps 199 and sample 105
    // keeps 105.
    const auto v = ReadAllSamples(*out);
    // Each event minus the average event (100..104) is 0; the samples around keep their values.
    for (int start : {100, 200, 300})
        for (int i = start - 1; i < start + 6; ++i)
            EXPECT_FLOAT_EQ(v[1][std::size_t(i)], i >= start && i < start + 5 ? 0.0f : 100.0f + float(i % 100)) << i;
}

TEST_F(EventValuesCommandsTest, MakeAnalysisIntoDataWritesACountHistogram)
{
    // Channel b: events at 10, 20 and 150 ms (0.1 ms per sample).
    AddEvent(1, 100, 110);
    AddEvent(1, 200, 210);
    AddEvent(1, 1500, 1510);
    auto out = Run(ID_EVENT_ANALYSIS_TO_DATA, [this](QWidget* w) {
        auto* d = qobject_cast<CSelectEventAnal*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_pMeasure->GetSelParam(), 8);
        EXPECT_FALSE(d->m_pWidth->isEnabled());
        d->m_pChan->SetChan(1, false);
        // A trace measure without a parent trace is refused.
        d->m_pMeasure->SelectParam(18, [](int code) { return GetEvParamName(code); });
        EXPECT_TRUE(d->m_pTrace->isEnabled());
        // Trace -1 leaves the box without a trace, the state this measure must refuse.
        d->m_pTrace->SetTrace(-1, false, false);
        d->accept();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(m_Forward->LastMessage(), "This analysis needs a parent trace for the event channel.");
        m_Forward->messages.clear();
        d->m_pMeasure->SelectParam(37, [](int code) { return GetEvParamName(code); });
        EXPECT_TRUE(d->m_pWidth->isEnabled());
        EXPECT_FALSE(d->m_pInterp->button(0)->isEnabled());
        // 100 ms at 0.1 ms per sample makes bins of 1000 samples, so the 2000 samples hold two
        // bins. The events at 10 and 20 ms fall in the first and the one at 150 ms in the second,
        // giving levels of 2 and 1.
        d->m_pWidth->setText(QStringLiteral("100"));
    });
    ASSERT_TRUE(out);
    EXPECT_TRUE(m_Forward->messages.empty()) << Messages();
    ASSERT_EQ(out->GetNumTraces(), 4);
    const auto v = ReadAllSamples(*out);
    for (int i : {0, 500, 999}) EXPECT_FLOAT_EQ(v[3][std::size_t(i)], 2.0f) << i;
    for (int i : {1000, 1999}) EXPECT_FLOAT_EQ(v[3][std::size_t(i)], 1.0f) << i;
    EXPECT_EQ(out->GetTraceInfo(3), "Ev chan b: Count in bin");
    EXPECT_FLOAT_EQ(v[2][150], 250.0f);   // the source traces are kept
}

TEST_F(EventValuesCommandsTest, MarkDataGapsAndValidData)
{
    // A file with a gap at samples 5-7 becomes the active one.
    CMemDoc gaps(2, 20, 1.0, [](int, int i) { return float(i); }, {5, 3, 12});
    const std::string path = (std::filesystem::path(m_Dir.path().toStdString()) / "gaps.skmr-dat").string();
    WriteNativeCopy(gaps, path);
    CDocument* opened = m_Shell.OpenDocumentFile(path);
    ASSERT_NE(opened, nullptr);
    CDataDoc* doc = opened->AsDataDoc();
    QApplication::processEvents();
    CCommandTable& commands = m_Shell.Commands();
    // The newly opened file is now the active one, so the enabled states are refreshed before the
    // action is looked at.
    commands.UpdateAll();
    QAction* action = commands.Action(ID_MARK_GAPS);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    // The callback has to be in place before trigger(), which does not return until the modal
    // dialog closes. Run is not used here, so the callback must also accept the dialog itself.
    OnNextModal([this](QWidget* w) {
        auto* d = qobject_cast<CMarkGapsNoGaps*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->m_pNoGaps->isChecked());
        EXPECT_FALSE(d->m_pGaps->isChecked());
        EXPECT_EQ(d->m_pNoGapsChan->GetChan(), 0);
        EXPECT_EQ(d->m_pGapsChan->GetChan(), 1);
        d->m_pNoGaps->setChecked(false);
        d->accept();   // nothing to mark: refused
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(m_Forward->LastMessage(), "Choose the gaps, the valid data or both to mark.");
        d->m_pNoGaps->setChecked(true);
        d->m_pGaps->setChecked(true);
        d->accept();
    });
    action->trigger();
    QApplication::processEvents();
    // Ends are exclusive: the gap over samples 5-7 is stored as 5 to 8, and the valid stretches
    // around it as 0 to 5 and 8 to 20.
    const CEventChan& valid = *doc->GetEventChan(0);
    ASSERT_EQ(valid.GetNumEvents(), 2);
    EXPECT_EQ(valid.GetEventStart(0), 0);
    EXPECT_EQ(valid.GetEventEnd(0), 5);
    EXPECT_EQ(valid.GetEventStart(1), 8);
    EXPECT_EQ(valid.GetEventEnd(1), 20);
    const CEventChan& gap = *doc->GetEventChan(1);
    ASSERT_EQ(gap.GetNumEvents(), 1);
    EXPECT_EQ(gap.GetEventStart(0), 5);
    EXPECT_EQ(gap.GetEventEnd(0), 8);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(doc->GetHistoryText().find("Gaps marked in event chan b\r\nValid data marked in event chan a\r\n"),
              std::string::npos);
}
