// The event parameter list: cell formats and the edge cases of its columns on small documents, the
// runner's row writing the same list into a text file beside each data file, and values on a real
// recording against numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EventTestDoc.h"
#include "app/StdioFile.h"
#include "events/analysis/EventParamList.h"
#include "events/edit/EventOperationRunner.h"
#include "numerics/ProcessErrors.h"
#include "registry/CoreRegistry.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using ListSettings = CEventListSettings;

ListSettings Only(std::initializer_list<int> choices, int parentTrace = 0)
{
    ListSettings s;
    s.m_Choices = {};
    for (const int c : choices) s.m_Choices[std::size_t(c)] = 1;
    s.m_TextHdr = 0;
    s.m_SourceChan = 0;
    s.m_SecondChan = 1;
    s.m_ParentTrace = parentTrace;
    return s;
}

std::vector<std::string> Rows(const std::string& text)
{
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        rows.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return rows;
}

// One trace of 100 samples at 0.1 ms; channel a: events (10, 20), (30, 35), (60, 64), the second
// tagged.
std::unique_ptr<CArrayDoc> ThreeEvents()
{
    auto doc = CArrayDoc::Blank(100, 0.1);
    PutEvents(*doc, 0, {{10, 20}, {30, 35}, {60, 64}});
    doc->GetEventChan(0)->GetEvent(1)->SetTag(1);
    return doc;
}

}   // namespace

TEST(EventParamList, OnTimeRowsInMsAndSeconds)
{
    CScriptedHost host;
    auto doc = ThreeEvents();
    ListSettings s = Only({ListSettings::kOnTime});
    EXPECT_EQ(EventListText(*doc, s), "       1.0000\r\n       3.0000\r\n       6.0000\r\n");
    s.m_TimeUnit = 1;
    EXPECT_EQ(EventListText(*doc, s), "       0.0010\r\n       0.0030\r\n       0.0060\r\n");
}

TEST(EventParamList, HeaderNamesTheFileAndTheColumns)
{
    CScriptedHost host;
    auto doc = ThreeEvents();
    ListSettings s = Only({ListSettings::kID, ListSettings::kDuration, ListSettings::kStats2In1});
    s.m_TextHdr = 1;
    PutEvents(*doc, 1, {{12, 14}});
    const auto rows = Rows(EventListText(*doc, s));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Event parameters: test.skmr-dat");
    EXPECT_EQ(rows[1], "#ID\tDuration\tCount\tInterval avg\tInterval S.D.\tDur avg\tDur S.D.");
    // One channel-2 event inside: interval mean 0 and S.D. minus one sample interval, its duration, S.D. 0.
    EXPECT_EQ(rows[2], "  1\t       1.0000\t  1\t       0.0000\t      -0.1000\t       0.2000\t       0.0000");
    EXPECT_EQ(rows[3], "  2\t       0.5000\t  0\t       0.0000\t      -0.1000\t       0.0000\t      -0.1000");
}

TEST(EventParamList, IntervalColumnsOfTheLastEventAreEmptyAndStripped)
{
    CScriptedHost host;
    auto doc = ThreeEvents();
    // Frequency is in Hz in either unit; duty cycle is duration / interval.
    for (const int unit : {0, 1}) {
        ListSettings s =
            Only({ListSettings::kFreq, ListSettings::kGap, ListSettings::kInterval, ListSettings::kDutyCycle});
        s.m_TimeUnit = unit;
        const auto rows = Rows(EventListText(*doc, s));
        ASSERT_EQ(rows.size(), 3u);
        const char* expected[2][2] = {{"       1.0000\t     500.0000\t       2.0000\t       0.5000",
                                       "       2.5000\t     333.3333\t       3.0000\t       0.1667"},
                                      {"       0.0010\t     500.0000\t       0.0020\t       0.5000",
                                       "       0.0025\t     333.3333\t       0.0030\t       0.1667"}};
        EXPECT_EQ(rows[0], expected[unit][0]);
        EXPECT_EQ(rows[1], expected[unit][1]);
        EXPECT_EQ(rows[2], "");   // nothing but empty cells
    }
}

TEST(EventParamList, TagFilterSkipsRowsNotNeighbours)
{
    CScriptedHost host;
    auto doc = ThreeEvents();
    doc->GetEventChan(0)->GetEvent(0)->SetLabel("first  ");
    const struct {
        int filter;
        const char* text;
    } cases[] = {
        {0, "  1\t       2.0000\tF\tfirst\r\n  2\t       3.0000\tT\r\n  3\t\tF\r\n"},
        {1, "  2\t       3.0000\tT\r\n"},
        {2, "  1\t       2.0000\tF\tfirst\r\n  3\t\tF\r\n"},
    };
    for (const auto& c : cases) {
        ListSettings s =
            Only({ListSettings::kID, ListSettings::kInterval, ListSettings::kTagged, ListSettings::kLabel});
        s.m_TagFilter = c.filter;
        EXPECT_EQ(EventListText(*doc, s), c.text) << c.filter;
    }
}

TEST(EventParamList, WithoutParentTraceEachTraceGetsItsColumns)
{
    CScriptedHost host;
    CArrayDoc doc({std::vector<float>(100, 1.0f), std::vector<float>(100, 2.0f)}, 0.1);
    PutEvents(doc, 0, {{10, 20}});
    ListSettings s = Only({ListSettings::kArea, ListSettings::kMaxValTime, ListSettings::kPC1}, -1);
    s.m_TextHdr = 1;
    const auto rows = Rows(EventListText(doc, s));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], "Max val (1)\tMax val rel t (1)\tMax val (2)\tMax val rel t (2)\tArea (1)\tArea (2)");
    EXPECT_EQ(rows[2], "       1.0000\t0.0000\t       2.0000\t0.0000\t       1.0000\t       2.0000");
}

TEST(EventParamList, SecondChannelCountsPhasesAndLatencies)
{
    CScriptedHost host;
    auto doc = CArrayDoc::Blank(100, 1.0);
    PutEvents(*doc, 0, {{10, 30}, {40, 50}, {70, 80}});
    // Channel b: 12-14 and 20-22 inside the first event, 32 between, 45-46 inside the second.
    PutEvents(*doc, 1, {{12, 14}, {20, 22}, {32, 33}, {45, 46}});
    ListSettings s = Only({ListSettings::kCountIn, ListSettings::kCountFrom, ListSettings::kLatEarlier});
    // Hand count: "in" the events lying wholly inside; "from" those from the event to the next one.
    // The latency comes first; the first event has no earlier channel-2 event.
    EXPECT_EQ(EventListText(*doc, s), "\t            2\t            3\r\n"
                                      "       8.0000\t            1\t            1\r\n"
                                      "      25.0000\t            0\t            0\r\n");
}

TEST(EventParamList, EventsBeyondTheTraceGetEmptyPhaseCells)
{
    // The block covers the samples of trace 0; an event after them has no phase or latency, and its
    // row must not read past the per-event values.
    CScriptedHost host;
    auto doc = CArrayDoc::Blank(50, 1.0);
    PutEvents(*doc, 0, {{10, 11}, {30, 31}, {70, 71}});
    PutEvents(*doc, 1, {{5, 6}, {20, 21}, {40, 41}});
    ListSettings s = Only({ListSettings::kID, ListSettings::kPhase, ListSettings::kLatEarlier});
    const auto rows = Rows(EventListText(*doc, s));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "  1\t       0.3333\t       5.0000");
    EXPECT_EQ(rows[1], "  2\t       0.5000\t      10.0000");
    EXPECT_EQ(rows[2], "  3");
}

TEST(EventParamList, NoEventsGivesMessage137AndNothing)
{
    CScriptedHost host;
    auto doc = ThreeEvents();
    ListSettings s = Only({ListSettings::kOnTime});
    s.m_SourceChan = 5;
    EXPECT_EQ(EventListText(*doc, s), "");
    // A second-channel choice with an empty second channel.
    s = Only({ListSettings::kCountIn});
    EXPECT_EQ(EventListText(*doc, s), "");
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.LastMessage(), "There are no events in the selected event channel.");
}

TEST(EventParamList, RunnerRowWritesTheListBesideEachDataFile)
{
    RegisterCoreClasses();
    TempDir dir;
    CScriptedHost host;
    numerics::ProcessErrorText().clear();
    auto doc = ThreeEvents();
    doc->SetPathName(dir.File("rec1.skmr-dat"));
    ListSettings s = Only({ListSettings::kID, ListSettings::kOnTime});
    s.m_TextHdr = 1;
    s.m_bListMode = false;
    EXPECT_EQ(RunEventOperation(s, {""}, doc.get()).files, 1);
    std::ifstream in(dir.File("rec1.txt"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Event parameters: rec1.skmr-dat\r\n#ID\tOn time\r\n  1\t       1.0000\r\n"
                          "  2\t       3.0000\r\n  3\t       6.0000\r\n");
    // List mode: the same text in the results window.
    s.m_bListMode = true;
    const std::size_t before = host.messages.size();
    RunEventOperation(s, {""}, doc.get());
    ASSERT_EQ(host.messages.size(), before + 1);
    EXPECT_EQ(host.LastMessage(), EventListText(*doc, s));
    EXPECT_EQ(numerics::ProcessErrorText(), "");
}

TEST(EventParamList, SpikeWaveformMeasuresOfARealRecordingMatchNumpy)
{
    SKM_REQUIRE_FIXTURES();
    CFileOpeningHost host;
    bool opened = false;
    CDataDoc* doc = host.FindOrCreateDocument(skmtest::FixturesDir() + "/smr/motor_units.smr", &opened);
    ASSERT_NE(doc, nullptr);
    // Channel a holds the 50 spikes of the MU2 wavemark channel (255 samples each), the first trace the 25 kHz
    // "DIA SMU" signal.
    ListSettings s = Only({ListSettings::kOnTime, ListSettings::kInterval, ListSettings::kP2PAmp, ListSettings::kArea,
                           ListSettings::kAreaReBase, ListSettings::kRMS});
    const auto rows = Rows(EventListText(*doc, s));
    ASSERT_EQ(rows.size(), 50u);
    // numpy 1.24 on the same samples of the first three spikes (the samples read once by the program's own Spike2 reader):
    // start x dt, next start - start, v.max() - v.min(), v.sum() x dt,
    // numpy.trapz(v - numpy.linspace(v[0], v[-1], n), dx=dt), numpy.sqrt(numpy.mean(v * v)).
    const double expected[3][6] = {
        {1013.4000, 84.8000, 1372.1466, -488.6414, 867.7582, 196.2226},
        {1098.2000, 92.6400, 2005.3101, -459.9976, -322.2565, 315.4346},
        {1190.8400, 65.9600, 1507.1106, -246.3104, -2243.9453, 277.3326},
    };
    for (int i = 0; i < 3; ++i) {
        std::stringstream cells(rows[std::size_t(i)]);
        for (int c = 0; c < 6; ++c) {
            double v = 0.0;
            ASSERT_TRUE(cells >> v) << "row " << i << " cell " << c;
            EXPECT_NEAR(v, expected[i][c], 1e-5 * std::fabs(expected[i][c]) + 2e-3) << "row " << i << " cell " << c;
        }
    }
    host.CloseTempDocument(doc);
}
