// The ABF reader against real recordings (values from independent readers in reference.json) and
// against small files built here for the cases the recordings do not cover.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "AbfTestFiles.h"
#include "formats/AbfFile.h"

namespace {

const nlohmann::json& AbfReference()
{
    static const nlohmann::json ref = [] {
        std::ifstream in(skmtest::FixturesDir() + "/reference.json");
        return nlohmann::json::parse(in);
    }();
    return ref;
}

std::string WithoutSpaces(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The reference readers drop characters outside ASCII from tag texts.
std::string AsciiOnly(const std::string& s)
{
    std::string out;
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x80)
            out += c;
    return out;
}

int ModeOf(const std::string& name)
{
    if (name == "gap-free")
        return CAbfFile::gapFree;
    if (name == "episodic stimulation")
        return CAbfFile::episodicStimulation;
    if (name == "event-driven variable length")
        return CAbfFile::variableLengthEvents;
    ADD_FAILURE() << "unknown mode " << name;
    return 0;
}

class AbfFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(AbfFixture, MatchesIndependentReaders)
{
    SKM_REQUIRE_FIXTURES();
    const nlohmann::json& ref = AbfReference().at("abf/" + GetParam());
    CAbfFile abf;
    abf.Open(skmtest::FixturesDir() + "/abf/" + GetParam());
    EXPECT_EQ(abf.GetMajorVersion(), ref.at("format").get<std::string>().rfind("ABF2", 0) == 0 ? 2 : 1);
    EXPECT_EQ(abf.GetOperationMode(), ModeOf(ref.at("operation_mode")));

    const auto& channels = ref.at("channels");
    ASSERT_EQ(abf.GetNumChannels(), int(channels.size()));
    const std::int64_t total = channels[0].at("n_samples_total");
    ASSERT_EQ(abf.GetTotalSamples(), total);
    EXPECT_TRUE(abf.HasData());

    // Episodes: lengths and start times; a gap-free recording is cut into pseudo-episodes.
    if (abf.GetOperationMode() == CAbfFile::gapFree) {
        EXPECT_EQ(abf.GetChunkSize(), CAbfFile::kDefaultChunk);
        EXPECT_EQ(abf.GetNumEpisodes(), unsigned((total + 32767) / 32768));
        std::int64_t sum = 0;
        for (unsigned e = 1; e <= abf.GetNumEpisodes(); ++e)
            sum += abf.GetEpisodeLength(e);
        EXPECT_EQ(sum, total);
    } else {
        ASSERT_EQ(abf.GetNumEpisodes(), ref.at("episodes").get<unsigned>());
        const auto& n = channels[0].at("n_samples");
        std::int64_t first = 0;
        for (unsigned e = 1; e <= abf.GetNumEpisodes(); ++e) {
            const unsigned expected = n.is_array() ? n[e - 1].get<unsigned>() : n.get<unsigned>();
            EXPECT_EQ(abf.GetEpisodeLength(e), expected) << "episode " << e;
            EXPECT_EQ(abf.GetEpisodeFirstSample(e), first);
            first += expected;
        }
        EXPECT_GE(abf.GetChunkSize(), abf.GetEpisodeLength(1));
    }
    const auto& starts = ref.at("episode_start_s");
    for (std::size_t e = 0; e < starts.size(); ++e) {
        double ms = -1;
        ASSERT_TRUE(abf.GetEpisodeStartTime(unsigned(e + 1), ms));
        EXPECT_NEAR(ms / 1000.0, starts[e].get<double>(), 1e-4) << "episode " << e + 1;
    }

    // Every sample, read in blocks as the document's cache reads them.
    const int nch = abf.GetNumChannels();
    std::vector<std::vector<float>> rows(std::size_t(nch), std::vector<float>(32768));
    std::vector<float*> ptrs;
    for (auto& r : rows)
        ptrs.push_back(r.data());
    std::vector<double> sum(std::size_t(nch), 0.0), lo(std::size_t(nch), 1e300), hi(std::size_t(nch), -1e300);
    for (std::int64_t p = 0; p < total; p += 32768) {
        const int n = int(std::min<std::int64_t>(32768, total - p));
        abf.ReadSamples(p, n, ptrs.data());
        for (int c = 0; c < nch; ++c)
            for (int i = 0; i < n; ++i) {
                const double v = rows[std::size_t(c)][std::size_t(i)];
                sum[std::size_t(c)] += v;
                lo[std::size_t(c)] = std::min(lo[std::size_t(c)], v);
                hi[std::size_t(c)] = std::max(hi[std::size_t(c)], v);
            }
    }
    for (int c = 0; c < nch; ++c) {
        const auto& ch = channels[std::size_t(c)];
        SCOPED_TRACE("channel " + std::to_string(c));
        EXPECT_EQ(WithoutSpaces(abf.GetChannel(c).m_Name), ch.at("name").get<std::string>());
        EXPECT_EQ(abf.GetChannel(c).m_Units, ch.at("units").get<std::string>());
        EXPECT_NEAR(1e6 / abf.GetSampleIntervalUs(), ch.at("rate_hz").get<double>(), 1e-6);
        float first5[5];
        abf.ReadChannelSamples(c, 0, 5, first5);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(first5[i], ch.at("first5")[std::size_t(i)].get<double>(), 1e-4) << "sample " << i;
        EXPECT_NEAR(lo[std::size_t(c)], ch.at("min").get<double>(), 1e-4);
        EXPECT_NEAR(hi[std::size_t(c)], ch.at("max").get<double>(), 1e-4);
        EXPECT_NEAR(sum[std::size_t(c)] / double(total), ch.at("mean").get<double>(), 1e-4);
    }

    // Tags: time in samples of all channels, as a marker time (the document's rule).
    const auto& events = ref.at("events");
    ASSERT_EQ(abf.GetNumTags(), int(events.size()));
    const auto tags = abf.ReadTags(0, abf.GetNumTags());
    const float intervalMs = abf.GetSampleIntervalUs() / 1000.0f;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const double ms = double(tags[i].m_Time) * intervalMs / nch;
        EXPECT_NEAR(ms / 1000.0, events[i].at("t_s").get<double>(), 1e-4) << "tag " << i;
        EXPECT_EQ(AsciiOnly(tags[i].m_Comment), events[i].at("label").get<std::string>());
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, AbfFixture,
                         ::testing::Values("File_axon_2.abf", "multichannelAbf1WithTags.abf", "2020_07_29_0062.abf",
                                           "2018_12_15_0000.abf", "171116sh_0011.abf", "2020_06_16_0001.abf"),
                         [](const auto& info) {
                             std::string n = info.param.substr(0, info.param.size() - 4);
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

TEST(AbfFile, HeaderTextsOfRecordings)
{
    SKM_REQUIRE_FIXTURES();
    CAbfFile abf;
    abf.Open(skmtest::FixturesDir() + "/abf/File_axon_2.abf");
    EXPECT_EQ(abf.GetStartDate(), 20050611u);
    EXPECT_EQ(abf.GetStartTimeMs(), 51300u * 1000u + 712u);
    EXPECT_FLOAT_EQ(abf.GetFileVersion(), 1.83f);
    EXPECT_EQ(abf.GetSamplesPerEpisode(), 256);
    // A tag comment in the file's 8-bit code page arrives as UTF-8.
    EXPECT_EQ(abf.ReadTags(1, 1)[0].m_Comment, "C:\\Axon\\r\xC3\xA9sultats\\06-05\\11-06-05\\05611005.abf");

    abf.Open(skmtest::FixturesDir() + "/abf/2020_07_29_0062.abf");
    EXPECT_NEAR(abf.GetFileVersion(), 2.9f, 1e-6);
    EXPECT_EQ(abf.GetStartDate(), 20200729u);
    EXPECT_EQ(abf.GetChannel(0).m_nPhysical, 0);
    EXPECT_EQ(abf.GetChannel(1).m_nPhysical, 2);   // the second acquired channel is ADC 2
}

TEST(AbfFile, ReadsAnywhereAgreeWithOneSequentialRead)
{
    SKM_REQUIRE_FIXTURES();
    // Windows at random places and of random sizes, across the read-ahead buffer's edges, give the
    // values of one pass over the whole recording.
    CAbfFile abf;
    abf.Open(skmtest::FixturesDir() + "/abf/2020_07_29_0062.abf");
    const std::int64_t total = abf.GetTotalSamples();
    std::vector<float> all0(static_cast<std::size_t>(total)), all1(static_cast<std::size_t>(total));
    float* both[] = {all0.data(), all1.data()};
    abf.ReadSamples(0, int(total), both);
    std::mt19937 rng(3);
    std::vector<float> w0(70000), w1(70000);
    for (int trial = 0; trial < 200; ++trial) {
        const int count = int(rng() % 70000);
        const std::int64_t first = std::int64_t(rng() % std::uint32_t(total - count + 1));
        float* rows[] = {w0.data(), trial % 3 == 0 ? nullptr : w1.data()};
        abf.ReadSamples(first, count, rows);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(w0[std::size_t(i)], all0[std::size_t(first + i)]) << first << "+" << i;
            if (rows[1]) {
                ASSERT_EQ(w1[std::size_t(i)], all1[std::size_t(first + i)]) << first << "+" << i;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Built files

std::string WriteFile(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::vector<std::int16_t> Ramp(int n, int channels)
{
    std::vector<std::int16_t> v(std::size_t(n) * std::size_t(channels));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            v[std::size_t(i * channels + c)] = std::int16_t((i % 30000) * (c % 2 == 0 ? 1 : -1));
    return v;
}

using Builder = std::vector<std::uint8_t> (*)(const abftest::Recording&, std::int64_t);
std::vector<std::uint8_t> Abf1(const abftest::Recording& s, std::int64_t) { return abftest::BuildAbf1(s); }
std::vector<std::uint8_t> Abf2(const abftest::Recording& s, std::int64_t n) { return abftest::BuildAbf2(s, n); }

class AbfBoth : public ::testing::TestWithParam<Builder> {
protected:
    std::string Write(const abftest::Recording& s) { return WriteFile(m_dir, "built.abf", GetParam()(s, -1)); }
    TempDir m_dir;
};

TEST_P(AbfBoth, VariableLengthSweepsReadAcrossEpisodes)
{
    // Sweeps of 300, 500 and 200 samples: position 650 lies 350 samples into the second sweep.
    abftest::Recording s;
    s.mode = 1;
    s.values = Ramp(1000, 1);
    s.synch = {{100, 300}, {5000, 500}, {9000, 200}};
    s.samplesPerEpisode = 2000;
    s.episodes = 3;
    CAbfFile abf;
    abf.Open(Write(s));
    ASSERT_EQ(abf.GetNumEpisodes(), 3u);
    EXPECT_EQ(abf.GetEpisodeLength(1), 300u);
    EXPECT_EQ(abf.GetEpisodeLength(2), 500u);
    EXPECT_EQ(abf.GetEpisodeLength(3), 200u);
    EXPECT_EQ(abf.GetEpisodeFirstSample(3), 800);
    EXPECT_EQ(abf.GetChunkSize(), 500u);
    EXPECT_EQ(abf.GetTotalSamples(), 1000);
    double ms = 0;
    ASSERT_TRUE(abf.GetEpisodeStartTime(2, ms));
    EXPECT_NEAR(ms, 500.0, 1e-9);   // synch start in samples x 0.1 ms
    std::vector<float> out(350);
    abf.ReadChannelSamples(0, 650, 350, out.data());
    for (int i = 0; i < 350; ++i)
        ASSERT_NEAR(out[std::size_t(i)], (650 + i) * 10.0 / 32768.0, 1e-6) << i;
    std::vector<float> episode(abf.GetChunkSize());
    EXPECT_EQ(abf.ReadEpisode(0, 3, episode.data(), unsigned(episode.size())), 200u);
    EXPECT_NEAR(episode[0], 800 * 10.0 / 32768.0, 1e-6);
}

TEST_P(AbfBoth, EpisodesScalingAndTags)
{
    // Ten sweeps of 1,000 samples of two channels at 0.1 ms; the second channel has gains, an offset
    // and a telegraphed amplifier gain. Synch times and tags count 12.5 µs units: a tag at 4,000 units
    // is 50 ms, 1,000 samples of both channels together.
    abftest::Recording s;
    s.mode = 5;
    s.channels = {abftest::Channel{}, abftest::Channel{}};
    auto& c1 = s.channels[1];
    c1.adc = 3;
    c1.name = "Im";
    c1.units = "pA";
    c1.instrumentScale = 0.0005f;
    c1.programmableGain = 2.0f;
    c1.instrumentOffset = 1.5f;
    c1.signalOffset = 0.5f;
    c1.telegraph = true;
    c1.telegraphGain = 5.0f;
    s.values = Ramp(10000, 2);
    s.samplesPerEpisode = 2000;
    s.episodes = 10;
    s.synchUnit = 12.5f;
    for (int e = 0; e < 10; ++e)
        s.synch.push_back({e * 160000, 2000});   // every 2 s
    s.tags = {{4000, "drug on"}};
    s.comment = "cell 3  ";
    CAbfFile abf;
    abf.Open(Write(s));
    EXPECT_EQ(abf.GetNumChannels(), 2);
    EXPECT_EQ(abf.GetNumEpisodes(), 10u);
    EXPECT_EQ(abf.GetTotalSamples(), 10000);
    for (unsigned e = 1; e <= 10; ++e) {
        EXPECT_EQ(abf.GetEpisodeLength(e), 1000u);
        EXPECT_EQ(abf.GetEpisodeFirstSample(e), (e - 1) * 1000);
        double ms = 0;
        ASSERT_TRUE(abf.GetEpisodeStartTime(e, ms));
        EXPECT_NEAR(ms, (e - 1) * 2000.0, 1e-6);
    }
    EXPECT_EQ(abf.GetComment(), "cell 3");
    EXPECT_EQ(abf.GetChannel(1).m_nPhysical, 3);
    EXPECT_EQ(abf.GetChannel(1).m_Name, "Im");
    EXPECT_EQ(abf.GetChannel(1).m_Units, "pA");
    // 10 V over 32,768 steps / (0.0005 V/pA x 2 x 5) per step, plus 1.5 - 0.5.
    const double step = 10.0 / 32768.0 / (0.0005 * 2.0 * 5.0);
    EXPECT_NEAR(abf.GetChannel(1).m_Scale, step, step * 1e-6);   // the gains are 32-bit floats
    EXPECT_NEAR(abf.GetChannel(1).m_Offset, 1.0, 1e-7);
    float v[2];
    abf.ReadChannelSamples(1, 1234, 2, v);
    EXPECT_NEAR(v[0], -1234 * step + 1.0, 1e-4);
    EXPECT_NEAR(v[1], -1235 * step + 1.0, 1e-4);
    // The tag's time counts samples of both channels: 1,000 x 0.1 ms / 2 = 50 ms.
    ASSERT_EQ(abf.GetNumTags(), 1);
    const auto tags = abf.ReadTags(0, 1);
    EXPECT_EQ(tags[0].m_Comment, "drug on");
    EXPECT_EQ(tags[0].m_Time, 1000);
    EXPECT_NEAR(tags[0].m_Time * (abf.GetSampleIntervalUs() / 1000.0f) / 2.0, 50.0, 1e-4);
}

TEST_P(AbfBoth, GapFreePseudoEpisodesAndFloatSamples)
{
    abftest::Recording s;
    s.floatData = true;
    s.floats.resize(100000);
    for (std::size_t i = 0; i < s.floats.size(); ++i)
        s.floats[i] = float(i) * 0.25f - 7.0f;
    s.tags = {{1000, "a"}, {99999, "b"}};   // without a synch time unit, tags count samples
    CAbfFile abf;
    abf.Open(Write(s), 32768);
    EXPECT_TRUE(abf.IsFloatData());
    ASSERT_EQ(abf.GetNumEpisodes(), 4u);
    EXPECT_EQ(abf.GetEpisodeLength(1), 32768u);
    EXPECT_EQ(abf.GetEpisodeLength(4), 100000u - 3 * 32768u);
    double ms = 0;
    ASSERT_TRUE(abf.GetEpisodeStartTime(2, ms));
    EXPECT_NEAR(ms, 32768 * 0.1, 1e-6);
    std::vector<float> chunk(abf.GetChunkSize());
    EXPECT_EQ(abf.ReadEpisode(0, 4, chunk.data(), unsigned(chunk.size())), 1696u);
    EXPECT_EQ(chunk[0], float(3 * 32768) * 0.25f - 7.0f);
    EXPECT_EQ(chunk[1695], 99999 * 0.25f - 7.0f);
    const auto tags = abf.ReadTags(0, 2);
    EXPECT_EQ(tags[0].m_Time, 1000);
    EXPECT_EQ(tags[1].m_Time, 99999);
    EXPECT_EQ(tags[1].m_Comment, "b");
}

INSTANTIATE_TEST_SUITE_P(Versions, AbfBoth, ::testing::Values(&Abf1, &Abf2),
                         [](const auto& info) { return info.index == 0 ? std::string("Abf1") : std::string("Abf2"); });

TEST(AbfFile, RequestsOutsideTheRecordingAreRefused)
{
    TempDir dir;
    abftest::Recording s;
    s.values = Ramp(100, 1);
    CAbfFile abf;
    abf.Open(WriteFile(dir, "a.abf", abftest::BuildAbf2(s)));
    float v[4];
    EXPECT_THROW(abf.ReadChannelSamples(0, 98, 4, v), CAbfException);
    EXPECT_THROW(abf.ReadChannelSamples(1, 0, 1, v), CAbfException);
    EXPECT_THROW(abf.GetEpisodeLength(0), CAbfException);
    EXPECT_THROW(abf.GetEpisodeLength(2), CAbfException);
    EXPECT_THROW(abf.ReadTags(0, 1), CAbfException);
    abf.ReadChannelSamples(0, 96, 4, v);
    EXPECT_NEAR(v[3], 99 * 10.0 / 32768.0, 1e-6);
}

}  // namespace
