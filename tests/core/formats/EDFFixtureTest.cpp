// The shared EDF recordings against the values an independent reader gives in reference.json: every
// signal at its own rate (before any stretching to the common rate), with its name, units, length,
// first samples and statistics; the stretched traces agree with their signals at their own sample
// times; the annotations become events; the annotation-only file is refused cleanly.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FormatFixtures.h"
#include "FormatTestUtil.h"
#include "formats/EDFDoc.h"
#include "formats/ScriptedReaderQuestions.h"

namespace {

using nlohmann::json;

class EDFFixtureTest : public ReaderTest, public ::testing::WithParamInterface<const char*> {
protected:
    CScriptedReaderQuestions questions;
};

TEST_P(EDFFixtureTest, SignalsAgreeWithTheReference)
{
    const std::string key = std::string("edf/") + GetParam();
    const json& ref = fmtfix::Reference().at(key);
    QuietOpen = 1;
    CEDFDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(fmtfix::FixturePath(key)));
    const json& channels = ref["channels"];
    ASSERT_EQ(doc.GetNumTraces(), int(channels.size()));
    EXPECT_EQ(doc.GetEdfFile().GetNumRecords(), ref["datarecords"].get<int>());
    EXPECT_DOUBLE_EQ(doc.GetEdfFile().GetRecordDuration(), ref["datarecord_duration_s"].get<double>());
    EXPECT_EQ(doc.GetEDFKind() == CEdfFile::kPlainEdf, ref["format"] == "EDF");

    for (int t = 0; t < doc.GetNumTraces(); ++t) {
        const json& r = channels[std::size_t(t)];
        SCOPED_TRACE(r["name"].get<std::string>());
        const CEDFDoc::cSignal& s = doc.GetTraceSignal(t);
        EXPECT_EQ(doc.GetTraceInfo(t), r["name"]);
        EXPECT_EQ(doc.GetTraceName(t), r["units"]);
        EXPECT_NEAR(1000.0 / s.m_SampleInterval, r["rate_hz"].get<double>(), 1e-9);
        ASSERT_EQ(s.m_SamplesInFile, r["n_samples"].get<std::int64_t>());
        EXPECT_EQ(s.m_DigMin, r["dig_min"].get<int>());
        EXPECT_EQ(s.m_PhysMax, r["phys_max"].get<double>());

        // The whole signal at its own rate.
        std::vector<std::int16_t> raw(std::size_t(s.m_SamplesInFile));
        doc.ReadSignalSamples(0, int(raw.size()), t, raw.data());
        const double scale = std::max(std::fabs(r["min"].get<double>()), std::fabs(r["max"].get<double>()));
        const double tol = 1e-6 * scale;
        double lo = INFINITY, hi = -INFINITY, sum = 0.0;
        for (std::int16_t d : raw) {
            const double v = s.DigToPhys(d);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
        for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(s.DigToPhys(raw[i]), r["first5"][i].get<double>(), tol) << i;
        EXPECT_NEAR(lo, r["min"].get<double>(), tol);
        EXPECT_NEAR(hi, r["max"].get<double>(), tol);
        EXPECT_NEAR(sum / double(raw.size()), r["mean"].get<double>(), tol);

        // The trace at the common rate passes through every sample of the signal.
        const int f = s.m_StretchFactor;
        const std::vector<float> trace = Samples(doc, t, 0, doc.GetNumSamples(t));
        ASSERT_EQ(trace.size(), raw.size() * std::size_t(f));
        int differ = 0;
        for (std::size_t i = 0; i < raw.size(); ++i) differ += trace[i * std::size_t(f)] != s.DigToPhys(raw[i]);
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
    QuietOpen = 1;
    CEDFDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(fmtfix::FixturePath("edf/SC4001EC-Hypnogram.edf")));
    EXPECT_EQ(doc.GetNumTraces(), 0);
    EXPECT_FALSE(doc.GetDataFile().IsOpen());
    EXPECT_EQ(host.LastMessage(), "The EDF file holds annotations only and no data signals, so there are no traces to show.");
    EXPECT_TRUE(fmtfix::Reference().at("edf/SC4001EC-Hypnogram.edf")["channels"].empty());
}

} // namespace
