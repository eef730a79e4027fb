// Counts, indices, positions and iteration numbers read from settings and template files, at and
// beyond their limits: in range they are read; beyond, the file is refused with a message naming the
// field. NaN and infinities in value fields (thresholds and levels) are refused the same way. And the
// computations the issue found overflowing: the event spectrum's first event plus count, the activity
// window longer than the data.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "EventTestDoc.h"
#include "app/BatchBaseSettings.h"
#include "events/detect/ActivityDetection.h"
#include "events/detect/EventThresholdSettings.h"
#include "events/detect/RhythmDataDetection.h"
#include "events/detect/SpikeDetectThreshSettings.h"
#include "filters/GenSmoothSettings.h"
#include "frequency/EventSpectrumAnalysis.h"
#include "numerics/ProcessErrors.h"
#include "platform/Archive.h"
#include "sorting/SortTemplates.h"
#include "support/TempDir.h"

namespace {

// Both constants go into value fields, which are refused when not finite. The infinity is also
// used negated, and the refusal says "is infinite" for either sign.
constexpr float kBoundedNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kBoundedInf = std::numeric_limits<float>::infinity();

// One field: the settings with the value set, and the text the refusal names (empty: read).
struct cFieldCase {
    const char* what;
    // Called twice per case, once for the object that is stored and once for the one that loads,
    // so it must build a fresh object on each call.
    std::function<std::unique_ptr<CBatchBaseSettings>()> make;
    const char* field;   // nullptr: the value is in range and reads back
};

// Returning the base class pointer lets settings of different classes share one case table. S has
// to be named at the call, because it can't be deduced from a lambda passed as a std::function.
template <typename S>
std::function<std::unique_ptr<CBatchBaseSettings>()> BoundedWith(std::function<void(S&)> set)
{
    // The setter is captured by copy: the parameter is gone once this function returns, while the
    // returned maker runs later, from the case table.
    return [set] {
        auto s = std::make_unique<S>();
        set(*s);
        // The conversion to the base comes after the setter has run, as the setter needs the
        // fields of the concrete class.
        return std::unique_ptr<CBatchBaseSettings>(std::move(s));
    };
}

TEST(BoundedFields, SettingsFilesAreReadAtTheirLimitsAndRefusedBeyondNamingTheField)
{
    using Osc = CEventOscSettings;
    using Spectrum = CEventSpectrumSettings;
    using Smooth = CGenSmoothSettings;
    using Threshold = CEventThresholdSettings;
    using Spike = CSpikeDetectThreshSettings;
    using Activity = CEventActivitySettings;
    // Messages count some fields from 1 although the member counts from 0: m_nTrace 128 is
    // reported as trace 129 and m_nChan 999 as channel 1000. The parent trace is reported as
    // stored, so 128 stays 128, with -1 allowed for none. Large but finite values such as FLT_MAX,
    // or a window of 3.4e38, are accepted here; whether such a window fits the data is decided by
    // the analysis, not by reading the file. The expected texts are matched as parts of the
    // message, so an entry may stop before the range.
    const cFieldCase cases[] = {
        {"parent trace 127 (the last)", BoundedWith<Osc>([](Osc& s) { s.m_ParentTrace = 127; }), nullptr},
        {"parent trace 128", BoundedWith<Osc>([](Osc& s) { s.m_ParentTrace = 128; }),
         "the parent trace is 128, outside -1 .. 127"},
        {"parent trace INT_MAX", BoundedWith<Osc>([](Osc& s) { s.m_ParentTrace = INT_MAX; }),
         "the parent trace is 2147483647"},
        {"parent trace -1 (none)", BoundedWith<Osc>([](Osc& s) { s.m_ParentTrace = -1; }), nullptr},
        {"parent trace -2", BoundedWith<Osc>([](Osc& s) { s.m_ParentTrace = -2; }), "the parent trace is -2"},
        {"rhythm window NaN", BoundedWith<Osc>([](Osc& s) { s.m_fWindow = kBoundedNaN; }),
         "the sliding window is not a number"},
        {"spectrum overlap 3", BoundedWith<Spectrum>([](Spectrum& s) { s.m_nOverlap = 3; }), nullptr},
        {"spectrum overlap 4", BoundedWith<Spectrum>([](Spectrum& s) { s.m_nOverlap = 4; }),
         "the overlap is 4, outside 0 .. 3"},
        {"spectrum overlap -1", BoundedWith<Spectrum>([](Spectrum& s) { s.m_nOverlap = -1; }), "the overlap is -1"},
        {"spectrum first event INT_MAX", BoundedWith<Spectrum>([](Spectrum& s) { s.m_nStartId = INT_MAX; }), nullptr},
        {"spectrum first event 0", BoundedWith<Spectrum>([](Spectrum& s) { s.m_nStartId = 0; }),
         "the first event's number is 0"},
        {"spectrum trace 129", BoundedWith<Spectrum>([](Spectrum& s) { s.m_nTrace = 128; }), "the trace is 129"},
        {"spectrum channel 1000", BoundedWith<Spectrum>([](Spectrum& s) { s.m_nChan = 999; }),
         "the event channel is 1000"},
        {"smoothing iterations 10", BoundedWith<Smooth>([](Smooth& s) { s.m_Iterations = 10; }), nullptr},
        {"smoothing iterations 0", BoundedWith<Smooth>([](Smooth& s) { s.m_Iterations = 0; }), nullptr},
        {"smoothing iterations 11", BoundedWith<Smooth>([](Smooth& s) { s.m_Iterations = 11; }),
         "the iteration count is 11, outside 0 .. 10"},
        {"smoothing iterations 268435456", BoundedWith<Smooth>([](Smooth& s) { s.m_Iterations = 268435456; }),
         "the iteration count is 268435456"},
        {"smoothing half window inf", BoundedWith<Smooth>([](Smooth& s) { s.m_HalfWindowTime = kBoundedInf; }),
         "the half-window time is infinite"},
        {"threshold on level FLT_MAX", BoundedWith<Threshold>([](Threshold& s) { s.m_fOnPos = FLT_MAX; }), nullptr},
        {"threshold on level NaN", BoundedWith<Threshold>([](Threshold& s) { s.m_fOnPos = kBoundedNaN; }),
         "the positive on level is not a number"},
        {"threshold off level -inf", BoundedWith<Threshold>([](Threshold& s) { s.m_fOffNeg = -kBoundedInf; }),
         "the negative off level is infinite"},
        {"threshold multiplier inf", BoundedWith<Threshold>([](Threshold& s) { s.m_fMultOn = kBoundedInf; }),
         "the on multiplier is infinite"},
        {"spike upper threshold NaN", BoundedWith<Spike>([](Spike& s) { s.m_fUpper = kBoundedNaN; }),
         "the upper threshold is not a number"},
        {"spike lower threshold -inf", BoundedWith<Spike>([](Spike& s) { s.m_fLower = -kBoundedInf; }),
         "the lower threshold is infinite"},
        {"spike trace 128", BoundedWith<Spike>([](Spike& s) { s.m_Trace = 127; }), nullptr},
        {"spike trace 129", BoundedWith<Spike>([](Spike& s) { s.m_Trace = 128; }), "the trace is 129"},
        {"spike channel 1000", BoundedWith<Spike>([](Spike& s) { s.m_EventChan = 999; }), "the event channel is 1000"},
        {"spike iterations 11", BoundedWith<Spike>([](Spike& s) { s.m_Iterations = 11; }), "the iteration count is 11"},
        {"activity window 3.4e38", BoundedWith<Activity>([](Activity& s) { s.m_fActivityWindow = 3.4e38f; }), nullptr},
        {"activity window NaN", BoundedWith<Activity>([](Activity& s) { s.m_fActivityWindow = kBoundedNaN; }),
         "the time window is not a number"},
    };
    TempDir dir;
    for (const cFieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CBatchBaseSettings> stored = c.make();
        const std::string path = dir.File("case.skmr-cfg");
        // Storing stands outside the try block: writing a value out of range has to succeed, so
        // that the refusal comes from loading. An exception thrown here would fail the test
        // instead of passing as a refusal.
        StoreSettingsFile(*stored, path);
        std::unique_ptr<CBatchBaseSettings> loaded = c.make();   // another object of the same class
        try {
            // A refusal must arrive as an exception; a plain false fails even the cases that
            // expect one. A failed ASSERT also leaves the test function, so the remaining cases
            // don't run.
            ASSERT_TRUE(LoadSettingsFile(*loaded, path));
            // Reached when loading did not throw, which is right just for the cases without an
            // expected text.
            EXPECT_EQ(c.field, nullptr) << "read, not refused";
        } catch (const CArchiveException& e) {
            // This has to be an ASSERT placed before the search below, since passing a null
            // pointer to std::string::find is undefined.
            ASSERT_NE(c.field, nullptr) << "refused: " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
            // Besides the field, the message has to name the file that was refused.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

// A spectrum's first event near the largest int with a count near it too: no sum beyond an int, and the
// events from the first on (none when it is past the last).
TEST(BoundedFields, TheEventSpectrumTakesAnyFirstEventAndCount)
{
    std::vector<float> wave(4096);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = float(std::sin(double(i) * 0.2));
    CArrayDoc doc({wave}, 1.0);
    // Three events of 1,000 samples each, all inside the 4,096 samples, so the expected segments
    // are simply 15 times the number of events taken.
    PutEvents(doc, 0, {{0, 1000}, {1000, 2000}, {2000, 3000}});
    CEventSpectrumSettings s;
    s.m_nFreqBins = 64;
    // Each entry is first event (counted from 1), count and expected segments. INT_MAX as first
    // event lies past the third event and gives 0. First 2 with a huge count takes events 2 and 3,
    // 30 segments. A count of 0 or below takes everything from the first event on: 45 from event
    // 1, 15 from event 3. Adding first and count directly would overflow a signed int, which is
    // undefined.
    for (const auto& [first, count, segments] : {std::tuple{INT_MAX, INT_MAX, 0}, std::tuple{2, INT_MAX, 2 * 15},
                                                 std::tuple{1, 0, 3 * 15}, std::tuple{3, -5, 15}}) {
        SCOPED_TRACE(std::to_string(first) + " " + std::to_string(count));
        s.m_nStartId = first;
        s.m_nCount = count;
        // 1,000 samples in segments of 128 every 64: 14 whole ones and the padded tail.
        s.m_bPadFragments = 1;
        // With this overlap the segments start every 64 samples. The 14th covers 832 to 959; the
        // 15th starts at 896 and would need samples up to 1,023, so it is the padded one.
        s.m_nOverlap = 1;
        EXPECT_EQ(AnalyseEventSpectrum(doc, s).segments, segments);
    }
}

TEST(BoundedFields, AnActivityWindowLongerThanTheDataIsRefusedAsSuch)
{
    CScriptedHost host;
    // The error text outlives a single analysis, so anything left by an earlier test would
    // otherwise show up in the searches below.
    numerics::ProcessErrorText().clear();
    auto doc = CArrayDoc::Blank(1000, 0.5);   // 500 ms
    CEventActivitySettings s;
    s.m_DestChan = 1;
    s.m_ParentTrace = 0;
    // At 0.5 ms per sample, 600 ms is 1,200 samples, an ordinary count that exceeds the 1,000
    // available. 3.4e38 ms gives a count far beyond an int, so the length must be compared before
    // any conversion to int.
    for (const float window : {3.4e38f, 600.0f}) {
        s.m_fActivityWindow = window;
        EXPECT_FALSE(AnalyseActivity(*doc, s));
        const std::string text = numerics::TakeProcessErrors();
        EXPECT_NE(text.find("is longer than the data (500 ms)"), std::string::npos) << text;
        // An oversized window must not end up reported as too short, as could happen if its sample
        // count were converted out of range.
        EXPECT_EQ(text.find("fewer than 5 samples"), std::string::npos) << text;
    }
    s.m_fActivityWindow = 1.0f;   // 2 samples
    EXPECT_FALSE(AnalyseActivity(*doc, s));
    // Taking the text also empties it, which the final check for an empty string relies on.
    EXPECT_NE(numerics::TakeProcessErrors().find("fewer than 5 samples"), std::string::npos);
    // 500 ms is 1,000 samples, equal to the data length: the limit itself is allowed.
    s.m_fActivityWindow = 500.0f;   // the whole trace, exactly
    EXPECT_TRUE(AnalyseActivity(*doc, s));
    EXPECT_EQ(numerics::TakeProcessErrors(), "");
}

// A template file's pre-trigger: at most the window's length before or after the spike.
TEST(BoundedFields, ATemplateFilesPreTriggerBeyondItsWindowIsRefused)
{
    TempDir dir;
    const int samples = 32;
    std::vector<cCluster> clusters(1);
    // The cluster stays the same in every case, so the outcome depends on the pre-trigger and the
    // start passed with it.
    clusters[0].m_iTmplStartRelDisp = 2;
    clusters[0].m_nTmplSamp = 10;
    clusters[0].m_fErrThresh = 1.0f;
    // The valarray constructor takes the value first and the count second, the reverse of
    // std::vector: this is 32 samples of 1.0, one mean for the one cluster.
    const std::vector<std::valarray<float>> means{std::valarray<float>(1.0f, std::size_t(samples))};
    // The second number follows the pre-trigger by 1 or 2 samples, so it stays close to it even in
    // the extreme cases. 32 either way is the last accepted value and 33 the first refused; the
    // values of 2.1 billion still fit an int but leave little room for sums.
    for (const auto& [preTrig, pcaStart, ok] :
         {std::tuple{-32, -30, true}, std::tuple{32, 33, true}, std::tuple{-33, -31, false}, std::tuple{33, 34, false},
          std::tuple{-2100000000, -2099999998, false}, std::tuple{2100000000, 2100000001, false}}) {
        SCOPED_TRACE(preTrig);
        const std::string path = dir.File("t.tpl");
        WriteTemplateFile(path, pcaStart, 4, preTrig, samples, clusters, means);
        try {
            const cTemplateFile f = ReadTemplateFile(path);
            // Getting here means the file was read, so a case marked false fails at this point.
            EXPECT_TRUE(ok);
            EXPECT_EQ(f.m_PreTrig, preTrig);
        } catch (const CTemplateFileError& e) {
            EXPECT_FALSE(ok) << e.what();
            // The wording is checked too, so a file refused for some other reason doesn't count.
            // For 33 the text is "its pre-trigger (33 samples) lies outside -32 .. 32".
            EXPECT_NE(std::string(e.what()).find("its pre-trigger (" + std::to_string(preTrig) +
                                                 " samples) lies outside "
                                                 "-32 .. 32"),
                      std::string::npos)
                << e.what();
        }
    }
}

}   // namespace
