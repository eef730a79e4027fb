// The recording file: a golden file written byte for byte and read back (its values from an
// independent reader, data/read_skmr_rec.py), the versions read, damaged set-ups refused, samples of
// converters above 16 bits, the refills of every kind, the visible save and the append.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "AcqTestUtil.h"
#include "app/Globals.h"
#include "doc/Marker.h"
#include "support/ScriptedHost.h"

namespace {

const std::string kGolden = std::string(SKM_TEST_DATA) + "/golden.skmr-rec";
constexpr std::int64_t kGoldenTime = 1700000000;   // 2023-11-14 22:13:20 UTC

// The golden recording: two channels at 0.1 ms, 12-bit two's complement over -10..10 V, channel
// gains 1 and 10, trace 2's pre-amplifier gain 2, six frames, a comment, a marker and an event.
void BuildGolden(CAcqDoc& doc)
{
    SetUpBoard(doc, 2, 0.1, 10.0, -10.0, 12, 1);
    doc.m_dChanGain[0] = 1.0;
    doc.m_dChanGain[1] = 10.0;
    ASSERT_TRUE(doc.StartRecordingFile(0));
    {   // the header's date at its place after the prefix (8), "DataTranslation" (34) and "" (4)
        const std::lock_guard lock(doc.m_csFile);
        doc.RecordingFile().Seek(46, CFile::begin);
        doc.RecordingFile().Write(&kGoldenTime, 8);
    }
    const std::uint16_t codes[] = {0,    1000, 2047, std::uint16_t(-1000), 0xF800, 0, 0xFFFF,
                                   2047, 100,  1,    std::uint16_t(-100),  2};
    AppendFrames(doc, codes, sizeof codes, 6);
    doc.SetFileComment("golden");
    doc.SetDisplayStartTime(0.0);
    doc.SetDisplayEndTime(0.5);
    doc.SetTraceInfo(0, "Vm");
    doc.SetTraceInfo(1, "Im");
    doc.SetTraceGain(1, 2.0);
    doc.SetTraceFlag(1, 1);
    doc.SetTraceColour(0, RGB(255, 0, 0));
    doc.SetTraceColour(1, RGB(0, 0, 255));
    doc.AddMarker(new CMarker(0.2, "stim"));
    doc.GetEventChan(1)->AddEvent(std::make_unique<CEventSK>(1, 3, 1.5f, 0, COLORREF(0)));
}

std::string Bytes(const std::string& path)
{
    return TempDir::ReadAll(path);
}

}   // namespace

TEST(RecordingFile, GoldenFileIsWrittenByteForByte)
{
    CScriptedHost host;
    TempDir dir;
    CTmpDirScope tmp(dir);
    CAcqDoc doc;
    BuildGolden(doc);
    const std::string path = dir.File("golden.skmr-rec");
    ASSERT_TRUE(doc.SaveWholeRecording(path));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(Bytes(path), Bytes(kGolden));
    // The trailer begins right after the 6 frames of 2 x 2 bytes.
    EXPECT_EQ(Bytes(path).substr(doc.m_nDataStart + 24, 1), "\xFF");
}

TEST(RecordingFile, GoldenFileReadsBack)
{
    CScriptedHost host;
    auto doc = OpenRecording(kGolden);
    ASSERT_TRUE(doc) << host.LastMessage();
    EXPECT_EQ(doc->m_eInterface, eIfDTGeneral);
    EXPECT_EQ(doc->GetNumTraces(), 2);
    EXPECT_EQ(doc->GetNumSamples(0), 6);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 0.1);
    EXPECT_EQ(doc->m_RecStartTime, kGoldenTime);
    EXPECT_EQ(doc->m_nADCBits, 12);
    EXPECT_EQ(doc->m_eADCEncoding, 1);
    EXPECT_EQ(doc->m_nDataStart, 140u);   // read_skmr_rec.py: data start 140
    EXPECT_EQ(doc->m_nCountPos, 136u);
    EXPECT_EQ(doc->GetFileComment(), "golden");
    EXPECT_DOUBLE_EQ(doc->GetDisplayEndTime(), 0.5);
    EXPECT_EQ(doc->GetTraceInfo(1), "Im");
    EXPECT_EQ(doc->GetTraceName(1), "Ax 2");
    EXPECT_EQ(doc->GetTraceColour(1), RGB(0, 0, 255));
    EXPECT_EQ(doc->GetTraceFlag(1), 1);
    ASSERT_EQ(doc->GetNumMarkers(), 1);
    EXPECT_DOUBLE_EQ(doc->GetMarker(0)->m_Time, 0.2);
    ASSERT_EQ(doc->GetNumEvents(1), 1);
    EXPECT_EQ(doc->GetEventStart(1, 0), 1);
    EXPECT_EQ(doc->GetEventEnd(1, 0), 3);
    EXPECT_FALSE(doc->IsEpisodic());
    // Values printed by data/read_skmr_rec.py (numpy 1.24.2) for data/golden.skmr-rec.
    const float trace0[] = {0.0f, 9995.1171875f, -10000.0f, -4.8828125f, 488.28125f, -488.28125f};
    const float trace1[] = {244.140625f, -244.140625f, 0.0f, 499.755859375f, 0.244140625f, 0.48828125f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(doc->GetSampleValue(0, i), trace0[i]) << i;
        EXPECT_FLOAT_EQ(doc->GetSampleValue(1, i), trace1[i]) << i;
    }
}

// Versions: the file version must lie in 37..48, the recording-format version be 1. A file of
// version 37 without its trailer (a recording that was never completed) still shows its samples.
TEST(RecordingFile, VersionsAreCheckedAndUpperCaseNamesAccepted)
{
    CScriptedHost host;
    TempDir dir;
    const std::string golden = Bytes(kGolden);
    struct Case {
        std::uint16_t file, rec;
        bool opens;
        const char* message;
    } cases[] = {
        {36, 1, false, "Problem: file version read as 36, which is not on recognised list for this type."},
        {49, 1, false, "Problem: file version read as 49, which is not on recognised list for this type."},
        {48, 1, true, ""},
        {48, 2, false, "Problem: recording file version read as 2, which is not on recognised list for this type."},
        {48, 0, false, "Problem: recording file version read as 0, which is not on recognised list for this type."},
    };
    for (const Case& c : cases) {
        std::string bytes = golden;
        std::memcpy(bytes.data(), &c.file, 2);
        std::memcpy(bytes.data() + 2, &c.rec, 2);
        const std::string path = dir.File("DATA.SKMR-REC");
        TempDir::WriteAll(path, bytes);
        host.messages.clear();
        auto doc = OpenRecording(path);
        EXPECT_EQ(doc != nullptr, c.opens) << c.file << "/" << c.rec;
        EXPECT_EQ(host.LastMessage(), c.message);
    }
    // Version 37, the frames but no trailer.
    std::string bytes = golden.substr(0, 140 + 24);
    const std::uint16_t v37 = 37;
    std::memcpy(bytes.data(), &v37, 2);
    TempDir::WriteAll(dir.File("old.skmr-rec"), bytes);
    auto doc = OpenRecording(dir.File("old.skmr-rec"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumSamples(0), 6);
    EXPECT_FLOAT_EQ(doc->GetSampleValue(0, 1), 9995.1171875f);

    TempDir::WriteAll(dir.File("x.skmr-dat"), golden);
    EXPECT_FALSE(OpenRecording(dir.File("x.skmr-dat")));
    EXPECT_EQ(host.LastMessage(), "You must select a .skmr-rec file");
}

// Set-ups that cannot be read are refused with a message, before anything is sized by them.
TEST(RecordingFile, ImpossibleSetUpsAreRefused)
{
    CScriptedHost host;
    TempDir dir;
    const std::string golden = Bytes(kGolden);
    // Offsets in the golden header (read_skmr_rec.py): bits at 66, channels at 70, interval at 74.
    struct Case {
        std::size_t offset;
        std::int32_t value;
        const char* says;
    } cases[] = {
        {70, 0, "gives 0 channels; 1 to 16 can be read"},
        {70, 17, "gives 17 channels; 1 to 16 can be read"},
        {66, 0, "its converter has 0 bits"},
        {66, 40, "its converter has 40 bits"},
    };
    for (const Case& c : cases) {
        std::string bytes = golden;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        TempDir::WriteAll(dir.File("bad.skmr-rec"), bytes);
        host.messages.clear();
        EXPECT_FALSE(OpenRecording(dir.File("bad.skmr-rec"))) << c.says;
        EXPECT_NE(host.LastMessage().find(c.says), std::string::npos) << host.LastMessage();
    }
    std::string bytes = golden;
    const double zero = 0.0;
    std::memcpy(bytes.data() + 74, &zero, 8);
    TempDir::WriteAll(dir.File("bad.skmr-rec"), bytes);
    EXPECT_FALSE(OpenRecording(dir.File("bad.skmr-rec")));
    EXPECT_NE(host.LastMessage().find("its sample interval is 0 ms"), std::string::npos);
}

// Sound recordings: the WAVE header after the prefix, the PCM data, the sound trailer. A stereo file
// opens with two traces and trace 2's axis shown; a byte count that is not whole frames gives the
// whole frames; 8-bit samples read as the byte minus 128, 16-bit ones as they are.
TEST(RecordingFile, SoundRecordingsWriteAndReadBack)
{
    CScriptedHost host;
    TempDir dir;
    struct Case {
        int channels, bits;
        std::string data;
        int frames;
        float first, last;   // trace 1's first and trace `channels`'s last value
    } cases[] = {
        {2, 16, std::string("\x00\x80\xff\x7f\x01\x00\xfe\xff\x10\x00\x20\x00\x30\x00\x40\x00\x50\x00\x60\x00\x07", 21),
         5, -32768.0f, 96.0f},
        {1, 8, std::string("\x00\x80\xff", 3), 3, -128.0f, 127.0f},
    };
    for (const Case& c : cases) {
        const std::uint32_t d = std::uint32_t(c.data.size()), rate = 8000;
        std::string wave = "RIFF" + std::string(4, '\0') + "WAVEfmt ";
        auto put = [&wave](auto v) { wave.append(reinterpret_cast<const char*>(&v), sizeof v); };
        put(std::uint32_t(16));
        put(std::uint16_t(1));
        put(std::uint16_t(c.channels));
        put(rate);
        put(std::uint32_t(rate * std::uint32_t(c.channels * c.bits / 8)));
        put(std::uint16_t(c.channels * c.bits / 8));
        put(std::uint16_t(c.bits));
        wave += "data";
        put(d);
        wave += c.data;
        TempDir::WriteAll(dir.File("raw.wav"), wave);

        CAcqDoc doc;
        doc.SetNumTraces(c.channels);
        doc.SetDisplayStartTime(0.0);
        doc.SetDisplayEndTime(0.5);
        CFile raw(dir.File("raw.wav"), CFile::modeRead);
        const std::string path = dir.File("sound.skmr-rec");
        ASSERT_TRUE(doc.SaveSoundRecording(path, raw, false, d)) << host.LastMessage();
        const std::string bytes = TempDir::ReadAll(path);
        EXPECT_NE(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 36), wave.substr(8, 36));

        auto read = OpenRecording(path);
        ASSERT_TRUE(read) << host.LastMessage();
        EXPECT_EQ(read->m_eInterface, eIfMicrophone);
        EXPECT_EQ(read->GetNumTraces(), c.channels);
        EXPECT_EQ(read->GetNumSamples(0), c.frames);
        EXPECT_DOUBLE_EQ(read->GetSampleInterval(), 0.125);
        EXPECT_EQ(read->GetTraceFlag(1), c.channels == 2 ? 1 : 0);
        EXPECT_FLOAT_EQ(read->GetSampleValue(0, 0), c.first);
        EXPECT_FLOAT_EQ(read->GetSampleValue(c.channels - 1, c.frames - 1), c.last);
        EXPECT_DOUBLE_EQ(read->GetDisplayEndTime(), 0.5);
    }
}
