// The 64-bit Spike2 document over scripted files: layout of traces on the common grid, gaps, the
// dummy document, events, levels, markers and text markers, the rate question, refusals, and the
// refill (interpolation, gaps, wavemarks, gains) from any block start.
#include <cmath>

#include "FormatTestUtil.h"
#include "ScriptedSon64Source.h"
#include "doc/Marker.h"
#include "formats/ReaderQuestions.h"
#include "support/ScriptedReaderQuestions.h"
#include "formats/Spike2Doc.h"

namespace {

using S64Chan = cScriptedS64Chan;

// Builds a waveform channel with a single run whose first sample lies at tick first. A test makes
// a pause by pushing another run that starts later than the first one ends.
S64Chan S64Wave(std::int64_t divide, std::int64_t first, std::vector<std::int16_t> samples, const std::string& title = "")
{
    S64Chan c;
    c.kind = kS64Adc;
    c.divide = divide;
    c.title = title;
    c.scale = 6553.6;   // one count per unit
    c.runs.push_back({first, std::move(samples)});
    return c;
}

// The start comes before the step here, the reverse of SonRamp: S64Ramp(100, 10, 2) gives 10, 12,
// 14 and so on.
std::vector<std::int16_t> S64Ramp(int n, int from = 0, int step = 1)
{
    std::vector<std::int16_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[std::size_t(i)] = std::int16_t(from + step * i);
    return v;
}

// What the user leaves in the rate dialog: these traces ticked.
CSONTraceTBInconsistencySettings S64Keep(std::vector<int> keep)
{
    CSONTraceTBInconsistencySettings s;
    // Counts the entries, ticked or not: S64Keep({1, 0}) describes two traces of which the first
    // stays.
    s.m_NumTraces = int(keep.size());
    s.m_Keep = std::move(keep);
    return s;
}

// A test fills the scripted source, then opens a document over it. The source is shared with the
// document, so it can be altered between two opens to try another layout.
class Spike64DocTest : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        // This setting lives outside the fixture, so it is reset before and after each test;
        // otherwise one test could silence the unsupported-channel question in the next.
        QuietUnsupportedChans = 0;
        file = std::make_shared<CScriptedSon64Source>();
    }
    void TearDown() override
    {
        QuietUnsupportedChans = 0;
        ReaderTest::TearDown();
    }
    // The file on disk holds only a placeholder, as the contents come from the scripted source.
    // openResult is what opening the library file reports: 1 succeeds, 0 and -3 are refused. A
    // refused or cancelled open returns null.
    std::unique_ptr<CScriptedSpike64Doc> OpenScript(int openResult = 1)
    {
        auto doc = std::make_unique<CScriptedSpike64Doc>(file, openResult);
        if (!doc->OnOpenDocument(Write("f.smrx", "scripted"))) return nullptr;
        return doc;
    }
    std::shared_ptr<CScriptedSon64Source> file;
    CScriptedReaderQuestions questions;
};

// Channel numbers in the file may have holes and mix kinds. Traces and event channels are each
// numbered from 0 in file order, so channels 1 and 4 become traces 0 and 1, and channel 2 becomes
// event channel 0.
TEST_F(Spike64DocTest, ChannelsWithHolesAndFiveCommentLines)
{
    file->comments[0] = "first";
    file->chans[1] = S64Wave(10, 0, S64Ramp(100), "Vm");
    file->chans[2].kind = kS64EventRise;
    file->chans[2].ticks = {15, 250};
    file->chans[4] = S64Wave(10, 0, S64Ramp(100, 1000), "Im");
    file->chans[4].comment = "clamp";
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumTraces(), 2);
    EXPECT_EQ(doc->GetLayoutTrace(0).m_Chan, 1);
    EXPECT_EQ(doc->GetLayoutTrace(1).m_Chan, 4);
    EXPECT_EQ(doc->GetTraceInfo(0), "Vm");
    EXPECT_EQ(doc->GetTraceInfo(1), "Im clamp");
    // All five comment lines are joined, each with its line end, even the empty ones.
    EXPECT_EQ(doc->GetFileComment(), "first\r\n\r\n\r\n\r\n\r\n");
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 10 * 1e-6 * 1000.0);
    EXPECT_EQ(doc->GetNumSamples(0), 99);   // the last tick (990) over the base divide
    EXPECT_FLOAT_EQ(Samples(*doc, 1, 7, 1)[0], 1007.0f);
    // Events at tick / g.
    const int k = 0;
    ASSERT_EQ(doc->GetNumEvents(k), 2);
    // Tick 250 over the base divide 10.
    EXPECT_EQ(doc->GetEventStart(k, 1), 25);
    EXPECT_EQ(doc->GetEventChanDescription(k), "CED Event Rise");
    ASSERT_EQ(dialogs.details.size(), 1u);
    EXPECT_EQ(dialogs.details[0].m_NumTraces, 2);
    EXPECT_EQ(doc->FormatRecordingTime(), "10:20:30 on 5-6-2024");
}

// The dummy takes one position per tick of the file, 0 to 4999, and none of them is valid. The
// display range of -1 to 1 is a default, as there are no samples to take it from.
TEST_F(Spike64DocTest, AllChannelsOffGiveTheDummy)
{
    file->fileEnd = 4999;
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->HasNoData());
    EXPECT_EQ(doc->GetNumTraces(), 1);
    EXPECT_EQ(doc->GetNumSamples(0), 5000);
    EXPECT_EQ(doc->GetNumValidSamples(0), 0);
    EXPECT_DOUBLE_EQ(doc->GetTraceMax(0), 1.0);
    EXPECT_DOUBLE_EQ(doc->GetTraceMin(0), -1.0);
    EXPECT_TRUE(Shown("There are no waveform data channels in this file. Creating a read-only 0-filled dummy."));
    EXPECT_TRUE(host.notices.empty());   // no gaps notice for the dummy
    // The zeros are made up by the document, so the source must not be asked for any waveform
    // data.
    EXPECT_EQ(file->readCalls, 0);
}

// Differing rates raise a question that offers the divide and stretch factor of each trace. The
// answer decides the rest: keep all, drop some and lay out again, or cancel the open. Without a
// scripted answer both traces stay.
TEST_F(Spike64DocTest, DividesTenAndTwentyAskWhichToKeep)
{
    file->chans[1] = S64Wave(10, 0, S64Ramp(200));
    file->chans[2] = S64Wave(20, 0, S64Ramp(100));
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    ASSERT_EQ(questions.rateOffered.size(), 1u);
    EXPECT_EQ(questions.rateOffered[0].m_Interpolation, (std::vector<int>{1, 2}));
    EXPECT_EQ(questions.rateOffered[0].m_Divide, (std::vector<int>{10, 20}));
    EXPECT_EQ(doc->GetNumTraces(), 2);
    // Trace 1 stretched: its sample i at position 2i, halves between.
    EXPECT_FLOAT_EQ(Samples(*doc, 1, 3, 1)[0], 1.5f);

    // Cleared so that the count below belongs to the second open alone.
    questions.rateOffered.clear();
    questions.rateAnswers = {S64Keep({1, 0})};
    doc = OpenScript();
    ASSERT_TRUE(doc);
    EXPECT_EQ(questions.rateOffered.size(), 1u);   // the layout with trace 0 alone asks nothing
    EXPECT_EQ(doc->GetNumTraces(), 1);

    // An empty answer stands for Cancel, and the whole open then fails.
    questions.rateAnswers = {std::nullopt};   // Cancel
    EXPECT_FALSE(OpenScript());
}

TEST_F(Spike64DocTest, HugeRateSpreadIsRefused)
{
    struct cCase { std::int64_t a, b; bool opens; };
    // 114695 is 7 * 16385, just over the limit. 1000 and 1001 share only a base divide of 1, yet
    // pass, since their grids meet every 1,001,000 ticks, 1001 times the smaller divide.
    for (const cCase c : {cCase{7, 114695, false}, cCase{10, 30, true}, cCase{1000, 1001, true}}) {
        SCOPED_TRACE(c.b);
        file->chans.clear();
        file->chans[1] = S64Wave(c.a, 0, S64Ramp(300));
        file->chans[2] = S64Wave(c.b, 0, S64Ramp(3));
        host.messages.clear();
        EXPECT_EQ(bool(OpenScript()), c.opens);
        // Checks both directions: the message appears for a refused pair and stays away for one
        // that opens. This relies on the messages being cleared for each case.
        EXPECT_EQ(Shown("Skelmora seems to have detected a huge difference in channel sample rates, which it cannot "
                        "handle. Reduce this difference and/or contact the author for advice."),
                  !c.opens);
    }
}

TEST_F(Spike64DocTest, PauseInAWaveformBecomesAGap)
{
    S64Chan c = S64Wave(10, 0, S64Ramp(501));   // ticks 0 .. 5,000
    c.runs.push_back({8000, S64Ramp(201, 900)});
    file->chans[1] = c;
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->HasGaps());
    // Positions 0 to 500 hold data and the second run starts at tick 8000, position 800, leaving
    // 299 empty. The last segment is 200 and not 201, because the length is the last tick over the
    // base divide: 10000 / 10 = 1000.
    EXPECT_EQ(doc->GetTraceSegments(0), (CSegmentList{501, 299, 200}));
    EXPECT_EQ(host.notices.size() + dialogs.details.size(), 2u);   // gaps notice, then details
    bool valid = true;
    doc->GetSampleValidAt(0, 600, &valid);
    EXPECT_FALSE(valid);
    EXPECT_FLOAT_EQ(doc->GetSampleValidAt(0, 800, &valid), 900.0f);
    EXPECT_TRUE(valid);
}

// The ends first differ by 5 ticks, less than one divide of 10, so both traces are cut to 1000000
// / 10 samples. When the second ends at 2000000 the longer length is kept and gaps appear. The
// ramp wraps around in 16 bits, which does not matter as only lengths are checked.
TEST_F(Spike64DocTest, ChannelsEndingApart)
{
    file->chans[1] = S64Wave(10, 0, S64Ramp(100001));
    file->chans[1].maxTime = 1000000;
    file->chans[2] = S64Wave(10, 0, S64Ramp(100001));
    file->chans[2].maxTime = 1000005;
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumSamples(0), 100000);
    EXPECT_FALSE(doc->HasGaps());

    file->chans[2].maxTime = 2000000;
    file->fileEnd = 2000000;
    doc = OpenScript();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumSamples(0), 200000);
    EXPECT_TRUE(doc->HasGaps());
    EXPECT_FALSE(host.notices.empty());
}

// With divide 1 positions equal ticks. The level channels become events while the level is 0, and
// a channel without transitions is one event from 0 to the largest int.
TEST_F(Spike64DocTest, LevelsMarkersAndTextMarkers)
{
    file->chans[1] = S64Wave(1, 0, S64Ramp(1000));
    file->chans[2].kind = kS64EventBoth;
    file->chans[2].ticks = {100, 200, 300};   // level 0 first: 0-100 and 200-300 are events
    file->chans[3].kind = kS64EventBoth;       // no transitions, level 0
    file->chans[4].kind = kS64Marker;
    file->chans[4].markers = {{10, {65, 0, 0, 0}}, {20, {0, 0, 0, 0}}};
    file->chans[5].kind = kS64TextMark;
    file->chans[5].texts = {{500, "stim on"}};
    file->chans[6].kind = kS64TextMark;        // no marks: still locks the markers
    file->chans[7].kind = kS64RealMark;
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetNumEvents(0), 2);
    EXPECT_EQ(doc->GetEventStart(0, 0), 0);
    EXPECT_EQ(doc->GetEventEnd(0, 0), 100);
    // The stretch from 100 to 200 is left out, and so is everything after the last transition at
    // 300, when the level is 1.
    EXPECT_EQ(doc->GetEventStart(0, 1), 200);
    EXPECT_EQ(doc->GetEventEnd(0, 1), 300);
    ASSERT_EQ(doc->GetNumEvents(1), 1);
    EXPECT_EQ(doc->GetEventStart(1, 0), 0);
    EXPECT_EQ(doc->GetEventEnd(1, 0), 2147483647);
    ASSERT_EQ(doc->GetNumEvents(2), 2);
    EXPECT_EQ(doc->GetEvent(2, 0)->GetLabel(), "A");
    EXPECT_EQ(doc->GetEvent(2, 1)->GetLabel(), "");
    ASSERT_EQ(doc->GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(doc->GetMarker(0)->m_Time, 500 * doc->GetSampleInterval());
    EXPECT_EQ(doc->GetMarker(0)->m_Label, "stim on");
    EXPECT_TRUE(doc->AreMarkersLocked());
    ASSERT_EQ(questions.unsupportedShown.size(), 1u);
    EXPECT_TRUE(questions.unsupportedShown[0].m_RealMarker);
}

// The refusals are tried in turn on one source, each step changing just what the next check needs.
// The length limit is the largest 32-bit int, because positions are kept as int.
TEST_F(Spike64DocTest, OpenRefusals)
{
    EXPECT_FALSE(OpenScript(0));
    EXPECT_TRUE(Shown("You can only have 8 64-bit Spike2 files open at a time (CED limit)."));
    EXPECT_FALSE(OpenScript(-3));
    EXPECT_TRUE(Shown("Error opening file. Is this really a 64-bit Spike2 file?"));
    file->fileEnd = -1;
    EXPECT_FALSE(OpenScript());
    EXPECT_TRUE(Shown("This file is empty."));
    file->fileEnd = 3000000000LL;
    file->chans[1] = S64Wave(1, 0, S64Ramp(10));
    file->chans[1].maxTime = 2999999999LL;
    EXPECT_FALSE(OpenScript());
    EXPECT_TRUE(Shown("Skelmora can only handle Spike2 'smrx' files which are shorter than 2147483647 clock ticks in "
                      "length."));
    // The program itself has no reader of the layout: every .smrx file is refused.
    CSpike64Doc plain;
    host.messages.clear();
    EXPECT_FALSE(plain.OnOpenDocument(Write("x.smrx", "anything")));
    EXPECT_TRUE(Shown("Error opening file. Is this really a 64-bit Spike2 file?"));
    EXPECT_EQ(FindFormatReader("x.smrx"), nullptr);
}

TEST_F(Spike64DocTest, SlowerTraceInterpolatedFromAnyBlockStart)
{
    file->chans[1] = S64Wave(10, 0, S64Ramp(40000));
    S64Chan slow = S64Wave(30, 0, {0, 300, 600});
    slow.runs.push_back({900, S64Ramp(13000, 0, 0)});
    file->chans[2] = slow;
    file->chans[2].runs[0].samples = {0, 300, 600};
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    // 0, 100, 200, ... 600 on the first seven positions.
    EXPECT_EQ(Samples(*doc, 1, 0, 7), (std::vector<float>{0, 100, 200, 300, 400, 500, 600}));
    // A block asked for at position 100 starts there (it keeps the position) and gives the same values.
    doc->InvalidateCache();
    doc->SetReadPosition(100);
    doc->FillCacheBlock();
    EXPECT_EQ(doc->GetCacheBlockStart(), 100);
    doc->InvalidateCache();
    doc->SetReadPosition(4);
    doc->FillCacheBlock();
    EXPECT_EQ(doc->GetCacheBlockStart(), 4);
    // Position 4 is tick 40, between 300 at tick 30 and 600 at tick 60: 300 + 300 * 10 / 30 = 400.
    // GetSample moves the read position on, so the second call returns position 5.
    EXPECT_FLOAT_EQ(doc->GetSample(1), 400.0f);
    EXPECT_FLOAT_EQ(doc->GetSample(1), 500.0f);
}

// The slow trace stops being valid at its last sample before the pause, position 6, since the next
// sample belongs to another run. Interpolating across the pause would invent data between 600 and
// 900.
TEST_F(Spike64DocTest, SlowerTraceAfterAPauseLeavesItsLastPositionsInvalid)
{
    file->chans[1] = S64Wave(10, 0, S64Ramp(200));
    S64Chan slow = S64Wave(30, 0, {0, 300, 600});   // ticks 0, 30, 60; pause; resumes at 300
    slow.runs.push_back({300, {900, 1200}});
    file->chans[2] = slow;
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->HasGaps());
    bool valid = true;
    EXPECT_FLOAT_EQ(doc->GetSampleValidAt(1, 6, &valid), 600.0f);
    EXPECT_TRUE(valid);
    doc->GetSampleValidAt(1, 7, &valid);
    EXPECT_FALSE(valid);
    EXPECT_FLOAT_EQ(doc->GetSampleValidAt(1, 7, &valid), 0.0f);
    // Position 31 is tick 310, a third of the way from 900 at tick 300 to 1200 at tick 330.
    EXPECT_FLOAT_EQ(doc->GetSampleValidAt(1, 31, &valid), 1000.0f);
    EXPECT_TRUE(valid);
}

TEST_F(Spike64DocTest, WavemarkAtTheBlockEndFillsOnlyWhatFits)
{
    file->fileEnd = 70000;
    // A flat trace that only fixes the base divide at 1 and makes the document longer than one
    // cache block of 32768.
    file->chans[1] = S64Wave(1, 0, S64Ramp(70000, 0, 0));
    S64Chan wm;
    wm.kind = kS64AdcMark;
    wm.divide = 1;
    wm.scale = 6553.6;
    wm.points = 32;
    wm.preTrig = 8;
    // Each waveform counts 1 to 32, so a value tells which of its points was read. The second mark
    // covers positions 32760 to 32791: 8 points end the first block and 24 belong to the next.
    wm.waveMarks = {{100, S64Ramp(32, 1)}, {32760, S64Ramp(32, 1)}};
    file->chans[2] = wm;
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumEvents(0), 2);
    EXPECT_EQ(doc->GetEventChanDescription(0), "wavemark: pre-trig samples = 8");
    // Starts as false so that the first check proves the call sets it.
    bool valid = false;
    EXPECT_FLOAT_EQ(doc->GetSampleValidAt(1, 32767, &valid), 8.0f);
    EXPECT_TRUE(valid);
    EXPECT_FLOAT_EQ(doc->GetSampleValidAt(1, 131, &valid), 32.0f);
    doc->GetSampleValidAt(1, 132, &valid);
    EXPECT_FALSE(valid);
    // The mark that crosses the block end goes on in the next block.
    EXPECT_FLOAT_EQ(doc->GetSampleValidAt(1, 32768, &valid), 9.0f);
    EXPECT_TRUE(valid);
    // The list starts with an empty data segment because the trace opens with a gap. The marks
    // cover 100 to 131 and 32760 to 32791, so 32760 - 132 = 32628 positions lie between them.
    EXPECT_EQ(doc->GetTraceSegments(1), (CSegmentList{0, 100, 32, 32628, 32, doc->GetNumSamples(0) - 32792}));
}

// Sample 5 is 10 + 2 * 5 = 20, plus the offset 1 gives 21. The gain divides the sum, offset
// included: 21 / 2 = 10.5. The first read has already filled the cache, so a value kept from
// before the gain change would show up as 21.
TEST_F(Spike64DocTest, GainHalvesTheCachedValues)
{
    file->chans[1] = S64Wave(10, 0, S64Ramp(100, 10, 2));
    file->chans[1].offset = 1.0;
    auto doc = OpenScript();
    ASSERT_TRUE(doc);
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 5, 1)[0], 21.0f);
    doc->SetTraceGain(0, 2.0);
    EXPECT_FLOAT_EQ(Samples(*doc, 0, 5, 1)[0], 10.5f);
}

} // namespace
