// Real recordings opened by skmr-dump (the document factory, quietly) and compared with the values that
// independent readers give in the shared fixtures' reference.json. A reader joins with rows in
// kFixtureCases.
#include "support/Fixtures.h"
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../doc/GeneratedDoc.h"
#include "FormatFixtures.h"
#include "FormatTestUtil.h"
#include "doc/DataDocSaveAs.h"
#include "support/ScriptedHost.h"
#include "support/TempDir.h"

namespace {

using json = nlohmann::json;

enum : unsigned {
    kLabels = 1u << 0,      // trace labels equal the reference channel names
    kUnits = 1u << 1,       // trace names equal the reference units
    kMarkers = 1u << 2,     // markers equal the reference events (time, label), in order
    kPerSignal = 1u << 3,   // rates, lengths, samples and statistics of each trace's signal at its own rate
    kSon = 1u << 4,         // Spike2: channels by SON number at their own rates, and the event channels
    kWinDaq = 1u << 5,      // WinDaq: the channels' calibration and the commented events
    kEpisodes = 1u << 6,    // the reference's channels are the episodes of the document's one trace
};

struct cFixtureCase {
    const char* file;     // key in reference.json: "<format folder>/<file name>"
    const char* format;   // the document class skmr-dump reports
    unsigned checks;
    double tolerance;     // relative to the channel's largest magnitude
    double intervalTolerance = 1e-9;   // ms
};

const cFixtureCase kFixtureCases[] = {
    // Raw integers, no calibration: mono traces carry no label and no units.
    {"wav/BYB_Recording_2022-01-13_13.18.29.wav", "CWavDoc", 0, 1e-9},
    // EDF: signals before they are stretched to the common rate, as the reference gives them.
    {"edf/test_generator.edf", "CEDFDoc", kLabels | kUnits | kPerSignal, 1e-6},
    {"edf/short_psg.edf", "CEDFDoc", kLabels | kUnits | kPerSignal, 1e-6},
    // ABF: tolerances of 1e-4 in physical units. Labels keep the file's spaces ("IN 0") where the
    // reference drops them; the reference's tag texts drop non-ASCII letters.
    {"abf/File_axon_2.abf", "CAxonDoc", kLabels | kUnits, 1.5e-6},
    {"abf/multichannelAbf1WithTags.abf", "CAxonDoc", kUnits | kMarkers, 7e-8},
    {"abf/2020_07_29_0062.abf", "CAxonDoc", kLabels | kUnits | kMarkers, 1.9e-6},
    {"abf/2018_12_15_0000.abf", "CAxonDoc", kUnits | kMarkers, 1.8e-5},
    {"abf/171116sh_0011.abf", "CAxonDoc", kUnits | kMarkers, 1.1e-7},
    {"abf/2020_06_16_0001.abf", "CAxonDoc", kUnits | kMarkers, 5e-5},
    // Values of about 1e-10 A. Its six columns share one trace identifier: episodes of one trace, which
    // the reference lists as six channels.
    {"axgx/AxoGraph X File.axgx", "CAxographDoc", kEpisodes, 1e-6},
    // Spike2: shown samples are the file's 16-bit values scaled in single precision.
    {"smr/physiology.smr", "CSpike2Doc", kSon, 1e-6},
    {"smr/motor_units.smr", "CSpike2Doc", kSon, 1e-6},
    // The 8 samples of the 5 kHz channels past the slower channels' end are not shown: their means move.
    {"smr/tremor_kinetic.smr", "CSpike2Doc", kSon, 2e-6},
    {"smr/Spike_SCR_Marker.smr", "CSpike2Doc", kSon, 1e-6},
    // CFS: the interval is the single-precision product of the file's seconds per point and 1000.
    {"cfs/test_file.cfs", "CCEDDoc", kLabels | kUnits, 1e-6, 1e-6},
    // WinDaq: calibrated values in single precision; units stay with the calibration.
    {"wdq/AUTO.WDQ", "CDataQDoc", kLabels | kWinDaq, 1e-6},
};

std::string FixturePath(const std::string& key) { return skmtest::FixturesDir() + "/" + key; }

const json& FixtureReference()
{
    static const json ref = [] {
        std::ifstream in(FixturePath("reference.json"));
        return json::parse(in);
    }();
    return ref;
}

using fmtfix::RunDump;

std::int64_t TotalSamples(const json& channel)
{
    if (channel.contains("n_samples_total")) return channel["n_samples_total"].get<std::int64_t>();
    const json& n = channel["n_samples"];
    if (!n.is_array()) return n.get<std::int64_t>();
    std::int64_t sum = 0;
    for (const json& v : n) sum += v.get<std::int64_t>();
    return sum;
}

std::string TrimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The reference's first event times (s) of one channel, in order.
std::vector<double> ReferenceTimes(const json& ref, const std::string& channel)
{
    std::vector<double> times;
    for (const json& e : ref["events"])
        if (e["channel"] == channel) times.push_back(e["t_s"].get<double>());
    return times;
}

// Spike2: each trace at its own rate against the reference's channel of the same SON number. The
// document keeps the file's samples on the grid of its trace and cuts channels that end within one
// largest interval of each other at the earliest end; labels may end in the space before an empty
// channel comment. Wavemark traces are compared as the reference's WaveMark event channels.
void CompareSonTraces(const json& ref, const json& dump, double tolerance)
{
    const json& traces = dump["traces"];
    const json& channels = ref["channels"];
    if (channels.empty()) {
        // No waveform: one dummy trace that holds no data.
        EXPECT_TRUE(dump["no_data"].get<bool>());
        EXPECT_EQ(traces.size(), 1u);
        return;
    }
    double longest = 0.0;   // ms
    for (const json& tr : traces) longest = std::max(longest, 1000.0 / tr["son"]["rate_hz"].get<double>());
    std::size_t matched = 0;
    for (const json& tr : traces) {
        const json& son = tr["son"];
        const json* r = nullptr;
        for (const json& ch : channels)
            if (ch["son_channel"] == son["channel"]) r = &ch;
        if (!r) {
            EXPECT_TRUE(son["wavemark"].get<bool>()) << "trace of SON channel " << son["channel"];
            continue;
        }
        ++matched;
        SCOPED_TRACE((*r)["name"].get<std::string>());
        EXPECT_EQ(TrimRight(tr["label"].get<std::string>()), (*r)["name"]);
        // The axis carries the channel's units where the file gives them.
        if (const std::string units = (*r)["units"].get<std::string>(); !units.empty()) {
            EXPECT_EQ(TrimRight(tr["units"].get<std::string>()), units);
        }
        const double rate = (*r)["rate_hz"].get<double>();
        EXPECT_NEAR(son["rate_hz"].get<double>(), rate, 1e-9 * rate);
        // The common grid: every channel's interval is a whole number of sample intervals.
        const double factor = 1000.0 / rate / dump["sample_interval_ms"].get<double>();
        EXPECT_NEAR(factor, std::round(factor), 1e-6);
        EXPECT_GE(std::round(factor), 1.0);
        EXPECT_EQ(son["n_samples_file"].get<std::int64_t>(), (*r)["n_samples"].get<std::int64_t>());
        const std::int64_t cut = (*r)["n_samples"].get<std::int64_t>() - son["n_samples"].get<std::int64_t>();
        EXPECT_GE(cut, 0);
        EXPECT_LE(double(cut) * 1000.0 / rate, longest + 1e-9);
        const double scale = std::max({1e-30, std::fabs((*r)["min"].get<double>()), std::fabs((*r)["max"].get<double>())});
        const double tol = tolerance * scale;
        ASSERT_EQ(son["first5"].size(), (*r)["first5"].size());
        for (std::size_t i = 0; i < son["first5"].size(); ++i)
            EXPECT_NEAR(son["first5"][i].get<double>(), (*r)["first5"][i].get<double>(), tol) << "sample " << i;
        EXPECT_NEAR(son["min"].get<double>(), (*r)["min"].get<double>(), tol);
        EXPECT_NEAR(son["max"].get<double>(), (*r)["max"].get<double>(), tol);
        EXPECT_NEAR(son["mean"].get<double>(), (*r)["mean"].get<double>(), tol);
    }
    EXPECT_EQ(matched, channels.size());
}

// Spike2 event channels: wavemark channels first, then event, level and marker channels in the file's
// order, each holding events. Events lie at the grid sample at or before their time; a level channel
// holds one event per high period (two reference times); a marker's label is its first code as a
// character when that is a letter or digit.
void CompareSonEvents(const json& ref, const json& dump)
{
    std::vector<json> expected;
    for (int wavemarks = 1; wavemarks >= 0; --wavemarks)
        for (const json& ch : ref["event_channels"])
            if (ch["count"].get<int>() > 0 && (ch["kind"].get<std::string>().rfind("WaveMark", 0) == 0) == (wavemarks == 1))
                expected.push_back(ch);
    const json& chans = dump["event_channels"];
    ASSERT_EQ(chans.size(), expected.size());
    const double interval = dump["sample_interval_ms"].get<double>();
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const json& r = expected[k];
        const json& d = chans[k];
        const std::string name = r["name"].get<std::string>();
        SCOPED_TRACE(name);
        const int count = d["count"].get<int>(), refCount = r["count"].get<int>();
        const bool level = d["description"] == "CED Event Level";
        if (level)
            EXPECT_LE(std::abs(2 * count - refCount), 1);
        else
            EXPECT_EQ(count, refCount);
        const std::vector<double> times = ReferenceTimes(ref, name);
        const std::size_t stride = level ? 2 : 1;
        for (std::size_t i = 0; i < d["first"].size() && i * stride < times.size(); ++i) {
            const double late = times[i * stride] * 1000.0 - d["first"][i].get<double>();
            EXPECT_GE(late, -1e-6) << "event " << i;
            EXPECT_LT(late, interval + 1e-6) << "event " << i;
        }
        std::size_t i = 0;
        for (const json& e : ref["events"]) {
            if (e["channel"] != name || !e.contains("label") || e["label"].get<std::string>().empty()) continue;
            if (i >= d["labels"].size()) break;
            const int code = std::stoi(e["label"].get<std::string>());
            const std::string label = std::isalnum(code) ? std::string(1, char(code)) : std::string();
            EXPECT_EQ(d["labels"][i++], label) << "code " << code;
        }
    }
}

// WinDaq: the channels' calibration as the file gives it, and the commented events.
void CompareWinDaq(const json& ref, const json& dump)
{
    const json& w = dump["windaq"];
    const json& channels = ref["channels"];
    ASSERT_EQ(w["channels"].size(), channels.size());
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const json& d = w["channels"][c];
        const json& r = channels[c];
        EXPECT_EQ(d["annotation"], r["annotation"]);
        EXPECT_EQ(d["units"], r["units"]);
        EXPECT_NEAR(d["slope"].get<double>(), r["cal_slope"].get<double>(), 1e-12 * std::fabs(r["cal_slope"].get<double>()));
        EXPECT_NEAR(d["intercept"].get<double>(), r["cal_intercept"].get<double>(), 1e-9);
    }
    const json& events = ref["events"];
    ASSERT_EQ(w["events"].size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(w["events"][i]["sample"], events[i]["sample"]);
        EXPECT_EQ(w["events"][i]["label"], events[i]["label"]);
    }
}

// The reference's channels as the episodes of the document's one trace, back to back.
void CompareEpisodes(const json& ref, const json& dump, double tolerance)
{
    const json& channels = ref["channels"];
    ASSERT_EQ(dump["traces"].size(), 1u);
    EXPECT_EQ(dump["episodes"].get<std::size_t>(), channels.size());
    const json& d = dump["traces"][0];
    std::int64_t n = 0;
    double lo = 1e300, hi = -1e300, sum = 0.0;
    for (const json& ch : channels) {
        EXPECT_NEAR(dump["sample_interval_ms"].get<double>(), 1000.0 / ch["rate_hz"].get<double>(), 1e-9);
        n += TotalSamples(ch);
        lo = std::min(lo, ch["min"].get<double>());
        hi = std::max(hi, ch["max"].get<double>());
        sum += ch["mean"].get<double>() * double(TotalSamples(ch));
    }
    EXPECT_EQ(d["n_samples"].get<std::int64_t>(), n);
    const double tol = tolerance * std::max({1e-30, std::fabs(lo), std::fabs(hi)});
    const json& first = channels[0]["first5"];
    ASSERT_EQ(d["first5"].size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(d["first5"][i].get<double>(), first[i].get<double>(), tol) << "sample " << i;
    EXPECT_NEAR(d["min"].get<double>(), lo, tol);
    EXPECT_NEAR(d["max"].get<double>(), hi, tol);
    EXPECT_NEAR(d["mean"].get<double>(), sum / double(n), tol);
}

class FixtureTest : public ::testing::TestWithParam<cFixtureCase> {};

TEST_P(FixtureTest, AgreesWithReference)
{
    SKM_REQUIRE_FIXTURES();
    const cFixtureCase& c = GetParam();
    ASSERT_TRUE(FixtureReference().contains(c.file)) << c.file;
    const json& ref = FixtureReference()[c.file];
    const json dump = RunDump(FixturePath(c.file));
    ASSERT_TRUE(dump.is_object()) << "skmr-dump did not open " << c.file;

    EXPECT_EQ(dump["format"], c.format);
    if (c.checks & kEpisodes) {
        CompareEpisodes(ref, dump, c.tolerance);
        return;
    }
    EXPECT_EQ(dump["episodes"].get<int>(), ref["episodes"].get<int>());
    if (c.checks & kSon) {
        CompareSonTraces(ref, dump, c.tolerance);
        CompareSonEvents(ref, dump);
        return;
    }
    const json& channels = ref["channels"];
    const json& traces = dump["traces"];
    ASSERT_EQ(traces.size(), channels.size());
    for (std::size_t t = 0; t < channels.size(); ++t) {
        SCOPED_TRACE("trace " + std::to_string(t + 1));
        const json& r = channels[t];
        const json& d = (c.checks & kPerSignal) ? traces[t]["signal"] : traces[t];
        if (c.checks & kPerSignal)
            EXPECT_NEAR(d["rate_hz"].get<double>(), r["rate_hz"].get<double>(), 1e-9);
        else
            EXPECT_NEAR(dump["sample_interval_ms"].get<double>(), 1000.0 / r["rate_hz"].get<double>(), c.intervalTolerance);
        EXPECT_EQ(d["n_samples"].get<std::int64_t>(), TotalSamples(r));
        if (c.checks & kLabels) {
            EXPECT_EQ(traces[t]["label"], r["name"]);
        }
        if (c.checks & kUnits) {
            EXPECT_EQ(traces[t]["units"], r["units"]);
        }
        const double scale =
            std::max({1e-30, std::fabs(r["min"].get<double>()), std::fabs(r["max"].get<double>())});
        const double tol = c.tolerance * scale;
        ASSERT_EQ(d["first5"].size(), r["first5"].size());
        for (std::size_t i = 0; i < r["first5"].size(); ++i)
            EXPECT_NEAR(d["first5"][i].get<double>(), r["first5"][i].get<double>(), tol) << "sample " << i;
        EXPECT_NEAR(d["min"].get<double>(), r["min"].get<double>(), tol);
        EXPECT_NEAR(d["max"].get<double>(), r["max"].get<double>(), tol);
        EXPECT_NEAR(d["mean"].get<double>(), r["mean"].get<double>(), tol);
    }
    if (c.checks & kWinDaq) CompareWinDaq(ref, dump);
    if (c.checks & kMarkers) {
        const json& events = ref["events"];
        const json& markers = dump["markers"];
        ASSERT_EQ(markers.size(), events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_NEAR(markers[i]["time_ms"].get<double>(), events[i]["t_s"].get<double>() * 1000.0, 1e-6);
            EXPECT_EQ(markers[i]["label"], events[i]["label"]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(kFixtureCases),
                         [](const ::testing::TestParamInfo<cFixtureCase>& info) {
                             std::string name;
                             for (const char* p = info.param.file; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The tool itself: an unknown extension and a missing file give no JSON and a failure status.
TEST(SkmrDumpTest, FailsCleanlyOnFilesItCannotOpen)
{
    EXPECT_TRUE(RunDump("/nonexistent/file.xyz").is_null());
    EXPECT_TRUE(RunDump("/nonexistent/file.wav").is_null());
}

// A file with gaps: every trace's statistics cover each of its valid samples once (a gap of 20
// positions between runs of 300 and 100; the values worked out from the generator).
TEST(SkmrDumpTest, StatisticsOfAFileWithGapsCoverEveryValidSample)
{
    CScriptedHost host;
    TempDir dir;
    CGeneratedDoc doc(2, {300, 20, 100});
    const std::string path = SaveAsChosenFile(doc, dir.File("gaps"), kSaveAsNativeFilter, "");
    ASSERT_FALSE(path.empty()) << host.LastMessage();
    const nlohmann::json dump = RunDump(path);
    ASSERT_TRUE(dump.is_object());
    ASSERT_EQ(dump["traces"].size(), 2u);
    for (int t = 0; t < 2; ++t) {
        double sum = 0.0, lo = 1e300, hi = -1e300;
        for (int j = 0; j < 400; ++j) {
            const double v = CGeneratedDoc::StoredValue(t, j);
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const nlohmann::json& tr = dump["traces"][std::size_t(t)];
        EXPECT_NEAR(tr["mean"].get<double>(), sum / 400.0, 1e-9 * std::max(1.0, std::fabs(sum / 400.0))) << t;
        EXPECT_EQ(tr["min"].get<double>(), lo) << t;
        EXPECT_EQ(tr["max"].get<double>(), hi) << t;
    }
}

// Whole-number samples over several cache blocks: the minimum, maximum and mean equal the exact
// integer totals (the right channel has 0 as its minimum in the first blocks, a negative one later).
TEST(SkmrDumpTest, StatisticsOfWholeNumbersAreExactAcrossBlocks)
{
    TempDir dir;
    const int frames = 100003;
    CLeBytes data;
    std::int64_t sum[2] = {0, 0};
    int lo[2] = {1 << 20, 1 << 20}, hi[2] = {-(1 << 20), -(1 << 20)};
    for (int i = 0; i < frames; ++i) {
        const int v[2] = {int((std::int64_t(i) * 7919) % 65536) - 32768, i < 40000 ? i % 1000 : -(i % 777) - 1};
        for (int c = 0; c < 2; ++c) {
            data.put(std::int16_t(v[c]));
            sum[c] += v[c];
            lo[c] = std::min(lo[c], v[c]);
            hi[c] = std::max(hi[c], v[c]);
        }
    }
    const std::string path = dir.File("whole.wav");
    std::ofstream(path, std::ios::binary) << MakeWav(2, 20000, 16, data.b);
    const nlohmann::json dump = RunDump(path);
    ASSERT_TRUE(dump.is_object());
    ASSERT_EQ(dump["traces"].size(), 2u);
    for (int c = 0; c < 2; ++c) {
        const nlohmann::json& tr = dump["traces"][std::size_t(c)];
        EXPECT_EQ(tr["n_samples"].get<int>(), frames) << c;
        EXPECT_EQ(tr["min"].get<double>(), lo[c]) << c;
        EXPECT_EQ(tr["max"].get<double>(), hi[c]) << c;
        EXPECT_EQ(tr["mean"].get<double>(), double(sum[c]) / double(frames)) << c;
    }
}

// An EDF+ file of annotations alone has no traces to show: refused with a message, no JSON.
TEST(SkmrDumpTest, AnnotationOnlyEdfIsRefused)
{
    SKM_REQUIRE_FIXTURES();
    EXPECT_TRUE(RunDump(FixturePath("edf/SC4001EC-Hypnogram.edf")).is_null());
}

} // namespace
