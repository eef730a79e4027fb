// The stimulus pulse: its samples, the sequence steps under the five end modes, the stored 48-byte
// record, and the recording document's pulse queries; the stimulus preview's columns (rectangles,
// ramps of at least one column, clamping, cut pulses), its hit regions, and the plain rectangles
// left when the stimulus kind changes.
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/AcqDoc.h"
#include "acquisition/stimulus/OutputPulse.h"
#include "acquisition/stimulus/PulsePreview.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "support/ScriptedHost.h"

namespace {

struct cDacRangeScope {
    cDacRangeScope(float max, float min) : m_fMax(g_fDACOutMax), m_fMin(g_fDACOutMin)
    {
        g_fDACOutMax = max;
        g_fDACOutMin = min;
    }
    ~cDacRangeScope()
    {
        g_fDACOutMax = m_fMax;
        g_fDACOutMin = m_fMin;
    }
    float m_fMax, m_fMin;
};

}   // namespace

// Delay 10, plateau 10, 1 V at 10 kHz in ms: samples 100 to 199; a rising ramp of 4 samples to 2 V;
// a triangle peaks on the first sample of its fall; 0.01 s at 10 kHz is 100 samples.
TEST(PulseModel, SamplesOfPlateauRampsAndTriangle)
{
    COutputPulse plateau(10.0f, 0.0f, 0.0f, 10.0f, 1.0f);
    plateau.ToSamples(10.0f);
    EXPECT_EQ(plateau.ValueAt(99), 0.0f);
    EXPECT_EQ(plateau.ValueAt(100), 1.0f);
    EXPECT_EQ(plateau.ValueAt(199), 1.0f);
    EXPECT_EQ(plateau.ValueAt(200), 0.0f);

    COutputPulse ramp(0.0f, 0.4f, 0.0f, 1.0f, 2.0f);
    ramp.ToSamples(10.0f);
    const float rising[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
    for (int s = 0; s < 5; ++s) EXPECT_FLOAT_EQ(ramp.ValueAt(s), rising[s]) << s;

    COutputPulse triangle(0.0f, 0.4f, 0.4f, 0.0f, 2.0f);
    triangle.ToSamples(10.0f);
    const float tri[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f};
    for (int s = 0; s < 9; ++s) EXPECT_FLOAT_EQ(triangle.ValueAt(s), tri[s]) << s;

    COutputPulse seconds(0.01f, 0.0f, 0.0f, 0.01f, 1.0f);
    seconds.ToSamples(10.0f * 1000.0f);
    EXPECT_EQ(seconds.m_nStartSample, 100);
    EXPECT_EQ(seconds.m_nEndSample, 200);
}

// The step multiplier of each end mode for a cycle of 5, repetitions 0 to 10; cycles of 1 and 0 take
// no step (and divide by nothing).
TEST(PulseModel, EndModesFoldTheRepetitionIndex)
{
    const int expected[5][11] = {
        {0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4},   // stick
        {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0},   // recycle
        {0, 1, 2, 3, 4, 3, 2, 1, 0, 0, 0},   // reverse and stick
        {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2},   // reverse and recycle
        {0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0},   // reset and stick
    };
    COutputPulse p;
    for (int mode = 0; mode < 5; ++mode) {
        p.m_nEndMode = mode;
        for (int i = 0; i <= 10; ++i) EXPECT_EQ(p.SequenceMultiplier(i), expected[mode][i]) << mode << " " << i;
    }
    for (const int count : {1, 0, -3})
        for (int mode = -1; mode < 6; ++mode) {
            p.m_nCycleCount = count;
            p.m_nEndMode = mode;
            for (int i = 0; i < 4; ++i) EXPECT_EQ(p.SequenceMultiplier(i), 0);
        }
}

// Amplitude 1 V stepping 0.5 V in "Reverse and stick": 1 ... 3 ... 1 V, and clamped to the output
// range; a negative delay step stops at 0; a pulse without steps never changes.
TEST(PulseModel, SequenceStepsClampTimesAndAmplitude)
{
    CScriptedHost host;
    cDacRangeScope range(10.0f, -10.0f);
    COutputPulse p(5.0f, 0.0f, 0.0f, 2.0f, 1.0f);
    p.m_nEndMode = eSeqReverseStick;
    p.SetAmplitudeStep(0.5f);
    EXPECT_TRUE(p.IsSequenced());
    const float volts[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 2.5f, 2.0f, 1.5f, 1.0f, 1.0f};
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(p.GetSequencePulse(i).m_fAmplitude, volts[i]) << i;
    {
        cDacRangeScope narrow(2.0f, -2.0f);
        EXPECT_FLOAT_EQ(p.GetSequencePulse(4).m_fAmplitude, 2.0f);
        p.SetAmplitudeStep(-2.0f);
        EXPECT_FLOAT_EQ(p.GetSequencePulse(3).m_fAmplitude, -2.0f);
    }
    p.SetAmplitudeStep(0.0f);
    p.SetDelayStep(-3.0f);
    p.m_nEndMode = eSeqStick;
    EXPECT_FLOAT_EQ(p.GetSequencePulse(1).m_fDelay, 2.0f);
    EXPECT_FLOAT_EQ(p.GetSequencePulse(2).m_fDelay, 0.0f);
    p.ClearSequence();
    EXPECT_FALSE(p.IsSequenced());
    for (int mode = 0; mode < 5; ++mode) {
        p.m_nEndMode = mode;
        EXPECT_FLOAT_EQ(p.GetSequencePulse(3).m_fDelay, 5.0f);
    }
}

// The record: 48 little-endian bytes, falling ramp before plateau in both groups; read back with
// the sequenced flag recomputed. Reference: struct.pack('<10f2i', 10, 1, 2, 5, 1.5, 0.5, 0.25, 0,
// -1, 0.125, 7, 3) (Python 3).
TEST(PulseModel, RecordRoundTrip)
{
    COutputPulse p(10.0f, 1.0f, 2.0f, 5.0f, 1.5f);
    p.SetDelayStep(0.5f);
    p.SetRampOnStep(0.25f);
    p.SetPlateauStep(-1.0f);
    p.SetAmplitudeStep(0.125f);
    p.m_nCycleCount = 7;
    p.m_nEndMode = 3;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        p.Write(ar);
        ar.Close();
    }
    const std::string hex =
        "000020410000803f000000400000a0400000c03f0000003f0000803e00000000000080bf0000003e0700000003000000";
    ASSERT_EQ(file.Data().size(), std::size_t(COutputPulse::kRecordBytes));
    std::string got;
    for (std::uint8_t b : file.Data()) {
        static const char* digits = "0123456789abcdef";
        got += digits[b >> 4];
        got += digits[b & 15];
    }
    EXPECT_EQ(got, hex);

    file.Seek(0, CFile::begin);
    COutputPulse q;
    CArchive in(file, CArchive::load);
    q.Read(in);
    EXPECT_EQ(q.m_fDelay, 10.0f);
    EXPECT_EQ(q.m_fRampOff, 2.0f);
    EXPECT_EQ(q.m_fPlateau, 5.0f);
    EXPECT_EQ(q.GetPlateauStep(), -1.0f);
    EXPECT_EQ(q.GetRampOffStep(), 0.0f);
    EXPECT_EQ(q.m_nCycleCount, 7);
    EXPECT_EQ(q.m_nEndMode, 3);
    EXPECT_TRUE(q.IsSequenced());
}

// The document: the longest pulse of the outputs in use at the sequence index (delay 10, rise 1,
// plateau 5, fall 1: 18), which outputs count, and clearing the sequences.
TEST(PulseModel, DocumentStimulusQueries)
{
    CScriptedHost host;
    CAcqDoc doc;
    EXPECT_EQ(doc.GetStimulusDuration(), 0.0f);
    doc.m_arOutputPulses[0].push_back(std::make_unique<COutputPulse>(10.0f, 1.0f, 1.0f, 5.0f, 1.0f));
    doc.m_arOutputPulses[1].push_back(std::make_unique<COutputPulse>(50.0f, 0.0f, 0.0f, 5.0f, 1.0f));
    doc.m_arOutputPulses[1].back()->SetDelayStep(1.0f);
    doc.m_nDACsInUse = 1;
    EXPECT_FLOAT_EQ(doc.GetStimulusDuration(), 18.0f);
    EXPECT_FALSE(doc.IsAnyPulseSequenced());
    doc.m_nDACsInUse = 2;
    doc.m_nSequenceIndex = 2;
    EXPECT_FLOAT_EQ(doc.GetStimulusDuration(), 58.0f);
    EXPECT_TRUE(doc.IsAnyPulseSequenced());
    doc.ClearPulseSequences();
    EXPECT_FALSE(doc.IsAnyPulseSequenced());
    EXPECT_FLOAT_EQ(doc.GetStimulusDuration(), 56.0f);
    doc.DeleteOutputPulses(1);
    EXPECT_TRUE(doc.m_arOutputPulses[1].empty());

    // The output range reaches the sequence clamp.
    cDacRangeScope keep(0.0f, 0.0f);
    doc.SetDACConverter(5.0, -5.0, 12, 0, 2);
    EXPECT_EQ(g_fDACOutMax, 5.0f);
    EXPECT_EQ(g_fDACOutMin, -5.0f);
}

namespace {

using PreviewPulses = std::vector<std::unique_ptr<COutputPulse>>;

PreviewPulses PreviewList(std::initializer_list<COutputPulse> pulses)
{
    PreviewPulses list;
    for (const COutputPulse& p : pulses) list.push_back(std::make_unique<COutputPulse>(p));
    return list;
}

// 400 columns over 100 time units (4 a unit), strip from y 0 to 210, 10 V at the top: the zero line
// is ((0 + 5) + (210 - 5)) / 2 = 105 and a volt is (105 - 5) / 10 = 10 pixels.
CPulsePreview Strip400()
{
    CPulsePreview p;
    p.SetRect(0, 0, 400, 210, 10.0f);
    return p;
}

}   // namespace

TEST(PulsePreview, RectangleColumnsAndItsRegion)
{
    CPulsePreview p = Strip400();
    EXPECT_EQ(p.ZeroLine(), 105);
    EXPECT_FLOAT_EQ(p.PixelsPerVolt(), 10.0f);
    const PreviewPulses one = PreviewList({COutputPulse(10.0f, 0.0f, 0.0f, 10.0f, 1.0f)});
    for (bool sequenced : {true, false}) {
        if (sequenced)
            p.ComputeSequenced(one, 0.0f, 100.0, 0);
        else
            p.ComputeSimple(one, 0.0f, 100.0);
        for (int c = 0; c < 400; ++c) ASSERT_EQ(p.Columns()[std::size_t(c)], c >= 40 && c < 80 ? 95 : 105) << c;
    }
    // Only the editor's drawing keeps regions: its trapezoid from (39, 105) up to (40, 95).
    p.ComputeSequenced(one, 0.0f, 100.0, 0);
    ASSERT_EQ(p.Regions().size(), 1u);
    EXPECT_EQ(p.HitTest(60, 100), 1);
    EXPECT_EQ(p.HitTest(60, 90), 0);
    EXPECT_EQ(p.HitTest(20, 100), 0);
}

// A ramp of 0.1 at 4 columns a unit still takes one column (0.4 rounds to 0); a falling ramp of 0.5
// takes 2 columns, the first half raised. A DC level of 2 V lifts every column by 20.
TEST(PulsePreview, RampsTakeAtLeastOneColumn)
{
    CPulsePreview p = Strip400();
    p.ComputeSequenced(PreviewList({COutputPulse(10.0f, 0.1f, 0.5f, 1.0f, 1.0f)}), 2.0f, 100.0, 0);
    const int expected[] = {85, 75, 75, 75, 75, 75, 80, 85, 85};   // columns 39 .. 47
    for (int c = 39; c <= 47; ++c) EXPECT_EQ(p.Columns()[std::size_t(c)], expected[c - 39]) << c;
}

// A sequenced amplitude (+1 V a repetition) is drawn as it is at the repetition shown; a pulse
// above the band is held 5 pixels inside it.
TEST(PulsePreview, SequenceCopyAndClamp)
{
    CPulsePreview p = Strip400();
    PreviewPulses list = PreviewList({COutputPulse(10.0f, 0.0f, 0.0f, 10.0f, 1.0f)});
    list[0]->SetAmplitudeStep(1.0f);
    p.ComputeSequenced(list, 0.0f, 100.0, 2);
    EXPECT_EQ(p.Columns()[50], 75);
    list[0]->m_fAmplitude = 30.0f;
    list[0]->SetAmplitudeStep(0.0f);
    p.ComputeSimple(list, 0.0f, 100.0);
    EXPECT_EQ(p.Columns()[50], 5);
}

// Pulse 1 runs past the right edge (from column 380), pulse 2 lies wholly beyond it, pulse 3 starts
// at column 40. The editor cuts pulse 1 at the edge, draws nothing of 2 and gives neither a region;
// the train stops at the first cut pulse, so its pulse 3 is not drawn.
TEST(PulsePreview, PulsesPastTheEdge)
{
    const PreviewPulses list =
        PreviewList({COutputPulse(95.0f, 0.0f, 0.0f, 20.0f, 1.0f), COutputPulse(200.0f, 0.0f, 0.0f, 5.0f, 1.0f),
                     COutputPulse(10.0f, 0.0f, 0.0f, 5.0f, 1.0f)});
    CPulsePreview p = Strip400();
    p.ComputeSequenced(list, 0.0f, 100.0, 0);
    EXPECT_EQ(p.Columns()[379], 105);
    EXPECT_EQ(p.Columns()[380], 95);
    EXPECT_EQ(p.Columns()[399], 95);
    EXPECT_EQ(p.Columns()[45], 95);
    ASSERT_EQ(p.Regions().size(), 1u);
    EXPECT_EQ(p.Regions()[0].m_nPulse, 3);
    EXPECT_EQ(p.HitTest(390, 100), 0);
    p.ComputeSimple(list, 0.0f, 100.0);
    EXPECT_EQ(p.Columns()[399], 95);
    EXPECT_EQ(p.Columns()[45], 105);
}

// Pulses 1 (columns 40-79) and 2 (60-99) overlap: where both outlines hold the point the first in
// the list wins; above pulse 1's top only pulse 2's outline does.
TEST(PulsePreview, OverlappingPulsesPickTheLowerNumber)
{
    CPulsePreview p = Strip400();
    p.ComputeSequenced(
        PreviewList({COutputPulse(10.0f, 0.0f, 0.0f, 10.0f, 1.0f), COutputPulse(15.0f, 0.0f, 0.0f, 10.0f, 1.0f)}), 0.0f,
        100.0, 0);
    EXPECT_EQ(p.Columns()[70], 85);
    EXPECT_EQ(p.HitTest(70, 96), 1);
    EXPECT_EQ(p.HitTest(70, 90), 2);
}

// Switching the stimulus kind: ramped pulses of 2 V and 3 V on a channel become two rectangles of
// 2 V; a channel not in use is left alone.
TEST(PulsePreview, PlainPulsesKeepTheFirstAmplitude)
{
    CAcqDoc doc;
    doc.m_nDACsInUse = 1;
    doc.m_arOutputPulses[0] =
        PreviewList({COutputPulse(1.0f, 2.0f, 3.0f, 4.0f, 2.0f), COutputPulse(20.0f, 1.0f, 1.0f, 4.0f, 3.0f)});
    doc.m_arOutputPulses[1] = PreviewList({COutputPulse(1.0f, 2.0f, 3.0f, 4.0f, 5.0f)});
    MakePulsesPlain(doc);
    for (const auto& q : doc.m_arOutputPulses[0]) {
        EXPECT_EQ(q->m_fAmplitude, 2.0f);
        EXPECT_EQ(q->m_fRampOn, 0.0f);
        EXPECT_EQ(q->m_fRampOff, 0.0f);
    }
    EXPECT_EQ(doc.m_arOutputPulses[0][1]->m_fDelay, 20.0f);
    EXPECT_EQ(doc.m_arOutputPulses[1][0]->m_fRampOn, 2.0f);
}
