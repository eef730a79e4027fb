/*
 * Opens a VET recording and converts its interleaved 16-bit samples into scaled cache rows.
 * OnOpenDocument opens the file and lets ReadHeader check the header and set up the traces, their
 * scales and the sample count; the cache starts only after that. FillCacheBlock then depends on
 * the trace count and m_Scale set there.
 */
#include "formats/WintronDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/Globals.h"
#include "formats/FormatBytes.h"
#include "platform/Host.h"

namespace {

// A fixed-width field as text (it ends at a zero byte too).
std::string VetField(const std::uint8_t* header, int offset, int width)
{
    return GetZeroEndedString(header + offset, std::size_t(width));
}

std::string VetTrimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n' || s.back() == '\0'))
        s.pop_back();
    return s;
}

} // namespace

bool CWintronDoc::ReadHeader()
{
    std::uint8_t h[kHeaderBytes];
    std::uint64_t length = 0;
    // A failed length query leaves length at 0, so it ends in the message for a short file below.
    try {
        length = GetDataFile().GetLength();
    } catch (const CFileException&) {
    }
    if (length < std::uint64_t(kHeaderBytes) || ReadDataAt(0, h, sizeof h) != sizeof h) {
        Host().MessageBox("The VET data file is shorter than its 5120-byte header; it cannot be read.", MB_ICONSTOP);
        return false;
    }
    // Text that is not a number converts to 0 in both fields, and the range checks below refuse
    // it.
    const int channels = std::atoi(VetField(h, 8, 4).c_str());
    const double rate = std::strtod(VetField(h, 12, 8).c_str(), nullptr);
    if (std::memcmp(h + 20, "little-endian ", 14) != 0) {
        Host().MessageBox("VET data file not stored 'little-endian'; can't read it");
        return false;
    }
    // The scale factors below divide by this same 32767, so no other sample range is accepted.
    if (std::memcmp(h + 34, "32767   ", 8) != 0) {
        Host().MessageBox("VET data file not 16-bit; can't read it");
        return false;
    }
    // This must come before the loop below, which indexes the header by channel: the label of the
    // 49th channel ends at 1194 + 80 x 49 = 5114, inside the 5120 bytes.
    if (channels < 1 || channels > kMaxChannels) {
        MessageBoxF(MB_ICONSTOP, "The VET header gives %d channels; its header can describe 1 to %d.", channels,
                    kMaxChannels);
        return false;
    }
    if (!(rate > 0.0) || !std::isfinite(rate)) {
        MessageBoxF(MB_ICONSTOP, "The VET header gives a sample rate of %g samples per second; it cannot be read.", rate);
        return false;
    }
    SetNumTraces(channels);
    // Samples per second become milliseconds per sample: 250 gives 4.
    SetSampleInterval(1000.0 / rate);
    const int frameBytes = 2 * channels;
    SetFrameSize(frameBytes);
    SetDataStartOffset(kHeaderBytes);
    for (int k = 0; k < channels; ++k) {
        // A full scale of 5 gives limits of 5000 and -5000 and a factor of about 0.1526, so a
        // count of 16384 reads as about 2500. A full scale that is not finite becomes 0, which
        // makes every sample of that channel 0.
        double fullScale = std::strtod(VetField(h, 42 + 8 * k, 8).c_str(), nullptr);
        if (!std::isfinite(fullScale)) fullScale = 0.0;
        SetTraceMax(k, fullScale * 1000.0);
        SetTraceMin(k, -(fullScale * 1000.0));
        m_Scale[std::size_t(k)] = float(fullScale * 1000.0 / 32767.0);
        SetTraceInfo(k, skm::Latin1ToUtf8(VetTrimRight(VetField(h, 1194 + 80 * k, 80))));
        SetTraceFlag(k, 1);
    }
    const std::string comment = VetTrimRight(VetField(h, 2474, 255));
    SetFileComment(comment.empty() ? std::string() : skm::Latin1ToUtf8(comment) + "\r\n");

    // Whole frames from the end of the header; a part-frame at the end is reported and left out.
    const std::uint64_t data = length - kHeaderBytes;
    // With 3 channels a frame is 6 bytes: 20 data bytes give 3 frames, and the last 2 bytes are
    // dropped.
    if (data % std::uint64_t(frameBytes) != 0)
        Host().MessageBox("It seems that not all channels contain the same number of samples. Discarding remainder.");
    SetNumSamples(std::int64_t(std::min<std::uint64_t>(data / std::uint64_t(frameBytes), std::uint64_t(kMaxSamplesPerTrace))));
    return true;
}

// Once BeginOpen has run, every failure leaves through FailOpen and success through EndOpen.
// ReadHeader needs the open file, and the later steps need the traces it sets up.
bool CWintronDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    if (!OpenNamedDataFile(path, ".vet", MB_ICONSTOP)) return FailOpen();
    if (!ReadHeader()) return FailOpen();
    ReadHeaderIfWanted();
    if (!RunDetailsUnlessQuiet()) return FailOpen();
    ApplyTemplateIfWanted();
    StartCache();
    UpdateAllViews(0);
    SetModifiedFlag(false);
    return EndOpen();
}

void CWintronDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    const int traces = GetNumTraces();
    const std::size_t frameBytes = std::size_t(traces) * 2u;
    const std::uint8_t* frames = ReadBlockFrames(kHeaderBytes, frameBytes, range);
    for (int t = 0; t < traces; ++t) {
        float* row = CacheRow(t);
        const float scale = m_Scale[std::size_t(t)];
        // Each trace starts at its own 2-byte slot and steps by whole frames: with 3 traces,
        // sample 2 of trace 1 is at byte 2 + 2 x 6 = 14 of the block.
        const std::uint8_t* p = frames + std::size_t(t) * 2u;
        for (int i = 0; i < range.count; ++i) row[i] = float(GetI16LE(p + std::size_t(i) * frameBytes)) * scale;
    }
    EndCacheBlock();   // divides by the experimental gains
}
