#pragma once
// CWavDoc: RIFF waveform audio (".wav", file-type code 10), mono or stereo PCM. Each channel is one
// trace of the raw integer values: 8-bit samples (unsigned bytes) as byte - 128, every other size
// read as signed 16-bit. The file stays open; frames are read through a 32,768-byte window of the
// "data" chunk. The experimental gain is not applied.
#include <array>
#include <cstdint>

#include "app/FileTypes.h"
#include "formats/ReaderDoc.h"

class CWavDoc : public CReaderDoc {
public:
    CWavDoc() = default;
    ~CWavDoc() override = default;

    const char* GetRuntimeClassName() const override { return "CWavDoc"; }
    int GetFileType() const override { return kFileTypeWav; }
    bool OnOpenDocument(const std::string& path) override;
    void FillCacheBlock() override;

    int GetBitsPerSample() const { return m_BitsPerSample; }
    int GetSamplesPerSecond() const { return int(m_SamplesPerSecond); }
    int GetBlockAlign() const { return m_BlockAlign; }

    static constexpr int kFrameBufferBytes = 32768;
    static constexpr int kEmptyBuffer = 2147483647;

protected:
    std::unique_ptr<cFileDetails> MakeFileDetails() override;

private:
    // Checks the RIFF structure and the format; false after the message that says why.
    bool ReadStructure();
    // The values of frame i (one per channel), through the frame buffer.
    void ReadFrame(int i, float* values);

    std::array<std::uint8_t, kFrameBufferBytes> m_FrameBuffer{};
    int m_BufferStart = kEmptyBuffer;   // first frame held in the frame buffer
    int m_NumChannels = 0;
    std::uint32_t m_SamplesPerSecond = 0;
    int m_BlockAlign = 0;
    int m_BitsPerSample = 0;
    std::uint64_t m_DataOffset = 0;     // file position of the "data" chunk's bytes
    std::uint64_t m_DataSize = 0;       // bytes of the "data" chunk (past 4 GiB: from the file's length)
};
