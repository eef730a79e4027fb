// The shared EDF recordings: the stretched traces agree with their signals at the signals' own sample
// times; the annotations become the events reference.json lists; the annotation-only file is refused
// cleanly.
#include "support/Fixtures.h"
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormatFixtures.h"
#include "FormatTestUtil.h"
#include "formats/EDFDoc.h"
#include "support/ScriptedReaderQuestions.h"

namespace {

using nlohmann::json;

class EDFFixtureTest : public ReaderTest, public ::testing::WithParamInterface<const char*> {
protected:
    CScriptedReaderQuestions questions;
};

// The signals' own values are compared with the reference by the skmr-dump fixture table; here the
// traces at the common rate must pass through every one of their signal's samples.
TEST_P(EDFFixtureTest, TracesPassThroughEverySampleOfTheirSignal)
{
    SKM_REQUIRE_FIXTURES();
    const std::string key = std::string("edf/") + GetParam();
    const json& channels = fmtfix::Reference().at(key)["channels"];
    QuietOpen = 1;
    CEDFDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(fmtfix::FixturePath(key)));
    ASSERT_EQ(doc.GetNumTraces(), int(channels.size()));
    EXPECT_EQ(doc.GetEdfFile().GetNumRecords(), fmtfix::Reference().at(key)["datarecords"].get<int>());
    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        SCOPED_TRACE(channels[std::size_t(t)]["name"].get<std::string>());
        const CEDFDoc::cSignal& s = doc.GetTraceSignal(t);
        ASSERT_EQ(s.m_SamplesInFile, channels[std::size_t(t)]["n_samples"].get<std::int64_t>());
        std::vector<std::int16_t> raw(std::size_t(s.m_SamplesInFile));
        doc.ReadSignalSamples(0, int(raw.size()), t, raw.data());
        const std::size_t f = std::size_t(s.m_StretchFactor);
        const std::vector<float> trace = Samples(doc, t, 0, doc.GetNumSamples(t));
        ASSERT_EQ(trace.size(), raw.size() * f);
        int differ = 0;
        for (std::size_t i = 0; i < raw.size(); ++i) differ += trace[i * f] != s.DigToPhys(raw[i]);
        EXPECT_EQ(differ, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EDFFixtureTest, ::testing::Values("test_generator.edf", "short_psg.edf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

class EDFFixtureEventsTest : public ReaderTest {
protected:
    CScriptedReaderQuestions questions;
};

TEST_F(EDFFixtureEventsTest, AnnotationsBecomeEventsAndRecordStarts)
{
    SKM_REQUIRE_FIXTURES();
    const std::string key = "edf/test_generator.edf";
    QuietOpen = 1;
    CEDFDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(fmtfix::FixturePath(key)));
    // One record start per 1-s record in channel a; the two annotations in channel b.
    ASSERT_EQ(doc.GetNumEvents(0), 600);
    EXPECT_EQ(doc.GetEventStart(0, 599), 599 * 200);
    const json& events = fmtfix::Reference().at(key)["events"];
    ASSERT_EQ(doc.GetNumEvents(1), int(events.size()));
    for (int i = 0; i < int(events.size()); ++i) {
        EXPECT_NEAR(doc.GetEventStartTime(1, i), events[std::size_t(i)]["t_s"].get<double>() * 1000.0, 1e-9);
        EXPECT_EQ(doc.GetEvent(1, i)->GetLabel(), events[std::size_t(i)]["label"]);
    }
    // The layout notice was asked even in a quiet open: 2 TALs beyond the record starts.
    ASSERT_EQ(questions.layoutOffered.size(), 1u);
    EXPECT_EQ(questions.layoutOffered[0].m_TalCount, 2);
}

TEST_F(EDFFixtureEventsTest, TheAnnotationOnlyFileIsRefusedCleanly)
{
    SKM_REQUIRE_FIXTURES();
    QuietOpen = 1;
    CEDFDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(fmtfix::FixturePath("edf/SC4001EC-Hypnogram.edf")));
    EXPECT_EQ(doc.GetNumTraces(), 0);
    EXPECT_FALSE(doc.GetDataFile().IsOpen());
    EXPECT_EQ(host.LastMessage(), "The EDF file holds annotations only and no data signals, so there are no traces to show.");
    EXPECT_TRUE(fmtfix::Reference().at("edf/SC4001EC-Hypnogram.edf")["channels"].empty());
}

} // namespace
