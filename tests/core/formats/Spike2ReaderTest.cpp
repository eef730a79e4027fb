// The Spike2 reader's own work with scripted files: the common grid of traces at different rates,
// gaps, labels, events, levels, markers and wavemarks, and the refill of cache blocks.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "ScriptedSonSource.h"
#include "doc/DocMarks.h"
#include "doc/EventChans.h"
#include "formats/Spike2Reader.h"
#include "platform/GdiTypes.h"
#include "support/ScriptedHost.h"

namespace {

// Every row in cRows has this length, because FillBlock is handed bare pointers and writes a whole
// block per trace.
constexpr int kSonBlock = CSpike2Reader::kBlockSize;

// Sample i is from + i * step, narrowed to 16 bits. Tests match the step to the divide: step 3 at
// divide 30 climbs as fast per tick as step 1 at divide 10, so both traces should read the same
// value at the same position.
std::vector<std::int16_t> SonRamp(int n, int step = 1, int from = 0)
{
    std::vector<std::int16_t> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::int16_t(from + i * step));
    return v;
}

// Lays out the traces only. Events, levels and markers still need ReadEventChannels or
// ReadWavemarkEvents afterwards, since these convert ticks with the base divide found here.
void Open(CSpike2Reader& r)
{
    r.LayOutAllTraces();
}

// Receives one block for all traces. Validity is kept as char because std::vector<bool> packs its
// bits and has no bool objects to point to.
struct cRows {
    std::vector<std::vector<float>> v;
    std::vector<std::vector<char>> ok;
    void Fill(CSpike2Reader& r, int start, bool withValidity = true)
    {
        // The -99 fill tells a position FillBlock never wrote from the 0 it writes in a gap or
        // past the end. The flags start at 1, so a gap shows as invalid only if FillBlock clears
        // them.
        v.assign(std::size_t(r.GetNumTraces()), std::vector<float>(kSonBlock, -99.0f));
        ok.assign(std::size_t(r.GetNumTraces()), std::vector<char>(kSonBlock, 1));
        std::vector<float*> rows;
        std::vector<bool*> flags;
        for (std::size_t t = 0; t < v.size(); ++t) {
            rows.push_back(v[t].data());
            flags.push_back(reinterpret_cast<bool*>(ok[t].data()));
        }
        // A null flag array is a legal argument and means the caller wants the samples alone. The
        // flags in ok then keep their initial 1 and say nothing.
        r.FillBlock(start, rows.data(), withValidity ? flags.data() : nullptr);
    }
};

// The base divide is the greatest common divisor, here 10, and each trace's factor is its divide
// over that: 10 / 10 = 1 and 30 / 10 = 3. With mixed rates a block starts where the grids meet,
// which is every 30 ticks or 3 positions, so 100 is rounded down to 99.
TEST(Spike2Grid, DividesTenAndThirtyShareAGridOfTenTicks)
{
    CScriptedHost host;
    CScriptedSon son;
    son.m_MaxTime = 5000;
    son.AddWave(10, 0, SonRamp(400));
    son.AddWave(30, 0, SonRamp(140, 3));
    CSpike2Reader r(son);
    Open(r);
    EXPECT_TRUE(r.DividesDiffer());
    EXPECT_EQ(r.GetBaseDivide(), 10);
    EXPECT_EQ(r.GetInterpolationFactor(0), 1);
    EXPECT_EQ(r.GetInterpolationFactor(1), 3);
    EXPECT_DOUBLE_EQ(r.ComputeSampleInterval(), 0.01);   // 10 ticks of 1 us
    EXPECT_TRUE(r.CheckRateSpread());

    // L = 30, r = 3: position 100 is served by the block from 99.
    EXPECT_EQ(r.GetBlockStart(100), 99);
    // Drops any reads made while laying out, so that the loop below sees those of FillBlock alone.
    son.m_Reads.clear();
    cRows rows;
    rows.Fill(r, 99);
    bool sawSlowRead = false;
    for (const auto& read : son.m_Reads)
        if (read.m_Chan == 1) {
            // Position 99 is tick 99 * 10 = 990, a multiple of 30, so the slow channel is read
            // from exactly its own sample 33. Only its first read is compared; later ones start
            // further on.
            EXPECT_EQ(read.m_Start, 990 + r.GetOrigin(1));
            sawSlowRead = true;
            break;
        }
    // Without this check the test would also pass if channel 1 were never read.
    EXPECT_TRUE(sawSlowRead);
    // Both traces step by 1 raw unit (x 6553.6 / 6553.6) per base sample.
    EXPECT_FLOAT_EQ(rows.v[0][1], 100.0f);
    // Row index 1 is position 100, tick 1000. It lies between slow samples 33 (tick 990, value 99)
    // and 34 (tick 1020, value 102): 99 + 3 * 10 / 30 = 100.
    EXPECT_FLOAT_EQ(rows.v[1][1], 100.0f);
    EXPECT_FLOAT_EQ(rows.v[1][2], 101.0f);

    // Keeping only the first trace leaves a single rate.
    EXPECT_TRUE(r.KeepTraces({true, false}));
    // Dropping a trace leaves the old grid in place, so the divides are read again and then the
    // base divide computed from them, in that order. With divide 10 alone there is no meeting
    // point to respect and a block may start at 100 itself.
    r.ReadChannelDivides();
    r.ComputeBaseDivide();
    EXPECT_EQ(r.GetNumTraces(), 1);
    EXPECT_FALSE(r.DividesDiffer());
    EXPECT_EQ(r.GetBlockStart(100), 100);
}

// The limit is inclusive. 16384 * 7 is exactly 16384 times the smaller divide and passes, while
// 16384 * 7 + 7 is 16385 times as large and is refused.
TEST(Spike2Grid, RateSpreadBeyond16384IsRefused)
{
    struct {
        int a, b;
        bool ok;
    } cases[] = {{7, 16384 * 7 + 7, false}, {10, 30, true}, {7, 16384 * 7, true}};
    for (const auto& c : cases) {
        CScriptedSon son;
        son.m_MaxTime = 1000000;
        son.AddWave(c.a, 0, SonRamp(10));
        son.AddWave(c.b, 0, SonRamp(10));
        CSpike2Reader r(son);
        // The layout steps are run singly, each using the result of the one before, to query
        // CheckRateSpread directly instead of going through the complete layout.
        r.ScanChannels();
        r.ReadChannelSettings();
        r.ReadChannelDivides();
        r.ComputeBaseDivide();
        EXPECT_EQ(r.CheckRateSpread(), c.ok) << c.a << " and " << c.b;
    }
}

TEST(Spike2Grid, SlowerTraceIsInterpolatedAndPausesStayInvalid)
{
    CScriptedHost host;
    CScriptedSon son;
    son.m_MaxTime = 1000;
    son.AddWave(10, 0, SonRamp(20));
    son.AddWave(30, 0, {0, 300, 600});
    CSpike2Reader r(son);
    Open(r);
    // The slow samples at ticks 0, 30 and 60 fall on positions 0, 3 and 6, so 7 positions hold
    // data. The fast trace sets the length of 20, which leaves a gap of 13. Segment lists
    // alternate data and gap lengths, starting with data.
    EXPECT_EQ(r.GetTrace(1).m_Segments, (std::vector<int>{7, 13}));
    EXPECT_TRUE(r.HasGaps());
    cRows rows;
    rows.Fill(r, 0);
    const float expected[] = {0, 100, 200, 300, 400, 500, 600};
    for (int k = 0; k < 7; ++k) {
        EXPECT_NEAR(rows.v[1][std::size_t(k)], expected[k], 1e-4) << k;
        EXPECT_TRUE(rows.ok[1][std::size_t(k)]) << k;
    }
    // Positions 7 and 8 still belong to the 30 ticks of the last slow sample, but there is no
    // following sample to interpolate towards. They must be invalid zeros and not repeat 600.
    for (int k = 7; k < 9; ++k) {
        EXPECT_EQ(rows.v[1][std::size_t(k)], 0.0f);
        EXPECT_FALSE(rows.ok[1][std::size_t(k)]);
    }
}

TEST(Spike2Grid, PausesOfFullSpeedTracesLeaveInvalidZeros)
{
    CScriptedHost host;
    CScriptedSon son;
    son.m_MaxTime = 10000;
    // The ramp starts at 1 so that no real sample is 0, and a 0 in the row can only come from the
    // gap.
    CScriptedSon::cChan& c = son.AddWave(10, 0, SonRamp(100, 1, 1));
    // The first run ends at position 99 and this one starts at tick 3990, position 399. Positions
    // 100 to 398 are the pause, 299 in all.
    c.m_Runs.push_back({(100 + 299) * 10, SonRamp(100, 1, 1000)});
    CSpike2Reader r(son);
    Open(r);
    EXPECT_EQ(r.GetTrace(0).m_Segments, (std::vector<int>{100, 299, 100}));
    cRows rows;
    rows.Fill(r, 0);
    for (int k = 100; k < 399; ++k) {
        ASSERT_EQ(rows.v[0][std::size_t(k)], 0.0f);
        ASSERT_FALSE(rows.ok[0][std::size_t(k)]);
    }
    EXPECT_FLOAT_EQ(rows.v[0][399], 1000.0f);
    EXPECT_TRUE(rows.ok[0][399]);
    EXPECT_FLOAT_EQ(rows.v[0][99], 100.0f);
    EXPECT_EQ(rows.v[0][499], 0.0f);   // past the end of the data
}

// The outcome depends on how far apart the ends lie. Ends 500 samples apart keep the longest
// length and close the short trace with a gap; ends no more than one divide apart are trimmed to
// the shorter, so that a single odd sample does not turn the recording into one with gaps.
TEST(Spike2Grid, ChannelsEndingApartEndInAGapOrAreCut)
{
    CScriptedHost host;
    {
        CScriptedSon son;
        son.m_MaxTime = 20000;
        son.AddWave(10, 0, SonRamp(1000));
        son.AddWave(10, 0, SonRamp(500));
        CSpike2Reader r(son);
        Open(r);
        EXPECT_EQ(r.GetSamplesPerChannel(), 1000);
        EXPECT_EQ(r.GetTrace(1).m_Segments, (std::vector<int>{500, 500}));
        EXPECT_TRUE(r.HasGaps());
    }
    {
        CScriptedSon son;
        son.m_MaxTime = 20000;
        son.AddWave(10, 0, SonRamp(1000));
        son.AddWave(10, 0, SonRamp(999));
        CSpike2Reader r(son);
        Open(r);
        EXPECT_EQ(r.GetSamplesPerChannel(), 999);   // within one divide: cut to the earliest end
        EXPECT_FALSE(r.HasGaps());
        EXPECT_EQ(r.GetTrace(0).m_Segments, (std::vector<int>{999}));
    }
}

TEST(Spike2Grid, BlocksThatNoCommonGridPointCanHoldAreStillReadCorrectly)
{
    // Divides 255 and 256 (g = 1): the grids meet every 65,280 ticks, more than one block, although
    // the rate check passes (65,280 / 255 = 256).
    CScriptedHost host;
    CScriptedSon son;
    son.m_MaxTime = 100000;
    std::vector<std::int16_t> a, b;
    // The values jump about instead of rising evenly, so an interpolation between the wrong pair
    // of samples, or with a wrong fraction, gives a visibly different number.
    for (int i = 0; i < 300; ++i) {
        a.push_back(std::int16_t((i * 37) % 1000 - 500));
        b.push_back(std::int16_t((i * 91) % 2000 - 1000));
    }
    son.AddWave(255, 0, a);
    son.AddWave(256, 0, b);
    CSpike2Reader r(son);
    Open(r);
    ASSERT_TRUE(r.CheckRateSpread());
    const int position = 40000;
    const int start = r.GetBlockStart(position);
    // With no common grid point within reach, the one thing required of the start is that the
    // block contains the position asked for.
    EXPECT_LE(start, position);
    EXPECT_GT(start + kSonBlock, position);
    cRows rows;
    rows.Fill(r, start);
    // Works out the value independently of the reader: i is the sample at or before p and j the
    // ticks past it. For trace 0 at p = 40000, i = 156 and j = 220, so the value is 272 + (309 -
    // 272) * 220 / 255, about 303.92. The base divide is 1, so positions equal ticks.
    auto expected = [&](const std::vector<std::int16_t>& s, int divide, int p) {
        const int i = p / divide, j = p % divide;
        const float v = float(s[std::size_t(i)]) + (float(s[std::size_t(i) + 1]) - float(s[std::size_t(i)])) * float(j) / float(divide);
        // Multiplying and dividing by the same scale leaves the raw value, as the scripted
        // channels are set to one raw count per unit.
        return v * 6553.6f / 6553.6f;
    };
    // The positions include the first of the block, neighbours, and one 254 ticks on that already
    // uses the next pair of samples (40254 / 255 = 157).
    for (const int p : {position, position + 1, position + 254, start, start + 9000}) {
        EXPECT_FLOAT_EQ(rows.v[0][std::size_t(p - start)], expected(a, 255, p)) << p;
        EXPECT_FLOAT_EQ(rows.v[1][std::size_t(p - start)], expected(b, 256, p)) << p;
        EXPECT_TRUE(rows.ok[0][std::size_t(p - start)]);
    }
    // Any block start gives the same values for the same samples.
    cRows other;
    other.Fill(r, start - 1234);
    // Sample k of the first block is sample k + 1234 of the one that starts 1234 earlier. The
    // comparison is exact, so interpolation must depend on the position alone and must not build
    // up rounding from the start of the block.
    for (int k = 0; k < 5000; k += 17)
        ASSERT_EQ(other.v[1][std::size_t(k + 1234)], rows.v[1][std::size_t(k)]) << k;
}

// Row index 0 is position 10, whose value is 10 * 2 = 20. Row index 40 is position 50, the first
// after the 50 samples: it must still be set to 0 although there is no flag row to mark it
// invalid.
TEST(Spike2Grid, RefillWithoutValidityRows)
{
    CScriptedSon son;
    son.m_MaxTime = 1000;
    son.AddWave(10, 0, SonRamp(50, 2));
    CSpike2Reader r(son);
    Open(r);
    cRows rows;
    rows.Fill(r, 10, false);
    EXPECT_FLOAT_EQ(rows.v[0][0], 20.0f);
    EXPECT_EQ(rows.v[0][40], 0.0f);
}

TEST(Spike2Channels, LabelsTitlesAndComments)
{
    // The label is title, space, comment. The text "No comment" counts as no comment and drops the
    // space too, an empty title drops the space, but an empty comment leaves it, giving "Vm " with
    // a trailing blank.
    struct {
        const char *title, *comment, *label;
    } cases[] = {{"Vm", "No comment", "Vm"}, {"Vm", "soma", "Vm soma"}, {"", "soma", "soma"}, {"Vm", "", "Vm "}};
    CScriptedSon son;
    son.m_MaxTime = 100;
    for (const auto& c : cases) {
        CScriptedSon::cChan& ch = son.AddWave(10, 0, SonRamp(5));
        ch.m_Title = c.title;
        ch.m_Comment = c.comment;
        // Both limits are exactly representable as float, so they can be compared for equality
        // with the double display limits.
        ch.m_Low = -2.5f;
        ch.m_High = 7.5f;
    }
    CSpike2Reader r(son);
    r.ScanChannels();
    r.ReadChannelSettings();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(r.GetTrace(t).m_Label, cases[t].label);
        EXPECT_EQ(r.GetTrace(t).m_DisplayMax, 7.5);
        EXPECT_EQ(r.GetTrace(t).m_DisplayMin, -2.5);
    }
}

// Scanning goes on after the 128th trace: the RealWave channel is added last, behind 130
// waveforms, and is still reported. Texts are compared in full, so a changed wording in the reader
// needs the same change here.
TEST(Spike2Channels, TooManyTracesAndRealWaveformsAreReported)
{
    CScriptedHost host;
    CScriptedSon son;
    for (int c = 0; c < 130; ++c)
        son.AddWave(10, 0, SonRamp(5));
    son.Add(kSonRealWave);
    CSpike2Reader r(son);
    r.ScanChannels();
    EXPECT_EQ(r.GetNumTraces(), 128);
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0].text, "There are more than 128 data channels in this file. Skelmora can only handle 128");
    EXPECT_EQ(host.messages[0].type, unsigned(MB_ICONWARNING));
    EXPECT_EQ(host.messages[2].text,
              "Skelmora has detected a RealWave channel type. At the moment this is not suppported. Please contact "
              "the author to discuss possibilities.");
}

// The dummy has one position per clock tick, from 0 to 12345, hence 12346 positions, all of them
// gap; the leading 0 is the empty data segment. One tick of 2 us gives the interval of 0.002 ms,
// and the event at tick 200 stays at position 200.
TEST(Spike2Channels, OnlyEventChannelsGiveADummyTrace)
{
    CScriptedHost host;
    CScriptedSon son;
    son.m_MaxTime = 12345;
    son.m_UsPerTime = 2;
    son.Add(kSonEventRise).m_Ticks = {100, 200};
    CSpike2Reader r(son);
    Open(r);
    ASSERT_TRUE(r.IsDummy());
    EXPECT_TRUE(r.HasGaps());
    EXPECT_EQ(r.GetNumTraces(), 1);
    EXPECT_EQ(r.GetTrace(0).m_Segments, (std::vector<int>{0, 12346}));
    EXPECT_EQ(r.GetTrace(0).m_DisplayMax, 1.0);
    EXPECT_DOUBLE_EQ(r.ComputeSampleInterval(), 0.002);
    EXPECT_EQ(host.LastMessage(), "There are no waveform data channels in this file. Creating a read-only 0-filled dummy.");
    CEventChanSet chans;
    CDocMarks marks;
    r.ReadEventChannels(chans, marks);
    EXPECT_EQ(chans.GetEventStart(0, 1), 200);
    EXPECT_EQ(chans.GetEventChan(0).GetDescription(), "CED Event Rise");
}

// Each transition toggles the level, and each high stretch becomes one event in base positions
// (tick / 10). A channel that starts high opens an event at 0, and one still high after its last
// transition gets the largest int as its end. In the first case 100, 200, 300, 400 give 0-10,
// 20-30 and 40 to the open end.
TEST(Spike2Events, LevelsBecomeHighPeriods)
{
    struct {
        bool initHigh;
        std::vector<std::int32_t> ticks;
        std::vector<std::pair<int, int>> events;
    } cases[] = {
        {true, {100, 200, 300, 400}, {{0, 10}, {20, 30}, {40, std::numeric_limits<int>::max()}}},
        {false, {100, 200, 300}, {{10, 20}, {30, std::numeric_limits<int>::max()}}},
        {false, {}, {}},
        {true, {}, {{0, std::numeric_limits<int>::max()}}},
    };
    for (const auto& c : cases) {
        CScriptedSon son;
        son.m_MaxTime = 100000;
        son.AddWave(10, 0, SonRamp(10));
        CScriptedSon::cChan& level = son.Add(kSonEventBoth);
        level.m_Ticks = c.ticks;
        level.m_InitHigh = c.initHigh;
        CSpike2Reader r(son);
        Open(r);
        CEventChanSet chans;
        CDocMarks marks;
        r.ReadEventChannels(chans, marks);
        ASSERT_EQ(chans.GetNumEvents(0), int(c.events.size()));
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(chans.GetEventStart(0, int(i)), c.events[i].first);
            EXPECT_EQ(chans.GetEventEnd(0, int(i)), c.events[i].second);
        }
    }
    // More transitions than one batch: the level carries over from batch to batch.
    CScriptedSon son;
    son.m_MaxTime = 100000;
    son.AddWave(10, 0, SonRamp(10));
    CScriptedSon::cChan& level = son.Add(kSonEventBoth);
    // The channel starts low, so event n runs from transition 2n + 1 to 2n + 2, counting from 1.
    // Event 64 is thus 129 to 130. If the level were reset between batches, the pairing could slip
    // and both the count and the ends would change.
    for (int i = 0; i < 130; ++i)
        level.m_Ticks.push_back(10 * (i + 1));
    CSpike2Reader r(son);
    Open(r);
    CEventChanSet chans;
    CDocMarks marks;
    r.ReadEventChannels(chans, marks);
    ASSERT_EQ(chans.GetNumEvents(0), 65);
    EXPECT_EQ(chans.GetEventStart(0, 64), 129);
    EXPECT_EQ(chans.GetEventEnd(0, 64), 130);
}

TEST(Spike2Events, MarkerCodesBecomeLabelsAndTextMarkersBecomeMarks)
{
    CScriptedSon son;
    son.m_MaxTime = 100000;
    son.AddWave(10, 0, SonRamp(10));
    CScriptedSon::cChan& m = son.Add(kSonMarker);
    // The first code of a marker becomes its label. 0 and '#' both give an empty label although
    // '#' is printable, and the single byte 0xE9 comes out as its two-byte UTF-8 form.
    const std::uint8_t codes[] = {65, 0, '#', 'z', 0xE9};
    for (int i = 0; i < 5; ++i) {
        cSonMarker mk;
        mk.m_Time = 1000 * (i + 1);
        mk.m_Codes[0] = codes[i];
        m.m_Marks.push_back(mk);
    }
    CScriptedSon::cChan& text = son.Add(kSonTextMark);
    cSonMarker tm;
    tm.m_Time = 2500;
    text.m_Marks.push_back(tm);
    text.m_Texts.push_back("drug on");
    // A channel kind the reader cannot show. It adds nothing to the events or marks, but sets both
    // flags checked at the end.
    son.Add(kSonRealMark);
    CSpike2Reader r(son);
    Open(r);
    CEventChanSet chans;
    CDocMarks marks;
    r.ReadEventChannels(chans, marks);
    ASSERT_EQ(chans.GetNumEvents(0), 5);
    const char* labels[] = {"A", "", "", "z", "\xC3\xA9"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(chans.GetEvent(0, i)->GetLabel(), labels[i]) << i;
        EXPECT_EQ(chans.GetEventStart(0, i), 100 * (i + 1));
        EXPECT_EQ(chans.GetEventChan(0).GetEventDuration(i), 1);
    }
    ASSERT_EQ(marks.GetNumMarkers(), 1);
    EXPECT_EQ(marks.GetMarker(0)->m_Label, "drug on");
    // Text markers are stored in time and not as positions: tick 2500 is position 250, times 0.01
    // ms gives 2.5 ms.
    EXPECT_DOUBLE_EQ(marks.GetMarker(0)->m_Time, 250 * 0.01);
    EXPECT_TRUE(marks.AreMarkersLocked());
    EXPECT_TRUE(r.HasUnsupportedChannels());
    EXPECT_TRUE(r.HasRealMarkers());
}

// A wavemark channel yields two things: a trace holding the short waveforms, laid out by Open, and
// an event channel with one event per mark, filled by ReadWavemarkEvents.
TEST(Spike2Events, WavemarkCodesPickColoursFromTheMap)
{
    CScriptedHost host;
    CScriptedSon son;
    son.m_MaxTime = 100000;
    son.AddWave(10, 0, SonRamp(10));
    CScriptedSon::cChan& w = son.Add(kSonAdcMark);
    w.m_Divide = 10;
    w.m_Points = 32;
    w.m_PreTrig = 8;
    const std::uint8_t codes[] = {2, 13, 13, 0};
    for (int i = 0; i < 4; ++i) {
        cSonMarker mk;
        mk.m_Time = 1000 * (i + 1);
        mk.m_Codes[0] = codes[i];
        w.m_Marks.push_back(mk);
    }
    w.m_Runs.push_back({1000, SonRamp(32)});
    CSpike2Reader r(son);
    Open(r);
    ASSERT_EQ(r.GetNumTraces(), 2);
    EXPECT_TRUE(r.GetTrace(1).m_WaveMark);
    std::vector<COLORREF> map(256);
    // The map holds its own index as colour, so the colour of an event reveals the entry used. The
    // reader receives a bare pointer, and the table must have 256 entries.
    for (int i = 0; i < 256; ++i)
        map[std::size_t(i)] = COLORREF(i);
    CEventChanSet chans;
    // With event channel 0 occupied, the wavemarks must go to the next one and leave this event
    // alone.
    chans.GetEventChan(0).AddEvent(std::make_unique<CEventSK>(1, 2, 0.0f, 0, COLORREF(0)));   // channel a in use
    // Clears what Open reported, so that the count below shows one warning for the call although
    // code 13 occurs twice.
    host.messages.clear();
    r.ReadWavemarkEvents(chans, map.data());
    ASSERT_EQ(chans.GetNumEvents(1), 4);
    // The colour index is 20 times the first marker code: 2 gives 40 and 0 gives 0. Code 13 would
    // give 260, past the last entry 255, and falls back to 128.
    EXPECT_EQ(chans.GetEventColour(1, 0), COLORREF(40));
    EXPECT_EQ(chans.GetEventColour(1, 1), COLORREF(128));   // 20 x 13 = 260
    EXPECT_EQ(chans.GetEventColour(1, 3), COLORREF(0));
    EXPECT_EQ(chans.GetEventStart(1, 0), 100);
    // The end is the last sample of the waveform, inclusive: 32 points from position 100 reach
    // 131.
    EXPECT_EQ(chans.GetEventEnd(1, 0), 100 + 31);
    EXPECT_EQ(chans.GetEventChan(1).GetDescription(), "wavemark: pre-trig samples = 8");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              "There are too many wavemark event colours for each to be different. Contact the author if this is a "
              "problem.");
}

TEST(Spike2Errors, LibraryCodesHaveTheirTexts)
{
    EXPECT_EQ(SonErrorText(-13), "Not a SON library file, or from newer version");
    EXPECT_EQ(SonErrorText(-1), "Request to use an unknown file");
    EXPECT_EQ(SonErrorText(-600), "File already open");
    // A code without a text of its own gives an empty string, so a caller has to cope with having
    // nothing to show.
    EXPECT_EQ(SonErrorText(-22), "");
    CScriptedSon son;
    son.m_MaxTime = 1;
    CSpike2Reader r(son);
    // The recording time and the file comment need this call only, not a scan of channels or a
    // layout.
    r.ReadFileInfo();
    EXPECT_EQ(r.FormatRecordingTime(), "10:20:30 on 5-6-2024");
    EXPECT_EQ(r.GetFileComment(), "scripted");
}

}  // namespace
