// Waveform audio files written by the tests: channels, rates, sample coding, the details dialog, and
// the files the reader refuses.
#include <cmath>

#include "FormatTestUtil.h"
#include "formats/WavDoc.h"
#include "platform/File.h"

namespace {

// Adds nothing to the common fixture, which supplies the temporary folder and the scripted dialogs
// and messages; it only gives these tests a group of their own.
class WavDocTest : public ReaderTest {};

// Packs the values as little-endian 16-bit numbers in the order given. For stereo the caller
// interleaves them: left, right, left, right.
std::vector<std::uint8_t> Int16Frames(const std::vector<std::int16_t>& values)
{
    CLeBytes b;
    for (std::int16_t v : values) b.put(v);
    return b.b;
}

// Six values make 3 frames of 2 * 2 = 4 bytes, and every second value belongs to the same trace.
TEST_F(WavDocTest, StereoSixteenBit)
{
    const std::string path = Write("stereo.wav", MakeWav(2, 44100, 16, Int16Frames({-32768, 32767, 5, -6, 7, 8})));
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetFileType(), kFileTypeWav);
    EXPECT_EQ(doc->GetNumTraces(), 2);
    EXPECT_DOUBLE_EQ(doc->GetSampleInterval(), 1000.0 / 44100.0);
    EXPECT_EQ(doc->GetNumSamples(0), 3);
    EXPECT_EQ(doc->GetTraceInfo(0), "left");
    EXPECT_EQ(doc->GetTraceInfo(1), "right");
    EXPECT_EQ(doc->GetFrameSize(), 4);
    // The data start after 12 bytes of RIFF header, 8 + 16 bytes of "fmt " chunk and the 8-byte
    // header of the data chunk.
    EXPECT_EQ(doc->GetDataStartOffset(), 44);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(doc->GetTraceFlag(t), 1);
        EXPECT_DOUBLE_EQ(doc->GetTraceMax(t), 32767.0);
        EXPECT_DOUBLE_EQ(doc->GetTraceMin(t), -32768.0);
    }
    EXPECT_EQ(Samples(*doc, 0, 0, 3), (std::vector<float>{-32768, 5, 7}));
    EXPECT_EQ(Samples(*doc, 1, 0, 3), (std::vector<float>{32767, -6, 8}));
    EXPECT_FALSE(doc->IsModified());

    // The details dialog of the open: "Waveform Audio" with the bits and the rate, Cancel offered.
    ASSERT_EQ(dialogs.details.size(), 1u);
    const cFileDetails& d = dialogs.details[0];
    EXPECT_EQ(d.m_Template, "Waveform Audio");
    EXPECT_EQ(d.m_NumTraces, 2);
    EXPECT_EQ(d.m_NumSamples, 3);
    EXPECT_DOUBLE_EQ(d.m_Duration, 3 * 1000.0 / 44100.0);
    EXPECT_EQ(d.m_Path, path);
    EXPECT_TRUE(d.m_ShowCancel);
    EXPECT_EQ(dialogs.wavBits, std::vector<int>{16});
}

// 16-bit mono and stereo read in groups of frames: every value of two cache blocks and a short
// tail, the extremes included, lands in its own trace at its own place.
TEST_F(WavDocTest, SixteenBitMonoAndStereoReadEveryFrame)
{
    // Slightly more than 32768 frames, so that reading has to carry on past a full block and
    // finish with a short rest.
    const int frames = 32768 + 13;
    // 7919 is odd, so within a channel no value repeats over this many frames, and a frame read
    // from the wrong place cannot match by chance. The products stay well inside int.
    auto value = [](int i, int c) { return std::int16_t(((i * 7919 + c * 104729) % 65536) - 32768); };
    for (int channels : {1, 2}) {
        std::vector<std::int16_t> data;
        // Frame 3 is overwritten with the two ends of the 16-bit range, the lowest on the first
        // channel and the highest on the second.
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) data.push_back(i == 3 ? std::int16_t(c ? 32767 : -32768) : value(i, c));
        auto doc =
            Open(Write("s16_" + std::to_string(channels) + ".wav", MakeWav(channels, 8000, 16, Int16Frames(data))));
        ASSERT_TRUE(doc) << channels;
        ASSERT_EQ(doc->GetNumSamples(0), frames);
        for (int c = 0; c < channels; ++c) {
            const std::vector<float> got = Samples(*doc, c, 0, frames);
            int wrong = 0;
            // Mismatches are counted and reported once per channel, where a check per frame could
            // print thousands of lines. Channel c of frame i sits at i * channels + c.
            for (int i = 0; i < frames; ++i) wrong += got[std::size_t(i)] != float(data[std::size_t(i * channels + c)]);
            EXPECT_EQ(wrong, 0) << channels << " channels, channel " << c;
        }
    }
}

// 8-bit samples are stored unsigned with silence at 128, which is subtracted: 0 becomes -128, 255
// becomes 127 and 1 becomes -127. A mono file has no left or right, so its label stays empty.
TEST_F(WavDocTest, EightBitMonoIsCentredOnZero)
{
    auto doc = Open(Write("mono8.wav", MakeWav(1, 8000, 8, {0, 255, 128, 1})));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetNumTraces(), 1);
    EXPECT_EQ(doc->GetTraceInfo(0), "");
    EXPECT_DOUBLE_EQ(doc->GetTraceMax(0), 127.0);
    EXPECT_DOUBLE_EQ(doc->GetTraceMin(0), -128.0);
    EXPECT_EQ(Samples(*doc, 0, 0, 4), (std::vector<float>{-128, 127, 0, -127}));
}

TEST_F(WavDocTest, SampleCountIsDataBytesOverBlockAlignment)
{
    // 1,000 bytes of 16-bit stereo (4 bytes a frame): 250 samples per trace; 1,001 bytes too.
    EXPECT_EQ(Open(Write("a.wav", MakeWav(2, 1000, 16, std::vector<std::uint8_t>(1000))))->GetNumSamples(0), 250);
    // The extra byte is not a whole frame, and the integer division 1001 / 4 drops it.
    EXPECT_EQ(Open(Write("b.wav", MakeWav(2, 1000, 16, std::vector<std::uint8_t>(1001))))->GetNumSamples(0), 250);
}

// A recording of 4 GiB or more: the data chunk's 32-bit size wraps (5 GiB + 8 bytes say 1 GiB + 8),
// and the file's length gives the data instead, with a notice. The file is sparse: only its ends are
// written.
TEST_F(WavDocTest, DataPastFourGibibytesAreReadToTheEndOfTheFile)
{
    // 5 GiB + 8 is 5368709128 bytes. Its low 32 bits are 1073741832, the size written to the
    // header and quoted in the notice.
    constexpr std::uint64_t kBytes = (std::uint64_t(5) << 30) + 8;
    const std::string path = Write(
        "big.wav", MakeWav(2, 1000, 16, Int16Frames({11, -11}), -1, 16, "WAVE", std::int64_t(kBytes & 0xFFFFFFFFu)));
    {
        CFile file(path, CFile::modeReadWrite);
        // Stretches the file to its full length without writing the middle. The inner scope closes
        // it before the reader opens it.
        file.SetLength(44 + kBytes);
        const std::vector<std::uint8_t> last = Int16Frames({1234, -1234});
        // Places the last frame in the final 4 bytes, past the reach of a 32-bit offset, so
        // reading it back proves that positions are computed in 64 bits.
        file.Seek(std::int64_t(44 + kBytes - 4), CFile::begin);
        file.Write(last.data(), last.size());
    }
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    // 5368709128 / 4 = 1342177282 frames, which still fits an int.
    const int frames = int(kBytes / 4);
    EXPECT_EQ(doc->GetNumSamples(0), frames);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages[0].text.find("larger than its 32-bit size field can say (it gives 1073741832 bytes)"),
              std::string::npos)
        << host.messages[0].text;
    // Only frame 0 was written at the start; frame 1 lies in the unwritten stretch and reads as 0.
    EXPECT_EQ(Samples(*doc, 0, 0, 2), (std::vector<float>{11, 0}));
    EXPECT_EQ(Samples(*doc, 0, frames - 1, 1), std::vector<float>{1234});
    EXPECT_EQ(Samples(*doc, 1, frames - 1, 1), std::vector<float>{-1234});
}

TEST_F(WavDocTest, RefusesWhatItCannotRead)
{
    const std::vector<std::uint8_t> data(40, 1);
    struct cCase {
        const char* name;
        std::string bytes;
        std::string message;
    };
    // The chunk name is swapped for one of equal length, so all sizes stay right and the lack of a
    // data chunk is the only defect.
    std::string noData = MakeWav(1, 1000, 16, data);
    noData.replace(noData.find("data"), 4, "junk");
    std::string noFmt = MakeWav(1, 1000, 16, data);
    noFmt.replace(noFmt.find("fmt "), 4, "fmX ");
    // Each case departs from a readable file in one respect, so that its own check answers. After
    // the data, MakeWav takes the block alignment (-1 for the matching one), the size of the "fmt
    // " chunk, the form type and the size claimed for the data.
    const cCase cases[] = {
        {"short fmt", MakeWav(1, 1000, 16, data, -1, 14), "Waveform audio file 'FMT' chunk wrong size."},
        {"not WAVE", MakeWav(1, 1000, 16, data, -1, 16, "AVI "), "The input file is not a WAV waveform audio file."},
        {"not RIFF", std::string("RIFX") + MakeWav(1, 1000, 16, data).substr(4),
         "The input file is not a WAV waveform audio file."},
        {"too short", "RIFF", "Cannot read the selected audio WAV file."},
        {"no fmt", noFmt, "Waveform audio file has no 'FMT' chunk"},
        {"no data", noData, "Cannot find 'data' chunk in waveform audio file."},
        {"empty data", MakeWav(1, 1000, 16, {}), "The 'data' chunk of the waveform audio file contains no data."},
        {"block alignment 0", MakeWav(1, 1000, 16, data, 0),
         "The waveform audio file gives a block alignment of 0 bytes, which does not match 1 channel(s) of 16-bit "
         "samples (2 bytes): the file is damaged."},
        {"block alignment below the channels", MakeWav(2, 1000, 16, data, 2),
         "The waveform audio file gives a block alignment of 2 bytes, which does not match 2 channel(s) of 16-bit "
         "samples (4 bytes): the file is damaged."},
        {"block alignment above the channels", MakeWav(1, 1000, 16, data, 4),
         "The waveform audio file gives a block alignment of 4 bytes, which does not match 1 channel(s) of 16-bit "
         "samples (2 bytes): the file is damaged."},
        {"block alignment of 8-bit stereo", MakeWav(2, 1000, 8, data, 1),
         "The waveform audio file gives a block alignment of 1 bytes, which does not match 2 channel(s) of 8-bit "
         "samples (2 bytes): the file is damaged."},
        {"three channels", MakeWav(3, 1000, 16, data),
         "The waveform audio file has 3 channels; only mono and stereo files (1 or 2 channels) can be read."},
        {"no channels", MakeWav(0, 1000, 16, data, 2),
         "The waveform audio file has 0 channels; only mono and stereo files (1 or 2 channels) can be read."},
        {"rate 0", MakeWav(1, 0, 16, data), "The waveform audio file gives a sample rate of 0 samples per second."},
        {"24-bit", MakeWav(1, 1000, 24, std::vector<std::uint8_t>(30)),
         "Only 8-bit and 16-bit waveform audio files can be read; this file has 24 bits per sample."},
        {"data cut short", MakeWav(1, 1000, 16, data, -1, 16, "WAVE", 1000),
         "The 'data' chunk of the waveform audio file is cut short: 40 bytes found, 1000 expected."},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.messages.clear();
        // The document is opened directly, not through Open, because its state after the refusal
        // is inspected below.
        CWavDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(Write("bad.wav", c.bytes)));
        EXPECT_EQ(host.LastMessage(), c.message);
        EXPECT_FALSE(doc.GetDataFile().IsOpen());
        EXPECT_EQ(doc.GetNumTraces(), 0);   // nothing half-read is left in the document
        // A refusal is not an abort: that flag is for a user who cancels, as in
        // CancelInTheDetailsFailsTheOpen.
        EXPECT_FALSE(doc.IsOpenAborted());
    }
    EXPECT_FALSE(Open(dir.File("missing.wav")));
}

TEST_F(WavDocTest, ChunksBeforeTheFormatAndOddSizesAreWalked)
{
    // A "LIST" chunk of odd size (padded) before "fmt ".
    std::string wav = MakeWav(1, 2000, 16, Int16Frames({11, 12}));
    // The size field says 3, but the chunk occupies 8 + 3 + 1 bytes, as RIFF pads chunks to an
    // even length. A walk that ignored the pad byte would look for "fmt " one byte too early.
    const std::string list = std::string("LIST") + CLeBytes().put<std::uint32_t>(3).str() + "abc" + '\0';
    // Offset 12 is just behind "RIFF", the size and "WAVE". The RIFF size at offset 4 counts
    // everything after its own field, so it is rewritten as the new length minus 8.
    wav.insert(12, list);
    const std::uint32_t riffSize = std::uint32_t(wav.size() - 8);
    wav.replace(4, 4, CLeBytes().put(riffSize).str());
    auto doc = Open(Write("list.wav", wav));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Samples(*doc, 0, 0, 2), (std::vector<float>{11, 12}));
}

TEST_F(WavDocTest, ReadingBackReloadsTheFrameBuffer)
{
    // 100,001 frames of mono 16-bit: sample i holds i % 32,000.
    std::vector<std::int16_t> v(100001);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::int16_t(i % 32000);
    auto doc = Open(Write("long.wav", MakeWav(1, 10000, 16, Int16Frames(v))));
    ASSERT_TRUE(doc);
    // The order is end, start, middle, so the second read has to go backwards and cannot be served
    // from what the first one loaded. Expected values are 100000 % 32000 = 4000, then 0, 1, 2,
    // then 1000 and 1001.
    EXPECT_EQ(Samples(*doc, 0, 100000, 1)[0], float(100000 % 32000));
    EXPECT_EQ(Samples(*doc, 0, 0, 3), (std::vector<float>{0, 1, 2}));
    EXPECT_EQ(Samples(*doc, 0, 65000, 2), (std::vector<float>{float(65000 % 32000), float(65001 % 32000)}));
}

TEST_F(WavDocTest, CancelInTheDetailsFailsTheOpen)
{
    // An answer without settings stands for Cancel in the details dialog. One is queued for each
    // of the two opens.
    dialogs.detailsAnswers.push_back({true, std::nullopt});
    const std::string path = Write("c.wav", MakeWav(1, 1000, 16, Int16Frames({1})));
    EXPECT_FALSE(Open(path));
    // Open yields no document on failure, so the open is repeated on a local one to look at its
    // abort flag and data file.
    CWavDoc doc;
    dialogs.detailsAnswers.push_back({true, std::nullopt});
    EXPECT_FALSE(doc.OnOpenDocument(path));
    EXPECT_TRUE(doc.IsOpenAborted());
    EXPECT_FALSE(doc.GetDataFile().IsOpen());
    // Cancelling is the user's choice and not an error, so no message may appear.
    EXPECT_TRUE(host.messages.empty());
}

} // namespace
