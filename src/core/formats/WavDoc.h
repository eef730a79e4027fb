#pragma once
// CWavDoc: RIFF waveform audio (".wav", file-type code 10), mono or stereo PCM. Each channel is one
// trace of the raw integer values: 8-bit samples (unsigned bytes) as byte - 128, every other size
// read as signed 16-bit. The file stays open; a refill reads the block's frames of the "data" chunk
// in one read. The experimental gain is not applied.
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

protected:
    std::unique_ptr<cFileDetails> MakeFileDetails() override;

private:
    // Checks the RIFF structure and the format; false after the message that says why.
    bool ReadStructure();
    int m_NumChannels = 0;
    std::uint32_t m_SamplesPerSecond = 0;
    int m_BlockAlign = 0;
    int m_BitsPerSample = 0;
    std::uint64_t m_DataOffset = 0;     // file position of the "data" chunk's bytes
    std::uint64_t m_DataSize = 0;       // bytes of the "data" chunk (past 4 GiB: from the file's length)
};
