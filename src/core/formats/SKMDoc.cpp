/*
 * Opens .dtb files of interleaved 16-bit samples and scales them for display. ReadHeader checks
 * the whole header before it fills the model, and keeps the board gains that FillCacheBlock later
 * divides by. The data file stays open after a successful open, because each cache refill reads
 * its frames from it. A bad header ends in FailOpen, whereas the details dialog cannot stop the
 * open.
 */
#include "formats/SKMDoc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/Globals.h"
#include "formats/FormatBytes.h"
#include "platform/Host.h"

// Separate from QuietOpen, so hiding these details leaves the other formats' dialogs alone.
int QuietBoardFileDetails = 0;

namespace {

// Both signatures fill 19 bytes including the final zero, which is compared too.
const char kSkmRawSignature[19] = {'D', 'T', ' ', 'b', 'o', 'a', 'r', 'd', ' ', 'r', 'a', 'w', ' ', ' ', ' ', ' ', ' ', ' ', '\0'};
const char kSkmProcessedSignature[19] = "DT board processed";

} // namespace

// The signature is optional: without one s stays 0 and the header starts at the first byte. The
// setters run only after the last check, so a refused file has changed nothing but the board
// gains.
bool CSKMDoc::ReadHeader()
{
    std::uint64_t length = 0;
    // If the length cannot be had it stays 0, and the size check below refuses the file.
    try {
        length = GetDataFile().GetLength();
    } catch (const CFileException&) {
    }
    std::uint8_t sig[kSignatureBytes] = {};
    int s = 0;
    if (ReadDataAt(0, sig, sizeof sig) == sizeof sig &&
        (std::memcmp(sig, kSkmRawSignature, sizeof sig) == 0 || std::memcmp(sig, kSkmProcessedSignature, sizeof sig) == 0))
        s = kSignatureBytes;
    std::uint8_t h[kHeaderBytes];
    if (length < std::uint64_t(s + kHeaderBytes) || ReadDataAt(std::uint64_t(s), h, sizeof h) != sizeof h) {
        Host().MessageBox("The .dtb file is shorter than its header; it cannot be read.", MB_ICONSTOP);
        return false;
    }
    const double interval = GetF64LE(h);
    const int traces = GetU16LE(h + 8);
    const std::int32_t samples = GetI32LE(h + 522);
    if (traces < 1 || traces > kMaxTraces) {
        MessageBoxF(MB_ICONSTOP, "The .dtb file gives %d traces (1 to %d are possible); it cannot be read.", traces,
                    kMaxTraces);
        return false;
    }
    // Written as a negated comparison so that NaN is refused as well; isfinite catches infinity.
    if (!(interval > 0.0) || !std::isfinite(interval)) {
        MessageBoxF(MB_ICONSTOP, "The .dtb file gives a sample interval of %g ms; it cannot be read.", interval);
        return false;
    }
    for (int t = 0; t < kMaxTraces; ++t) m_BoardGains[std::size_t(t)] = GetF32LE(h + 10 + 4 * t);
    for (int t = 0; t < traces; ++t) {
        const float g = m_BoardGains[std::size_t(t)];
        // FillCacheBlock divides by this gain, so 0 and non-finite values are refused, but only
        // for the traces in use.
        if (!(g != 0.0f) || !std::isfinite(g)) {
            MessageBoxF(MB_ICONSTOP, "The .dtb file gives trace %d a board gain of %g; it cannot be read.", t + 1,
                        double(g));
            return false;
        }
    }
    const int frameBytes = 2 * traces;
    const std::uint64_t dataStart = std::uint64_t(s + kHeaderBytes);
    // Whole frames only: with 4 traces a frame is 8 bytes, so 8003 data bytes hold 1000 frames and
    // the last 3 are ignored. The size check above keeps the subtraction from wrapping.
    const std::uint64_t frames = (length - dataStart) / std::uint64_t(frameBytes);
    if (samples < 0 || std::uint64_t(samples) > frames) {
        MessageBoxF(MB_ICONSTOP,
                    "The .dtb file gives %d samples per trace, but holds %llu; it is damaged or cut short.", samples,
                    static_cast<unsigned long long>(frames));
        return false;
    }
    SetSampleInterval(interval);
    SetNumTraces(traces);
    SetFrameSize(frameBytes);
    SetDataStartOffset(int(dataStart));
    SetNumSamples(samples);
    for (int t = 0; t < traces; ++t) SetTraceFlag(t, 1);
    return true;
}

void CSKMDoc::ShowDetails()
{
    if (QuietBoardFileDetails) return;
    cSKMDetails d;
    FillFileDetails(d);
    d.m_Template = "Details of SKM File";
    // Replaces the QuietOpen state that FillFileDetails put in the box.
    d.m_NoShowAgain = QuietBoardFileDetails != 0;
    d.m_ShowCancel = true;
    for (int t = 0; t < 16; ++t) d.m_BoardGains[std::size_t(t)] = m_BoardGains[std::size_t(t)];
    AskUser(d);
    // Cancel does not stop the open; the box hides the details for the rest of the run.
    QuietBoardFileDetails = d.m_NoShowAgain ? 1 : 0;
}

bool CSKMDoc::OnOpenDocument(const std::string& path)
{
    if (!CDataDoc::OnOpenDocument(path)) return false;
    BeginOpen(path);
    if (!OpenNamedDataFile(path, ".dtb", MB_ICONSTOP)) return FailOpen();
    if (!ReadHeader()) return FailOpen();
    ShowDetails();
    ReadHeaderIfWanted();
    ApplyTemplateIfWanted();
    StartCache();
    // Done after the header and template steps, so that what they set does not leave a newly
    // opened document marked as modified.
    SetModifiedFlag(false);
    return EndOpen();
}

void CSKMDoc::FillCacheBlock()
{
    cBlockRange range;
    if (!BeginCacheBlock(range, ERowFill::kAll)) return;
    const int traces = GetNumTraces();
    const std::size_t frameBytes = std::size_t(traces) * 2u;
    const std::uint8_t* frames = ReadBlockFrames(std::uint64_t(GetDataStartOffset()), frameBytes, range);
    for (int t = 0; t < traces; ++t) {
        float* row = CacheRow(t);
        // The two gains' product in single precision, the rest in double.
        const double gains = double(GetTraceGain(t) * m_BoardGains[std::size_t(t)]);
        // Sample i of trace t lies at i x frameBytes + 2t; with 4 traces, sample 3 of trace index
        // 2 is at byte 28.
        const std::uint8_t* p = frames + std::size_t(t) * 2u;
        for (int i = 0; i < range.count; ++i)
            row[i] = float(double(GetI16LE(p + std::size_t(i) * frameBytes)) * 20.0 / 65536.0 * 1000.0 / gains);
    }
    // The experimental gain is part of the formula above.
}
