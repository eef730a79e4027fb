// The WinDaq file reader and the DataQ reader's work: the real recording (values from an independent
// reader in reference.json), a scripted recording for the refill, and damaged copies.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "FormatFixtures.h"
#include "ScriptedDataQSource.h"
#include "formats/DataQReader.h"
#include "formats/WinDaqFile.h"

namespace {

using fmtfix::Reference;

// Checks recordings at two levels: CWinDaqFile decodes header fields, calibrated samples and
// events, and CDataQReader draws on such a source to fill one float row per trace. Expected values
// for the real recording come from the JSON reference, while CScriptedDataQ supplies computed
// values, so positions and limits can be checked exactly. Each test calls Open() on the reader
// before asking for traces, labels or blocks. The damage tests alter copies of one byte image and
// run each copy through both classes to see whether an error text comes back.
TEST(WinDaqFixture, CalibratedChannelsAndCommentedEvents)
{
    SKM_REQUIRE_FIXTURES();
    const nlohmann::json& ref = Reference().at("wdq/AUTO.WDQ");
    CWinDaqFile f(fmtfix::FixturePath("wdq/AUTO.WDQ"));
    const auto& channels = ref.at("channels");
    // Stops the test on a mismatch, because the loop below indexes the file's channels by the
    // reference's count.
    ASSERT_EQ(f.GetChannelCount(), std::int16_t(channels.size()));
    EXPECT_EQ(f.GetHeaderSize(), 1156);
    EXPECT_EQ(f.GetSampleCount(), channels[0].at("n_samples").get<int>());
    EXPECT_DOUBLE_EQ(f.GetSampleRate(), channels[0].at("rate_hz").get<double>());
    EXPECT_EQ(f.GetStartTime(), 650303135);   // 1990-08-10T15:45:35Z
    const int n = f.GetSampleCount();
    std::vector<double> data(std::size_t(n) * channels.size());
    f.SetPosition(0, 0);
    // n counts samples per channel, so n times the channel count of doubles are written. They are
    // interleaved: with 6 channels, channel 3 of sample 2 is at 2 * 6 + 3 = 15.
    f.GetData(data.data(), n);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const auto& ch = channels[c];
        SCOPED_TRACE(ch.at("name").get<std::string>());
        EXPECT_EQ(f.GetChannelText(std::int16_t(c)), ch.at("annotation").get<std::string>());
        EXPECT_EQ(f.GetChannel(int(c)).m_Units, ch.at("units").get<std::string>());
        EXPECT_DOUBLE_EQ(f.GetChannel(int(c)).m_Slope, ch.at("cal_slope").get<double>());
        EXPECT_DOUBLE_EQ(f.GetChannel(int(c)).m_Intercept, ch.at("cal_intercept").get<double>());
        // Relative to the channel's maximum, but never tighter than 1e-9, so a channel with small
        // values does not demand more than double rounding allows.
        const double tol = 1e-9 * std::max(1.0, std::fabs(ch.at("max").get<double>()));
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(data[i * channels.size() + c], ch.at("first5")[i].get<double>(), tol);
        double lo = 1e300, hi = -1e300, sum = 0;
        for (int i = 0; i < n; ++i) {
            const double v = data[std::size_t(i) * channels.size() + c];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
        EXPECT_NEAR(lo, ch.at("min").get<double>(), tol);
        EXPECT_NEAR(hi, ch.at("max").get<double>(), tol);
        EXPECT_NEAR(sum / n, ch.at("mean").get<double>(), 1e-6 * std::max(1.0, std::fabs(ch.at("max").get<double>())));
    }
    const auto& events = ref.at("events");
    ASSERT_EQ(f.GetEvents().size(), events.size());
    for (std::size_t e = 0; e < events.size(); ++e) {
        EXPECT_EQ(f.GetEvents()[e].m_Sample, events[e].at("sample").get<int>());
        EXPECT_EQ(f.GetEvents()[e].m_Comment, events[e].at("label").get<std::string>());
        EXPECT_NEAR(f.GetEvents()[e].m_Sample / f.GetSampleRate(), events[e].at("t_s").get<double>(), 1e-9);
    }
    // Reading on from a position, and past the end (zeros).
    std::vector<double> tail(4 * channels.size(), -1.0);
    // Two samples remain from n - 2, so of the four requested, rows 0 and 1 hold data and rows 2
    // and 3 are zeros. The -1 prefill shows that the zeros were really written.
    f.SetPosition(n - 2, 0);
    f.GetData(tail.data(), 4);
    EXPECT_EQ(tail[0], data[std::size_t(n - 2) * channels.size()]);
    EXPECT_EQ(tail[2 * channels.size()], 0.0);
}

TEST(WinDaqFixture, DataQReaderFillsTracesFromTheFile)
{
    SKM_REQUIRE_FIXTURES();
    const nlohmann::json& ref = Reference().at("wdq/AUTO.WDQ");
    CWinDaqFile f(fmtfix::FixturePath("wdq/AUTO.WDQ"));
    CDataQReader r(f);
    r.Open();
    ASSERT_EQ(r.GetNumTraces(), 6);
    // The reader gives milliseconds where the file gives a rate in Hz: 1000 / 9.375 is about
    // 106.67 ms.
    EXPECT_DOUBLE_EQ(r.GetSampleInterval(), 1000.0 / 9.375);
    EXPECT_EQ(r.GetNumSamples(), 4067);
    EXPECT_EQ(r.GetLabel(3), "VEHICLE SPEED");
    std::vector<std::vector<float>> rows(6, std::vector<float>(CDataQReader::kBlockSize, -1.0f));
    std::vector<float*> p;
    for (auto& row : rows)
        p.push_back(row.data());
    ASSERT_EQ(r.FillBlock(0, p.data()), 4067);
    for (int t = 0; t < 6; ++t) {
        EXPECT_FLOAT_EQ(rows[std::size_t(t)][1], float(ref.at("channels")[std::size_t(t)].at("first5")[1].get<double>()));
        // Index 4067 is the first one past the data; it must have changed from the -1 prefill to
        // 0.
        EXPECT_EQ(rows[std::size_t(t)][4067], 0.0f);
    }
}

TEST(DataQReader, RefillFromAPositionAndLabels)
{
    CScriptedDataQ q;
    CDataQReader r(q);
    r.Open();
    EXPECT_EQ(r.GetNumTraces(), 4);
    EXPECT_DOUBLE_EQ(r.GetSampleInterval(), 1.0);
    EXPECT_EQ(r.GetLabel(0), "Vm");   // the trailing zero character dropped
    EXPECT_EQ(r.GetLabel(1), "");
    EXPECT_EQ(r.GetLabel(2), "I");
    std::vector<std::vector<float>> rows(4, std::vector<float>(CDataQReader::kBlockSize, -1.0f));
    std::vector<float*> p;
    for (auto& row : rows)
        p.push_back(row.data());
    // The scripted value is 1000 * channel + sample, so channel 2 at sample 90000 gives 92000.
    // Only 10000 samples are left from there, and m_Counts shows one request for exactly that
    // many, not for a whole block.
    EXPECT_EQ(r.FillBlock(90000, p.data()), 10000);
    EXPECT_EQ(q.m_Counts, (std::vector<std::int32_t>{10000}));
    EXPECT_EQ(rows[2][0], 92000.0f);
    EXPECT_EQ(rows[3][9999], 3000.0f + 99999.0f);
    // The rest of a partly filled block is zeroed; a tail left untouched would have a maximum of
    // -1.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(*std::max_element(rows[std::size_t(t)].begin() + 10000, rows[std::size_t(t)].end()), 0.0f);
    // A start at the sample count returns 0 and leaves the rows alone, unlike a partial block,
    // whose rest is cleared.
    EXPECT_EQ(r.FillBlock(100000, p.data()), 0);
    EXPECT_EQ(rows[2][0], 92000.0f);   // unchanged

    // More channels than the document holds: the first 128 become traces.
    CScriptedDataQ wide;
    wide.m_Channels = 130;
    wide.m_Samples = 10;
    wide.m_Texts.assign(130, "c");
    CDataQReader w(wide);
    w.Open();
    EXPECT_EQ(w.GetNumTraces(), 128);
    std::vector<std::vector<float>> wideRows(128, std::vector<float>(CDataQReader::kBlockSize));
    std::vector<float*> wp;
    for (auto& row : wideRows)
        wp.push_back(row.data());
    EXPECT_EQ(w.FillBlock(0, wp.data()), 10);
    // The last trace kept is channel 127: 127 * 1000 + 3.
    EXPECT_EQ(wideRows[127][3], 127003.0f);
}

// Holds the intact recording in bytes; tests change copies of it, so one kind of damage does not
// carry over into the next.
class WinDaqDamage : public ::testing::Test {
protected:
    void SetUp() override { SKM_REQUIRE_FIXTURES(); }
    TempDir dir;
    std::vector<std::uint8_t> bytes = fmtfix::ReadAll(fmtfix::FixturePath("wdq/AUTO.WDQ"));

    // Empty when the copy opens and reads; else the error text.
    std::string Open(const std::vector<std::uint8_t>& b)
    {
        const std::string path = dir.File("copy.wdq");
        fmtfix::WriteAll(path, b);
        try {
            CWinDaqFile f(path);
            CDataQReader r(f);
            r.Open();
            // Sized from the trace count the damaged copy reports, so the row pointers match what
            // FillBlock will fill.
            std::vector<std::vector<float>> rows(std::size_t(r.GetNumTraces()), std::vector<float>(CDataQReader::kBlockSize));
            std::vector<float*> p;
            for (auto& row : rows)
                p.push_back(row.data());
            r.FillBlock(0, p.data());
        } catch (const CWinDaqError& e) {
            // Only CWinDaqError counts as a refusal. An exception of another type leaves Open and
            // fails the test.
            return e.what();
        }
        return std::string();
    }
};

TEST_F(WinDaqDamage, TruncatedAndDamagedCopiesGiveAMessage)
{
    // The first three lengths end inside the 1156-byte header and 20000 ends among the samples.
    // 49960 is 1156 + 4067 samples * 6 channels * 2 bytes, so that copy ends just after the
    // samples, and 50000 ends a little further on.
    for (const std::size_t keep : {0u, 50u, 500u, 20000u, 49960u, 50000u})
        EXPECT_NE(Open(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(keep))).find("is not a WinDaq recording, or it is damaged"),
                  std::string::npos)
            << keep;
    std::vector<std::uint8_t> packed = bytes;
    packed[101] |= 0x40;
    EXPECT_NE(Open(packed).find("packed"), std::string::npos);
    std::vector<std::uint8_t> comment = bytes;
    fmtfix::PutI32(comment, 49960 + 4, std::int32_t(0x80000000u | 5000u));   // a comment beyond the file
    EXPECT_NE(Open(comment).find("event comment"), std::string::npos);
    std::vector<std::uint8_t> interval = bytes;
    std::fill(interval.begin() + 28, interval.begin() + 36, 0);
    EXPECT_NE(Open(interval).find("sample interval"), std::string::npos);
    EXPECT_FALSE(Open({}).empty());
    // The unchanged copy must still open, which shows that the refusals above come from the damage
    // and not from writing the copy.
    EXPECT_EQ(Open(bytes), "");
}

TEST_F(WinDaqDamage, RandomDamageIsRefusedOrReadSafely)
{
    fmtfix::cRng rng;
    int opened = 0, refused = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> b = bytes;
        for (int h = 0, hits = 1 + int(rng.Below(4)); h < hits; ++h) {
            // About one hit in three lands in the 173 bytes after the samples, the others in the
            // first 350 bytes of the header. Sample bytes are left out.
            const std::size_t at = rng.Below(3) == 0 ? 49960 + rng.Below(173) : rng.Below(350);
            b[at] = std::uint8_t(rng.Next());
        }
        (Open(b).empty() ? opened : refused)++;
    }
    // Both outcomes must occur over the 200 rounds; otherwise the damage would exercise only the
    // refusing or only the reading path.
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
