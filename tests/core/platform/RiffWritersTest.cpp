// The RIFF writers: WAV and AVI files checked byte by byte, read back by independent programs
// (soxi, ffprobe, ffmpeg) where installed, and written completely or not at all.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "platform/AviWriter.h"
#include "platform/DibFrame.h"
#include "platform/File.h"
#include "platform/WavFile.h"
#include "support/ExternalTools.h"
#include "support/TempDir.h"

namespace {

std::uint32_t U32At(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | std::uint8_t(s[at + std::size_t(k)]);
    return v;
}
std::uint16_t U16At(const std::string& s, std::size_t at)
{
    return std::uint16_t(std::uint8_t(s[at]) | std::uint8_t(s[at + 1]) << 8);
}

// "key=value" lines of ffprobe's default writer.
std::map<std::string, std::string> KeyValues(const std::string& text)
{
    std::map<std::string, std::string> kv;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        if (const auto eq = line.find('='); eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
        pos = end + 1;
    }
    return kv;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// WAV

TEST(WavFile, SixteenBitStereoHeaderAndSamplesExact)
{
    TempDir dir;
    const std::string path = dir.File("s.wav");
    CWavWriter w(path, MakePcmFormat(2, 44100, 16));
    for (int i = 0; i < 3; ++i) {   // three frames, left then right
        w.WriteSample16(1000 * i);
        w.WriteSample16(-1 - i);
    }
    w.Commit();
    const std::string bytes = TempDir::ReadAll(path);
    // A 16-bit stereo file of n frames has data size 4n and chunk size 36 + 4n.
    const unsigned char expected[] = {
        'R', 'I', 'F', 'F', 48, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
        1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 12, 0, 0, 0,
        0, 0, 0xFF, 0xFF, 0xE8, 0x03, 0xFE, 0xFF, 0xD0, 0x07, 0xFD, 0xFF};
    ASSERT_EQ(bytes.size(), sizeof expected);
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, sizeof expected));
}

TEST(WavFile, HeaderWriterLeavesSizesForTheRecorder)
{
    CMemFile f;
    WriteWavHeader(f, MakePcmFormat(1, 8000, 8));
    const std::string h(f.Data().begin(), f.Data().end());
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(U32At(h, 4), 0u);
    EXPECT_EQ(U32At(h, 40), 0u);
    EXPECT_EQ(U16At(h, 22), 1);
    EXPECT_EQ(U32At(h, 24), 8000u);
    EXPECT_EQ(U32At(h, 28), 8000u);
    EXPECT_EQ(U16At(h, 32), 1);
    EXPECT_EQ(U16At(h, 34), 8);
    const std::uint8_t samples[5] = {1, 2, 3, 4, 5};
    f.Write(samples, 5);
    SetWavSizes(f, 5);
    const std::string done(f.Data().begin(), f.Data().end());
    EXPECT_EQ(U32At(done, 4), 41u);
    EXPECT_EQ(U32At(done, 40), 5u);
    EXPECT_EQ(f.GetPosition(), 49u);
}

TEST(WavFile, AnAbandonedWriterLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.File("old.wav");
    TempDir::WriteAll(path, "previous");
    {
        CWavWriter w(path, MakePcmFormat(1, 8000, 8));
        w.WriteSample8(128);
    }   // destroyed without Commit, as when an exception leaves the export
    EXPECT_EQ(TempDir::ReadAll(path), "previous");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"old.wav"});
}

TEST(WavFile, SoxiReadsRateChannelsAndSampleCount)
{
    SKM_REQUIRE_TOOL("soxi");
    TempDir dir;
    struct Case { int channels, rate, bits, frames; };
    for (const Case c : {Case{1, 11025, 8, 1001}, Case{2, 44100, 16, 4410}, Case{2, 22050, 8, 7}}) {
        const std::string path = dir.File("t.wav");
        CWavWriter w(path, MakePcmFormat(c.channels, c.rate, c.bits));
        for (int i = 0; i < c.frames * c.channels; ++i) c.bits == 8 ? w.WriteSample8(i & 0xFF) : w.WriteSample16(i);
        w.Commit();
        const std::string q = skmtest::Quote(path);
        EXPECT_EQ(std::stoi(skmtest::RunTool("soxi -r " + q).output), c.rate);
        EXPECT_EQ(std::stoi(skmtest::RunTool("soxi -c " + q).output), c.channels);
        EXPECT_EQ(std::stoi(skmtest::RunTool("soxi -s " + q).output), c.frames);
        EXPECT_EQ(std::stoi(skmtest::RunTool("soxi -b " + q).output), c.bits);
    }
}

// ---------------------------------------------------------------------------------------------------
// Device-independent frames

TEST(DibFrame, RowsArePaddedToFourBytesAndStoredBottomUp)
{
    EXPECT_EQ(DibRowBytes(7, 8), 8);
    EXPECT_EQ(DibRowBytes(8, 8), 8);
    EXPECT_EQ(DibRowBytes(7, 24), 24);
    EXPECT_EQ(DibRowBytes(3, 32), 12);
    EXPECT_EQ(DibImageSize(7, 5, 8), 40);
    EXPECT_EQ(DibColourCount(8), 256);
    EXPECT_EQ(DibColourCount(24), 0);

    // Two rows: red over blue; the stored first row is the bottom one.
    const std::uint32_t px[] = {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu};
    std::vector<std::uint8_t> out;
    ConvertToDib(px, 2, 2, 2, 24, out);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[0], 0xFF);   // blue, green, red of the bottom row's first pixel: blue
    EXPECT_EQ(out[2], 0x00);
    EXPECT_EQ(out[8], 0x00);   // top row: red
    EXPECT_EQ(out[10], 0xFF);
    ConvertToDib(px, 2, 2, 2, 8, out);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(DibHalftonePalette()[out[0]], 0x0000FFu);
    EXPECT_EQ(DibHalftonePalette()[out[4]], 0xFF0000u);
}

TEST(DibFrame, HalftoneIndexPicksTheNearestEntry)
{
    const auto& pal = DibHalftonePalette();
    ASSERT_EQ(pal.size(), 256u);
    for (std::uint32_t c : {0x000000u, 0xFFFFFFu, 0xFF0000u, 0x00FF00u, 0x336699u, 0x808080u, 0x0A0A0Au, 0xC0C0E0u, 0xFFC0C0u}) {
        const std::uint32_t got = pal[DibHalftoneIndex(c)];
        // No entry is nearer than the chosen one.
        auto dist = [c](std::uint32_t e) {
            int d = 0;
            for (int s = 0; s < 24; s += 8) {
                const int x = int(c >> s & 0xFF) - int(e >> s & 0xFF);
                d += x * x;
            }
            return d;
        };
        for (std::uint32_t e : pal) EXPECT_LE(dist(got), dist(e)) << std::hex << c;
    }
}

// ---------------------------------------------------------------------------------------------------
// AVI

namespace {

// Writes frames frames of a w x h picture: red top half, blue bottom half, a frame-numbered grey
// in the first pixel; sound of one byte per sample when rate > 0.
void WriteTestAvi(const std::string& path, int w, int h, int bpp, int frames, int rate, int fps = 10)
{
    CAviVideoFormat v;
    v.width = w;
    v.height = h;
    v.bitsPerPixel = bpp;
    v.framesPerSecond = fps;
    const WAVEFORMATEX a = MakePcmFormat(1, rate, 8);
    CAviWriter avi(path, v, rate > 0 ? &a : nullptr, rate > 0 ? rate / fps : 0);
    std::vector<std::uint32_t> px(std::size_t(w * h));
    std::vector<std::uint8_t> dib, sound(std::size_t(avi.GetAudioBytesPerFrame()));
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[std::size_t(y * w + x)] = y < h / 2 ? 0xFFFF0000u : 0xFF0000FFu;
        ConvertToDib(px.data(), w, h, w, bpp, dib);
        for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = std::uint8_t(i * 7 + std::size_t(f));
        ASSERT_TRUE(avi.WriteFrame(dib.data(), sound.data()));
    }
    EXPECT_EQ(avi.GetFrameCount(), frames);
    avi.Close();
}

} // namespace

TEST(AviWriter, HeadersCountsAndIndexAgreeWithTheChunks)
{
    TempDir dir;
    const std::string path = dir.File("v.avi");
    WriteTestAvi(path, 7, 5, 8, 3, 8000);
    const std::string b = TempDir::ReadAll(path);
    ASSERT_GE(b.size(), 12u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 4), "AVI ");
    EXPECT_EQ(b.substr(12, 4), "LIST");
    EXPECT_EQ(b.substr(20, 8), "hdrlavih");
    EXPECT_EQ(U32At(b, 32), 100000u);   // microseconds per frame at 10 fps
    EXPECT_EQ(U32At(b, 48), 3u);        // total frames
    EXPECT_EQ(U32At(b, 56), 2u);        // streams
    EXPECT_EQ(U32At(b, 64), 7u);
    EXPECT_EQ(U32At(b, 68), 5u);
    // Video stream header and format.
    const std::size_t vids = b.find("strh");
    ASSERT_NE(vids, std::string::npos);
    EXPECT_EQ(b.substr(vids + 8, 4), "vids");
    EXPECT_EQ(U32At(b, vids + 8 + 4 + 4 + 4 + 4 + 4), 1u);        // scale
    EXPECT_EQ(U32At(b, vids + 8 + 4 + 4 + 4 + 4 + 4 + 4), 10u);   // rate
    EXPECT_EQ(U32At(b, vids + 8 + 32), 3u);                       // length
    const std::size_t strf = b.find("strf", vids);
    EXPECT_EQ(U32At(b, strf + 4), 40u + 1024u);
    EXPECT_EQ(U16At(b, strf + 8 + 14), 8);                        // bits per pixel
    EXPECT_EQ(U32At(b, strf + 8 + 20), 40u);                      // image size: 8 x 5
    // Sound stream: 800 samples per frame.
    const std::size_t auds = b.find("strh", vids + 4);
    ASSERT_NE(auds, std::string::npos);
    EXPECT_EQ(b.substr(auds + 8, 4), "auds");
    EXPECT_EQ(U32At(b, auds + 8 + 24), 8000u);
    EXPECT_EQ(U32At(b, auds + 8 + 32), 2400u);
    // Chunks and index.
    const std::size_t movi = b.find("movi");
    const std::size_t idx = b.find("idx1");
    ASSERT_NE(idx, std::string::npos);
    ASSERT_EQ(U32At(b, idx + 4), 6u * 16u);
    for (int e = 0; e < 6; ++e) {
        const std::size_t at = idx + 8 + std::size_t(e) * 16;
        const std::string id = b.substr(at, 4);
        EXPECT_EQ(id, e % 2 ? "01wb" : "00db");
        const std::size_t chunk = movi + U32At(b, at + 8);
        EXPECT_EQ(b.substr(chunk, 4), id);
        EXPECT_EQ(U32At(b, chunk + 4), U32At(b, at + 12));
        EXPECT_EQ(U32At(b, chunk + 4), e % 2 ? 800u : 40u);
    }
}

TEST(AviWriter, FfprobeReadsFrameCountSizeAndSound)
{
    SKM_REQUIRE_TOOL("ffprobe");
    TempDir dir;
    struct Case { int w, h, bpp, frames, rate; };
    for (const Case c : {Case{64, 48, 8, 12, 0}, Case{33, 21, 24, 5, 11025}, Case{800, 460, 8, 60, 30 * 300}}) {
        const std::string path = dir.File("p.avi");
        WriteTestAvi(path, c.w, c.h, c.bpp, c.frames, c.rate, c.rate ? 30 : 10);
        const auto v = KeyValues(skmtest::RunTool("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                                  "stream=width,height,nb_read_frames -of default=nw=1 " +
                                                  skmtest::Quote(path)).output);
        EXPECT_EQ(v.count("width") ? v.at("width") : "", std::to_string(c.w));
        EXPECT_EQ(v.count("height") ? v.at("height") : "", std::to_string(c.h));
        EXPECT_EQ(v.count("nb_read_frames") ? v.at("nb_read_frames") : "", std::to_string(c.frames));
        if (c.rate) {
            const auto a = KeyValues(skmtest::RunTool("ffprobe -v error -select_streams a:0 -show_entries "
                                                      "stream=sample_rate,channels -of default=nw=1 " +
                                                      skmtest::Quote(path)).output);
            EXPECT_EQ(a.count("sample_rate") ? a.at("sample_rate") : "", std::to_string(c.rate));
            EXPECT_EQ(a.count("channels") ? a.at("channels") : "", "1");
        }
    }
}

TEST(AviWriter, FfmpegDecodesTheFrameTheRightWayUp)
{
    SKM_REQUIRE_TOOL("ffmpeg");
    TempDir dir;
    for (int bpp : {8, 24}) {
        const std::string path = dir.File("u.avi");
        WriteTestAvi(path, 4, 4, bpp, 1, 0);
        const auto r = skmtest::RunTool("ffmpeg -v error -i " + skmtest::Quote(path) +
                                        " -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
        ASSERT_EQ(r.output.size(), 48u) << bpp;
        EXPECT_EQ(std::uint8_t(r.output[0]), 0xFF) << "top-left pixel is red, bpp " << bpp;
        EXPECT_EQ(std::uint8_t(r.output[2]), 0x00);
        EXPECT_EQ(std::uint8_t(r.output[45]), 0x00) << "bottom-right pixel is blue, bpp " << bpp;
        EXPECT_EQ(std::uint8_t(r.output[47]), 0xFF);
    }
}

TEST(AviWriter, NoFramesStillMakesAFileWithItsStreams)
{
    TempDir dir;
    const std::string path = dir.File("empty.avi");
    WriteTestAvi(path, 16, 8, 8, 0, 8000);
    const std::string b = TempDir::ReadAll(path);
    EXPECT_EQ(U32At(b, 4), b.size() - 8);
    EXPECT_EQ(U32At(b, 48), 0u);
    EXPECT_NE(b.find("vids"), std::string::npos);
    EXPECT_NE(b.find("auds"), std::string::npos);
    EXPECT_EQ(U32At(b, b.find("idx1") + 4), 0u);
}

TEST(AviWriter, NothingAppearsUntilCloseAndBadFormatsAreRefused)
{
    TempDir dir;
    const std::string path = dir.File("half.avi");
    {
        CAviVideoFormat v;
        v.width = 8;
        v.height = 8;
        CAviWriter avi(path, v);
        std::vector<std::uint8_t> px(std::size_t(avi.GetImageSize()), 3);
        ASSERT_TRUE(avi.WriteFrame(px.data()));
        EXPECT_FALSE(std::filesystem::exists(path));
    }   // destroyed without Close
    EXPECT_TRUE(dir.Entries().empty());

    CAviVideoFormat bad;
    bad.width = 8;
    bad.height = 0;
    EXPECT_THROW(CAviWriter(path, bad), std::invalid_argument);
    bad.height = 8;
    bad.bitsPerPixel = 16;
    EXPECT_THROW(CAviWriter(path, bad), std::invalid_argument);
    bad.bitsPerPixel = 8;
    bad.framesPerSecond = 0;
    EXPECT_THROW(CAviWriter(path, bad), std::invalid_argument);
    EXPECT_TRUE(dir.Entries().empty());
}
