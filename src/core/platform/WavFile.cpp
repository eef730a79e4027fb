/*
 * Builds the 44-byte PCM header byte by byte and offers two ways to complete it, since the sizes
 * are known only after the samples. With a plain CFile the caller writes the header, then the
 * samples, then calls SetWavSizes. CWavWriter counts the bytes itself and patches both sizes in
 * Commit, its last call.
 */
#include "platform/WavFile.h"

#include <cstring>

#include "platform/File.h"
#include "platform/AtomicWriter.h"

namespace {

void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v)
{
    // Lowest byte first whatever the machine's own order: 44100 (0xAC44) becomes 44 AC 00 00.
    for (int k = 0; k < 4; ++k) p[k] = std::uint8_t(v >> (8 * k));
}

// The 44 header bytes with the given data size.
void BuildWavHeader(std::uint8_t* h, const WAVEFORMATEX& f, std::uint32_t chunkSize, std::uint32_t dataBytes)
{
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, chunkSize);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, WAVE_FORMAT_PCM);
    PutU16(h + 22, f.nChannels);
    PutU32(h + 24, f.nSamplesPerSec);
    PutU32(h + 28, f.nAvgBytesPerSec);
    PutU16(h + 32, f.nBlockAlign);
    PutU16(h + 34, f.wBitsPerSample);
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, dataBytes);
}

} // namespace

WAVEFORMATEX MakePcmFormat(int channels, int samplesPerSec, int bitsPerSample)
{
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = std::uint16_t(channels);
    f.nSamplesPerSec = std::uint32_t(samplesPerSec);
    f.wBitsPerSample = std::uint16_t(bitsPerSample);
    f.nBlockAlign = std::uint16_t(channels * bitsPerSample / 8);
    // Needs the block align set just above: 2 channels of 16 bits give 4 bytes a frame, at 44100
    // Hz 176400 bytes a second.
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    f.cbSize = 0;
    return f;
}

void WriteWavHeader(CFile& file, const WAVEFORMATEX& format)
{
    std::uint8_t h[44];
    BuildWavHeader(h, format, 0, 0);
    file.SeekToBegin();
    file.Write(h, sizeof h);
}

void SetWavSizes(CFile& file, std::uint32_t dataBytes)
{
    // The position is put back at the end, so the caller can go on writing where it was.
    const std::uint64_t end = file.GetPosition();
    std::uint8_t b[4];
    PutU32(b, 36 + dataBytes);
    file.Seek(4, CFile::begin);
    file.Write(b, 4);
    PutU32(b, dataBytes);
    file.Seek(40, CFile::begin);
    file.Write(b, 4);
    file.Seek(std::int64_t(end), CFile::begin);
}

CWavWriter::CWavWriter(const std::string& path, const WAVEFORMATEX& format)
    : m_File(std::make_unique<CAtomicWriter>(path)), m_Format(format)
{
    std::uint8_t h[44];
    BuildWavHeader(h, format, 0, 0);
    m_File->Write(h, sizeof h);
}

// Defined here because unique_ptr needs the complete CAtomicWriter, which the header only
// declares.
CWavWriter::~CWavWriter() = default;

void CWavWriter::WriteBytes(const void* data, std::size_t count)
{
    m_File->Write(data, count);
    m_DataBytes += count;
}

void CWavWriter::WriteSample16(int v)
{
    // Keeps the low 16 bits in two's complement: -2 is stored as FE FF.
    const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(unsigned(v) >> 8)};
    WriteBytes(b, 2);
}

void CWavWriter::Commit()
{
    // The RIFF size (36 + data, plus a pad byte for odd data) must fit in 32 bits.
    const std::uint64_t pad = m_DataBytes & 1u;
    if (36 + m_DataBytes + pad > kRiffMaxFileSize - 8)
        throw CFileException(CFileException::diskFull, m_File->GetTargetPath(),
                             "The sound is too long for a WAV file (at most 4 GB of samples).");
    // Written past WriteBytes, so the pad is not counted as data: 5 sample bytes give data size 5,
    // RIFF size 42 and a file of 50 bytes.
    if (pad) m_File->WriteU8(0);   // chunks are padded to an even length
    m_File->PatchU32(4, std::uint32_t(36 + m_DataBytes + pad));
    m_File->PatchU32(40, std::uint32_t(m_DataBytes));
    m_File->Commit();
}
