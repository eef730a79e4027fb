// The CFS file reader and the CFS reader's work: the real recording (values from independent
// readers in reference.json), scripted files for the cases it does not cover, and damaged copies.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "FormatFixtures.h"
#include "ScriptedCfsSource.h"
#include "doc/EventChans.h"
#include "formats/CfsFile.h"
#include "formats/CfsReader.h"
#include "support/ScriptedHost.h"

namespace {

using fmtfix::Reference;

// Checks the CFS file layer and the reader built on it, without a document. The real recording is
// compared with values from independent readers, scripted sources cover section layouts, sample
// types and refusals, and damaged copies must either read or throw CCfsError. The usual path is to
// make a source, give it to a CCfsReader, call Open and then FillBlock with one row pointer per
// trace. The reader goes on reading through its source after Open, so the source is declared first
// and outlives it.
struct cRows {
    std::vector<std::vector<float>> v;
    // Points into v, so v must not be resized, and a copied cRows would still point at the rows of
    // the original.
    std::vector<float*> p;
    // Each row holds a full block, the most one fill can need. The -1 filler shows which points a
    // fill left alone.
    explicit cRows(int traces) : v(std::size_t(traces), std::vector<float>(CCfsReader::kBlockSize, -1.0f))
    {
        for (auto& r : v)
            p.push_back(r.data());
    }
};

TEST(CfsFixture, MatchesIndependentReaders)
{
    // Both the recording and the reference values are needed here.
    SKM_REQUIRE_FIXTURES();
    CScriptedHost host;
    const nlohmann::json& ref = Reference().at("cfs/test_file.cfs");
    CCfsFile f(fmtfix::FixturePath("cfs/test_file.cfs"));
    int channels = 0, fileVars = 0, dsVars = 0, sections = 0;
    f.GetFileInfo(channels, fileVars, dsVars, sections);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(sections, ref.at("episodes").get<int>());
    std::string time, date, comment;
    f.GetGenInfo(time, date, comment);
    EXPECT_EQ(time, ref.at("time").get<std::string>());
    // The text has the day first, then the month and a two-digit year.
    EXPECT_EQ(date, "10/08/24");   // 2024-08-10
    EXPECT_EQ(comment, "Demonstration of C version");

    CCfsReader r(f);
    r.Open();
    ASSERT_EQ(r.GetNumTraces(), 2);
    EXPECT_TRUE(r.IsEpisodic());
    // x scale x 1000 in single precision: 10 ms for the stored 0.00999999977 s.
    EXPECT_NEAR(r.GetSampleInterval(), 1000.0 / ref.at("channels")[0].at("rate_hz").get<double>(), 1e-6);
    EXPECT_EQ(r.GetSectionLengths(), (std::vector<int>{256, 256, 256}));
    cRows rows(2);
    // Three sections of 256 points fit in one block. The checks below index up to 768 and rely on
    // this count.
    ASSERT_EQ(r.FillBlock(0, rows.p.data()), 768);
    EXPECT_EQ(rows.v[0][768], -1.0f);   // after the last section: untouched
    for (int t = 0; t < 2; ++t) {
        const auto& ch = ref.at("channels")[std::size_t(t)];
        SCOPED_TRACE(ch.at("name").get<std::string>());
        EXPECT_EQ(r.GetTrace(t).m_Label, ch.at("name").get<std::string>());
        EXPECT_EQ(r.GetTrace(t).m_Name, ch.at("units").get<std::string>());
        EXPECT_EQ(ch.at("n_samples_total").get<int>(), 768);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(rows.v[std::size_t(t)][std::size_t(i)], ch.at("first5")[std::size_t(i)].get<double>(), 1e-4);
        const auto& v = rows.v[std::size_t(t)];
        // The search stops at 768, because the -1 filler behind the data could pass for the
        // minimum.
        EXPECT_NEAR(*std::min_element(v.begin(), v.begin() + 768), ch.at("min").get<double>(), 1e-3);
        EXPECT_NEAR(*std::max_element(v.begin(), v.begin() + 768), ch.at("max").get<double>(), 1e-3);
        double sum = 0;
        for (int i = 0; i < 768; ++i)
            sum += v[std::size_t(i)];
        EXPECT_NEAR(sum / 768, ch.at("mean").get<double>(), 1e-3);
        // The offset is left out here, unlike in the document's range check, so this also says
        // that it adds nothing noticeable in this recording.
        EXPECT_NEAR(r.GetTrace(t).m_DisplayMax, r.GetTrace(t).m_YScale * 32767.0, 1e-3);
    }
    // A block from the middle of section 2 runs on into section 3.
    cRows mid(2);
    // Position 300 is point 44 of section 2: its remaining 212 points and the 256 of section 3
    // make 468.
    EXPECT_EQ(r.FillBlock(300, mid.p.data()), 468);
    EXPECT_EQ(mid.v[0][0], rows.v[0][300]);
    // Index 467 of this block is position 767, the last sample of the file.
    EXPECT_EQ(mid.v[1][467], rows.v[1][767]);

    CEventChanSet chans;
    r.MakeSectionEvents(chans);
    EXPECT_EQ(chans.GetEventChan(0).GetName(), "Sweep trigger point.");
    EXPECT_EQ(chans.GetEventChan(0).GetDescription(), "trigger");
    ASSERT_EQ(chans.GetNumEvents(0), 3);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(chans.GetEventStart(0, s), 256 * s);
        // Each start event is two points long, whatever the length of its section.
        EXPECT_EQ(chans.GetEventEnd(0, s), 256 * s + 2);
        EXPECT_EQ(chans.GetEvent(0, s)->GetLabel(), "0");   // no section variables
        EXPECT_EQ(chans.GetEvent(0, s)->GetTag(), 1);
    }
    EXPECT_EQ(r.ReadComment(), "Demonstration of C version");
    EXPECT_EQ(r.GetCreationText(), "Created on 10/08/24 at 12:03:14\r\n");

    // The file has no section variables: the library's error is shown, then the warnings.
    host.messages.clear();
    r.CheckSectionVariables();
    // The entries up to index 3 are read below, so a shorter list must end the test. The start
    // time's library error and warning come first, and the comment's warning comes last.
    ASSERT_EQ(host.messages.size(), 4u);
    EXPECT_EQ(host.messages[0].text, "Error; file handle: 0\nFunction: 8 GetVarDesc \nType: -26 Invalid variable number.");
    // rfind with position 0 tests for a prefix; the rest of the text is left open.
    EXPECT_EQ(host.messages[1].text.rfind("Warning: problem reading frame start times. CED reports ", 0), 0u);
    EXPECT_EQ(host.messages[1].type, unsigned(MB_ICONWARNING));
    EXPECT_EQ(host.messages[3].text.rfind("Warning: problem reading frame comment.", 0), 0u);
}

TEST(CfsSections, SectionsLaidEndToEndWithTheirEvents)
{
    CScriptedHost host;
    CScriptedCfs cfs;
    cfs.AddChan({1000, 1200, 900});
    // Ten points longer in section 2 than the first channel, to show that a section is as long as
    // its shortest waveform channel.
    cfs.AddChan({1000, 1210, 900}).m_Kind = kCfsEqualSpaced;
    // Its five points per section would shorten the sections if it were counted as a waveform.
    cfs.AddChan({5, 5, 5}).m_Kind = kCfsMatrix;   // not a waveform: skipped
    cfs.m_Starts = {0.0, 12.3456, 20.0};
    cfs.m_Comments = {"", "drug", ""};
    CCfsReader r(cfs);
    r.Open();
    EXPECT_EQ(r.GetNumTraces(), 2);
    // One entry per channel of the file, so a skipped channel keeps its place with 0.
    EXPECT_EQ(r.GetChanIsTrace(), (std::vector<int>{1, 1, 0}));
    // 1000 + 1200 + 900, with section 2 taken at the shorter of its two lengths.
    EXPECT_EQ(r.GetTotalSamples(), 3100);   // the longer channel's last 10 points of section 2 are not shown
    // The expected value is multiplied in single precision too, since 0.001f times 1000 need not
    // be exactly 1 once widened.
    EXPECT_DOUBLE_EQ(r.GetSampleInterval(), double(0.001f * 1000.0f));
    cRows rows(2);
    // Runs from position 1,500 to the end at 3,100.
    EXPECT_EQ(r.FillBlock(1500, rows.p.data()), 1600);
    EXPECT_EQ(rows.v[0][0], 10500.0f);     // section 2, point 500
    EXPECT_EQ(rows.v[0][699], 11199.0f);   // its last point
    EXPECT_EQ(rows.v[0][700], 20000.0f);   // section 3, point 0
    // Position 3,099 is point 899 of section 3. The second channel's ten surplus points in section
    // 2 have not shifted it.
    EXPECT_EQ(rows.v[1][1599], 20899.0f);
    EXPECT_EQ(rows.v[0][1600], -1.0f);
    // A start at the total count is accepted and yields nothing.
    EXPECT_EQ(r.FillBlock(3100, rows.p.data()), 0);

    CEventChanSet chans;
    r.MakeSectionEvents(chans);
    ASSERT_EQ(chans.GetNumEvents(0), 3);
    EXPECT_EQ(chans.GetEventStart(0, 1), 1000);
    EXPECT_EQ(chans.GetEventStart(0, 2), 2200);
    EXPECT_FLOAT_EQ(chans.GetEvent(0, 1)->GetValue(), 12345.6f);
    EXPECT_EQ(chans.GetEvent(0, 1)->GetLabel(), "12346: drug");
    EXPECT_EQ(chans.GetEvent(0, 2)->GetLabel(), "20000");
    r.CheckSectionVariables();
    // With start times and comments present the check stays silent, in contrast to the recording,
    // which has no section variables.
    EXPECT_TRUE(host.messages.empty());
}

TEST(CfsSections, ScalingAndPiecesOfEachType)
{
    CScriptedCfs cfs;
    // The reference is used before further channels are added; later the same channel is reached
    // through m_Chans by index.
    CScriptedCfs::cChan& i2 = cfs.AddChan({12000});
    i2.m_YScale = 0.001f;
    cfs.AddChan({12000}, kCfsRl4).m_YOffset = 1.0f;
    cfs.AddChan({12000}, kCfsRl8);
    // The scripted point 0 would be 0 and would hide a missing scale; 1000 times 0.001 must read
    // as 1.
    cfs.m_Chans[0].m_Sections[0][0] = 1000;
    CCfsReader r(cfs);
    r.Open();
    EXPECT_NEAR(r.GetTrace(0).m_DisplayMax, 32.767, 1e-5);
    // The lower limit uses -32768, one step further from zero than the upper one.
    EXPECT_NEAR(r.GetTrace(0).m_DisplayMin, -32.768, 1e-5);
    // Drops the calls that Open may have made, so that the list holds those of the one FillBlock
    // below.
    cfs.m_Calls.clear();
    cRows rows(3);
    ASSERT_EQ(r.FillBlock(0, rows.p.data()), 12000);
    EXPECT_FLOAT_EQ(rows.v[0][0], 1.0f);
    // The offset is added after scaling: point 11,999 reads as 12,000.
    EXPECT_FLOAT_EQ(rows.v[1][11999], 11999.0f + 1.0f);
    EXPECT_FLOAT_EQ(rows.v[2][11999], 11999.0f);
    // INT2 in one call, RL4 in 8,192 and the rest, RL8 in 4,096, 4,096 and the rest.
    EXPECT_EQ(cfs.m_Calls, (std::vector<int>{12000, 8192, 3808, 4096, 4096, 3808}));
}

TEST(CfsSections, FilesTheReaderRefuses)
{
    struct {
        const char* what;
        void (*setUp)(CScriptedCfs&);
        const char* message;
    } cases[] = {
        {"32-bit integers", [](CScriptedCfs& c) { c.AddChan({10}, kCfsInt4); }, "Can only handle INT2, RL4 or RL8 type data"},
        {"channels at two rates",
         [](CScriptedCfs& c) {
             // The x scales are listed per section, so one entry serves these one-section
             // channels, and the case on differing sections gives two.
             c.AddChan({10}).m_XScales = {0.0001f};
             c.AddChan({10}).m_XScales = {0.0002f};
         },
         "This version of Skelmora can only handle CFS files in which all channels are recorded with the same sample "
         "interval. Contact the author if this is a problem."},
        {"sections at two rates", [](CScriptedCfs& c) { c.AddChan({10, 10}).m_XScales = {0.001f, 0.002f}; },
         "Can't handle different timebases in different sections."},
    };
    for (const auto& c : cases) {
        CScriptedCfs cfs;
        c.setUp(cfs);
        CCfsReader r(cfs);
        try {
            r.Open();
            // Reached when Open returns normally; without it a file that was wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << c.what << " opened";
        } catch (const CCfsError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    EXPECT_EQ(CfsErrorReport(2, 11, -24), "Error; file handle: 2\nFunction: 11 GetDSChan \nType: -24 Invalid data "
                                          "section number (not in the range 1 to total number of sections).");
    EXPECT_EQ(CfsErrorText(-31), "-31 Wrong CFS version number in file");
    // A code without a text of its own gives an empty string, not a bare number.
    EXPECT_EQ(CfsErrorText(-9), "");
    EXPECT_EQ(CfsFunctionName(25), "25 AppendDS");
}

TEST(CfsSections, OneSectionIsNotEpisodic)
{
    SKM_REQUIRE_FIXTURES();
    CScriptedCfs cfs;
    cfs.AddChan({100});
    CCfsReader r(cfs);
    r.Open();
    EXPECT_FALSE(r.IsEpisodic());
    CEventChanSet chans;
    r.MakeSectionEvents(chans);
    // The start event is made even for a single section, although the recording is not episodic.
    ASSERT_EQ(chans.GetNumEvents(0), 1);
    EXPECT_EQ(chans.GetEventStart(0, 0), 0);
    // The script gives no start times, so the section counts as starting at 0.
    EXPECT_EQ(chans.GetEvent(0, 0)->GetValue(), 0.0f);
    EXPECT_EQ(chans.GetEvent(0, 0)->GetLabel(), "0");
}

class CfsDamage : public ::testing::Test {
protected:
    void SetUp() override { SKM_REQUIRE_FIXTURES(); }
    TempDir dir;
    std::vector<std::uint8_t> bytes = fmtfix::ReadAll(fmtfix::FixturePath("cfs/test_file.cfs"));

    // 0 when the copy opens, else the library error code of the refusal.
    int OpenCode(const std::vector<std::uint8_t>& b)
    {
        const std::string path = dir.File("copy.cfs");
        fmtfix::WriteAll(path, b);
        try {
            CCfsFile f(path);
            CCfsReader r(f);
            r.Open();
            // Sized by the trace count the damaged file claims, so that FillBlock has a row for
            // each.
            std::vector<std::vector<float>> v(std::size_t(r.GetNumTraces()), std::vector<float>(CCfsReader::kBlockSize));
            std::vector<float*> p;
            for (auto& row : v)
                p.push_back(row.data());
            r.FillBlock(0, p.data());
        } catch (const CCfsError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
            // A refusal that carries no library code would look like success, so it is returned as
            // 1.
            return e.GetCode() != 0 ? e.GetCode() : 1;
        }
        return 0;
    }
};

TEST_F(CfsDamage, TruncatedForeignAndOtherVersionsAreRefused)
{
    EXPECT_EQ(OpenCode({}), kCfsErrNotCfs);
    std::vector<std::uint8_t> other = bytes;
    // A change in the first byte means a foreign file, while one in byte 7 below is reported as
    // another CFS version.
    other[0] = 'X';
    EXPECT_EQ(OpenCode(other), kCfsErrNotCfs);
    std::vector<std::uint8_t> version = bytes;
    version[7] = '!';
    EXPECT_EQ(OpenCode(version), kCfsErrVersion);
    // The cuts go from inside the file header to inside the section table. That table starts at
    // 3690 with one 4-byte entry per section, so 3700 leaves the third entry two bytes short.
    for (const std::size_t keep : {100u, 200u, 383u, 1000u, 3600u, 3690u, 3700u})
        EXPECT_NE(OpenCode(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(keep))), 0) << keep;
    std::vector<std::uint8_t> table = bytes;
    // The second entry is at 3690 + 4. Pointing it at 3690 makes the section header overlap the
    // table that refers to it.
    fmtfix::PutI32(table, 3690 + 4, 3690);   // section 2's header inside the table
    EXPECT_EQ(OpenCode(table), kCfsErrBadPointers);
    std::vector<std::uint8_t> points = bytes;
    fmtfix::PutI32(points, 0xe3e, 100000);   // section 3, channel 0: points beyond the file
    // The exact code is left open; what matters is that points outside the file are not read.
    EXPECT_NE(OpenCode(points), 0);
    try {
        // The constructor itself opens the file and throws, so no reader is needed.
        CCfsFile f(dir.File("missing.cfs"));
        ADD_FAILURE();
    } catch (const CCfsError& e) {
        EXPECT_STREQ(e.what(), "Error; file handle: 0\nFunction: 13 OpenCFSFile \nType: -12 Opening of file on disk "
                               "failed (reading only).");
    }
}

TEST_F(CfsDamage, RandomDamageIsRefusedOrReadSafely)
{
    // Takes the messages that damaged copies may raise during the rounds.
    CScriptedHost host;
    fmtfix::cRng rng;
    int opened = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> b = bytes;
        // One to four bytes are changed per round, each time starting from an intact copy.
        for (int h = 0, hits = 1 + int(rng.Below(4)); h < hits; ++h) {
            // About two hits in three land in the first 384 bytes. The others land in 3612 to
            // 3701, which takes in section 3's channel entry and the section table up to its last
            // byte.
            const std::size_t at = rng.Below(3) == 0 ? 3612 + rng.Below(90) : rng.Below(384);
            b[at] = std::uint8_t(rng.Next());
        }
        (OpenCode(b) == 0 ? opened : refused)++;
    }
    // Both outcomes must occur, or the damage would be too mild or too harsh to exercise both
    // paths. Beyond that, the rounds show that no copy causes a crash or a foreign exception.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
