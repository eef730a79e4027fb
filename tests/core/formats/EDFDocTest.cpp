// The EDF document: traces at the common rate with lower rates stretched by straight lines, refills
// at any position, long runs of one trace read in any order, the open steps and refusals, and the
// EDF+ annotation pass (listing, events, layout notice, discontinuous records).
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <valarray>
#include <vector>

#include <gtest/gtest.h>

#include "EdfTestFiles.h"
#include "FormatFixtures.h"
#include "FormatTestUtil.h"
#include "doc/FloatDoc.h"
#include "formats/EDFDoc.h"
#include "numerics/ProcessErrors.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/GdiTypes.h"
#include "support/ScriptedReaderQuestions.h"

namespace {

using edftest::Tal;

// Raw sample i of a data signal: a saw with a different step per signal.
std::function<std::int16_t(std::int64_t)> Saw(int step)
{
    return [step](std::int64_t i) { return std::int16_t((i * step) % 4001 - 2000); };
}

edftest::Signal Data(const std::string& label, int perRecord, int step)
{
    edftest::Signal s;
    s.label = label;
    s.perRecord = perRecord;
    s.sample = Saw(step);
    return s;
}

// Physical value of raw d for the default scaling (-100..100 over -32768..32767), worked out here.
double Phys(double d) { return (d + 32768.0) * (200.0 / 65535.0) - 100.0; }

// Keeps a copy of the last EDF details record shown.
struct cCaptureEDFDetails : CScriptedReaderDialogs {
    cEDFDetails edf;
    void ShowFileDetails(cFileDetails& d) override
    {
        if (auto* e = dynamic_cast<cEDFDetails*>(&d)) edf = *e;
        CScriptedReaderDialogs::ShowFileDetails(d);
    }
};

class EDFDocTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        EDFSeparateAnnotChannels = false;
    }
    void TearDown() override
    {
        EDFSeparateAnnotChannels = false;
        ReaderTest::TearDown();
    }
    std::string WriteEdf(const edftest::Spec& spec, const std::string& name = "rec.edf")
    {
        return Write(name, edftest::Build(spec));
    }
    // Opens a new document on path; null after a failed open (which must leave nothing behind).
    std::unique_ptr<CEDFDoc> OpenEdf(const std::string& path)
    {
        auto doc = std::make_unique<CEDFDoc>();
        if (doc->OnOpenDocument(path)) return doc;
        EXPECT_EQ(doc->GetNumTraces(), 0);
        EXPECT_FALSE(doc->GetDataFile().IsOpen());
        EXPECT_FALSE(doc->IsOpening());
        return nullptr;
    }
    // The events of a channel as (start, end, label, tag).
    struct cEv {
        int start, end;
        std::string label;
        int tag;
        bool operator==(const cEv&) const = default;
    };
    static std::vector<cEv> Events(const CDataDoc& doc, int chan)
    {
        std::vector<cEv> out;
        for (int i = 0; i < doc.GetNumEvents(chan); ++i) {
            const CEventSK* e = doc.GetEvent(chan, i);
            out.push_back({e->GetStart(), e->GetEnd(), e->GetLabel(), e->GetTag()});
        }
        return out;
    }

    CScriptedReaderQuestions questions;
};

TEST_F(EDFDocTest, MixedRatesShareTheCommonIntervalAndLowerRatesAreStretchedByStraightLines)
{
    edftest::Spec spec;
    spec.records = 10;
    spec.signals = {Data("fast", 256, 7), Data("slow", 100, 131)};
    auto doc = OpenEdf(WriteEdf(spec));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumTraces(), 2);
    EXPECT_EQ(doc->GetFileType(), 13);
    // L = lcm(256, 100) = 6,400 per 1-s record.
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.15625);
    EXPECT_EQ(doc->GetNumSamples(0), 64000);
    EXPECT_EQ(doc->GetTraceSignal(0).m_StretchFactor, 25);
    EXPECT_EQ(doc->GetTraceSignal(1).m_StretchFactor, 64);

    // Expected value at position p of a signal stretched by f with n native samples in the file.
    const auto expected = [](const std::function<std::int16_t(std::int64_t)>& raw, int f, std::int64_t n, std::int64_t p) {
        const std::int64_t j = p / f, phase = p % f;
        const double a = raw(j), b = raw(std::min(j + 1, n - 1));
        return Phys(a + (b - a) * double(phase) / f);
    };
    // Positions in the first block, across the block boundary (phase 18 of 25 at 32,768) and at the
    // end, where the last sample of the slow signal is held.
    const int positions[] = {0, 1, 24, 25, 26, 1000, 32767, 32768, 32769, 40000, 63935, 63936, 63999};
    for (int p : positions) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(doc->GetSampleValue(0, p), expected(Saw(7), 25, 2560, p), 1e-3);
        EXPECT_NEAR(doc->GetSampleValue(1, p), expected(Saw(131), 64, 1000, p), 1e-3);
    }
    // At multiples of the stretch factor the trace is the signal's own sample.
    for (int k = 0; k < 1000; k += 37) EXPECT_FLOAT_EQ(doc->GetSampleValue(1, k * 64), float(Phys(Saw(131)(k))));
    // A stretched trace between two samples is a straight line: equal steps.
    const float s0 = doc->GetSampleValue(1, 640), s1 = doc->GetSampleValue(1, 641), s2 = doc->GetSampleValue(1, 642);
    EXPECT_NEAR(s2 - s1, s1 - s0, 1e-4);
}

TEST_F(EDFDocTest, EqualRatesReadEachSampleScaled)
{
    edftest::Spec spec;
    spec.records = 40;
    spec.signals = {Data("a", 1000, 3), Data("b", 1000, 11)};
    spec.signals[1].physMin = "-5";
    spec.signals[1].physMax = "5";
    spec.signals[1].digMin = "-2500";
    spec.signals[1].digMax = "2500";
    spec.signals[1].sample = [](std::int64_t i) { return std::int16_t(i % 5001 - 2500); };
    auto doc = OpenEdf(WriteEdf(spec));
    ASSERT_TRUE(doc);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 1.0);
    EXPECT_EQ(doc->GetTraceSignal(0).m_StretchFactor, 1);
    for (int p : {0, 999, 1000, 32767, 32768, 39999}) {
        EXPECT_NEAR(doc->GetSampleValue(0, p), Phys(Saw(3)(p)), 1e-4) << p;
        EXPECT_NEAR(doc->GetSampleValue(1, p), (p % 5001 - 2500) * 0.002, 1e-6) << p;
    }
    // Reading sample 40,000 of a longer file after sample 0 starts the block there.
    spec.records = 60;
    auto longer = OpenEdf(WriteEdf(spec, "longer.edf"));
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->GetCacheBlockStart(), 0);
    longer->SetReadPosition(40000);
    longer->FillCacheBlock();
    EXPECT_EQ(longer->GetCacheBlockStart(), 40000);
    EXPECT_NEAR(longer->GetSample(0), Phys(Saw(3)(40000)), 1e-4);
    // A read position at the sample count leaves the block as it was.
    longer->SetReadPosition(60000);
    longer->FillCacheBlock();
    EXPECT_EQ(longer->GetCacheBlockStart(), 40000);
}

TEST_F(EDFDocTest, RecordsLargerThanOneReadAreTakenSignalBySignal)
{
    // One 6.3 MB record: 2,100,000 samples of one signal and 1,050,000 of another (stretched by 2).
    edftest::Spec spec;
    spec.records = 2;
    spec.duration = "100";
    spec.signals = {Data("fast", 2100000, 7), Data("slow", 1050000, 131)};
    auto doc = OpenEdf(WriteEdf(spec));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetTraceSignal(1).m_StretchFactor, 2);
    for (int p : {0, 1, 32767, 2099999, 2100000, 2100001, 3000001, 4199999}) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(doc->GetSampleValue(0, p), Phys(Saw(7)(p)), 1e-4);
        const std::int64_t j = p / 2;
        const double a = Saw(131)(j), b = Saw(131)(std::min<std::int64_t>(j + 1, 2099999));
        EXPECT_NEAR(doc->GetSampleValue(1, p), Phys(p % 2 ? (a + b) / 2 : a), 1e-4);
    }
}

TEST_F(EDFDocTest, TracesTakeLabelsUnitsAndPhysicalRangesAndKeepThemOverTheSideCarHeader)
{
    edftest::Spec spec;
    spec.signals = {Data("EEG Fpz-Cz", 10, 1), edftest::TimeKeeping(), Data("Temp", 10, 1)};
    spec.signals[2].dim = "DegC";
    spec.signals[2].physMin = "34";
    spec.signals[2].physMax = "40";
    const std::string path = WriteEdf(spec, "Night.EDF");   // an upper-case extension
    {
        auto doc = OpenEdf(path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetPathName(), path);   // never lower-cased
        ASSERT_EQ(doc->GetNumTraces(), 2);
        EXPECT_EQ(doc->GetTraceInfo(0), "EEG Fpz-Cz");
        EXPECT_EQ(doc->GetTraceName(1), "DegC");
        EXPECT_EQ(doc->GetTraceMax(1), 40.0);
        EXPECT_EQ(doc->GetTraceMin(1), 34.0);
        EXPECT_EQ(doc->GetTraceFlag(0), 1);
        EXPECT_EQ(doc->GetTraceFlag(1), 1);
        // A header that says otherwise.
        doc->SetTraceMax(1, 5.0);
        doc->SetTraceInfo(1, "changed");
        doc->SetTraceColour(1, 0x123456);
        ASSERT_TRUE(doc->WriteHeaderFile(false));
    }
    EXPECT_EQ(TempDir::ReadAll(path), edftest::Build(spec));   // the foreign file is untouched
    auto doc = OpenEdf(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetTraceColour(1), COLORREF(0x123456));   // the header was read
    EXPECT_EQ(doc->GetTraceMax(1), 40.0);
    EXPECT_EQ(doc->GetTraceInfo(1), "Temp");
}

TEST_F(EDFDocTest, DetailsShowTheFileAndEveryChannel)
{
    edftest::Spec spec;
    spec.reserved = "EDF+C";
    spec.signals = {Data("Fp1", 200, 1), edftest::TimeKeeping()};
    spec.signals[0].transducer = "AgCl";
    auto doc = OpenEdf(WriteEdf(spec));
    ASSERT_TRUE(doc);
    ASSERT_EQ(dialogs.details.size(), 1u);
    const cFileDetails& shown = dialogs.details[0];
    EXPECT_EQ(shown.m_Template, "European Data Format Information");
    EXPECT_EQ(shown.m_NumTraces, 1);
    EXPECT_EQ(shown.m_NumSamples, 600);
    EXPECT_DOUBLE_EQ(shown.m_SampleInterval, 5.0);
    EXPECT_TRUE(shown.m_ShowCancel);

    // File > Info after the open: the EDF record, without Cancel.
    cCaptureEDFDetails capture;
    doc->OnFileInfo();
    const cEDFDetails& d = capture.edf;
    EXPECT_EQ(d.m_FileType, "EDF+ continuous record");
    EXPECT_EQ(d.m_TotalSignals, "2   ");   // annotation signal included; one active
    EXPECT_EQ(d.m_NumTraces, 1);
    EXPECT_EQ(d.m_NumRecords, 3);
    EXPECT_DOUBLE_EQ(d.m_RecordDuration, 1.0);
    ASSERT_EQ(d.m_Channels.size(), 1u);
    EXPECT_EQ(d.m_Channels[0].m_Chan, "1");
    EXPECT_EQ(d.m_Channels[0].m_Label, "Fp1");
    EXPECT_EQ(d.m_Channels[0].m_SampleInterval, "5.000");
    EXPECT_EQ(d.m_Channels[0].m_Dim, "uV");
    EXPECT_EQ(d.m_Channels[0].m_Prefilter, "HP:0.1Hz");
    EXPECT_EQ(d.m_Channels[0].m_Transducer, "AgCl");
    EXPECT_FALSE(d.m_Annotations.empty());
    EXPECT_FALSE(d.m_ShowCancel);
    EXPECT_FALSE(d.m_ShowAnnotationsAtStart);   // only during the open
    EXPECT_FALSE(doc->IsOpenAborted());
}

TEST_F(EDFDocTest, MoreThan128DataSignalsOpenTheFirst128AndSayHowManyWereLeftOut)
{
    // 130 data signals, each with its own saw; the two left out need not even be scalable.
    edftest::Spec spec;
    spec.records = 2;
    spec.signals.clear();
    for (int s = 0; s < 130; ++s) spec.signals.push_back(Data("S" + std::to_string(s + 1), 4, s + 1));
    spec.signals[129].digMin = spec.signals[129].digMax = "7";
    auto doc = OpenEdf(WriteEdf(spec));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumTraces(), 128);
    EXPECT_EQ(doc->GetNumSamples(0), 8);
    EXPECT_EQ(doc->GetTraceInfo(127), "S128");
    for (int t : {0, 64, 127})
        for (int p : {0, 5, 7}) EXPECT_NEAR(doc->GetSampleValue(t, p), Phys(Saw(t + 1)(p)), 1e-4) << t << " " << p;
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "This EDF file has 130 data signals and Skelmora can show 128 traces: the first 128 "
                                     "are shown and the other 2 are left out.");

    // A quiet open (a batch run's) shows no message and opens the same: the batch run's problems
    // report the signals left out, and so does skmr-dump's JSON.
    host.messages.clear();
    numerics::ProcessErrorText().clear();
    QuietOpen = 1;
    const std::string quietPath = WriteEdf(spec, "quiet.edf");
    auto quiet = OpenEdf(quietPath);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->GetNumTraces(), 128);
    EXPECT_TRUE(host.messages.empty());
    const std::string text = "This EDF file has 130 data signals and Skelmora can show 128 traces: the first 128 are "
                             "shown and the other 2 are left out.";
    EXPECT_EQ(numerics::ProcessErrorText(), "quiet.edf\r\n\t" + text + "\r\n");
    numerics::ProcessErrorText().clear();
    const nlohmann::json dump = fmtfix::RunDump(quietPath);
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["traces"].size(), 128u);
    EXPECT_EQ(dump["problems"], nlohmann::json::array({text}));
    // A file that opens whole reports no problem.
    spec.signals.resize(3);
    EXPECT_EQ(fmtfix::RunDump(WriteEdf(spec, "three.edf"))["problems"], nlohmann::json::array());
}

TEST_F(EDFDocTest, CancelInTheDetailsLeavesNoDocumentAndQuietOpenShowsNone)
{
    const std::string path = WriteEdf(edftest::Spec{});
    dialogs.detailsAnswers.push_back({true, std::nullopt});
    EXPECT_FALSE(OpenEdf(path));
    EXPECT_TRUE(host.messages.empty());   // Cancel gives no message

    dialogs.details.clear();
    QuietOpen = 1;
    EXPECT_TRUE(OpenEdf(path));
    EXPECT_TRUE(dialogs.details.empty());
}

TEST_F(EDFDocTest, UnusableFilesAreRefusedWithTheirMessage)
{
    edftest::Spec annotationsOnly;
    annotationsOnly.signals = {edftest::TimeKeeping()};
    edftest::Spec badVersion;
    badVersion.version = "1";
    const std::string good = edftest::Build(edftest::Spec{});
    const struct {
        std::string name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"rec.dat", good, "You must select a .edf file"},
        {"v1.edf", edftest::Build(badVersion), "Unrecognized EDF format version string: 1       ."},
        {"cut.edf", good.substr(0, good.size() - 2),
         "The size of the EDF file does not match its header: 570 bytes found, 572 expected."},
        {"hypnogram.edf", edftest::Build(annotationsOnly),
         "The EDF file holds annotations only and no data signals, so there are no traces to show."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        auto doc = std::make_unique<CEDFDoc>();
        EXPECT_FALSE(doc->OnOpenDocument(Write(c.name, c.bytes)));
        EXPECT_TRUE(doc->IsOpenAborted());
        EXPECT_EQ(doc->GetNumTraces(), 0);
        EXPECT_FALSE(doc->GetDataFile().IsOpen());
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, c.message);
        EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONSTOP));
    }
    EXPECT_FALSE(OpenEdf(dir.File("missing.edf")));
}

TEST_F(EDFDocTest, BytesLostAfterTheOpenReadAsUnreadNeverAsAnEarlierBlock)
{
    edftest::Spec spec;
    spec.records = 100;
    spec.signals = {Data("a", 1000, 3)};
    spec.signals[0].sample = [](std::int64_t) { return std::int16_t(1000); };
    const std::string path = WriteEdf(spec);
    auto doc = OpenEdf(path);
    ASSERT_TRUE(doc);
    EXPECT_NEAR(doc->GetSampleValue(0, 10), Phys(1000), 1e-4);
    // The file loses its last half while open: what is no longer there reads as unread (NaN), not as
    // a value, and the user is told once; what it still holds reads as before.
    std::filesystem::resize_file(path, 512 + 50 * 2000);
    host.messages.clear();
    EXPECT_NEAR(doc->GetSampleValue(0, 20000), Phys(1000), 1e-4);
    EXPECT_TRUE(std::isnan(doc->GetSampleValue(0, 50000)));
    EXPECT_TRUE(std::isnan(doc->GetSampleValue(0, 99999)));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.LastMessage().find("has become shorter since it was opened"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------
// Annotations

TEST_F(EDFDocTest, TimeKeepingTalsOnlyMarkEachRecordInChannelA)
{
    edftest::Spec spec;
    spec.reserved = "EDF+C";
    spec.signals = {Data("x", 4, 1), edftest::TimeKeeping(16, 5.0)};
    spec.duration = "5";
    auto doc = OpenEdf(WriteEdf(spec));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(questions.layoutOffered.empty());
    EXPECT_EQ(Events(*doc, 0), (std::vector<cEv>{{0, 1, "+0 s: ", 1}, {4, 5, "+5 s: ", 1}, {8, 9, "+10 s: ", 1}}));
    EXPECT_EQ(doc->GetNumEvents(1), 0);
    EXPECT_EQ(doc->GetEventChanColour(0), COLORREF(0x0000FF));
    EXPECT_FALSE(doc->IsEpisodic());
    EXPECT_EQ(doc->GetAnnotationListing(),
              "Record: 1, Annotation Signal: 2\r\nTAL: 1\r\nStart: +0 s\r\n\r\n\r\n"
              "Record: 2, Annotation Signal: 2\r\nTAL: 1\r\nStart: +5 s\r\n\r\n\r\n"
              "Record: 3, Annotation Signal: 2\r\nTAL: 1\r\nStart: +10 s\r\n\r\n\r\n");
    // The listing window.
    doc->ShowAnnotations();
    EXPECT_EQ(host.LastMessage(), doc->GetAnnotationListing());
}

// Two annotation signals, each with its time-keeping or plain TALs, over 2 records of 1 s, 100 Hz.
edftest::Spec TwoAnnotationSignals()
{
    edftest::Spec spec;
    spec.reserved = "EDF+C";
    spec.records = 2;
    edftest::Signal first = edftest::TimeKeeping(40);
    first.annotations = [](int r) {
        std::string a = Tal("+" + std::to_string(r), "", {});
        if (r == 0) a += Tal("+0.25", "0.5", {"Arousal", "second text"}) + Tal("+0.5", "0", {"Blink"});
        return a;
    };
    edftest::Signal second = edftest::TimeKeeping(40);
    second.annotations = [](int r) { return r == 1 ? Tal("+1.1", "", {"Stage 2"}) : std::string(); };
    spec.signals = {Data("x", 100, 1), first, second};
    return spec;
}

TEST_F(EDFDocTest, TalsGoToOneChannelPerAnnotationSignalOrEachToAChannelOfItsOwn)
{
    const std::string path = WriteEdf(TwoAnnotationSignals());
    auto doc = OpenEdf(path);
    ASSERT_TRUE(doc);
    ASSERT_EQ(questions.layoutOffered.size(), 1u);
    EXPECT_EQ(questions.layoutOffered[0].m_TalCount, 3);   // beyond the 2 record starts
    EXPECT_EQ(questions.layoutOffered[0].m_Choice, 1);
    EXPECT_EQ(questions.layoutOffered[0].m_Title, "Annotation Layout");
    EXPECT_EQ(Events(*doc, 0), (std::vector<cEv>{{0, 1, "+0 s: ", 1}, {100, 101, "+1 s: ", 1}}));
    // Duration 0.5 s is 50 samples; "0" gives no length; no duration gives one sample.
    EXPECT_EQ(Events(*doc, 1), (std::vector<cEv>{{25, 75, "Arousal", 0}, {50, 50, "Blink", 0}}));
    EXPECT_EQ(Events(*doc, 2), (std::vector<cEv>{{110, 111, "Stage 2", 0}}));
    EXPECT_EQ(doc->GetEventChanColour(1), COLORREF(0));
    EXPECT_EQ(doc->GetEventChanColour(2), COLORREF(0));

    // Separate channels: each TAL takes the next empty channel; the choice lasts for the next file.
    CEDFAnnotLayoutSettings separate = questions.layoutOffered[0];
    separate.m_Choice = 0;
    questions.layoutAnswers.push_back(separate);
    doc = OpenEdf(path);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(EDFSeparateAnnotChannels);
    EXPECT_EQ(Events(*doc, 1), (std::vector<cEv>{{25, 75, "Arousal", 0}}));
    EXPECT_EQ(Events(*doc, 2), (std::vector<cEv>{{50, 50, "Blink", 0}}));
    EXPECT_EQ(Events(*doc, 3), (std::vector<cEv>{{110, 111, "Stage 2", 0}}));

    // Cancel keeps the previous layout; a notice silenced for the run is not shown again.
    questions.layoutAnswers.push_back(std::nullopt);
    doc = OpenEdf(path);
    EXPECT_EQ(questions.layoutOffered.back().m_Choice, 0);   // the previous choice offered
    EXPECT_TRUE(EDFSeparateAnnotChannels);
    CEDFAnnotLayoutSettings silenced = questions.layoutOffered.back();
    silenced.m_Choice = 1;
    silenced.m_NoShowAgain = true;
    questions.layoutAnswers.push_back(silenced);
    doc = OpenEdf(path);
    EXPECT_FALSE(EDFSeparateAnnotChannels);
    const std::size_t asked = questions.layoutOffered.size();
    doc = OpenEdf(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(questions.layoutOffered.size(), asked);
    EXPECT_EQ(doc->GetNumEvents(2), 1);
}

TEST_F(EDFDocTest, ListingGivesEveryTalWithItsDurationAndTexts)
{
    cCaptureEDFDetails capture;
    auto doc = OpenEdf(WriteEdf(TwoAnnotationSignals()));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetAnnotationListing(),
              "Record: 1, Annotation Signal: 2\r\n"
              "TAL: 1\r\nStart: +0 s\r\n\r\n"
              "TAL: 2\r\nStart: +0.25 s\r\nDuration: 0.5 s\r\nArousal\r\nsecond text\r\n\r\n"
              "TAL: 3\r\nStart: +0.5 s\r\nDuration: 0 s\r\nBlink\r\n\r\n"
              "\r\n"
              "Record: 1, Annotation Signal: 3\r\n\r\n"
              "Record: 2, Annotation Signal: 2\r\n"
              "TAL: 1\r\nStart: +1 s\r\n\r\n"
              "\r\n"
              "Record: 2, Annotation Signal: 3\r\n"
              "TAL: 1\r\nStart: +1.1 s\r\nStage 2\r\n\r\n"
              "\r\n");
    // The details dialog during the open gets the listing and opens it at once.
    EXPECT_EQ(capture.edf.m_Annotations, doc->GetAnnotationListing());
    EXPECT_TRUE(capture.edf.m_ShowAnnotationsAtStart);
}

// A continuous file whose first record starts 0.3945 s after the header's start time, 200 samples a
// second: onsets are placed relative to the first sample, as EDF readers place them, sample =
// round((onset - 0.3945) x 200): +1.0 at 0.6055 s (121.1: 121), +2.3945 at 400, +3.1 for 0.25 s at
// 2.7055 s (541.1: 541, 50 samples long). An onset before the first record is only listed.
TEST_F(EDFDocTest, ContinuousOnsetsCountFromTheFirstRecordsStart)
{
    edftest::Spec spec;
    spec.reserved = "EDF+C";
    spec.records = 3;
    edftest::Signal annots = edftest::TimeKeeping(60);
    annots.annotations = [](int r) {
        std::string a = Tal(r == 0 ? "+0.3945" : r == 1 ? "+1.3945" : "+2.3945", "", {});
        if (r == 0) a += Tal("+1.0", "", {"Arousal"}) + Tal("+0.2", "", {"before"});
        if (r == 2) a += Tal("+2.3945", "", {"record 3"}) + Tal("+3.1", "0.25", {"Blink"});
        return a;
    };
    spec.signals = {Data("x", 200, 1), annots};
    auto doc = OpenEdf(WriteEdf(spec));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetEDFKind(), CEdfFile::kEdfPlusContinuous);
    EXPECT_EQ(doc->GetRecordStartTimes(), (std::vector<double>{0.3945, 1.3945, 2.3945}));
    EXPECT_EQ(Events(*doc, 0),
              (std::vector<cEv>{{0, 1, "+0.3945 s: ", 1}, {200, 201, "+1.3945 s: ", 1}, {400, 401, "+2.3945 s: ", 1}}));
    EXPECT_EQ(Events(*doc, 1),
              (std::vector<cEv>{{121, 122, "Arousal", 0}, {400, 401, "record 3", 0}, {541, 591, "Blink", 0}}));
    EXPECT_EQ(doc->OnsetToSample("+0.3945"), 0);
    EXPECT_EQ(doc->OnsetToSample("+0.2"), -1);
    EXPECT_NE(doc->GetAnnotationListing().find("Start: +0.2 s\r\n\t*** NOTE: This annotation starts before the first "
                                               "data record and cannot be shown as an event in the Skelmora display. "
                                               "***\r\nbefore\r\n"),
              std::string::npos);
    ASSERT_EQ(host.notices.size(), 1u);
}

TEST_F(EDFDocTest, DiscontinuousRecordsAreShownBackToBackAndOnsetsInGapsAreOnlyListed)
{
    // Records start at 0 s and 10 s, 2 s each, 50 samples per second.
    edftest::Spec spec;
    spec.reserved = "edf+d";
    spec.records = 2;
    spec.duration = "2";
    edftest::Signal annots = edftest::TimeKeeping(60);
    annots.annotations = [](int r) {
        if (r == 0) return Tal("+0", "", {}) + Tal("+11.0", "", {"later record"}) + Tal("+5.0", "", {"in the gap"});
        return Tal("+10", "", {"resumed"}) + Tal("-1", "", {"before"});
    };
    spec.signals = {Data("x", 100, 1), annots};
    auto doc = OpenEdf(WriteEdf(spec));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetEDFKind(), CEdfFile::kEdfPlusDiscontinuous);
    EXPECT_TRUE(doc->IsEpisodic());
    EXPECT_EQ(doc->GetRecordStartTimes(), (std::vector<double>{0.0, 10.0}));
    EXPECT_EQ(doc->OnsetToSample("+11.0"), 100 + 50);
    EXPECT_EQ(doc->OnsetToSample("+5.0"), -1);
    EXPECT_EQ(doc->OnsetToSample("+13"), -1);
    // Record starts in the locked block-start channel; the one TAL that can be placed in channel b.
    EXPECT_EQ(Events(*doc, 0), (std::vector<cEv>{{0, 1, "+0 s: ", 1}, {100, 101, "+10 s: resumed", 1}}));
    EXPECT_TRUE(doc->GetEventChan(0)->GetLockedFlag());
    EXPECT_EQ(doc->GetEventChanName(0), "Sweep trigger point.");
    EXPECT_EQ(doc->GetEventChanDescription(0), "trigger");
    EXPECT_EQ(Events(*doc, 1), (std::vector<cEv>{{150, 151, "later record", 0}}));
    const std::string& listing = doc->GetAnnotationListing();
    EXPECT_NE(listing.find("Start: +5.0 s\r\n\t*** NOTE: This annotation occurs within a gap in the recording and "
                           "cannot be shown as an event in the Skelmora display. ***\r\nin the gap\r\n"),
              std::string::npos);
    EXPECT_NE(listing.find("Start: -1 s\r\n\t*** NOTE: This annotation has a negative start time and cannot be shown "
                           "as an event in the Skelmora display. ***\r\n\t*** NOTE: This annotation occurs within a gap"),
              std::string::npos);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0], "Note: there are Annotations which cannot be displayed as events but which are shown in "
                               "the Annotations list.");
}

TEST_F(EDFDocTest, ATalWithoutTimeStampEndsThePassAndASideCarHeaderKeepsItsChannels)
{
    edftest::Spec spec;
    spec.reserved = "EDF+C";
    spec.records = 3;
    edftest::Signal annots = edftest::TimeKeeping(30);
    annots.annotations = [](int r) {
        if (r == 1) return Tal("+1", "", {}) + "\x14\x14" + std::string(1, '\0') + Tal("+1.5", "", {"lost"});
        return Tal("+" + std::to_string(r), "", {}) + Tal("-3", "", {"negative"});
    };
    spec.signals = {Data("x", 10, 1), annots};
    const std::string path = WriteEdf(spec);
    auto doc = OpenEdf(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumEvents(0), 2);   // records 1 and 2; record 3 is never reached
    EXPECT_EQ(doc->GetAnnotationListing().find("Record: 3"), std::string::npos);
    EXPECT_TRUE(host.notices.empty());    // the closing notice is skipped too

    // With a side-car header the listing is made but its channels stand.
    doc->GetEventChan(0)->SetLocked(false);
    ASSERT_TRUE(doc->GetEventChan(0)->DeleteAllEvents());
    doc->SetEventChanName(0, "mine");
    ASSERT_TRUE(doc->WriteHeaderFile(false));
    doc = OpenEdf(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumEvents(0), 0);
    EXPECT_EQ(doc->GetEventChanName(0), "mine");
    EXPECT_NE(doc->GetAnnotationListing().find("Record: 2"), std::string::npos);
}

TEST_F(EDFDocTest, AnnotationTextsAreUtf8)
{
    edftest::Spec spec;
    spec.reserved = "EDF+C";
    spec.records = 1;
    edftest::Signal annots = edftest::TimeKeeping(40);
    annots.annotations = [](int) {
        return Tal("+0", "", {}) + Tal("+0.5", "", {"Schlafstadium \xC3\xBC"}) + Tal("+0.6", "", {"\xB5V peak"});
    };
    spec.signals = {Data("x", 10, 1), annots};
    auto doc = OpenEdf(WriteEdf(spec));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Events(*doc, 1), (std::vector<cEv>{{5, 6, "Schlafstadium \xC3\xBC", 0}, {6, 7, "\xC2\xB5V peak", 0}}));
}

TEST_F(EDFDocTest, LongRunsOfOneTraceReadInEveryOrderAsThePositionByPositionRead)
{
    // 300,000 samples per trace: ten blocks, more than the cache holds. The time-keeping signal comes
    // first in each record, the stretched signal "c" goes through the cache, trace 1 has a gain of 4.
    edftest::Spec spec;
    spec.reserved = "EDF+C";
    spec.records = 300;
    spec.signals = {edftest::TimeKeeping(), Data("a", 1000, 3), Data("b", 1000, 11), Data("c", 500, 131),
                    Data("d", 1000, 17)};
    spec.signals[2].physMin = "-5";
    spec.signals[2].physMax = "5";
    spec.signals[2].digMin = "-2500";
    spec.signals[2].digMax = "2500";
    const std::string edfPath = WriteEdf(spec);
    // The same samples as a native file (each trace in one piece), written as Save As writes it.
    const std::string nativePath = dir.File("rec.skmr-dat");
    {
        auto edf = OpenEdf(edfPath);
        ASSERT_TRUE(edf);
        CFloatDoc copy(*edf);
        CAtomicFile file(nativePath);
        CArchive ar(file, CArchive::store);
        copy.WriteFloatHeader(ar);
        edf->WriteAllTraceSamples(ar);
        copy.WriteFloatTailAll(ar);
        ar.Close();
        file.Commit();
    }
    const auto openEdf = [&]() -> std::unique_ptr<CDataDoc> { return OpenEdf(edfPath); };
    const auto openNative = [&]() -> std::unique_ptr<CDataDoc> { return OpenNativeDataFile(nativePath); };
    const std::pair<const char*, std::function<std::unique_ptr<CDataDoc>()>> formats[] = {{"EDF", openEdf},
                                                                                          {"native", openNative}};
    constexpr int kTraces = 4, kN = 300000;
    for (const auto& [format, open] : formats) {
        SCOPED_TRACE(format);
        // What the cache gives position by position, all traces together.
        auto ref = open();
        ASSERT_TRUE(ref);
        ASSERT_EQ(ref->GetNumTraces(), kTraces);
        ASSERT_EQ(ref->GetNumSamples(0), kN);
        ref->SetTraceGain(1, 4.0);
        std::vector<std::vector<float>> want(kTraces, std::vector<float>(kN));
        std::vector<float> frame(kTraces);
        ref->SetReadPosition(0);
        for (int p = 0; p < kN; ++p) {
            ref->GetNextSampleAllTraces(frame.data());
            for (int t = 0; t < kTraces; ++t) want[std::size_t(t)][std::size_t(p)] = frame[std::size_t(t)];
        }
        for (int p : {0, 32767, 32768, 299999}) EXPECT_NEAR(want[0][std::size_t(p)], Phys(Saw(3)(p)), 1e-4) << p;

        const auto expectRun = [&](CDataDoc& doc, int t, int start, const float* got, int count) {
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(got[i], want[std::size_t(t)][std::size_t(start + i)])
                    << "trace " << t << " run from " << start << ", sample " << start + i;
            EXPECT_EQ(doc.GetReadPosition(), start + count) << "trace " << t << " run from " << start;
        };
        std::vector<float> got(kN);
        {
            SCOPED_TRACE("the whole file in runs of 5,000, trace after trace");
            auto doc = open();
            doc->SetTraceGain(1, 4.0);
            const std::int64_t refills0 = doc->GetRefillCount();
            std::int64_t refillsBefore = refills0;
            for (int t = 0; t < kTraces; ++t) {
                doc->SetReadPosition(0);
                for (int start = 0; start < kN; start += 5000) {
                    doc->GetNextSamples(t, 5000, got.data());
                    expectRun(*doc, t, start, got.data(), 5000);
                }
                // Runs outside the held blocks come straight from the file, not from refills: in the
                // native file always, in the EDF file where refills for the traces before went.
                if (std::string(format) == "native") {
                    EXPECT_EQ(doc->GetRefillCount(), refills0) << t;
                }
                if (std::string(format) == "EDF" && t == 3) {
                    EXPECT_EQ(doc->GetRefillCount(), refillsBefore);
                }
                refillsBefore = doc->GetRefillCount();
            }
        }
        {
            SCOPED_TRACE("spans of 20,000, the traces one after another over each");
            auto doc = open();
            doc->SetTraceGain(1, 4.0);
            std::vector<float> span(20000);
            for (int start = 0; start < kN; start += 20000)
                for (int t = 0; t < kTraces; ++t) {
                    doc->SetReadPosition(start);
                    doc->GetNextSamplesVector(span, t);
                    expectRun(*doc, t, start, span.data(), 20000);
                }
        }
        {
            SCOPED_TRACE("runs across block edges, from a held block and from none");
            auto doc = open();
            doc->SetTraceGain(1, 4.0);
            for (int t = 0; t < kTraces; ++t)
                for (int start : {30000, 60000}) {
                    doc->SetReadPosition(start);
                    const std::valarray<float> v = doc->GetNextSamplesArray(t, 10000);
                    expectRun(*doc, t, start, std::begin(v), 10000);
                }
            for (int t = 0; t < kTraces; ++t) {
                doc->ReadSamples(t, 0, kN, got.data());
                expectRun(*doc, t, 0, got.data(), kN);
            }
        }
    }
}

} // namespace
