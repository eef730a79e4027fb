// The ABF document: the open's layout (traces, episodes in channel a, tags as markers), its texts
// and messages, the refill and the side-car header, on a recording and on files built here.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "AbfTestFiles.h"
#include "DetailsCapture.h"
#include "FormatTestUtil.h"
#include "doc/Marker.h"
#include "formats/AxonDoc.h"

namespace {

class AxonDocTest : public ReaderTest {
protected:
    std::string WriteAbf(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // Ten sweeps of 1,000 samples of one channel, every 2 s, values 0.. in steps of one ADC unit.
    static abftest::Recording TenSweeps()
    {
        abftest::Recording s;
        s.mode = 5;
        for (int i = 0; i < 10000; ++i)
            s.values.push_back(std::int16_t(i));
        s.samplesPerEpisode = 1000;
        s.episodes = 10;
        s.synchUnit = 12.5f;
        for (int e = 0; e < 10; ++e)
            s.synch.push_back({e * 160000, 1000});
        s.comment = "ten sweeps";
        s.tags = {{4000, "on"}};
        return s;
    }
    CDetailsCapture<cAxonDetails> axon;
};

constexpr double kStep = 10.0 / 32768.0;   // one ADC unit with unit gains

TEST_F(AxonDocTest, GapFreeRecordingIsOneStretchWithTagMarkers)
{
    SKM_REQUIRE_FIXTURES();
    auto doc = Open(skmtest::FixturesDir() + "/abf/File_axon_2.abf");
    ASSERT_TRUE(doc);
    EXPECT_STREQ(doc->GetRuntimeClassName(), "CAxonDoc");
    EXPECT_EQ(doc->GetFileType(), 8);
    EXPECT_EQ(doc->GetNumTraces(), 1);
    EXPECT_EQ(doc->GetNumSamples(0), 1200000);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 1.0);
    EXPECT_EQ(doc->GetTraceInfo(0), "10Vm");
    EXPECT_EQ(doc->GetTraceName(0), "mV");
    EXPECT_EQ(doc->GetTraceFlag(0), 1);
    EXPECT_FALSE(doc->IsEpisodic());
    EXPECT_EQ(doc->GetNumEvents(0), 0);
    EXPECT_FALSE(doc->GetEventChan(0)->GetLockedFlag());
    ASSERT_EQ(doc->GetNumMarkers(), 4);
    EXPECT_DOUBLE_EQ(doc->GetMarker(0)->m_Time, 26765.0);
    EXPECT_EQ(doc->GetMarker(0)->m_Label, "Clampex start acquisition");
    EXPECT_TRUE(doc->AreMarkersLocked());
    EXPECT_FALSE(doc->IsModified());

    ASSERT_EQ(axon.shown.size(), 1u);
    const cAxonDetails& d = axon.shown[0];
    EXPECT_EQ(d.m_FileType, "Gap free");
    EXPECT_FLOAT_EQ(d.m_FileVersion, 1.83f);
    EXPECT_TRUE(d.m_ShowCancel);
    EXPECT_EQ(d.m_NumSamples, 1200000);
    EXPECT_EQ(d.m_AcquisitionText,
              "Created: 11/06/2005 (d/m/y) at 14:15:00\r\n\r\nAcquisition mode: gap free\r\n\t (standard chart type)\r\n");

    // A block read far into the file equals the reader's own values.
    CAbfFile abf;
    abf.Open(skmtest::FixturesDir() + "/abf/File_axon_2.abf");
    float expected[3];
    abf.ReadChannelSamples(0, 1199997, 3, expected);
    const auto got = Samples(*doc, 0, 1199997, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got[std::size_t(i)], expected[i]);
}

TEST_F(AxonDocTest, EpisodesAreMarkedInChannelA)
{
    auto doc = Open(WriteAbf("sweeps.abf", abftest::BuildAbf2(TenSweeps())));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumSamples(0), 10000);
    EXPECT_TRUE(doc->IsEpisodic());
    ASSERT_EQ(doc->GetNumEvents(0), 10);
    for (int e = 0; e < 10; ++e) {
        const CEventSK* ev = doc->GetEvent(0, e);
        EXPECT_EQ(ev->GetStart(), e * 1000);
        EXPECT_EQ(ev->GetEnd(), e * 1000 + 2);
        EXPECT_FLOAT_EQ(ev->GetValue(), float(e * 2000));
        EXPECT_EQ(ev->GetLabel(), std::to_string(e * 2000));
    }
    EXPECT_EQ(doc->GetEventChanName(0), "Episode trigger point.");
    EXPECT_TRUE(doc->GetEventChan(0)->GetLockedFlag());
    // The tag at 4,000 synch units of 12.5 µs is at 50 ms.
    ASSERT_EQ(doc->GetNumMarkers(), 1);
    EXPECT_NEAR(doc->GetMarker(0)->m_Time, 50.0, 1e-9);
    EXPECT_NEAR(Samples(*doc, 0, 4321, 1)[0], 4321 * kStep, 1e-6);

    ASSERT_EQ(axon.shown.size(), 1u);
    EXPECT_EQ(axon.shown[0].m_FileType, "Episodic");
    EXPECT_EQ(axon.shown[0].m_Comment, "ten sweeps\r\n\r\nConcatenated sweeps: start marked by events in channel a.\r\n");
    EXPECT_EQ(axon.shown[0].m_AcquisitionText,
              "Created: 15/04/2023 (d/m/y) at 01:02:03\r\n\r\nAcquisition mode: episodic stimulation\r\n"
              "10 sweeps of 100.00 ms (1000 samples per channel)\r\n\tNote: Display is concatenated (gaps closed).\r\n");
}

TEST_F(AxonDocTest, VariableLengthSweepsAreReadAcrossEpisodes)
{
    abftest::Recording s;
    s.mode = 1;
    for (int i = 0; i < 1000; ++i)
        s.values.push_back(std::int16_t(i));
    s.synch = {{0, 300}, {5000, 500}, {9000, 200}};
    s.samplesPerEpisode = 500;
    s.episodes = 3;
    QuietOpen = 1;
    auto doc = Open(WriteAbf("variable.abf", abftest::BuildAbf1(s)));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(axon.shown.empty());
    ASSERT_EQ(doc->GetNumEvents(0), 3);
    EXPECT_EQ(doc->GetEventStart(0, 1), 300);
    EXPECT_EQ(doc->GetEventStart(0, 2), 800);
    EXPECT_EQ(doc->GetEvent(0, 2)->GetLabel(), "900");   // started 9,000 samples of 0.1 ms in
    // A block from 650 holds the last 150 samples of sweep 2, then sweep 3.
    const auto v = Samples(*doc, 0, 650, 350);
    for (int i = 0; i < 350; ++i)
        ASSERT_NEAR(v[std::size_t(i)], (650 + i) * kStep, 1e-6) << i;
}

TEST_F(AxonDocTest, TagTimesCountSamplesOfAllChannels)
{
    // Two channels at 0.1 ms: a tag at 1,000 samples is at 50 ms.
    abftest::Recording s;
    s.channels = {abftest::Channel{}, abftest::Channel{}};
    s.channels[1].adc = 1;
    s.channels[1].units = "pA";
    s.values.assign(4000, 3);
    s.tags = {{1000, "drug"}};
    auto doc = Open(WriteAbf("tags.abf", abftest::BuildAbf2(s)));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumMarkers(), 1);
    EXPECT_NEAR(doc->GetMarker(0)->m_Time, 50.0, 1e-9);
    EXPECT_EQ(doc->GetMarker(0)->m_Label, "drug");
    EXPECT_EQ(doc->GetTraceName(1), "pA");
    // The experimental gain divides the refilled values.
    doc->SetTraceGain(1, 2.0);
    EXPECT_NEAR(Samples(*doc, 1, 10, 1)[0], 1.5 * kStep, 1e-7);
}

// The header's tag count is checked against the file before reading: a count the file cannot hold is
// reported once and the tags that are there become markers. Many tags are put in time order in one go
// (tags of equal time keep their file order).
TEST_F(AxonDocTest, TagCountsCheckedAgainstTheFileAndManyTagsInTimeOrder)
{
    QuietOpen = 1;
    abftest::Recording two;
    two.values.assign(2000, 5);
    two.tags = {{100, "a"}, {300, "b"}};

    // ABF 1: three tags counted, the file cut after the second one's record.
    abftest::Recording three = two;
    three.tags.push_back({500, "c"});
    std::vector<std::uint8_t> abf1 = abftest::BuildAbf1(three);
    const std::int32_t tagBlock = *reinterpret_cast<const std::int32_t*>(&abf1[44]);
    abf1.resize(std::size_t(tagBlock) * 512 + 2 * 64);
    // ABF 2: the tag section's count made 2^31 - 1; the data after it reads as further tags.
    abftest::Bytes abf2;
    abf2.b = abftest::BuildAbf2(two);
    const std::uint32_t tagSectionBlock = *reinterpret_cast<const std::uint32_t*>(&abf2.b[76 + 16 * 11]);
    abf2.Put<std::int64_t>(76 + 16 * 11 + 8, 0x7FFFFFFF);
    const int abf2InFile = int((abf2.b.size() - std::size_t(tagSectionBlock) * 512) / 64);
    ASSERT_GT(abf2InFile, 2);

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string message;
        int markers;
    } cases[] = {
        {"ABF 1 cut in the tags", abf1,
         "ABF Error: The ABF file is damaged: its header counts 3 tags but the file holds only 2 of them. Those are "
         "read as markers; the rest are lost.",
         2},
        {"ABF 2 with a huge tag count", abf2.b,
         "ABF Error: The ABF file is damaged: its header counts 2147483647 tags but the file holds only " +
             std::to_string(abf2InFile) + " of them. Those are read as markers; the rest are lost.",
         abf2InFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        auto doc = Open(WriteAbf("tags.abf", c.bytes));
        ASSERT_TRUE(doc);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.LastMessage(), c.message);
        EXPECT_EQ(doc->GetNumSamples(0), 2000);
        ASSERT_EQ(doc->GetNumMarkers(), c.markers);
        // The real tags are there at their times (0.1 ms per sample); the rest of the markers follow
        // in time order.
        bool a = false, b = false;
        for (int i = 0; i < doc->GetNumMarkers(); ++i) {
            const CMarker* m = doc->GetMarker(i);
            a = a || (m->m_Label == "a" && std::fabs(m->m_Time - 10.0) < 1e-9);
            b = b || (m->m_Label == "b" && std::fabs(m->m_Time - 30.0) < 1e-9);
            if (i > 0) {
                EXPECT_LE(doc->GetMarker(i - 1)->m_Time, m->m_Time);
            }
        }
        EXPECT_TRUE(a && b);
    }

    // 30,000 tags out of time order, pairs of equal time, no message.
    abftest::Recording many;
    many.values.assign(2000, 5);
    for (int i = 0; i < 30000; ++i) many.tags.push_back({(i * 7919) % 15000, "t" + std::to_string(i)});
    host.messages.clear();
    auto doc = Open(WriteAbf("many.abf", abftest::BuildAbf1(many)));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(host.messages.empty()) << host.LastMessage();
    ASSERT_EQ(doc->GetNumMarkers(), 30000);
    for (int i = 0; i < 30000; ++i) {
        // Time k * 0.1 ms holds the tags j and j + 15000 with j = k * 7679 mod 15000 (7679 * 7919 = 1
        // mod 15000), in that order.
        const int k = i / 2;
        const int j = int(std::int64_t(k) * 7679 % 15000) + (i % 2) * 15000;
        ASSERT_NEAR(doc->GetMarker(i)->m_Time, 0.1 * k, 1e-9) << i;
        ASSERT_EQ(doc->GetMarker(i)->m_Label, "t" + std::to_string(j)) << i;
    }
}

// A synch array cut short in a mode that does not need it: the sweeps still open, and the user is
// told their start times are lost.
TEST_F(AxonDocTest, SynchArrayCutShortIsReportedAndTheSweepsOpen)
{
    QuietOpen = 1;
    abftest::Bytes b;
    b.b = abftest::BuildAbf2(TenSweeps());
    const std::uint64_t synchOffset = std::uint64_t(*reinterpret_cast<const std::uint32_t*>(&b.b[76 + 16 * 15])) * 512;
    ASSERT_GT(synchOffset, 0u);
    b.Put<std::int64_t>(76 + 16 * 15 + 8, 1000000000);   // 10^9 sweeps of 8 bytes
    host.messages.clear();
    auto doc = Open(WriteAbf("synch.abf", b.b));
    ASSERT_TRUE(doc);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(), "The ABF file is damaged: its synch array of 1000000000 sweeps ends at byte " +
                                      std::to_string(synchOffset + 8000000000ull) + " but the file holds only " +
                                      std::to_string(b.b.size()) + " bytes, so the sweep start times are lost.");
    EXPECT_EQ(doc->GetNumSamples(0), 10000);
    EXPECT_NEAR(Samples(*doc, 0, 9999, 1)[0], 9999 * kStep, 1e-6);
}

TEST_F(AxonDocTest, AcquisitionTextsOfEveryMode)
{
    struct Case {
        int mode;
        const char* text;
    };
    const Case cases[] = {
        {1, "Acquisition mode: variable-length event-detection\r\n3 variable-length segments\r\n"
            "Pre- and post-trigger length: 10 samples per channel\r\n\tNote: Display is concatenated (gaps closed).\r\n"},
        {2, "Acquisition mode: fixed-length event-detection\r\n3 sweeps of 50.00 ms (500 samples per channel)\r\n"
            "Pre-trigger length: 10 samples per channel\r\n\tNote: sweeps may overlap.\r\n"
            "\tDisplay is concatenated (gaps closed).\r\n"},
        {3, "Acquisition mode: gap free\r\n\t (standard chart type)\r\n"},
        {4, "Acquisition mode: high-speed oscilloscope\r\n3 sweeps of 50.00 ms (500 samples per channel)\r\n"
            "Pre-trigger length: 10 samples per channel\r\n\tNote: Display is concatenated (gaps closed).\r\n"},
        {5, "Acquisition mode: episodic stimulation\r\n3 sweeps of 50.00 ms (500 samples per channel)\r\n"
            "\tNote: Display is concatenated (gaps closed).\r\n"},
        {7, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAxonDoc::ComposeAcquisitionText(20230415, 3723000, c.mode, 3, 2, 1000, 20, 0.1),
                  std::string("Created: 15/04/2023 (d/m/y) at 01:02:03\r\n\r\n") + c.text)
            << "mode " << c.mode;
    // One sweep is "1 sweep".
    EXPECT_EQ(CAxonDoc::ComposeAcquisitionText(20230415, 3723000, 5, 1, 2, 1000, 20, 0.1),
              "Created: 15/04/2023 (d/m/y) at 01:02:03\r\n\r\nAcquisition mode: episodic stimulation\r\n1 sweep of "
              "50.00 ms (500 samples per channel)\r\n\tNote: Display is concatenated (gaps closed).\r\n");
}

TEST_F(AxonDocTest, SideCarHeaderReplacesEpisodeMarksButTagsStay)
{
    const std::string path = WriteAbf("saved.abf", abftest::BuildAbf2(TenSweeps()));
    QuietOpen = 1;
    {
        auto doc = Open(path);
        ASSERT_TRUE(doc);
        doc->SetTraceInfo(0, "renamed");
        ASSERT_TRUE(doc->WriteHeaderFile(false));
    }
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetTraceInfo(0), "renamed");   // the header was read
    EXPECT_EQ(doc->GetNumEvents(0), 10);   // from the header, not made a second time
    EXPECT_TRUE(doc->GetEventChan(0)->GetLockedFlag());
    EXPECT_EQ(doc->GetNumMarkers(), 1);    // the tag's marker is not doubled
    EXPECT_TRUE(doc->AreMarkersLocked());
}

TEST_F(AxonDocTest, UnusableFilesShowWhyAndLeaveNoDocument)
{
    EXPECT_FALSE(Open(Write("text.abf", "this is no recording at all")));
    // One message only: the reader's.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text.rfind("ABF Error: The file is not an Axon Binary Format file", 0), 0u);
    EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONSTOP));

    host.messages.clear();
    abftest::Recording empty;
    EXPECT_FALSE(Open(WriteAbf("empty.abf", abftest::BuildAbf2(empty))));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(), "This file does not contain any data.");

    // Cancel in the details dialog.
    host.messages.clear();
    axon.cancel = true;
    EXPECT_FALSE(Open(WriteAbf("sweeps.abf", abftest::BuildAbf2(TenSweeps()))));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AxonDocTest, ARefillThatFailsShowsOnceAndLeavesItsBlockUnread)
{
    // 1,500,000 samples: more than the reader holds ahead of a read.
    abftest::Recording s;
    for (int i = 0; i < 1500000; ++i)
        s.values.push_back(std::int16_t(i % 1000 + 1));
    const auto bytes = abftest::BuildAbf2(s);
    const std::string path = WriteAbf("cut.abf", bytes);
    QuietOpen = 1;
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    // The file keeps its first 600,000 samples only: blocks that reach past the new end are unread
    // (NaN, never 0), with one message; blocks before it still read.
    std::filesystem::resize_file(path, bytes.size() - 2 * 900000);
    EXPECT_TRUE(std::isnan(Samples(*doc, 0, 1200000, 1)[0]));
    EXPECT_TRUE(std::isnan(Samples(*doc, 0, 590000, 1)[0]));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage().rfind("ABF Error: The ABF file ends before byte", 0), 0u);
    EXPECT_NEAR(Samples(*doc, 0, 10000, 1)[0], 1 * kStep, 1e-7);
}

}  // namespace
