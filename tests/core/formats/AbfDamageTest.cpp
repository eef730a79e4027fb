// Damaged ABF files: truncated copies, impossible header values and random byte changes give a
// CAbfException with a readable text, never a crash, an out-of-bounds read or a huge allocation.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "AbfTestFiles.h"
#include "formats/AbfFile.h"

namespace {

// Feeds damaged recordings to CAbfFile and checks how it refuses them. The damage is done on a
// byte vector, from a real recording through Load or from a builder in abftest, and Save writes
// the result to a temporary folder for CAbfFile to open. The tests that cut files or change random
// bytes go through OpenAndRead, which turns a refusal into its text and a full read into an empty
// string. The others open the file themselves, to check the message, the cause or the state of the
// object afterwards.
const char* const kRecordings[] = {"File_axon_2.abf", "multichannelAbf1WithTags.abf", "2020_07_29_0062.abf",
                                   "2018_12_15_0000.abf", "171116sh_0011.abf", "2020_06_16_0001.abf"};

// Reads the file as raw bytes. A file that cannot be opened gives an empty vector rather than an
// error, so callers check for that before they cut or change the copy.
std::vector<std::uint8_t> Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes the first length bytes, replacing what an earlier case left under the same path. length
// must not exceed bytes.size(), or the write would read past the vector. The temporary stream
// closes at the end of the statement, so the file is complete when the caller opens it.
void Save(const std::string& path, const std::vector<std::uint8_t>& bytes, std::size_t length)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(length));
}

// Opens path and reads everything an open document would read: a few blocks of samples, every
// episode's length and start and every tag. Returns the exception's text, or "" when all went well.
std::string OpenAndRead(const std::string& path)
{
    // Only CAbfException counts as a refusal. Another exception type, such as std::bad_alloc from
    // an absurd size, passes through and fails the test.
    try {
        CAbfFile abf;
        abf.Open(path);
        const std::int64_t total = abf.GetTotalSamples();
        // One row per channel, each as long as the largest read below asks for.
        std::vector<std::vector<float>> rows(std::size_t(abf.GetNumChannels()), std::vector<float>(4096));
        std::vector<float*> ptrs;
        for (auto& r : rows)
            ptrs.push_back(r.data());
        // Start, middle and end of the recording. With fewer than 4096 samples the last position
        // is negative and is raised to 0, and the count is cut to what remains: 1000 samples are
        // read as 1000 from 0, 500 from 500 and 1000 from 0 again.
        for (const std::int64_t at : {std::int64_t(0), total / 2, total - 4096}) {
            const std::int64_t first = std::max<std::int64_t>(0, at);
            abf.ReadSamples(first, int(std::min<std::int64_t>(4096, total - first)), ptrs.data());
        }
        // Episodes are numbered from 1, so the last one is GetNumEpisodes() itself.
        for (unsigned e = 1; e <= abf.GetNumEpisodes(); ++e) {
            double ms = 0;
            abf.GetEpisodeStartTime(e, ms);
            EXPECT_LE(abf.GetEpisodeLength(e), abf.GetChunkSize());
        }
        // Tags are read in tens with a shorter last batch: 25 tags give 10, 10 and 5.
        for (int t = 0; t < abf.GetNumTags(); t += 10)
            abf.ReadTags(t, std::min(10, abf.GetNumTags() - t));
        return "";
    } catch (const CAbfException& e) {
        // An empty text would look like success to the callers, which tell the two apart by it.
        EXPECT_FALSE(std::string(e.what()).empty());
        return e.what();
    }
}

TEST(AbfDamage, TruncatedCopiesOfRecordingsAreRefusedClearly)
{
    SKM_REQUIRE_FIXTURES();
    TempDir dir;
    const std::string path = dir.File("cut.abf");
    for (const char* name : kRecordings) {
        SCOPED_TRACE(name);
        const auto bytes = Load(skmtest::FixturesDir() + "/abf/" + name);
        ASSERT_FALSE(bytes.empty());
        // The fixed lengths end inside the leading parts of the file: 3 stops within the four-byte
        // signature, and 511, 2047 and 6143 are each one byte short of a multiple of 512.
        for (const std::size_t length : {std::size_t(0), std::size_t(3), std::size_t(100), std::size_t(511),
                                         std::size_t(600), std::size_t(2047), std::size_t(6143), bytes.size() / 2}) {
            Save(path, bytes, std::min(length, bytes.size()));
            const std::string text = OpenAndRead(path);
            EXPECT_FALSE(text.empty()) << "length " << length;
        }
        // Half the file cuts every recording's samples.
        Save(path, bytes, bytes.size() / 2);
        EXPECT_NE(OpenAndRead(path).find("truncated"), std::string::npos);
        // The last byte lies in the samples, the synch array or the tags: refused or read, never a crash.
        Save(path, bytes, bytes.size() - 1);
        // The result is ignored because either outcome is allowed; the call itself is the check.
        OpenAndRead(path);
    }
}

TEST(AbfDamage, RandomByteChangesInHeadersNeverCrash)
{
    SKM_REQUIRE_FIXTURES();
    TempDir dir;
    const std::string path = dir.File("noisy.abf");
    // The fixed seed makes each run change the same bytes, so a failing trial can be repeated.
    // Adding a recording or a draw shifts the changes of the trials after it.
    std::mt19937 rng(20240601);
    for (const char* name : kRecordings) {
        SCOPED_TRACE(name);
        const auto bytes = Load(skmtest::FixturesDir() + "/abf/" + name);
        // Header fields and section tables sit in the first blocks.
        const std::size_t span = std::min<std::size_t>(bytes.size(), 8192);
        int refused = 0;
        for (int trial = 0; trial < 60; ++trial) {
            auto copy = bytes;
            // At most six bytes differ from the original, since positions may repeat and a new
            // value may equal the old one.
            for (int k = 0; k < 6; ++k)
                copy[rng() % span] = std::uint8_t(rng());
            Save(path, copy, copy.size());
            refused += OpenAndRead(path).empty() ? 0 : 1;
        }
        EXPECT_LT(refused, 60);   // many changes hit unused bytes and must not stop the file opening
    }
}

// One field of a good file set to an impossible value.
struct Patch {
    // Names the case in the failure trace.
    const char* what;
    // Edits the bytes in place; the generic lambdas below are instantiated for abftest::Bytes when
    // they are stored here.
    std::function<void(abftest::Bytes&)> apply;
    const char* expected;   // part of the message
};

TEST(AbfDamage, ImpossibleHeaderValuesAreRefusedBeforeUse)
{
    // The sizes agree exactly: 10 episodes of 400 make the 4000 values, counted over both
    // channels. So an 11th sweep would need 4400 values, and a sweep of 401 cannot be shared
    // evenly by two channels.
    abftest::Recording s;
    s.mode = 5;
    s.channels = {abftest::Channel{}, abftest::Channel{}};
    s.values.assign(4000, 7);
    s.samplesPerEpisode = 400;
    s.episodes = 10;
    s.tags = {{10, "t"}};
    const auto abf2 = abftest::BuildAbf2(s);
    const auto abf1 = abftest::BuildAbf1(s);
    // Positions of the ABF 2 section table entries (76 + 16 x section).
    const std::size_t adc = 76 + 16 * 1, strings = 76 + 16 * 9, data = 76 + 16 * 10;
    // The flag picks the format to patch, true for ABF 2. As the patches use it, a section entry
    // holds the start block at +0, the bytes per item at +4 and the item count at +8, so the data
    // section's count lies at 76 + 160 + 8 = 244.
    const std::vector<std::pair<bool, Patch>> cases = {
        {true, {"200 channels", [&](auto& b) { b.template Put<std::int64_t>(adc + 8, 200); }, "1 to 16"}},
        {true, {"negative channel count", [&](auto& b) { b.template Put<std::int64_t>(adc + 8, -3); }, "-3"}},
        {true, {"data beyond the end", [&](auto& b) { b.template Put<std::int64_t>(data + 8, std::int64_t(1) << 40); }, "truncated"}},
        {true, {"data at a far block", [&](auto& b) { b.template Put<std::uint32_t>(data, 0xFFFFFFFFu); }, "truncated"}},
        {true, {"huge strings", [&](auto& b) { b.template Put<std::uint32_t>(strings + 4, 0x7FFFFFFFu); }, "strings"}},
        {true, {"4-byte samples in integer file", [&](auto& b) { b.template Put<std::uint32_t>(data + 4, 4); }, "bytes long"}},
        {true, {"unknown mode", [&](auto& b) { b.template Put<std::int16_t>(512, 9); }, "operation mode 9"}},
        {true, {"zero interval", [&](auto& b) { b.template Put<float>(512 + 2, 0.0f); }, "sample interval"}},
        {true, {"more sweeps than data", [&](auto& b) { b.template Put<std::uint32_t>(12, 11); }, "sweeps"}},
        {true, {"variable length without synch", [&](auto& b) { b.template Put<std::int16_t>(512, 1); }, "synch array"}},
        {true, {"ADC 40", [&](auto& b) { b.template Put<std::int16_t>(1024, 40); }, "ADC 40"}},
        {true, {"not ABF", [&](auto& b) { b.PutRaw(0, "ABF3", 4); }, "Axon Binary Format"}},
        {false, {"200 channels", [&](auto& b) { b.template Put<std::int16_t>(120, 200); }, "1 to 16"}},
        {false, {"negative length", [&](auto& b) { b.template Put<std::int32_t>(10, -5); }, "negative"}},
        {false, {"sampling sequence", [&](auto& b) { b.template Put<std::int16_t>(412, 16); }, "ADC 16"}},
        {false, {"no resolution", [&](auto& b) { b.template Put<std::int32_t>(252, 0); }, "resolution"}},
        {false, {"version 7", [&](auto& b) { b.template Put<float>(4, 7.0f); }, "version 7"}},
        {false, {"data beyond the end", [&](auto& b) { b.template Put<std::int32_t>(40, 0x7FFFFFFF); }, "truncated"}},
        {false, {"odd sweep", [&](auto& b) { b.template Put<std::int32_t>(138, 401); }, "sweeps are 401"}},
    };
    TempDir dir;
    for (const auto& [v2, patch] : cases) {
        SCOPED_TRACE(std::string(v2 ? "ABF 2: " : "ABF 1: ") + patch.what);
        abftest::Bytes b;
        // Each case starts from a fresh copy, so the message comes from its own patch and not from
        // an earlier one.
        b.b = v2 ? abf2 : abf1;
        patch.apply(b);
        const std::string path = dir.File("patched.abf");
        Save(path, b.b, b.b.size());
        CAbfFile file;
        try {
            file.Open(path);
            ADD_FAILURE() << "opened";
        } catch (const CAbfException& e) {
            EXPECT_NE(std::string(e.what()).find(patch.expected), std::string::npos) << e.what();
        }
        // A refused Open must not leave the object half open.
        EXPECT_FALSE(file.IsOpen());
    }
    // The untouched files open.
    Save(dir.File("good2.abf"), abf2, abf2.size());
    Save(dir.File("good1.abf"), abf1, abf1.size());
    // Shows that the builders' output is valid, so the refusals above come from the patched
    // fields.
    EXPECT_EQ(OpenAndRead(dir.File("good2.abf")), "");
    EXPECT_EQ(OpenAndRead(dir.File("good1.abf")), "");
}

TEST(AbfDamage, TagsBeyondTheEndFailOnlyTheTagRead)
{
    abftest::Recording s;
    s.values.assign(1000, 1);
    s.tags = {{10, "a"}, {20, "b"}};
    auto bytes = abftest::BuildAbf2(s);
    abftest::Bytes b;
    b.b = bytes;
    // The count of section 11, at byte 260, now claims 5000 tags while the file holds two.
    b.Put<std::int64_t>(76 + 16 * 11 + 8, 5000);   // 5,000 tags
    TempDir dir;
    Save(dir.File("t.abf"), b.b, b.b.size());
    CAbfFile abf;
    // Open must accept the overstated count: tags are checked when they are read, so the samples
    // and the two real tags stay within reach.
    abf.Open(dir.File("t.abf"));
    EXPECT_EQ(abf.GetTotalSamples(), 1000);
    EXPECT_EQ(abf.ReadTags(0, 2)[1].m_Comment, "b");
    try {
        // The last ten claimed tags, 4990 to 4999, would lie far past the end of the file.
        abf.ReadTags(4990, 10);
        ADD_FAILURE() << "read";
    } catch (const CAbfException& e) {
        EXPECT_EQ(e.m_cause, CAbfException::truncated);
    }
}

TEST(AbfDamage, MissingAndUnreadableFiles)
{
    CAbfFile abf;
    try {
        // The same object is used again below, so a failed Open must leave it fit for another.
        abf.Open("/nonexistent/folder/x.abf");
        ADD_FAILURE();
    } catch (const CAbfException& e) {
        EXPECT_EQ(e.m_cause, CAbfException::cannotOpen);
        EXPECT_NE(std::string(e.what()).find("x.abf"), std::string::npos);
    }
    TempDir dir;
    try {
        // On Linux a folder can be opened for reading and only fails at the first read, yet it has
        // to be reported as cannotOpen and not as a truncated file.
        abf.Open(dir.Path().string());   // a folder
        ADD_FAILURE();
    } catch (const CAbfException& e) {
        EXPECT_EQ(e.m_cause, CAbfException::cannotOpen);
    }
}

}  // namespace
