/*
 * The constructor checks the format, creates the file and writes headers whose counts are still
 * zero. WriteFrame then appends the picture and sound chunks, and WriteChunk notes each one in
 * m_Index. Close writes that index, patches the counts and sizes at the positions WriteHeaders
 * remembered, and commits. A writer destroyed before Close leaves the target untouched.
 */
#include "platform/AviWriter.h"

#include <algorithm>
#include <stdexcept>

#include "platform/DibFrame.h"
#include "platform/File.h"
#include "platform/AtomicWriter.h"

namespace {

constexpr std::uint32_t kAvifHasIndex = 0x10;
constexpr std::uint32_t kAvifIsInterleaved = 0x100;
constexpr std::uint32_t kAviifKeyFrame = 0x10;
constexpr std::uint32_t kBiRgb = 0;

// Rounds up to an even size, since RIFF chunks start on even positions: 5 gives 6, and 6 stays 6.
std::uint32_t AviPadded(std::uint64_t n) { return std::uint32_t(n + (n & 1u)); }

} // namespace

CAviWriter::CAviWriter(const std::string& path, const CAviVideoFormat& video, const WAVEFORMATEX* audio,
                       int samplesPerFrame)
    : m_Video(video)
{
    if (video.width <= 0 || video.height <= 0 || video.framesPerSecond <= 0)
        throw std::invalid_argument("A video needs a frame size and a frame rate above zero.");
    if (video.bitsPerPixel != 8 && video.bitsPerPixel != 24 && video.bitsPerPixel != 32)
        throw std::invalid_argument("Video frames are written with 8, 24 or 32 bits per pixel.");
    m_ImageSize = DibImageSize(video.width, video.height, video.bitsPerPixel);
    // The 1024 bytes are set aside on top of the frame itself; WriteFrame makes the exact check
    // against the position reached.
    if (m_ImageSize + 1024 > std::int64_t(kRiffMaxFileSize))
        throw std::invalid_argument("The video frame is too large for an AVI file.");
    if (video.bitsPerPixel == 8 && m_Video.colourTable.empty()) m_Video.colourTable = DibHalftonePalette();
    // The table gets exactly 256 entries at 8 bits, short ones being filled with black, and none
    // at 24 or 32 bits. WriteHeaders derives its sizes from this length.
    m_Video.colourTable.resize(std::size_t(DibColourCount(video.bitsPerPixel)), 0);
    if (audio && audio->nChannels > 0) {
        if (audio->wBitsPerSample != 8 && audio->wBitsPerSample != 16)
            throw std::invalid_argument("The sound of a video is written with 8 or 16 bits per sample.");
        // The product is formed in 64 bits here, so the int multiplication for
        // m_AudioBytesPerFrame below can't overflow.
        if (samplesPerFrame < 0 || std::int64_t(samplesPerFrame) * audio->nBlockAlign > (1 << 28))
            throw std::invalid_argument("Too much sound per video frame.");
        m_HasAudio = true;
        m_Audio = *audio;
        m_SamplesPerFrame = samplesPerFrame;
        m_AudioBytesPerFrame = samplesPerFrame * audio->nBlockAlign;
        // 8-bit PCM is unsigned with its midpoint at 0x80, whereas 16-bit PCM is signed and silent
        // at 0.
        m_Silence.assign(std::size_t(m_AudioBytesPerFrame), audio->wBitsPerSample == 8 ? 0x80 : 0);
    }
    // The file is created only after all checks have passed, so a refused format leaves no
    // temporary behind.
    m_File = std::make_unique<CAtomicWriter>(path);
    WriteHeaders();
}

// Defined here because the header only declares CAtomicWriter, and unique_ptr needs the complete
// type to destroy it. Without a Close before, that destruction aborts the file.
CAviWriter::~CAviWriter() = default;

void CAviWriter::WriteHeaders()
{
    CAtomicWriter& f = *m_File;
    const int colours = int(m_Video.colourTable.size());
    // List sizes are worked out before anything is written, so a field added below must be counted
    // here too. Each leading 4 is the list's type code and each 8 a chunk's code and size. With
    // 256 colours strfVideo is 1064, strlVideo 4 + 64 + 1072 = 1140 and hdrl 4 + 64 + 1148 = 1216;
    // sound adds 8 + 94, giving 1318.
    const std::uint32_t strfVideo = 40 + 4 * std::uint32_t(colours);
    const std::uint32_t strlVideo = 4 + (8 + 56) + (8 + strfVideo);
    const std::uint32_t strlAudio = 4 + (8 + 56) + (8 + 18);
    const std::uint32_t hdrl = 4 + (8 + 56) + (8 + strlVideo) + (m_HasAudio ? 8 + strlAudio : 0);

    f.WriteFourCC("RIFF");
    // The position is kept and a zero written in its place; Close patches the real value. The
    // other saved positions work the same way.
    m_RiffSizePos = f.Position();
    f.WriteU32(0);
    f.WriteFourCC("AVI ");

    f.WriteFourCC("LIST");
    f.WriteU32(hdrl);
    f.WriteFourCC("hdrl");
    // Main header.
    f.WriteFourCC("avih");
    f.WriteU32(56);
    // Whole microseconds: 25 frames per second give 40000, 30 give 33333. The stream header's rate
    // over scale below holds the exact figure.
    f.WriteU32(std::uint32_t(1000000 / m_Video.framesPerSecond));   // microseconds per frame
    m_MaxBytesPos = f.Position();
    f.WriteU32(0);                                                   // max bytes per second
    f.WriteU32(0);                                                   // padding granularity
    f.WriteU32(kAvifHasIndex | (m_HasAudio ? kAvifIsInterleaved : 0));
    m_TotalFramesPos = f.Position();
    f.WriteU32(0);                                                   // total frames
    f.WriteU32(0);                                                   // initial frames
    f.WriteU32(m_HasAudio ? 2 : 1);                                  // streams
    f.WriteU32(std::uint32_t(m_ImageSize) + 8);                      // suggested buffer size
    f.WriteU32(std::uint32_t(m_Video.width));
    f.WriteU32(std::uint32_t(m_Video.height));
    f.WriteZeros(16);

    // Video stream.
    f.WriteFourCC("LIST");
    f.WriteU32(strlVideo);
    f.WriteFourCC("strl");
    f.WriteFourCC("strh");
    f.WriteU32(56);
    f.WriteFourCC("vids");
    f.WriteU32(0);                                 // handler
    f.WriteU32(0);                                 // flags
    f.WriteU16(0);                                 // priority
    f.WriteU16(0);                                 // language
    f.WriteU32(0);                                 // initial frames
    f.WriteU32(1);                                 // scale
    f.WriteU32(std::uint32_t(m_Video.framesPerSecond));   // rate
    f.WriteU32(0);                                 // start
    m_VideoLengthPos = f.Position();
    f.WriteU32(0);                                 // length in frames
    f.WriteU32(std::uint32_t(m_ImageSize));        // suggested buffer size
    f.WriteU32(0xFFFFFFFFu);                       // quality: the default
    f.WriteU32(0);                                 // sample size: frames vary
    f.WriteI16(0);                                 // frame rectangle
    f.WriteI16(0);
    f.WriteI16(std::int16_t(m_Video.width));
    f.WriteI16(std::int16_t(m_Video.height));
    f.WriteFourCC("strf");
    f.WriteU32(strfVideo);
    f.WriteU32(40);                                // BITMAPINFOHEADER
    f.WriteI32(m_Video.width);
    f.WriteI32(m_Video.height);                    // positive: bottom-up rows
    f.WriteU16(1);
    f.WriteU16(std::uint16_t(m_Video.bitsPerPixel));
    f.WriteU32(kBiRgb);
    f.WriteU32(std::uint32_t(m_ImageSize));
    f.WriteI32(0);
    f.WriteI32(0);
    f.WriteU32(std::uint32_t(colours));
    f.WriteU32(0);
    for (std::uint32_t c : m_Video.colourTable) f.WriteU32(c & 0x00FFFFFFu);   // RGBQUAD: blue, green, red, 0

    if (m_HasAudio) {
        f.WriteFourCC("LIST");
        f.WriteU32(strlAudio);
        f.WriteFourCC("strl");
        f.WriteFourCC("strh");
        f.WriteU32(56);
        f.WriteFourCC("auds");
        f.WriteU32(0);
        f.WriteU32(0);
        f.WriteU16(0);
        f.WriteU16(0);
        f.WriteU32(0);
        f.WriteU32(1);                                         // scale
        f.WriteU32(m_Audio.nSamplesPerSec);                     // rate
        f.WriteU32(0);
        m_AudioLengthPos = f.Position();
        f.WriteU32(0);                                         // length in samples
        f.WriteU32(0);                                         // suggested buffer size
        f.WriteU32(0xFFFFFFFFu);
        // One sample here is a whole block of all channels, the unit in which Close states the
        // stream's length.
        f.WriteU32(m_Audio.nBlockAlign);                        // sample size
        f.WriteZeros(8);
        f.WriteFourCC("strf");
        f.WriteU32(18);
        f.WriteU16(WAVE_FORMAT_PCM);
        f.WriteU16(m_Audio.nChannels);
        f.WriteU32(m_Audio.nSamplesPerSec);
        f.WriteU32(m_Audio.nAvgBytesPerSec);
        f.WriteU16(m_Audio.nBlockAlign);
        f.WriteU16(m_Audio.wBitsPerSample);
        f.WriteU16(0);
    }

    f.WriteFourCC("LIST");
    m_MoviSizePos = f.Position();
    f.WriteU32(0);
    // Taken before the type code, so that the list size counted from here includes those 4 bytes
    // and the first chunk's index offset is 4.
    m_MoviStart = f.Position();
    f.WriteFourCC("movi");
}

void CAviWriter::WriteChunk(const char* id, const std::uint8_t* data, std::uint32_t size)
{
    // The offset must be taken before the chunk header is written, because it points at the
    // chunk's code.
    SIndexEntry e{{id[0], id[1], id[2], id[3]}, std::uint32_t(m_File->Position() - m_MoviStart), size};
    m_File->WriteFourCC(id);
    m_File->WriteU32(size);
    m_File->Write(data, size);
    // The padding byte is counted neither in the chunk's size nor in the index: 5 data bytes take
    // 8 + 6 = 14 in the file.
    if (size & 1u) m_File->WriteU8(0);
    m_Index.push_back(e);
}

bool CAviWriter::WriteFrame(const std::uint8_t* pixels, const std::uint8_t* audio)
{
    // Room for this frame, its sound, the whole index and its header within a RIFF file.
    const std::uint64_t chunks = m_HasAudio ? 2 : 1;
    // Everything is reckoned before the first byte goes out, so a refused frame leaves a file that
    // Close can still finish. A silent 320 x 240 video at 8 bits needs 8 + 76800 bytes per frame;
    // for its third frame the index is put at 8 + 16 x 3 = 56.
    const std::uint64_t need = 8 + AviPadded(std::uint64_t(m_ImageSize)) +
                               (m_HasAudio ? 8 + AviPadded(std::uint64_t(m_AudioBytesPerFrame)) : 0);
    const std::uint64_t indexBytes = 8 + 16 * (m_Index.size() + chunks);
    if (m_File->Position() + need + indexBytes > kRiffMaxFileSize) return false;
    WriteChunk("00db", pixels, std::uint32_t(m_ImageSize));
    if (m_HasAudio) WriteChunk("01wb", audio ? audio : m_Silence.data(), std::uint32_t(m_AudioBytesPerFrame));
    ++m_Frames;
    return true;
}

void CAviWriter::Close()
{
    CAtomicWriter& f = *m_File;
    // Marks the end of the frame list before the index is added, as the index lies outside that
    // list.
    const std::uint64_t moviEnd = f.Position();
    f.WriteFourCC("idx1");
    f.WriteU32(std::uint32_t(16 * m_Index.size()));
    for (const SIndexEntry& e : m_Index) {
        f.Write(e.id, 4);
        f.WriteU32(kAviifKeyFrame);
        f.WriteU32(e.offset);
        f.WriteU32(e.size);
    }
    // A RIFF size leaves out the 8 bytes of its own code and size field.
    f.PatchU32(m_RiffSizePos, std::uint32_t(f.Position() - 8));
    f.PatchU32(m_MoviSizePos, std::uint32_t(moviEnd - m_MoviStart));
    f.PatchU32(m_TotalFramesPos, std::uint32_t(m_Frames));
    f.PatchU32(m_VideoLengthPos, std::uint32_t(m_Frames));
    // The sound bytes are 0 without a sound stream. For 76800-byte frames at 25 per second this
    // gives 1,920,000; larger products are capped to fit the field.
    const std::uint64_t perSecond = (std::uint64_t(m_ImageSize) + std::uint64_t(m_AudioBytesPerFrame)) *
                                    std::uint64_t(m_Video.framesPerSecond);
    f.PatchU32(m_MaxBytesPos, std::uint32_t(std::min<std::uint64_t>(perSecond, 0xFFFFFFFFu)));
    // Counts sample frames, not bytes: 100 video frames with 1764 each give 176,400.
    if (m_HasAudio) f.PatchU32(m_AudioLengthPos, std::uint32_t(std::uint64_t(m_Frames) * std::uint64_t(m_SamplesPerFrame)));
    // The patches must come first, since Commit closes the temporary and puts it in place.
    f.Commit();
}
