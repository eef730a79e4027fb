// Set data value in events: the block routine of every mode on hand-made events, in memory and
// streamed, the joined events of several channels, the subtracted average (rolling, with limits and
// with the baseline compensation), and the settings file.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "TransformTestUtil.h"
#include "doc/EventChan.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "transforms/DataTransform.h"
#include "transforms/SetValueWithinEventsSettings.h"

namespace {

using SV = CSetValueWithinEventsSettings;

void AddEvent(CDataDoc& doc, int chan, int start, int end)
{
    doc.EventChans().AddEvent(chan, std::make_unique<CEventSK>(start, end, 0.0f, 0, 0));
}

// The routine on trace's samples start .. start + n - 1, in memory (ok tells whether it succeeded).
std::vector<float> SetValueInMemory(CDataDoc& doc, SV& s, int trace, int start, int n, bool* ok = nullptr)
{
    CDataTransform tr(doc);
    std::valarray<float> in, out;
    tr.SetReadPosition(start);
    tr.ReadTraceSamples(in, trace, n);
    tr.SetReadPosition(start);
    const bool done = tr.RunTraceFilter(nullptr, trace, n, s, in, out);
    if (ok) *ok = done;
    return std::vector<float>(std::begin(out), std::end(out));
}

std::vector<float> SetValueStreamed(CDataDoc& doc, SV& s, int trace, int start, int n)
{
    CDataTransform tr(doc);
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        tr.SetReadPosition(start);
        std::valarray<float> none, out;
        EXPECT_TRUE(tr.RunTraceFilter(&ar, trace, n, s, none, out));
        EXPECT_EQ(doc.GetReadPosition(), start + n);
        ar.Close();
    }
    std::vector<float> v(file.Data().size() / sizeof(float));
    std::memcpy(v.data(), file.Data().data(), v.size() * sizeof(float));
    return v;
}

}  // namespace

class SetValueWithinEventsTest : public ::testing::Test {
protected:
    CTransformGlobals globals;
    CTransformTestHost host;
};

TEST_F(SetValueWithinEventsTest, EachModeChangesOnlyTheSamplesInsideTheEvent)
{
    // Samples 0..11; the event covers samples 2..6, which hold 1, 7, 2, 9, 5.
    const std::vector<float> data = {10, 11, 1, 7, 2, 9, 5, 17, 18, 19, 20, 21};
    CMemDoc doc(1, 12, 1.0, [&](int, int i) { return data[std::size_t(i)]; });
    AddEvent(doc, 0, 2, 7);
    struct Case {
        const char* name;
        int mode;
        std::vector<float> waveform;
        std::vector<float> inside;   // samples 2..6 afterwards
    } cases[] = {
        {"line", SV::kInterpolate, {}, {1, 2, 3, 4, 5}},
        {"average", SV::kAverage, {}, {4.8f, 4.8f, 4.8f, 4.8f, 4.8f}},
        {"constant 0", SV::kConstant, {}, {0, 0, 0, 0, 0}},
        {"offset 2.5", SV::kOffset, {}, {3.5f, 9.5f, 4.5f, 11.5f, 7.5f}},
        {"replace by a shorter waveform", SV::kReplaceWaveform, {-1, -2, -3}, {-1, -2, -3, 9, 5}},
        {"add a shorter waveform", SV::kAddWaveform, {100, 200, 300}, {101, 207, 302, 9, 5}},
        {"add a longer waveform", SV::kAddWaveform, {1, 1, 1, 1, 1, 1, 1, 1}, {2, 8, 3, 10, 6}},
        {"empty waveform", SV::kReplaceWaveform, {}, {1, 7, 2, 9, 5}},
    };
    for (const Case& c : cases) {
        SV s;
        s.m_Mode = c.mode;
        s.m_Offset = 2.5f;
        s.m_Waveform = c.waveform;
        std::vector<float> expected = data;
        std::copy(c.inside.begin(), c.inside.end(), expected.begin() + 2);
        EXPECT_EQ(SetValueInMemory(doc, s, 0, 0, 12), expected) << c.name;
        EXPECT_EQ(SetValueStreamed(doc, s, 0, 0, 12), expected) << c.name;
    }
}

TEST_F(SetValueWithinEventsTest, ShortEventsAndEventsAtTheBlockEdges)
{
    CMemDoc doc(1, 20, 1.0, [](int, int i) { return float(i * i); });
    AddEvent(doc, 0, 1, 1);     // no duration: nothing changes
    AddEvent(doc, 0, 3, 4);     // one sample keeps its value
    AddEvent(doc, 0, 6, 8);     // two samples stay as they are
    AddEvent(doc, 0, 10, 13);   // three samples: the middle one becomes the mean of its neighbours
    SV s;
    std::vector<float> expected(20);
    for (int i = 0; i < 20; ++i) expected[std::size_t(i)] = float(i * i);
    expected[11] = (100.0f + 144.0f) / 2.0f;
    EXPECT_EQ(SetValueInMemory(doc, s, 0, 0, 20), expected);
    EXPECT_EQ(SetValueStreamed(doc, s, 0, 0, 20), expected);

    // A block of samples 11..19: the event that began before it is left alone.
    EXPECT_EQ(SetValueInMemory(doc, s, 0, 11, 9), (std::vector<float>{121, 144, 169, 196, 225, 256, 289, 324, 361}));

    // The average of an event running past the block's end: in memory only the block's part, streamed
    // the whole event's (samples 10..12 hold 100, 121, 144).
    s.m_Mode = SV::kAverage;
    const std::vector<float> memory = SetValueInMemory(doc, s, 0, 0, 12);
    EXPECT_FLOAT_EQ(memory[10], 110.5f);
    EXPECT_FLOAT_EQ(memory[11], 110.5f);
    const std::vector<float> streamed = SetValueStreamed(doc, s, 0, 0, 12);
    EXPECT_FLOAT_EQ(streamed[10], 365.0f / 3.0f);
    EXPECT_FLOAT_EQ(streamed[11], 365.0f / 3.0f);
    EXPECT_FLOAT_EQ(streamed[9], 81.0f);
}

TEST_F(SetValueWithinEventsTest, OverlappingEventsOfTheListedChannelsAreOneEvent)
{
    CMemDoc doc(1, 10, 1.0, [](int, int i) { return float(i * i); });
    AddEvent(doc, 0, 2, 5);   // a: samples 2..4
    AddEvent(doc, 1, 4, 8);   // b: samples 4..7
    SV s;
    s.m_ChanList = {0, 1};
    // One line from 4 (sample 2) to 49 (sample 7), 9 per sample.
    const std::vector<float> expected = {0, 1, 4, 13, 22, 31, 40, 49, 64, 81};
    EXPECT_EQ(SetValueInMemory(doc, s, 0, 0, 10), expected);
    EXPECT_EQ(SetValueStreamed(doc, s, 0, 0, 10), expected);
    // Channel b alone: its own line from 16 to 49.
    s.m_ChanList = {1};
    EXPECT_EQ(SetValueInMemory(doc, s, 0, 0, 10), (std::vector<float>{0, 1, 4, 9, 16, 27, 38, 49, 64, 81}));
}

TEST_F(SetValueWithinEventsTest, ExpressionsReadTheEventTimeAndEveryTrace)
{
    // Sample interval 0.5 ms; trace 2 holds 100 + i.
    CMemDoc doc(2, 10, 0.5, [](int t, int i) { return t == 0 ? float(i) : 100.0f + float(i); });
    AddEvent(doc, 0, 4, 8);
    SV s;
    s.m_Mode = SV::kExpression;
    struct Case {
        const char* expression;
        std::vector<float> inside;   // samples 4..7
    } cases[] = {
        {"et", {0.0f, 0.5f, 1.0f, 1.5f}},
        {"xt", {2.0f, 2.5f, 3.0f, 3.5f}},
        {"ed", {2.0f, 2.0f, 2.0f, 2.0f}},
        {"x2 - x1", {100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        s.m_Expression = c.expression;
        std::vector<float> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        std::copy(c.inside.begin(), c.inside.end(), expected.begin() + 4);
        EXPECT_EQ(SetValueInMemory(doc, s, 0, 0, 10), expected) << c.expression;
        EXPECT_EQ(SetValueStreamed(doc, s, 0, 0, 10), expected) << c.expression;
    }
    // "xt" is the absolute time: a block starting at sample 5 gives the same values.
    s.m_Expression = "xt";
    EXPECT_EQ(SetValueInMemory(doc, s, 0, 5, 5), (std::vector<float>{5, 6, 7, 8, 9}));   // event starts before

    // An expression that does not parse fails with the parser's message.
    s.m_Expression = "et +";
    bool ok = true;
    host.messages.clear();
    (void)SetValueInMemory(doc, s, 0, 0, 10, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(host.messages.empty());
    // In any other mode the expression is not used.
    s.m_Mode = SV::kConstant;
    host.messages.clear();
    (void)SetValueInMemory(doc, s, 0, 0, 10, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SetValueWithinEventsTest, SubtractingTheAverageEventWaveform)
{
    // Four events of 3 samples at 0, 10, 20 and 30; event k holds (k + 1) x (1, 2, 3).
    CMemDoc doc(1, 40, 1.0, [](int, int i) { return i % 10 < 3 ? float((i / 10 + 1) * (i % 10 + 1)) : 0.0f; });
    for (int k = 0; k < 4; ++k) AddEvent(doc, 0, 10 * k, 10 * k + 3);
    auto inside = [](const std::vector<float>& v, int k) {
        return std::vector<float>(v.begin() + 10 * k, v.begin() + 10 * k + 3);
    };
    struct Case {
        const char* name;
        int rolling, compensate, limits;
        std::vector<std::vector<float>> events;
    } cases[] = {
        // Mean of all four: 2.5, 5, 7.5.
        {"all events", 0, 0, 0, {{-1.5f, -3, -4.5f}, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}, {1.5f, 3, 4.5f}}},
        // The baseline of that template, (2.5 + 7.5) / 2 = 5, is added back.
        {"compensated", 0, 1, 0, {{3.5f, 2, 0.5f}, {4.5f, 4, 3.5f}, {5.5f, 6, 6.5f}, {6.5f, 8, 9.5f}}},
        // Rolling over 2: events (0, 1), (1, 2), (2, 3), and (2, 3) again for the last.
        {"rolling 2", 2, 0, 0, {{-0.5f, -1, -1.5f}, {-0.5f, -1, -1.5f}, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}}},
        // Limits 0..10 leave out event 3 (up to 12): the template is 2, 4, 6.
        {"limits", 0, 0, 1, {{-1, -2, -3}, {0, 0, 0}, {1, 2, 3}, {2, 4, 6}}},
    };
    for (const Case& c : cases) {
        SV s;
        s.m_Mode = SV::kSubtractAverage;
        s.m_RollingCount = c.rolling;
        s.m_Compensate = c.compensate;
        s.m_UseLimits = c.limits;
        s.m_LowerLimit = 0.0f;
        s.m_UpperLimit = 10.0f;
        const std::vector<float> memory = SetValueInMemory(doc, s, 0, 0, 40);
        const std::vector<float> streamed = SetValueStreamed(doc, s, 0, 0, 40);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(inside(memory, k), c.events[std::size_t(k)]) << c.name << " event " << k;
            EXPECT_EQ(inside(streamed, k), c.events[std::size_t(k)]) << c.name << " event " << k;
        }
        EXPECT_EQ(memory[5], 0.0f);
        EXPECT_EQ(streamed[5], 0.0f);
    }
    // No event within the limits: refused with a message, not a trace of NaN.
    SV s;
    s.m_Mode = SV::kSubtractAverage;
    s.m_UseLimits = 1;
    s.m_LowerLimit = 0.0f;
    s.m_UpperLimit = 0.5f;
    bool ok = true;
    host.messages.clear();
    (void)SetValueInMemory(doc, s, 0, 0, 40, &ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.LastMessage().find("limit cursors"), std::string::npos);
}

TEST_F(SetValueWithinEventsTest, SettingsFileAndParameterText)
{
    SV s;
    s.m_Constant = 1.5f;
    s.m_Mode = SV::kSubtractAverage;
    s.m_Offset = -2.0f;
    s.m_Expression = "et*2";
    s.m_EventChan = 2;
    s.m_ChanList = {2};
    s.m_Waveform = {1.0f, 2.0f, 3.0f};
    s.m_SourceTrace = 3;
    s.m_Compensate = 0;
    s.m_UseLimits = 1;
    s.m_UpperLimit = 4.0f;
    s.m_LowerLimit = -4.0f;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        s.Serialize(ar);
        ar.Close();
    }
    SV back;
    {
        file.SeekToBegin();
        CArchive ar(file, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.m_Constant, 1.5f);
    EXPECT_EQ(back.m_Mode, SV::kSubtractAverage);
    EXPECT_EQ(back.m_Offset, -2.0f);
    EXPECT_EQ(back.m_Expression, "et*2");
    EXPECT_EQ(back.m_EventChan, 2);
    EXPECT_EQ(back.m_ChanList, std::vector<int>{2});
    EXPECT_EQ(back.m_Waveform, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(back.m_SourceTrace, 3);
    EXPECT_EQ(back.m_Compensate, 0);
    EXPECT_EQ(back.m_UseLimits, 1);
    EXPECT_EQ(back.m_UpperLimit, 4.0f);
    EXPECT_EQ(back.m_LowerLimit, -4.0f);

    // A version 2 file leaves the source trace, compensation and limits as they were.
    CMemFile old;
    {
        CArchive ar(old, CArchive::store);
        SV v2;
        v2.CTransformTraceSettings::Serialize(ar);
        ar << std::int32_t(2) << 3.0f << std::int32_t(SV::kConstant) << 0.5f;
        ar.WriteString("0");
        ar << std::int32_t(1) << std::uint32_t(0);
        ar.WriteString("b");
        ar.Close();
    }
    {
        old.SeekToBegin();
        CArchive ar(old, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.m_Constant, 3.0f);
    EXPECT_EQ(back.m_Mode, SV::kConstant);
    EXPECT_EQ(back.m_ChanList, std::vector<int>{1});
    EXPECT_TRUE(back.m_Waveform.empty());
    EXPECT_EQ(back.m_SourceTrace, 3);
    EXPECT_EQ(back.m_Compensate, 0);
    EXPECT_EQ(back.m_UpperLimit, 4.0f);

    // A waveform count larger than the file: the archive's error, not a huge allocation.
    CMemFile lying;
    {
        CArchive ar(lying, CArchive::store);
        SV v;
        v.CTransformTraceSettings::Serialize(ar);
        ar << std::int32_t(1) << 0.0f << std::int32_t(0) << 0.0f;
        ar.WriteString("0");
        ar << std::int32_t(0) << std::uint32_t(0xFFFFFFF0u) << 1.0f;
        ar.Close();
    }
    {
        lying.SeekToBegin();
        CArchive ar(lying, CArchive::load);
        SV v;
        EXPECT_THROW(v.Serialize(ar), CArchiveException);
    }

    // The history text names the channels and the mode.
    back.m_Mode = SV::kConstant;
    back.m_WriteNewFile = 0;
    const std::string header = back.GetLogHeader();
    EXPECT_NE(header.find("Set data value in events transform parameters:\r\nEvent source: b \r\nConstant value "
                          "3.000000\r\nTrace list: 1\r\n"),
              std::string::npos)
        << header;
    back.m_Mode = SV::kSubtractAverage;
    back.m_Compensate = 1;
    back.m_RollingCount = 3;
    EXPECT_NE(back.GetLogHeader().find("subtract within-event average of trace 4 with baseline offset compensation "
                                       "\r\nRolling average = 3\r\n"),
              std::string::npos);
}
