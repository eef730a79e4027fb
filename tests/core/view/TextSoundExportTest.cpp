// The view's text exports (file and clipboard rows, the end of the recording, chunks of 50,000
// rows), its sound (WAV files read back and by soxi, playback levels) and the frames of a film.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/StdioFile.h"
#include "support/ScriptedHost.h"
#include "support/ExternalTools.h"
#include "ExportTestDoc.h"
#include "view/SoundExport.h"
#include "view/TextExport.h"
#include "view/VideoPlan.h"

namespace {

// Splits at the given line end, which must not be empty or pos would stop moving. A line end at
// the very end adds no empty last line, so "a\r\nb\r\n" gives two lines, while empty lines in
// between are kept.
std::vector<std::string> Lines(const std::string& text, const char* end = "\n")
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    const std::size_t len = std::strlen(end);
    while (pos < text.size()) {
        std::size_t at = text.find(end, pos);
        // A last line without a line end runs to the end of the text; pos then passes the size and
        // the loop ends.
        if (at == std::string::npos) at = text.size();
        lines.push_back(text.substr(pos, at - pos));
        pos = at + len;
    }
    return lines;
}

// Returns the bytes the export left on disk. The checks are EXPECT because gtest's ASSERT macros
// return without a value and so do not compile in a function that returns a string.
std::string WriteText(CDataDoc& doc, double start, double end, const std::vector<int>& traces)
{
    TempDir dir;
    CStdioFile file;
    EXPECT_TRUE(file.Open(dir.File("v.txt"), CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::typeText));
    EXPECT_TRUE(WriteViewText(file, doc, start, end, traces));
    // Closed before reading, so that text still held in the file's buffer reaches the disk first.
    file.Close();
    return TempDir::ReadAll(dir.File("v.txt"));
}

// Reads a little-endian number from four bytes, of which the last, at + 3, must exist. Going
// through uint8_t first keeps a byte of 0x80 or more from being sign-extended over the higher
// ones. Bytes 10 27 00 00 (hex) give 10000.
std::uint32_t U32(const std::string& s, std::size_t at)
{
    return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 16 | std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Text

TEST(TextExport, TenMillisecondsGiveTenRowsInTheFileAndElevenOnTheClipboard)
{
    // Quarters are exact in a float, so the texts can be compared whole: trace index 2 at sample 9
    // is 209 / 4 = 52.25.
    CExportTestDoc doc(3, 100, 1.0, [](int t, int i) { return float(t * 100 + i) / 4.0f; });
    CScriptedHost host;
    // The file leaves out the sample at the end time, the clipboard text below includes it. Traces
    // are given by index from 0, so index 2 appears as "Trace 3".
    const std::string file = WriteText(doc, 0.0, 10.0, {0, 2});
    const auto lines = Lines(file, "\r\n");
    ASSERT_EQ(lines.size(), 11u);   // the header and 10 rows
    EXPECT_EQ(lines[0], "time (ms)\tTrace 1\tTrace 3\t");
    EXPECT_EQ(lines[1], "0.000000\t0.000000\t50.000000\t");
    EXPECT_EQ(lines[10], "9.000000\t2.250000\t52.250000\t");

    const auto copy = BuildViewCopyText(doc, 0.0, 10.0, {0, 2});
    ASSERT_TRUE(copy);
    const auto rows = Lines(*copy, "\r\n");
    ASSERT_EQ(rows.size(), 11u);   // no header, 0..10 ms
    EXPECT_EQ(rows[0], "0.000000\t0.000000\t50.000000\t");
    EXPECT_EQ(rows[10], "10.000000\t2.500000\t52.500000\t");
    // The range stays inside the recording and under one chunk, so nothing may be asked or
    // announced.
    EXPECT_TRUE(host.messages.empty());
}

TEST(TextExport, PastTheEndTheCopyHasZerosAfterANoticeAndTheFileNoSuchRow)
{
    // Values start at 1, so a 0 in a row can only be padding and not a sample.
    CExportTestDoc doc(1, 20, 1.0, [](int, int i) { return float(i + 1); });
    CScriptedHost host;
    const auto copy = BuildViewCopyText(doc, 15.0, 20.0, {0});
    ASSERT_TRUE(copy);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Note: you are copying data past the end of the file. Extra data will be all 0s.");
    // The mask 0xF0 picks the icon out of the message box type; 0x0F, used further down, picks the
    // buttons.
    EXPECT_EQ(host.messages[0].type & 0xF0u, unsigned(MB_ICONEXCLAMATION));
    const auto rows = Lines(*copy, "\r\n");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4], "19.000000\t20.000000\t");
    EXPECT_EQ(rows[5], "20.000000\t0.000000\t");   // the time after the last sample

    // The same range needs no padding here: the end is exclusive, so the last row is sample 19,
    // the last one recorded.
    const auto lines = Lines(WriteText(doc, 15.0, 20.0, {0}), "\r\n");
    ASSERT_EQ(lines.size(), 6u);   // header and samples 15..19
    EXPECT_EQ(lines.back(), "19.000000\t20.000000\t");
}

TEST(TextExport, NoShownTraceLeavesTheTimeOnly)
{
    CExportTestDoc doc(2, 20, 0.5, [](int, int) { return 1.0f; });
    // At 0.5 ms per sample, 1.0 to 2.0 ms is samples 2 and 3, giving two rows below the header.
    const auto lines = Lines(WriteText(doc, 1.0, 2.0, {}), "\r\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "time (ms)\t");
    EXPECT_EQ(lines[2], "1.500000\t");
}

TEST(TextExport, ChunksOfFiftyThousandRowsAskBeforeGoingOn)
{
    CExportTestDoc doc(1, 200000, 1.0, [](int, int i) { return float(i % 10); });
    {
        CScriptedHost host;
        // A single answer is enough: No ends the copy at the first question, after rows 0 to
        // 49,999.
        host.answers = {IDNO};
        const auto copy = BuildViewCopyText(doc, 0.0, 120000.0, {0});
        ASSERT_TRUE(copy);
        const auto rows = Lines(*copy, "\r\n");
        EXPECT_EQ(rows.size(), 50000u) << "No copies exactly the first chunk";
        ASSERT_EQ(host.messages.size(), 1u);
        // The length in the question equals the size of the result, because after No nothing more
        // is added to the text.
        EXPECT_EQ(host.messages[0].text, "clipboard buffer length = " + std::to_string(copy->size()) + " bytes. Continue?");
        EXPECT_EQ(host.messages[0].type & 0xFu, unsigned(MB_YESNO));
    }
    {
        CScriptedHost host;
        // Rows 0 to 120,000 make chunks of 50,000, 50,000 and 20,001. The question comes between
        // chunks, so two answers are needed and none after the last.
        host.answers = {IDYES, IDYES};
        const auto copy = BuildViewCopyText(doc, 0.0, 120000.0, {0});
        ASSERT_TRUE(copy);
        const auto rows = Lines(*copy, "\r\n");
        ASSERT_EQ(rows.size(), 120001u);
        EXPECT_EQ(host.messages.size(), 2u);
        EXPECT_EQ(rows[50000], "50000.000000\t0.000000\t") << "times go on after the question";
        EXPECT_EQ(rows[120000], "120000.000000\t0.000000\t");
    }
}

// ---------------------------------------------------------------------------------------------------
// WAV files

TEST(SoundExport, NativeSixteenBitStereoOfTheWholeRecording)
{
    CExportTestDoc doc(2, 1000, 0.1, [](int t, int i) { return t == 0 ? float(i) : -float(i) * 40.0f; });
    CMakeWavSettings s;
    // The value 1 selects two channels. The second channel's trace number counts from 1: 2 takes
    // the falling trace, index 1.
    s.m_Channels = 1;
    s.m_Ch2 = 2;
    EXPECT_EQ(s.GetSampleRate(0.1), 10000);
    TempDir dir;
    // The times 0 and 0 do not limit anything here: without m_VisibleOnly the whole recording is
    // written.
    ASSERT_TRUE(WriteViewWav(dir.File("s.wav"), doc, s, 0.0, 0.0));
    const std::string b = TempDir::ReadAll(dir.File("s.wav"));
    // A header of 44 bytes, then 1000 frames of two 16-bit samples, 4 bytes a frame. The size is
    // asserted first because the reads below index straight into the bytes.
    ASSERT_EQ(b.size(), 44u + 4000u);
    EXPECT_EQ(U32(b, 4), 36u + 4000u);
    EXPECT_EQ(U32(b, 24), 10000u);
    // Frame 3: left 3, right -120; frame 999: right -39960 clamped to -32768.
    auto s16 = [&](std::size_t at) { return std::int16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8); };
    // Frame k starts at 44 + 4k with the left sample, and the right one follows 2 bytes later.
    EXPECT_EQ(s16(44 + 12), 3);
    EXPECT_EQ(s16(44 + 14), -120);
    EXPECT_EQ(s16(44 + 4 * 999 + 2), -32768);
}

TEST(SoundExport, EightBitClampsAndNormalisingFillsTheRange)
{
    CExportTestDoc doc(1, 100, 1.0, [](int, int i) { return float(i - 50) * 4.0f; });   // -200 .. 196
    CMakeWavSettings s;
    s.m_Resolution = 0;
    TempDir dir;
    ASSERT_TRUE(WriteViewWav(dir.File("c.wav"), doc, s, 0, 0));
    std::string b = TempDir::ReadAll(dir.File("c.wav"));
    // Eight-bit samples are unsigned with 128 as zero, so the clamped range -128 to 127 is stored
    // as 0 to 255.
    EXPECT_EQ(std::uint8_t(b[44 + 0]), 0);     // -200 clamped to -128
    EXPECT_EQ(std::uint8_t(b[44 + 50]), 128);  // 0
    EXPECT_EQ(std::uint8_t(b[44 + 99]), 255);  // 196 clamped to 127
    // The peak is the largest magnitude, here from the negative side. One scale serves both signs,
    // so zero stays at 128 and a peak of 200 lands on 2 or 254.
    s.m_Normalize = true;                      // peak 200: scale 126 / 200
    ASSERT_TRUE(WriteViewWav(dir.File("n.wav"), doc, s, 0, 0));
    b = TempDir::ReadAll(dir.File("n.wav"));
    EXPECT_EQ(std::uint8_t(b[44 + 0]), 2);     // trunc(-200 x 0.63 + 128)
    EXPECT_EQ(std::uint8_t(b[44 + 99]), 251);  // trunc(196 x 0.63 + 128) = trunc(251.48)
}

TEST(SoundExport, AZeroPeakStaysSilentAndVisibleNativeHoldsTheWindow)
{
    // A peak of 0 would make the normalising scale 126 / 0, so this case has to be caught before
    // dividing.
    CExportTestDoc flat(1, 50, 1.0, [](int, int) { return 0.0f; });
    CMakeWavSettings s;
    s.m_Normalize = true;
    s.m_Resolution = 0;
    s.m_VisibleOnly = true;
    TempDir dir;
    ASSERT_TRUE(WriteViewWav(dir.File("z.wav"), flat, s, 10.0, 30.0));
    const std::string b = TempDir::ReadAll(dir.File("z.wav"));
    // One byte per sample, and the end time is exclusive: 30 - 10 = 20 samples.
    ASSERT_EQ(b.size(), 44u + 20u);   // exactly the displayed samples 10..29
    for (std::size_t i = 44; i < b.size(); ++i) EXPECT_EQ(std::uint8_t(b[i]), 128);
}

TEST(SoundExport, FixedRatesRepeatSamplesByNearestNeighbour)
{
    // 10 kHz data written at 44.1 kHz: about 4.41 output samples per data sample.
    CExportTestDoc doc(1, 100, 0.1, [](int, int i) { return float(i); });
    CMakeWavSettings s;
    // The value 2 selects 44,100 Hz, and 1, used in the next test, 22,050 Hz.
    s.m_Frequency = 2;
    TempDir dir;
    ASSERT_TRUE(WriteViewWav(dir.File("r.wav"), doc, s, 0, 0));
    const std::string b = TempDir::ReadAll(dir.File("r.wav"));
    const std::size_t n = (b.size() - 44) / 2;
    EXPECT_EQ(n, 441u);   // trunc(44100 x 100 x 0.1 / 1000)
    auto v = [&](std::size_t k) { return std::int16_t(std::uint8_t(b[44 + 2 * k]) | std::uint8_t(b[45 + 2 * k]) << 8); };
    EXPECT_EQ(v(0), 0);
    EXPECT_EQ(v(1), 0);    // t = 0.0227 ms -> sample 0
    // Output k lies at k / 44.1 ms, and that time divided by 0.1 ms is rounded to the nearest
    // sample: 0.68 gives 1. Output 440 falls at 99.77, which rounds to 100, one past the last
    // sample.
    EXPECT_EQ(v(3), 1);    // t = 0.068 ms -> sample 1
    EXPECT_EQ(v(438), 99);   // t = 9.93 ms -> sample 99
    EXPECT_EQ(v(440), 0);    // t = 9.98 ms -> sample 100, past the end: silence
}

TEST(SoundExport, SoxiReadsTheViewsWav)
{
    SKM_REQUIRE_TOOL("soxi");
    CExportTestDoc doc(2, 3000, 0.05, [](int, int i) { return float(std::sin(i * 0.3) * 1000.0); });
    CMakeWavSettings s;
    s.m_Channels = 1;
    s.m_Frequency = 1;
    TempDir dir;
    ASSERT_TRUE(WriteViewWav(dir.File("x.wav"), doc, s, 0, 0));
    const std::string q = skmtest::Quote(dir.File("x.wav"));
    EXPECT_EQ(std::stoi(skmtest::RunTool("soxi -r " + q).output), 22050);
    EXPECT_EQ(std::stoi(skmtest::RunTool("soxi -c " + q).output), 2);
    // The count is per channel: two channels still give 3307, not 6614.
    EXPECT_EQ(std::stoi(skmtest::RunTool("soxi -s " + q).output), 3307);   // trunc(22050 x 3000 x 0.05 / 1000)
}

// ---------------------------------------------------------------------------------------------------
// Playback and video sound

TEST(SoundExport, PlaybackLevelsAndAFlatWindowIsSilence)
{
    // Trace 0 climbs from 0 to 10 and starts again, so the 11 samples of the first window span its
    // full range. Trace 1 is constant.
    CExportTestDoc doc(2, 100, 1.0, [](int t, int i) { return t == 0 ? float(i % 11) : 3.0f; });
    const auto ramp = MakePlaybackBuffer(doc, 0, 0.0, 11.0);
    ASSERT_EQ(ramp.size(), 11u);
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[5], 127);    // trunc(5 x 255 / 10)
    EXPECT_EQ(ramp[10], 255);
    // Levels are stretched from the window's own minimum and maximum, whose difference is 0 here;
    // the result is the middle level 128 instead of a division by zero.
    const auto flat = MakePlaybackBuffer(doc, 1, 20.0, 40.0);
    ASSERT_EQ(flat.size(), 20u);
    for (std::uint8_t b : flat) EXPECT_EQ(b, 128);
    // Past the end of the recording: silence.
    const auto tail = MakePlaybackBuffer(doc, 0, 95.0, 105.0);
    // The buffer keeps its full length of 10 although only samples 95 to 99 exist; index 9 stands
    // for sample 104.
    ASSERT_EQ(tail.size(), 10u);
    EXPECT_EQ(tail[9], 128);
}

TEST(SoundExport, VideoSoundIsInterleavedAndAFlatRangeIsSilence)
{
    CExportTestDoc doc(2, 100, 1.0, [](int t, int i) { return t == 0 ? float(i) : float(99 - i); });
    float mn = 0, mx = 0;
    // One range is taken over both traces, so the two channels share a scale and keep their
    // relative loudness.
    FindTracesRange(doc, {0, 1}, mn, mx);
    EXPECT_EQ(mn, 0.0f);
    EXPECT_EQ(mx, 99.0f);
    std::vector<std::uint8_t> buf;
    // Three samples from 10 ms for two channels make 6 bytes, left and right in turn: bytes 0 and
    // 1 are sample 10 of each trace, 10 and 89.
    FillVideoAudio(doc, 2, 0, 1, mn, mx, 10.0, 3, buf);
    ASSERT_EQ(buf.size(), 6u);
    EXPECT_EQ(buf[0], 25);    // trunc(10 x 255 / 99)
    EXPECT_EQ(buf[1], 229);   // trunc(89 x 255 / 99)
    // The buffer still holds the 6 bytes from above; the comparison also requires that it is cut
    // to the 4 asked for.
    FillVideoAudio(doc, 1, 0, 0, 5.0f, 5.0f, 10.0, 4, buf);
    EXPECT_EQ(buf, std::vector<std::uint8_t>(4, 128));
    FillVideoAudio(doc, 1, 15, 15, mn, mx, 10.0, 2, buf);   // a trace the document lacks
    EXPECT_EQ(buf, std::vector<std::uint8_t>(2, 128));
}

// ---------------------------------------------------------------------------------------------------
// Frames of a film

TEST(VideoPlan, DefaultsGiveSixtyFramesOneStepApart)
{
    CMakeVideoSettings s;
    EXPECT_NEAR(s.GetStep(), 33.333333, 1e-5);
    const auto frames = PlanVideoFrames(s, 500.0);
    ASSERT_EQ(frames.size(), 60u);
    // The first picture is there at once, with nothing scrolled in yet to be heard.
    EXPECT_TRUE(frames[0].silent);
    EXPECT_DOUBLE_EQ(frames[1].startTime, 1000.0 / 30.0);
    // The right edge is at 33.33 + 500 ms, and the sound begins one step before it, at 500.
    EXPECT_DOUBLE_EQ(frames[1].soundStart, 500.0);   // what entered at the right edge
    EXPECT_DOUBLE_EQ(frames[59].leadTime, 0.0);
    s.m_Duration = 0.02f;   // shorter than one step
    EXPECT_TRUE(PlanVideoFrames(s, 500.0).empty());
}

TEST(VideoPlan, StartClearedScrollsInThenRunsToTheDuration)
{
    CMakeVideoSettings s;
    s.m_StartCleared = true;
    // Three times the default step of 33.33 ms. Scrolling in a 400 ms window then takes 400 / 100
    // = 4 frames.
    s.m_TapeSpeed = 3.0f;   // 100 ms a frame
    s.m_Duration = 1.0f;
    const auto frames = PlanVideoFrames(s, 400.0);
    // Lead -400, -300, -200, -100, then starts 0 .. 500 while the right edge is below 1000 ms.
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_DOUBLE_EQ(frames[0].leadTime, -400.0);
    EXPECT_DOUBLE_EQ(frames[0].startTime, 0.0);
    EXPECT_DOUBLE_EQ(frames[0].soundStart, 0.0);
    EXPECT_DOUBLE_EQ(frames[3].leadTime, -100.0);
    EXPECT_DOUBLE_EQ(frames[4].leadTime, 0.0);
    EXPECT_DOUBLE_EQ(frames[4].startTime, 0.0);
    // The right edge is now at 500 + 400 = 900 ms. A further frame would put it at 1000, which is
    // no longer below the duration.
    EXPECT_DOUBLE_EQ(frames[9].startTime, 500.0);
    // With a cleared start the sound begins at the right edge itself, 500 + 400, not one step
    // before it as in the film above. Frame 0 agrees: -400 + 400 = 0.
    EXPECT_DOUBLE_EQ(frames[9].soundStart, 900.0);
}

TEST(VideoPlan, StepAndFactorFollowEachOther)
{
    CMakeVideoSettings s;
    s.m_FrameRate = 25;
    s.m_TapeSpeed = 2.0f;
    // The step is the factor times the frame time: 2 x 1000 / 25 = 80 ms. The way back divides by
    // the same 40 ms: 20 / 40 = 0.5. Whichever field was changed must be set before its method is
    // called.
    s.StepFromFactor();
    EXPECT_FLOAT_EQ(s.m_ScrollStep, 80.0f);
    s.m_ScrollStep = 20.0f;
    s.FactorFromStep();
    EXPECT_FLOAT_EQ(s.m_TapeSpeed, 0.5f);
}
