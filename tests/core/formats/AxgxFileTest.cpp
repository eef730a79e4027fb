// The AxoGraph X reader against the sample file (values from an independent reader in
// reference.json) and against small files built here, damaged ones included.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "AxgxTestFiles.h"
#include "formats/AxgxFile.h"
#include "platform/Host.h"

namespace {

// The part after the fixtures directory is also the key of this file in reference.json, so
// renaming the sample means changing both. The path is put together during static initialization,
// and the file itself is opened only inside the tests.
const std::string kFixture = skmtest::FixturesDir() + "/axgx/AxoGraph X File.axgx";

using namespace axgxtest;

// Most tests here follow one path: a Layout is turned into bytes by Build, Write puts the bytes on
// disk, and CAxgxFile opens the resulting path, so the reader goes through real file access.
// Refusal wraps that path for files that are expected to fail.
class AxgxTest : public ::testing::Test {
protected:
    // Each call truncates and rewrites the same built.axgx, so a test that builds a second file
    // has to finish with the first one before calling again. An empty vector gives a file of zero
    // length.
    std::string Write(const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = m_dir.File("built.axgx");
        // The stream is a temporary destroyed at the end of this statement, which flushes and
        // closes the file before the path is handed to a reader.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // The exception an open throws, with its icon.
    std::pair<std::string, unsigned> Refusal(const std::vector<std::uint8_t>& bytes)
    {
        // A new reader for each call keeps warnings or columns of one case out of the next.
        CAxgxFile f;
        try {
            f.Open(Write(bytes));
        } catch (const CAxgxException& e) {
            // A refused open must also leave the reader closed, which every case that goes through
            // here checks along with its message.
            EXPECT_FALSE(f.IsOpen());
            return {e.what(), e.m_nIcon};
        }
        // An empty text means the open succeeded. The icon cannot tell the two apart, because an
        // exception may carry icon 0 as well. Exceptions of another type are not caught and fail
        // the test.
        return {"", 0};
    }
    TempDir m_dir;
};

// ---------------------------------------------------------------------------------------------------

TEST_F(AxgxTest, SampleFileMatchesIndependentReader)
{
    // Stands before reference.json is read, since parsing a file that is not there throws.
    SKM_REQUIRE_FIXTURES();
    const nlohmann::json ref = [] {
        std::ifstream in(skmtest::FixturesDir() + "/reference.json");
        return nlohmann::json::parse(in).at("axgx/AxoGraph X File.axgx");
    }();
    CAxgxFile f;
    f.Open(kFixture);
    // Version 5, its trace headers in the layout of versions 3 to 5: one warning, of the version. All
    // six columns carry one trace identifier: six episodes of one trace, each the independent reader's
    // channel of that column.
    ASSERT_EQ(f.GetWarnings().size(), 1u);
    EXPECT_EQ(f.GetWarnings()[0], "Skelmora may not display AxoGraph X version 5 format correctly.");
    EXPECT_EQ(f.GetVersion(), 5);
    EXPECT_EQ(f.GetTimeTitle(), "Time (s)");
    // rfind with position 0 can match only at the start, so this tests the prefix without
    // searching the long comment.
    EXPECT_EQ(f.GetComment().rfind("--- Acquisition Settings ---", 0), 0u);
    const auto& channels = ref.at("channels");
    ASSERT_EQ(f.GetNumTraces(), 1);
    // An assertion and not an expectation, because the loop below uses the episode number as an
    // index into the reference channels.
    ASSERT_EQ(f.GetNumEpisodes(), int(channels.size()));
    EXPECT_TRUE(f.IsEpisodic());
    const int points = f.GetPointsPerColumn();
    for (int e = 0; e < f.GetNumEpisodes(); ++e) {
        const auto& ch = channels[std::size_t(e)];
        SCOPED_TRACE("episode " + std::to_string(e));
        const std::string units = ch.at("units");
        // The reference keeps name and units apart while the file has one title: name "Vm" with
        // units "mV" is expected as "Vm (mV)", and a channel without units as its bare name.
        EXPECT_EQ(f.GetColumn(0, e).m_Title, units.empty() ? ch.at("name").get<std::string>()
                                                           : ch.at("name").get<std::string>() + " (" + units + ")");
        // The interval is in milliseconds, so 1000 divided by it gives hertz: 0.1 ms is 10000 Hz.
        EXPECT_NEAR(1000.0 / f.GetSampleInterval(), ch.at("rate_hz").get<double>(), 1e-6);
        ASSERT_EQ(points, ch.at("n_samples").get<std::int64_t>());
        std::vector<float> v(static_cast<std::size_t>(points));
        // Positions run through all episodes of a trace, so episode e starts at e * points. The
        // cast comes before the multiplication to have it done in 64 bits.
        f.ReadTrace(0, std::int64_t(e) * points, points, v.data());
        // Values of picoamperes in amperes: compared relative to the channel's range.
        const double range = ch.at("max").get<double>() - ch.at("min").get<double>();
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(v[std::size_t(i)], ch.at("first5")[std::size_t(i)].get<double>(), 1e-6 * range);
        EXPECT_NEAR(*std::min_element(v.begin(), v.end()), ch.at("min").get<double>(), 1e-6 * range);
        EXPECT_NEAR(*std::max_element(v.begin(), v.end()), ch.at("max").get<double>(), 1e-6 * range);
        // Summed in double, as a float total over a whole episode would lose more than the
        // tolerance allows.
        double sum = 0;
        for (const float x : v)
            sum += x;
        EXPECT_NEAR(sum / double(v.size()), ch.at("mean").get<double>(), 1e-6 * range);
    }
    EXPECT_NEAR(f.GetStartTime(), 5e-5, 1e-12);
}

TEST_F(AxgxTest, EpisodesFromTraceIdentifiers)
{
    // Two traces of two episodes: identifiers 1, 2, 1, 2.
    Layout l;
    // Each column covers its own range of values: trace 0 holds 0 to 99 and then 100 to 199, trace
    // 1 holds 1000 to 1099 and then 1100 to 1199. A sample from the wrong trace or episode
    // therefore shows up as a wrong number.
    l.columns = {{6, u"Vm (mV)", Series(100, 0, 1)}, {6, u"Im (pA)", Series(100, 1000, 1)},
                 {6, u"", Series(100, 100, 1)}, {6, u"", Series(100, 1100, 1)}};
    l.ids = {1, 2, 1, 2};
    CAxgxFile f;
    f.Open(Write(Build(l)));
    EXPECT_TRUE(f.GetWarnings().empty());
    EXPECT_EQ(f.GetNumTraces(), 2);
    EXPECT_EQ(f.GetNumEpisodes(), 2);
    EXPECT_TRUE(f.IsEpisodic());
    EXPECT_EQ(f.GetNumSamples(), 200);
    EXPECT_EQ(f.GetPointsPerColumn(), 100);
    EXPECT_EQ(f.GetColumn(1, 0).m_Title, "Im (pA)");
    EXPECT_EQ(f.GetComment(), "notes");
    // The layout's default increment of 0.0001 s, reported in milliseconds.
    EXPECT_DOUBLE_EQ(f.GetSampleInterval(), 0.1);
    // A block starting 10 samples before the end of the first episode continues in the second.
    std::vector<float> v(30);
    // Ten samples, 1090 to 1099, come from column 2 and twenty, 1100 to 1119, from column 4. The
    // values run on without a gap, so one formula checks both sides of the boundary.
    f.ReadTrace(1, 90, 30, v.data());
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(v[std::size_t(i)], 1090 + i) << i;

    // The same four columns with four different identifiers become four traces of one episode.
    // Reusing the reader also checks that a second open replaces the grouping of the first.
    l.ids = {1, 2, 3, 4};
    f.Open(Write(Build(l)));
    EXPECT_EQ(f.GetNumTraces(), 4);
    EXPECT_EQ(f.GetNumEpisodes(), 1);
    EXPECT_FALSE(f.IsEpisodic());
}

TEST_F(AxgxTest, ColumnTypesScalingAndGain)
{
    // Scale 0.5, offset 1, gain 2: the integer 4 becomes 4 x 0.25 + 1 = 2; other types are divided.
    Layout l;
    // Traces are numbered from 0 in this order, so trace 0 is the scaled type 10 and traces 1 to 4
    // are types 6, 4, 5 and 7. The 16-bit column includes both ends of its range.
    l.columns = {{10, u"", {4, -8, 100}, 0.5, 1.0}, {6, u"", {4, 3, -2}}, {4, u"", {4, -32768, 32767}},
                 {5, u"", {4, -100000, 7}}, {7, u"", {4, 0.125, -1e6}}};
    l.ids = {1, 2, 3, 4, 5};
    CAxgxFile f;
    f.Open(Write(Build(l)));
    struct Case {
        int trace;
        double gain;
        float expected[3];
    };
    // For type 10 the gain divides the scale but not the offset: -8 gives -8 x 0.5 + 1 = -3 at
    // gain 1 and -8 x 0.25 + 1 = -1 at gain 2. Dividing the finished value would give -1.5. In the
    // other types the stored number itself is divided, as in 7 / 2 = 3.5 for trace 3.
    const Case cases[] = {
        {0, 1.0, {3.0f, -3.0f, 51.0f}}, {0, 2.0, {2.0f, -1.0f, 26.0f}}, {1, 2.0, {2.0f, 1.5f, -1.0f}},
        {2, 1.0, {4.0f, -32768.0f, 32767.0f}}, {3, 2.0, {2.0f, -50000.0f, 3.5f}}, {4, 4.0, {1.0f, 0.03125f, -250000.0f}},
    };
    for (const auto& c : cases) {
        float v[3];
        f.ReadTrace(c.trace, 0, 3, v, c.gain);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(v[i], c.expected[i]) << "trace " << c.trace << " gain " << c.gain << " point " << i;
    }
    float v[2];
    // Two samples from position 2 would end at 4 in a trace of 3, and the next line asks for trace
    // 5 where the last is 4. Both must throw and not return a shortened block.
    EXPECT_THROW(f.ReadTrace(0, 2, 2, v), CAxgxException);
    EXPECT_THROW(f.ReadTrace(5, 0, 1, v), CAxgxException);
}

TEST_F(AxgxTest, TitlesKeepTheLowByteOfEachCharacter)
{
    Layout l;
    l.columns = {{6, u"I (\u00B5A) \u0141", {1}}};   // micro sign stays, L-stroke (0x141) becomes 'A'
    l.ids = {1};
    CAxgxFile f;
    f.Open(Write(Build(l)));
    // The result is UTF-8, where the micro sign takes the two bytes C2 B5. The literal is split
    // after them because a hex escape takes in every hex digit that follows, and the "A" would
    // become part of it.
    EXPECT_EQ(f.GetColumn(0, 0).m_Title, "I (\xC2\xB5" "A) A");
}

TEST_F(AxgxTest, OlderVersionsWarnAndOpen)
{
    Layout l;
    l.version = 5;
    l.columns = {{6, u"a", {1, 2}}, {6, u"b", {3, 4}}};
    // Equal identifiers make the two columns two episodes of one trace. They need not start at 1.
    l.ids = {7, 7};
    CAxgxFile f;
    f.Open(Write(Build(l)));
    ASSERT_EQ(f.GetWarnings().size(), 1u);
    EXPECT_EQ(f.GetWarnings()[0], "Skelmora may not display AxoGraph X version 5 format correctly.");
    EXPECT_EQ(f.GetNumTraces(), 1);
    EXPECT_EQ(f.GetNumEpisodes(), 2);
}

TEST_F(AxgxTest, FilesThatCannotBeShownAreRefusedWithTheirMessage)
{
    // A valid file of three traces with two points each. Each call returns a new Layout, so a case
    // can change one thing and its refusal comes from that change alone.
    const auto good = [] {
        Layout l;
        l.columns = {{6, u"", {1, 2}}, {6, u"", {3, 4}}, {6, u"", {5, 6}}};
        l.ids = {1, 2, 3};
        return l;
    };
    struct Case {
        const char* what;
        std::function<std::vector<std::uint8_t>()> make;
        std::string text;
        unsigned icon;
    };
    // Edits on finished bytes rely on Build's order: 4 bytes of type, then version, column count,
    // points and column type as 4-byte big-endian numbers, which puts the low byte of the time
    // base's type at b[19]. The count includes the time base, hence "found 1" once the data
    // columns are cleared. "identifiers 1, 3" drops a column too, so that the header count still
    // matches and the gap in the identifiers is what gets reported.
    const Case cases[] = {
        {"older AxoGraph", [&] { auto b = Build(good()); std::memcpy(b.data(), "AxGr", 4); return b; },
         "Skelmora can only read AxoGraph X format files. Abandoning load", MB_ICONERROR},
        {"another type", [&] { auto b = Build(good()); std::memcpy(b.data(), "RIFF", 4); return b; },
         "File is not in AxoGraph format. Abandoning load", MB_ICONERROR},
        {"empty file", [] { return std::vector<std::uint8_t>{}; }, "File is not in AxoGraph format. Abandoning load", MB_ICONERROR},
        {"version 2", [&] { auto l = good(); l.version = 2; return Build(l); },
         "Skelmora does not recognize version 2 of the AxoGraph X format. Abandoning load.", MB_ICONERROR},
        {"version 7", [&] { auto l = good(); l.version = 7; return Build(l); },
         "Skelmora does not recognize version 7 of the AxoGraph X format. Abandoning load.", MB_ICONERROR},
        {"one column", [&] { auto l = good(); l.columns.clear(); return Build(l); },
         "Skelmora expects at least 2 columns in an AxoGraph file, but found 1", MB_ICONERROR},
        {"no time base", [&] { auto b = Build(good()); b[19] = 6; return b; },
         "Skelmora expects the first column in the file to be timebase information. It was not. Abandoning load.", MB_ICONERROR},
        {"unequal columns", [&] { auto l = good(); l.columns[2].values = {1, 2, 3}; return Build(l); },
         "Traces or episodes have differing numbers of samples.\r\nUnfortunately Skelmora cannot handle this. Abandoning load.",
         MB_ICONERROR},
        {"type 15", [&] { auto l = good(); l.columns[1].type = 15; return Build(l); },
         "Unrecognized column data type 15. Abandoning load.", MB_ICONERROR},
        {"type 2", [&] { auto l = good(); l.columns[1].type = 2; return Build(l); },
         "Unrecognized column data type 2. Abandoning load.", MB_ICONERROR},
        {"second time base", [&] { auto l = good(); l.columns[1].type = 9; return Build(l); },
         "Skelmora cannot read AxoGraph files with multiple timebase settings.\r\nAbandoning load.", MB_ICONERROR},
        {"header count", [&] { auto l = good(); l.ids = {1, 2}; return Build(l); },
         "Skelmora read 3 data columns and 2 column trace headers, but expected equal numbers.\r\n"
         "Skelmora cannot display the data correctly. Abandoning load.", MB_ICONERROR},
        {"column references", [&] { auto l = good(); l.yShift = 1; return Build(l); },
         "Unable to parse column references in trace header information. Please inform author. Data may not display correctly.",
         MB_ICONWARNING},
        {"identifiers 1, 3", [&] { auto l = good(); l.columns.pop_back(); l.ids = {1, 3}; return Build(l); },
         "Trace identifiers are not in the expected order in the file.\r\nSkelmora cannot handle this. Abandoning load.",
         MB_ICONERROR},
        {"identifiers 1, 2, 1", [&] { auto l = good(); l.ids = {1, 2, 1}; return Build(l); },
         "There are an unequal number of episodes in each trace.\r\nSkelmora cannot handle this. Abandoning load.",
         MB_ICONERROR},
        {"negative points", [&] { auto l = good(); l.columns[0].points = -5; return Build(l); },
         "The AxoGraph file is truncated or damaged: a column has -5 points.\r\nAbandoning load.", MB_ICONERROR},
        {"negative header count", [&] { auto l = good(); l.headerCount = -1; l.ids.clear(); auto b = Build(l);
                                        // Build takes a headerCount of -1 as "use ids.size()", so
                                        // it cannot write a negative count itself. With no
                                        // identifiers the count is the last four bytes of the
                                        // file, and filling them with FF makes it -1.
                                        std::fill(b.end() - 4, b.end(), std::uint8_t(0xFF)); return b; },
         "The AxoGraph file is truncated or damaged: it announces -1 trace headers.\r\nAbandoning load.", MB_ICONERROR},
        {"huge column", [&] { auto l = good(); l.columns[0].points = 0x7FFFFFF0; l.columns[1].points = 0x7FFFFFF0;
                              // All three data columns announce the same count, so the refusal is
                              // about the missing samples and not about unequal columns.
                              l.columns[2].points = 0x7FFFFFF0; return Build(l); },
         "The AxoGraph file is truncated or damaged: the file ends inside a column's samples.\r\nAbandoning load.", MB_ICONERROR},
        {"zero interval", [&] { auto l = good(); l.increment = 0; return Build(l); },
         "The AxoGraph file is truncated or damaged: the time base has an increment of 0 s.\r\nAbandoning load.", MB_ICONERROR},
        {"129 traces", [&] { Layout l; for (int i = 0; i < 129; ++i) { l.columns.push_back({6, u"", {1}}); l.ids.push_back(i + 1); }
                             return Build(l); },
         "This file has 129 traces in each episode. Skelmora can only handle 128.\r\nAbandoning load.", MB_ICONERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [text, icon] = Refusal(c.make());
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(icon, c.icon);
    }
    // The unchanged base file must open. Otherwise the cases above could be refused for a reason
    // they share.
    const auto [text, icon] = Refusal(Build(good()));
    EXPECT_EQ(text, "");
    (void)icon;

    CAxgxFile f;
    try {
        f.Open(m_dir.File("missing.axgx"));
        ADD_FAILURE();
    } catch (const CAxgxException& e) {
        EXPECT_STREQ(e.what(), "Failed to open file.");
        EXPECT_EQ(e.m_nIcon, 0u);
    }
}

TEST_F(AxgxTest, HeadersOfAnotherVersionAreNotReadAndTheOpenIsAbandoned)
{
    // Version 6 with a trace header of version 3: reading the headers stops there, and the headers not
    // read reference no columns.
    Layout l;
    l.columns = {{6, u"", {1, 2}}, {6, u"", {3, 4}}};
    l.ids = {1, 1};
    l.headerVersion = 3;
    // Refusal is not used here because its reader is gone when it returns, and the warnings are
    // checked after the failed open.
    CAxgxFile f;
    try {
        f.Open(Write(Build(l)));
        ADD_FAILURE() << "opened";
    } catch (const CAxgxException& e) {
        EXPECT_STREQ(e.what(), "Unable to parse column references in trace header information. Please inform author. "
                               "Data may not display correctly.");
        EXPECT_EQ(e.m_nIcon, unsigned(MB_ICONWARNING));
    }
    // The warning gathered before the exception is still there afterwards, so a caller can show it
    // along with the refusal.
    ASSERT_EQ(f.GetWarnings().size(), 1u);
    EXPECT_EQ(f.GetWarnings()[0], "Sadly, unable to read AxoGraph header information. Data may not display correctly.");
}

// Versions 3 to 5 store their trace headers without a version, in a layout of their own: read, they
// group the columns into traces and episodes as version 6 headers do.
TEST_F(AxgxTest, OlderHeadersGroupTracesAndEpisodes)
{
    for (const int version : {3, 4, 5}) {
        SCOPED_TRACE(version);
        Layout l;
        l.version = version;
        l.columns = {{6, u"a", {1, 2}}, {6, u"b", {3, 4}}, {6, u"", {5, 6}}, {6, u"", {7, 8}}};
        // Identifiers starting at 0 are accepted too. Trace 1 consists of the second and fourth
        // columns, which gives 3, 4 and then 7, 8 below.
        l.ids = {0, 1, 0, 1};
        CAxgxFile f;
        f.Open(Write(Build(l)));
        ASSERT_EQ(f.GetWarnings().size(), 1u);
        EXPECT_EQ(f.GetNumTraces(), 2);
        EXPECT_EQ(f.GetNumEpisodes(), 2);
        std::vector<float> v(4);
        f.ReadTrace(1, 0, 4, v.data());
        EXPECT_EQ(v, (std::vector<float>{3, 4, 7, 8}));
    }
    // Their column references are checked as in version 6.
    Layout shifted;
    shifted.version = 5;
    shifted.columns = {{6, u"", {1, 2}}, {6, u"", {3, 4}}};
    shifted.ids = {1, 2};
    // The headers now refer to Y columns 2 and 3 where 1 and 2 are expected.
    shifted.yShift = 1;
    EXPECT_EQ(Refusal(Build(shifted)).first,
              "Unable to parse column references in trace header information. Please inform author. Data may not "
              "display correctly.");
}

TEST_F(AxgxTest, TruncatedAndNoisyCopiesOfTheSampleFileNeverCrash)
{
    SKM_REQUIRE_FIXTURES();
    std::ifstream in(kFixture, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(bytes.size(), 2000u);
    // Returns the message of a refusal, or an empty string when the copy opened and every trace
    // could be read. Only CAxgxException is caught, so any other exception escaping the reader
    // fails the test.
    auto tryRead = [&](const std::vector<std::uint8_t>& b) -> std::string {
        CAxgxFile f;
        try {
            f.Open(Write(b));
            // The limit of 100000 samples keeps the buffer small, whatever number of samples a
            // damaged copy reports.
            std::vector<float> v(std::size_t(std::min<std::int64_t>(f.GetNumSamples(), 100000)));
            for (int t = 0; t < f.GetNumTraces(); ++t)
                f.ReadTrace(t, 0, int(v.size()), v.data());
            return "";
        } catch (const CAxgxException& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
            return e.what();
        }
    };
    // Cut inside the samples, the notes and the trace headers: all refused with a message.
    for (const std::size_t length : {std::size_t(0), std::size_t(6), std::size_t(11), std::size_t(40), std::size_t(3000),
                                     std::size_t(12246), std::size_t(12300), std::size_t(13240), std::size_t(14000)}) {
        SCOPED_TRACE(length);
        EXPECT_NE(tryRead(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length))), "");
    }
    // The fixed seed damages the same bytes in every run, so a failing trial can be repeated.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        // Starting from the intact bytes each time limits the damage to at most four bytes per
        // trial.
        auto copy = bytes;
        for (int k = 0; k < 4; ++k)
            copy[rng() % copy.size()] = std::uint8_t(rng());
        // The result is ignored on purpose: a changed byte in a sample or in the notes can leave a
        // readable file, so both opening and refusing are acceptable here.
        tryRead(copy);
    }
}

}  // namespace
