// The Spike2 document: the open's steps and messages on the recordings and on scripted files (rate
// dialog, rate spread, gaps notice, dummy trace, unsupported channels, colours, markers, details),
// and the refill through the document against the reader on its own.
#include "support/Fixtures.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DetailsCapture.h"
#include "FormatFixtures.h"
#include "FormatTestUtil.h"
#include "ScriptedDoc.h"
#include "ScriptedSonSource.h"
#include "app/ProgramColourMap.h"
#include "doc/Marker.h"
#include "support/ScriptedReaderQuestions.h"
#include "formats/SonFile.h"
#include "formats/Spike2Doc.h"

namespace {

// The number of samples FillBlock writes per trace, so the row buffers in the refill test below
// are sized by it.
constexpr int kBlock = CSpike2Reader::kBlockSize;

// Sample i is from + i * step, narrowed to 16 bits, so callers keep both ends within -32768 to
// 32767: Ramp(1001, 10, -5000) runs from -5000 to 5000. A straight line makes the expected value
// between two samples easy to work out by hand.
std::vector<std::int16_t> Ramp(int n, int step = 1, int from = 0)
{
    std::vector<std::int16_t> v;
    for (int i = 0; i < n; ++i) v.push_back(std::int16_t(from + i * step));
    return v;
}

// Real recordings go through Open, made-up ones through OpenScripted; both leave their traffic in
// host (messages, notices), questions (dialogs asked) and son (details shown). Googletest builds a
// new fixture object for each test, so questions and son start with nothing recorded.
class Spike2DocTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        // QuietUnsupportedChans is a global that an open sets once the user asks not to see the
        // list again. It is cleared on both sides of a test, so that neither an earlier test nor
        // this one changes what a later open shows.
        QuietUnsupportedChans = 0;
    }
    void TearDown() override
    {
        QuietUnsupportedChans = 0;
        ReaderTest::TearDown();
    }
    // The file written is empty and gives the document a path; the channels and samples come from
    // s. The same script can be opened again to compare two opens under different answers or
    // settings.
    std::unique_ptr<CSpike2Doc> OpenScripted(const CScriptedSon& s)
    {
        return OpenScriptedDoc<CSpike2Doc, ISonSource>(s, Write("scripted.smr", ""));
    }
    static std::string Fixture(const char* name) { return fmtfix::FixturePath(std::string("smr/") + name); }
    // Counts messages whose whole text equals the argument, wherever they fall among the others,
    // for opens that may give more than one message.
    int Count(const std::string& text) const
    {
        return int(std::count_if(host.messages.begin(), host.messages.end(), [&](const auto& m) { return m.text == text; }));
    }

    // Scripted answers are queued in questions before the open that is to use them; what was
    // offered stays recorded until a test clears it.
    CScriptedReaderQuestions questions;
    CDetailsCapture<cSONDetails> son;
};

// ---- Recordings ----

TEST_F(Spike2DocTest, RecordingOpensWithItsTracesEventsAndDetails)
{
    SKM_REQUIRE_FIXTURES();
    auto doc = Open(Fixture("physiology.smr"));
    ASSERT_TRUE(doc);
    EXPECT_STREQ(doc->GetRuntimeClassName(), "CSpike2Doc");
    EXPECT_EQ(doc->GetFileType(), 3);
    ASSERT_EQ(doc->GetNumTraces(), 5);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.5);
    EXPECT_EQ(doc->GetNumSamples(0), 248016);
    EXPECT_FALSE(doc->HasGaps());
    EXPECT_EQ(doc->GetTraceInfo(0), "FDI");
    EXPECT_EQ(doc->GetTraceInfo(4), "HR ");   // title, a space, then the empty comment
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(doc->GetTraceFlag(t), 1);
        // With no trace left out, a trace's number in the file's order is its index in the
        // document.
        EXPECT_EQ(doc->GetTraceNumber(t), t);
        EXPECT_GT(doc->GetTraceMax(t), doc->GetTraceMin(t));
    }
    EXPECT_EQ(doc->GetNumEvents(0), 10);
    EXPECT_EQ(doc->GetEventChan(0)->GetDescription(), "CED Event Rise");
    EXPECT_EQ(doc->GetNumEvents(2), 5);
    EXPECT_EQ(doc->GetEvent(2, 0)->GetLabel(), "J");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(questions.rateOffered.empty());   // one rate: no question
    EXPECT_TRUE(host.notices.empty());

    ASSERT_EQ(son.shown.size(), 1u);
    const cSONDetails& d = son.shown[0];
    EXPECT_EQ(d.m_Template, "File Information");
    EXPECT_EQ(d.m_NumTraces, 5);
    ASSERT_EQ(d.m_TraceIntervals.size(), 5u);
    for (float ms : d.m_TraceIntervals) EXPECT_FLOAT_EQ(ms, 0.5f);
    // 248,016 samples span 248,015 intervals of 0.5 ms, so the duration is 124,007.5 ms: the time
    // from the first sample to the last.
    EXPECT_DOUBLE_EQ(d.m_Duration, 248015 * 0.5);
    EXPECT_TRUE(d.m_ShowCancel);
    EXPECT_EQ(d.GetNumPages(), 1);
    EXPECT_NE(d.m_RecordingTime.find(" on "), std::string::npos);

    // File > Info afterwards: no Cancel.
    static_cast<CSpike2Doc&>(*doc).OnFileInfo();
    // The capture appends, so entry 0 is still the details of the open and entry 1 those of File >
    // Info.
    ASSERT_EQ(son.shown.size(), 2u);
    EXPECT_FALSE(son.shown[1].m_ShowCancel);
}

TEST_F(Spike2DocTest, MixedRatesAskWhichTracesToLoad)
{
    SKM_REQUIRE_FIXTURES();
    // 25 kHz and 1 kHz channels: the rate dialog lists each trace's divide and factor.
    {
        auto doc = Open(Fixture("motor_units.smr"));
        ASSERT_TRUE(doc);
        ASSERT_EQ(questions.rateOffered.size(), 1u);
        const CSONTraceTBInconsistencySettings& r = questions.rateOffered[0];
        EXPECT_EQ(r.m_NumTraces, 6);
        EXPECT_DOUBLE_EQ(r.m_BasalInterval, 0.04);
        // The factor is the trace's own interval over the basal one: 1 ms / 0.04 ms = 25 for the 1
        // kHz traces, 1 for those already at 25 kHz.
        EXPECT_EQ(r.m_Interpolation, (std::vector<int>{1, 1, 25, 25, 25, 1}));
        // The dialog comes up with all six traces ticked, and the open with no answer queued loads
        // them all.
        EXPECT_EQ(r.m_Keep, (std::vector<int>(6, 1)));
        EXPECT_EQ(doc->GetNumTraces(), 6);
        // Wavemark traces end in gaps: the notice is shown; their events take the colour map.
        EXPECT_TRUE(doc->HasGaps());
        EXPECT_EQ(host.notices.size(), 1u);
        EXPECT_EQ(doc->GetNumEvents(0), 50);
        // The colour index is 20 times the marker's first code, so entries 20 and 40 belong to
        // codes 1 and 2.
        EXPECT_EQ(doc->EventChans().GetEventColour(0, 0), ProgramColourMap[20]);
        EXPECT_EQ(doc->EventChans().GetEventColour(1, 0), ProgramColourMap[40]);
    }
    // Only the 25 kHz traces kept: one rate, the question does not come back.
    questions.rateOffered.clear();
    CSONTraceTBInconsistencySettings keepFast = CSONTraceTBInconsistencySettings();
    keepFast.m_NumTraces = 6;
    // The flags follow the order the traces were offered in: traces 0, 1 and 5 stay, the ones
    // whose factor was 1 above.
    keepFast.m_Keep = {1, 1, 0, 0, 0, 1};
    questions.rateAnswers.push_back(keepFast);
    {
        auto doc = Open(Fixture("motor_units.smr"));
        ASSERT_TRUE(doc);
        EXPECT_EQ(questions.rateOffered.size(), 1u);
        ASSERT_EQ(doc->GetNumTraces(), 3);
        EXPECT_EQ(doc->GetTraceInfo(0), "DIA SMU");
        EXPECT_EQ(doc->GetTraceInfo(1), "MU2");
        EXPECT_EQ(doc->GetTraceInfo(2), "MU1");
        EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.04);
    }
    // No trace ticked: the dialog says so and asks again; Cancel then ends the open without a word.
    questions.rateOffered.clear();
    CSONTraceTBInconsistencySettings none = keepFast;
    none.m_Keep.assign(6, 0);
    // Answers are taken in order: first the one with nothing ticked, then nullopt, which stands
    // for Cancel.
    questions.rateAnswers = {none, std::nullopt};
    host.messages.clear();
    EXPECT_FALSE(Open(Fixture("motor_units.smr")));
    // Two offers show that the empty choice led back to the dialog and did not end the open.
    EXPECT_EQ(questions.rateOffered.size(), 2u);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(), "You must select at least one trace.");
    EXPECT_EQ(son.shown.size(), 2u);   // the cancelled open showed no details
}

TEST_F(Spike2DocTest, FileWithoutWaveformsOpensAsDummyTraceWithEvents)
{
    SKM_REQUIRE_FIXTURES();
    auto doc = Open(Fixture("Spike_SCR_Marker.smr"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Count("There are no waveform data channels in this file. Creating a read-only 0-filled dummy."), 1);
    EXPECT_TRUE(host.notices.empty());   // no gaps notice for the dummy
    ASSERT_EQ(doc->GetNumTraces(), 1);
    EXPECT_TRUE(doc->HasNoData());
    EXPECT_TRUE(doc->HasGaps());
    const CSonFile file(Fixture("Spike_SCR_Marker.smr"));
    // A segment list alternates samples held and samples missing, so this is no data followed by
    // one gap over the whole file. The dummy has one sample per tick and ticks run from 0 to
    // MaxTime inclusive, hence the + 1.
    EXPECT_EQ(doc->GetTraceSegments(0), (CSegmentList{0, file.MaxTime() + 1}));
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.002);   // one tick
    // The limits are a fixed -1 to 1, not taken from the samples, which are all 0 and would give a
    // range of no height.
    EXPECT_EQ(doc->GetTraceMax(0), 1.0);
    EXPECT_EQ(doc->GetTraceMin(0), -1.0);
    EXPECT_EQ(doc->GetSampleValue(0, 1000), 0.0f);
    EXPECT_EQ(doc->GetNumEvents(0), 53818);
    EXPECT_EQ(doc->GetNumEvents(1), 247);   // high periods of the trigger level
    ASSERT_EQ(son.shown.size(), 1u);
    // The details describe the file, which has no waveforms, and leave the dummy out.
    EXPECT_EQ(son.shown[0].m_NumTraces, 0);
    EXPECT_TRUE(son.shown[0].m_TraceIntervals.empty());
}

// The document's blocks start where they are asked for; every sample and its validity equal the
// reader's own fill of a block at the same start.
TEST_F(Spike2DocTest, RefillEqualsTheReaderOnItsOwn)
{
    SKM_REQUIRE_FIXTURES();
    for (const char* name : {"physiology.smr", "motor_units.smr", "tremor_kinetic.smr"}) {
        SCOPED_TRACE(name);
        auto doc = OpenDataDocumentQuietly(Fixture(name));
        ASSERT_TRUE(doc);
        CSonFile file(Fixture(name));
        // A second reader over its own open file, so the comparison shares no buffer or read
        // position with the document.
        CSpike2Reader reader(file);
        reader.LayOutAllTraces();
        const int traces = doc->GetNumTraces(), n = doc->GetNumSamples(0);
        // The buffers below have one row per document trace and FillBlock writes the reader's
        // traces, so the counts must agree before it is called.
        ASSERT_EQ(reader.GetNumTraces(), traces);
        ASSERT_EQ(reader.GetNumSamples(), n);
        const std::size_t rowCount = static_cast<std::size_t>(traces);
        std::vector<std::vector<float>> values(rowCount, std::vector<float>(kBlock));
        // Flags are held as char because std::vector<bool> packs its elements into bits and has no
        // bool array to point at.
        std::vector<std::vector<char>> flags(rowCount, std::vector<char>(kBlock));
        std::vector<float*> rows;
        std::vector<bool*> valid;
        for (int t = 0; t < traces; ++t) {
            rows.push_back(values[std::size_t(t)].data());
            valid.push_back(reinterpret_cast<bool*>(flags[std::size_t(t)].data()));
        }
        // The file's start, an odd position beyond the first block, one past the middle, and one
        // so near the end that the block is cut short: there count is 1,000, not kBlock. Each
        // start must lie below n.
        for (const int start : {0, 40001, n / 2 + 7, n - 1000}) {
            // Without gaps no flags are asked for, and the flag rows then say nothing about
            // validity.
            reader.FillBlock(start, rows.data(), doc->HasGaps() ? valid.data() : nullptr);
            const int count = std::min(kBlock, n - start);
            for (int t = 0; t < traces; ++t) {
                const std::vector<float> got = Samples(*doc, t, start, count);
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(got[std::size_t(i)], values[std::size_t(t)][std::size_t(i)])
                        << "trace " << t << " sample " << start + i;
            }
            // The flag rows were not filled for this document, so there is nothing to compare.
            if (!doc->HasGaps()) continue;
            bool ok[kMaxTraces];
            // Flags are fetched for one position at a time, so a sample of them is checked: every
            // 37th, at most 886 in a block.
            for (int i = 0; i < count; i += 37) {
                // GetValidFlagsAtPosition takes no position of its own; it answers for the one set
                // here.
                doc->SetReadPosition(start + i);
                doc->GetValidFlagsAtPosition(ok);
                for (int t = 0; t < traces; ++t)
                    ASSERT_EQ(ok[t], flags[std::size_t(t)][std::size_t(i)] != 0) << "trace " << t << " sample " << start + i;
            }
        }
    }
}

// ---- Scripted files ----

TEST_F(Spike2DocTest, DividesTenAndThirtyLoadOnATenTickGrid)
{
    CScriptedSon s;
    s.m_MaxTime = 5000;
    // Both ramps rise by 1 per 10 ticks and end at tick 3990 (399 x 10 and 133 x 30), so on the
    // common grid they hold the same values and stop together.
    s.AddWave(10, 0, Ramp(400)).m_Title = "fast";
    s.AddWave(30, 0, Ramp(134, 3)).m_Title = "slow";
    auto doc = OpenScripted(s);
    ASSERT_TRUE(doc);
    ASSERT_EQ(questions.rateOffered.size(), 1u);
    EXPECT_EQ(questions.rateOffered[0].m_Divide, (std::vector<int>{10, 30}));
    EXPECT_EQ(questions.rateOffered[0].m_Interpolation, (std::vector<int>{1, 3}));
    EXPECT_DOUBLE_EQ(questions.rateOffered[0].m_BasalInterval, 0.01);
    ASSERT_EQ(doc->GetNumTraces(), 2);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.01);
    // The 30-tick trace is interpolated: both step by one unit per base sample.
    const std::vector<float> slow = Samples(*doc, 1, 100, 4);
    // Position 100 is tick 1000, between the stored samples 99 at tick 990 and 102 at tick 1020:
    // 99 + 3 x 10 / 30 = 100. Position 102 falls on the stored 102.
    EXPECT_EQ(slow, (std::vector<float>{100.0f, 101.0f, 102.0f, 103.0f}));
    EXPECT_EQ(Samples(*doc, 0, 100, 2), (std::vector<float>{100.0f, 101.0f}));

    // One unticked: only the other is loaded, and the dialog does not come back.
    questions.rateOffered.clear();
    CSONTraceTBInconsistencySettings one;
    one.m_NumTraces = 2;
    one.m_Keep = {0, 1};
    questions.rateAnswers.push_back(one);
    auto single = OpenScripted(s);
    ASSERT_TRUE(single);
    EXPECT_EQ(questions.rateOffered.size(), 1u);
    ASSERT_EQ(single->GetNumTraces(), 1);
    EXPECT_EQ(single->GetTraceInfo(0), "slow");
    // The grid is worked out again from the kept trace alone: 30 ticks of 0.001 ms, not the 0.01
    // ms offered in the dialog.
    EXPECT_DOUBLE_EQ(single->GetSampleInterval(), 0.03);
}

TEST_F(Spike2DocTest, RateSpreadBeyondTheLimitIsRefused)
{
    CScriptedSon s;
    s.m_MaxTime = 1000000;
    s.AddWave(7, 0, Ramp(10));
    // 114,695 ticks is 16,385 times 7, so the slow trace would need a factor one above 16,384.
    // Being a multiple of 7 it keeps the base step at 7 ticks, and the spread itself is what is
    // refused.
    s.AddWave(16384 * 7 + 7, 0, Ramp(5));
    EXPECT_FALSE(OpenScripted(s));
    EXPECT_EQ(host.LastMessage(), "Skelmora seems to have detected a huge difference in channel sample rates, which it "
                                  "cannot handle. Reduce this difference and/or contact the author for advice.");
}

// Blocks of traces at 181 and 182 ticks would start only every 32,942 samples on common grid points,
// too far apart for a 32,768-sample block to hold every position: read from the position itself.
TEST_F(Spike2DocTest, PositionsBetweenCommonGridPointsFarApartReadCorrectly)
{
    CScriptedSon s;
    // The last samples lie at ticks 54,119 and 54,418, so the positions read below, up to 53,000,
    // have a stored sample on both sides in each trace.
    s.m_MaxTime = 300 * 182;
    s.AddWave(181, 0, Ramp(300));
    s.AddWave(182, 0, Ramp(300));
    auto doc = OpenScripted(s);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumTraces(), 2);
    // 181 and 182 have no common factor, so the grid step is one tick and the traces next share a
    // sample at 181 x 182 = 32,942. That point, the one before it and two beyond it are read.
    for (const int p : {40000, 32941, 32942, 53000}) {
        for (int t = 0; t < 2; ++t) {
            const float v = doc->GetSampleValue(t, p);
            // The ramps gain 1 per divide, so the interpolated value is the position over the
            // divide: 40,000 / 181 is about 220.994.
            EXPECT_NEAR(v, double(p) / (181 + t), 1e-3) << "trace " << t << " position " << p;
        }
    }
}

TEST_F(Spike2DocTest, ChannelStoppingEarlyEndsInAGapWithTheNotice)
{
    CScriptedSon s;
    s.m_MaxTime = 2000;
    s.AddWave(10, 0, Ramp(200));
    s.AddWave(10, 0, Ramp(100));   // stops 100 samples (1,000 ticks) before the other
    {
        auto doc = OpenScripted(s);
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->HasGaps());
        // 100 samples held, then 100 missing, which brings the short trace to the length of the
        // longer one.
        EXPECT_EQ(doc->GetTraceSegments(1), (CSegmentList{100, 100}));
        ASSERT_EQ(host.notices.size(), 1u);
        // Starts as true so that the false expected below must have been written by the call.
        bool valid = true;
        EXPECT_EQ(doc->GetSampleValidAt(1, 150, &valid), 0.0f);
        EXPECT_FALSE(valid);
        EXPECT_FLOAT_EQ(doc->GetSampleValidAt(1, 99, &valid), 99.0f);
        EXPECT_TRUE(valid);
    }
    // The gap is still in the file; the setting silences the notice and leaves the open as it was.
    GapsNoticeSuppressed = 1;
    host.notices.clear();
    EXPECT_TRUE(OpenScripted(s));
    EXPECT_TRUE(host.notices.empty());
}

TEST_F(Spike2DocTest, UnsupportedChannelsAreListedUntilTheUserSaysNotAgain)
{
    CScriptedSon s;
    s.m_MaxTime = 100;
    // 101 samples one tick apart cover ticks 0 to 100, the whole file, so no gap adds a notice of
    // its own.
    s.AddWave(1, 0, Ramp(101));
    s.Add(kSonRealMark);
    questions.unsupportedNoShowAgain = true;
    EXPECT_TRUE(OpenScripted(s));
    ASSERT_EQ(questions.unsupportedShown.size(), 1u);
    EXPECT_TRUE(questions.unsupportedShown[0].m_RealMarker);
    EXPECT_FALSE(questions.unsupportedShown[0].m_AdcMarker);
    // The answer outlives the document in the global, which is why the second open adds nothing to
    // the list shown.
    EXPECT_EQ(QuietUnsupportedChans, 1);
    EXPECT_TRUE(OpenScripted(s));
    EXPECT_EQ(questions.unsupportedShown.size(), 1u);
}

TEST_F(Spike2DocTest, MarkersColoursAndGain)
{
    CScriptedSon s;
    s.m_MaxTime = 1000;
    s.AddWave(1, 0, Ramp(1001, 10, -5000));
    CScriptedSon::cChan& wm = s.Add(kSonAdcMark);
    // Four points per wavemark, matching the four samples of each run; runs and marks pair up by
    // their start ticks, 100 and 300.
    wm.m_Points = 4;
    wm.m_Runs = {{100, Ramp(4)}, {300, Ramp(4)}};
    wm.m_Marks = {{100, {1, 0, 0, 0}}, {300, {13, 0, 0, 0}}};
    CScriptedSon::cChan& text = s.Add(kSonTextMark);
    text.m_Marks = {{500, {0, 0, 0, 0}}};
    text.m_Texts = {"stim on"};
    auto doc = OpenScripted(s);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumEvents(0), 2);
    EXPECT_EQ(doc->EventChans().GetEventColour(0, 0), ProgramColourMap[20]);
    EXPECT_EQ(doc->EventChans().GetEventColour(0, 1), ProgramColourMap[128]);   // 20 x 13 is past the map
    // The warning comes once for the open, and the event past the map still gets a colour, entry
    // 128.
    EXPECT_EQ(Count("There are too many wavemark event colours for each to be different. Contact the author if this is a "
                    "problem."),
              1);
    ASSERT_EQ(doc->GetNumMarkers(), 1);
    EXPECT_EQ(doc->GetMarker(0)->m_Label, "stim on");
    EXPECT_DOUBLE_EQ(doc->GetMarker(0)->m_Time, 0.5);
    EXPECT_TRUE(doc->AreMarkersLocked());

    // An experimental gain of 2 halves the shown values.
    EXPECT_EQ(doc->GetSampleValue(0, 600), 1000.0f);
    // Sample 600 is -5000 + 600 x 10 = 1000. The gain acts on values read after it is set, with no
    // need to open the file again.
    doc->SetTraceGain(0, 2.0);
    EXPECT_EQ(doc->GetSampleValue(0, 600), 500.0f);
}

TEST_F(Spike2DocTest, CancelledDetailsLeaveNoDocument)
{
    SKM_REQUIRE_FIXTURES();
    son.cancel = true;
    EXPECT_FALSE(Open(Fixture("tremor_kinetic.smr")));
    ASSERT_EQ(son.shown.size(), 1u);
    // The scripted Cancel is still in force; a quiet open never shows the details, so there is
    // nothing to cancel and the count stays at one.
    QuietOpen = 1;
    EXPECT_TRUE(Open(Fixture("tremor_kinetic.smr")));
    EXPECT_EQ(son.shown.size(), 1u);
}

TEST_F(Spike2DocTest, FilesThatAreNotSpike2AreRefusedWithTheLibraryText)
{
    // The name has the Spike2 extension but the content is 2,048 letters, so the refusal comes
    // from the content.
    const std::string path = Write("not.smr", std::string(2048, 'x'));
    EXPECT_FALSE(Open(path));
    // One message only: the library's.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.LastMessage(), "Not a SON library file, or from newer version");
}

} // namespace
