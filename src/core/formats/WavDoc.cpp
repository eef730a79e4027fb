#include "formats/WavDoc.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/Globals.h"
#include "formats/FormatBytes.h"
#include "platform/Host.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// One chunk header of a RIFF file: id and size, and where its data begin.
struct cChunk {
    char id[4] = {};
    std::uint32_t size = 0;
    std::uint64_t dataPos = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Opening

bool CWavDoc::ReadStructure()
{
    CFile& file = GetDataFile();
    const auto fail = [this](const char* text) {
        Host().MessageBox(text, MB_ICONWARNING);
        return false;
    };
    std::uint64_t fileLength = 0;
    try {
        fileLength = file.GetLength();
    } catch (const CFileException&) {
        return fail("Cannot read the selected audio WAV file.");
    }
    // Reads one chunk header at pos; false at the end of the file.
    const auto readChunk = [&](std::uint64_t pos, cChunk& c) {
        std::uint8_t h[8];
        if (pos + 8 > fileLength || ReadDataAt(pos, h, 8) != 8) return false;
        std::memcpy(c.id, h, 4);
        c.size = U32(h + 4);
        c.dataPos = pos + 8;
        return true;
    };
    // Looks for a chunk with id from pos to end inside the RIFF chunk (sizes are padded to even).
    const auto findChunk = [&](std::uint64_t pos, std::uint64_t end, const char* id, cChunk& c) {
        while (pos + 8 <= end && readChunk(pos, c)) {
            if (std::memcmp(c.id, id, 4) == 0) return true;
            pos = c.dataPos + c.size + (c.size & 1u);
        }
        return false;
    };

    cChunk riff;
    std::uint8_t form[4];
    if (!readChunk(0, riff) || ReadDataAt(8, form, 4) != 4) return fail("Cannot read the selected audio WAV file.");
    if (std::memcmp(riff.id, "RIFF", 4) != 0 || std::memcmp(form, "WAVE", 4) != 0)
        return fail("The input file is not a WAV waveform audio file.");
    // The sub-chunks lie inside the RIFF chunk, and inside the file whatever its size says. A file of
    // 4 GiB or more is beyond what the 32-bit sizes can say: its length bounds the chunks then.
    constexpr std::uint64_t k4GiB = std::uint64_t(1) << 32;
    const std::uint64_t riffEnd =
        fileLength >= k4GiB ? fileLength : std::min<std::uint64_t>(riff.dataPos + riff.size, fileLength);

    cChunk fmt;
    if (!findChunk(12, riffEnd, "fmt ", fmt)) return fail("Waveform audio file has no 'FMT' chunk");
    if (fmt.size < 16) return fail("Waveform audio file 'FMT' chunk wrong size.");
    std::uint8_t f[16];
    if (fmt.dataPos + 16 > fileLength || ReadDataAt(fmt.dataPos, f, 16) != 16)
        return fail("Failed to read the waveform audio file 'FMT' chunk.");
    m_NumChannels = U16(f + 2);
    m_SamplesPerSecond = U32(f + 4);
    m_BlockAlign = U16(f + 12);
    m_BitsPerSample = U16(f + 14);

    cChunk data;
    if (!findChunk(fmt.dataPos + fmt.size + (fmt.size & 1u), riffEnd, "data", data))
        return fail("Cannot find 'data' chunk in waveform audio file.");
    if (data.size == 0) return fail("The 'data' chunk of the waveform audio file contains no data.");

    // Values the frame reads rely on.
    if (m_NumChannels < 1 || m_NumChannels > 2) {
        MessageBoxF(MB_ICONWARNING,
                    "The waveform audio file has %d channels; only mono and stereo files (1 or 2 channels) can be read.",
                    m_NumChannels);
        return false;
    }
    if (m_BitsPerSample != 8 && m_BitsPerSample != 16) {
        MessageBoxF(MB_ICONWARNING,
                    "Only 8-bit and 16-bit waveform audio files can be read; this file has %d bits per sample.",
                    m_BitsPerSample);
        return false;
    }
    const int sampleBytes = m_BitsPerSample == 8 ? 1 : 2;
    // A frame of PCM samples is exactly one sample of each channel; any other alignment is damage
    // (read anyway, it would show every other sample or parts of two).
    if (m_BlockAlign != m_NumChannels * sampleBytes) {
        MessageBoxF(MB_ICONWARNING,
                    "The waveform audio file gives a block alignment of %d bytes, which does not match %d channel(s) of "
                    "%d-bit samples (%d bytes): the file is damaged.",
                    m_BlockAlign, m_NumChannels, sampleBytes * 8, m_NumChannels * sampleBytes);
        return false;
    }
    if (m_SamplesPerSecond == 0) return fail("The waveform audio file gives a sample rate of 0 samples per second.");
    const std::uint64_t available = fileLength - std::min(fileLength, data.dataPos);
    std::uint64_t dataSize = data.size;
    if (available >= dataSize + k4GiB) {
        // The size field wrapped: the data of a recording of 4 GiB or more end with the file.
        dataSize += (available - dataSize) / k4GiB * k4GiB;
        MessageBoxF(MB_ICONINFORMATION,
                    "The 'data' chunk of the waveform audio file is larger than its 32-bit size field can say (it "
                    "gives %llu bytes): the %llu bytes to the end of the file are read.",
                    static_cast<unsigned long long>(data.size), static_cast<unsigned long long>(dataSize));
    }
    if (available < dataSize) {
        MessageBoxF(MB_ICONWARNING,
                    "The 'data' chunk of the waveform audio file is cut short: %llu bytes found, %llu expected.",
                    static_cast<unsigned long long>(available), static_cast<unsigned long long>(data.size));
        return false;
    }
    m_DataOffset = data.dataPos;
    m_DataSize = dataSize;
    return true;
}

bool CWavDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    if (!OpenDataFile(path)) {
        Host().MessageBox("Cannot open the selected waveform audio WAV file.", MB_ICONWARNING);
        return FailOpen();
    }
    if (!ReadStructure()) return FailOpen();

    SetFrameSize(m_BlockAlign);
    SetDataStartOffset(int(std::min<std::uint64_t>(m_DataOffset, 2147483647u)));
    SetNumTraces(m_NumChannels);
    SetSampleInterval(1000.0 / double(m_SamplesPerSecond));
    SetNumSamples(std::int64_t(m_DataSize / std::uint64_t(m_BlockAlign)));

    if (!RunDetailsUnlessQuiet()) return FailOpen();

    const double hi = m_BitsPerSample == 8 ? 127.0 : 32767.0, lo = m_BitsPerSample == 8 ? -128.0 : -32768.0;
    for (int t = 0; t < m_NumChannels; ++t) {
        SetTraceFlag(t, 1);
        SetTraceMax(t, hi);
        SetTraceMin(t, lo);
    }
    if (m_NumChannels == 2) {
        SetTraceInfo(0, "left");
        SetTraceInfo(1, "right");
    }
    ReadHeaderIfWanted();
    ApplyTemplateIfWanted();

    StartCache();
    SetModifiedFlag(false);
    return EndOpen();
}

std::unique_ptr<cFileDetails> CWavDoc::MakeFileDetails()
{
    auto d = std::make_unique<cWavDetails>();
    FillFileDetails(*d);
    d->m_Template = "Waveform Audio";
    d->m_BitsPerSample = m_BitsPerSample;
    d->m_SamplesPerSecond = int(std::min<std::uint32_t>(m_SamplesPerSecond, 2147483647u));
    return d;
}

// ---------------------------------------------------------------------------------------------------
// Refill

void CWavDoc::FillCacheBlock()
{
    cBlockRange range;
    // Every frame of the block lies inside the "data" chunk; a short read gives 0s.
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    const std::size_t align = std::size_t(m_BlockAlign);
    const std::uint8_t* frames = ReadBlockFrames(m_DataOffset, align, range);
    int done = 0;
#if defined(__SSE2__)
    // 16-bit mono and stereo, the usual sound files: four frames at a time, each 32-bit lane of a
    // stereo load holding left in its low half and right in its high half (little-endian data).
    if constexpr (std::endian::native == std::endian::little) {
        if (m_BitsPerSample == 16 && m_NumChannels == 2 && align == 4) {
            float* left = CacheRow(0);
            float* right = CacheRow(1);
            for (; done + 4 <= range.count; done += 4) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 4 * std::size_t(done)));
                _mm_storeu_ps(left + done, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(x, 16), 16)));
                _mm_storeu_ps(right + done, _mm_cvtepi32_ps(_mm_srai_epi32(x, 16)));
            }
        } else if (m_BitsPerSample == 16 && m_NumChannels == 1 && align == 2) {
            float* row = CacheRow(0);
            for (; done + 8 <= range.count; done += 8) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frames + 2 * std::size_t(done)));
                _mm_storeu_ps(row + done, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16)));
                _mm_storeu_ps(row + done + 4, _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16)));
            }
        }
    }
#endif
    for (int c = 0; c < m_NumChannels; ++c) {
        float* row = CacheRow(c);
        if (m_BitsPerSample == 8) {
            const std::uint8_t* p = frames + c;
            for (int i = 0; i < range.count; ++i) row[i] = float(int(p[std::size_t(i) * align]) - 128);
        } else {
            const std::uint8_t* p = frames + 2 * c;
            for (int i = done; i < range.count; ++i) row[i] = float(GetI16LE(p + std::size_t(i) * align));
        }
    }
    EndCacheBlock();   // divides by the experimental gains
}
