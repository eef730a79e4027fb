#pragma once
// WAV (RIFF "WAVE") files of PCM sound: the format record, the 44-byte header, and a writer that
// produces a complete file or none.
#include <cstdint>
#include <memory>
#include <string>

class CFile;
class CAtomicWriter;

// The PCM format record of a sound stream (the fields of the classic WAVEFORMATEX, little-endian
// on disk: 16 bytes, 18 with cbSize).
struct WAVEFORMATEX {
    std::uint16_t wFormatTag = 1;   // 1: PCM
    std::uint16_t nChannels = 1;
    std::uint32_t nSamplesPerSec = 0;
    std::uint32_t nAvgBytesPerSec = 0;
    std::uint16_t nBlockAlign = 0;
    std::uint16_t wBitsPerSample = 8;
    std::uint16_t cbSize = 0;
};
constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// PCM with block align = channels x bits / 8 and byte rate = block align x rate.
WAVEFORMATEX MakePcmFormat(int channels, int samplesPerSec, int bitsPerSample);

// Writes the 44-byte header from the start of an open file: "RIFF", chunk size 0, "WAVE", "fmt "
// of 16 bytes (audio format 1 and the format's channels, rate, byte rate, block align and bits),
// "data", data size 0. The writer of the samples fills the two sizes in afterwards
// (SetWavSizes). The file is left positioned after the header.
void WriteWavHeader(CFile& file, const WAVEFORMATEX& format);
// Sets the chunk size (36 + data bytes) and the data size of a file that starts with that header.
void SetWavSizes(CFile& file, std::uint32_t dataBytes);

// CWavWriter: a WAV file written as one piece: the header, then sample frames as raw bytes
// (8-bit unsigned or 16-bit signed little-endian, channels interleaved), then Commit(), which sets
// the sizes and puts the file in place. A writer destroyed without Commit() leaves nothing behind.
class CWavWriter {
public:
    // Opens the replacement of path and writes the header; throws CFileException.
    CWavWriter(const std::string& path, const WAVEFORMATEX& format);
    ~CWavWriter();

    void WriteBytes(const void* data, std::size_t count);
    void WriteSample8(int v) { const std::uint8_t b = std::uint8_t(v); WriteBytes(&b, 1); }
    void WriteSample16(int v);
    // Bytes of samples written so far.
    std::uint64_t GetDataBytes() const { return m_DataBytes; }
    // Throws CFileException; also when the data would not fit the format's 32-bit sizes.
    void Commit();

private:
    std::unique_ptr<CAtomicWriter> m_File;
    WAVEFORMATEX m_Format;
    std::uint64_t m_DataBytes = 0;
};
