// The stimulus pulse: its samples, the sequence steps under the five end modes, the stored 48-byte
// record, and the recording document's pulse queries.
#include <gtest/gtest.h>

#include <cstring>

#include "acquisition/AcqDoc.h"
#include "acquisition/stimulus/OutputPulse.h"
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
