// Real recordings opened by skmr-dump (the document factory, quietly) and compared with the values that
// independent readers give in the shared fixtures' reference.json. A reader joins with rows in
// kFixtureCases.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

enum : unsigned {
    kLabels = 1u << 0,    // trace labels equal the reference channel names
    kUnits = 1u << 1,     // trace names equal the reference units
    kMarkers = 1u << 2,   // markers equal the reference events (time, label), in order
    kPerSignal = 1u << 3, // rates, lengths, samples and statistics of each trace's signal at its own rate
};

struct cFixtureCase {
    const char* file;     // key in reference.json: "<format folder>/<file name>"
    const char* format;   // the document class skmr-dump reports
    unsigned checks;
    double tolerance;     // relative to the channel's largest magnitude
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
    // Values of about 1e-10 A.
    {"axgx/AxoGraph X File.axgx", "CAxographDoc", 0, 1e-6},
};

std::string FixturePath(const std::string& key) { return std::string(SKM_FIXTURES) + "/" + key; }

const json& Reference()
{
    static const json ref = [] {
        std::ifstream in(FixturePath("reference.json"));
        return json::parse(in);
    }();
    return ref;
}

// Runs skmr-dump on path; the JSON it printed, or null when it failed.
json RunDump(const std::string& path)
{
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string command = std::string(SKMR_DUMP) + " " + quoted + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return nullptr;
    std::string out;
    std::array<char, 65536> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
    return out.empty() ? json(nullptr) : json::parse(out, nullptr, false);
}

std::int64_t TotalSamples(const json& channel)
{
    if (channel.contains("n_samples_total")) return channel["n_samples_total"].get<std::int64_t>();
    const json& n = channel["n_samples"];
    if (!n.is_array()) return n.get<std::int64_t>();
    std::int64_t sum = 0;
    for (const json& v : n) sum += v.get<std::int64_t>();
    return sum;
}

class FixtureTest : public ::testing::TestWithParam<cFixtureCase> {};

TEST_P(FixtureTest, AgreesWithReference)
{
    const cFixtureCase& c = GetParam();
    ASSERT_TRUE(Reference().contains(c.file)) << c.file;
    const json& ref = Reference()[c.file];
    const json dump = RunDump(FixturePath(c.file));
    ASSERT_TRUE(dump.is_object()) << "skmr-dump did not open " << c.file;

    EXPECT_EQ(dump["format"], c.format);
    EXPECT_EQ(dump["episodes"].get<int>(), ref["episodes"].get<int>());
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
            EXPECT_NEAR(dump["sample_interval_ms"].get<double>(), 1000.0 / r["rate_hz"].get<double>(), 1e-9);
        EXPECT_EQ(d["n_samples"].get<std::int64_t>(), TotalSamples(r));
        if (c.checks & kLabels) EXPECT_EQ(traces[t]["label"], r["name"]);
        if (c.checks & kUnits) EXPECT_EQ(traces[t]["units"], r["units"]);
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

// An EDF+ file of annotations alone has no traces to show: refused with a message, no JSON.
TEST(SkmrDumpTest, AnnotationOnlyEdfIsRefused)
{
    EXPECT_TRUE(RunDump(FixturePath("edf/SC4001EC-Hypnogram.edf")).is_null());
}

} // namespace
