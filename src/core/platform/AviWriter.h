#pragma once
// CAviWriter: a RIFF AVI file of uncompressed frames, with an optional PCM sound stream. Frames
// are device-independent bitmaps (DibFrame.h) written as "00db" chunks; each frame's sound follows
// it as a "01wb" chunk; an "idx1" index closes the file. The headers are those of a plain AVI 1.0
// file: "avih" (microseconds per frame, total frames, streams, size), one "strl" per stream with
// its "strh" ("vids" with handler 0, scale 1, rate = frame rate, frame rectangle; "auds" with scale
// 1, rate = sample rate, sample size = block align) and "strf" (BITMAPINFOHEADER with its colour
// table; the 18-byte WAVEFORMATEX).
//
// The file is written completely or not at all: nothing appears at the path until Close().
// Counts that only the end knows (frames, sound samples, sizes) are set then.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/WavFile.h"

class CAtomicWriter;

struct CAviVideoFormat {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 8;         // 8 (with a colour table), 24 or 32
    int framesPerSecond = 25;
    // Entries 0x00RRGGBB for 8 bits per pixel; empty: the halftone palette (DibFrame.h).
    std::vector<std::uint32_t> colourTable;
};

class CAviWriter {
public:
    // Creates the replacement of path and writes the headers. audio null: no sound stream;
    // otherwise 8- or 16-bit PCM with samplesPerFrame sample frames of sound per video frame.
    // Throws CFileException (file errors) or std::invalid_argument (a format it cannot write).
    CAviWriter(const std::string& path, const CAviVideoFormat& video, const WAVEFORMATEX* audio = nullptr,
               int samplesPerFrame = 0);
    ~CAviWriter();

    // Appends one frame: pixels holds GetImageSize() bytes of DIB rows; audio holds
    // GetAudioBytesPerFrame() bytes (null writes silence) and is ignored without a sound stream.
    // False, with nothing written, when the frame would take the file past the 4 GB of a RIFF
    // file; file errors throw CFileException.
    bool WriteFrame(const std::uint8_t* pixels, const std::uint8_t* audio = nullptr);

    int GetFrameCount() const { return m_Frames; }
    std::int64_t GetImageSize() const { return m_ImageSize; }
    int GetAudioBytesPerFrame() const { return m_AudioBytesPerFrame; }
    bool HasAudio() const { return m_HasAudio; }

    // Completes the file (counts, sizes, index) and puts it in place; throws CFileException.
    void Close();

private:
    struct SIndexEntry {
        char id[4];
        std::uint32_t offset;
        std::uint32_t size;
    };
    void WriteHeaders();
    void WriteChunk(const char* id, const std::uint8_t* data, std::uint32_t size);

    std::unique_ptr<CAtomicWriter> m_File;
    CAviVideoFormat m_Video;
    WAVEFORMATEX m_Audio;
    bool m_HasAudio = false;
    int m_SamplesPerFrame = 0;
    int m_AudioBytesPerFrame = 0;
    std::int64_t m_ImageSize = 0;
    int m_Frames = 0;
    std::vector<SIndexEntry> m_Index;
    std::vector<std::uint8_t> m_Silence;
    // Positions of the fields set at the end.
    std::uint64_t m_RiffSizePos = 0, m_TotalFramesPos = 0, m_VideoLengthPos = 0, m_AudioLengthPos = 0;
    std::uint64_t m_MaxBytesPos = 0, m_MoviSizePos = 0, m_MoviStart = 0;
};
